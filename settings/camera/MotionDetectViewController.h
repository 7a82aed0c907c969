#pragma once

// The camera's motion detection pane, and the base of the sound detection pane and the
// recorder's motion pane: detection on or off, sensitivity, the alarm actions (linkage
// bits, one checkbox per entry of linkages()), snapshot and trigger intervals, the weekly
// plan and the detection areas. A camera keeps its motion settings in the grid record
// (NET_CFG_MOTION_DETECT) or, on models 4001..6000, in the rectangle record
// (NET_CFG_MOTION_DETECT1); beside it, bit 0 of the PC-alarm flag word
// (NET_CFG_PC_ALARM_FLAGS) is "PC Sound" for its motion alarms; models 6200..6203 have no
// such word. Every fetch reads the model first. Save writes only records a fetch read:
// nothing before, a value no item stands for written back as read, the word's other bits
// kept, linkage bits without a checkbox written as 0. The area editor opens as a sheet,
// one at a time, from the values in the controls; its record comes back by the editor's
// own kind and reaches the camera on the next Save. Main thread.

#include "admin/SettingViewController.h"
#include "core/TimePickerView/TimePickerView.h"
#include "settings/camera/editors/DetectionAreasEditWindowController.h"

#include "sdk/include/TarvexNetSDK.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QVector>

class MotionDetectViewController : public SettingViewController {
    Q_OBJECT
public:
    // One alarm action: its checkbox's title (localized) and its bit in the linkage mask;
    // the entry's index is its checkbox's tag.
    struct Linkage {
        QString name;
        int value = 0;
    };
    static constexpr int kLinkageBoxes = 5;
    // What each popup's tags stand for.
    static constexpr int kTriggerCodes = 11; // 5..15 seconds
    static constexpr int kTriggerBaseSeconds = 5;
    static constexpr int kSnapMin = 1;
    static constexpr int kSnapMax = 5;
    static constexpr int kRecordTimeMin = 30;
    static constexpr int kRecordTimeMax = 90;

    explicit MotionDetectViewController(const QString& nibName = QString(), QWidget* parent = nullptr);
    ~MotionDetectViewController() override;

    QString description() const override; // "MotionDetection_Title"
    std::uint64_t option() const override; // Refresh and Save
    void fetch() override;
    void push() override;

    // The record a camera of `model` keeps: the rectangle one on models 4001..6000.
    static bool usesRectangleRecord(int model) { return model >= 4001 && model <= 6000; }
    // Models without the PC-alarm flag word.
    static bool lacksPcAlarmWord(int model) { return model >= 6200 && model <= 6203; }
    // The model read by the last fetch (the ability of the device and chn()).
    int motionModel() const { return m_motionModel; }

    // ---- override points of the recorder's pane
    virtual QVector<Linkage> linkages() const;
    // The audio checkbox's title; a null text hides it.
    virtual QString audioAlarmTitle() const;
    virtual void fetchHsMotionConfig();
    virtual void fetchAmbaMotionConfig();
    virtual void pushHsDetectConfig();
    virtual void pushAmbaDetectConfig();
    virtual int recordTime() const { return m_recordTime; }
    virtual void setRecordTime(int seconds);
    bool isEnableSnap() const { return m_isEnableSnap; }
    bool isEnableRecord() const { return m_isEnableRecord; }
    void setIsEnableSnap(bool enable);
    void setIsEnableRecord(bool enable);

    // ---- records and controls
    const MotionDetectConfig& hsMotionDetectConfig() const { return m_hsMotionDetectConfig; }
    void setHsMotionDetectConfig(const MotionDetectConfig& config);
    const MotionDetectConfig1& ambaMotionDetectConfig() const { return m_ambaMotionDetectConfig; }
    void setAmbaMotionDetectConfig(const MotionDetectConfig1& config);
    MotionDetectConfig hsMotionDetectConfigFromUI() const;
    MotionDetectConfig1 ambaMotionDetectConfigFromUI() const;
    int recordTimeFromUI() const;
    void updateUIWithHsMotionDetectConfig();
    void updateUIWithAmbaMotionDetectConfig();
    int linkageFromUI() const;
    void updateLinkageUI(int mask);
    std::int32_t isEnablePCAudioAlarm() const { return m_isEnablePCAudioAlarm; }
    bool isEnableMotionDetect() const;
    void setIsEnableMotionDetect(bool enable);

    // ---- the area editor
    void editDetectionArea();
    // The editor for the record in use, from the controls' values; none for model 0.
    virtual DetectionAreasEditWindowController* daewc();
    // Takes the record the editor holds, by the editor's kind.
    virtual void onEditDone(const DetectionAreasEditWindowController& editor);
    DetectionAreasEditWindowController* detectionAreasEditWindowController() const;

    QCheckBox* enableBtn() const { return m_enableBtn; }
    QWidget* zone1() const { return m_zone1; }
    QComboBox* motionSensitivityBtn() const { return m_motionSensitivityBtn; }
    QComboBox* motionTriggerIntervalBtn() const { return m_motionTriggerIntervalBtn; }
    QComboBox* snapIntervalBtn() const { return m_snapIntervalBtn; }
    QComboBox* recordTimeBtn() const { return m_recordTimeBtn; }
    TimePickerView* motionSchedulesPicker() const { return m_motionSchedulesPicker; }
    QWidget* linkageView() const { return m_linkageView; }
    QCheckBox* audioAlarmBtn() const { return m_audioAlarmBtn; }
    QPushButton* editDetectionAreaBtn() const { return m_editDetectionAreaBtn; }
    // The linkage checkbox of tag `tag`, or none.
    QCheckBox* linkageBox(int tag) const;

protected:
    void loadView() override;
    void viewDidLoad() override;
    bool pushNeedsFetch() const override { return true; }

    // The record the pane uses now (the fixed variants answer one kind always).
    virtual bool usesRectangle() const { return usesRectangleRecord(m_motionModel); }
    // A grid or rectangle editor on the device's channel at `channelIndex` (none outside
    // the channel list), from the controls' values, as a sheet of the pane's window.
    DetectionAreasEditWindowController* makeEditor(bool rectangle, int channelIndex);
    // Stores a word read: the fixed variants keep it whole, this pane shows its bit 0.
    virtual void takePcAlarmWord(std::int32_t word);
    // The word Save writes.
    virtual std::int32_t pcAlarmWordFromUI() const;
    // Reads record `code` and the word (unless the model lacks it); stores both on success.
    template <typename Record> void fetchRecord(int code, bool readWord);
    template <typename Record> void pushRecord(int code, const Record& record, bool writeWord);
    // Whether the record of that kind and the word were read by a fetch.
    bool recordRead(bool rectangle) const { return rectangle ? m_ambaRead : m_hsRead; }
    void setMotionModel(int model) { m_motionModel = model; }
    // Save refused: the record it would write was never read.
    void refuseUnreadSave();
    // The fetch found no camera model on the channel (model <= 0): the alert
    // "KOV_Failed_Get_Settings" / "MotionDetect_NoipcORnosupportprivacymasking".
    virtual void noCameraOnChannel();
    // The linkage checkboxes titled or hidden, and the audio checkbox titled or hidden.
    void setLinkageView();
    void setAudioAlarmBtn();
    // Shows or hides the snapshot and record-time rows as isEnableSnap and isEnableRecord say.
    void layoutOptionalRows();
    void selectSensitivity(int tag);
    // The schedules in the picker.
    void showSchedules(const std::int64_t* schedules);
    void readSchedules(std::int64_t* schedules) const;

    std::int32_t m_isEnablePCAudioAlarm = 0;
    bool m_wordRead = false;

private:
    void editorEnded(int result);
    void closeEditor();

    MotionDetectConfig m_hsMotionDetectConfig {};
    MotionDetectConfig1 m_ambaMotionDetectConfig {};
    bool m_hsRead = false;
    bool m_ambaRead = false;
    int m_motionModel = 0;
    bool m_isEnableSnap = true;
    bool m_isEnableRecord = false;
    int m_recordTime = 0;
    QPointer<DetectionAreasEditWindowController> m_detectionAreasEditWindowController;
    QPointer<QCheckBox> m_enableBtn, m_audioAlarmBtn;
    QPointer<QWidget> m_zone1, m_linkageView, m_snapRow, m_recordRow;
    QPointer<QComboBox> m_motionSensitivityBtn, m_motionTriggerIntervalBtn, m_snapIntervalBtn,
        m_recordTimeBtn;
    QPointer<TimePickerView> m_motionSchedulesPicker;
    QPointer<QPushButton> m_editDetectionAreaBtn;
};
