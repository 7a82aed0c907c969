#pragma once

// The recorder's patch pane: the camera patch pane's controls with the recorder's
// commands. Install sends the chosen file (NVR_CFG_PATCH_INSTALL; the library sends the
// file) and, once the recorder took it, waits for its restart (NVRRestartWait, the patch
// row) with the path, browse, install and uninstall controls and the sheet's close button
// disabled; a refusal gives them back at once. Uninstall (NVR_CFG_PATCH_UNINSTALL) closes
// the sheet after its success alert. Uninstall is offered once the recorder's device
// record carries the patch mark: a lower-case "p" among its bytes 252 to 315. Main thread.

#include "settings/camera/DevicePatchViewController.h"
#include "settings/recorder/NVRRestartWait.h"

#include <array>

class NvrDevicePatchViewController : public DevicePatchViewController {
    Q_OBJECT
public:
    // The pane's buffer for the device record, and the bytes scanned for the mark.
    static constexpr std::size_t kRecordBuffer = 380;
    static constexpr std::size_t kMarkFirst = 252;
    static constexpr std::size_t kMarkLength = 64;
    using RecordBuffer = std::array<char, kRecordBuffer>;

    explicit NvrDevicePatchViewController(const QString& nibName = QString(), QWidget* parent = nullptr);
    ~NvrDevicePatchViewController() override;

    // Reads the recorder's device record; the mark enables Uninstall. A failed read shows nothing.
    void fetch() override;
    void onInstall() override;
    void onUninstall() override;

    static bool hasPatchMark(const RecordBuffer& record);
    // The path field, browse, install and uninstall buttons and the sheet's close button.
    void btnEnableWhenNvrPatch(bool enabled);
    bool isWaiting() const { return m_wait.isRunning(); }

private:
    NVRRestartWait m_wait { this };
};
