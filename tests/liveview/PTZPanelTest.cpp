// The live view's PTZ panel over simulated devices: which parts the selected cell's
// channel offers, hold-to-move buttons through the device's log of PTZ commands,
// presets and cruises, and the preset and cruise-map lists read by the list readers.

#include "tests/liveview/LiveCommandsFixture.h"

#include "liveview/AddPresetWindowController.h"
#include "liveview/PTZButton.h"
#include "liveview/PTZListReaderPane.h"

#include "admin/SettingViewController.h"
#include "core/helpers/XStringFomatter.h"
#include "liveview/LiveViewClasses.h"
#include "settings/camera/CameraSettingPanes.h"
#include "settings/camera/PTZCruiseViewController.h"
#include "settings/recorder/NVRPTZCruiseViewController.h"
#include "settings/recorder/RecorderSettingPanes.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>

#include <cstring>

using namespace lvtest;
using namespace std::chrono_literals;
using kov::devsim::ConfigAccess;

namespace {

void mouse(QWidget* widget, QEvent::Type type)
{
    const QPointF at = QRectF(widget->rect()).center();
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

class PTZPanel : public LiveCommandsFixture {
protected:
    void SetUp() override
    {
        LiveCommandsFixture::SetUp();
        // As the program does: the cruise panes are the list readers.
        registerLiveViewClasses();
        CameraSettingPanes::registerClasses();
        RecorderSettingPanes::registerClasses();
    }
    void SetUpPanel()
    {
        SetUpScreen();
        domeId = channelIdOf(door);
        nvrPtzId = channelIdOf(nvr, 0);
    }
    // The Dome playing in cell 0, selected, its lists read.
    void selectDome()
    {
        playIn(domeId, 0);
        ASSERT_TRUE(listsRead());
    }
    void press(int tag) { mouse(panel().ptzButton(tag), QEvent::MouseButtonPress); }
    void release(int tag) { mouse(panel().ptzButton(tag), QEvent::MouseButtonRelease); }
    struct Sent {
        int cmd, param1, param2;
        std::string name;
        bool operator==(const Sent&) const = default;
    };
    std::vector<Sent> sent(size_t index)
    {
        std::vector<Sent> out;
        for (const auto& c : ptzLog(index))
            out.push_back({ c.cmd, c.param1, c.param2, c.name });
        return out;
    }
    // The add-preset dialog will be answered by typing `name` (each key as the field takes it) and Done.
    void answerAddPreset(const QString& name, bool done = true)
    {
        dialogs->dialogAnswers.push_back([name, done](QDialog& dialog) {
            auto& sheet = static_cast<AddPresetWindowController&>(dialog);
            sheet.tf()->setFocus();
            sheet.tf()->insert(name);
            (done ? sheet.doneButton() : sheet.cancelButton())->click();
        });
    }
    void presetAction(QPushButton* button)
    {
        button->click();
        ASSERT_TRUE(ptzIdle());
    }

    int domeId = -1;
    int nvrPtzId = -1;
};

} // namespace

TEST(PTZCommandTables, TagsGiveTheirCodesAndResultsTheirTexts)
{
    const int codes[] = { 11, 16, 14, 18, 12, 17, 13, 15, 19, 2, 3, 4, 5, 6, 7 };
    for (unsigned tag = 0; tag < std::size(codes); ++tag)
        EXPECT_EQ(VideoMonitoringController::cmdForTag(tag), codes[tag]) << tag;
    EXPECT_EQ(VideoMonitoringController::cmdForTag(15), 0);
    EXPECT_EQ(VideoMonitoringController::cmdForTag(unsigned(-1)), 0);

    const std::pair<int, const char*> texts[] = { { 1, "VideoMonitoring_Presetpoint_Notexist" },
        { 2, "DispatchCenter_parametererror" }, { 3, "VideoMonitoring_Set_boot_presetpoint" },
        { 4, "VideoMonitoring_exists_presetpoint" }, { -1, "Failed" }, { 7, "KOV_Unknowerror" } };
    for (const auto& [result, key] : texts)
        EXPECT_EQ(VideoMonitoringController::errMsg(result), KOVLocalizedString(QString::fromLatin1(key)))
            << result;
}

// Device records are outside input: counts below 0 give nothing, counts are capped at the
// record's slots, and a name fills at most its slot; a recorder reply with a result refuses.
TEST(PTZListRecords, NamesAreReadWithinTheRecords)
{
    PresetPointList presets {};
    std::strcpy(presets.pointName[0], "a");
    std::memset(presets.pointName[1], 'x', sizeof presets.pointName[1]); // no terminator
    presets.pointName[2][0] = char(0xE9);
    for (const auto& [count, expected] :
        std::vector<std::pair<int, int>> { { -3, 0 }, { 3, 3 }, { 40, 16 } }) {
        presets.pointCnt = count;
        EXPECT_EQ(PTZListReaderPane::presetNames(presets).size(), expected) << count;
    }
    const QStringList names = PTZListReaderPane::presetNames(presets);
    EXPECT_EQ(names.at(0), QStringLiteral("a"));
    EXPECT_EQ(names.at(1).size(), 128);
    EXPECT_EQ(names.at(2), QString()) << "not ASCII";
    CruiseMapList maps {};
    maps.cruiseMapCnt = 99;
    EXPECT_EQ(PTZListReaderPane::cruiseMapNames(maps).size(), 8);
    maps.cruiseMapCnt = -1;
    EXPECT_TRUE(PTZListReaderPane::cruiseMapNames(maps).isEmpty());

    QHash<QString, QString> reply { { QStringLiteral("pointNum"), QStringLiteral("2") },
        { QStringLiteral("point0"), QStringLiteral("p0") }, { QStringLiteral("point1"), QString(200, 'y') },
        { QStringLiteral("point20"), QStringLiteral("far") } };
    PresetPointList filled {};
    ASSERT_TRUE(
        NVRPTZCruiseViewController::getConfig(&filled, NVR_CFG_PRESET_POINT_LIST, RecorderReply(reply)));
    EXPECT_EQ(PTZListReaderPane::presetNames(filled), (QStringList { QStringLiteral("p0"), QString() }));
    reply.insert(QStringLiteral("result"), QStringLiteral("3"));
    CruiseMapList refused {};
    EXPECT_FALSE(
        NVRPTZCruiseViewController::getConfig(&refused, NVR_CFG_CRUISE_MAP_LIST, RecorderReply(reply)));
}

// The parts follow the selected cell's channel: capabilities of a camera, of a recorder channel;
// an empty cell hides the zoom and direction areas and leaves the lists as they are.
TEST_F(PTZPanel, PartsFollowTheSelectedChannelsCapabilities)
{
    SetUpPanel();
    const int boxId = channelIdOf(yard);
    playIn(boxId, 1, false);
    playIn(nvrPtzId, 2, false);
    struct Row {
        const char* what;
        int viewId;
        bool zoom, directions, focus;
    } rows[] = { { "PTZ camera", 0, true, true, true }, { "camera without PTZ", 1, false, false, false },
        { "recorder PTZ channel", 2, true, true, false }, { "empty cell", 3, false, false, false } };
    playIn(domeId, 0, false);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        selectCell(row.viewId);
        ASSERT_TRUE(listsRead());
        EXPECT_EQ(panel().zoomZone()->isVisibleTo(&panel()), row.zoom);
        EXPECT_EQ(panel().ptzZone()->isVisibleTo(&panel()), row.directions);
        if (row.viewId != 3) {
            EXPECT_EQ(panel().foscusAdd()->isVisibleTo(&panel()), row.focus);
        }
        EXPECT_EQ(panel().ptzBkView()->pixmap().isNull(),
            !row.directions || panel().ptzBkView()->pixmap().isNull());
        savePicture(QStringLiteral("ptz-panel-%1").arg(row.viewId));
    }
    // The empty cell left the recorder channel's lists in place.
    EXPECT_EQ(items(panel().presetPointListBtn()).size(), 4);
    EXPECT_TRUE(panel().presetAddBT()->isEnabled());
}

// A press reaches the device before its release; code 19 goes once, on release; a release
// goes to the channel its press went to although the selection moved on; the main thread
// never waits for the device (its replies slowed by a second).
TEST_F(PTZPanel, PressAndReleaseReachTheDeviceInOrder)
{
    SetUpPanel();
    selectDome();
    panel().horizontalSlider()->setValue(7);
    press(0);
    release(0);
    press(8);
    release(8);
    ASSERT_TRUE(ptzIdle());
    EXPECT_EQ(sent(kDoor), (std::vector<Sent> { { 11, 1, 7, "" }, { 11, 0, 7, "" }, { 19, 1, 7, "" } }));

    playIn(nvrPtzId, 1, false);
    sim(kDoor).setDelay(kov::wire::Operation::Ptz, 1s);
    press(2);
    EXPECT_EQ(controller->ptzCommandsInFlight(), 1) << "the press is on its way, the main thread goes on";
    selectCell(1);
    release(2);
    ASSERT_TRUE(ptzIdle());
    const auto log = sent(kDoor);
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[3], (Sent { 14, 1, 7, "" }));
    EXPECT_EQ(log[4], (Sent { 14, 0, 7, "" }));
    EXPECT_TRUE(sent(kRecorder).empty()) << "no release went to the channel selected meanwhile";
}

TEST_F(PTZPanel, PresetsAreAddedDeletedAndGoneTo)
{
    SetUpPanel();
    selectDome();
    QComboBox* list = panel().presetPointListBtn();
    EXPECT_EQ(items(list), (QStringList { "preset1", "preset2", "preset3", "preset4" }));
    EXPECT_EQ(items(panel().cruiseMapListBtn()), (QStringList { "cruise1", "cruise2" }));
    savePicture(QStringLiteral("ptz-panel-presets"));

    // Cancel, and Done with an empty name (the dialog stays open, then is cancelled): nothing sent.
    answerAddPreset(QString(), false);
    presetAction(panel().presetAddBT());
    dialogs->dialogAnswers.push_back([this](QDialog& dialog) {
        auto& sheet = static_cast<AddPresetWindowController&>(dialog);
        sheet.doneButton()->click();
        EXPECT_TRUE(
            dialogs->messages().contains(KOVLocalizedString(QStringLiteral("AddPreset_Cannot_Empty"))));
        EXPECT_FALSE(sheet.exitable());
        widgettest::saveArtifact(sheet.grab().toImage(), QStringLiteral("ptz-add-preset"));
        sheet.cancelButton()->click();
    });
    presetAction(panel().presetAddBT());
    EXPECT_TRUE(sent(kDoor).empty());

    // The name field takes 20 letters, digits, "-" and "_", nothing else.
    AddPresetWindowController sheet(AddPresetWindowController::kNibName);
    for (const auto& [text, accepted] : std::vector<std::pair<QString, bool>> { { "gate-1_A", true },
             { "two words", false }, { QString(20, 'a'), true }, { QString(21, 'a'), false } }) {
        QString input = text;
        int pos = 0;
        EXPECT_EQ(sheet.tf()->validator()->validate(input, pos) == QValidator::Acceptable, accepted)
            << text.toStdString();
    }

    // Add at index 1: sent as 2 with the name, the item added; a name that exists shows answer 4.
    list->setCurrentIndex(1);
    answerAddPreset(QStringLiteral("gate"));
    presetAction(panel().presetAddBT());
    answerAddPreset(QStringLiteral("preset1"));
    presetAction(panel().presetAddBT());
    EXPECT_EQ(items(list).size(), 5);
    EXPECT_EQ(list->itemText(4), QStringLiteral("gate"));
    EXPECT_EQ(dialogs->messages().last(), VideoMonitoringController::errMsg(4));
    EXPECT_TRUE(panel().presetAddBT()->isEnabled());

    // The four defaults cannot be deleted; index 4 goes out as 5 and its item goes.
    for (int index = 0; index < 4; ++index) {
        list->setCurrentIndex(index);
        presetAction(panel().presetDelete());
        EXPECT_EQ(dialogs->messages().last(),
            KOVLocalizedString(QStringLiteral("the default presets cannot be deleted")));
    }
    list->setCurrentIndex(2);
    presetAction(panel().presetRun());
    list->setCurrentIndex(4);
    presetAction(panel().presetDelete());
    EXPECT_EQ(items(list), (QStringList { "preset1", "preset2", "preset3", "preset4" }));
    EXPECT_EQ(sent(kDoor),
        (std::vector<Sent> { { PTZ_CMD_ADD_PRESET, 2, 0, "gate" }, { PTZ_CMD_ADD_PRESET, 2, 0, "preset1" },
            { PTZ_CMD_GOTO_PRESET, 3, 0, "preset3" }, { PTZ_CMD_DEL_PRESET, 5, 0, "gate" } }));
    EXPECT_EQ(
        sim(kDoor).withState([](auto&, auto&, auto& ptz) { return ptz[0].currentPreset(); }), "preset3");

    // Cruises start and stop with the selected map's name.
    panel().cruiseMapListBtn()->setCurrentIndex(1);
    presetAction(panel().cruiseStartBT());
    EXPECT_EQ(
        sim(kDoor).withState([](auto&, auto&, auto& ptz) { return ptz[0].runningCruise(); }), "cruise2");
    presetAction(panel().cruiseStopBT());
    EXPECT_EQ(sent(kDoor).back(), (Sent { PTZ_CMD_STOP_CRUISE, 0, 0, "cruise2" }));
}

// A newer reading wins: the camera's slow answer, arriving after the recorder channel's, is not shown.
// A failed reading leaves the controls disabled and the items as they were.
TEST_F(PTZPanel, TheNewestListReadingWins)
{
    SetUpPanel();
    playIn(nvrPtzId, 1, false);
    DispatchCenter& center = *gateway;
    PTZCommand add {};
    add.cmd = PTZ_CMD_ADD_PRESET;
    add.param1 = 5;
    add.name = "recorderOnly";
    ASSERT_EQ(center.sendPTZControlCommand(add, nvr.get(), 0), 0);

    sim(kDoor).delayConfig(NET_CFG_PRESET_POINT_LIST, ConfigAccess::Read, 800ms);
    playIn(domeId, 0);
    selectCell(1);
    ASSERT_TRUE(listsRead());
    ASSERT_TRUE(kovtest::waitUntil([] { return SettingViewController::requestsInFlight() == 0; }, 15s));
    drainMainQueue();
    EXPECT_EQ(items(panel().presetPointListBtn()).last(), QStringLiteral("recorderOnly"));

    sim(kRecorder).failConfig(NVR_CFG_PRESET_POINT_LIST, ConfigAccess::Read, 1);
    selectCell(0);
    selectCell(1);
    ASSERT_TRUE(listsRead());
    EXPECT_FALSE(panel().presetAddBT()->isEnabled());
    EXPECT_EQ(items(panel().presetPointListBtn()).last(), QStringLiteral("recorderOnly"));
}

// Without capabilities cached the focus controls follow bit 0 at byte 112 of the product record;
// a record that cannot be read hides them.
TEST_F(PTZPanel, FocusFollowsTheProductRecordWithoutCapabilities)
{
    sim(kHall).failConfig(NET_CFG_PRODUCT_ALL_INFO, ConfigAccess::Read, 1);
    SetUpPanel();
    const int hallId = channelIdOf(hall);
    ASSERT_FALSE(gateway->abilityOfDevice(hall.get(), 0));
    playIn(hallId, 0);
    ASSERT_TRUE(ptzIdle());
    EXPECT_FALSE(panel().foscusAdd()->isVisibleTo(&panel()));
    EXPECT_FALSE(panel().zoomZone()->isVisibleTo(&panel()));

    sim(kHall).clearConfigSteering();
    std::vector<uint8_t> record = sim(kHall).cameraRecord(NET_CFG_PRODUCT_ALL_INFO);
    ASSERT_GE(record.size(), 116u);
    for (const bool focus : { true, false }) {
        record[112] = focus ? 1 : 2;
        sim(kHall).setCameraRecord(NET_CFG_PRODUCT_ALL_INFO, record);
        selectCell(1);
        selectCell(0);
        ASSERT_TRUE(ptzIdle());
        EXPECT_EQ(panel().foscusAdd()->isVisibleTo(&panel()), focus);
        EXPECT_EQ(panel().foscusTip()->isVisibleTo(&panel()), focus);
    }
}

// In the settings sheet the readers show the two lists of the channel chosen there.
TEST_F(PTZPanel, ReadersShowTheirListsAsSheetPanes)
{
    SetUpPanel();
    for (const auto& [name, device] : std::vector<std::pair<QString, std::shared_ptr<CDevice>>> {
             { QStringLiteral("PTZCruiseViewController"), door },
             { QStringLiteral("NVRPTZCruiseViewController"), nvr } }) {
        SCOPED_TRACE(name.toStdString());
        auto made = SettingPaneRegistry::shared().make(name, name);
        ASSERT_TRUE(made);
        made->setDispatchCenter(gateway.get());
        made->setDevice(device);
        // The sheet's opener holds a session of the device while the sheet is open.
        bool held = false;
        gateway->beginConfigDevice(device.get(), DispatchQueue::main(), [&](bool ok) { held = ok; });
        ASSERT_TRUE(kovtest::waitUntil([&] { return held; }, 15s));
        made->view();
        EXPECT_FALSE(made->description().isEmpty());
        made->fetch();
        const auto presets = [&] {
            if (auto* cruise = dynamic_cast<PTZCruiseViewController*>(made.get()))
                return cruise->presetPointListTV()->rowCount();
            return dynamic_cast<PTZListReaderPane*>(made.get())->presetList()->count();
        };
        const auto maps = [&] {
            if (auto* cruise = dynamic_cast<PTZCruiseViewController*>(made.get()))
                return cruise->cruiseTracksBtn()->count();
            return dynamic_cast<PTZListReaderPane*>(made.get())->cruiseMapList()->count();
        };
        ASSERT_TRUE(dynamic_cast<PTZCruiseViewController*>(made.get())
            || dynamic_cast<PTZListReaderPane*>(made.get()));
        ASSERT_TRUE(kovtest::waitUntil([&] { return presets() == 4; }, 15s))
            << dialogs->messages().join(QStringLiteral("; ")).toStdString();
        EXPECT_EQ(maps(), 2);
        ASSERT_TRUE(kovtest::waitUntil([&] { return SettingViewController::requestsInFlight() == 0; }, 15s));
        gateway->endConfigDevice(device.get());
    }
}
