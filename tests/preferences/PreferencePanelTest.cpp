// The preferences window: navigation between the home scene and the category
// scenes, what releases a scene and when, the window's title and segments, its
// top-left corner across scenes of different sizes, the category list, and the
// shell opening the window by class name.

#include "tests/preferences/PreferenceFixture.h"

#include "admin/SystemSetting/PreferencePanel/GeneralViewController.h"
#include "admin/SystemSetting/PreferencePanel/PreferenceCategoryList.h"
#include "admin/SystemSetting/PreferencePanel/RecordScheduleViewController.h"
#include "admin/SystemSetting/PreferencePanel/YRCVPrototype.h"
#include "core/helpers/BottomLeftOrigin.h"
#include "tests/shell/ShellFixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolButton>

#include <functional>

namespace preftest {

// A scene that gives no title of its own.
class UntitledTestScene : public YRPreferenceViewController {
    Q_OBJECT
public:
    using YRPreferenceViewController::YRPreferenceViewController;
};

namespace {

    // Adds an untitled scene to the shared scene registry for the length of each test, next to the
    // classes the base fixture registers.
    class PreferencePanelTest : public PreferenceTest {
    protected:
        void SetUp() override
        {
            PreferenceTest::SetUp();
            YRPreferenceSceneRegistry::shared().registerClass<UntitledTestScene>(
                QStringLiteral("UntitledTestScene"));
        }
        void TearDown() override
        {
            // The registry outlives the test, so the extra class is removed to keep it from being
            // found by later tests in the same process.
            YRPreferenceSceneRegistry::shared().unregisterClass(QStringLiteral("UntitledTestScene"));
            PreferenceTest::TearDown();
        }

        bool segmentEnabled(int index) const { return panel->segment(index)->isEnabled(); }
        void clickSegment(int index) { panel->segment(index)->click(); }
        void setPollTime(int seconds)
        {
            // Writes through a settings object of its own, so an open scene can learn of the new
            // value only by reading the file again.
            KOVBasicSetting setting(settingsPath());
            setting.setPollTime(seconds);
            // archive() does the writing. Setting the value alone would leave the file, and so the
            // scene, unchanged.
            ASSERT_TRUE(setting.archive());
        }
    };

    // One window is walked through a chain of steps, each starting from the state the one before
    // it left. Moving or removing a step changes what the later ones begin with, for example the
    // forward segment works only because the back segment was clicked just before.
    TEST_F(PreferencePanelTest, NavigationStepByStep)
    {
        openPanel();
        // A QPointer turns null when its object is destroyed, so the checks can ask whether a
        // scene is still alive without touching freed memory.
        QPointer<YRPreferenceViewController> general;
        // The title and the two flags are what the window must show after the action. The check at
        // the end covers what is particular to that step.
        const struct Step {
            const char* name;
            std::function<void()> act;
            const char* title;
            bool back;
            bool forward;
            std::function<void()> check;
        } steps[] = {
            { "opened", [] {}, "Preferences", false, false,
                [&] { EXPECT_EQ(panel->currentViewController(), panel->root()); } },
            { "General from home",
                [&] { panel->root()->segueToScene(QStringLiteral("GeneralViewController")); }, "General",
                true, false,
                [&] {
                    general = panel->currentViewController();
                    EXPECT_NE(qobject_cast<GeneralViewController*>(general.data()), nullptr);
                    EXPECT_EQ(general->backController(), panel->root());
                } },
            { "back segment", [&] { clickSegment(YRPreferencePanelController::kBackSegment); }, "Preferences",
                false, true, [&] { EXPECT_EQ(panel->root()->forwardController(), general.data()); } },
            { "forward segment re-reads the file",
                [&] {
                    // The file changes while the General scene is hidden behind the home scene, so
                    // showing 77 afterwards requires it to reload on being shown again.
                    setPollTime(77);
                    clickSegment(YRPreferencePanelController::kForwardSegment);
                },
                "General", true, false,
                [&] {
                    EXPECT_EQ(panel->currentViewController(), general.data()); // the same scene object
                    auto* scene = qobject_cast<GeneralViewController*>(general.data());
                    ASSERT_NE(scene, nullptr);
                    EXPECT_EQ(scene->pollTimeTF()->text(), QStringLiteral("77"));
                } },
            { "Cancel goes home and releases the scene", [&] { press("cancel"); }, "Preferences", false,
                false,
                [&] {
                    EXPECT_NE(general, nullptr); // not inside its own action
                    // deleteLater waits for the event loop, which does not run here. Sending the
                    // deferred deletes by hand is what lets the scene be destroyed at this point.
                    flushDeletes();
                    EXPECT_EQ(general, nullptr);
                } },
            { "home from a scene",
                [&] {
                    panel->root()->segueToScene(QStringLiteral("RecordScheduleViewController"));
                    // The pointer is of the base type, so it can be reused to watch the schedule
                    // scene once the General scene is gone.
                    general = panel->currentViewController();
                    panel->homeButton()->click();
                },
                "Preferences", false, false,
                [&] {
                    flushDeletes();
                    EXPECT_EQ(general, nullptr);
                } },
            { "a scene without a title",
                [&] { panel->root()->segueToScene(QStringLiteral("UntitledTestScene")); }, "Untitled", true,
                false, [] {} },
            { "home", [&] { panel->backToHome(); }, "Preferences", false, false, [] {} },
            { "an unknown class does nothing",
                [&] { panel->root()->segueToScene(QStringLiteral("NoSuchScene")); }, "Preferences", false,
                false,
                [&] {
                    EXPECT_EQ(panel->currentViewController(), panel->root());
                    // The failed attempt must not leave a forward neighbour either, or the forward
                    // segment would lead to a scene that was not made.
                    EXPECT_EQ(panel->root()->forwardController(), nullptr);
                } },
            { "back and forward without a scene there do nothing",
                [&] {
                    // Both segments are disabled on the home scene, and click() on a disabled Qt
                    // button does nothing.
                    clickSegment(YRPreferencePanelController::kBackSegment);
                    // Called directly, since a disabled segment would stop a click before it got
                    // here. toggleScene itself has to cope with having no scene ahead.
                    panel->toggleScene(YRPreferencePanelController::kForwardSegment);
                    panel->toggleScene(7);
                },
                "Preferences", false, false,
                [&] { EXPECT_EQ(panel->currentViewController(), panel->root()); } },
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            step.act();
            // The title and both segments are compared after every step, not just where navigation
            // happened, so steps meant to do nothing are held to an unchanged window too.
            EXPECT_EQ(panel->windowTitle(), QString::fromLatin1(step.title));
            EXPECT_EQ(segmentEnabled(YRPreferencePanelController::kBackSegment), step.back);
            EXPECT_EQ(segmentEnabled(YRPreferencePanelController::kForwardSegment), step.forward);
            // Runs last, because some checks flush deferred deletes and so change which objects
            // are alive.
            step.check();
        }
    }

    TEST_F(PreferencePanelTest, DoneReleasesItsSceneAfterItsActionHasReturned)
    {
        openPanel();
        QPointer<YRPreferenceViewController> general
            = enter<GeneralViewController>(QStringLiteral("GeneralViewController"));
        ASSERT_NE(general, nullptr);
        // Taken while the scene is alive, since it cannot be asked for its view once it is
        // released.
        QPointer<QWidget> view = general->view();
        press("done");
        EXPECT_EQ(panel->currentViewController(), panel->root());
        // The button that was clicked belongs to the scene. Destroying the scene inside the click
        // would pull the button away while its signal is still being handled, so it must survive
        // until the deferred deletes run.
        EXPECT_NE(general, nullptr);
        flushDeletes();
        EXPECT_EQ(general, nullptr);
        EXPECT_EQ(view, nullptr); // the view goes with its scene
        // The next visit makes a new scene.
        EXPECT_NE(enter<GeneralViewController>(QStringLiteral("GeneralViewController")), nullptr);
    }

    TEST_F(PreferencePanelTest, TheWindowFitsEachSceneAndKeepsItsTopLeftCorner)
    {
        // Gives the schedule scene a channel to list, so it is measured with content.
        addDevice(QStringLiteral("Door"), 1);
        openPanel();
        // A known position away from the screen's corner, so that a window jumping back to the
        // origin would be noticed.
        panel->move(120, 90);
        const QRect home = panel->frameGeometry();
        picture(QStringLiteral("preferences-home"));
        ASSERT_NE(
            enter<RecordScheduleViewController>(QStringLiteral("RecordScheduleViewController")), nullptr);
        const QRect schedule = panel->frameGeometry();
        // Guards the comparisons below: if both scenes had the same size, an unmoved corner would
        // prove nothing about resizing.
        EXPECT_NE(schedule.size(), home.size());
        EXPECT_EQ(schedule.topLeft(), home.topLeft());
        EXPECT_EQ(panel->contentArea()->size(), panel->currentViewController()->view()->size());

        // Stated with the origin at the bottom left of the screen: the window's origin
        // goes down by exactly what its height grew, so its top edge stays.
        const int screenHeight = panel->screen()->geometry().height();
        const QRect homeBottomLeft = BottomLeftOrigin::toBottomLeft(home, screenHeight);
        const QRect scheduleBottomLeft = BottomLeftOrigin::toBottomLeft(schedule, screenHeight);
        // Take a screen 800 high and a window top at 90. At height 300 the bottom-left origin lies
        // at 410, at height 500 it lies at 210, which is 410 - (500 - 300). The top edge is at 90
        // both times.
        EXPECT_EQ(scheduleBottomLeft.y(), homeBottomLeft.y() - (schedule.height() - home.height()));
        EXPECT_EQ(scheduleBottomLeft.x(), homeBottomLeft.x());

        panel->backToHome();
        // Compares the whole rectangle, so the window has to shrink back to its earlier size as
        // well as stay in place.
        EXPECT_EQ(panel->frameGeometry(), home);
    }

    TEST_F(PreferencePanelTest, TheHomeSceneOffersTheRegisteredCategoriesInListOrder)
    {
        openPanel();
        QStringList scenes;
        QStringList titles;
        // Scenes and titles are gathered in the order of the items, so the list comparisons check
        // order and completeness together.
        for (YRCVPrototype* item : panel->root()->collectionViewItems()) {
            scenes << item->scene();
            titles << item->itemButton()->text();
            EXPECT_FALSE(item->itemButton()->icon().isNull()) << item->scene().toStdString();
        }
        EXPECT_EQ(scenes,
            QStringList(
                { "GeneralViewController", "RecordSettingViewController", "RecordScheduleViewController",
                    "AlarmSettingViewController", "UserManagementViewController" }));
        EXPECT_EQ(titles,
            QStringList(
                { "General", "Recording", "Recording Schedule", "Alarm Settings", "Users and Groups" }));

        // Item 1 is the second entry, Recording. The click goes through the real button, so it
        // also covers the path from an item to its scene.
        panel->root()->collectionViewItems().at(1)->itemButton()->click();
        EXPECT_EQ(panel->windowTitle(), QStringLiteral("Recording"));

        // A scene that is not registered: its entry is left out.
        YRPreferenceSceneRegistry::shared().unregisterClass(QStringLiteral("UserManagementViewController"));
        // The first window was made while the class was still registered. It is dropped and a new
        // one made, so that the home scene is built against the reduced registry.
        panel.reset();
        openPanel();
        scenes.clear();
        for (YRCVPrototype* item : panel->root()->collectionViewItems())
            scenes << item->scene();
        // The registry is shared by the whole process, so the removed class is put back as soon as
        // the items have been collected.
        YRPreferencePanelController::registerClasses();
        EXPECT_EQ(scenes,
            QStringList({ "GeneralViewController", "RecordSettingViewController",
                "RecordScheduleViewController", "AlarmSettingViewController" }));
    }

    TEST_F(PreferencePanelTest, AnItemWithoutASceneDoesNothing)
    {
        openPanel();
        // This item stands alone, outside the home scene's own list. It has the home scene as its
        // delegate but no scene assigned, so the click reaches the handler with nothing to open.
        YRCVPrototype item;
        item.setDelegate(panel->root());
        item.itemButton()->click();
        EXPECT_EQ(panel->currentViewController(), panel->root());
        EXPECT_EQ(panel->root()->forwardController(), nullptr);
    }

    // Covers the tolerance of the reader: a missing key becomes an empty string, while a value of
    // the wrong type discards its entry. In the third case the bare 1 and the entry whose icon is
    // the number 2 are dropped, leaving just B. Text that is no JSON list yields an empty result.
    TEST(PreferenceCategoryList, UsableEntriesAreReadInOrderAndTheRestSkipped)
    {
        const struct {
            const char* name;
            const char* text;
            QList<PreferenceCategoryList::Category> expected;
        } cases[] = {
            { "two entries", R"([{"icon":"a","name":"A","xib":"X"},{"icon":"b","name":"B","xib":"Y"}])",
                { { "a", "A", "X" }, { "b", "B", "Y" } } },
            { "a missing key reads empty", R"([{"name":"A"}])", { { "", "A", "" } } },
            { "entries of the wrong kind",
                R"([1,{"icon":2,"name":"A","xib":"X"},{"icon":"b","name":"B","xib":"Y"}])",
                { { "b", "B", "Y" } } },
            { "an object, not a list", R"({"icon":"a"})", {} },
            { "not JSON", "icon=a", {} },
        };
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const QString path = folder.filePath(QStringLiteral("preference.json"));
            QFile file(path);
            // All cases share one path, so the old text must be cut off before a shorter one is
            // written.
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(c.text);
            // Closing flushes the buffered text. The reader opens the file by itself and could
            // otherwise find it empty.
            file.close();
            EXPECT_EQ(PreferenceCategoryList::read(path), c.expected);
        }
        EXPECT_TRUE(PreferenceCategoryList::read(folder.filePath(QStringLiteral("missing.json"))).isEmpty());
    }

    TEST(PreferenceCategoryList, EveryCategoryTitleHasItsTextInBothTables)
    {
        const QList<PreferenceCategoryList::Category> categories = PreferenceCategoryList::read();
        // An empty list would let the loops below pass without checking a single title.
        ASSERT_FALSE(categories.isEmpty());
        for (const char* table : { "Localizable.json", "en.json" }) {
            QFile file(kovtest::sourceDir() + QStringLiteral("/resources/strings/") + QLatin1String(table));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            // A table that cannot be parsed becomes an empty object here, so it shows up as a
            // missing text for each category.
            const QJsonObject strings = QJsonDocument::fromJson(file.readAll()).object();
            for (const PreferenceCategoryList::Category& category : categories)
                EXPECT_FALSE(strings.value(category.name).toString().isEmpty())
                    << table << ": " << category.name.toStdString();
        }
    }

    // Builds on the shell's fixture instead of PreferenceTest, so the preference classes have to
    // be registered here for the shell to find the window by name.
    class PreferencesFromShellTest : public shelltest::ShellTest {
    protected:
        void SetUp() override
        {
            ShellTest::SetUp();
            YRPreferencePanelController::registerClasses();
        }
    };

    TEST_F(PreferencesFromShellTest, TheShellMakesTheWindowByItsClassName)
    {
        startAndLogIn();
        shell->activePreferencePanel();
        YRPreferencePanelController* window = nullptr;
        // The shell hands back no pointer to the window, so it is looked up among the
        // application's top-level widgets. The visibility test skips a panel that exists but is
        // not shown.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* candidate = qobject_cast<YRPreferencePanelController*>(widget);
                candidate && candidate->isVisible())
                window = candidate;
        }
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Preferences"));
        EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
        // Checked while the window is still up. Control has already returned to the test, so the
        // window is modal without blocking the caller.
        EXPECT_TRUE(KOVAppDelegate::isApplicationModalWindowUp());
        // The test does not own this window. The guarded pointer shows whether closing it also
        // destroys it once the deferred deletes have run.
        QPointer<QWidget> closed = window;
        window->close();
        flushDeletes();
        EXPECT_EQ(closed, nullptr);
    }

} // namespace
} // namespace preftest

#include "PreferencePanelTest.moc"
