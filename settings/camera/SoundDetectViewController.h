#pragma once

// The camera's sound detection pane, on the motion pane's controls without the area
// button: sound detection on or off, sensitivity, alarm actions, snapshot and trigger
// intervals and the weekly plan (NET_CFG_AUDIO_ALARM), and bit 1 of the PC-alarm flag
// word, "PC Sound" for the camera's sound alarms, read as an XML reply and written as a
// plain word (NET_CFG_PC_ALARM_FLAGS_XML); models 6200..6203 have no such word. The word
// is written only as a read found it, with bit 1 from the checkbox: after a reply that
// does not parse or refuses (no alert), Save writes the sound record alone. Main thread.

#include "settings/camera/MotionDetectViewController.h"

#include <QByteArray>

class SoundDetectViewController : public MotionDetectViewController {
    Q_OBJECT
public:
    explicit SoundDetectViewController(const QString& nibName = QString(), QWidget* parent = nullptr);

    QString description() const override; // "Sound Detection"
    void fetch() override;
    void push() override;

    const tagAudioAlarmSetting& soundDetectConfig() const { return m_tvxAudioAlarmSetting; }
    void updateUIWithSoundDetectConfig();
    // The stored record with the controls' values.
    tagAudioAlarmSetting SoundDetectConfigFromUI() const;
    // Takes the word from the last code-108 reply when it parses and its "result" is 0.
    void updatePcAlarm();
    std::int32_t isEnablePCAudioAlarmSound() const { return m_isEnablePCAudioAlarmSound; }

protected:
    void viewDidLoad() override;

private:
    tagAudioAlarmSetting m_tvxAudioAlarmSetting {};
    QByteArray m_cgiBuffer; // the text of the last code-108 reply
    std::int32_t m_isEnablePCAudioAlarmSound = 0;
    bool m_soundWordRead = false;
};
