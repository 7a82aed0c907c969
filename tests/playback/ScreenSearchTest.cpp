// The recorder playback screen's tree and search over simulated recorders.

#include "tests/playback/ScreenOverSimulator.h"

#include <QCheckBox>
#include <QMenu>
#include <QTreeWidget>

#include <set>

using pbtest::text;

namespace {

class ScreenSearch : public pbtest::ScreenOverSimulator { };

// The record-kind boxes choose what the recorder is asked for; neither box, or no ticked channel, is refused.
TEST_F(ScreenSearch, KindsOfRecordsAndTheRefusedSearches)
{
    const auto nvr = storeNvr();
    NvrVideoPBViewController& s = makeScreen();
    EXPECT_TRUE(pbtest::search(s, yesterday()));
    EXPECT_EQ(env->takeMessages(), QStringList { text("VideoPlayback_Select_Device") });
    EXPECT_TRUE(s.ttvContents().empty());

    pbtest::tick(s, channel(nvr, 0));
    const struct {
        bool normal, alarm;
        std::set<int> recordTypes; // of the files found
        std::set<int> rangeTypes; // of their time-line ranges
    } cases[] = {
        { true, true, { 1, 2, 4, 8 }, { 0, 2 } },
        { false, true, { 4, 8 }, { 2 } },
        { true, false, { 1, 2 }, { 0 } },
    };
    for (const auto& c : cases) {
        s.normalVideo()->setChecked(c.normal);
        s.alarmVideo()->setChecked(c.alarm);
        ASSERT_TRUE(pbtest::search(s, yesterday()));
        ASSERT_EQ(s.ttvContents().size(), 1u);
        const auto& row = s.ttvContents()[0].rows.at(0);
        ASSERT_EQ(size_t(row.ttvNodes.size()), row.fileInfos.size());
        std::set<int> recordTypes, rangeTypes;
        for (const NvrRecordNode& n : row.fileInfos)
            recordTypes.insert(n.type);
        for (const _TTV_NODE& n : row.ttvNodes) {
            rangeTypes.insert(n.type);
            EXPECT_GE(n.begin, 0.0);
            EXPECT_LE(n.end, 86399.0 / 86400);
            EXPECT_LE(n.begin, n.end);
        }
        EXPECT_EQ(recordTypes, c.recordTypes) << c.normal << c.alarm;
        EXPECT_EQ(rangeTypes, c.rangeTypes) << c.normal << c.alarm;
        // The last scheduled file of the day runs into the next one: cut at 23:59:59.
        if (c.normal) {
            EXPECT_DOUBLE_EQ(row.ttvNodes.back().end, 86399.0 / 86400);
        }
    }
    EXPECT_TRUE(env->takeMessages().isEmpty());

    // Neither kind: a message and the time line as it was.
    const auto before = s.ttvContents()[0].rows[0].fileInfos.size();
    s.normalVideo()->setChecked(false);
    s.alarmVideo()->setChecked(false);
    s.findVideos();
    EXPECT_FALSE(s.isSearching());
    EXPECT_EQ(env->takeMessages(), QStringList { text("VideoPlayback_Select_Type") });
    EXPECT_EQ(s.ttvContents()[0].rows[0].fileInfos.size(), before);
    // No channel ticked any more: a message, and the time line keeps its contents.
    s.normalVideo()->setChecked(true);
    pbtest::tick(s, channel(nvr, 0));
    ASSERT_TRUE(pbtest::search(s, yesterday()));
    EXPECT_EQ(env->takeMessages(), QStringList { text("VideoPlayback_Select_Device") });
    EXPECT_EQ(s.ttvContents().size(), 1u);
}

// Recorders in database order, rows by channel index, a ticked channel without recordings keeps its row.
TEST_F(ScreenSearch, GroupsAndRowsInOrder)
{
    own(kQuiet).setRecordsHidden(true);
    const auto quiet = storeOnline(QStringLiteral("Quiet"), own(kQuiet), 4, 0x3u);
    const auto nvr = storeNvr();
    NvrVideoPBViewController& s = makeScreen();
    ASSERT_EQ(s.recorders().size(), 2);
    for (int ch : { 3, 0, 2 })
        pbtest::tick(s, channel(nvr, ch));
    pbtest::tick(s, channel(quiet, 1));
    ASSERT_TRUE(pbtest::search(s, yesterday()));
    ASSERT_EQ(s.ttvContents().size(), 2u);
    EXPECT_EQ(s.ttvContents()[0].device->uniqueId, quiet->uniqueId);
    ASSERT_EQ(s.ttvContents()[0].rows.size(), 1u);
    EXPECT_TRUE(s.ttvContents()[0].rows[0].ttvNodes.isEmpty());
    std::vector<int> order;
    for (const auto& row : s.ttvContents()[1].rows) {
        order.push_back(row.channel->logicId);
        EXPECT_FALSE(row.fileInfos.empty());
        EXPECT_TRUE(row.checked);
        for (const NvrRecordNode& n : row.fileInfos)
            EXPECT_EQ(int(n.channel), row.channel->logicId);
    }
    EXPECT_EQ(order, (std::vector<int> { 0, 2, 3 }));
    // The time line shows four rows of titles, the empty recorder's first.
    EXPECT_EQ(s.timeTableView()->titleOfRow(0), QStringLiteral("Quiet_CH2"));
    EXPECT_EQ(s.timeTableView()->titleOfRow(3), QStringLiteral("NVR_CH4"));

    const QImage picture = s.view()->grab().toImage();
    widgettest::saveArtifact(picture, QStringLiteral("nvr_playback_searched"));
}

// At most four channels are ticked in the tree; the context menu ticks all; the time line's rows keep to
// four.
TEST_F(ScreenSearch, TicksInTheTreeAndOnTheTimeLine)
{
    const auto nvr = storeNvr();
    NvrVideoPBViewController& s = makeScreen();
    QTreeWidgetItem* root = s.itemOfNode(NvrVideoPBViewController::ItemRoot, -1);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->text(0), QStringLiteral("NVR"));
    QTreeWidgetItem* recorder = s.itemOfNode(NvrVideoPBViewController::ItemRecorder, nvr->uniqueId);
    ASSERT_TRUE(recorder);
    ASSERT_EQ(recorder->childCount(), 8);
    EXPECT_EQ(recorder->child(7)->text(0), QStringLiteral("CH8"));

    for (int ch = 0; ch < 4; ++ch)
        pbtest::tick(s, channel(nvr, ch));
    EXPECT_TRUE(env->takeMessages().isEmpty());
    pbtest::tick(s, channel(nvr, 4));
    EXPECT_EQ(env->takeMessages(), QStringList { text("VideoPlayback_Support_FourChannel_Playback") });
    EXPECT_FALSE(s.checkCellOfChannel(channel(nvr, 4))->state());
    EXPECT_FALSE(s.olvChannelStates().value(QString::number(channel(nvr, 4))).olvChecked);
    pbtest::tick(s, channel(nvr, 0)); // off
    pbtest::tick(s, channel(nvr, 4)); // on again: four
    EXPECT_TRUE(s.olvChannelStates().value(QString::number(channel(nvr, 4))).olvChecked);
    EXPECT_TRUE(env->takeMessages().isEmpty());

    // The menu shows on the root and the recorders only; ticking all knows no limit.
    EXPECT_FALSE(s.menuNeedsUpdate(nullptr));
    EXPECT_FALSE(s.menuNeedsUpdate(recorder->child(0)));
    EXPECT_FALSE(s.contextMenu()->actions().at(0)->isVisible());
    ASSERT_TRUE(s.menuNeedsUpdate(recorder));
    s.contextMenu()->actions().at(NvrVideoPBViewController::MenuTickAll)->trigger();
    for (int ch = 0; ch < 8; ++ch)
        EXPECT_TRUE(s.checkCellOfChannel(channel(nvr, ch))->state()) << ch;

    // Eight rows made ticked; one switched off may not be switched on again while four or more are on.
    ASSERT_TRUE(pbtest::search(s, yesterday()));
    ASSERT_EQ(s.ttvContents().at(0).rows.size(), 8u);
    TimeTableView* line = s.timeTableView();
    const auto titleClick = [&](int row) { widgettest::click(line, QPointF(40, 30 + 32 * row + 16)); };
    titleClick(0);
    EXPECT_FALSE(s.ttvContents()[0].rows[0].checked);
    titleClick(0);
    EXPECT_FALSE(s.ttvContents()[0].rows[0].checked);
    EXPECT_EQ(env->takeMessages(), QStringList { text("VideoPlayback_Support_FourChannel_Playback") });
    for (int row = 1; row < 5; ++row)
        titleClick(row);
    titleClick(0); // three are on now
    EXPECT_TRUE(s.ttvContents()[0].rows[0].checked);
    // Notices of groups and rows the screen does not have change nothing.
    for (auto [group, row] : { std::pair { 1ull, 0ull }, std::pair { 0ull, 8ull } })
        s.selectionDidChangeNotification(Notification { TimeTableView::kSelectionDidChangeNotification, line,
            { { TimeTableView::kGroupKey, group }, { TimeTableView::kRowKey, row } } });
    s.positionDidChangeNotification(Notification {
        TimeTableView::kPositionDidChangeNotification, line, { { TimeTableView::kGroupKey, 3ull } } });

    ASSERT_TRUE(s.menuNeedsUpdate(root));
    s.outlineViewContextMenuAction(NvrVideoPBViewController::MenuUntickAll);
    for (int ch = 0; ch < 8; ++ch)
        EXPECT_FALSE(s.checkCellOfChannel(channel(nvr, ch))->state()) << ch;
}

} // namespace
