#include "settings/recorder/NVRPTZSpeedViewController.h"

#include "core/model/CDevice.h"
#include "platform/dispatch/DispatchQueue.h"
#include "settings/recorder/RecorderConfig.h"

NVRPTZSpeedViewController::NVRPTZSpeedViewController(const QString& nibName, QWidget* parent)
    : PTZSpeedViewController(nibName, parent)
{
}

void NVRPTZSpeedViewController::loadView()
{
    PTZSpeedViewController::loadView();
    // The layout's channel controls are the pane's channel pop-up; a recorder channel has
    // no focus setting, so the layout has none to show.
    setChnLabel(channelLab());
    setChnBtn(channelButton());
    displayAutoFocus(false);
}

void NVRPTZSpeedViewController::viewDidLoad()
{
    PTZSpeedViewController::viewDidLoad();
    const bool channels = device() && device()->channelCount >= 2;
    channelLab()->setVisible(channels);
    channelButton()->setVisible(channels);
}

DispatchQueue& NVRPTZSpeedViewController::requestQueue() { return DispatchQueue::global(); }

std::optional<NvrPtzSpeedSet> NVRPTZSpeedViewController::nvrSpeedFromUI() const
{
    const int speed = ptzSpeedFromUI();
    if (speed < 0 || speed >= kSpeeds)
        return std::nullopt;
    return NvrPtzSpeedSet { speed, m_channel.shown() };
}

void NVRPTZSpeedViewController::fetch()
{
    struct Reading {
        int channel = 0;
        int speed = 0;
    };
    const int channel = chn();
    fetchWith<Reading>(
        [channel](const RequestContext& context) -> std::optional<Reading> {
            const std::int32_t input = channel;
            const auto reply = RecorderConfig::getWith(context, NVR_CFG_PTZ_SPEED, input);
            if (!reply)
                return std::nullopt;
            return Reading { channel, reply->intValue(QStringLiteral("ptzSpeed")) };
        },
        [this](Reading& reading) {
            m_channel.setShown(reading.channel);
            setSpeed(reading.speed);
        },
        [this] {
            m_channel.restore(*this);
            alert(QString::fromUtf8(kReadFailed), QString());
        });
}

void NVRPTZSpeedViewController::push()
{
    const std::optional<NvrPtzSpeedSet> record = nvrSpeedFromUI();
    // No speed selected (the recorder's lies outside the list): nothing to send, and
    // nothing saved.
    if (!record) {
        alert(QString::fromUtf8(kSaveFailed), QString());
        return;
    }
    pushWith<bool>(
        [write = *record](const RequestContext& context) -> std::optional<bool> {
            if (!RecorderConfig::set(context, NVR_CFG_PTZ_SPEED, write))
                return std::nullopt;
            return true;
        },
        [this, speed = record->speed](bool&) { setSpeed(speed); },
        [this] { alert(QString::fromUtf8(kSaveFailed), QString()); });
}
