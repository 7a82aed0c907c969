#pragma once

// One recording being downloaded into a local file. The bytes go into a
// partial file next to the target, which takes the target's name only when
// the recorder reports the transfer complete; a failed or cancelled transfer
// removes it. The name of the file in a folder is made from the record alone
// (channel and times), never from text the device sent. Not thread-safe: the
// owning login serialises every call.

#include "TarvexNetSDK.h"

#include <cstdint>
#include <string>

namespace kov::sdk {

class RecordDownload {
public:
    // `target` is a folder ending in "/" or the path of the file to write.
    RecordDownload(uint32_t id, const NvrRecordNode& node, const std::string& target);
    ~RecordDownload();
    RecordDownload(const RecordDownload&) = delete;
    RecordDownload& operator=(const RecordDownload&) = delete;

    // The file name a record gets in a download folder; empty for a record that names no channel or time.
    static std::string fileName(const NvrRecordNode& node);

    // Creates the partial file; false when it cannot be created.
    bool open();
    // Bytes of the transfer at `offset` of `total`. False when they do not continue the
    // transfer (a broken peer) or cannot be written; `peerFault` tells which.
    bool write(uint64_t offset, uint64_t total, const uint8_t* data, size_t length, bool& peerFault);
    // The recorder says the transfer is complete: the file gets its name. False when it is not whole.
    bool finish();
    // Stops and removes the partial file.
    void abandon();

    uint32_t id() const { return m_id; }
    const std::string& path() const { return m_path; }
    // Percent of the bytes received, or -1 before the first piece.
    int percent() const;

private:
    const uint32_t m_id;
    std::string m_path;
    std::string m_partialPath;
    int m_fd = -1;
    uint64_t m_total = 0;
    uint64_t m_written = 0;
    bool m_started = false;
    bool m_created = false;
};

} // namespace kov::sdk
