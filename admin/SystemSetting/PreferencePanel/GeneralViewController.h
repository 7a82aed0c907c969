#pragma once

// The General scene of the preferences: the snapshot folder, the live view's page
// polling interval (5 to 3600 s), the stream choice of the video cells, and the
// start-up options (keep the layout, start at login, search the network, log in
// automatically). Done writes the basic section of the settings file and posts
// "basic setting did change notification" with the scene as its object; a polling
// interval out of range or a snapshot folder path the file cannot hold (over 255
// bytes) is refused with nothing saved, and a file that could not be written is
// reported with the scene kept. A stored stream choice outside the rows selects none
// and is kept unless the operator picks one. Main thread.

#include "admin/SystemSetting/PreferencePanel/FolderSettingViewController.h"
#include "core/settings/KOVBasicSetting.h"

#include <memory>

class QButtonGroup;
class QCheckBox;
class QLineEdit;

inline constexpr char kBasicSettingDidChangeNotification[] = "basic setting did change notification";

class GeneralViewController : public FolderSettingViewController {
    Q_OBJECT
public:
    // The polling interval's range in seconds, both ends valid.
    static constexpr int kMinPollTime = 5;
    static constexpr int kMaxPollTime = 3600;
    // Rows of the stream choice: 0 automatic (by cell size), 1 sub stream, 2 main stream.
    static constexpr int kStreamTypeCount = 3;

    explicit GeneralViewController(QObject* parent = nullptr);
    ~GeneralViewController() override;

    QString panelTitle() const override;
    void load() override;

    // Actions.
    void onBrowse() override;
    void done() override;

    // The settings as read by the last load.
    const KOVBasicSetting* basicSetting() const { return m_basicSetting.get(); }

    // The check boxes' values.
    bool saveLayout() const;
    void setSaveLayout(bool on);
    bool autoRun() const;
    void setAutoRun(bool on);
    bool autoSearch() const;
    void setAutoSearch(bool on);
    bool autoLogin() const;
    void setAutoLogin(bool on);

    // Outlets (built with the view).
    QLineEdit* capturePathName() const { return folderField(); }
    QLineEdit* pollTimeTF() const { return m_pollTimeTF; }
    QButtonGroup* wndStreamType() const { return m_wndStreamType; }

protected:
    void loadView(QWidget* view) override;

private:
    std::unique_ptr<KOVBasicSetting> m_basicSetting;
    QLineEdit* m_pollTimeTF = nullptr;
    QButtonGroup* m_wndStreamType = nullptr;
    QCheckBox* m_saveLayout = nullptr;
    QCheckBox* m_autoRun = nullptr;
    QCheckBox* m_autoSearch = nullptr;
    QCheckBox* m_autoLogin = nullptr;
};
