// Switching tabs with fake tab controllers: a refused leave, the same tab, the
// release rules of tabs 2 and 3, the cross-fade's length, and a switch during
// the fade.

#include "tests/shell/ShellFixture.h"

#include <QAbstractButton>
#include <QLabel>

namespace shelltest {
namespace {

    // Drives the shell's tab switch over fake tab controllers and checks what an operator would
    // see and what the controllers were told. The fakes append their steps to tabs.calls, such as
    // "made", "willTab" or "released", so a test compares whole sequences, order included. A
    // switch starts with toggleViewAction or a toolbar button and, when it goes through, leaves a
    // cross-fade running; a test either waits for its end or forces it with finishTabTransition.
    // Each test starts on tab 1, with no fade running and an empty log.
    class TabSwitchTest : public ShellTest {
    protected:
        void SetUp() override
        {
            ShellTest::SetUp();
            for (int tag = 1; tag <= 3; ++tag)
                registerFakeTab(tag);
            startAndLogIn();
            shell->finishTabTransition();
            tabs.calls.clear();
        }

        // The 1-based place of the checked toolbar button, 0 when none is checked and -1 when
        // several are: the second checked one turns the value to -1, and as -1 is not zero, a
        // third keeps it there. Comparing the result with a tag thus also proves that just one
        // button is on.
        int checkedButton() const
        {
            int checked = 0;
            const QList<QAbstractButton*> buttons = shell->mainWindow()->toolbarToggleItems();
            for (int i = 0; i < buttons.size(); ++i) {
                if (buttons[i]->isChecked())
                    checked = checked ? -1 : i + 1;
            }
            return checked;
        }
        // The fade's picture is a direct child of the content view too, so the ending of the name
        // is what tells a tab's view from it. Null when no tab's view is visible; the last match
        // wins when several are.
        QWidget* shownView() const
        {
            QWidget* shown = nullptr;
            for (QWidget* child :
                shell->mainWindow()->contentView()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (child->isVisible() && child->objectName().endsWith(QStringLiteral("Controller")))
                    shown = child;
            }
            return shown;
        }
        // Tags count from 1, the table of class names from 0.
        static QString name(int tag) { return KOVAppDelegate::kTabClassNames[tag - 1]; }
    };

    TEST_F(TabSwitchTest, TabsAreLeftByTheirRules)
    {
        EXPECT_EQ(shownView()->objectName(), name(1));
        shell->toggleViewAction(2);
        EXPECT_EQ(shell->curTag(), 2);
        EXPECT_EQ(checkedButton(), 2);
        EXPECT_EQ(shownView()->objectName(), name(2));
        widgettest::saveArtifact(shell->mainWindow()->grab().toImage(), QStringLiteral("shell-tab-fade"));
        shell->finishTabTransition();

        shell->toggleViewAction(3);
        ASSERT_TRUE(kovtest::waitUntil([&] { return !shell->isTabTransitionRunning(); }));
        shell->toggleViewAction(1);
        ASSERT_TRUE(kovtest::waitUntil([&] { return !shell->isTabTransitionRunning(); }));
        shell->toggleViewAction(2);
        shell->finishTabTransition();

        // Tab 2 is released only once the fade to 3 is over, and coming back to it makes it anew.
        // Tab 3 gets "uninit" before its release. Tab 1 has no "made" on the return to it, so its
        // first instance was kept.
        const std::vector<QString> expected = {
            name(1) + " willTab",
            name(2) + " made",
            name(2) + " willTab",
            name(3) + " made",
            name(2) + " released", // after the fade
            name(3) + " willTab",
            name(3) + " uninit",
            name(3) + " released",
            name(1) + " willTab",
            name(2) + " made",
        };
        EXPECT_EQ(tabs.calls, expected);
        EXPECT_EQ(tabs.alive, 2); // the live view stays for good
    }

    TEST_F(TabSwitchTest, ARefusedLeaveKeepsTheTabAndItsButton)
    {
        shell->toggleViewAction(2);
        shell->finishTabTransition();
        // Set only now, as the switch from tab 1 to 2 has to be let through first.
        tabs.refuseLeave = true;
        tabs.calls.clear();
        shell->mainWindow()->toolbarToggleItems()[0]->click(); // the click also toggles the button itself
        EXPECT_EQ(shell->curTag(), 2);
        EXPECT_EQ(checkedButton(), 2);
        EXPECT_EQ(shownView()->objectName(), name(2));
        // The question is the only entry: tab 1 was not made again and tab 2 not released.
        EXPECT_EQ(tabs.calls, std::vector<QString> { name(2) + " willTab" });
        EXPECT_FALSE(shell->isTabTransitionRunning());
    }

    TEST_F(TabSwitchTest, TheShownTabKeepsItsViewAndButton)
    {
        QWidget* view = shownView();
        shell->mainWindow()->toolbarToggleItems()[0]->click();
        EXPECT_EQ(shell->curTag(), 1);
        EXPECT_EQ(checkedButton(), 1);
        EXPECT_EQ(shownView(), view);
        EXPECT_FALSE(shell->isTabTransitionRunning());
        // Nothing is left, so nothing is asked.
        EXPECT_TRUE(tabs.calls.empty());
    }

    TEST_F(TabSwitchTest, ShiftMakesTheCrossFadeLastOneSecond)
    {
        shell->toggleViewAction(2, Qt::ShiftModifier);
        EXPECT_EQ(shell->tabTransitionDuration(), std::chrono::milliseconds(1000));
        // Starts while the one-second fade still runs; the duration read next is that of the newer
        // fade.
        shell->toggleViewAction(1, Qt::NoModifier);
        EXPECT_EQ(shell->tabTransitionDuration(), std::chrono::milliseconds(250));
        ASSERT_TRUE(kovtest::waitUntil([&] { return !shell->isTabTransitionRunning(); }));
    }

    TEST_F(TabSwitchTest, ASwitchDuringTheFadeReleasesNothingThatIsShownAgain)
    {
        shell->toggleViewAction(2);
        shell->finishTabTransition();
        shell->toggleViewAction(3, Qt::ShiftModifier); // tab 2 is to go when this fade ends
        ASSERT_TRUE(shell->isTabTransitionRunning());
        shell->toggleViewAction(2); // back to 2 while it fades out
        ASSERT_TRUE(kovtest::waitUntil([&] { return !shell->isTabTransitionRunning(); }));
        // The fade to 3 ended first and released the old 2; the one shown is a new one.
        EXPECT_EQ(shell->curTag(), 2);
        ASSERT_NE(shell->existingTabMVC(2), nullptr);
        EXPECT_EQ(shownView(), shell->existingTabMVC(2)->view());
        EXPECT_TRUE(shownView()->isVisible());
        EXPECT_EQ(shell->existingTabMVC(3), nullptr); // left during its own fade: uninit and released
        // Tab 3 is asked before the old tab 2 is released, and only then is a new 2 made. Tab 3's
        // own "uninit" and release come last.
        const std::vector<QString> expected = { name(1) + " willTab", name(2) + " made", name(2) + " willTab",
            name(3) + " made", name(3) + " willTab", name(2) + " released", name(2) + " made",
            name(3) + " uninit", name(3) + " released" };
        EXPECT_EQ(tabs.calls, expected);
        EXPECT_EQ(tabs.alive, 2);
    }

    TEST_F(TabSwitchTest, TheFadeShowsTheLeftTabAsItIsShownWhileItHoldsItsPainting)
    {
        QWidget* left = shownView();
        tabs.holdPaintingOnLeave = true;

        shell->toggleViewAction(2);
        ASSERT_TRUE(shell->isTabTransitionRunning());
        QLabel* overlay = nullptr;
        for (QLabel* label :
            shell->mainWindow()->contentView()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            if (label->isVisible() && !label->pixmap().isNull())
                overlay = label;
        }
        ASSERT_NE(overlay, nullptr);
        const QImage picture = overlay->pixmap().toImage();
        widgettest::saveArtifact(picture, QStringLiteral("shell-tab-fade-held-painting"));
        // Compared exactly, so a picture already mixed with another colour at its centre would not
        // pass.
        EXPECT_EQ(picture.pixelColor(picture.rect().center()), QColor(Qt::red));
        // The hold is the tab's own: it ends when the tab's own timer says so.
        QWidget* part = left->findChild<QWidget*>(QStringLiteral("part"));
        ASSERT_NE(part, nullptr);
        // Still off after the switch: the fade took its picture without ending the hold.
        EXPECT_FALSE(part->updatesEnabled());
        ASSERT_TRUE(kovtest::waitUntil([&] { return part->updatesEnabled(); }));
        shell->finishTabTransition();
    }

    TEST_F(TabSwitchTest, AnUnknownTagShowsNothingNew)
    {
        testing::internal::CaptureStderr();
        shell->toggleContentViewForTag(7);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("toggle content view for tag 7,new view is nil"), std::string::npos) << err;
        EXPECT_EQ(shell->curTag(), 1);
    }

} // namespace
} // namespace shelltest
