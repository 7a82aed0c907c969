#pragma once

// The Recording scene of the preferences: local recording on or off, the recording
// folder and loop recording. Browse stores the chosen folder at once in the user
// defaults ("bookmarkDataPath" and its bookmark under the path as key, which the
// shell resolves at the next start); Done writes the recording section of the
// settings file and posts "record setting did change notification", on which the
// recording control centre re-reads it. A folder path the settings file cannot hold
// (over 255 bytes) is refused, at Browse and at Done, with nothing stored; a file that
// could not be written is reported with the scene kept. Main thread.

#include "admin/SystemSetting/PreferencePanel/FolderSettingViewController.h"
#include "core/settings/KOVRecordSetting.h"

#include <cstdint>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;

class RecordSettingViewController : public FolderSettingViewController {
    Q_OBJECT
public:
    // The user default that holds the recording folder's path.
    static const QString kBookmarkDataPathKey;

    // Bytes free on the volume of a folder, -1 when it cannot be examined.
    using FreeBytesFunction = std::function<std::int64_t(const QString& folder)>;
    // Replaces how free space is measured (tests); empty: HostStatistics::freeBytes.
    static void setFreeBytesFunction(FreeBytesFunction function);

    explicit RecordSettingViewController(QObject* parent = nullptr);
    ~RecordSettingViewController() override;

    QString panelTitle() const override;
    void load() override;

    // Actions.
    void onBrowse() override;
    void done() override;

    const KOVRecordSetting* recordSetting() const { return m_recordSetting.get(); }

    // The check boxes' values.
    bool enableRecording() const;
    void setEnableRecording(bool on);
    bool cycleRecord() const;
    void setCycleRecord(bool on);

    // Outlets (built with the view).
    QLineEdit* recordingPathName() const { return folderField(); }
    QLabel* freeSpace() const { return m_freeSpace; }

protected:
    void loadView(QWidget* view) override;

private:
    std::unique_ptr<KOVRecordSetting> m_recordSetting;
    QCheckBox* m_enableRecording = nullptr;
    QCheckBox* m_cycleRecord = nullptr;
    QLabel* m_freeSpace = nullptr;
};
