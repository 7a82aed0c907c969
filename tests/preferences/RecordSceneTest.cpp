// The Recording scene: what it shows (the free space of the recording folder), the
// folder chosen with Browse (stored at once in the user defaults, where the shell's
// start-up finds it), what Done writes and refuses, and the recording control centre
// following the new folder.

#include "tests/preferences/PreferenceFixture.h"

#include "admin/SystemSetting/PreferencePanel/RecordSettingViewController.h"
#include "core/shell/RecordingFolderAccess.h"
#include "platform/foundation/FolderBookmark.h"
#include "tests/recording/RecordCenterFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

namespace preftest {
namespace {

    // The 64-bit type matters: 4096 * kGiB is 2^42 and kGiB * 19 is about 2 * 10^10, both too
    // large for 32 bits.
    constexpr std::int64_t kGiB = std::int64_t(1) << 30;

    // The fixture keeps two real folders, a settings file naming the first one, and a replaced
    // free-space function. Tests open the scene, browse or type a folder, and then compare three
    // places: the scene's fields, the settings file through stored(), and the user defaults.
    // Browse writes to the defaults at once, while the settings file changes only with Done, and
    // many checks here rest on that difference.
    class RecordSceneTest : public PreferenceTest {
    protected:
        void SetUp() override
        {
            PreferenceTest::SetUp();
            QDir().mkpath(firstFolder());
            QDir().mkpath(secondFolder());
            KOVRecordSetting setting(settingsPath());
            setting.setRecordingPathName(firstFolder());
            setting.setEnable(1);
            setting.setRecordingSize(128); // a key the scene does not edit
            ASSERT_TRUE(setting.archive());
            // The scene asks this function instead of the disk. It reads freeBytes at the time of
            // the call, so a test sets the value before it opens the scene, and askedFor records
            // which folder was asked about.
            RecordSettingViewController::setFreeBytesFunction([this](const QString& folder) {
                askedFor = folder;
                return freeBytes;
            });
        }
        void TearDown() override
        {
            // The function is static and its lambda holds this fixture, so it is emptied before
            // the fixture is destroyed.
            RecordSettingViewController::setFreeBytesFunction({});
            PreferenceTest::TearDown();
        }

        static QString firstFolder() { return kovtest::homeDir() + QStringLiteral("/Videos/first"); }
        static QString secondFolder() { return kovtest::homeDir() + QStringLiteral("/Videos/second"); }
        // Builds a new object on the settings path at each call, so the checks do not depend on
        // values held by the scene.
        static KOVRecordSetting stored() { return KOVRecordSetting(settingsPath()); }
        static UserDefaults& defaults() { return UserDefaults::standardUserDefaults(); }

        RecordSettingViewController* open()
        {
            auto* scene = enter<RecordSettingViewController>(QStringLiteral("RecordSettingViewController"));
            EXPECT_NE(scene, nullptr);
            return scene;
        }
        void browse(RecordSettingViewController* scene, const QString& answer)
        {
            // The answer is queued before the click, because the click itself asks for the folder.
            // An empty string stands for a cancelled dialog.
            dialogs->choices.push_back(answer);
            scene->onBrowseButton()->click();
        }

        std::int64_t freeBytes = 7 * kGiB;
        QString askedFor;
    };

    TEST_F(RecordSceneTest, ShowsTheSettingsFileAndTheFreeSpaceInWholeGibibytes)
    {
        // Sizes are cut down, not rounded: 1.9 GiB is 2040109465 bytes and shows as 1GB, and one
        // byte under 1 GiB shows as 0GB. A negative size means it could not be read and leaves the
        // label empty.
        const struct {
            const char* name;
            std::int64_t free;
            const char* text;
        } cases[] = {
            { "1.9 GiB", kGiB * 19 / 10, "Available space:1GB" },
            { "just under 1 GiB", kGiB - 1, "Available space:0GB" },
            { "4 TiB", kGiB * 4096, "Available space:4096GB" },
            { "cannot be read", -1, "" },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            freeBytes = c.free;
            RecordSettingViewController* scene = open();
            EXPECT_EQ(scene->freeSpace()->text(), QString::fromUtf8(c.text));
            EXPECT_EQ(askedFor, firstFolder());
            EXPECT_EQ(scene->recordingPathName()->text(), firstFolder());
            EXPECT_TRUE(scene->enableRecording());
            EXPECT_FALSE(scene->cycleRecord());
            if (c.free == kGiB * 19 / 10)
                picture(QStringLiteral("preferences-recording"));
            // Leaves the scene so that the next row enters it again and asks for its own free
            // space.
            panel->backToHome();
        }
    }

    TEST_F(RecordSceneTest, BrowseStoresTheFolderAndItsBookmarkAtOnceAndCancelKeepsTheFilesFolder)
    {
        RecordSettingViewController* scene = open();
        browse(scene, secondFolder());
        EXPECT_EQ(scene->recordingPathName()->text(), secondFolder());
        EXPECT_EQ(defaults().stringForKey(QStringLiteral("bookmarkDataPath")), secondFolder());
        // Two entries work together: bookmarkDataPath names the folder, and the folder's path is
        // itself the key of the bookmark data.
        const std::optional<FolderBookmark::Resolved> bookmark
            = FolderBookmark::resolve(defaults().dataForKey(secondFolder()));
        ASSERT_TRUE(bookmark.has_value());
        EXPECT_EQ(bookmark->path, secondFolder());
        EXPECT_FALSE(bookmark->stale);
        // Written through to the file: the next start of the program resolves it.
        UserDefaults fromFile(Paths::configuration() + QStringLiteral("/defaults.ini"));
        // A second UserDefaults object reads the file, so a value held only in the shared object's
        // memory would fail here.
        EXPECT_EQ(RecordingFolderAccess::restore(fromFile), secondFolder());

        press("cancel");
        // Cancel leaves the settings file alone but does not take back what Browse stored, so from
        // here the two places name different folders.
        EXPECT_EQ(stored().recordingPathName(), firstFolder());
        EXPECT_EQ(defaults().stringForKey(QStringLiteral("bookmarkDataPath")), secondFolder());
    }

    TEST_F(RecordSceneTest, BrowseCancelledOrTooLongChangesNothingAndAFolderThatIsGoneGetsNoBookmark)
    {
        RecordSettingViewController* scene = open();
        browse(scene, QString()); // cancelled
        EXPECT_EQ(scene->recordingPathName()->text(), firstFolder());
        EXPECT_FALSE(defaults().contains(QStringLiteral("bookmarkDataPath")));

        // The slash and 255 letters make 256 characters, which is refused. The 251 characters used
        // in the failed-write test pass this check, so the limit lies between the two.
        browse(scene, QStringLiteral("/") + QString(255, QLatin1Char('d')));
        EXPECT_EQ(lastMessage(), QStringLiteral("The folder path is too long."));
        EXPECT_EQ(scene->recordingPathName()->text(), firstFolder());
        EXPECT_FALSE(defaults().contains(QStringLiteral("bookmarkDataPath")));

        // This folder is never created. Its path is still taken over and stored, but there is no
        // bookmark under it, so readers of the defaults must cope with a path that has no data.
        const QString gone = kovtest::homeDir() + QStringLiteral("/Videos/gone");
        browse(scene, gone);
        EXPECT_EQ(scene->recordingPathName()->text(), gone);
        EXPECT_EQ(defaults().stringForKey(QStringLiteral("bookmarkDataPath")), gone);
        EXPECT_FALSE(defaults().contains(gone));
    }

    TEST_F(RecordSceneTest, DoneWritesTheSectionAndPostsTheNotification)
    {
        NotificationLog log(kRecordSettingDidChangeNotification);
        RecordSettingViewController* scene = open();
        browse(scene, secondFolder());
        scene->setEnableRecording(false);
        scene->setCycleRecord(true);
        press("done");
        EXPECT_EQ(stored().recordingPathName(), secondFolder());
        EXPECT_EQ(stored().enable(), 0);
        EXPECT_TRUE(stored().enableLoopRecord());
        // The size set in SetUp must survive, which shows that Done keeps the keys the scene has
        // no field for.
        EXPECT_EQ(stored().recordingSize(), 128);
        ASSERT_EQ(log.count(), 1u);
        EXPECT_EQ(log.seen().front().object, nullptr);
        EXPECT_EQ(panel->currentViewController(), panel->root());

        // A folder typed in the field is held to the same limit.
        scene = open();
        // setText goes round Browse, so Done needs its own length check. With 301 characters
        // nothing is written, no second notification is posted and the scene stays open.
        scene->recordingPathName()->setText(QStringLiteral("/") + QString(300, QLatin1Char('t')));
        press("done");
        EXPECT_EQ(lastMessage(), QStringLiteral("The folder path is too long."));
        EXPECT_EQ(stored().recordingPathName(), secondFolder());
        EXPECT_EQ(log.count(), 1u);
        EXPECT_EQ(panel->currentViewController(), scene);
    }

    TEST_F(RecordSceneTest, ASettingsFileThatCannotBeWrittenIsReportedAndTheSceneStays)
    {
        fillSettingsFileNearItsLimit(); // a longer recording folder takes the file past it
        // Started after the file is filled, so that only what Done posts is counted.
        NotificationLog log(kRecordSettingDidChangeNotification);
        RecordSettingViewController* scene = open();
        // 251 characters are short enough for the length check, so the refusal comes from the
        // write and not from the field.
        scene->recordingPathName()->setText(QStringLiteral("/") + QString(250, QLatin1Char('r')));
        press("done");
        EXPECT_EQ(lastMessage(), QStringLiteral("Failed to save the settings."));
        EXPECT_EQ(panel->currentViewController(), scene);
        // The notification is posted even though the save was reported as failed, so its receivers
        // cannot take it as proof that the folder changed.
        EXPECT_EQ(log.count(), 1u); // other keys may be written
        EXPECT_EQ(stored().recordingPathName(), firstFolder());
    }

    TEST_F(RecordSceneTest, TheRecordingCentrePutsItsNextFilesInTheFolderDone)
    {
        // Declared before the centre, so it is destroyed after the centre that holds a pointer to
        // it.
        rectest::FakeStreamSource streams;
        RecordCenter centre(rectest::quietEnvironment(&streams, &db(), settingsPath()));
        const int ch = channelId(addDevice(QStringLiteral("Door"), 1), 0);
        // Comes after addDevice, so that the new channel is there to be loaded.
        centre.loadChannelInfo();
        // Recording is switched on while the settings still name the first folder, but no frame
        // has arrived yet.
        centre.switchRecordingState(true, ch, RecordTypeManual);
        ASSERT_TRUE(streams.answerNext(true));

        RecordSettingViewController* scene = open();
        browse(scene, secondFolder());
        press("done");
        // The first frame comes only after Done. The file must therefore open in the second
        // folder, although recording was switched on under the first.
        streams.feed(rectest::frame(100, 'n'), rectest::kVideo, ch, 0);
        // Recording is ended before the files are counted.
        centre.switchRecordingState(false, ch, RecordTypeManual);
        EXPECT_EQ(
            rectest::filesEndingWith(RecordFilePaths::rootFolder(secondFolder()), QStringLiteral(".kov"))
                .size(),
            1);
        EXPECT_TRUE(
            rectest::filesEndingWith(RecordFilePaths::rootFolder(firstFolder()), QStringLiteral(".kov"))
                .isEmpty());
        centre.shutdown();
    }

} // namespace
} // namespace preftest
