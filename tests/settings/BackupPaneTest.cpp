// The camera's configuration backup pane over the simulated camera: the export saved as
// "configs.bin" byte for byte (and replaced by the next one), every failed download
// leaving an earlier "configs.bin" as it was and no temporary file behind, and the
// import of an exported file restoring the camera's records.

#include "tests/settings/CameraPaneFixture.h"
#include "tests/settings/FolderFiles.h"

#include "settings/camera/BackupViewController.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace settingstest {
namespace {

    // Holds a folder of the test's own and a pane opened on the first camera. The pane pointer
    // does not own the pane, so it is dead once the panes list is cleared.
    class BackupPaneTest : public CameraPaneFixture {
    protected:
        void SetUp() override
        {
            CameraPaneFixture::SetUp();
            ASSERT_TRUE(folder.isValid());
            pane = openPane<BackupViewController>(QStringLiteral("BackupViewController"));
        }

        QString target() const { return folderPath(folder, QStringLiteral("configs.bin")); }
        // The file the camera's last export read prepared.
        QByteArray cameraExport()
        {
            // Asks the simulated camera's store directly, past the pane and HTTP, so the saved
            // file is compared with an independent source. An absent file gives an empty array,
            // which is why the first export is also checked for not being empty.
            const auto file
                = simulated(kCamera).withState([](kov::devsim::CameraConfigStore& store, auto&, auto&) {
                      return store.exportFile("config.bin");
                  });
            return file ? QByteArray::fromStdString(*file) : QByteArray();
        }
        // Export into the test's folder, to its end.
        bool exported()
        {
            // The folder panel's answer is queued before the action, because the pane asks for it
            // during the export.
            dialogs->choices = { folder.path() };
            pane->exportAction();
            // Waits for the download first and then for the remaining work. True means that the
            // export has ended, not that it succeeded; tests read the alerts for the outcome.
            return kovtest::waitUntil([this] { return !pane->isExporting(); }, std::chrono::seconds(20))
                && waitIdle();
        }
        void setExportName(const std::string& name)
        {
            // The record has a fixed length and is padded with zeros, so the name must not be
            // longer than NET_CFG_EXPORT_NAME_LEN.
            std::vector<uint8_t> record(NET_CFG_EXPORT_NAME_LEN, 0);
            std::memcpy(record.data(), name.data(), name.size());
            simulated(kCamera).setCameraRecord(NET_CFG_EXPORT_CONFIG, record);
        }

        QTemporaryDir folder;
        BackupViewController* pane = nullptr;
    };

    TEST_F(BackupPaneTest, ExportSavesTheCamerasFile)
    {
        EXPECT_EQ(pane->option(), 0u);
        EXPECT_EQ(pane->backupButton()->text(), text("Backup_BackupButton"));
        savePicture(pane, QStringLiteral("BackupViewController"));

        ASSERT_TRUE(exported());
        EXPECT_EQ(alerts(), (QStringList { alertText("Backup_Export_Success", nullptr) }));
        const QByteArray first = contents(target());
        ASSERT_FALSE(first.isEmpty());
        EXPECT_EQ(first, cameraExport());
        // A configuration may hold secrets, so neither the group nor other users may read the
        // saved file.
        EXPECT_EQ(QFileInfo(target()).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
        EXPECT_EQ(
            simulated(kCamera).http().paths(), (std::vector<std::string> { "/configs/export/config.bin" }));

        // A second export replaces the first.
        SnapConfig snap { 2, 0 };
        // Changes a record so that the second export differs from the first; with equal content, a
        // file that was never replaced would pass unnoticed.
        setRecord(NET_CFG_SNAP, snap);
        ASSERT_TRUE(exported());
        const QByteArray second = contents(target());
        EXPECT_NE(second, first);
        EXPECT_EQ(second, cameraExport());
        // After the replacement the folder holds the one file, with no temporary or numbered copy
        // beside it.
        EXPECT_EQ(folderFiles(folder), (QStringList { QStringLiteral("configs.bin") }));

        // A name that needs escaping stays one path segment.
        setExportName("my config #1.bin");
        // Forgets the earlier requests, so the list below holds the third export alone.
        simulated(kCamera).http().clearPaths();
        ASSERT_TRUE(exported());
        // The space becomes %20 and the # becomes %23. Left as it is, a # would start the URL's
        // fragment and the rest of the name would not reach the camera.
        EXPECT_EQ(simulated(kCamera).http().paths(),
            (std::vector<std::string> { "/configs/export/my%20config%20%231.bin" }));
        EXPECT_EQ(alerts().last(), alertText("Backup_Export_Success", nullptr));
    }

    // Every case runs against the same earlier file, so one case that damaged it would also show
    // in those after it.
    TEST_F(BackupPaneTest, FailedExportsKeepTheEarlierFile)
    {
        const QByteArray prior = "an earlier backup";
        writeFile(target(), prior);
        // The 300 ms limit is well below the 3000 ms stall, so that case ends through the
        // time-out. The size limit keeps its default, and the oversized case announces one byte
        // more.
        pane->setDownloadLimits({ ConfigDownloader::kDefaultMaxBytes, std::chrono::milliseconds(300) });
        // Builds a steering value with just one setting changed, so each row shows only what goes
        // wrong in it.
        const auto steered = [](auto change) {
            kov::devsim::HttpSteering s;
            change(s);
            return s;
        };
        const struct {
            const char* what;
            std::optional<kov::devsim::HttpSteering> steering;
            std::string name;
        } cases[] = {
            { "404", steered([](auto& s) { s.status = 404; }), "config.bin" },
            { "500", steered([](auto& s) { s.status = 500; }), "config.bin" },
            { "redirect", steered([](auto& s) { s.status = 302; }), "config.bin" },
            { "cut", steered([](auto& s) { s.cutAfter = 10; }), "config.bin" },
            { "stall", steered([](auto& s) { s.stall = std::chrono::milliseconds(3000); }), "config.bin" },
            { "oversized", steered([](auto& s) { s.bodyLength = ConfigDownloader::kDefaultMaxBytes + 1; }),
                "config.bin" },
            { "unknown name", std::nullopt, "other.bin" }, // the camera answers 404
            { "empty name", std::nullopt, "" },
            { "dot", std::nullopt, "." },
            { "dot dot", std::nullopt, ".." },
            { "slash", std::nullopt, "../configs.bin" },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            // Alerts, steering and request paths are cleared for every case, since the checks
            // below count exactly one alert and at most one request.
            dialogs->shown.clear();
            simulated(kCamera).http().clearSteering();
            simulated(kCamera).http().clearPaths();
            if (c.steering)
                simulated(kCamera).http().steer("/configs/export/", *c.steering);
            setExportName(c.name);
            // Here the stored name goes back to "config.bin" while the edited reply still says
            // "other.bin", so the pane asks for a file the camera never prepared.
            if (c.name == "other.bin") {
                // The camera prepared "config.bin" and names another file.
                simulated(kCamera).editConfigReply(NET_CFG_EXPORT_CONFIG, ConfigAccess::Read, [] {
                    kov::devsim::ConfigReplyEdit edit;
                    // The name takes 9 bytes and zeros fill the rest, so the edited reply keeps
                    // the full record length.
                    edit.raw = std::string("other.bin") + std::string(NET_CFG_EXPORT_NAME_LEN - 9, '\0');
                    return edit;
                }());
                setExportName("config.bin");
            }
            ASSERT_TRUE(exported());
            // Removes the edited reply, which would otherwise give the next case the wrong name.
            simulated(kCamera).clearConfigSteering();
            EXPECT_EQ(alerts(), (QStringList { alertText("Backup_Export_Failed", nullptr) }));
            EXPECT_EQ(contents(target()), prior);
            EXPECT_EQ(folderFiles(folder), (QStringList { QStringLiteral("configs.bin") }));
            // A usable name leads to exactly one request, so a failed download is not retried.
            // Names such as ".." or one with a slash are refused before any request is made, which
            // keeps a reply from the camera from choosing another path.
            const bool plain = c.name == "config.bin" || c.name == "other.bin";
            EXPECT_EQ(simulated(kCamera).http().paths().size(), plain ? 1u : 0u);
        }
    }

    // Both ways of stopping early come before the camera is asked to prepare anything. They differ
    // in what the user sees: cancelling is silent, a missing address gives the failure alert.
    TEST_F(BackupPaneTest, ExportWithoutAFolderOrAnAddress)
    {
        // The folder panel cancelled: nothing is asked.
        pane->exportAction();
        ASSERT_TRUE(waitIdle());
        EXPECT_FALSE(requests().contains(QStringLiteral("read 19")));
        EXPECT_TRUE(dialogs->shown.empty());
        EXPECT_FALSE(pane->isExporting());

        // A camera reached without an address.
        pane->device()->ip.clear();
        dialogs->choices = { folder.path() };
        pane->exportAction();
        ASSERT_TRUE(waitIdle());
        EXPECT_FALSE(requests().contains(QStringLiteral("read 19")));
        EXPECT_EQ(alerts(), (QStringList { alertText("Backup_Export_Failed", nullptr) }));
        EXPECT_TRUE(folderFiles(folder).isEmpty());
    }

    TEST_F(BackupPaneTest, ReleasedPaneEndsItsDownload)
    {
        kov::devsim::HttpSteering stall;
        stall.stall = std::chrono::milliseconds(3000);
        simulated(kCamera).http().steer("/configs/export/", stall);
        dialogs->choices = { folder.path() };
        pane->exportAction();
        // Waits until the request has reached the camera, so the pane is released in the middle of
        // a download and not before it starts.
        ASSERT_TRUE(kovtest::waitUntil([this] { return !simulated(kCamera).http().paths().empty(); }));
        // This wait ends although the download is still stalled, as the next check shows; that is
        // why the export helper also waits on isExporting.
        ASSERT_TRUE(waitIdle());
        EXPECT_TRUE(pane->isExporting());
        // Drops the pane and runs the pending deletions at once. From here the pane pointer must
        // not be used; what can still be checked is that no file was left and no alert appeared.
        panes.clear();
        flushDeletes();
        EXPECT_TRUE(folderFiles(folder).isEmpty());
        EXPECT_TRUE(dialogs->shown.empty());
    }

    TEST_F(BackupPaneTest, ImportRestoresTheExportedFile)
    {
        SnapConfig exportedSnap { 1, 2 };
        setRecord(NET_CFG_SNAP, exportedSnap);
        ASSERT_TRUE(exported());
        // Both fields differ from the exported values 1 and 2, so the checks at the end can pass
        // only if the import really wrote the record back.
        SnapConfig changed { 0, 1 };
        setRecord(NET_CFG_SNAP, changed);
        dialogs->shown.clear();

        // An empty path does nothing.
        pane->importAction();
        ASSERT_TRUE(waitIdle());
        EXPECT_TRUE(dialogs->shown.empty());
        EXPECT_TRUE(writtenCodes().empty());

        // A file that is not one of the camera's exports.
        const QString foreign = folderPath(folder, QStringLiteral("foreign.bin"));
        writeFile(foreign, "not a configuration");
        // This time the path comes through the browse panel, and the field must show the chosen
        // file before the import reads it.
        dialogs->choices = { foreign };
        pane->onBrowse();
        EXPECT_EQ(pane->importFilePath()->text(), foreign);
        pane->importAction();
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(alerts(), (QStringList { alertText("Backup_Import_Failed", nullptr) }));
        // After a failure the path stays in the field and the sheet stays open, so the user can
        // try again. The record still holds the changed quality 0.
        EXPECT_EQ(pane->importFilePath()->text(), foreign);
        EXPECT_EQ(host.count(QStringLiteral("closeView")), 0);
        EXPECT_EQ(record<SnapConfig>(NET_CFG_SNAP).snapPicQuality, 0);

        // The exported file: the camera takes its records back and the sheet closes.
        dialogs->shown.clear();
        // Sets the field directly, without the panel: the import goes by the text in the field,
        // however it got there.
        pane->importFilePath()->setText(target());
        pane->importAction();
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(alerts(), (QStringList { alertText("Backup_Import_Success", nullptr) }));
        EXPECT_EQ(host.count(QStringLiteral("closeView")), 1);
        const SnapConfig restored = record<SnapConfig>(NET_CFG_SNAP);
        EXPECT_EQ(restored.snapPicQuality, 1);
        EXPECT_EQ(restored.saveLocation, 2);
        // One entry after two attempts: the foreign file left none. The entry equals the saved
        // file byte for byte, so the pane sends it unaltered.
        ASSERT_EQ(simulated(kCamera).imports().size(), 1u);
        EXPECT_EQ(QByteArray::fromStdString(simulated(kCamera).imports()[0]), contents(target()));
    }

} // namespace
} // namespace settingstest
