// The time line over a delegate of the test's own: clicks, title clicks, tool
// tips and the drawn picture, and its sizes inside a scroll area.

#include "playback/TimeTableView.h"
#include "playback/TimeTableViewDelegate.h"
#include "playback/TimeTableViewportWatcher.h"

#include "platform/foundation/NotificationCenter.h"
#include "tests/support/TestEnvironment.h"
#include "tests/widgets/WidgetTestSupport.h"

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace {

// Groups of rows, each with a title, a tick and ranges; what the view reported.
class FakeTimeLine : public TimeTableViewDelegate {
public:
    struct Row {
        QString title;
        bool checked = false;
        QList<_TTV_NODE> nodes;
    };

    unsigned long numberOfGroupInTimeTable(TimeTableView*) override { return groups.size(); }
    unsigned long numberOfRowAtGroupIdx(unsigned long group, TimeTableView*) override
    {
        return group < groups.size() ? groups[group].size() : 0;
    }
    bool timeTableViewShouldCheckGroupRow(TimeTableView*, unsigned long group, unsigned long row) override
    {
        return groups.at(group).at(row).checked;
    }
    QString timeTableViewTitleForGroupRow(TimeTableView*, unsigned long group, unsigned long row) override
    {
        return groups.at(group).at(row).title;
    }
    QList<_TTV_NODE> timeTableViewDateRangesForGroupRow(
        TimeTableView*, unsigned long group, unsigned long row) override
    {
        return groups.at(group).at(row).nodes;
    }
    bool shouldHittedTimeTableView(TimeTableView*) override { return hits; }
    void selectionDidChangeNotification(const Notification& n) override
    {
        EXPECT_EQ(n.name, TimeTableView::kSelectionDidChangeNotification);
        selections.push_back({ n.userInfo.value(TimeTableView::kGroupKey).toULongLong(),
            n.userInfo.value(TimeTableView::kRowKey).toULongLong() });
    }
    void positionDidChangeNotification(const Notification& n) override
    {
        EXPECT_EQ(n.name, TimeTableView::kPositionDidChangeNotification);
        EXPECT_FALSE(n.userInfo.contains(TimeTableView::kRowKey));
        positions.push_back(n.userInfo.value(TimeTableView::kGroupKey).toULongLong());
    }

    std::vector<std::vector<Row>> groups;
    bool hits = true;
    std::vector<std::pair<unsigned long, unsigned long>> selections;
    std::vector<unsigned long> positions;
};

// The middle of row r (counted over all groups) and of a time-area fraction, at W = 933.
QPointF at(double fraction, int row) { return QPointF(133 + fraction * 768, 30 + 32 * row + 16); }

QString toolTipAt(TimeTableView& view, const QPointF& point)
{
    QHelpEvent help(QEvent::ToolTip, point.toPoint(), view.mapToGlobal(point.toPoint()));
    QApplication::sendEvent(&view, &help);
    return view.toolTipText();
}

// Counts the paintings of a widget.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

class TimeTableViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.resize(933, TimeTableView::contentHeight(4));
        view.setBackgroundColor(Qt::white);
    }
    // Two groups: two rows, then one.
    void twoGroups()
    {
        delegate.groups = { { { "Hall", true, {} }, { "Stairs", false, {} } }, { { "Gate", false, {} } } };
        view.setDelegate(&delegate);
    }

    FakeTimeLine delegate;
    TimeTableView view;
};

TEST_F(TimeTableViewTest, GeometryAndTimeOfDay)
{
    EXPECT_DOUBLE_EQ(view.flowColumnWidth(), 32.0);
    EXPECT_DOUBLE_EQ(view.precision(), 32.0 / 3600);
    const auto location = view.pointToLocation(QPointF(517, 30 + 32 * 2.5));
    ASSERT_TRUE(location);
    EXPECT_DOUBLE_EQ(location->x(), 12.0);
    EXPECT_DOUBLE_EQ(location->y(), 2.5);

    const struct {
        double fraction;
        int hour, minute, second;
    } times[]
        = { { 0.0, 0, 0, 0 }, { 0.5, 12, 0, 0 }, { 0.99999, 23, 59, 59 }, { 1.0 / 86400 * 3725.9, 1, 2, 5 } };
    for (const auto& t : times) {
        int h = -1, m = -1, s = -1;
        TimeTableView::getHourMinuteSecondFromPosition(&h, &m, &s, t.fraction);
        EXPECT_EQ(std::vector<int>({ h, m, s }), std::vector<int>({ t.hour, t.minute, t.second }))
            << t.fraction;
    }

    // Not laid out yet (an hour width of 0): nothing to divide by, nothing reported or shown.
    twoGroups();
    view.resize(150, 200);
    EXPECT_EQ(view.flowColumnWidth(), 0.0);
    EXPECT_FALSE(view.pointToLocation(QPointF(140, 40)));
    widgettest::click(&view, QPointF(140, 46));
    EXPECT_TRUE(delegate.positions.empty());
    EXPECT_TRUE(toolTipAt(view, QPointF(140, 46)).isEmpty());
}

// Clicks in the time area at W = 933 (the time area runs from 133 to 901), each on a fresh view.
TEST_F(TimeTableViewTest, ClicksInTheTimeArea)
{
    const struct {
        const char* name;
        std::function<void(FakeTimeLine&, TimeTableView&)> setUp;
        std::vector<QPointF> clicks;
        std::vector<unsigned long> reported;
        std::vector<double> positions; // of groups 0 and 1 afterwards
    } cases[] = {
        { "middle of the day", {}, { at(0.5, 0) }, { 0 }, { 0.5, 0.0 } },
        { "second group", {}, { at(0.25, 2) }, { 1 }, { 0.0, 0.25 } },
        { "left edge on a group never set", {}, { QPointF(133, 46) }, {}, { 0.0, 0.0 } },
        { "right edge is outside", {}, { QPointF(901, 46) }, {}, { 0.0, 0.0 } },
        { "just inside the right edge", {}, { QPointF(900.5, 46) }, { 0 }, { 767.5 / 768, 0.0 } },
        { "same point twice", {}, { at(0.75, 1), at(0.75, 1) }, { 0 }, { 0.75, 0.0 } },
        { "rows 3 and 4 of two", [](FakeTimeLine& d, TimeTableView&) { d.groups.resize(1); },
            { at(0.5, 2), at(0.5, 3) }, {}, { 0.0, 0.0 } },
        { "the scale band", {}, { QPointF(517, 10) }, {}, { 0.0, 0.0 } },
        { "a title", {}, { QPointF(60, 46) }, {}, { 0.0, 0.0 } },
        { "no hits", [](FakeTimeLine& d, TimeTableView&) { d.hits = false; }, { at(0.5, 0) }, {},
            { 0.0, 0.0 } },
        { "no groups", [](FakeTimeLine& d, TimeTableView&) { d.groups.clear(); }, { at(0.5, 0) }, {},
            { 0.0, 0.0 } },
        { "no delegate", [](FakeTimeLine&, TimeTableView& v) { v.setDelegate(nullptr); }, { at(0.5, 0) }, {},
            { 0.0, 0.0 } },
    };
    for (const auto& c : cases) {
        FakeTimeLine d;
        d.groups = { { { "Hall", true, {} }, { "Stairs", false, {} } }, { { "Gate", false, {} } } };
        TimeTableView v;
        v.resize(933, TimeTableView::contentHeight(4));
        v.setDelegate(&d);
        if (c.setUp)
            c.setUp(d, v);
        for (const QPointF& p : c.clicks)
            widgettest::click(&v, p);
        EXPECT_EQ(d.positions, c.reported) << c.name;
        EXPECT_DOUBLE_EQ(v.positionOfGroup(0), c.positions[0]) << c.name;
        EXPECT_DOUBLE_EQ(v.positionOfGroup(1), c.positions[1]) << c.name;
        EXPECT_TRUE(d.selections.empty()) << c.name; // not selectable
    }
}

TEST_F(TimeTableViewTest, TitleClicksOnlyWhenSelectable)
{
    twoGroups();
    widgettest::click(&view, QPointF(60, 30 + 32 + 16));
    EXPECT_TRUE(delegate.selections.empty());

    view.setSelectable(true);
    for (int row : { 0, 1, 2, 3 })
        widgettest::click(&view, QPointF(60, 30 + 32 * row + 5));
    widgettest::click(&view, QPointF(200, 46)); // the time area is no title
    // Row 3 is below the last real row: nothing.
    EXPECT_EQ(delegate.selections,
        (std::vector<std::pair<unsigned long, unsigned long>> { { 0, 0 }, { 0, 1 }, { 1, 0 } }));
}

TEST_F(TimeTableViewTest, ToolTipsComeFromThePointerAndMovesRedrawNothing)
{
    twoGroups();
    EXPECT_EQ(toolTipAt(view, QPointF(517, 46)), QStringLiteral("12:00:00"));
    // Truncated, not rounded (a help event has whole points; the last pointer position need not).
    widgettest::move(&view, QPointF(133 + 0.99999 * 768, 100), false);
    EXPECT_EQ(view.toolTipText(), QStringLiteral("23:59:59"));
    EXPECT_EQ(toolTipAt(view, QPointF(60, 46)), QStringLiteral("Hall"));
    EXPECT_EQ(toolTipAt(view, QPointF(60, 30 + 64 + 3)), QStringLiteral("Gate"));
    EXPECT_TRUE(toolTipAt(view, QPointF(60, 30 + 96 + 3)).isEmpty()); // a row without a title
    EXPECT_TRUE(toolTipAt(view, QPointF(517, 10)).isEmpty()); // the scale band
    EXPECT_TRUE(toolTipAt(view, QPointF(2, 46)).isEmpty()); // left of the titles
    EXPECT_EQ(view.titleOfRow(1), QStringLiteral("Stairs"));
    for (int row : { -1, 3, 40 })
        EXPECT_TRUE(view.titleOfRow(row).isNull()) << row;

    // Without a delegate: times over the time area, nothing over the titles.
    view.setDelegate(nullptr);
    EXPECT_EQ(toolTipAt(view, QPointF(133 + 768 / 4.0, 60)), QStringLiteral("06:00:00"));
    EXPECT_TRUE(toolTipAt(view, QPointF(60, 46)).isEmpty());

    view.setDelegate(&delegate);
    PaintCounter counter(&view);
    view.show();
    ASSERT_TRUE(kovtest::waitUntil([&] { return counter.paints > 0; }));
    QCoreApplication::processEvents();
    counter.paints = 0;
    for (int x = 140; x < 900; x += 40)
        widgettest::move(&view, QPointF(x, 50), false);
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);
    EXPECT_EQ(view.location(), QPointF(860, 50));
}

// Pixels of the drawn picture: the ranges by type, the nodes left out, the cursors' colours, the grid.
TEST_F(TimeTableViewTest, DrawnPicture)
{
    const QColor blue = TimeTableView::colorForType(0);
    const QColor green = TimeTableView::colorForType(1);
    const QColor red = TimeTableView::colorForType(2);
    delegate.groups = {
        { { "Ranges", false, { { 0.25, 0.5, 1 }, { 0.9, 1.1, 2 }, { 0.6, 0.4, 0 }, { 0.7, 0.75, 2 } } } },
        { { "Other types", true, { { 0.1, 0.2, 7 }, { 0.3, 0.4, -1 }, { 0.0, 1.0 / 96, 0 } } } },
        { { "Outside", false, { { -0.1, 0.05, 1 }, { std::nan(""), 0.5, 1 }, { 0.5, 0.5, 2 } } } },
        { { "Fourth group", false, {} } },
    };
    // A day of one-minute ranges that meet: no gap shows between them.
    for (int m = 0; m < 1440; ++m)
        delegate.groups[3][0].nodes.append(_TTV_NODE { m / 1440.0, (m + 1) / 1440.0, 0 });
    view.setDelegate(&delegate);
    for (unsigned long g = 0; g < 4; ++g)
        view.setPositionForGroup(0.875, g);
    view.setSelectable(true);
    const QImage image = view.grab().toImage();
    widgettest::saveArtifact(image, QStringLiteral("timeline_edge_cases"));
    const auto pixel
        = [&](double fraction, int row) { return image.pixelColor(at(fraction, row).toPoint()); };

    const struct {
        const char* what;
        double fraction;
        int row;
        QColor colour;
    } expected[] = {
        { "green bar from 06:00", 0.26, 0, green },
        { "green bar to 12:00", 0.49, 0, green },
        { "after the green bar", 0.51, 0, Qt::white },
        { "a bar past the day is left out", 0.95, 0, Qt::white },
        { "a bar ending before it begins is left out", 0.55, 0, Qt::white },
        { "a red bar", 0.72, 0, red },
        { "type 7 is blue", 0.15, 1, blue },
        { "type -1 is blue", 0.35, 1, blue },
        { "a bar before the day is left out", 0.02, 2, Qt::white },
        { "a bar of no length shows nothing", 0.5, 2, Qt::white },
        { "yellow cursor of group 0", 0.875, 0, QColor(255, 255, 11) },
        { "green cursor of group 1", 0.875, 1, QColor(46, 223, 32) },
        { "black cursor of group 2", 0.875, 2, Qt::black },
        { "group 3 is yellow again", 0.875, 3, QColor(255, 255, 11) },
    };
    for (const auto& e : expected)
        EXPECT_EQ(pixel(e.fraction, e.row).name(), e.colour.name()) << e.what;
    for (int x = 134; x < 901; ++x) {
        if (x != 805) { // the cursor
            ASSERT_EQ(image.pixelColor(x, 30 + 3 * 32 + 16).name(), blue.name()) << x;
        }
    }
    // The 15-minute blue bar at the start of row 1 ends left of 00:20.
    EXPECT_EQ(image.pixelColor(134, 30 + 32 + 16).name(), blue.name());
    EXPECT_EQ(image.pixelColor(133 + 10, 30 + 32 + 16).name(), QColor(Qt::white).name());
    // Grid lines: above each row and down the title column's left edge.
    EXPECT_EQ(image.pixelColor(300, 30 + 32 * 2).name(), QColor(Qt::black).name());
    EXPECT_EQ(image.pixelColor(5, 100).name(), QColor(Qt::black).name());
    // The scale: a labelled tick at 12:00 reaches up to y 22, a plain one only to 24.
    EXPECT_EQ(image.pixelColor(517, 23).name(), QColor(Qt::black).name());
    EXPECT_EQ(image.pixelColor(qRound(133 + 768.0 / 120), 23).name(), QColor(Qt::white).name());

    // Nothing to draw: the frame of 4 rows with its scale.
    FakeTimeLine empty;
    TimeTableView bare;
    bare.resize(933, TimeTableView::contentHeight(4));
    bare.setBackgroundColor(Qt::white);
    bare.setDelegate(&empty);
    const QImage frame = bare.grab().toImage();
    widgettest::saveArtifact(frame, QStringLiteral("timeline_empty"));
    EXPECT_EQ(frame.pixelColor(300, 30 + 32 * 4).name(), QColor(Qt::black).name());
    EXPECT_EQ(frame.pixelColor(300, 30 + 32 * 4 + 3).name(), QColor(Qt::white).name());
}

// Inside a scroll area the time line fills the visible area and grows past it with many rows.
TEST(TimeTableViewLayout, SizesInAScrollArea)
{
    const struct {
        QSize viewport;
        int rows;
        QSize expected;
    } cases[] = {
        { QSize(1200, 300), 2, QSize(1200, 300) },
        { QSize(600, 300), 2, QSize(933, 300) },
        { QSize(1200, 100), 0, QSize(1200, 32 * 4 + 35) },
        { QSize(1200, 300), 12, QSize(1200, 32 * 12 + 35) },
        { QSize(500, 80), 40, QSize(933, 32 * 40 + 35) },
    };
    for (const auto& c : cases) {
        FakeTimeLine delegate;
        delegate.groups = { std::vector<FakeTimeLine::Row>(size_t(c.rows)) };
        QScrollArea area;
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area.setFrameShape(QFrame::NoFrame);
        auto* view = new TimeTableView;
        view->setDelegate(&delegate);
        TimeTableViewportWatcher::install(&area, view);
        area.resize(c.viewport);
        area.show();
        ASSERT_TRUE(kovtest::waitUntil([&] { return area.viewport()->size() == c.viewport; }));
        EXPECT_EQ(view->size(), c.expected)
            << c.viewport.width() << "x" << c.viewport.height() << ", " << c.rows;
        // More rows from the delegate: the next reload lays it out again.
        delegate.groups[0].resize(size_t(c.rows + 20));
        view->reloadData();
        EXPECT_EQ(view->height(), std::max(c.viewport.height(), 32 * (c.rows + 20) + 35));
        view->setDelegate(nullptr);
    }
}

} // namespace
