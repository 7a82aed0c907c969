#pragma once

// The settings sheet over the simulated devices below, with a test pane registered by
// name (under its own names and under the names the capability filter drops) and the
// fixture pane lists of tests/admin/panes beside the compiled-in ones.

#include "tests/settings/PaneFixtureBase.h"

#include "admin/DeviceSettingSheetController.h"
#include "core/app/ClassRegistry.h"
#include "core/widgets/KOVTabView.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstring>
#include <map>

namespace admintest {

// The simulated devices, by index.
enum SimIndex : size_t {
    kCam5000, // Wi-Fi 0, PTZ, no SD
    kCam3500, // Wi-Fi 1, PTZ, SD
    kCam6000, // Wi-Fi 1, no PTZ, SD
    kCam6001, // Wi-Fi 1, PTZ, SD
    kCamModel0, // reports model 0
    kNvrXA, // "QR4420XA"
    kNvrXB, // "QR4420XB"
    kNvrNoName, // empty model name, 4 channels
    kNvrOther, // "QR8800", its device information steered to fail where a test says so
};

inline const char* kSheetDeviceSet = R"({ "devices": [
    { "kind": "camera", "name": "Cam 5000", "model": 5000, "address": "127.0.0.1", "mac": "0012AA000001",
      "capabilities": { "wifi": 0, "ptz": true, "sd": false } },
    { "kind": "camera", "name": "Cam 3500", "model": 3500, "address": "127.0.0.1", "mac": "0012AA000002",
      "capabilities": { "wifi": 1, "ptz": true, "sd": true } },
    { "kind": "camera", "name": "Cam 6000", "model": 6000, "address": "127.0.0.1", "mac": "0012AA000003",
      "capabilities": { "wifi": 1, "ptz": false, "sd": true } },
    { "kind": "camera", "name": "Cam 6001", "model": 6001, "address": "127.0.0.1", "mac": "0012AA000004",
      "capabilities": { "wifi": 1, "ptz": true, "sd": true } },
    { "kind": "camera", "name": "Cam 0", "model": 0, "address": "127.0.0.1", "mac": "0012AA000005" },
    { "kind": "recorder", "name": "NVR XA", "modelName": "QR4420XA", "address": "127.0.0.1",
      "mac": "0012AB000001", "channels": 4 },
    { "kind": "recorder", "name": "NVR XB", "modelName": "QR4420XB", "address": "127.0.0.1",
      "mac": "0012AB000002", "channels": 4 },
    { "kind": "recorder", "name": "NVR", "modelName": "", "address": "127.0.0.1",
      "mac": "0012AB000003", "channels": 4 },
    { "kind": "recorder", "name": "NVR 8800", "modelName": "QR8800", "address": "127.0.0.1",
      "mac": "0012AB000004", "channels": 4 }
] })";

// What the test panes did, by layout name (the "Nib" of the pane list, also their tab label).
struct TestPaneLog {
    std::map<QString, int> fetches;
    std::map<QString, int> pushes;
    std::map<QString, int> applied; // answers that reached the pane
    std::map<QString, int> clicks;
    std::vector<QString> shown; // device texts the answers carried, in order
    int made = 0;
    int alive = 0;
};

// A pane that reads the device's name through the request routine on fetch and on push,
// has a button to click, and sends reconnect notices when told.
class TestPane : public SettingViewController {
public:
    TestPane(const QString& nib, std::uint64_t option, TestPaneLog& log)
        : SettingViewController(nib)
        , m_option(option)
        , m_log(log)
    {
        ++m_log.made;
        ++m_log.alive;
    }
    ~TestPane() override { --m_log.alive; }

    QString description() const override { return nibName(); }
    std::uint64_t option() const override { return m_option; }

    void fetch() override
    {
        SettingViewController::fetch();
        ++m_log.fetches[nibName()];
        readName(Request::Fetch);
    }
    void push() override
    {
        ++m_log.pushes[nibName()];
        readName(Request::Push);
    }

    // The notice a pane sends after a write that drops the connection.
    void notify(const QString& name, int wait)
    {
        if (SVCDelegate* host = delegate())
            host->svcDeviceInfoDidChange(this, { name, this, { { SVCNotice::kReloadWaitTime, wait } } });
    }

    QPushButton* button = nullptr;

protected:
    void loadView() override
    {
        auto* layout = new QVBoxLayout(this);
        auto* caption = new QLabel(QStringLiteral("Channel"), this);
        auto* popup = new QComboBox(this);
        setChnLabel(caption);
        setChnBtn(popup);
        button = new QPushButton(QStringLiteral("Apply ") + nibName(), this);
        connect(button, &QPushButton::clicked, this, [this] { ++m_log.clicks[nibName()]; });
        layout->addWidget(caption);
        layout->addWidget(popup);
        layout->addWidget(button);
        layout->addStretch(1);
    }

private:
    void readName(Request kind)
    {
        auto io = [](const RequestContext& context) -> std::optional<QString> {
            if (context.device.type == DeviceTypeNVR) {
                char reply[1024] = {};
                NvrConfigParam param { nullptr, reply, int32_t(sizeof reply) };
                if (!context.center.getConfig(&param, NVR_CFG_DEVICE_INFO, &context.device))
                    return std::nullopt;
                return safetyText(reply);
            }
            char name[128] = {};
            NetConfigParam param {};
            param.slot[0] = name;
            if (!context.center.getConfig(&param, NET_CFG_DEVICE_NAME, &context.device))
                return std::nullopt;
            return safetyText(name);
        };
        auto apply = [this](QString& text) {
            ++m_log.applied[nibName()];
            m_log.shown.push_back(text);
        };
        if (kind == Request::Fetch)
            fetchWith<QString>(io, apply);
        else
            pushWith<QString>(io, apply);
    }

    std::uint64_t m_option;
    TestPaneLog& m_log;
};

class SheetTest : public settingstest::PaneFixtureBase {
protected:
    // The class names of the test panes: option 3, 1 and 0.
    static inline const QString kReadWrite = QStringLiteral("TestPaneReadWrite");
    static inline const QString kReadOnly = QStringLiteral("TestPaneReadOnly");
    static inline const QString kOwnButtons = QStringLiteral("TestPaneOwnButtons");
    // The panes and the group the capability filter drops by name.
    static inline const QStringList kFilteredClasses = { QStringLiteral("WifiConfigViewController"),
        QStringLiteral("OSDMaskViewController"), QStringLiteral("SdSheetController"),
        QStringLiteral("WdrViewController"), QStringLiteral("NVRWifiChannelViewController") };

    std::string deviceSet() const override { return kSheetDeviceSet; }

    void SetUp() override
    {
        PaneFixtureBase::SetUp();
        registerPane(kReadWrite, SVCOptionRefresh | SVCOptionSave);
        registerPane(kReadOnly, SVCOptionRefresh);
        registerPane(kOwnButtons, 0);
        for (const QString& name : kFilteredClasses)
            registerPane(name, SVCOptionRefresh | SVCOptionSave);
    }

    void TearDown() override
    {
        closeSheet();
        PaneFixtureBase::TearDown();
        for (const QString& name : m_registered)
            SettingPaneRegistry::shared().unregisterClass(name);
        EXPECT_EQ(log.alive, 0);
    }

    void registerPane(const QString& name, std::uint64_t option)
    {
        SettingPaneRegistry::shared().registerClass(name,
            [this, option](const QString& nib) { return std::make_unique<TestPane>(nib, option, log); });
        m_registered.append(name);
    }

    static QString fixtureList(const char* name)
    {
        return kovtest::sourceDir() + QStringLiteral("/tests/admin/panes/") + QLatin1String(name);
    }

    // The stored device of simulated device `index`, logged in as the opener does.
    std::shared_ptr<CDevice> openedDevice(size_t index)
    {
        std::shared_ptr<CDevice> device = addDevice(index);
        EXPECT_TRUE(beginConfig(*device));
        return device;
    }

    // A shown sheet on `device` with the fixture pane list of its type (or `list`), once its
    // capability filter has run.
    DeviceSettingSheetController& openSheet(const std::shared_ptr<CDevice>& device, const QString& list = {})
    {
        closeSheet();
        sheet = std::make_unique<DeviceSettingSheetController>(
            DeviceSettingSheetController::kNibName, device, *center);
        sheet->setPaneListPath(!list.isEmpty()  ? list
                : device->type == DeviceTypeNVR ? fixtureList("NVR_Test.json")
                                                : fixtureList("IPC_Test.json"));
        sheet->show();
        EXPECT_TRUE(kovtest::waitUntil([] { return DeviceSettingSheetController::filtersInFlight() == 0; }));
        return *sheet;
    }

    void closeSheet()
    {
        if (!sheet)
            return;
        if (!sheet->hasEnded())
            sheet->done(1);
        sheet.reset();
    }

    // The outline's rows, as shown.
    QStringList groups() const
    {
        QStringList names;
        for (int i = 0; i < sheet->sourceview()->topLevelItemCount(); ++i)
            names.append(sheet->sourceview()->topLevelItem(i)->text(0));
        return names;
    }
    // The tab labels of the selected group.
    QStringList tabs() const
    {
        QStringList labels;
        for (int i = 0; i < sheet->tabView()->count(); ++i)
            labels.append(sheet->tabView()->tabText(i));
        return labels;
    }
    // The groups and their panes after the filter, "Group: Pane, Pane".
    QStringList entries() const
    {
        QStringList lines;
        for (const auto& group : sheet->entries()) {
            QStringList classes;
            for (const auto& item : group.items)
                classes.append(item.nibName);
            lines.append(group.name + QStringLiteral(": ") + classes.join(QStringLiteral(", ")));
        }
        return lines;
    }
    void selectGroup(int row) { sheet->sourceview()->setCurrentItem(sheet->sourceview()->topLevelItem(row)); }
    TestPane* pane(int index) const { return dynamic_cast<TestPane*>(sheet->panes().value(index)); }
    // Waits until no pane request is under way.
    static bool panesIdle() { return waitIdle(); }

    TestPaneLog log;
    std::unique_ptr<DeviceSettingSheetController> sheet;

private:
    QStringList m_registered;
};

} // namespace admintest
