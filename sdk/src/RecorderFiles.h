#pragma once

// The recorder requests of one login that deal in files and lists: record
// search and its results, the download of one record at a time into a local
// file (progress as recorder events), camera firmware upgrades, configuration
// imports and the camera list. Each call takes the login's current link.
// Thread-safe; the download's pieces arrive on the link's reader thread.

#include "TarvexNetSDK.h"
#include "sdk/src/DeviceLink.h"
#include "sdk/src/EventDispatcher.h"
#include "sdk/src/RecordDownload.h"
#include "sdk/src/SdkSettings.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kov::sdk {

class RecorderFiles {
public:
    // `events` may be null (a login without events hears no progress).
    RecorderFiles(SdkSettings settings, std::shared_ptr<EventDispatcher> events);
    ~RecorderFiles();
    RecorderFiles(const RecorderFiles&) = delete;
    RecorderFiles& operator=(const RecorderFiles&) = delete;

    void setChannelCount(uint32_t count) { m_channelCount = count; }

    // Record search; the results stay until the next search.
    bool searchRecords(const std::shared_ptr<DeviceLink>& link, uint32_t channelMask, int64_t start,
        int64_t end, int typeMask, int& count);
    bool recordNode(int index, NvrRecordNode& node);
    bool setDownloadPath(const char* path);
    bool download(const std::shared_ptr<DeviceLink>& link, const NvrRecordNode& node);
    void cancelDownload(const std::shared_ptr<DeviceLink>& link);
    bool ipcList(const std::shared_ptr<DeviceLink>& link, IpcListNode* list, int& size);
    bool upgradeIpc(const std::shared_ptr<DeviceLink>& link, const char* path, uint32_t channelMask);
    bool importConfig(const std::shared_ptr<DeviceLink>& link, const char* path);

    // From the reader thread: a piece of the download (false: a broken peer) and its end.
    bool downloadData(const std::shared_ptr<DeviceLink>& link, uint32_t downloadId, uint64_t offset,
        uint64_t total, const uint8_t* data, size_t length);
    void downloadEnd(uint32_t downloadId, int status);
    // The connection ended: a download in progress has failed.
    void linkLost();
    // Ends a download in progress without a report.
    void shutdown();

private:
    int call(const std::shared_ptr<DeviceLink>& link, wire::Operation op,
        const std::vector<uint8_t>& arguments, DeviceLink::Reply& reply);
    // Ends the download with a progress report (100 done, above 100 failed).
    void endDownload(bool done);
    void reportProgress(float percent);

    const SdkSettings m_settings;
    const std::shared_ptr<EventDispatcher> m_events;
    std::atomic<uint32_t> m_channelCount { 0 };

    std::mutex m_mutex; // search results
    std::vector<NvrRecordNode> m_records;

    std::mutex m_downloadMutex; // the download and its target
    std::string m_downloadPath;
    std::unique_ptr<RecordDownload> m_download;
    uint32_t m_nextDownloadId = 1;
    int m_reportedPercent = -1;
};

} // namespace kov::sdk
