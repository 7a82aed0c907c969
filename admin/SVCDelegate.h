#pragma once

// The host of a settings pane (the device settings sheet, or a test's recorder): a
// pane tells it that it is busy or idle again, that it changed a setting that drops
// the device's connection, or that the whole sheet should end. The host is not owned
// by its panes; it clears their delegate before it goes. Main thread.

#include "platform/foundation/NotificationCenter.h"

#include <QString>
#include <QVariant>

class QPushButton;
class SettingViewController;

// The notices a pane hands to svcDeviceInfoDidChange() after a write that drops the
// device's connection, and the user-info key of the wait before the new login.
namespace SVCNotice {
inline const QString kIpChange = QStringLiteral("ip change");
inline const QString kWebPortChange = QStringLiteral("web port change");
inline const QString kP2PChange = QStringLiteral("p2p change");
inline const QString kNetInfoChange = QStringLiteral("net info change");
inline const QString kReboot = QStringLiteral("reboot");
inline const QString kRestoreToFactory = QStringLiteral("restore to factory");
// Seconds, an integer number.
inline const QString kReloadWaitTime = QStringLiteral("reload wait time");
} // namespace SVCNotice

class SVCDelegate {
public:
    virtual ~SVCDelegate() = default;

    // The pane changed a setting that drops the device's connection (it already
    // changed its device record, say the new address); `notice` names the change and
    // holds SVCNotice::kReloadWaitTime. Handed over directly, never posted.
    virtual void svcDeviceInfoDidChange(SettingViewController* svc, const Notification& notice) = 0;
    // The pane starts device work (busy), and its device work ended (idle).
    virtual void svcWillFetch(SettingViewController* svc, const QVariant& object) = 0;
    virtual void svcDidFetch(SettingViewController* svc, const QVariant& object) = 0;
    // Ends the whole settings sheet, as Done does.
    virtual void closeView() = 0;
    // The host's close button, which panes with long operations disable meanwhile;
    // nullptr for a host without one.
    virtual QPushButton* btnClose() const { return nullptr; }
};
