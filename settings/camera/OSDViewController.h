#pragma once

// The camera's on-screen display pane and the base of the privacy-zone pane and the
// recorder's OSD pane: an OSD zone (time stamp, device name and, on a recorder, the
// channel name) and a privacy zone (mask on or off and the mask editor). Two hooks
// choose the zones a pane shows; this pane shows the OSD zone and reads and writes
// NET_CFG_OSD ({ time stamp, name, 0, 0, 0 }). The privacy-mask editor opens as a sheet,
// one at a time; whatever way it ends, its masks become the pane's, sent on the next
// Save. An editor still open when the pane goes is closed and released. Save writes
// nothing before a read succeeded. Main thread.

#include "admin/SettingViewController.h"

#include "sdk/include/TarvexNetSDK.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

class PrivacyCoverEditWindowController;

class OSDViewController : public SettingViewController {
    Q_OBJECT
public:
    // Item indexes of the three on/off pop-ups (the record's values).
    static constexpr int kOff = 0;
    static constexpr int kOn = 1;
    static constexpr int kZoneWidth = 420;
    static constexpr int kOsdZoneHeight = 120;
    static constexpr int kPrivacyZoneHeight = 80;

    explicit OSDViewController(const QString& nibName = QString(), QWidget* parent = nullptr);
    ~OSDViewController() override;

    QString description() const override; // "OSD_OSD"
    std::uint64_t option() const override; // Refresh and Save
    void fetch() override;
    void push() override;

    // The zones this pane shows (the recorder's pane shows both).
    virtual bool enableOSD() const { return true; }
    virtual bool enablePrivacyCover() const { return false; }
    // Hides the zones the hooks withhold; the privacy zone alone takes the OSD zone's place.
    void setupZones();

    const OSDConfigMsg& osdConfigMsg() const { return m_osdConfigMsg; }
    void setOsdConfigMsg(const OSDConfigMsg& msg);
    void updateOsdConfigMsgUI();
    // The stored record with the controls' values; a name that is not ASCII is not
    // taken, a longer one is cut to 63 characters.
    OSDConfigMsg osdConfigMsgFromUI() const;

    std::int32_t osdMaskEnable() const { return m_osdMaskEnable; }
    void setOsdMaskEnable(std::int32_t enable);
    std::int32_t osdMaskEnableFromUI() const;
    const OsdMaskArea& osdMaskArea() const { return m_osdMaskArea; }
    void setOsdMaskArea(const OsdMaskArea& area) { m_osdMaskArea = area; }
    void updatePrivacyCoverUI();
    void selectPrivacyCoverOption();
    // Opens the privacy-mask editor for the channel at chn(); nothing while one is open.
    void editPrivacyCoverArea();
    PrivacyCoverEditWindowController* pcewc() const;

    QWidget* zone1() const { return m_zone1; }
    QWidget* zone2() const { return m_zone2; }
    QLabel* chnNameLabel() const { return m_chnNameLabel; }
    QLineEdit* chnNameTF() const { return m_chnNameTF; }
    QComboBox* timeStampEnableBtn() const { return m_timeStampEnableBtn; }
    QComboBox* deviceNameEnableBtn() const { return m_deviceNameEnableBtn; }
    QComboBox* osdMaskEnableBtn() const { return m_osdMaskEnableBtn; }
    QPushButton* privacyCoverEditBtn() const { return m_privacyCoverEditBtn; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    bool pushNeedsFetch() const override { return true; }

private:
    void editorEnded();
    void closeEditor();

    OSDConfigMsg m_osdConfigMsg {};
    std::int32_t m_osdMaskEnable = 0;
    OsdMaskArea m_osdMaskArea {};
    QPointer<PrivacyCoverEditWindowController> m_pcewc;
    QPointer<QWidget> m_zone1, m_zone2;
    QPointer<QLabel> m_chnNameLabel;
    QPointer<QLineEdit> m_chnNameTF;
    QPointer<QComboBox> m_timeStampEnableBtn, m_deviceNameEnableBtn, m_osdMaskEnableBtn;
    QPointer<QPushButton> m_privacyCoverEditBtn;
};
