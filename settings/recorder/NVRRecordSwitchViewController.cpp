#include "settings/recorder/NVRRecordSwitchViewController.h"

#include "core/SLog/libSLog.h"
#include "platform/foundation/Localization.h"
#include "sdk/include/TarvexNetSDK.h"
#include "settings/camera/NetViewController.h"
#include "settings/recorder/RecorderConfig.h"

#include <QFormLayout>

NVRRecordSwitchViewController::NVRRecordSwitchViewController(const QString& nibName, QWidget* parent)
    : SettingViewController(nibName, parent)
{
}

QString NVRRecordSwitchViewController::description() const
{
    return KOVLocalizedString(QStringLiteral("NVRRecordSwitch_Title"));
}

void NVRRecordSwitchViewController::loadView()
{
    auto* form = NetViewController::paneForm(this);
    m_nvrRecordLab = new QLabel(this);
    m_nvrRecordButton = new QComboBox(this);
    m_nvrRecordButton->setFixedWidth(NetViewController::kFieldWidth);
    form->addRow(m_nvrRecordLab, m_nvrRecordButton);
}

void NVRRecordSwitchViewController::viewDidLoad()
{
    SettingViewController::viewDidLoad();
    SLog_Log(0, __FILE__, __LINE__, "nvr recordswitch viewDidLoad");
    setSubView();
}

void NVRRecordSwitchViewController::setSubView()
{
    if (m_nvrRecordLab)
        m_nvrRecordLab->setText(KOVLocalizedString(QStringLiteral("NVRRecordSwitch_RecordLab")));
    setControlWithTitles(m_nvrRecordButton,
        { KOVLocalizedString(QStringLiteral("KOV_No")), KOVLocalizedString(QStringLiteral("KOV_Yes")) });
}

void NVRRecordSwitchViewController::showEnable(int isEnable)
{
    if (m_nvrRecordButton)
        m_nvrRecordButton->setCurrentIndex(isEnable != 0 ? 1 : 0);
}

void NVRRecordSwitchViewController::fetch()
{
    SLog_Log(0, __FILE__, __LINE__, "nvr record fetch");
    fetchWith<NvrRecordSwitch>(
        [](const RequestContext& context) -> std::optional<NvrRecordSwitch> {
            const auto reply
                = RecorderConfig::get(context, NVR_CFG_RECORD_SWITCH, RecorderConfig::kLongReply);
            // A reply without the switch says nothing about it: not "off".
            if (!reply || !reply->contains(QStringLiteral("Enable")))
                return std::nullopt;
            return NvrRecordSwitch { reply->intValue(QStringLiteral("Enable")) };
        },
        [this](NvrRecordSwitch& read) { showEnable(read.isEnable); });
}

void NVRRecordSwitchViewController::push()
{
    SLog_Log(0, __FILE__, __LINE__, "nvr record push");
    const NvrRecordSwitch recordSwitch { m_nvrRecordButton && m_nvrRecordButton->currentIndex() != 0 ? 1
                                                                                                     : 0 };
    pushWith<NvrRecordSwitch>(
        [recordSwitch](const RequestContext& context) -> std::optional<NvrRecordSwitch> {
            if (!RecorderConfig::set(context, NVR_CFG_RECORD_SWITCH, recordSwitch))
                return std::nullopt;
            return recordSwitch;
        },
        {});
}
