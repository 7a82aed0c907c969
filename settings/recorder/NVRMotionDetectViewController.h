#pragma once

// The recorder's motion detection pane: the camera motion pane's controls, model rules,
// linkage handling and area editor for the camera on one recorder channel (the channel
// pop-up), read and written with the recorder's XML codes: the grid record with
// NVR_CFG_MOTION_DETECT, the rectangle record (models 4001..6000) with
// NVR_CFG_MOTION_DETECT1, each with the camera's buzzer ("IPC Buzzer") and the alarm
// recording length beside it. Reads and writes need the recorder's "result" 0. The
// recorder's own alarm actions (untitled, e-mail, FTP, record, buzzer) are the linkage
// boxes; other bits are written as 0. A read of another channel that fails or finds no
// camera goes back to the channel shown. Main thread.

#include "settings/camera/MotionDetectViewController.h"
#include "settings/recorder/RecorderChannel.h"
#include "settings/recorder/RecorderReply.h"

class NVRMotionDetectViewController : public MotionDetectViewController {
    Q_OBJECT
public:
    explicit NVRMotionDetectViewController(const QString& nibName = QString(), QWidget* parent = nullptr);

    QVector<Linkage> linkages() const override;
    QString audioAlarmTitle() const override; // "IPC Buzzer"
    void fetchHsMotionConfig() override;
    void fetchAmbaMotionConfig() override;
    void pushHsDetectConfig() override;
    void pushAmbaDetectConfig() override;

    // The records of a reply that passed (zero-filled, absent elements 0).
    static MotionDetectConfig gridFromReply(const RecorderReply& reply);
    static MotionDetectConfig1 rectanglesFromReply(const RecorderReply& reply);

protected:
    void loadView() override;
    void viewDidLoad() override;
    void noCameraOnChannel() override;

private:
    template <typename Record> struct Reading;
    template <typename Record> void fetchMotion(int code);
    template <typename Write> void pushMotion(int code, Write request);
    void readFailed();

    RecorderChannel m_channel;
    int m_shownModel = 0; // the model of the camera on the channel shown
};
