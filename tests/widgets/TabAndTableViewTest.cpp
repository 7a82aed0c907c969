// Click and key swallowing of KOVTabView, the clicked row of KOVTableView, and the
// check-box cell and header of the tables.

#include "core/widgets/CheckCellView.h"
#include "core/widgets/CheckboxHeaderCell.h"
#include "core/widgets/ExtendedTableViewDelegate.h"
#include "core/widgets/KOVTabView.h"
#include "core/widgets/KOVTabViewDelegate.h"
#include "core/widgets/KOVTableView.h"

#include "tests/widgets/WidgetTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Counts what reaches it.
class Probe : public QWidget {
public:
    using QWidget::QWidget;
    // The handlers that raise these counters do not call the base class, which would ignore the
    // event and let it travel on to the parent widget.
    int presses = 0;
    int releases = 0;
    int wheels = 0;
    int keys = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void mouseReleaseEvent(QMouseEvent*) override { ++releases; }
    void wheelEvent(QWheelEvent*) override { ++wheels; }
    void keyPressEvent(QKeyEvent*) override { ++keys; }
};

// Space pressed and released on the widget, through the application as a typed key comes.
void pressSpace(QWidget* widget)
{
    // Both halves are needed, since a button clicks on the release of Space and not on the press.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(widget, &down);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(widget, &up);
}

// `asked` records each consultation, so a test can check which view was passed and, when the list
// is empty, that the delegate was not consulted at all.
class SwitchableDelegate : public KOVTabViewDelegate {
public:
    bool answer = true;
    std::vector<KOVTabView*> asked;
    bool shouldRespondHitTestForView(KOVTabView* view) override
    {
        asked.push_back(view);
        return answer;
    }
};

// Does not override the question.
class SilentDelegate : public KOVTabViewDelegate { };

// The button lies directly in the tab view and the probe one level deeper inside `inner`, so a
// test covers nested controls as well as direct children. The layouts hand all of them to `tab`,
// which deletes them.
class KOVTabViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&tab);
        button = new QPushButton(QStringLiteral("Start"));
        layout->addWidget(button);
        inner = new QWidget;
        auto* innerLayout = new QVBoxLayout(inner);
        probe = new Probe;
        // Lets the probe take the keyboard focus, which typed keys need.
        probe->setFocusPolicy(Qt::StrongFocus);
        innerLayout->addWidget(probe);
        layout->addWidget(inner);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        tab.resize(300, 200);
    }

    // One click on the button, one click on the probe and one turn of the wheel. When nothing is
    // blocked, a call raises `clicks`, `presses` and `wheels` by one each.
    void clickEverything()
    {
        widgettest::click(button, QPointF(5, 5));
        widgettest::click(probe, QPointF(5, 5));
        widgettest::wheel(probe, QPointF(5, 5));
    }

    KOVTabView tab;
    QPushButton* button = nullptr;
    QWidget* inner = nullptr;
    Probe* probe = nullptr;
    int clicks = 0;
};

TEST_F(KOVTabViewTest, ADelegateThatAnswersNoSwallowsEveryClickInside)
{
    SwitchableDelegate delegate;
    tab.setDelegate(&delegate);

    delegate.answer = false;
    clickEverything();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(probe->presses, 0);
    EXPECT_EQ(probe->releases, 0);
    EXPECT_EQ(probe->wheels, 0);
    ASSERT_FALSE(delegate.asked.empty());
    // The delegate is asked about the tab view itself, not about the child that was clicked.
    EXPECT_EQ(delegate.asked.front(), &tab);

    // Keys would operate the focused control as surely: a typed key and Space on a button are kept out.
    widgettest::typeText(probe, QStringLiteral("a"));
    EXPECT_EQ(probe->keys, 0);
    button->setFocus();
    pressSpace(button);
    EXPECT_EQ(clicks, 0);

    // A control added later is covered too.
    auto* late = new Probe(inner);
    widgettest::click(late, QPointF(1, 1));
    EXPECT_EQ(late->presses, 0);

    // Only the answer changes and the delegate is not set again, so the tab view has to ask anew
    // for later events instead of remembering the earlier no.
    delegate.answer = true;
    widgettest::typeText(probe, QStringLiteral("a"));
    EXPECT_EQ(probe->keys, 1);
    pressSpace(button);
    EXPECT_EQ(clicks, 1);
    // Space has just clicked the button once; the reset makes the count below that of the mouse
    // alone.
    clicks = 0;
    clickEverything();
    widgettest::click(late, QPointF(1, 1));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(probe->presses, 1);
    EXPECT_EQ(probe->wheels, 1);
    EXPECT_EQ(late->presses, 1);
    // The delegate is a local that dies before the fixture's tab view, so it is detached first.
    tab.setDelegate(nullptr);
}

// Covers both ways of getting no answer: no delegate at all, and a delegate that inherits the
// default. The counts run on, so the second round brings them to 2.
TEST_F(KOVTabViewTest, WithoutAnAnswerItBehavesLikeAPlainView)
{
    clickEverything();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(probe->presses, 1);

    SilentDelegate silent;
    tab.setDelegate(&silent);
    clickEverything();
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(probe->presses, 2);
    EXPECT_EQ(probe->wheels, 2);
    tab.setDelegate(nullptr);
}

TEST_F(KOVTabViewTest, ViewsOutsideTheTabViewAreNotBlocked)
{
    SwitchableDelegate delegate;
    delegate.answer = false;
    tab.setDelegate(&delegate);
    Probe outside;
    widgettest::click(&outside, QPointF(1, 1));
    EXPECT_EQ(outside.presses, 1);
    // Beyond letting the click through, the tab view must not even consult its delegate about a
    // widget outside it.
    EXPECT_TRUE(delegate.asked.empty());
    tab.setDelegate(nullptr);
}

// Keeps the table along with the row, so a test can check that the right sender is reported.
class RowRecorder : public ExtendedTableViewDelegate {
public:
    std::vector<std::pair<KOVTableView*, int>> rows;
    void tableViewDidClickedRow(KOVTableView* tableView, int row) override
    {
        rows.emplace_back(tableView, row);
    }
};

class KOVTableViewTest : public ::testing::Test {
protected:
    // Builds three rows of two columns, CH1 to CH3. The model takes ownership of the items, and
    // the table only refers to the model.
    void SetUp() override
    {
        model.setColumnCount(2);
        for (int i = 0; i < 3; ++i)
            model.appendRow({ new QStandardItem(QStringLiteral("CH%1").arg(i + 1)),
                new QStandardItem(QStringLiteral("x")) });
        table.setModel(&model);
        table.resize(300, 300);
        table.show();
        table.setExtendedDelegate(&recorder);
    }

    // A point in viewport coordinates, 10 pixels into the first column and halfway down the row.
    // With rows 30 high, for example, row 1 starts at 30 and gives y = 45.
    QPointF rowCentre(int row) const
    {
        return QPointF(
            table.columnViewportPosition(0) + 10, table.rowViewportPosition(row) + table.rowHeight(row) / 2);
    }

    QStandardItemModel model;
    KOVTableView table;
    RowRecorder recorder;
};

TEST_F(KOVTableViewTest, AClickReportsItsRowAfterTheRelease)
{
    // An item view receives its mouse events on the viewport, so they are sent there and not to
    // the table.
    QWidget* viewport = table.viewport();
    widgettest::press(viewport, rowCentre(1));
    EXPECT_TRUE(recorder.rows.empty());
    widgettest::release(viewport, rowCentre(1));
    ASSERT_EQ(recorder.rows.size(), 1u);
    EXPECT_EQ(recorder.rows[0].first, &table);
    EXPECT_EQ(recorder.rows[0].second, 1);
    // The base handling ran: the row is selected.
    EXPECT_EQ(table.currentIndex().row(), 1);

    // The row under the press counts, even when released over another row.
    widgettest::press(viewport, rowCentre(2));
    widgettest::release(viewport, rowCentre(0));
    ASSERT_EQ(recorder.rows.size(), 2u);
    // Row 2 was pressed and row 0 released over, so the row has to be remembered from the press.
    EXPECT_EQ(recorder.rows[1].second, 2);
}

TEST_F(KOVTableViewTest, AClickBelowTheLastRowOrWithoutDelegateReportsNothing)
{
    QWidget* viewport = table.viewport();
    // 20 pixels under the lower edge of the last row: still on the viewport, but on no row.
    const QPointF below(10, table.rowViewportPosition(2) + table.rowHeight(2) + 20);
    widgettest::click(viewport, below);
    EXPECT_TRUE(recorder.rows.empty());

    // Only the left button counts as a click on a row, even where there is one.
    widgettest::click(viewport, rowCentre(0), Qt::RightButton);
    EXPECT_TRUE(recorder.rows.empty());

    table.setExtendedDelegate(nullptr);
    widgettest::click(viewport, rowCentre(0));
    EXPECT_TRUE(recorder.rows.empty());

    ExtendedTableViewDelegate plain; // does not implement the call
    table.setExtendedDelegate(&plain);
    // Nothing is checked afterwards: the test passes if the inherited default simply takes the
    // call.
    widgettest::click(viewport, rowCentre(0));
    table.setExtendedDelegate(nullptr);
}

TEST(CheckCellViewTest, StateTagAndVisibilityActOnTheCheckBox)
{
    CheckCellView cell;
    cell.show();
    QCheckBox* box = cell.checkBtn();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(cell.state());
    EXPECT_EQ(cell.tag(), -1);
    cell.setState(true);
    EXPECT_EQ(box->checkState(), Qt::Checked);
    EXPECT_TRUE(cell.state());
    box->setCheckState(Qt::PartiallyChecked);
    // A partly checked box reads as false, so state() cannot tell it from an unchecked one.
    EXPECT_FALSE(cell.state()); // only "on" counts
    cell.setTag(42);
    EXPECT_EQ(cell.tag(), 42);
    cell.setHidden(true);
    // Hiding goes to the box alone. The cell stays visible and keeps its place in the table.
    EXPECT_TRUE(box->isHidden());
    EXPECT_TRUE(cell.isVisible());
}

// The header holds only its own state and does not touch the rows. A click emits sectionClicked,
// the owner's handler flips the header with onClick, then copies the new state to each row.
TEST(CheckboxHeaderCellTest, TheOwnerTogglesAllRowsFromTheHeaderState)
{
    QStandardItemModel model(3, 2);
    for (int row = 0; row < 3; ++row) {
        auto* item = new QStandardItem;
        item->setCheckable(true);
        item->setCheckState(Qt::Unchecked);
        model.setItem(row, 0, item);
    }
    KOVTableView table;
    auto* header = new CheckboxHeaderCell(Qt::Horizontal, &table);
    table.setHorizontalHeader(header);
    table.setModel(&model);
    header->setTitle(QStringLiteral("All"));
    EXPECT_EQ(header->title(), "All");
    // The owner's handler, as the download list does it.
    QObject::connect(header, &QHeaderView::sectionClicked, [&](int section) {
        // sectionClicked comes for other columns too; without this test a click on any of them
        // would toggle all rows.
        if (section != header->checkboxSection())
            return;
        // Has to come before the loop, which reads getState() and would otherwise write the old
        // state to the rows.
        header->onClick();
        for (int row = 0; row < model.rowCount(); ++row)
            model.item(row, 0)->setCheckState(header->getState() ? Qt::Checked : Qt::Unchecked);
    });
    table.resize(300, 200);
    table.show();

    // 10 pixels into section 0 at half the header's height. Like the table, the header takes mouse
    // events on its viewport.
    const QPointF section0(header->sectionViewportPosition(0) + 10, header->height() / 2);
    widgettest::click(header->viewport(), section0);
    EXPECT_TRUE(header->getState());
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(model.item(row, 0)->checkState(), Qt::Checked);
    // The second click must undo the first, which shows that onClick toggles and does not just
    // switch on.
    widgettest::click(header->viewport(), section0);
    EXPECT_FALSE(header->getState());
    EXPECT_EQ(model.item(2, 0)->checkState(), Qt::Unchecked);

    // Other sections leave the box alone; the header still paints.
    const QPointF section1(header->sectionViewportPosition(1) + 10, header->height() / 2);
    widgettest::click(header->viewport(), section1);
    EXPECT_FALSE(header->getState());
    EXPECT_FALSE(table.grab().isNull());

    // The box and its title are drawn over the header: dark pixels in the first section.
    const QImage picture = header->grab().toImage();
    // Counts pixels with a grey value under 100, from the left edge of section 0 up to that of
    // section 1. Asking for just more than 10 avoids depending on an exact font or style.
    int dark = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = header->sectionViewportPosition(0); x < header->sectionViewportPosition(1); ++x)
            dark += qGray(picture.pixel(x, y)) < 100 ? 1 : 0;
    }
    EXPECT_GT(dark, 10);
}

} // namespace
