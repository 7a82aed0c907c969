// The firmware upgrade and patch panes over the simulated camera: the version shown, the
// patch mark, the file choice, firmware and patches sent as files (the camera restarts with
// the new version and the sheet closes) or refused (the sheet stays), the patch removal,
// and the download page: opened with the model as one escaped path segment, fetched over
// real loopback HTTP from the simulator's download site, and sent to the camera.

#include "tests/settings/CameraPaneFixture.h"

#include "core/settings/KOVBasicSetting.h"
#include "core/settings/KOVPathManager.h"
#include "devsim/http/FirmwareDownloadSite.h"
#include "platform/host/AddressOpener.h"
#include "settings/camera/DevicePatchViewController.h"
#include "settings/camera/DeviceUpgrateViewController.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

namespace settingstest {
namespace {

    class RecordingAddressOpener final : public AddressOpener {
    public:
        explicit RecordingAddressOpener(std::vector<QUrl>& opened)
            : m_opened(opened)
        {
        }
        bool open(const QUrl& address) override
        {
            m_opened.push_back(address);
            return true;
        }

    private:
        std::vector<QUrl>& m_opened;
    };

    class FirmwarePanesTest : public CameraPaneFixture {
    protected:
        std::string deviceSet() const override
        {
            return R"({ "devices": [
                { "kind": "camera", "name": "Lobby", "modelName": "QC 33/20P", "model": 1120, "address": "127.0.0.1",
                  "mac": "0012CC000001", "serial": "SN-LOBBY-1", "firmware": "V1.0.0" } ] })";
        }
        void SetUp() override
        {
            CameraPaneFixture::SetUp();
            AddressOpener::install(std::make_unique<RecordingAddressOpener>(opened));
            simulated(kCamera).setRestartTime(std::chrono::milliseconds(100));
            simulated(kCamera).setUpgradeTime(std::chrono::milliseconds(0));
        }
        void TearDown() override
        {
            AddressOpener::install(nullptr);
            CameraPaneFixture::TearDown();
        }
        QString file(const QString& name, const QByteArray& bytes)
        {
            const QString path = dir.filePath(name);
            QFile f(path);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
            return path;
        }
        bool restarted()
        {
            return kovtest::waitUntil(
                [&] { return !simulated(kCamera).isRestarting() && simulated(kCamera).isOnline(); });
        }

        std::vector<QUrl> opened;
        QTemporaryDir dir;
    };

    TEST_F(FirmwarePanesTest, APatchMarkIsALowerCasePAnywhereInTheField)
    {
        const struct {
            const char* version;
            size_t markAt; // 0: none
            bool marked;
        } cases[] = { { "V1.0.0-pfix", 0, true }, { "V1.0.0", 40, true }, { "V1.0.0P", 0, false },
            { "V1.0.0", 0, false } };
        for (const auto& c : cases) {
            char field[64] = {};
            std::strcpy(field, c.version);
            if (c.markAt)
                field[c.markAt] = 'p'; // after the terminating zero
            EXPECT_EQ(DevicePatchViewController::hasPatchMark(field), c.marked) << c.version;
        }
    }

    TEST_F(FirmwarePanesTest, UpgradeSendsTheFileThenTheCameraRestartsWithItsVersion)
    {
        auto* pane = openPane<DeviceUpgrateViewController>(QStringLiteral("DeviceUpgrateViewController"));
        EXPECT_EQ(pane->description(), text("Upgrade"));
        EXPECT_EQ(pane->option(), 0u);
        ASSERT_TRUE(fetched(pane));
        EXPECT_EQ(pane->fvTf()->text(), text("Current firmware version") + " V1.0.0");

        // No file yet: an alert and nothing sent.
        pane->onUpgrade();
        EXPECT_EQ(alerts(), (QStringList { alertText("Please select a update file", nullptr) }));
        // The choice: a file, then a cancelled choice keeps it.
        const QString bad = file("bad.bin", "MZ not a firmware\n");
        dialogs->choices = { bad, QString() };
        pane->onBrowse();
        pane->onBrowse();
        EXPECT_EQ(pane->binFilePathTf()->text(), bad);

        // Refused by the camera, or missing: the failure alert, the sheet stays.
        for (const QString& path : { bad, dir.filePath("missing.bin") }) {
            dialogs->shown.clear();
            pane->binFilePathTf()->setText(path);
            pane->onUpgrade();
            ASSERT_TRUE(waitIdle());
            EXPECT_EQ(alerts(), (QStringList { alertText("Failed to upgrade", nullptr) }))
                << path.toStdString();
            EXPECT_TRUE(pane->msgTf()->text().isEmpty());
        }
        EXPECT_EQ(host.closeRequests, 0);
        EXPECT_EQ(simulated(kCamera).restartCount(), 0);

        // A good file: the wait text while it goes, success, the sheet closes, the camera restarts.
        QByteArray firmware = "KOV-FIRMWARE V2.0.1\n";
        firmware.append(300 * 1024, 'f');
        pane->binFilePathTf()->setText(file("fw.bin", firmware));
        dialogs->shown.clear();
        pane->onUpgrade();
        EXPECT_EQ(pane->msgTf()->text(), text("Upgrading,Do not power off,Please wait"));
        savePicture(pane, QStringLiteral("DeviceUpgrateViewController_upgrading"));
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(alerts(), (QStringList { alertText("Upgrade Success", nullptr) }));
        EXPECT_EQ(host.closeRequests, 1);
        EXPECT_TRUE(pane->msgTf()->text().isEmpty());
        ASSERT_TRUE(restarted());
        EXPECT_EQ(simulated(kCamera).firmwareVersion(), "V2.0.1");
        EXPECT_EQ(simulated(kCamera).restartCount(), 1);
    }

    TEST_F(FirmwarePanesTest, PatchInstallAndRemoval)
    {
        auto* pane = openPane<DevicePatchViewController>(QStringLiteral("DevicePatchViewController"));
        EXPECT_EQ(pane->description(), text("Patch Installation"));
        EXPECT_FALSE(pane->uninstallBtn()->isEnabled());
        ASSERT_TRUE(fetched(pane));
        EXPECT_FALSE(pane->uninstallBtn()->isEnabled()); // "V1.0.0": no mark
        pane->onInstall();
        EXPECT_EQ(alerts(), (QStringList { alertText("Please select a patch file", nullptr) }));

        dialogs->shown.clear();
        pane->pathTf()->setText(file("patch.bin", "KOV-PATCH hotfix\n"));
        pane->onInstall();
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(alerts(), (QStringList { alertText("Install patch Success", nullptr) }));
        EXPECT_EQ(host.closeRequests, 1);
        ASSERT_TRUE(restarted());
        EXPECT_EQ(simulated(kCamera).firmwareVersion(), "V1.0.0-photfix");

        // After the restart the mark enables the removal; a failed fetch never disables it again.
        ASSERT_TRUE(kovtest::waitUntil([&] {
            pane->fetch();
            return waitIdle() && pane->uninstallBtn()->isEnabled();
        }));
        simulated(kCamera).failConfig(NET_CFG_DEV_INFO, ConfigAccess::Read, NET_RET_FAILED);
        dialogs->shown.clear();
        ASSERT_TRUE(fetched(pane));
        EXPECT_TRUE(dialogs->shown.empty()); // no alert for a failed read
        EXPECT_TRUE(pane->uninstallBtn()->isEnabled());
        simulated(kCamera).clearConfigSteering();

        pane->onUninstall();
        EXPECT_EQ(pane->msgTf()->text(), text("Uninstalling patch,Do not power off,Please wait"));
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(alerts(), (QStringList { alertText("Uninstall patch Success", nullptr) }));
        EXPECT_EQ(host.closeRequests, 2);
        ASSERT_TRUE(restarted());
        EXPECT_EQ(simulated(kCamera).firmwareVersion(), "V1.0.0");
        // With no patch the camera refuses the removal.
        dialogs->shown.clear();
        ASSERT_TRUE(kovtest::waitUntil([&] {
            dialogs->shown.clear();
            pane->onUninstall();
            return waitIdle() && alerts() == QStringList { alertText("Failed to uninstall patch", nullptr) };
        }));
        EXPECT_EQ(host.closeRequests, 2);
    }

    TEST_F(FirmwarePanesTest, TheDownloadPageIsFetchedFromTheSiteAndSent)
    {
        // The address itself: one escaped segment; only http and https sites with a host.
        const struct {
            const char* scheme;
            const char* host;
            int port;
            const char* model;
            const char* address;
        } cases[] = {
            { "https", "dl.example.com", 0, "QC 33/20P",
                "https://dl.example.com/update/QC%2033%2F20P/QC%2033%2F20P.zip" },
            { "http", "127.0.0.1", 8080, "a?b#c%d",
                "http://127.0.0.1:8080/update/a%3Fb%23c%25d/a%3Fb%23c%25d.zip" },
            { "ftp", "dl.example.com", 0, "QC", "" },
            { "https", "", 0, "QC", "" },
            { "javascript", "x", 0, "QC", "" },
        };
        for (const auto& c : cases)
            EXPECT_EQ(
                DeviceUpgrateViewController::downloadAddress(c.scheme, c.host, c.port, c.model).toEncoded(),
                QByteArray(c.address))
                << c.model;

        auto* pane = openPane<DeviceUpgrateViewController>(QStringLiteral("DeviceUpgrateViewController"));
        // Before a successful read (no model) and with no site set, nothing opens.
        pane->onDownload();
        ASSERT_TRUE(fetched(pane));
        pane->onDownload();
        EXPECT_TRUE(opened.empty());

        ASSERT_TRUE(simulator->startDownloadSite(0));
        KOVBasicSetting settings(KOVPathManager::kovConfPath(true));
        settings.setFirmwareSiteScheme(QStringLiteral("http"));
        settings.setFirmwareSiteHost(QString::fromStdString(simulator->downloadSite().address()));
        settings.setFirmwareSitePort(simulator->downloadSite().port());
        ASSERT_TRUE(settings.archive());
        pane->onDownload();
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_TRUE(opened[0].toEncoded().endsWith("/update/QC%2033%2F20P/QC%2033%2F20P.zip"));
        EXPECT_EQ(opened[0].host(), QStringLiteral("127.0.0.1"));

        // Real HTTP over loopback: the page is the firmware file, which the pane then sends.
        QNetworkAccessManager network;
        QNetworkReply* reply = network.get(QNetworkRequest(opened[0]));
        ASSERT_TRUE(kovtest::waitUntil([&] { return reply->isFinished(); }));
        ASSERT_EQ(reply->error(), QNetworkReply::NoError) << reply->errorString().toStdString();
        const QByteArray page = reply->readAll();
        reply->deleteLater();
        EXPECT_EQ(page.toStdString(), kov::devsim::FirmwareDownloadSite::firmwareFile());
        EXPECT_EQ(simulator->downloadSite().server().paths(),
            (std::vector<std::string> { "/update/QC%2033%2F20P/QC%2033%2F20P.zip" }));
        pane->binFilePathTf()->setText(file("QC.zip", page));
        pane->onUpgrade();
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(alerts(), (QStringList { alertText("Upgrade Success", nullptr) }));
        ASSERT_TRUE(restarted());
        EXPECT_EQ(simulated(kCamera).firmwareVersion(), kov::devsim::FirmwareDownloadSite::kVersion);
    }

} // namespace
} // namespace settingstest
