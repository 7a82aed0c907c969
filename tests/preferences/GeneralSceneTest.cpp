// The General scene: what it shows of the settings file, what Done writes (and what
// it refuses), start at login, and its notification.

#include "tests/preferences/PreferenceFixture.h"

#include "admin/SystemSetting/PreferencePanel/GeneralViewController.h"
#include "core/model/BasicSettingOptions.h"
#include "platform/host/LoginItem.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLineEdit>

namespace preftest {
namespace {

    // Tests of the General scene through the file it edits: a test stores known values, enters the
    // scene, changes its fields, presses a button and reads the file again. Values have to be
    // stored before open(), because the fields are checked straight after entering. Besides the
    // file, the tests share the autostart entry and the dialogs object, which records alerts and
    // supplies folder choices. A successful Done leads back to the panel's root, while a refused
    // one leaves the scene in place. The constants let the tests write whole option masks.
    constexpr std::uint64_t kSaveLayout = BasicSettingOptionSaveLayout;
    constexpr std::uint64_t kAutoRun = BasicSettingOptionAutoRun;
    constexpr std::uint64_t kAutoLogin = BasicSettingOptionAutoLogin;
    constexpr std::uint64_t kAutoSearch = BasicSettingOptionAutoSearch;
    constexpr std::uint64_t kSavePassword = BasicSettingOptionSavePassword;
    constexpr std::uint64_t kUpgradeMark = BasicSettingOptionUpgradeMark;

    class GeneralSceneTest : public PreferenceTest {
    protected:
        void SetUp() override
        {
            // The base fixture comes first, since store() then works on the settings file. The
            // polling time of 30 and the Pictures folder set here are the baseline that later
            // tests compare with or return to.
            PreferenceTest::SetUp();
            removeAutostart();
            store([](KOVBasicSetting& s) {
                s.setVersion(QStringLiteral("V0.1.0"));
                s.setCapturePathName(kovtest::homeDir() + QStringLiteral("/Pictures"));
                s.setPollTime(30);
            });
        }
        void TearDown() override
        {
            removeAutostart();
            PreferenceTest::TearDown();
        }

        // The path may be a folder, or a plain file when a test has put one there to block
        // writing. The two need different calls: QFile::remove takes no folder, and
        // removeRecursively works on directories. When nothing exists at the path, the second
        // branch runs and finds nothing to delete.
        static void removeAutostart()
        {
            const QString place = Paths::autostart();
            if (QFileInfo(place).isFile())
                QFile::remove(place);
            else
                QDir(place).removeRecursively();
        }
        // Loads the current settings, applies the change and writes them back, so fields the
        // callback leaves alone keep their values. ASSERT_TRUE leaves this helper and not the
        // calling test: a failed write is recorded, but the test goes on.
        static void store(const std::function<void(KOVBasicSetting&)>& change)
        {
            KOVBasicSetting setting(settingsPath());
            change(setting);
            ASSERT_TRUE(setting.archive());
        }
        // Builds a new object from the path at each call, so a check sees what reached the file
        // and not values held by an open scene.
        static KOVBasicSetting stored() { return KOVBasicSetting(settingsPath()); }
        // Raw content for before-and-after comparison. It catches a change in any part of the
        // file, where stored() would show just the fields a test asks for. A file that can't be
        // opened gives an empty array.
        static QByteArray fileBytes()
        {
            QFile file(settingsPath());
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }

        GeneralViewController* open()
        {
            GeneralViewController* scene
                = enter<GeneralViewController>(QStringLiteral("GeneralViewController"));
            // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void.
            // After a failure here the caller gets the null pointer.
            EXPECT_NE(scene, nullptr);
            return scene;
        }
        // Compares pointers, so a newly made scene of the same class would not count as still
        // shown.
        bool stillShown(GeneralViewController* scene) const
        {
            return panel->currentViewController() == scene;
        }
    };

    TEST_F(GeneralSceneTest, ShowsTheSettingsFile)
    {
        store([](KOVBasicSetting& s) {
            // Three bits are on and two are left off, so the checks below cover both states of the
            // boxes: autoRun and autoSearch true, saveLayout and autoLogin false. kSavePassword is
            // set as well, although no box is checked for it here.
            s.setOptions(kAutoRun | kAutoSearch | kSavePassword);
            s.setWndStreamType(2);
        });
        GeneralViewController* scene = open();
        EXPECT_EQ(scene->capturePathName()->text(), kovtest::homeDir() + QStringLiteral("/Pictures"));
        EXPECT_EQ(scene->pollTimeTF()->text(), QStringLiteral("30"));
        EXPECT_EQ(scene->wndStreamType()->checkedId(), 2);
        EXPECT_FALSE(scene->saveLayout());
        EXPECT_TRUE(scene->autoRun());
        EXPECT_TRUE(scene->autoSearch());
        EXPECT_FALSE(scene->autoLogin());
        EXPECT_EQ(scene->onBrowseButton()->text(), QStringLiteral("Browse…"));
        picture(QStringLiteral("preferences-general"));
    }

    TEST_F(GeneralSceneTest, TheDefaultTableShowsTheSceneInChinese)
    {
        // The language has to be chosen before open(), so that the scene builds its texts from the
        // Chinese table. Going back to the home page afterwards shows that the panel's title
        // follows in the same language.
        Localization::shared().setPreferredLanguages({ QStringLiteral("zh-Hans-CN") });
        GeneralViewController* scene = open();
        EXPECT_EQ(panel->windowTitle(), QStringLiteral("常规"));
        EXPECT_EQ(scene->onBrowseButton()->text(), QStringLiteral("浏览…"));
        picture(QStringLiteral("preferences-general-zh"));
        panel->backToHome();
        EXPECT_EQ(panel->windowTitle(), QStringLiteral("偏好设置"));
        picture(QStringLiteral("preferences-home-zh"));
        // The localization object is shared by the whole process, and other tests compare English
        // texts, so the language is put back. The checks above are EXPECTs, which let a failed
        // comparison still reach this line.
        Localization::shared().setPreferredLanguages({ QStringLiteral("en") });
    }

    TEST_F(GeneralSceneTest, ThePollingIntervalMustLieBetween5And3600Seconds)
    {
        // Both limits are tested from each side: 5 and 3600 are saved, 4 and 3601 refused. Text
        // without leading digits, such as an empty field or "abc", is refused too, so it doesn't
        // fall back to a default interval.
        const struct {
            const char* text;
            int saved; // 0: refused
        } cases[] = {
            { "5", 5 }, { "3600", 3600 },
            { " +12 s", 12 }, // blanks, a sign, digits up to the first other character
            { "4", 0 }, { "3601", 0 }, { "", 0 }, { "abc", 0 },
            { "99999999999", 0 }, // beyond the int range: not wrapped into the range
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.text);
            dialogs->shown.clear();
            const QByteArray before = fileBytes();
            GeneralViewController* scene = open();
            // The folder is changed along with the interval. When the interval is refused, an
            // unchanged file then proves that the valid folder was not written on its own.
            scene->capturePathName()->setText(kovtest::homeDir() + QStringLiteral("/Elsewhere"));
            scene->pollTimeTF()->setText(QString::fromLatin1(c.text));
            press("done");
            if (c.saved) {
                EXPECT_TRUE(dialogs->shown.empty());
                EXPECT_EQ(stored().pollTime(), c.saved);
                EXPECT_EQ(stored().capturePathName(), kovtest::homeDir() + QStringLiteral("/Elsewhere"));
                EXPECT_EQ(panel->currentViewController(), panel->root());
                // Back to the baseline for the next case. If "/Elsewhere" stayed in the file, a
                // later refused case could write the folder again without changing a byte, and the
                // comparison with `before` would not notice.
                store([](KOVBasicSetting& s) {
                    s.setPollTime(30);
                    s.setCapturePathName(kovtest::homeDir() + QStringLiteral("/Pictures"));
                });
            } else {
                ASSERT_EQ(dialogs->shown.size(), 1u);
                EXPECT_EQ(lastMessage(),
                    QStringLiteral("The polling interval must be between 5 and 3600 seconds."));
                EXPECT_TRUE(dialogs->shown.back().alert.informative.isEmpty());
                EXPECT_EQ(dialogs->shown.back().window, panel.get());
                EXPECT_EQ(fileBytes(), before); // not even the capture folder
                EXPECT_TRUE(stillShown(scene));
            }
        }
    }

    TEST_F(GeneralSceneTest, EachCheckBoxSetsItsOwnBitAndTheOtherBitsStay)
    {
        // `before` is the mask in the file and `after` the mask expected once Done is pressed.
        // With 0x3F stored and the four boxes off, four bits are cleared and kSavePassword |
        // kUpgradeMark remains. So the scene has to merge its boxes into the stored mask and can't
        // build a new one from them.
        const struct {
            const char* name;
            std::uint64_t before;
            bool saveLayout, autoRun, autoSearch, autoLogin;
            std::uint64_t after;
        } cases[] = {
            { "keep the layout", kSavePassword | kUpgradeMark, true, false, false, false,
                kSaveLayout | kSavePassword | kUpgradeMark },
            { "start at login", kSavePassword, false, true, false, false, kAutoRun | kSavePassword },
            { "search", 0, false, false, true, false, kAutoSearch },
            { "log in automatically", kUpgradeMark, false, false, false, true, kAutoLogin | kUpgradeMark },
            { "all off", 0x3F, false, false, false, false, kSavePassword | kUpgradeMark },
            // Bits above the named ones are the file's business and stay too.
            { "unknown bits", 0x40 | kSaveLayout, false, false, false, false, 0x40 },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            store([&](KOVBasicSetting& s) { s.setOptions(c.before); });
            GeneralViewController* scene = open();
            scene->setSaveLayout(c.saveLayout);
            scene->setAutoRun(c.autoRun);
            scene->setAutoSearch(c.autoSearch);
            scene->setAutoLogin(c.autoLogin);
            press("done");
            EXPECT_EQ(stored().options(), c.after);
            // The autostart entry must agree with the box as well as the bit. The cases run
            // without cleaning in between, so "search" also checks that the entry made by "start
            // at login" is taken away again.
            EXPECT_EQ(LoginItem::isEnabled(), c.autoRun);
        }
    }

    TEST_F(GeneralSceneTest, StartAtLoginThatCannotBeWrittenKeepsItsBitAndSavesTheRest)
    {
        // A file where the autostart folder should be: the entry cannot be written.
        QDir().mkpath(QFileInfo(Paths::autostart()).path());
        QFile blocker(Paths::autostart());
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Confirms that the obstacle works before the scene is involved. Otherwise the test could
        // pass without meeting the failure it is about.
        EXPECT_FALSE(YRPreferencePanelController::setStartupAtBoot(true));

        store([](KOVBasicSetting& s) { s.setOptions(kSavePassword); });
        GeneralViewController* scene = open();
        scene->setAutoRun(true);
        scene->setAutoSearch(true);
        scene->pollTimeTF()->setText(QStringLiteral("45"));
        press("done");
        // The stored start-at-login bit was off and stays off although the box was ticked, so the
        // file doesn't claim an entry that was not made. The search bit and the 45 seconds from
        // the same Done are saved.
        EXPECT_EQ(stored().options(), kAutoSearch | kSavePassword);
        EXPECT_EQ(stored().pollTime(), 45);
        EXPECT_TRUE(dialogs->shown.empty()); // no message for it
        EXPECT_EQ(panel->currentViewController(), panel->root());
    }

    TEST_F(GeneralSceneTest, DonePostsTheNotificationWithTheSceneAsItsObject)
    {
        NotificationLog log(kBasicSettingDidChangeNotification);
        GeneralViewController* scene = open();
        press("cancel");
        EXPECT_EQ(log.count(), 0u);
        // Cancel has closed the first scene, so the pointer is taken anew. The notification is
        // compared with the scene that was finished by Done.
        scene = open();
        press("done");
        ASSERT_EQ(log.count(), 1u);
        EXPECT_EQ(log.seen().front().object, static_cast<const void*>(scene));
        EXPECT_TRUE(log.seen().front().userInfo.isEmpty());
    }

    TEST_F(GeneralSceneTest, AFolderPathTheSettingsFileCannotHoldIsRefused)
    {
        const QString home = kovtest::homeDir();
        // The slash and 254 letters make exactly 255 bytes, the longest path accepted. The slash
        // and 85 characters of three bytes make 1 + 85 * 3 = 256 bytes in just 86 characters, so a
        // limit counted in characters would wrongly let it through.
        const QString ascii255 = QStringLiteral("/") + QString(254, QLatin1Char('a'));
        const QString chinese256 = QStringLiteral("/") + QString(85, QChar(0x5F55)); // "录", three bytes each
        const struct {
            const char* name;
            QString path;
            bool saved;
        } cases[] = {
            { "255 bytes", ascii255, true },
            { "256 bytes", ascii255 + QLatin1Char('b'), false },
            { "85 characters, 256 bytes", chinese256, false },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            dialogs->shown.clear();
            const QByteArray before = fileBytes();
            GeneralViewController* scene = open();
            scene->capturePathName()->setText(c.path);
            press("done");
            if (c.saved) {
                EXPECT_TRUE(dialogs->shown.empty());
                EXPECT_EQ(stored().capturePathName(), c.path); // read back whole
            } else {
                EXPECT_EQ(lastMessage(), QStringLiteral("The folder path is too long."));
                EXPECT_EQ(fileBytes(), before);
                EXPECT_TRUE(stillShown(scene));
            }
        }
    }

    TEST_F(GeneralSceneTest, ASettingsFileThatCannotBeWrittenIsReportedAndTheSceneStays)
    {
        fillSettingsFileNearItsLimit(); // a longer snapshot folder takes the file past it
        NotificationLog log(kBasicSettingDidChangeNotification);
        GeneralViewController* scene = open();
        // At 251 bytes this path is within the 255 allowed for the field. The refusal therefore
        // comes from writing the file and gives the general message, not the one about a long
        // path.
        scene->capturePathName()->setText(QStringLiteral("/") + QString(250, QLatin1Char('p')));
        press("done");
        EXPECT_EQ(lastMessage(), QStringLiteral("Failed to save the settings."));
        EXPECT_TRUE(stillShown(scene));
        EXPECT_EQ(log.count(), 1u); // other keys may be written
        EXPECT_NE(stored().capturePathName(), scene->capturePathName()->text());
    }

    TEST_F(GeneralSceneTest, AStoredStreamChoiceOutOfRangeSelectsNoRowAndIsKept)
    {
        store([](KOVBasicSetting& s) { s.setWndStreamType(7); });
        GeneralViewController* scene = open();
        // QButtonGroup returns -1 when no button is checked. Done must take that as "no choice
        // made" and leave the stored 7, not write -1 or the first row.
        EXPECT_EQ(scene->wndStreamType()->checkedId(), -1);
        press("done");
        EXPECT_EQ(stored().wndStreamType(), 7);

        scene = open();
        EXPECT_EQ(scene->wndStreamType()->checkedId(), -1);
        scene->wndStreamType()->button(1)->click();
        press("done");
        EXPECT_EQ(stored().wndStreamType(), 1);
    }

    TEST_F(GeneralSceneTest, BrowseFillsTheFieldAndSavesNothingYet)
    {
        const QByteArray before = fileBytes();
        GeneralViewController* scene = open();
        // The answers are used in order, one for each click on Browse. The empty string stands for
        // a cancelled dialog, which must not clear the folder chosen by the first click.
        dialogs->choices = { kovtest::homeDir() + QStringLiteral("/Shots"), QString() };
        scene->onBrowseButton()->click();
        EXPECT_EQ(scene->capturePathName()->text(), kovtest::homeDir() + QStringLiteral("/Shots"));
        scene->onBrowseButton()->click(); // cancelled: the field stays
        EXPECT_EQ(scene->capturePathName()->text(), kovtest::homeDir() + QStringLiteral("/Shots"));
        EXPECT_EQ(fileBytes(), before);
    }

} // namespace
} // namespace preftest
