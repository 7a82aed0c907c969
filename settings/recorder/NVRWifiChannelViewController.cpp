/*
 * Shows the recorder's Wi-Fi channel setting in a check box and a pop-up, and writes the user's
 * choice back. fetch turns the reply into a Read, and its second callable notes in
 * m_supportChannel whether the setting exists, then either fills the controls through
 * updateSubView or hides them. push works only while that flag is set and builds its record from
 * the controls. checkAction ties the pop-up's enabled state to the check box and has to run after
 * a click and after a read alike.
 */
#include "settings/recorder/NVRWifiChannelViewController.h"

#include "core/SLog/libSLog.h"
#include "platform/foundation/Localization.h"
#include "settings/camera/NetViewController.h"
#include "settings/recorder/RecorderConfig.h"

#include <QFormLayout>

namespace {

// The recorder's answer to a read of a setting it does not have.
constexpr int kNoSuchSetting = -1;

} // namespace

NVRWifiChannelViewController::NVRWifiChannelViewController(const QString& nibName, QWidget* parent)
    : SettingViewController(nibName, parent)
{
}

QString NVRWifiChannelViewController::description() const
{
    return KOVLocalizedString(QStringLiteral("NVRWifiChannel_Title"));
}

void NVRWifiChannelViewController::loadView()
{
    auto* form = NetViewController::paneForm(this);
    // The members are QPointers, which turn null once Qt deletes the widget, so the other methods
    // test each one before using it.
    m_enableTextLab = new QLabel(this);
    m_isEnableButton = new QCheckBox(this);
    form->addRow(m_enableTextLab, m_isEnableButton);
    m_channelTextLab = new QLabel(this);
    m_channelButton = new QComboBox(this);
    m_channelButton->setFixedWidth(NetViewController::kFieldWidth);
    form->addRow(m_channelTextLab, m_channelButton);
    m_textLab = new QLabel(this);
    m_textLab->setWordWrap(true);
    form->addRow(m_textLab);
    // QCheckBox::clicked comes from a user's click and not from setChecked, so code that sets the
    // box has to call checkAction itself.
    connect(m_isEnableButton, &QCheckBox::clicked, this, [this] { checkAction(); });
}

void NVRWifiChannelViewController::viewDidLoad()
{
    SettingViewController::viewDidLoad();
    setSubView();
}

void NVRWifiChannelViewController::setSubView()
{
    if (m_enableTextLab)
        m_enableTextLab->setText(KOVLocalizedString(QStringLiteral("NVRWifiChannel_Auto")));
    if (m_channelTextLab)
        m_channelTextLab->setText(KOVLocalizedString(QStringLiteral("NVRWifiChannel_Selection")));
    if (m_textLab)
        m_textLab->setText(KOVLocalizedString(QStringLiteral("NVRWifiChannel_Tip")));
    // The order fixes the mapping used for reading and writing: index 0 is channel 1, index 12 is
    // channel 13, and the last item, index 13, is "Other".
    QStringList titles;
    for (int channel = 1; channel <= kChannels; ++channel)
        titles.append(QString::number(channel));
    titles.append(KOVLocalizedString(QStringLiteral("NVRWifiChannel_Other")));
    setControlWithTitles(m_channelButton, titles);
}

void NVRWifiChannelViewController::checkAction()
{
    if (m_channelButton)
        m_channelButton->setEnabled(!wifiChannelEnable());
}

void NVRWifiChannelViewController::setControlsHidden(bool hidden)
{
    // The hint label is left out on purpose: it carries the failure message while the other
    // controls are hidden. The casts give the list one element type.
    for (QWidget* control : { static_cast<QWidget*>(m_enableTextLab), static_cast<QWidget*>(m_isEnableButton),
             static_cast<QWidget*>(m_channelTextLab), static_cast<QWidget*>(m_channelButton) }) {
        if (control)
            control->setHidden(hidden);
    }
}

void NVRWifiChannelViewController::updateSubView(const NvrWifiChannel& channel)
{
    if (m_channelButton) {
        // Channel 6 selects index 5. A number outside 1..13, such as 0 or 20, selects index
        // kChannels (13), the "Other" item.
        const bool listed = channel.channelNub >= 1 && channel.channelNub <= kChannels;
        m_channelButton->setCurrentIndex(listed ? channel.channelNub - 1 : kChannels);
    }
    if (m_isEnableButton)
        m_isEnableButton->setChecked(channel.isEnable != 0);
    checkAction();
    // An earlier read may have put the failure message into this label, so a good read restores
    // the hint and then shows the controls again.
    if (m_textLab)
        m_textLab->setText(KOVLocalizedString(QStringLiteral("NVRWifiChannel_Tip")));
    setControlsHidden(false);
}

void NVRWifiChannelViewController::fetch()
{
    fetchWith<Read>(
        [](const RequestContext& context) -> std::optional<Read> {
            const auto reply
                = RecorderConfig::exchange(context, NVR_CFG_WIFI_CHANNEL, RecorderConfig::kLongReply);
            // Any verdict but "done" and "no such setting" is a failed read.
            if (!reply || (reply->result() != 0 && reply->result() != kNoSuchSetting))
                return std::nullopt;
            // A verdict of -1 is passed on as a value instead of std::nullopt, so the next
            // callable can tell a recorder without the setting from a failed read.
            Read read { reply->result(), {} };
            read.channel.isEnable = reply->intValue(QStringLiteral("enable"));
            read.channel.channelNub = reply->intValue(QStringLiteral("channel"));
            return read;
        },
        [this](Read& read) {
            m_supportChannel = read.result == 0;
            if (m_supportChannel) {
                updateSubView(read.channel);
                return;
            }
            if (m_textLab)
                m_textLab->setText(KOVLocalizedString(QStringLiteral("KOV_Failed_Get_Settings")));
            setControlsHidden(true);
        });
}

void NVRWifiChannelViewController::push()
{
    // Nothing was read that could be written back.
    if (!m_supportChannel) {
        alert(KOVLocalizedString(QStringLiteral("KOV_Failed_Set_Settings")),
            KOVLocalizedString(QStringLiteral("KOV_Failed_Get_Settings")));
        return;
    }
    NvrWifiChannel channel {};
    channel.isEnable = wifiChannelEnable() ? 1 : 0;
    // Reverses the mapping of updateSubView: index 5 gives channel 6, and "Other" at index 13
    // gives 14, the same value as kOtherChannel. The number is sent even with automatic choice on,
    // taken from the disabled pop-up.
    channel.channelNub = m_channelButton ? m_channelButton->currentIndex() + 1 : kOtherChannel;
    SLog_Log(0, __FILE__, __LINE__, "isEnable = %d, chn = %d", channel.isEnable, channel.channelNub);
    // The record is captured by value, so the request itself touches no widget.
    pushWith<NvrWifiChannel>(
        [channel](const RequestContext& context) -> std::optional<NvrWifiChannel> {
            if (!RecorderConfig::set(context, NVR_CFG_WIFI_CHANNEL, channel))
                return std::nullopt;
            return channel;
        },
        {});
}
