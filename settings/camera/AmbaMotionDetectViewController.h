#pragma once

// The motion pane fixed to the rectangle record: codes NET_CFG_MOTION_DETECT1 and then
// NET_CFG_PC_ALARM_FLAGS, both always, without an ability read; the word is kept whole
// and written back as read; the rectangle editor opens on the device's first channel.
// Main thread.

#include "settings/camera/MotionDetectViewController.h"

class AmbaMotionDetectViewController : public MotionDetectViewController {
    Q_OBJECT
public:
    explicit AmbaMotionDetectViewController(const QString& nibName = QString(), QWidget* parent = nullptr);

    void fetch() override;
    void push() override;
    DetectionAreasEditWindowController* daewc() override;
    QString audioAlarmTitle() const override { return {}; }

protected:
    bool usesRectangle() const override { return true; }
    void takePcAlarmWord(std::int32_t word) override { m_isEnablePCAudioAlarm = word; }
    std::int32_t pcAlarmWordFromUI() const override { return m_isEnablePCAudioAlarm; }
};
