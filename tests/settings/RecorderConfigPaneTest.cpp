// The recorder's configuration pane and the restart wait over the simulated recorder:
// the wait's count-down texts of each of its three kinds (found at once, later, never, no
// stored MAC), a pane that goes mid-wait; the export saved byte for byte through the
// recorder's own web port (mode 0600, no temporary file, every failed download keeping an
// earlier file), a refused export command sending no GET; the import of an exported file
// bringing the old records back after the recorder's restart.

#include "tests/settings/FolderFiles.h"
#include "tests/settings/RestartWaitFixture.h"

#include "settings/recorder/NVRConfigViewController.h"
#include "settings/recorder/NVRRestartWait.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>

namespace settingstest {
namespace {

    // The texts a wait of `row` shows when it ends after the count `last`.
    QStringList countDown(const NVRRestartWait::Row& row, int last)
    {
        QStringList texts;
        const QString label = KOVLocalizedString(QLatin1String(row.labelKey));
        // The first text already shows one less than the ticks. The import's starts at 69s, so it
        // has 70 ticks: with `last` 0 the list runs from 69s down to 0s and ends with the final
        // text, 71 texts in all.
        for (int n = row.ticks - 1; n >= last; --n)
            texts << QStringLiteral("%1 %2s").arg(label).arg(n);
        texts << KOVLocalizedString(QLatin1String(row.finalKey));
        return texts;
    }

    class RecorderConfigPaneTest : public RestartWaitFixture {
    protected:
        NVRConfigViewController* configPane()
        {
            return openPane<NVRConfigViewController>(QStringLiteral("NVRConfigViewController"));
        }
        // Exports land under this name in the test's folder, and the import test later browses for
        // the same file.
        QString target() const { return folderPath(folder, QStringLiteral("config.bin")); }
        // No file gives an empty array. Two empty arrays compare equal, so a test that compares
        // this with a saved file should first know that the saved one is not empty.
        QByteArray recorderExport()
        {
            const auto file = simulated(kRecorder).withState(
                [](auto&, kov::devsim::RecorderConfigStore& store, auto&) { return store.exportFile(); });
            return file ? QByteArray::fromStdString(*file) : QByteArray();
        }
        // Export into the test's folder, to its end.
        bool exported(NVRConfigViewController* pane)
        {
            // The folder is the answer given to the chooser that exportConfig() opens. An empty
            // string there stands for a cancelled choice.
            dialogs->choices = { folder.path() };
            pane->exportConfig();
            // The export button is disabled while an export runs, and its return marks the end of
            // good and failed exports alike. True therefore means only that the export ended; the
            // result text tells how.
            return kovtest::waitUntil(
                       [pane] { return pane->btnExportConfig()->isEnabled(); }, std::chrono::seconds(20))
                && waitIdle();
        }
    };

    TEST_F(RecorderConfigPaneTest, RestartWaitCountsDownAndEndsAtTheFirstFindOrItsLastTick)
    {
        const auto recorder = openRecorder();
        // The MAC is copied here because the cases below overwrite the device's own.
        const QString mac = recorder->macAddress;
        // The search compares the MAC with its letter case, so the lower-cased one finds nothing,
        // just like a foreign or an empty one. Those three run the count down to its end.
        const struct {
            const char* what;
            QString storedMac;
            int missesFirst; // probes that find nothing before the real one runs
            bool found;
        } cases[] = {
            { "found at the first probe", mac, 0, true },
            { "found at the fourth probe", mac, 3, true },
            { "never found", QStringLiteral("0012CC1000FF"), 0, false },
            { "another case", mac.toLower(), 0, false },
            { "no stored MAC", QString(), 0, false },
        };
        for (const NVRRestartWait::Row* row :
            { &NVRRestartWait::kImport, &NVRRestartWait::kUpgrade, &NVRRestartWait::kPatch }) {
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(row->labelKey) + ", " + c.what);
                // The probe can stay set after this turn of the loop, so it shares ownership of
                // the count instead of pointing at a local.
                auto probes = std::make_shared<std::atomic<int>>(0);
                NVRRestartWait::setProbe(
                    [probes, misses = c.missesFirst](DispatchCenter& center, const CDevice& d) {
                        // The count goes up first and the search runs only once the misses are
                        // used up. With 3 misses, probes 1 to 3 return false without searching and
                        // the fourth calls findNVR().
                        return ++*probes > misses && NVRRestartWait::findNVR(center, d);
                    });
                recorder->macAddress = c.storedMac; // the wait of the last case has ended
                QWidget pane;
                NVRRestartWait wait(&pane);
                QStringList texts;
                int done = 0;
                const QString finalText = KOVLocalizedString(QLatin1String(row->finalKey));
                // The wait reports through two callbacks: one for each text, one for the end. The
                // second must run exactly once, whether the recorder was found or not.
                wait.start(
                    *row, *center, recorder, [&](const QString& t) { texts << t; },
                    [&] {
                        ++done;
                        EXPECT_EQ(texts.last(), finalText); // the end follows the final text
                    });
                ASSERT_TRUE(kovtest::waitUntil([&] { return !wait.isRunning(); }, std::chrono::seconds(30)));
                // The last count shown follows from the probe that succeeds. Were there 70 ticks
                // and a first probing tick of 10, `probing` would be 60: a find at the first probe
                // ends the count after 60s, one at the fourth after 57s, and without a find it
                // goes down to 0s.
                const int probing = row->ticks - row->firstProbingTick;
                const int last = c.found ? probing - c.missesFirst : 0;
                EXPECT_EQ(texts, countDown(*row, last));
                EXPECT_EQ(done, 1);
                // Without a find there is one probe for each count from `probing` down to 0, which
                // makes `probing` + 1. With a find, the successful probe comes on top of the
                // misses and nothing is probed after it.
                EXPECT_EQ(probes->load(), c.found ? c.missesFirst + 1 : probing + 1);
            }
        }
    }

    TEST_F(RecorderConfigPaneTest, APaneThatGoesMidWaitHearsNothingMoreAndTheSheetStaysClosable)
    {
        auto* pane = configPane();
        const QString path = folderPath(folder, QStringLiteral("any.bin"));
        // The file must exist: the import of a missing one fails with importCmdFailed, and the
        // wait would never start.
        writeFile(path, "some configuration");
        // A tick far longer than the test: the pane goes while the first step is shown.
        NVRRestartWait::setTick(std::chrono::minutes(10));
        // The count shows whether the wait went on probing after its pane was gone.
        auto probes = std::make_shared<std::atomic<int>>(0);
        NVRRestartWait::setProbe([probes](DispatchCenter&, const CDevice&) {
            ++*probes;
            return false;
        });
        pane->textPath()->setText(path);
        pane->importConfig();
        ASSERT_TRUE(kovtest::waitUntil([pane] { return pane->isWaiting(); }));
        // 69s is the first text of the import's count. With a tick of ten minutes the wait is then
        // sure to be in its first step when the pane goes.
        ASSERT_TRUE(kovtest::waitUntil(
            [pane] { return pane->configResult()->text().endsWith(QLatin1String("69s")); }));
        EXPECT_FALSE(closeEnabled());
        // The sheet drops the pane (the pane's owner deletes it).
        for (auto& owned : panes) {
            // Resetting the owner deletes the pane, so `pane` must not be used after this loop.
            if (owned.get() == pane)
                owned.reset();
        }
        // The running wait had kept the sheet from closing. The pane has to lift that as it goes,
        // since no end of the wait will reach it any more.
        EXPECT_TRUE(closeEnabled());
        // The wait has to end early to pass here, as its tick would last ten minutes.
        ASSERT_TRUE(kovtest::waitUntil([] { return NVRRestartWait::running() == 0; }));
        // Calls already queued for the main thread run now, so one that still reached for the
        // deleted pane would do so inside this test.
        flushMainQueue();
        EXPECT_EQ(probes->load(), 0); // it ended before its first probing tick
    }

    TEST_F(RecorderConfigPaneTest, ExportSavesTheRecordersFileOnceTheCommandSucceeded)
    {
        auto* pane = configPane();
        EXPECT_EQ(pane->option(), 0u);
        EXPECT_EQ(pane->description(), text("ConfigImportExport"));

        // Cancelled: nothing sent.
        dialogs->choices = { QString() };
        pane->exportConfig();
        EXPECT_EQ(pane->configResult()->text(), text("selectFolder"));
        EXPECT_TRUE(pane->btnExportConfig()->isEnabled());
        // The folder is chosen before the command is sent, so a cancelled choice leaves the
        // recorder untouched.
        EXPECT_EQ(countOf(NVR_CFG_EXPORT_CONFIG, true), 0);

        // The password is set so that the export has a known secret in it, looked for below.
        setValue(NVR_CFG_SMTP, "password", "mail-secret");
        ASSERT_TRUE(exported(pane));
        EXPECT_EQ(pane->configResult()->text(), text("createFileSuccess"));
        const QByteArray first = contents(target());
        ASSERT_FALSE(first.isEmpty());
        EXPECT_EQ(first, recorderExport());
        EXPECT_TRUE(first.contains("mail-secret")); // the recorder's own file, passwords included
        // The owner's read and write bits are left out of the mask. Any other bit named here makes
        // the result non-zero, so the file, which holds passwords, is closed to other accounts.
        EXPECT_EQ(QFileInfo(target()).permissions()
                & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther
                    | QFile::ExeOwner),
            0);
        EXPECT_EQ(folderFiles(folder), (QStringList { QStringLiteral("config.bin") }));
        EXPECT_EQ(simulated(kRecorder).http().paths(), (std::vector<std::string> { "/config.bin" }));
        savePicture(pane, QStringLiteral("NVRConfigViewController-exported"));

        // A second export replaces the first.
        setValue(NVR_CFG_SMTP, "server", "mail.example");
        // The server name was changed first, so the two exports differ. Otherwise a file that was
        // never replaced would pass as the second one.
        ASSERT_TRUE(exported(pane));
        const QByteArray second = contents(target());
        EXPECT_NE(second, first);
        EXPECT_EQ(second, recorderExport());
        EXPECT_EQ(folderFiles(folder), (QStringList { QStringLiteral("config.bin") }));

        // A refused command: no download, the button back.
        simulated(kRecorder).http().clearPaths();
        replyResult(NVR_CFG_EXPORT_CONFIG, ConfigAccess::Write, "-1");
        // The paths were cleared before this export, so an empty list afterwards shows that the
        // refused command was not followed by a download. The file of the second export is still
        // in place.
        ASSERT_TRUE(exported(pane));
        EXPECT_EQ(pane->configResult()->text(), text("exportCmdFailed"));
        EXPECT_TRUE(simulated(kRecorder).http().paths().empty());
        EXPECT_EQ(contents(target()), second);
        EXPECT_TRUE(alerts().isEmpty());
    }

    TEST_F(RecorderConfigPaneTest, FailedDownloadsKeepTheEarlierFile)
    {
        auto* pane = configPane();
        // A download that stalls fails soon (good ones keep the default time-out).
        pane->setDownloadLimits({ ConfigDownloader::kDefaultMaxBytes, std::chrono::milliseconds(300) });
        const QByteArray prior = "an earlier export";
        writeFile(target(), prior);
        // Each case starts from a default steering and changes one field, so a failure can be put
        // down to that field alone.
        const auto steered = [](auto change) {
            kov::devsim::HttpSteering s;
            change(s);
            return s;
        };
        // The stall of 3000 ms is ten times the pane's limit of 300 ms, and the cut comes after 10
        // bytes. The 3 MiB body has to fail on its size, and the redirect counts as a failure
        // instead of being followed.
        const struct {
            const char* what;
            kov::devsim::HttpSteering steering;
        } cases[] = {
            { "404", steered([](auto& s) { s.status = 404; }) },
            { "500", steered([](auto& s) { s.status = 500; }) },
            { "a redirect", steered([](auto& s) { s.status = 302; }) },
            { "closed half way", steered([](auto& s) { s.cutAfter = 10; }) },
            { "3 MiB", steered([](auto& s) { s.bodyLength = 3 * 1024 * 1024; }) },
            { "no answer", steered([](auto& s) { s.stall = std::chrono::milliseconds(3000); }) },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            // The steering of the case before is removed first, or two faults could act at once.
            // The path "/" also covers /config.bin, which is what the pane asks for.
            simulated(kRecorder).http().clearSteering();
            simulated(kRecorder).http().steer("/", c.steering);
            ASSERT_TRUE(exported(pane));
            EXPECT_EQ(pane->configResult()->text(), text("createFileFailed"));
            EXPECT_EQ(contents(target()), prior);
            // One file in the folder shows that a broken download leaves no partial or temporary
            // file next to the earlier export.
            EXPECT_EQ(folderFiles(folder), (QStringList { QStringLiteral("config.bin") }));
        }
        // Before any export command the recorder has no file: 404.
        simulated(kRecorder).http().clearSteering();
        const auto other = openRecorder(kSecondRecorder);
        auto* second = openPaneOn<NVRConfigViewController>(QStringLiteral("NVRConfigViewController"), other);
        // fetchConfig() goes straight to the download without the export command. This pane has
        // shown no result yet, so its first text marks the end.
        second->fetchConfig(folder.path());
        ASSERT_TRUE(kovtest::waitUntil([second] { return !second->configResult()->text().isEmpty(); }));
        EXPECT_EQ(second->configResult()->text(), text("createFileFailed"));
        EXPECT_EQ(contents(target()), prior);
    }

    // An import pressed while the export command is on its way (import stays usable then): the
    // export still ends with its file.
    TEST_F(RecorderConfigPaneTest, AnImportDuringTheExportCommandLeavesTheExportItsFile)
    {
        auto* pane = configPane();
        // The delay holds the command's answer back for 300 ms, which gives the import below time
        // to run while the export is still open.
        simulated(kRecorder).delayConfig(
            NVR_CFG_EXPORT_CONFIG, ConfigAccess::Write, std::chrono::milliseconds(300));
        dialogs->choices = { folder.path() };
        pane->exportConfig();
        ASSERT_TRUE(pane->btnImportConfig()->isEnabled());
        // A missing file lets the import fail without restarting the recorder, which would end the
        // export as well.
        pane->textPath()->setText(folderPath(folder, QStringLiteral("missing.bin")));
        pane->importConfig();
        ASSERT_TRUE(waitIdle());
        // Export and import write to the same result line. The import's failure may stand there
        // for a moment, so the test waits for the export's text instead of checking once.
        EXPECT_TRUE(
            kovtest::waitUntil([pane] { return pane->configResult()->text() == text("createFileSuccess"); }));
        EXPECT_EQ(contents(target()), recorderExport());
        EXPECT_TRUE(pane->btnExportConfig()->isEnabled());
    }

    TEST_F(RecorderConfigPaneTest, ImportBringsTheExportedRecordsBackAfterTheRestart)
    {
        auto* pane = configPane();
        // An empty path and one of a single character are both turned down before anything is
        // sent, and the controls stay usable.
        for (const QString& path : { QString(), QStringLiteral("a") }) {
            pane->textPath()->setText(path);
            pane->importConfig();
            EXPECT_EQ(pane->configResult()->text(), text("selectFile"));
            EXPECT_TRUE(
                pane->btnImportConfig()->isEnabled() && pane->btnBrowse()->isEnabled() && closeEnabled());
        }
        pane->textPath()->setText(folderPath(folder, QStringLiteral("missing.bin")));
        pane->importConfig();
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(pane->configResult()->text(), text("importCmdFailed"));
        EXPECT_FALSE(pane->isWaiting());
        EXPECT_TRUE(
            pane->btnImportConfig()->isEnabled() && pane->btnExportConfig()->isEnabled() && closeEnabled());
        // The missing file is noticed on this side: the recorder received no import at all.
        EXPECT_TRUE(simulated(kRecorder).imports().empty());

        // The export is taken while the server is old.example, and the record is then changed to
        // new.example. Only an import that really took effect can bring the old name back.
        setValue(NVR_CFG_SMTP, "server", "old.example");
        ASSERT_TRUE(exported(pane));
        setValue(NVR_CFG_SMTP, "server", "new.example");
        dialogs->choices = { target() };
        pane->browse();
        EXPECT_EQ(pane->textPath()->text(), target());

        pane->importConfig();
        ASSERT_TRUE(kovtest::waitUntil([pane] { return pane->isWaiting(); }));
        EXPECT_FALSE(closeEnabled());
        // All three buttons are off during the wait, so no second import or export can start while
        // the recorder restarts.
        EXPECT_FALSE(pane->btnImportConfig()->isEnabled() || pane->btnExportConfig()->isEnabled()
            || pane->btnBrowse()->isEnabled());
        savePicture(pane, QStringLiteral("NVRConfigViewController-waiting"));
        ASSERT_TRUE(kovtest::waitUntil([pane] { return !pane->isWaiting(); }, std::chrono::seconds(20)));
        EXPECT_EQ(pane->configResult()->text(), text("importComplete"));
        EXPECT_TRUE(
            pane->btnImportConfig()->isEnabled() && pane->btnExportConfig()->isEnabled() && closeEnabled());
        EXPECT_EQ(simulated(kRecorder).restartCount(), 1);
        EXPECT_EQ(value(NVR_CFG_SMTP, "server"), "old.example");
        EXPECT_TRUE(alerts().isEmpty());
    }

} // namespace
} // namespace settingstest
