/*
 * Edits a camera's motion-detection settings through one set of controls that serves two record
 * types. A fetch asks for the model first, which decides between the rectangle record
 * (MotionDetectConfig1) and the other one (MotionDetectConfig), and whether the PC alarm word is
 * read too. The records are kept whole in members, shown in the controls, and merged with the
 * controls again when a save or the area editor needs one. An accepted edit comes back into the
 * kept record and the controls. A save is refused until a fetch has read what it would write.
 */
#include "settings/camera/MotionDetectViewController.h"

#include "core/TimePickerView/TimePickerView.h"
#include "core/model/CDevice.h"
#include "gateway/DispatchCenter.h"
#include "platform/foundation/Localization.h"
#include "settings/camera/CameraConfig.h"
#include "settings/camera/EditorChannel.h"
#include "settings/camera/PopUpTags.h"
#include "settings/camera/editors/AmbaDetectComponentViewController.h"
#include "settings/camera/editors/AmbaDetectionAreaEditWindowController.h"
#include "settings/camera/editors/HsDetectionAreaEditWindowController.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <type_traits>

namespace {

constexpr int kControlWidth = 160;
constexpr std::int32_t kMotionSoundBit = NET_PC_ALARM_MOTION_SOUND;
// The dynamic property in which a linkage checkbox keeps its position in the linkages() list.
const char* const kTagProperty = "tag";

// Items titled "%lds" from `first` seconds on, tagged from `firstTag`.
QVector<PopUpTags::Item> secondsItems(int first, int count, int firstTag)
{
    // With first 5, count 3 and firstTag 0 the items are "5s", "6s" and "7s" with tags 0, 1 and 2.
    // Caption and tag are separate because some settings travel as a code and others as the
    // seconds themselves.
    QVector<PopUpTags::Item> items;
    for (int i = 0; i < count; ++i)
        items.append({ QString::asprintf("%lds", long(first + i)), firstTag + i });
    return items;
}

QWidget* row(QWidget* parent, const QString& title, QWidget* control)
{
    auto* widget = new QWidget(parent);
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(title, widget);
    label->setMinimumWidth(kControlWidth);
    // The control becomes a child of the row, so hiding the row hides its label and control
    // together, and the row deletes both.
    control->setParent(widget);
    layout->addWidget(label);
    layout->addWidget(control);
    layout->addStretch(1);
    return widget;
}

QComboBox* popup(const char* name)
{
    // Created without a parent; row() gives it one when the control is placed.
    auto* box = new QComboBox;
    box->setObjectName(QLatin1String(name));
    box->setFixedWidth(kControlWidth);
    return box;
}

// What one fetch brings back. An empty word means the alarm word was not asked for, which is
// different from a word that was read as 0.
template <typename Record> struct MotionFetched {
    Record record {};
    std::optional<std::int32_t> word;
};

} // namespace

MotionDetectViewController::MotionDetectViewController(const QString& nibName, QWidget* parent)
    : SettingViewController(nibName, parent)
{
}

// The editor is handed the window and not this pane, so the pane has to end it itself before it
// goes away.
MotionDetectViewController::~MotionDetectViewController() { closeEditor(); }

QString MotionDetectViewController::description() const
{
    return KOVLocalizedString(QStringLiteral("MotionDetection_Title"));
}

std::uint64_t MotionDetectViewController::option() const { return SVCOptionRefresh | SVCOptionSave; }

// The position of an entry is the tag of its checkbox, while the value is the bit number in the
// linkage mask. The two differ for the last entry: tag 4 stands for bit 7, which is 128 in the
// mask.
QVector<MotionDetectViewController::Linkage> MotionDetectViewController::linkages() const
{
    return {
        { KOVLocalizedString(QStringLiteral("Camera Sound")), 0 },
        { KOVLocalizedString(QStringLiteral("Send E-mail")), 1 },
        { KOVLocalizedString(QStringLiteral("Take Snapshot")), 2 },
        { KOVLocalizedString(QStringLiteral("Recording")), 3 },
        { KOVLocalizedString(QStringLiteral("Push message to the phone")), 7 },
    };
}

QString MotionDetectViewController::audioAlarmTitle() const
{
    return KOVLocalizedString(QStringLiteral("PC Sound"));
}

void MotionDetectViewController::loadView()
{
    auto* column = new QVBoxLayout(this);
    m_enableBtn = new QCheckBox(KOVLocalizedString(QStringLiteral("MotionDetect_Enable")), this);
    m_enableBtn->setObjectName(QStringLiteral("enableBtn"));
    column->addWidget(m_enableBtn);

    m_motionSensitivityBtn = popup("motionSensitivityBtn");
    QVector<PopUpTags::Item> levels;
    // The camera's codes 1 (lowest) to 5 (highest), as the rectangle editor's zone rows offer them.
    using Levels = AmbaDetectComponentViewController;
    // Codes and titles are walked in parallel, so a title must exist at the index of each code.
    for (std::size_t i = 0; i < std::size(Levels::kSensitivityCodes); ++i)
        levels.append({ KOVLocalizedString(QLatin1String(Levels::kSensitivityTitles[i])),
            int(Levels::kSensitivityCodes[i]) });
    PopUpTags::fill(m_motionSensitivityBtn, levels);
    // No item is selected until a record arrives, so the popup does not show a level that was
    // never read.
    m_motionSensitivityBtn->setCurrentIndex(-1);
    m_zone1
        = row(this, KOVLocalizedString(QStringLiteral("MotionDetect_Sensitivity")), m_motionSensitivityBtn);
    m_zone1->setObjectName(QStringLiteral("zone1"));
    column->addWidget(m_zone1);

    m_motionTriggerIntervalBtn = popup("motionTriggerIntervalBtn");
    // Here the tag is a code that counts from 0 and the caption adds the base seconds, so code 2
    // reads as kTriggerBaseSeconds + 2 seconds.
    PopUpTags::fill(m_motionTriggerIntervalBtn, secondsItems(kTriggerBaseSeconds, kTriggerCodes, 0));
    m_motionTriggerIntervalBtn->setCurrentIndex(-1);
    column->addWidget(row(this, KOVLocalizedString(QStringLiteral("MotionDetect_TriggerInterval")),
        m_motionTriggerIntervalBtn));
    m_snapIntervalBtn = popup("snapIntervalBtn");
    // Here the tag is the number of seconds itself. The + 1 makes the range include both ends: 1
    // to 5 would need 5 items.
    PopUpTags::fill(m_snapIntervalBtn, secondsItems(kSnapMin, kSnapMax - kSnapMin + 1, kSnapMin));
    m_snapIntervalBtn->setCurrentIndex(-1);
    m_snapRow = row(this, KOVLocalizedString(QStringLiteral("MotionDetect_SnapInterval")), m_snapIntervalBtn);
    column->addWidget(m_snapRow);
    m_recordTimeBtn = popup("recordTimeBtn");
    PopUpTags::fill(
        m_recordTimeBtn, secondsItems(kRecordTimeMin, kRecordTimeMax - kRecordTimeMin + 1, kRecordTimeMin));
    m_recordTimeBtn->setCurrentIndex(-1);
    m_recordRow = row(this, KOVLocalizedString(QStringLiteral("MotionDetect_RecordTime")), m_recordTimeBtn);
    column->addWidget(m_recordRow);

    column->addWidget(new QLabel(KOVLocalizedString(QStringLiteral("MotionDetect_Schedule")), this));
    m_motionSchedulesPicker = new TimePickerView(this);
    m_motionSchedulesPicker->setObjectName(QStringLiteral("motionSchedulesPicker"));
    column->addWidget(m_motionSchedulesPicker);

    column->addWidget(new QLabel(KOVLocalizedString(QStringLiteral("MotionDetect_Linkage")), this));
    m_linkageView = new QWidget(this);
    m_linkageView->setObjectName(QStringLiteral("linkageView"));
    auto* boxes = new QHBoxLayout(m_linkageView);
    boxes->setContentsMargins(0, 0, 0, 0);
    // The boxes start without a caption. setLinkageView names those that have an entry in
    // linkages() and hides the rest, so kLinkageBoxes limits how many entries can be shown.
    for (int tag = 0; tag < kLinkageBoxes; ++tag) {
        auto* box = new QCheckBox(m_linkageView);
        box->setProperty(kTagProperty, tag);
        boxes->addWidget(box);
    }
    boxes->addStretch(1);
    column->addWidget(m_linkageView);

    auto* bottom = new QHBoxLayout;
    m_audioAlarmBtn = new QCheckBox(this);
    m_audioAlarmBtn->setObjectName(QStringLiteral("audioAlarmBtn"));
    m_editDetectionAreaBtn
        = new QPushButton(KOVLocalizedString(QStringLiteral("MotionDetect_EditArea")), this);
    m_editDetectionAreaBtn->setObjectName(QStringLiteral("editDetectionAreaBtn"));
    connect(m_editDetectionAreaBtn, &QPushButton::clicked, this, [this] { editDetectionArea(); });
    bottom->addWidget(m_audioAlarmBtn);
    bottom->addStretch(1);
    bottom->addWidget(m_editDetectionAreaBtn);
    column->addLayout(bottom);
    column->addStretch(1);
    // Both calls use the checkboxes without a null test, so they have to come after the widgets
    // are made.
    setLinkageView();
    setAudioAlarmBtn();
}

void MotionDetectViewController::viewDidLoad()
{
    SettingViewController::viewDidLoad();
    // The snapshot row starts visible and the recording row hidden. Both setters go through
    // layoutOptionalRows, which applies the two flags together.
    setIsEnableSnap(true);
    setIsEnableRecord(false);
}

void MotionDetectViewController::setIsEnableSnap(bool enable)
{
    m_isEnableSnap = enable;
    layoutOptionalRows();
}

void MotionDetectViewController::setIsEnableRecord(bool enable)
{
    m_isEnableRecord = enable;
    layoutOptionalRows();
}

void MotionDetectViewController::layoutOptionalRows()
{
    // The null tests let the flags be set before the rows exist.
    if (m_snapRow)
        m_snapRow->setVisible(m_isEnableSnap);
    if (m_recordRow)
        m_recordRow->setVisible(m_isEnableRecord);
}

void MotionDetectViewController::setLinkageView()
{
    const QVector<Linkage> entries = linkages();
    for (QCheckBox* box : m_linkageView->findChildren<QCheckBox*>()) {
        const int tag = box->property(kTagProperty).toInt();
        // A null name hides the box, while a name that is merely empty would leave it visible
        // without a caption.
        const bool shown = tag >= 0 && tag < entries.size() && !entries[tag].name.isNull();
        if (shown)
            box->setText(entries[tag].name);
        box->setVisible(shown);
    }
}

void MotionDetectViewController::setAudioAlarmBtn()
{
    const QString title = audioAlarmTitle();
    m_audioAlarmBtn->setText(title);
    // A null title removes the checkbox from view; an empty but non-null one would not.
    m_audioAlarmBtn->setVisible(!title.isNull());
}

QCheckBox* MotionDetectViewController::linkageBox(int tag) const
{
    for (QCheckBox* box : m_linkageView->findChildren<QCheckBox*>()) {
        if (box->property(kTagProperty).toInt() == tag)
            return box;
    }
    // No box carries this tag, so callers have to expect null.
    return nullptr;
}

// Builds the mask from the checked boxes, turning tags into bit numbers through linkages(). With
// tags 0, 2 and 4 checked it sets bits 0, 2 and 7, giving 1 + 4 + 128 = 133. The mask starts at 0,
// so it holds only bits that have an entry in the list.
int MotionDetectViewController::linkageFromUI() const
{
    const QVector<Linkage> entries = linkages();
    int mask = 0;
    for (QCheckBox* box : m_linkageView->findChildren<QCheckBox*>()) {
        const int tag = box->property(kTagProperty).toInt();
        if (tag >= 0 && tag < entries.size() && box->checkState() == Qt::Checked)
            mask |= 1 << entries[tag].value;
    }
    return mask;
}

// The reverse of linkageFromUI: a mask of 130 has bits 1 and 7 set and so checks tags 1 and 4.
// Boxes beyond the list are hidden and keep their check state, which linkageFromUI ignores.
void MotionDetectViewController::updateLinkageUI(int mask)
{
    const QVector<Linkage> entries = linkages();
    for (QCheckBox* box : m_linkageView->findChildren<QCheckBox*>()) {
        const int tag = box->property(kTagProperty).toInt();
        const bool inRange = tag >= 0 && tag < entries.size();
        if (inRange)
            box->setChecked((mask >> entries[tag].value) & 1);
        box->setVisible(inRange);
    }
}

bool MotionDetectViewController::isEnableMotionDetect() const { return m_enableBtn->isChecked(); }

void MotionDetectViewController::setIsEnableMotionDetect(bool enable) { m_enableBtn->setChecked(enable); }

void MotionDetectViewController::setRecordTime(int seconds)
{
    // The value is stored besides being selected, because recordTimeFromUI passes it along with
    // the popup when it asks for the selected tag.
    m_recordTime = seconds;
    PopUpTags::selectItemWithTag(m_recordTimeBtn, seconds);
}

int MotionDetectViewController::recordTimeFromUI() const
{
    return PopUpTags::selectedTag(m_recordTimeBtn, m_recordTime);
}

void MotionDetectViewController::selectSensitivity(int tag)
{
    PopUpTags::selectItemWithTag(m_motionSensitivityBtn, tag);
}

void MotionDetectViewController::showSchedules(const std::int64_t* schedules)
{
    m_motionSchedulesPicker->setSchedule(schedules);
}

void MotionDetectViewController::readSchedules(std::int64_t* schedules) const
{
    // The caller's array must have room for TVX_SCHEDULE_DAYS values.
    m_motionSchedulesPicker->getSchedule(schedules, TVX_SCHEDULE_DAYS);
}

// Replaces the whole kept record and redraws the controls from it, so unsaved changes in those
// controls are lost. Both a finished fetch and an accepted edit come through here.
void MotionDetectViewController::setHsMotionDetectConfig(const MotionDetectConfig& config)
{
    m_hsMotionDetectConfig = config;
    updateUIWithHsMotionDetectConfig();
}

void MotionDetectViewController::setAmbaMotionDetectConfig(const MotionDetectConfig1& config)
{
    m_ambaMotionDetectConfig = config;
    updateUIWithAmbaMotionDetectConfig();
}

void MotionDetectViewController::updateUIWithHsMotionDetectConfig()
{
    const MotionDetectConfig& c = m_hsMotionDetectConfig;
    // The other record's update hides this row, so it has to be shown again when the model
    // changes.
    m_zone1->show();
    setIsEnableMotionDetect(c.isEnable != 0);
    updateLinkageUI(c.linkage);
    showSchedules(c.schedules);
    selectSensitivity(c.sensitivity);
    PopUpTags::selectItemWithTag(m_motionTriggerIntervalBtn, c.triggerInterval);
    PopUpTags::selectItemWithTag(m_snapIntervalBtn, c.snapInterval);
}

void MotionDetectViewController::updateUIWithAmbaMotionDetectConfig()
{
    const MotionDetectConfig1& c = m_ambaMotionDetectConfig;
    // This record's update and ambaMotionDetectConfigFromUI both leave the sensitivity popup
    // alone, so its row is hidden.
    m_zone1->hide();
    setIsEnableMotionDetect(c.isEnable != 0);
    updateLinkageUI(c.linkage);
    showSchedules(c.schedules);
    PopUpTags::selectItemWithTag(m_motionTriggerIntervalBtn, c.triggerInterval);
    PopUpTags::selectItemWithTag(m_snapIntervalBtn, c.snapInterval);
}

MotionDetectConfig MotionDetectViewController::hsMotionDetectConfigFromUI() const
{
    // Starting from a copy of the kept record carries over the fields that have no control here,
    // such as those the area editor changed. The kept record itself stays as it was.
    MotionDetectConfig c = m_hsMotionDetectConfig;
    c.isEnable = isEnableMotionDetect() ? 1 : 0;
    c.linkage = linkageFromUI();
    c.snapInterval = PopUpTags::selectedTag(m_snapIntervalBtn, c.snapInterval);
    c.sensitivity = PopUpTags::selectedTag(m_motionSensitivityBtn, c.sensitivity);
    c.triggerInterval = PopUpTags::selectedTag(m_motionTriggerIntervalBtn, c.triggerInterval);
    c.reserved = 0;
    readSchedules(c.schedules);
    return c;
}

MotionDetectConfig1 MotionDetectViewController::ambaMotionDetectConfigFromUI() const
{
    // Same merge as for the other record, but without a sensitivity, so whatever the kept record
    // holds for its areas goes through unchanged.
    MotionDetectConfig1 c = m_ambaMotionDetectConfig;
    c.isEnable = isEnableMotionDetect() ? 1 : 0;
    c.linkage = linkageFromUI();
    c.snapInterval = PopUpTags::selectedTag(m_snapIntervalBtn, c.snapInterval);
    c.triggerInterval = PopUpTags::selectedTag(m_motionTriggerIntervalBtn, c.triggerInterval);
    readSchedules(c.schedules);
    return c;
}

void MotionDetectViewController::takePcAlarmWord(std::int32_t word)
{
    // The whole word is kept although only one bit has a checkbox, so that pcAlarmWordFromUI can
    // return the other bits unchanged.
    m_isEnablePCAudioAlarm = word;
    m_audioAlarmBtn->setChecked(word & kMotionSoundBit);
}

std::int32_t MotionDetectViewController::pcAlarmWordFromUI() const
{
    // The checkbox sets or clears its own bit only. Writing just that bit would wipe the other
    // flags in the word.
    return m_audioAlarmBtn->isChecked() ? (m_isEnablePCAudioAlarm | kMotionSoundBit)
                                        : (m_isEnablePCAudioAlarm & ~kMotionSoundBit);
}

// Works in two requests: the first finds the model, and its completion starts the second, which
// reads the record that fits the model.
void MotionDetectViewController::fetch()
{
    fetchWith<int>(
        [](const RequestContext& context) -> std::optional<int> {
            const auto ability = context.center.abilityOfDevice(&context.device, context.channel);
            // A missing capability record counts as model 0 and not as a failed request, so it
            // ends in noCameraOnChannel below.
            return ability ? ability->model : 0;
        },
        [this](int& model) {
            // The model is set first because the record reads below take m_motionModel to decide
            // whether the alarm word is wanted.
            setMotionModel(model);
            if (lacksPcAlarmWord(model))
                m_audioAlarmBtn->hide();
            if (model <= 0) {
                noCameraOnChannel();
                return;
            }
            if (usesRectangle())
                fetchAmbaMotionConfig();
            else
                fetchHsMotionConfig();
        });
}

// Reads the record and, if asked, the alarm word as one result. If either read fails, nothing is
// passed on, so the controls, the kept values and the read flags stay as they were.
template <typename Record> void MotionDetectViewController::fetchRecord(int code, bool readWord)
{
    using Fetched = MotionFetched<Record>;
    fetchWith<Fetched>(
        [code, readWord](const RequestContext& context) -> std::optional<Fetched> {
            Fetched fetched;
            if (!CameraConfig::get(context, code, fetched.record))
                return std::nullopt;
            if (!readWord)
                return fetched;
            std::int32_t word = 0;
            if (!CameraConfig::get(context, NET_CFG_PC_ALARM_FLAGS, word))
                return std::nullopt;
            fetched.word = word;
            return fetched;
        },
        [this](Fetched& fetched) {
            // The choice is made at compile time because the two setters take different types;
            // with an ordinary if, the branch for the other record would not compile.
            if constexpr (std::is_same_v<Record, MotionDetectConfig1>) {
                m_ambaRead = true;
                setAmbaMotionDetectConfig(fetched.record);
            } else {
                m_hsRead = true;
                setHsMotionDetectConfig(fetched.record);
            }
            // Set anew after each successful read, so a model without the word clears the flag
            // left by an earlier one. pushRecord depends on this when it decides whether a word
            // may be written.
            m_wordRead = fetched.word.has_value();
            if (fetched.word)
                takePcAlarmWord(*fetched.word);
        });
}

void MotionDetectViewController::fetchHsMotionConfig()
{
    fetchRecord<MotionDetectConfig>(NET_CFG_MOTION_DETECT, !lacksPcAlarmWord(m_motionModel));
}

void MotionDetectViewController::fetchAmbaMotionConfig()
{
    fetchRecord<MotionDetectConfig1>(NET_CFG_MOTION_DETECT1, !lacksPcAlarmWord(m_motionModel));
}

void MotionDetectViewController::noCameraOnChannel()
{
    alert(KOVLocalizedString(QStringLiteral("KOV_Failed_Get_Settings")),
        KOVLocalizedString(QStringLiteral("MotionDetect_NoipcORnosupportprivacymasking")));
}

// The title says that saving failed and the text that the settings could not be read, which gives
// the reason for the refusal.
void MotionDetectViewController::refuseUnreadSave()
{
    alert(KOVLocalizedString(QStringLiteral("KOV_Failed_Set_Settings")),
        KOVLocalizedString(QStringLiteral("KOV_Failed_Get_Settings")));
}

void MotionDetectViewController::push()
{
    // Without a usable model there is no record type to choose, so the save ends here without a
    // request.
    if (m_motionModel <= 0)
        return;
    if (usesRectangle())
        pushAmbaDetectConfig();
    else
        pushHsDetectConfig();
}

// Sends a record and, if asked, the alarm word in one job. The values are taken from the controls
// before the job starts and captured by value, so changes made while it runs do not affect what is
// sent.
template <typename Record>
void MotionDetectViewController::pushRecord(int code, const Record& record, bool writeWord)
{
    const bool rectangle = std::is_same_v<Record, MotionDetectConfig1>;
    // Only what a fetch read goes out: never a zeroed record or a guessed word.
    if (!recordRead(rectangle) || (writeWord && !m_wordRead)) {
        refuseUnreadSave();
        return;
    }
    const std::int32_t word = pcAlarmWordFromUI();
    pushWith<bool>(
        [code, record, writeWord, word](const RequestContext& context) -> std::optional<bool> {
            // Captured values are const inside this lambda, so the calls get local copies they can
            // take as non-const.
            Record sent = record;
            if (!CameraConfig::set(context, code, sent))
                return std::nullopt;
            std::int32_t flags = word;
            // The word follows only after the record was accepted. If this second write fails, the
            // save as a whole counts as failed.
            if (writeWord && !CameraConfig::set(context, NET_CFG_PC_ALARM_FLAGS, flags))
                return std::nullopt;
            return true;
        },
        [this, writeWord, word](bool&) {
            // The kept word changes only after the write succeeded, so after a failure the next
            // save still builds on the last word known from the camera.
            if (writeWord)
                m_isEnablePCAudioAlarm = word;
        });
}

void MotionDetectViewController::pushHsDetectConfig()
{
    pushRecord(NET_CFG_MOTION_DETECT, hsMotionDetectConfigFromUI(), !lacksPcAlarmWord(m_motionModel));
}

void MotionDetectViewController::pushAmbaDetectConfig()
{
    pushRecord(NET_CFG_MOTION_DETECT1, ambaMotionDetectConfigFromUI(), !lacksPcAlarmWord(m_motionModel));
}

// The template bodies are in this source file, so both record types are instantiated here
// explicitly for code elsewhere that may use them.
template void MotionDetectViewController::fetchRecord<MotionDetectConfig>(int, bool);
template void MotionDetectViewController::fetchRecord<MotionDetectConfig1>(int, bool);
template void MotionDetectViewController::pushRecord<MotionDetectConfig>(
    int, const MotionDetectConfig&, bool);
template void MotionDetectViewController::pushRecord<MotionDetectConfig1>(
    int, const MotionDetectConfig1&, bool);

DetectionAreasEditWindowController* MotionDetectViewController::detectionAreasEditWindowController() const
{
    return m_detectionAreasEditWindowController;
}

DetectionAreasEditWindowController* MotionDetectViewController::daewc()
{
    // Model 0 has no record to edit; editDetectionArea takes the null as nothing to open.
    if (m_motionModel == 0)
        return nullptr;
    return makeEditor(usesRectangle(), chn());
}

DetectionAreasEditWindowController* MotionDetectViewController::makeEditor(bool rectangle, int channelIndex)
{
    // The editor starts from the values in the controls, unsaved changes included.
    const std::int64_t channel = EditorChannel::idAt(device(), channelIndex);
    if (rectangle)
        return new AmbaDetectionAreaEditWindowController(
            QStringLiteral("AmbaDetectionAreaEditWindowController"), channel, ambaMotionDetectConfigFromUI(),
            window());
    return new HsDetectionAreaEditWindowController(QStringLiteral("HsDetectionAreasEditWindowController"),
        channel, hsMotionDetectConfigFromUI(), window());
}

void MotionDetectViewController::editDetectionArea()
{
    // One editor at a time: a further click does nothing while the pointer is set, and closeEditor
    // clears it.
    if (m_detectionAreasEditWindowController)
        return;
    DetectionAreasEditWindowController* editor = daewc();
    if (!editor)
        return;
    // The pointer is stored before the dialog opens because editorEnded ignores a finish when it
    // is null.
    m_detectionAreasEditWindowController = editor;
    editor->setWindowModality(Qt::WindowModal);
    connect(editor, &QDialog::finished, this, [this](int result) { editorEnded(result); });
    // open() returns at once, so the result arrives later through the finished signal connected
    // above.
    editor->open();
}

void MotionDetectViewController::onEditDone(const DetectionAreasEditWindowController& editor)
{
    // By the editor's own kind: a fetch may have switched the record while it was open.
    if (const auto* zones = qobject_cast<const AmbaDetectionAreaEditWindowController*>(&editor))
        setAmbaMotionDetectConfig(*zones->detectConfig());
    else if (const auto* grid = qobject_cast<const HsDetectionAreaEditWindowController*>(&editor))
        setHsMotionDetectConfig(*grid->detectConfig());
}

void MotionDetectViewController::editorEnded(int result)
{
    if (!m_detectionAreasEditWindowController)
        return;
    // The result has to be taken over before closeEditor, which drops the pointer and schedules
    // the editor for deletion. Any result other than Accepted leaves the kept record alone.
    if (result == QDialog::Accepted)
        onEditDone(*m_detectionAreasEditWindowController);
    closeEditor();
}

// Ends the editor from either side: after it has finished by itself, or while it is still open, as
// when the pane is destroyed. Calling it with no editor does nothing.
void MotionDetectViewController::closeEditor()
{
    if (!m_detectionAreasEditWindowController)
        return;
    DetectionAreasEditWindowController* editor = m_detectionAreasEditWindowController;
    // The pointer is cleared and the signals are cut before done(), because done() emits finished
    // and would otherwise lead back into editorEnded.
    m_detectionAreasEditWindowController = nullptr;
    disconnect(editor, nullptr, this, nullptr);
    if (editor->isVisible())
        editor->done(QDialog::Rejected);
    // Deletion waits for the event loop because this can run inside the editor's own finished
    // signal, where deleting it directly would destroy the sender in mid-call.
    editor->deleteLater();
}
