/*
 * Shows and edits a camera's cruise settings (mode, time, loop count) and its cruise maps, which
 * are ordered lists of preset points with a linger time each. Two independent reads fill the pane:
 * one for the mode settings, one for the preset and map lists, and a new map list in turn starts a
 * read of the first map's details. The records live in members, and their setters refresh the
 * controls, so edits change a copy of a record and pass it to its setter. m_editing,
 * m_shownMapName and m_curCruiseMapIdx keep late answers and saves from mixing the points of one
 * map with the title of another.
 */
#include "settings/camera/PTZCruiseViewController.h"

#include "liveview/PTZListReaderPane.h"

#include "core/helpers/BottomLeftOrigin.h"
#include "core/helpers/IntegerText.h"
#include "core/model/CDevice.h"
#include "gateway/DispatchCenter.h"
#include "gateway/GatewayNotifications.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Localization.h"
#include "settings/camera/CameraConfig.h"
#include "settings/camera/NetViewController.h"

#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace {

// These strings are object names as well as keys: the two table names select the data in
// numberOfRows and objectValue, and controlTextDidChange tells the text fields apart by theirs.
// Changing how a widget is named in loadView therefore changes which branch handles it.
const QString kPresetTable = QStringLiteral("preset point list");
const QString kMapTable = QStringLiteral("cruise map info");
const QString kNameColumn = QStringLiteral("name");
const QString kTimeColumn = QStringLiteral("time");
const QString kLoopField = QStringLiteral("loop cnt");
const QString kCustomField = QStringLiteral("custom cruise time");
const QString kMapNameField = QStringLiteral("cruise map name");

constexpr int kMinutesPerDay = 1440;
constexpr int kMinutesPerHour = 60;
// The camera's cruise-map event: a count, 8 names of 32 bytes, 32 further bytes.
constexpr std::size_t kEventNameWidth = TVX_PTZ_NAME_LEN;
constexpr std::size_t kEventSize = sizeof(CruiseMapChange);
// The event is copied byte for byte from the notification, so the struct must have no padding: 4
// bytes of count, 8 * 32 = 256 of names and 32 more give 292.
static_assert(kEventSize == 292);

// The four mode settings travel as one value, so a read delivers all of them or none, and a save
// sends a snapshot that later edits in the pane cannot change.
struct Mode {
    int mode = 0;
    std::uint32_t time = 0;
    CruiseTimeCustomed customed {};
    int loops = 0;
};

// A map comes in two records, its points and their linger times, tied together by slot index:
// times.time[i] belongs to info.pointName[i].
struct Details {
    TvxCruiseMapInfo info {};
    TvxCruisePrePointLingerTime times {};
};

QString nameOf(const char (&field)[PTZ_LIST_NAME_LEN]) { return SettingViewController::safetyText(field); }

QString text(const char* key) { return KOVLocalizedString(QLatin1String(key)); }

} // namespace

PTZCruiseViewController::PTZCruiseViewController(const QString& nibName, QWidget* parent)
    : SettingViewController(nibName, parent)
{
}

PTZCruiseViewController::~PTZCruiseViewController()
{
    // The observer's callback holds a plain this pointer, so it is dropped first, before any
    // member it uses is destroyed.
    m_observer.reset();
    // In a destructor virtual calls stop at the class being destroyed, so metaObject() names this
    // class here even when the object was created as a subclass.
    qDebug("Running in class %s,selector %s", metaObject()->className(), "dealloc");
}

void PTZCruiseViewController::setChannelInfo(std::shared_ptr<Channel> channel)
{
    SettingViewController::setChannelInfo(std::move(channel));
}

void PTZCruiseViewController::setDevice(std::shared_ptr<CDevice> device)
{
    SettingViewController::setDevice(std::move(device));
}

void PTZCruiseViewController::setFetchPresetPtsCompleteHandle(Completion completion)
{
    m_completion = std::move(completion);
}

// Gives the handler that was set, or else a default one that passes the lists to showLists. The
// default holds a QPointer and does nothing once the pane is gone, so a caller may keep it longer
// than the pane lives.
PTZListReader::Completion PTZCruiseViewController::fetchPresetPtsCompleteHandle()
{
    if (m_completion)
        return m_completion;
    QPointer<PTZCruiseViewController> self(this);
    return [self](PTZListReader*, bool success, const PresetPointList& presets, const CruiseMapList& maps) {
        if (self)
            self->showLists(success, presets, maps);
    };
}

QString PTZCruiseViewController::description() const { return text("PTZCruise_Title"); }

void PTZCruiseViewController::fetch()
{
    m_curCruiseMapIdx = 0;
    fetchCruiseMode();
    fetchPresetPointAndCruiseMapList();
}

// ---- Requests

void PTZCruiseViewController::fetchCruiseMode()
{
    // The first failed read ends the sequence, and then no setter runs: the controls never show a
    // mix of fresh and old settings.
    fetchWith<Mode>(
        [](const RequestContext& c) -> std::optional<Mode> {
            Mode m;
            if (!CameraConfig::get(c, NET_CFG_CRUISE_CTRL_MODE, m.mode)
                || !CameraConfig::get(c, NET_CFG_CRUISE_TIME, m.time)
                || !CameraConfig::get(c, NET_CFG_CRUISE_TIME_CUSTOMED, m.customed)
                || !CameraConfig::get(c, NET_CFG_CRUISE_LOOP_COUNT, m.loops))
                return std::nullopt;
            return m;
        },
        [this](Mode& m) {
            // The map popup is the list read's: choosing its first item here would show
            // one map's points under another's title.
            setCruiseCtrlMode(m.mode);
            // The order matters. setCruiseTime selects a listed time, then setCruiseTimeCustomed
            // moves the popup to its last item if the custom time is on. With index 2 and the
            // custom flag set, the popup goes to "1 Hour" and then to the customized entry; the
            // other way round it would end on "1 Hour".
            setCruiseTime(m.time);
            setCruiseTimeCustomed(m.customed);
            setCruiseLoopCnt(m.loops);
            m_modeRead = true;
            if (m_saveBT)
                m_saveBT->setEnabled(true);
        },
        [this] {
            // As after any failed read: Save waits for one that succeeds.
            m_modeRead = false;
            if (m_saveBT)
                m_saveBT->setEnabled(false);
            alert(text("KOV_Failed_Get_Settings"), text("KOV_TimeOut"));
        });
}

void PTZCruiseViewController::fetchPresetPointAndCruiseMapList()
{
    struct Lists {
        PresetPointList presets {};
        CruiseMapList maps {};
    };
    // The completion is taken now: the reader's owner may replace it while the read runs.
    const auto deliver = [this](bool success, const Lists& lists) {
        // Looked up when the answer arrives, so a handler set while the read was running is the
        // one that gets called. After a failure it still runs, with success false and two empty
        // lists.
        const Completion completion = fetchPresetPtsCompleteHandle();
        completion(this, success, lists.presets, lists.maps);
    };
    lookupWith<Lists>(
        [](const RequestContext& c) -> std::optional<Lists> {
            Lists lists;
            if (!CameraConfig::get(c, NET_CFG_CRUISE_MAP_LIST, lists.maps)
                || !CameraConfig::get(c, NET_CFG_PRESET_POINT_LIST, lists.presets))
                return std::nullopt;
            return lists;
        },
        [deliver](Lists& lists) { deliver(true, lists); }, [deliver] { deliver(false, Lists {}); });
}

void PTZCruiseViewController::showLists(
    bool success, const PresetPointList& presets, const CruiseMapList& maps)
{
    // A failed read leaves the lists already held, and the popup and table made from them, as they
    // were.
    if (!success) {
        alert(text("KOV_Failed_Get_Settings"), QString());
        return;
    }
    // Unless a map is being edited, this also selects the first map and starts the read of its
    // details, so the points come later than the lists.
    setCruiseMapList(maps);
    setPresetPointList(presets);
}

void PTZCruiseViewController::fetchCruiseInfo(const QString& name)
{
    Details start;
    // Both requests start from records that already carry the map's name, which is why the lambda
    // copies start instead of beginning with blank ones.
    copyName(start.info.cruiseMapName, name);
    copyName(start.times.cruiseMapName, name);
    lookupWith<Details>(
        [start](const RequestContext& c) -> std::optional<Details> {
            Details d = start;
            if (!CameraConfig::get(c, NET_CFG_CRUISE_MAP_INFO, d.info)
                || !CameraConfig::get(c, NET_CFG_CRUISE_LINGER_TIME, d.times))
                return std::nullopt;
            return d;
        },
        [this, name](Details& d) {
            // Shown only while its map is still the one chosen and no new map is built.
            if (m_editing || (m_cruiseTracksBtn && m_cruiseTracksBtn->currentText() != name))
                return;
            // Marks the points as those of this map. saveCruiseMap refuses to save until this name
            // matches the popup's title.
            m_shownMapName = name;
            setCruiseMapInfo(d.info);
            setCruiseMapPrepointLingerTime(d.times);
        },
        [this, name] { detailsFailed(name); });
}

// Clears the points only if the failed map is still the one chosen and no new map is being built.
// The alert appears in either case.
void PTZCruiseViewController::detailsFailed(const QString& name)
{
    if (!m_editing && (!m_cruiseTracksBtn || m_cruiseTracksBtn->currentText() == name)) {
        // The points of another map must not stay under this title; choosing it again retries.
        m_shownMapName.clear();
        // cruiseButtonAction ignores a choice whose index equals this one. If item 2 failed and
        // the index stayed 2, choosing it again would do nothing; with -1 the read is started
        // again.
        m_curCruiseMapIdx = -1;
        setCruiseMapInfo(TvxCruiseMapInfo {});
        setCruiseMapPrepointLingerTime(TvxCruisePrePointLingerTime {});
    }
    alert(text("KOV_Failed_Get_Settings"), text("KOV_TimeOut"));
}

void PTZCruiseViewController::performSaveCruiseMap(const QString& name)
{
    Details d { m_cruiseMapInfo, m_lingerTime };
    std::memset(d.info.cruiseMapName, 0, sizeof d.info.cruiseMapName);
    std::memset(d.times.cruiseMapName, 0, sizeof d.times.cruiseMapName);
    copyName(d.info.cruiseMapName, name);
    copyName(d.times.cruiseMapName, name);
    // Asked once, before the request, so the lambda need not call back into the pane.
    const bool times = enableCruiseMapPrepointLingerTime();
    // The points are written before the times, and a refused map write ends the save. If only the
    // times fail, the failure is reported although the points were already accepted. Success
    // changes nothing in the pane: a new map gets into the popup only with a new list, such as the
    // one a kCruiseMapDidChange notification brings.
    pushWith<bool>(
        [d, times](const RequestContext& c) mutable -> std::optional<bool> {
            if (!CameraConfig::set(c, NET_CFG_CRUISE_MAP_SET, d.info))
                return std::nullopt;
            if (times && !CameraConfig::set(c, NET_CFG_CRUISE_LINGER_TIME, d.times))
                return std::nullopt;
            return true;
        },
        [](bool&) {}, [this] { alert(text("PTZCruise_Save_Cruise_Failed"), QString()); });
}

void PTZCruiseViewController::performRemoveCruiseMap(const QString& name)
{
    char field[NET_CFG_PRESET_NAME_LEN] = {};
    // A name that does not fit is not reported here but inside the request, so it ends in the same
    // alert as a deletion the camera refuses.
    const bool fits = copyName(field, name);
    // The explicit length keeps the zero bytes behind the name, so the call gets the full
    // fixed-width field. The string is captured by the lambda, which keeps the memory behind
    // block.slot[0] alive during the call.
    std::string bytes(field, sizeof field);
    pushWith<bool>(
        [fits, bytes](const RequestContext& c) mutable -> std::optional<bool> {
            if (!fits)
                return std::nullopt;
            NetConfigParam block {};
            block.slot[0] = bytes.data();
            if (!c.center.setConfig(&block, NET_CFG_CRUISE_MAP_DELETE, &c.device))
                return std::nullopt;
            return true;
        },
        [](bool&) {}, [this] { alert(text("IPCManage_Remove_Failed"), QString()); });
}

// ---- Mode settings

QStringList PTZCruiseViewController::availableCruiseMode()
{
    // The index is the value sent to the camera: 0 runs by time, 1 by loops. saveCruiseConfig
    // branches on these numbers, so the order must not change.
    return { text("Cruise time"), text("Cruise loops") };
}

QStringList PTZCruiseViewController::availableCruiseTime()
{
    // The index of an entry is the time value sent to the camera. The customized entry must stay
    // last, because the code finds it as count() - 1 and not by a fixed number.
    return { text("15 Minute"), text("30 Minute"), text("1 Hour"), text("2 Hour"), text("Unlimited"),
        text("Customized(unit：minute)") };
}

// Despite its name the flag is on when the last mode, "Cruise loops", is selected; loadView ties
// the loop field to it. The signal goes out only on a real change.
void PTZCruiseViewController::setCruiseTimeModeFlag(bool on)
{
    if (m_cruiseTimeMode == on)
        return;
    m_cruiseTimeMode = on;
    emit cruiseTimeModeChanged(on);
}

void PTZCruiseViewController::setCustomedFlag(bool on)
{
    if (m_customedCruiseTime == on)
        return;
    m_customedCruiseTime = on;
    emit customedCruiseTimeChanged(on);
}

// Stores the mode, moves the popup if the value has an item, and then takes the flag from the
// popup rather than from the mode. Mode 1 of two items gives index 1 == 2 - 1, so the loop field
// is switched on.
void PTZCruiseViewController::setCruiseCtrlMode(int mode)
{
    m_cruiseCtrlMode = mode;
    if (!m_cruiseModeBtn)
        return;
    // As unsigned, a negative mode becomes a very large number, so one comparison rejects both
    // ends. The popup then keeps its item, though m_cruiseCtrlMode holds the odd value.
    if (unsigned(mode) < unsigned(kModeItems))
        m_cruiseModeBtn->setCurrentIndex(mode);
    setCruiseTimeModeFlag(m_cruiseModeBtn->currentIndex() == m_cruiseModeBtn->count() - 1);
}

void PTZCruiseViewController::setCruiseTime(std::uint32_t index)
{
    m_cruiseTime = index;
    // An index beyond the list is stored but leaves the popup where it is.
    if (m_cruiseTimeBtn && index < std::uint32_t(kTimeItems))
        m_cruiseTimeBtn->setCurrentIndex(int(index));
}

void PTZCruiseViewController::setCruiseTimeCustomed(const CruiseTimeCustomed& customed)
{
    m_cruiseTimeCustomed = customed;
    // Only the low byte counts as the switch: 1 turns the custom time on, while 0x100 has a low
    // byte of 0 and leaves it off.
    const bool on = (customed.customed & 0xff) != 0;
    setCustomedFlag(on);
    // With the custom time off, the popup keeps the listed time and the custom field keeps its
    // text.
    if (!on)
        return;
    if (m_cruiseTimeBtn)
        m_cruiseTimeBtn->setCurrentIndex(m_cruiseTimeBtn->count() - 1);
    if (m_customTF)
        m_customTF->setText(QString::number(customed.time));
    // The minutes are unsigned and timeFromMin takes an int, so the value is capped before the
    // cast. 3000000000 would otherwise turn negative and give an empty text; capped, it becomes
    // 2147483647.
    if (m_timeLabel)
        m_timeLabel->setText(timeFromMin(int(std::min<std::uint32_t>(customed.time, INT_MAX))));
}

void PTZCruiseViewController::setCruiseLoopCnt(int loops)
{
    m_cruiseLoopCnt = loops;
    // A negative count is stored but not shown, so the field keeps its former text.
    if (loops >= 0 && m_loopTF)
        m_loopTF->setText(QString::number(loops));
}

// Takes the controls' values into the members through the setters, checking on the way, then sends
// only the settings the chosen mode uses. The setters run before the range checks, so after a
// refusal the members already hold the refused values, while the camera has been sent nothing.
void PTZCruiseViewController::saveCruiseConfig()
{
    const auto refuse = [this](const char* key) { alert(text("KOV_Failed_Set_Settings"), text(key)); };
    // Without a read the controls hold placeholders, not the camera's settings.
    if (!m_modeRead || !m_cruiseModeBtn || !m_cruiseTimeBtn) {
        refuse("KOV_Failed_Get_Settings");
        return;
    }
    const int modeIndex = m_cruiseModeBtn->currentIndex();
    if (modeIndex < 0)
        return refuse("KOV_Unchecked");
    setCruiseCtrlMode(modeIndex);
    const int timeIndex = m_cruiseTimeBtn->currentIndex();
    if (timeIndex < 0)
        return refuse("KOV_Unchecked");
    setCruiseTime(std::uint32_t(timeIndex));
    setCruiseLoopCnt(IntegerText::intValue(m_loopTF ? m_loopTF->text() : QString()));
    // Checked only when the loops mode is chosen; in time mode the loop count is not sent, so a
    // bad one does not matter.
    if (m_cruiseCtrlMode == 1 && (m_cruiseLoopCnt < 1 || m_cruiseLoopCnt > kMaxLoops))
        return refuse("PTZCruise_Invalidloops");
    const bool custom = timeIndex == m_cruiseTimeBtn->count() - 1;
    // A negative number turns huge as unsigned, for example -1 becomes 4294967295, and so is
    // caught by the same upper limit as one that is too large.
    const auto typed = std::uint32_t(IntegerText::intValue(m_customTF ? m_customTF->text() : QString()));
    // With a listed time the custom minutes are unused: a text the camera would refuse
    // (the field is off, but keeps what was typed) does not fail the save.
    const std::uint32_t minutes = custom || typed <= std::uint32_t(kMaxCustomMinutes)
        ? typed
        : std::min(m_cruiseTimeCustomed.time, std::uint32_t(kMaxCustomMinutes));
    setCruiseTimeCustomed(CruiseTimeCustomed { minutes, custom ? 1 : 0 });
    // Tested only in time mode, as the custom minutes are not sent in loops mode.
    if (custom && m_cruiseCtrlMode == 0 && minutes > std::uint32_t(kMaxCustomMinutes))
        return refuse("PTZCruise_Invalidcruisetime");
    Mode m { m_cruiseCtrlMode, m_cruiseTime, m_cruiseTimeCustomed, m_cruiseLoopCnt };
    pushWith<bool>(
        [m](const RequestContext& c) mutable -> std::optional<bool> {
            if (!CameraConfig::set(c, NET_CFG_CRUISE_CTRL_MODE, m.mode))
                return std::nullopt;
            bool ok = false;
            // The mode itself is already written at this point. If a later write is refused, the
            // save fails but the new mode is not taken back.
            if (m.mode == 1) {
                ok = CameraConfig::set(c, NET_CFG_CRUISE_LOOP_COUNT, m.loops);
            } else if (m.mode == 0) {
                // 58 still goes after a refused 57, but the save then failed.
                const bool timeSet = CameraConfig::set(c, NET_CFG_CRUISE_TIME, m.time);
                // The call stands before && on purpose: with timeSet first, a refused time would
                // short-circuit the expression and the custom time would never be sent.
                ok = CameraConfig::set(c, NET_CFG_CRUISE_TIME_CUSTOMED, m.customed) && timeSet;
            }
            return ok ? std::optional<bool>(true) : std::nullopt;
        },
        [](bool&) {});
}

// Handles a choice in one of the three popups. loadView connects it to activated, which Qt emits
// for the user's choices only, so setCurrentIndex calls elsewhere do not come through here.
void PTZCruiseViewController::cruiseButtonAction(int tag)
{
    switch (tag) {
    case ModeTag:
        if (m_cruiseModeBtn)
            setCruiseTimeModeFlag(m_cruiseModeBtn->currentIndex() == m_cruiseModeBtn->count() - 1);
        break;
    case TimeTag:
        if (m_cruiseTimeBtn)
            setCustomedFlag(m_cruiseTimeBtn->currentIndex() == m_cruiseTimeBtn->count() - 1);
        break;
    case TracksTag: {
        if (!m_cruiseTracksBtn)
            break;
        const int index = m_cruiseTracksBtn->currentIndex();
        // Choosing the map already selected starts no new read, which keeps linger times typed
        // into the table from being overwritten.
        if (index == m_curCruiseMapIdx)
            break;
        m_curCruiseMapIdx = index;
        // The points shown belong to the former map until the new one's details come.
        m_shownMapName.clear();
        fetchCruiseInfo(m_cruiseTracksBtn->currentText());
        break;
    }
    default:
        break;
    }
}

// Keeps a field within its limits while the user types. The object name selects the rule, and a
// field with no rule of its own is held to the linger time's upper limit. The setText calls do not
// lead back here from the loop and custom fields, because those are connected to textEdited, which
// setText does not emit.
void PTZCruiseViewController::controlTextDidChange(QLineEdit* field)
{
    if (!field)
        return;
    const QString id = field->objectName();
    const int value = IntegerText::intValue(field->text());
    if (id == kLoopField) {
        if (value < 1)
            field->setText(QStringLiteral("1"));
        else if (value > kMaxLoops)
            field->setText(QString::number(kMaxLoops));
    } else if (id == kMapNameField) {
        // The name is not corrected here; onEdit only decides whether Done may be pressed.
        onEdit();
    } else if (id == kCustomField) {
        int minutes = value;
        if (minutes > kMaxCustomMinutes) {
            minutes = kMaxCustomMinutes;
            field->setText(QString::number(minutes));
        }
        if (m_timeLabel)
            m_timeLabel->setText(timeFromMin(minutes));
    } else if (value > kMaxLingerTime) {
        field->setText(QString::number(kMaxLingerTime));
    }
}

// Splits minutes into days, hours and minutes and leaves out parts that are zero. For 1500: 1500 /
// 1440 is 1 day, the rest is 60, which is 1 hour, and 60 % 60 is 0, so no minutes follow. Each
// part is put after a space, so a text that is not empty starts with one. Zero or less gives an
// empty text.
QString PTZCruiseViewController::timeFromMin(int minutes)
{
    QString words;
    if (minutes <= 0)
        return words;
    const auto append = [&words](int number, const char* unit) {
        words = QStringLiteral("%1 %2%3").arg(words).arg(number).arg(text(unit));
    };
    if (minutes >= kMinutesPerDay)
        append(minutes / kMinutesPerDay, "Days");
    const int rest = minutes % kMinutesPerDay;
    if (rest >= kMinutesPerHour)
        append(rest / kMinutesPerHour, "Hours");
    if (rest % kMinutesPerHour > 0)
        append(rest % kMinutesPerHour, "Minutes");
    return words;
}

// ---- Records

void PTZCruiseViewController::setPresetPointList(const PresetPointList& list)
{
    m_presetPointList = list;
    reloadPresetTable();
}

void PTZCruiseViewController::setCruiseMapList(const CruiseMapList& list)
{
    // Besides storing the list, this resets the map popup and, outside editing, starts a details
    // read. It is used both for the list read and for the camera's own change event.
    m_cruiseMapList = list;
    updateCruiseMapListUI();
}

void PTZCruiseViewController::setCruiseMapInfo(const TvxCruiseMapInfo& info)
{
    m_cruiseMapInfo = info;
    updateCruiseMapInfoUI();
}

// Reloads the table as setCruiseMapInfo does. When both records change, the points are set first
// and this second reload puts the matching times beside them.
void PTZCruiseViewController::setCruiseMapPrepointLingerTime(const TvxCruisePrePointLingerTime& times)
{
    m_lingerTime = times;
    reloadMapTable();
}

bool PTZCruiseViewController::mapListHas(const QString& name) const
{
    return PTZListReaderPane::cruiseMapNames(m_cruiseMapList).contains(name);
}

void PTZCruiseViewController::updateCruiseMapListUI()
{
    if (!m_cruiseTracksBtn)
        return;
    m_cruiseTracksBtn->clear();
    m_cruiseTracksBtn->addItems(PTZListReaderPane::cruiseMapNames(m_cruiseMapList));
    // Every new list puts the popup back on its first item, or on none if the list is empty,
    // whatever was chosen before.
    m_cruiseTracksBtn->setCurrentIndex(m_cruiseTracksBtn->count() > 0 ? 0 : -1);
    m_curCruiseMapIdx = 0;
    // A new map being built keeps its points; Cancel reads the chosen map's details.
    if (m_editing)
        return;
    m_shownMapName.clear();
    // Filling the popup in code does not emit activated, so the details of the first map have to
    // be requested here.
    fetchCruiseInfo(m_cruiseTracksBtn->currentText());
}

void PTZCruiseViewController::updateCruiseMapInfoUI()
{
    qDebug() << "cruise map" << nameOf(m_cruiseMapInfo.cruiseMapName);
    reloadMapTable();
}

// ---- Tables

const QStringList& PTZCruiseViewController::tableViewIDs()
{
    static const QStringList ids { kPresetTable, kMapTable };
    return ids;
}

// A slot whose name starts with a zero byte is free. The result is also used as the index of the
// next free slot, which holds only while the used slots stand together at the front;
// moveOutPointFromCruiseMap closes gaps for this reason.
int PTZCruiseViewController::numberOfPresetPointsInCruiseMap() const
{
    int n = 0;
    for (const auto& point : m_cruiseMapInfo.pointName)
        n += point[0] != '\0' ? 1 : 0;
    return n;
}

int PTZCruiseViewController::numberOfRows(const QString& tableId) const
{
    // The count comes from the camera, so it is limited to the size of the name array before it is
    // used to index it.
    if (tableId == kPresetTable)
        return std::clamp(int(m_presetPointList.pointCnt), 0, int(PTZ_PRESET_MAX));
    if (tableId == kMapTable)
        return numberOfPresetPointsInCruiseMap();
    return 0;
}

// Each branch checks the row against its own array, and a row outside it gives an empty QVariant
// instead of reading past the end.
QVariant PTZCruiseViewController::objectValue(const QString& tableId, const QString& column, int row) const
{
    if (tableId != kPresetTable && tableId != kMapTable)
        return {};
    if (column == kNameColumn) {
        if (tableId == kPresetTable)
            return row >= 0 && row < PTZ_PRESET_MAX ? QVariant(nameOf(m_presetPointList.pointName[row]))
                                                    : QVariant();
        return row >= 0 && row < PTZ_CRUISE_POINT_MAX ? QVariant(nameOf(m_cruiseMapInfo.pointName[row]))
                                                      : QVariant();
    }
    if (row >= 0 && row < PTZ_CRUISE_POINT_MAX)
        return int(m_lingerTime.time[row]);
    return {};
}

// Takes a linger time typed into the map table. A text that is refused changes no record, and the
// reload at the end puts the stored time back into the cell. "12.5" or "abc" leave whole false, so
// the old time reappears.
void PTZCruiseViewController::setObjectValue(
    const QString& tableId, const QString& column, int row, const QString& value)
{
    if (tableId == kMapTable && column == kTimeColumn && row >= 0 && row < PTZ_CRUISE_POINT_MAX) {
        bool whole = false;
        const int seconds = value.trimmed().toInt(&whole);
        // Only a whole number the camera takes replaces the old one.
        if (whole && seconds >= 0 && seconds <= kMaxLingerTime) {
            // The change is made on a copy and goes through the setter, which stores it and
            // redraws the table from the record.
            TvxCruisePrePointLingerTime times = m_lingerTime;
            times.time[row] = seconds;
            qDebug() << "linger time" << row << seconds;
            setCruiseMapPrepointLingerTime(times);
            return;
        }
    }
    reloadMapTable();
}

void PTZCruiseViewController::reloadPresetTable()
{
    if (!m_presetTV)
        return;
    const QSignalBlocker block(m_presetTV);
    const int rows = numberOfRows(kPresetTable);
    m_presetTV->setRowCount(rows);
    for (int row = 0; row < rows; ++row) {
        auto* item = new QTableWidgetItem(objectValue(kPresetTable, kNameColumn, row).toString());
        // Without the editable flag, preset names can be selected but not typed over.
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        m_presetTV->setItem(row, 0, item);
    }
}

void PTZCruiseViewController::reloadMapTable()
{
    if (!m_mapTV)
        return;
    // Filling cells would emit itemChanged, whose handler calls setObjectValue, which reloads the
    // table again. Blocking the signals ends that circle.
    const QSignalBlocker block(m_mapTV);
    const int rows = numberOfRows(kMapTable);
    m_mapTV->setRowCount(rows);
    for (int row = 0; row < rows; ++row) {
        auto* name = new QTableWidgetItem(objectValue(kMapTable, kNameColumn, row).toString());
        name->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        m_mapTV->setItem(row, 0, name);
        // loadView removes the time column when linger times are not enabled, so the table may
        // have only the name column.
        if (m_mapTV->columnCount() > 1) {
            auto* time = new QTableWidgetItem(objectValue(kMapTable, kTimeColumn, row).toString());
            time->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable);
            m_mapTV->setItem(row, 1, time);
        }
    }
}

// ---- Map editor

void PTZCruiseViewController::editCruiseMap() { beginEditCruiseMap(); }

void PTZCruiseViewController::beginEditCruiseMap()
{
    m_editing = true;
    // With no shown map name, saveCruiseMap cannot store the unfinished points under the title
    // still selected in the popup.
    m_shownMapName.clear();
    if (m_nameTF)
        m_nameTF->clear();
    if (m_moveInBtn)
        m_moveInBtn->setEnabled(true);
    if (m_moveOutBtn)
        m_moveOutBtn->setEnabled(true);
    // Set explicitly, because clear() emits textChanged, and so reaches onEdit, only if the field
    // held some text.
    if (m_doneBtn)
        m_doneBtn->setEnabled(false);
    // Blank points give the map table zero rows, and the new map starts empty.
    setCruiseMapInfo(TvxCruiseMapInfo {});
    toggleCruiseMapView(true);
}

// Only leaves the editing state and swaps the lower row of controls. The points on screen stay, so
// the caller decides whether to keep them or read the chosen map again.
void PTZCruiseViewController::endEditCruiseMap()
{
    m_editing = false;
    if (m_moveInBtn)
        m_moveInBtn->setEnabled(false);
    if (m_moveOutBtn)
        m_moveOutBtn->setEnabled(false);
    toggleCruiseMapView(false);
}

void PTZCruiseViewController::add()
{
    if (!m_presetTV || m_presetTV->currentRow() < 0)
        return;
    switch (movePresetPointToCruiseMap()) {
    case PointAdded:
        reloadMapTable();
        break;
    case MapFull:
        alert(text("IPCManage_Add_Failed"), text("PTZCruise_Cruise_Exceeded"));
        break;
    case SameAsLastPoint:
        alert(text("IPCManage_Add_Failed"), text("PTZCruise_Presetpoints_Notsame"));
        break;
    default:
        break;
    }
    // Runs after every outcome because the number of points decides, together with the name,
    // whether Done is enabled.
    onEdit();
}

// Appends the selected preset to the map and returns the outcome as a code; -1 stands for a row
// that is not in the list and is passed over silently by add. A full map is reported before the
// row is looked at.
int PTZCruiseViewController::movePresetPointToCruiseMap()
{
    const int row = m_presetTV ? m_presetTV->currentRow() : -1;
    const int n = numberOfPresetPointsInCruiseMap();
    if (n >= PTZ_CRUISE_POINT_MAX)
        return MapFull;
    if (row < 0 || row >= numberOfRows(kPresetTable))
        return -1;
    const char* preset = m_presetPointList.pointName[row];
    // Only the last point is compared, so a preset may come back later in the route: after A, B
    // another B is refused, but A is accepted and gives A, B, A.
    if (n > 0 && std::strncmp(m_cruiseMapInfo.pointName[n - 1], preset, PTZ_LIST_NAME_LEN) == 0)
        return SameAsLastPoint;
    TvxCruiseMapInfo info = m_cruiseMapInfo;
    std::memset(info.pointName[n], 0, PTZ_LIST_NAME_LEN);
    // One byte less than the field is copied, so the last byte stays the zero set above and the
    // name is always terminated.
    std::strncpy(info.pointName[n], preset, PTZ_LIST_NAME_LEN - 1);
    setCruiseMapInfo(info);
    return PointAdded;
}

void PTZCruiseViewController::deletePoint()
{
    moveOutPointFromCruiseMap();
    reloadMapTable();
    onEdit();
}

// Rebuilds both records without the selected row, moving later points and their times forward
// together. Points A, B, C with times 5, 10, 15 and row 1 selected become A, C with 5, 15. With no
// selection the row is -1, which matches no slot, so nothing is removed.
void PTZCruiseViewController::moveOutPointFromCruiseMap()
{
    const int row = m_mapTV ? m_mapTV->currentRow() : -1;
    TvxCruiseMapInfo info = m_cruiseMapInfo;
    TvxCruisePrePointLingerTime times = m_lingerTime;
    // The target arrays are emptied first, so the slots after the last kept point count as free.
    std::memset(info.pointName, 0, sizeof info.pointName);
    std::memset(times.time, 0, sizeof times.time);
    int kept = 0;
    for (int i = 0; i < PTZ_CRUISE_POINT_MAX; ++i) {
        if (i == row || m_cruiseMapInfo.pointName[i][0] == '\0')
            continue;
        std::memcpy(info.pointName[kept], m_cruiseMapInfo.pointName[i], PTZ_LIST_NAME_LEN);
        times.time[kept] = m_lingerTime.time[i];
        ++kept;
    }
    setCruiseMapInfo(info);
    setCruiseMapPrepointLingerTime(times);
}

// Looks for equal neighbours, passing over free slots; a preset repeated further apart is allowed.
// add refuses equal neighbours too, but removing a point can create them: A, B, A without B leaves
// A, A.
bool PTZCruiseViewController::isCruiseMapDuplicate(const TvxCruiseMapInfo& info)
{
    const char* previous = nullptr;
    for (const auto& point : info.pointName) {
        if (point[0] == '\0')
            continue;
        if (previous && std::strncmp(previous, point, PTZ_LIST_NAME_LEN) == 0)
            return true;
        previous = point;
    }
    return false;
}

// Checks the map in m_cruiseMapInfo and starts its save under the given name, for new and existing
// maps alike. SaveStarted means only that the request was issued; a later failure is reported by
// performSaveCruiseMap's own alert.
int PTZCruiseViewController::addCruiseMapWithName(const QString& name)
{
    // A linger time still being typed is stored first.
    if (m_mapTV) {
        // An open cell editor is a child of the table. Moving the focus to the table makes the
        // editor commit its text, which reaches m_lingerTime through itemChanged and
        // setObjectValue before the record is copied for the save.
        if (QWidget* editor = m_mapTV->focusWidget(); editor && editor != m_mapTV)
            m_mapTV->setFocus();
        if (auto* item = m_mapTV->currentItem(); item && m_mapTV->isPersistentEditorOpen(item))
            m_mapTV->closePersistentEditor(item);
    }
    if (name.isEmpty())
        return EmptyName;
    if (numberOfPresetPointsInCruiseMap() < 2)
        return TooFewPoints;
    if (isCruiseMapDuplicate(m_cruiseMapInfo))
        return EqualNeighbours;
    performSaveCruiseMap(name);
    return SaveStarted;
}

QString PTZCruiseViewController::errMsg(int code)
{
    switch (code) {
    case SaveStarted:
        return text("KOV_Success");
    case EmptyName:
        return text("PTZCruise_Emptycruisename");
    case TooFewPoints:
        return text("PTZCruise_Presetpoints_Lessthan2");
    case EqualNeighbours:
        return text("PTZCruise_Presetpoints_Notsame");
    default:
        return text("KOV_Unknowerror");
    }
}

// Decides whether Done is enabled: a name of letters, digits, underscore and hyphen within the
// length limit, and at least two points. "Gate_1" passes, "Gate 1" fails on the space. The pattern
// also matches an empty text, hence the separate test. saveCruiseMap does not ask this, so maps
// already listed are not held to the pattern.
bool PTZCruiseViewController::addable() const
{
    static const QRegularExpression allowed(QStringLiteral("^[0-9a-zA-Z_-]*$"));
    const QString name = m_nameTF ? m_nameTF->text() : QString();
    return !name.isEmpty() && name.size() <= kMaxNameLength && allowed.match(name).hasMatch()
        && numberOfPresetPointsInCruiseMap() >= 2;
}

void PTZCruiseViewController::onEdit()
{
    if (m_doneBtn)
        m_doneBtn->setEnabled(addable());
}

// Ends the map editor for the button given by the tag. On Done, each refusal returns before
// endEditCruiseMap, so the editor stays open with the name and points and the user can correct
// them.
void PTZCruiseViewController::addCruiseMap(int tag)
{
    if (tag == DoneTag) {
        const QString name = m_nameTF ? m_nameTF->text() : QString();
        // Saving under a listed name would replace that map (a default one too).
        if (mapListHas(name)) {
            alert(text("IPCManage_Add_Failed"), text("PTZCruise_Cruisename_Exists"));
            return;
        }
        const int code = addCruiseMapWithName(name);
        if (code != SaveStarted) {
            alert(text("IPCManage_Add_Failed"), errMsg(code));
            return;
        }
        // The points on screen are now those of the new map. The popup cannot show this name yet,
        // so saveCruiseMap refuses until the title and this name agree again.
        m_shownMapName = name;
        endEditCruiseMap();
        return;
    }
    if (tag == CancelTag) {
        // Editing must be over before the details arrive, because fetchCruiseInfo drops an answer
        // that comes while m_editing is set. The read is needed since beginning the edit blanked
        // the points.
        endEditCruiseMap();
        fetchCruiseInfo(m_cruiseTracksBtn ? m_cruiseTracksBtn->currentText() : QString());
        return;
    }
    endEditCruiseMap();
}

void PTZCruiseViewController::saveCruiseMap()
{
    const QString title = m_cruiseTracksBtn ? m_cruiseTracksBtn->currentText() : QString();
    // The points shown must be the chosen map's: never one map's points under another's title.
    if (m_editing || m_shownMapName.isEmpty() || title != m_shownMapName) {
        alert(text("PTZCruise_Save_Cruise_Failed"), QString());
        return;
    }
    // The title is a map that already exists, so there is no test for a used name here: replacing
    // that map is the purpose.
    const int code = addCruiseMapWithName(title);
    if (code != SaveStarted)
        alert(text("PTZCruise_Save_Cruise_Failed"), errMsg(code));
}

void PTZCruiseViewController::removeCruiseMap()
{
    const int index = m_cruiseTracksBtn ? m_cruiseTracksBtn->currentIndex() : -1;
    // The first two entries are treated as default maps and cannot be removed; index 2 is the
    // first that can. No selection, -1, ends in the same alert.
    if (index > 1) {
        performRemoveCruiseMap(m_cruiseTracksBtn->currentText());
        return;
    }
    alert(text("IPCManage_Remove_Failed"), text("PTZCruise_Defaultcruise_CannotRemoved"));
}

// Takes a new map list from a camera event. Notifications with another name, without the map data
// or with too few bytes are ignored; bytes beyond the struct are not read.
void PTZCruiseViewController::handleDispatchCenterNotification(const Notification& notification)
{
    using namespace GatewayNotifications;
    if (notification.name != kCruiseMapDidChange || !notification.userInfo.contains(kCuriseMap))
        return;
    const long long deviceId = notification.userInfo.value(kDeviceId, -1).toLongLong();
    const QByteArray bytes = notification.userInfo.value(kCuriseMap).toByteArray();
    if (bytes.size() < qsizetype(kEventSize))
        return;
    CruiseMapChange change {};
    std::memcpy(&change, bytes.constData(), kEventSize);
    CruiseMapList list {};
    list.cruiseMapCnt = change.count;
    // A name that fills all 32 bytes has no terminator, so strnlen stops at the field's width. The
    // list starts zeroed, so whatever follows a shorter name stays zero.
    for (int i = 0; i < TVX_CRUISE_MAP_MAX; ++i)
        std::memcpy(list.cruiseMapName[i], change.mapName[i], strnlen(change.mapName[i], kEventNameWidth));
    QPointer<PTZCruiseViewController> self(this);
    // The list is applied later on the main queue, where the widgets may be touched. By then the
    // pane may be gone or show another device, so both are checked there and not when the event
    // arrives.
    DispatchQueue::main().async([self, deviceId, list] {
        if (self && self->device() && self->device()->uniqueId == deviceId)
            self->setCruiseMapList(list);
    });
}

// Fills a fixed-width name field, padded with zeros, and returns false for a name that is not
// ASCII or is too long. One byte is kept for the terminator, so a 32-byte field takes at most 31
// characters. After a refusal the field is all zeros, never a shortened name that could match
// another map.
bool PTZCruiseViewController::copyName(char* field, std::size_t size, const QString& name)
{
    std::memset(field, 0, size);
    const QByteArray bytes = name.toLatin1();
    if (!NetViewController::isAscii(name) || std::size_t(bytes.size()) >= size)
        return false;
    std::memcpy(field, bytes.constData(), std::size_t(bytes.size()));
    return true;
}

// ---- Layout

void PTZCruiseViewController::loadView()
{
    auto* outer = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabView"));
    outer->addWidget(m_tabs);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("cruisePage"));
    m_tabs->addTab(page, text("PTZCruise_Title"));
    setTabView(m_tabs);
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) { tabChanged(index); });

    // zone1: the mode, time and loop controls.
    m_zone1 = new QWidget(page);
    m_zone1->setObjectName(QStringLiteral("zone1"));
    // The zones are placed by fixed coordinates, not by a layout, so setup can move zone2 up by
    // zone1's height.
    m_zone1->setGeometry(0, 0, 600, 110);
    auto* grid = new QGridLayout(m_zone1);
    m_cruiseModeBtn = new QComboBox(m_zone1);
    m_cruiseModeBtn->setObjectName(QStringLiteral("cruiseModeBtn"));
    setControlWithTitles(m_cruiseModeBtn, availableCruiseMode());
    m_cruiseTimeBtn = new QComboBox(m_zone1);
    m_cruiseTimeBtn->setObjectName(QStringLiteral("cruiseTimeBtn"));
    setControlWithTitles(m_cruiseTimeBtn, availableCruiseTime());
    m_customTF = new QLineEdit(m_zone1);
    m_customTF->setObjectName(kCustomField);
    m_loopTF = new QLineEdit(m_zone1);
    m_loopTF->setObjectName(kLoopField);
    m_timeLabel = new QLabel(m_zone1);
    m_timeLabel->setObjectName(QStringLiteral("timeLabel"));
    m_saveBT = new QPushButton(text("KOV_Save"), m_zone1);
    m_saveBT->setObjectName(QStringLiteral("saveBT"));
    m_saveBT->setEnabled(false); // until the mode was read
    grid->addWidget(new QLabel(text("PTZCruise_Mode"), m_zone1), 0, 0);
    grid->addWidget(m_cruiseModeBtn, 0, 1);
    grid->addWidget(new QLabel(text("PTZCruise_Loops"), m_zone1), 0, 2);
    grid->addWidget(m_loopTF, 0, 3);
    grid->addWidget(new QLabel(text("PTZCruise_Time"), m_zone1), 1, 0);
    grid->addWidget(m_cruiseTimeBtn, 1, 1);
    grid->addWidget(m_customTF, 1, 2);
    grid->addWidget(m_timeLabel, 1, 3);
    grid->addWidget(m_saveBT, 2, 3);
    connect(m_cruiseModeBtn, &QComboBox::activated, this, [this] { cruiseButtonAction(ModeTag); });
    connect(m_cruiseTimeBtn, &QComboBox::activated, this, [this] { cruiseButtonAction(TimeTag); });
    // textEdited reports typing only, so values put in by the setters after a read are not
    // corrected or rewritten.
    connect(m_loopTF, &QLineEdit::textEdited, this, [this] { controlTextDidChange(m_loopTF); });
    connect(m_customTF, &QLineEdit::textEdited, this, [this] { controlTextDidChange(m_customTF); });
    connect(m_saveBT, &QPushButton::clicked, this, [this] { saveCruiseConfig(); });
    // The loop count goes with "Cruise loops", the custom minutes with the custom time.
    const auto follow = [this] {
        m_loopTF->setEnabled(m_cruiseTimeMode);
        m_customTF->setEnabled(m_customedCruiseTime);
    };
    connect(this, &PTZCruiseViewController::cruiseTimeModeChanged, this, follow);
    connect(this, &PTZCruiseViewController::customedCruiseTimeChanged, this, follow);
    // The two signals come only when a flag changes, so the initial enabled state has to be set
    // once by hand. Both flags decide it again on each later change.
    follow();

    // zone2: the map editor, below zone1.
    m_zone2 = new QWidget(page);
    m_zone2->setObjectName(QStringLiteral("zone2"));
    m_zone2->setGeometry(0, 110, 600, 240);
    m_presetTV = new QTableWidget(0, 1, m_zone2);
    m_presetTV->setObjectName(kPresetTable);
    m_presetTV->setHorizontalHeaderLabels({ text("PTZCruise_Preset") });
    m_presetTV->setGeometry(10, 0, 200, 190);
    m_mapTV = new QTableWidget(0, 2, m_zone2);
    m_mapTV->setObjectName(kMapTable);
    m_mapTV->setHorizontalHeaderLabels({ text("PTZCruise_Preset"), text("PTZCruise_Linger") });
    m_mapTV->setGeometry(300, 0, 290, 190);
    // Must come before the table is first filled: reloadMapTable looks at the column count to
    // decide whether to add times.
    if (!enableCruiseMapPrepointLingerTime())
        m_mapTV->removeColumn(1);
    for (QTableWidget* table : { m_presetTV.data(), m_mapTV.data() }) {
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        table->setSelectionMode(QAbstractItemView::SingleSelection);
        table->horizontalHeader()->setStretchLastSection(true);
        table->horizontalHeader()->setSectionsClickable(false);
        table->verticalHeader()->hide();
    }
    // Only the time column is handled; the names in column 0 cannot be edited.
    connect(m_mapTV, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (m_reloading || !item || item->column() != 1)
            return;
        setObjectValue(kMapTable, kTimeColumn, item->row(), item->text());
    });
    m_moveInBtn = new QPushButton(QStringLiteral(">>"), m_zone2);
    m_moveInBtn->setObjectName(QStringLiteral("moveInBtn"));
    m_moveInBtn->setGeometry(220, 80, 70, 28);
    m_moveInBtn->setEnabled(false);
    connect(m_moveInBtn, &QPushButton::clicked, this, [this] { add(); });
    m_moveOutBtn = new QPushButton(QStringLiteral("<<"), m_zone2);
    m_moveOutBtn->setObjectName(QStringLiteral("moveOutBtn"));
    m_moveOutBtn->setGeometry(220, 120, 70, 28);
    m_moveOutBtn->setEnabled(false);
    connect(m_moveOutBtn, &QPushButton::clicked, this, [this] { deletePoint(); });
    // Holds no content. toggleCruiseMapView uses its geometry to place whichever of the two rows
    // below is shown.
    m_placeHolder = new QWidget(m_zone2);
    m_placeHolder->setObjectName(QStringLiteral("placeHolder"));
    m_placeHolder->setGeometry(10, 196, 580, 40);

    m_listEditView = new QWidget;
    m_listEditView->setObjectName(QStringLiteral("cruiseMapListEditView"));
    // This size is used as it is when the row is placed, so it must be set here; the same goes for
    // the name row.
    m_listEditView->resize(580, 34);
    auto* listRow = new QHBoxLayout(m_listEditView);
    listRow->setContentsMargins(0, 0, 0, 0);
    m_cruiseTracksBtn = new QComboBox(m_listEditView);
    m_cruiseTracksBtn->setObjectName(QStringLiteral("cruiseTracksBtn"));
    m_cruiseTracksBtn->setMinimumWidth(160);
    connect(m_cruiseTracksBtn, &QComboBox::activated, this, [this] { cruiseButtonAction(TracksTag); });
    auto* newMap = new QPushButton(text("PTZCruise_New"), m_listEditView);
    newMap->setObjectName(QStringLiteral("newCruiseMap"));
    connect(newMap, &QPushButton::clicked, this, [this] { editCruiseMap(); });
    auto* saveMap = new QPushButton(text("KOV_Save"), m_listEditView);
    saveMap->setObjectName(QStringLiteral("saveCruiseMap"));
    connect(saveMap, &QPushButton::clicked, this, [this] { saveCruiseMap(); });
    auto* removeMap = new QPushButton(text("PTZCruise_Remove"), m_listEditView);
    removeMap->setObjectName(QStringLiteral("removeCruiseMap"));
    connect(removeMap, &QPushButton::clicked, this, [this] { removeCruiseMap(); });
    listRow->addWidget(new QLabel(text("PTZCruise_Map"), m_listEditView));
    listRow->addWidget(m_cruiseTracksBtn);
    listRow->addWidget(newMap);
    listRow->addWidget(saveMap);
    listRow->addWidget(removeMap);
    listRow->addStretch();

    m_nameEditView = new QWidget;
    m_nameEditView->setObjectName(QStringLiteral("cruiseMapNameEditView"));
    m_nameEditView->resize(580, 34);
    auto* nameRow = new QHBoxLayout(m_nameEditView);
    nameRow->setContentsMargins(0, 0, 0, 0);
    m_nameTF = new QLineEdit(m_nameEditView);
    m_nameTF->setObjectName(kMapNameField);
    // Uses textChanged, unlike the number fields, so clearing the name in beginEditCruiseMap also
    // updates Done.
    connect(m_nameTF, &QLineEdit::textChanged, this, [this] { controlTextDidChange(m_nameTF); });
    m_doneBtn = new QPushButton(text("KOV_Done"), m_nameEditView);
    m_doneBtn->setObjectName(QStringLiteral("doneBtn"));
    connect(m_doneBtn, &QPushButton::clicked, this, [this] { addCruiseMap(DoneTag); });
    m_cancelBtn = new QPushButton(text("KOV_Cancel"), m_nameEditView);
    m_cancelBtn->setObjectName(QStringLiteral("cancelBtn"));
    connect(m_cancelBtn, &QPushButton::clicked, this, [this] { addCruiseMap(CancelTag); });
    nameRow->addWidget(new QLabel(text("PTZCruise_Name"), m_nameEditView));
    nameRow->addWidget(m_nameTF);
    nameRow->addWidget(m_doneBtn);
    nameRow->addWidget(m_cancelBtn);
    nameRow->addStretch();
    // Owned by the pane while out of zone2.
    m_listEditView->setParent(this);
    m_nameEditView->setParent(this);
    m_listEditView->hide();
    m_nameEditView->hide();
}

void PTZCruiseViewController::viewDidLoad()
{
    SettingViewController::viewDidLoad();
    setup();
    // Registered after setup, so an event finds the controls already arranged. The callback uses
    // this directly, which is why the destructor resets the observer.
    m_observer = NotificationObserver(GatewayNotifications::kCruiseMapDidChange, nullptr,
        [this](const Notification& notification) { handleDispatchCenterNotification(notification); });
}

void PTZCruiseViewController::setup()
{
    if (!enableCruiseModeOption() && m_zone1 && m_zone2) {
        // Hiding the direct children is enough, since whatever lies inside them disappears with
        // them.
        for (QWidget* child : m_zone1->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            child->hide();
        // Up by zone1's height: in the bottom-left frame y grows by it.
        const int parentHeight = m_zone2->parentWidget() ? m_zone2->parentWidget()->height() : 0;
        QRect frame = BottomLeftOrigin::toBottomLeft(m_zone2->geometry(), parentHeight);
        // Example with a parent of height H: zone2 at top 110 and 240 high has a bottom-left y of
        // H - 350. Adding 110 gives H - 240, which converts back to top 0, the place zone1 had.
        frame.translate(0, m_zone1->height());
        m_zone2->setGeometry(BottomLeftOrigin::toTopLeft(frame, parentHeight));
    }
    toggleCruiseMapView(false);
}

// Shows either the name row or the list row at the same place in zone2. Both are first hidden and
// given back to the pane, so at most one of them is a child of zone2, and calling it twice with
// the same value does no harm.
void PTZCruiseViewController::toggleCruiseMapView(bool editing)
{
    if (!m_zone2 || !m_placeHolder || !m_nameEditView || !m_listEditView)
        return;
    for (QWidget* view : { m_nameEditView.data(), m_listEditView.data() }) {
        view->hide();
        view->setParent(this);
    }
    QWidget* shown = editing ? m_nameEditView.data() : m_listEditView.data();
    shown->setParent(m_zone2);
    // Against placeHolder's top: y = its y + its height - the view's height, bottom-left.
    const int h = m_zone2->height();
    const QRect holder = BottomLeftOrigin::toBottomLeft(m_placeHolder->geometry(), h);
    // With zone2 240 high and the holder at top 196, 40 high, the holder's bottom-left y is 4. A
    // row 34 high gets y = 4 + 40 - 34 = 10, which converts back to top 240 - 10 - 34 = 196, level
    // with the holder's top.
    const QRect frame(
        holder.x(), holder.y() + holder.height() - shown->height(), shown->width(), shown->height());
    shown->setGeometry(BottomLeftOrigin::toTopLeft(frame, h));
    // Qt hides a widget when its parent changes, so the row must be shown again explicitly.
    shown->show();
}

void PTZCruiseViewController::tabChanged(int index)
{
    // The Save button belongs to the cruise settings on the first tab and is hidden while the tab
    // with index 1 is open.
    if (m_saveBT)
        m_saveBT->setVisible(index != 1);
}
