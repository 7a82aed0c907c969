#pragma once

// The client side of the SDK link target and of the seed capture: one login of
// the library's own session over a connected socket, and the operations that a
// Call record asks for (its payload: the operation, then its argument bytes).
// Every callback the login gets reads all the bytes it is handed, so that a
// frame or event record that is shorter than it says shows under the sanitizers.

#include "sdk/src/LoginSession.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace kovfuzz {

class SdkClient {
public:
    enum Operation : uint8_t {
        OpenStream, // channel, stream type
        CloseStream,
        ReadConfig, // u16 index into the readable codes
        WriteConfig, // u16 index into the writable codes
        SetTalk, // open
        Talk, // PCM bytes
        Ptz, // channel, command, parameter
        ModifyLogin, // reply room
        Discovery, // capacity
        DevInfo,
        SearchRecords,
        Download, // the first record found, or one made up
        CancelDownload,
        IpcList, // capacity
        StartPlayback,
        PlaybackCommand, // command, value
        StopPlayback,
        ImportConfig, // the file's bytes
        UpgradeIpc,
        OperationCount
    };

    // `fd` is the client's end of a connected socket; `folder` takes downloads and files to send.
    SdkClient(bool recorder, bool events, int fd, const QString& folder);
    ~SdkClient();
    SdkClient(const SdkClient&) = delete;
    SdkClient& operator=(const SdkClient&) = delete;

    int login();
    void perform(const std::vector<uint8_t>& call);
    // Ends the login; after it returns no callback runs.
    void finish();

    static std::vector<uint8_t> call(Operation op, std::initializer_list<uint8_t> arguments = {});

private:
    // The client's end until the login's link takes it over.
    std::shared_ptr<std::atomic<int>> m_descriptor;
    kov::sdk::LoginSession m_session;
    const bool m_recorder;
    const QString m_folder;
    std::vector<int> m_readableCodes;
    std::vector<int> m_writableCodes;
};

} // namespace kovfuzz
