#pragma once

// What the firmware upgrade and patch panes share: the device information they read
// (the model and firmware version), the choice of a local file (firmware and patch
// files, "*.bin"), and a firmware command run as the sheet's busy work with its status
// line, followed by its success alert and the end of the sheet, or by its failure
// alert. The library sends the file itself. Main thread.

#include "admin/SettingViewController.h"
#include "sdk/include/TarvexNetSDK.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include <functional>

class FirmwarePaneBase : public SettingViewController {
    Q_OBJECT
public:
    explicit FirmwarePaneBase(const QString& nibName = QString(), QWidget* parent = nullptr);

    std::uint64_t option() const override; // 0: the panes have buttons of their own
    // Reads the device information (zeroed first); on success showDevInfo().
    void fetch() override;
    void push() override; // nothing

    const DevInfo& devInfo() const { return m_devInfo; }
    QLabel* msgTf() const { return m_msgTf; }

protected:
    virtual void showDevInfo() = 0;
    // Puts the chosen file's path into `field`; a cancelled choice keeps what it held.
    void chooseFile(QLineEdit* field);
    // Sends the file of `pathField` with NET_CFG_UPGRADE (an empty path alerts `emptyKey`
    // and sends nothing), or, with no field, the patch removal.
    void runCommand(QLineEdit* pathField, const char* emptyKey, const char* statusKey, const char* successKey,
        const char* failureKey);
    // The same run with a command of the subclass's: `send` gets the path's UTF-8 bytes
    // (NUL-terminated; empty without a field) on the request's thread; after the alert,
    // `after` runs with the outcome (the base closes the sheet on success).
    using Send = std::function<bool(const RequestContext& context, QByteArray& path)>;
    void runCommand(QLineEdit* pathField, const char* emptyKey, const char* statusKey, const char* successKey,
        const char* failureKey, Send send, std::function<void(bool)> after);
    void clearDevInfo() { m_devInfo = DevInfo {}; }

    QPointer<QLabel> m_msgTf;

private:
    DevInfo m_devInfo {};
};
