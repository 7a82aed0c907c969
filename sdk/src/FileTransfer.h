#pragma once

// Local files the library sends to a device: a regular file read in pieces
// (never held whole), and the firmware transfer both a recorder's camera upgrade
// and a camera's own upgrade use: Begin (the operation's own arguments, then the
// size), the file in kTransferChunk pieces, End, which is answered once the
// device has taken the firmware. A missing, empty, oversized or non-regular file
// fails before the device is asked anything.

#include "sdk/src/DeviceLink.h"
#include "sdk/src/protocol/WireFormat.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <sys/types.h>
#include <vector>

namespace kov::sdk {

class LocalFile {
public:
    explicit LocalFile(const char* path);
    ~LocalFile();
    LocalFile(const LocalFile&) = delete;
    LocalFile& operator=(const LocalFile&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    uint64_t size() const { return m_size; }
    // Reads up to `length` bytes; 0 at the end, -1 on an error.
    ssize_t read(uint8_t* out, size_t length);

private:
    int m_fd = -1;
    uint64_t m_size = 0;
};

// The whole of a regular file of 1 to `maxBytes` bytes (a configuration file), or false.
bool readSmallFile(const char* path, uint64_t maxBytes, std::vector<uint8_t>& bytes);

// `beginArguments` follow the Begin phase byte, ahead of the file's size.
bool sendFirmwareFile(const std::shared_ptr<DeviceLink>& link, wire::Operation op,
    const std::vector<uint8_t>& beginArguments, const char* path, std::chrono::milliseconds requestTimeout,
    std::chrono::milliseconds endWait);

} // namespace kov::sdk
