#pragma once

// The fixture of every camera pane suite: the pane fixture base (offscreen widgets, a
// temporary home, the in-process simulator on free loopback ports, a DispatchCenter of
// the test's own over the real device library, the recording alert presenter and pane
// host) with the camera panes registered by class name, cameras opened as the sheet's
// opener does (beginConfigDevice before the first fetch), and the waits a pane test
// needs. A suite may give its own device set; the default one has the two cameras below.

#include "tests/settings/PaneFixtureBase.h"

#include "devsim/model/ConfigSteering.h"
#include "settings/camera/CameraSettingPanes.h"

#include <cstring>
#include <ostream>

// Texts in test failures as text.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace settingstest {

// The default cameras, by simulator index.
enum CameraIndex : size_t {
    kCamera, // "Lobby", serial SN-LOBBY-1
    kSecondCamera, // "Yard", with a password
};

inline const char* kCameraPaneSet = R"({ "devices": [
    { "kind": "camera", "name": "Lobby", "modelName": "QC3320P", "model": 1120, "address": "127.0.0.1",
      "mac": "0012CC000001", "serial": "SN-LOBBY-1", "capabilities": { "ptz": true } },
    { "kind": "camera", "name": "Yard", "modelName": "QC1210W", "model": 1030, "address": "127.0.0.1",
      "mac": "0012CC000002", "serial": "SN-YARD-2",
      "accounts": [ { "user": "admin", "password": "yard-pw" } ] }
] })";

// Answers of the alert presenter's confirmations, by button (Cancel first, OK second).
constexpr int kAnswerCancel = 0;
constexpr int kAnswerOk = 1;

class CameraPaneFixture : public PaneFixtureBase {
protected:
    using ConfigAccess = kov::devsim::ConfigAccess;

    std::string deviceSet() const override { return kCameraPaneSet; }

    void SetUp() override
    {
        PaneFixtureBase::SetUp();
        CameraSettingPanes::registerClasses();
    }

    void TearDown() override
    {
        PaneFixtureBase::TearDown();
        // The configuration references the openers took went with the gateway.
        m_opened.clear();
    }

    // The stored record of camera `index`, with the configuration reference the sheet's
    // opener takes before the first fetch.
    std::shared_ptr<CDevice> openCamera(size_t index = kCamera)
    {
        std::shared_ptr<CDevice> device = addDevice(index);
        EXPECT_TRUE(beginConfig(*device));
        m_opened.push_back(device);
        return device;
    }

    // A pane of class Pane on camera `index` (opened for it), made by class name as the
    // sheet makes it, hosted by the recording host.
    template <typename Pane> Pane* openPane(const QString& className, size_t index = kCamera)
    {
        return openPaneOn<Pane>(className, openCamera(index));
    }
    template <typename Pane>
    Pane* openPaneOn(const QString& className, const std::shared_ptr<CDevice>& device)
    {
        std::unique_ptr<SettingViewController> made
            = SettingPaneRegistry::shared().make(className, className);
        auto* pane = dynamic_cast<Pane*>(made.get());
        EXPECT_NE(pane, nullptr) << className.toStdString();
        if (!pane)
            return nullptr;
        made.release();
        pane->setDevice(device);
        pane->setDelegate(&host);
        pane->setDispatchCenter(center.get());
        pane->view();
        pane->resize(640, 420);
        panes.emplace_back(pane);
        return pane;
    }

    // The pane's read (tab selected, Refresh), Save and their answers.
    static bool fetched(SettingViewController* pane)
    {
        pane->fetch();
        return waitIdle();
    }
    static bool saved(SettingViewController* pane)
    {
        pane->requestPush();
        return waitIdle();
    }

    // The texts of the alerts shown so far: "message / informative".
    QStringList alerts() const
    {
        QStringList texts;
        for (const auto& shown : dialogs->shown)
            texts.append(shown.alert.message + QStringLiteral(" / ") + shown.alert.informative);
        return texts;
    }
    static QString text(const char* key) { return KOVLocalizedString(QLatin1String(key)); }
    // "message / informative" of two keys.
    static QString alertText(const char* message, const char* informative)
    {
        return text(message) + QStringLiteral(" / ") + (informative ? text(informative) : QString());
    }

    // A camera record as the simulated camera holds it now.
    template <typename Record> Record record(int code, size_t index = kCamera)
    {
        Record r {};
        const auto bytes = simulated(index).cameraRecord(code);
        std::memcpy(&r, bytes.data(), std::min(sizeof r, bytes.size()));
        return r;
    }
    template <typename Record> void setRecord(int code, const Record& r, size_t index = kCamera)
    {
        const auto* p = reinterpret_cast<const uint8_t*>(&r);
        simulated(index).setCameraRecord(code, std::vector<uint8_t>(p, p + sizeof r));
    }
    // The codes camera `index` was asked to write, in order.
    std::vector<int> writtenCodes(size_t index = kCamera)
    {
        std::vector<int> codes;
        for (const auto& w : simulated(index).writes())
            codes.push_back(w.code);
        return codes;
    }
    // The codes camera `index` was asked for ("read 12", "write 9"), with failures marked.
    QStringList requests(size_t index = kCamera)
    {
        QStringList lines;
        for (const auto& r : simulated(index).configRequests())
            lines.append(QStringLiteral("%1 %2%3")
                             .arg(r.write ? QStringLiteral("write") : QStringLiteral("read"))
                             .arg(r.code)
                             .arg(r.status == 0 ? QString() : QStringLiteral(" failed")));
        return lines;
    }

private:
    std::vector<std::shared_ptr<CDevice>> m_opened;
};

} // namespace settingstest
