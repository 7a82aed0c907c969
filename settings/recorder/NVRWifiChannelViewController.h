#pragma once

// The recorder's Wi-Fi channel pane: automatic choice or a fixed radio channel 1..13
// ("Other" writes 14), read and written as NvrWifiChannel with NVR_CFG_WIFI_CHANNEL.
// A recorder that answers the read with -1 lacks the setting: the pane says so in its
// hint and hides its controls. Main thread.

#include "admin/SettingViewController.h"
#include "sdk/include/TarvexNetSDK.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>

class NVRWifiChannelViewController : public SettingViewController {
    Q_OBJECT
public:
    // The channel items "1".."13", then "Other".
    static constexpr int kChannels = 13;
    static constexpr int kOtherChannel = 14;

    explicit NVRWifiChannelViewController(const QString& nibName = QString(), QWidget* parent = nullptr);

    QString description() const override; // "NVRWifiChannel_Title"
    std::uint64_t option() const override { return SVCOptionRefresh | SVCOptionSave; }
    void fetch() override;
    void push() override;
    // The check box's action: the channel pop-up is usable only without automatic choice.
    void checkAction();

    bool wifiChannelEnable() const { return m_isEnableButton && m_isEnableButton->isChecked(); }
    bool supportChannel() const { return m_supportChannel; }

    QLabel* enableTextLab() const { return m_enableTextLab; }
    QCheckBox* isEnableButton() const { return m_isEnableButton; }
    QLabel* channelTextLab() const { return m_channelTextLab; }
    QComboBox* channelButton() const { return m_channelButton; }
    QLabel* textLab() const { return m_textLab; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    bool pushNeedsFetch() const override { return true; }

private:
    // What a read brought: the recorder's verdict and, with 0, its record.
    struct Read {
        int result = 0;
        NvrWifiChannel channel {};
    };

    void setSubView();
    void updateSubView(const NvrWifiChannel& channel);
    void setControlsHidden(bool hidden);

    bool m_supportChannel = false;
    QPointer<QLabel> m_enableTextLab;
    QPointer<QCheckBox> m_isEnableButton;
    QPointer<QLabel> m_channelTextLab;
    QPointer<QComboBox> m_channelButton;
    QPointer<QLabel> m_textLab;
};
