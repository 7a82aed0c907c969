#pragma once

// The [RECORD_DISK] section of the settings file as an object: whether local
// recording is on, its folder and loop recording. Never shared: each user makes
// its own from the file, and writes the whole section back with archive().
// Used by one thread at a time.

#include <QString>

class KOVRecordSetting {
public:
    // Stores the path and reads the section at once (defaults for missing keys).
    explicit KOVRecordSetting(const QString& path);

    // Reads the section again into the properties.
    void unAchive();
    // Writes every key of the section; false when a key could not be written
    // (the others are written all the same).
    bool archive() const;

    static QString defaultVideoPathName(); // the user's Movies (Videos) folder

    QString path() const { return m_path; }
    void setPath(const QString& path) { m_path = path; }
    int enable() const { return m_enable; }
    void setEnable(int enable) { m_enable = enable; }
    QString recordingPathName() const { return m_recordingPathName; }
    void setRecordingPathName(const QString& name) { m_recordingPathName = name; }
    int recordingRestrict() const { return m_recordingRestrict; }
    void setRecordingRestrict(int value) { m_recordingRestrict = value; }
    int recordingSize() const { return m_recordingSize; }
    void setRecordingSize(int value) { m_recordingSize = value; }
    int recordingTime() const { return m_recordingTime; }
    void setRecordingTime(int value) { m_recordingTime = value; }
    int diskCount() const { return m_diskCount; }
    void setDiskCount(int value) { m_diskCount = value; }
    int alarmRecordTimerInterval() const { return m_alarmRecordTimerInterval; }
    void setAlarmRecordTimerInterval(int value) { m_alarmRecordTimerInterval = value; }
    bool enableLoopRecord() const { return m_enableLoopRecord; }
    void setEnableLoopRecord(bool enable) { m_enableLoopRecord = enable; }
    int loopRecordDeleteFileSize() const { return m_loopRecordDeleteFileSize; } // MiB
    void setLoopRecordDeleteFileSize(int mebibytes) { m_loopRecordDeleteFileSize = mebibytes; }

private:
    QString m_path;
    int m_enable = 1;
    QString m_recordingPathName;
    int m_recordingRestrict = 0;
    int m_recordingSize = 64;
    int m_recordingTime = 5;
    int m_diskCount = 1;
    int m_alarmRecordTimerInterval = 120;
    bool m_enableLoopRecord = false;
    int m_loopRecordDeleteFileSize = 500;
};
