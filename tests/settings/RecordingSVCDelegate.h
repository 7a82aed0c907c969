#pragma once

// A pane host for pane tests without the settings sheet: it records what its panes
// told it (busy and idle, reconnect notices, close requests) in order, and offers a
// close button the panes may disable. Main thread.

#include "admin/SVCDelegate.h"
#include "admin/SettingViewController.h"
#include "core/model/CDevice.h"

#include <QPushButton>
#include <QString>

#include <memory>
#include <vector>

namespace settingstest {

class RecordingSVCDelegate : public SVCDelegate {
public:
    struct Notice {
        QString name;
        int reloadWaitTime = -1;
        // The pane's device record as the notice found it (a pane edits it first).
        QString ip;
        int port = 0;
    };

    void svcDeviceInfoDidChange(SettingViewController* svc, const Notification& notice) override
    {
        const auto device = svc ? svc->device() : nullptr;
        notices.push_back({ notice.name, notice.userInfo.value(SVCNotice::kReloadWaitTime, -1).toInt(),
            device ? device->ip : QString(), device ? device->port : 0 });
        calls.push_back(QStringLiteral("deviceInfoDidChange ") + notice.name);
    }
    void svcWillFetch(SettingViewController* svc, const QVariant&) override
    {
        (void)svc;
        busy = true;
        calls.push_back(QStringLiteral("willFetch"));
    }
    void svcDidFetch(SettingViewController* svc, const QVariant&) override
    {
        (void)svc;
        busy = false;
        calls.push_back(QStringLiteral("didFetch"));
    }
    void closeView() override
    {
        ++closeRequests;
        calls.push_back(QStringLiteral("closeView"));
    }
    QPushButton* btnClose() const override { return m_close.get(); }

    // The number of recorded calls equal to `call`.
    int count(const QString& call) const
    {
        int n = 0;
        for (const QString& c : calls)
            n += c == call ? 1 : 0;
        return n;
    }

    bool busy = false; // the last of willFetch / didFetch
    int closeRequests = 0;
    std::vector<Notice> notices;
    std::vector<QString> calls;

private:
    std::unique_ptr<QPushButton> m_close = std::make_unique<QPushButton>();
};

} // namespace settingstest
