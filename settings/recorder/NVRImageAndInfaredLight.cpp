/*
 * Shows and changes the picture values and the infrared mode of one recorder channel at a time.
 * Opening the pane finds the channels with a camera and reads the first; picking another channel
 * reads that one. A slider move, the defaults button or an infrared choice becomes a Write that
 * waits in m_pendingWrites, with one under way at a time, and a failed write for the channel still
 * shown leads to a new read. Notices from the recorder update the same controls. Replies and
 * notices may come after the operator has moved on, so they are compared with m_current before
 * they are shown.
 */
#include "settings/recorder/NVRImageAndInfaredLight.h"

#include "core/SLog/libSLog.h"
#include "core/model/CDevice.h"
#include "gateway/GatewayNotifications.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Localization.h"
#include "settings/recorder/RecorderConfig.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QSignalBlocker>

#include <cstring>

namespace {

constexpr int kControlWidth = 160;
constexpr int kSliderWidth = 240;

// The channel of a notice's payload copy; nothing for one shorter than its record.
template <typename Record> std::optional<Record> payloadOf(const Notification& notice, const QString& key)
{
    // A notice without this key gives an empty array, which the size check below refuses like any
    // short payload. A longer one is accepted and its tail ignored.
    const QByteArray bytes = notice.userInfo.value(key).toByteArray();
    if (bytes.size() < qsizetype(sizeof(Record)))
        return std::nullopt;
    Record record {};
    // Copied rather than cast: the array's bytes need not be aligned for Record, and the copy
    // outlives the notice.
    std::memcpy(&record, bytes.constData(), sizeof record);
    return record;
}

} // namespace

// What one read of a channel brought back: the parts asked for, each empty when it failed.
struct NVRImageAndInfaredLight::ChannelRead {
    // Stays -1 when the first read finds no channel with a camera among those it looks through.
    int channel = -1;
    // Tells a failed part from one nobody wanted: asked but empty disables the part's controls and
    // alerts, not asked leaves them alone.
    bool colorAsked = false;
    bool irAsked = false;
    std::optional<_COLOR_INFO_> color;
    std::optional<_IR_INFO_> ir;
    // Of the first read only: the channels with a camera.
    std::optional<std::uint32_t> validIPCList;
};

NVRImageAndInfaredLight::NVRImageAndInfaredLight(const QString& nibName, QWidget* parent)
    : SettingViewController(nibName, parent)
{
}

NVRImageAndInfaredLight::~NVRImageAndInfaredLight()
{
    // A block that a notice has already put on the main queue can outlive this reset. It holds a
    // QPointer, finds it null and does nothing.
    m_imageObserver.reset();
    m_infraredObserver.reset();
    // The queue runs what is queued on it before it goes; that may block on the device,
    // so it is let go on the global queue, never waited for here.
    if (m_queue)
        DispatchQueue::global().async([queue = std::move(m_queue)]() mutable { queue.reset(); });
}

QString NVRImageAndInfaredLight::description() const { return KOVLocalizedString(QStringLiteral("ImageIR")); }

void NVRImageAndInfaredLight::serailQueueInit()
{
    // Made once and then kept, so later calls change nothing. requestQueue relies on this before
    // it dereferences m_queue.
    if (!m_queue)
        m_queue = std::make_shared<DispatchQueue>(QLatin1String(kQueueLabel));
}

DispatchQueue& NVRImageAndInfaredLight::requestQueue()
{
    serailQueueInit();
    return *m_queue;
}

// ---------------------------------------------------------------------------------------------------
// Layout

void NVRImageAndInfaredLight::loadView()
{
    // Only builds and places the controls. Both combo boxes stay empty and the radio buttons
    // outside their group until viewDidLoad.
    auto* grid = new QGridLayout(this);
    int row = 0;
    const auto caption
        = [this](const char* key) { return new QLabel(KOVLocalizedString(QLatin1String(key)), this); };

    m_cbChannel = new QComboBox(this);
    m_cbChannel->setObjectName(QStringLiteral("cbChannel"));
    m_cbChannel->setFixedWidth(kControlWidth);
    grid->addWidget(caption(KOV_KEY("Channel")), row, 0);
    grid->addWidget(m_cbChannel, row++, 1);

    // Builds one row of caption, slider and value label and moves on to the next row. The control
    // and the label are handed back through the two references.
    const auto slider = [&](const char* key, const char* name, QPointer<QSlider>& control,
                            QPointer<QLabel>& value, void (NVRImageAndInfaredLight::*action)(int)) {
        control = new QSlider(Qt::Horizontal, this);
        control->setObjectName(QLatin1String(name));
        control->setRange(0, kSliderMaximum);
        control->setFixedWidth(kSliderWidth);
        value = new QLabel(QStringLiteral("0"), this);
        value->setMinimumWidth(30);
        grid->addWidget(caption(key), row, 0);
        grid->addWidget(control, row, 1);
        grid->addWidget(value, row++, 2);
        // From here on a change of the slider's value leads to a write, whether the operator or
        // code made it. That is why updateColor blocks the slider's signals.
        connect(control, &QSlider::valueChanged, this, action);
    };
    slider(KOV_KEY("ImageIR_Hue"), "hsHue", m_hsHue, m_hueValue, &NVRImageAndInfaredLight::onHueChange);
    slider(KOV_KEY("ImageIR_Brightness"), "hsBrightness", m_hsBrightness, m_brightnessValue,
        &NVRImageAndInfaredLight::onBrightnessChange);
    slider(KOV_KEY("ImageIR_Contrast"), "hsContrast", m_hsContrast, m_contrastValue,
        &NVRImageAndInfaredLight::onContrastChange);
    slider(KOV_KEY("ImageIR_Saturation"), "hsSaturation", m_hsSaturation, m_saturationValue,
        &NVRImageAndInfaredLight::onSaturationChange);
    slider(KOV_KEY("ImageIR_Sharpness"), "hsSharpness", m_hsSharpness, m_sharpnessValue,
        &NVRImageAndInfaredLight::onSharpnessChange);

    m_btnImageDefault = new QPushButton(KOVLocalizedString(QStringLiteral("ImageIR_Default")), this);
    m_btnImageDefault->setObjectName(QStringLiteral("btnImageDefault"));
    grid->addWidget(m_btnImageDefault, row++, 1, Qt::AlignLeft);
    connect(m_btnImageDefault, &QPushButton::clicked, this, [this] { defaultColor(); });

    m_cbMode = new QComboBox(this);
    m_cbMode->setObjectName(QStringLiteral("cbMode"));
    m_cbMode->setFixedWidth(kControlWidth);
    grid->addWidget(caption(KOV_KEY("ImageIR_Infrared")), row, 0);
    grid->addWidget(m_cbMode, row++, 1);

    auto* radios = new QHBoxLayout;
    m_radioOpen = new QRadioButton(KOVLocalizedString(QStringLiteral("ImageIR_LightOn")), this);
    m_radioOpen->setObjectName(QStringLiteral("radioOpen"));
    m_radioClose = new QRadioButton(KOVLocalizedString(QStringLiteral("ImageIR_LightOff")), this);
    m_radioClose->setObjectName(QStringLiteral("radioClose"));
    radios->addWidget(m_radioOpen);
    radios->addWidget(m_radioClose);
    radios->addStretch(1);
    grid->addLayout(radios, row++, 1);
    // Filled in viewDidLoad, where each button gets the id that IRSwitch later receives as its
    // tag.
    m_radios = new QButtonGroup(this);
    m_radios->setExclusive(true);

    grid->setColumnStretch(3, 1);
    grid->setRowStretch(row, 1);
}

void NVRImageAndInfaredLight::viewDidLoad()
{
    SettingViewController::viewDidLoad();
    m_validIPCList = 0;
    m_enable = 0;
    // Must be set before observeNotices, which copies it into both handlers; a later change would
    // not reach them.
    m_deviceId = device() ? device()->uniqueId : -1;
    observeNotices();

    m_radios->addButton(m_radioOpen, kRadioOpen);
    m_radios->addButton(m_radioClose, kRadioClose);
    // idClicked comes from a click, not from setChecked, so updateIRCtl can show a state from the
    // recorder without sending it back.
    connect(m_radios, &QButtonGroup::idClicked, this, [this](int tag) { IRSwitch(tag); });

    m_channelCount = device() ? device()->channelCount : 0;
    for (int i = 0; i < m_channelCount; ++i)
        m_cbChannel->addItem(channelTitle(i));
    // Without a device or with no channels the box stays empty and has no selection.
    m_cbChannel->setCurrentIndex(m_channelCount > 0 ? 0 : -1);
    // Provisional: the first read moves it to the first channel that has a camera.
    m_current = 0;
    // activated reports the operator's choice only. A setCurrentIndex from code does not emit it,
    // so showing a channel or a mode starts no read or write.
    connect(m_cbChannel, &QComboBox::activated, this, [this](int index) { channelChosen(index); });
    m_cbMode->addItem(KOVLocalizedString(QStringLiteral("autoMode")));
    m_cbMode->addItem(KOVLocalizedString(QStringLiteral("manualMode")));
    m_cbMode->setCurrentIndex(kAutoMode);
    connect(m_cbMode, &QComboBox::activated, this, [this](int index) { modeChosen(index); });
    // The box starts on automatic mode, where the on and off buttons have no use.
    enableSwitchVisble(false);

    // Comes last because it needs the channel count and the filled channel box.
    getColorAndInfraInfo();
}

QString NVRImageAndInfaredLight::channelTitle(int index) const
{
    // Channels count from 0 in the code and from 1 on screen: index 0 ends in "1".
    return QStringLiteral("%1%2").arg(KOVLocalizedString(QStringLiteral("channel"))).arg(index + 1);
}

// ---------------------------------------------------------------------------------------------------
// Notices

void NVRImageAndInfaredLight::observeNotices()
{
    // Copied so that the handlers, which run on the gateway's queue, need not read the pane's
    // members there.
    const int deviceId = m_deviceId;
    QPointer<NVRImageAndInfaredLight> self(this);
    // Delivered on the gateway's device queue: the payload is copied there, the controls
    // change on the main queue, for the channel shown then.
    m_imageObserver = NotificationObserver(
        GatewayNotifications::kNvrImageSettingChange, nullptr, [self, deviceId](const Notification& notice) {
            if (notice.userInfo.value(GatewayNotifications::kDeviceId).toInt() != deviceId)
                return;
            const auto image = payloadOf<NvrImageSetting>(notice, GatewayNotifications::kImageParam);
            if (!image)
                return;
            SLog_Log(0, __FILE__, __LINE__, "notification image %d %d %d %d %d %d", image->channel,
                image->brightness, image->contrast, image->hue, image->saturation, image->sharpness);
            // The pane and m_current are looked at inside this block, on the main queue, where the
            // operator's choice of channel is made too. Checked earlier, the channel could have
            // changed before the block ran.
            DispatchQueue::main().async([self, s = *image] {
                if (self && s.channel == self->m_current)
                    self->updateColor(s.hue, s.contrast, s.brightness, s.saturation, s.sharpness);
            });
        });
    m_infraredObserver = NotificationObserver(
        GatewayNotifications::kNvrInfraredLightChange, nullptr, [self, deviceId](const Notification& notice) {
            if (notice.userInfo.value(GatewayNotifications::kDeviceId).toInt() != deviceId)
                return;
            const auto state = payloadOf<NvrIRState>(notice, GatewayNotifications::kIRCutState);
            if (!state)
                return;
            SLog_Log(0, __FILE__, __LINE__, "notification ir %d %d %d", state->channel, state->mode,
                state->enable);
            // Same order as for the image notice: copy first, then compare the channel on the main
            // queue.
            DispatchQueue::main().async([self, s = *state] {
                if (self && s.channel == self->m_current)
                    self->updateIRCtl(s.mode, s.enable);
            });
        });
}

// ---------------------------------------------------------------------------------------------------
// Reading

void NVRImageAndInfaredLight::getColorAndInfraInfo()
{
    serailQueueInit();
    // Switches the channel box off as well, so no channel can be picked while this read is
    // deciding which one to show first.
    allCtlEnable(false);
    const int channelCount = m_channelCount;
    // Shared by the two functions below: the request fills it and the completion reads it. The
    // bool result itself carries nothing.
    auto read = std::make_shared<ChannelRead>();
    fetchWith<bool>(
        [read, channelCount](const RequestContext& context) -> std::optional<bool> {
            std::uint32_t valid = 0;
            for (std::int32_t i = 0; i < channelCount; ++i) {
                // A missing reply leaves out just this channel; the loop goes on with the others.
                const auto reply = RecorderConfig::getWith(context, NVR_CFG_CHANNEL_INFO, i);
                if (!reply || reply->intValue(QStringLiteral("isEnable")) == 0
                    || reply->intValue(QStringLiteral("status")) == 0)
                    continue;
                // Only a channel of this recorder counts.
                const int channel = reply->intValue(QStringLiteral("chnnl"));
                // The bit comes from the channel number in the reply, not from i: number 2 sets
                // the value 4. The limit of 32 keeps the shift inside the mask, as shifting by the
                // full width or more is undefined.
                if (channel >= 0 && channel < channelCount && channel < 32)
                    valid |= std::uint32_t(1) << channel;
            }
            read->validIPCList = valid;
            // The lowest set bit wins: a mask of 6 (binary 110) gives channel 1. A camera at
            // kFirstChannels or above is not opened by itself, but it stays in the mask and can be
            // picked in the box.
            for (int c = 0; c < kFirstChannels; ++c) {
                if (valid & (std::uint32_t(1) << c)) {
                    read->channel = c;
                    break;
                }
            }
            // No camera found still counts as success, so the completion runs and gives the
            // channel box back.
            if (read->channel < 0)
                return true;
            read->colorAsked = read->irAsked = true;
            const std::int32_t channel = read->channel;
            // Colour and infrared are read independently. If one fails its part stays empty and
            // the other is still shown.
            if (const auto color = RecorderConfig::getWith(context, NVR_CFG_COLOR, channel))
                read->color = _COLOR_INFO_ { color->intValue(QStringLiteral("hue")),
                    color->intValue(QStringLiteral("contrast")),
                    color->intValue(QStringLiteral("brightness")),
                    color->intValue(QStringLiteral("saturation")),
                    color->intValue(QStringLiteral("sharpness")) };
            if (const auto ir = RecorderConfig::getWith(context, NVR_CFG_IR, channel))
                read->ir = _IR_INFO_ { ir->intValue(QStringLiteral("isEnable")),
                    ir->intValue(QStringLiteral("mode")) };
            return true;
        },
        [this, read](bool&) {
            m_validIPCList = read->validIPCList.value_or(0);
            if (read->channel < 0) {
                m_cbChannel->setEnabled(true);
                return;
            }
            // Set before showChannelRead, which drops a read whose channel is not m_current.
            m_current = read->channel;
            m_cbChannel->setCurrentIndex(m_current);
            showChannelRead(*read);
        });
}

// Reads the parts asked for and reports success even if one fails, which leaves the verdict on
// each part to showChannelRead. After a failed colour write, for example, only the colour is asked
// for and the infrared controls are not touched.
void NVRImageAndInfaredLight::readChannel(int channel, bool color, bool infrared)
{
    auto read = std::make_shared<ChannelRead>();
    read->channel = channel;
    read->colorAsked = color;
    read->irAsked = infrared;
    fetchWith<bool>(
        [read](const RequestContext& context) -> std::optional<bool> {
            const std::int32_t channel = read->channel;
            if (read->colorAsked) {
                if (const auto c = RecorderConfig::getWith(context, NVR_CFG_COLOR, channel))
                    read->color = _COLOR_INFO_ { c->intValue(QStringLiteral("hue")),
                        c->intValue(QStringLiteral("contrast")), c->intValue(QStringLiteral("brightness")),
                        c->intValue(QStringLiteral("saturation")), c->intValue(QStringLiteral("sharpness")) };
            }
            if (read->irAsked) {
                if (const auto ir = RecorderConfig::getWith(context, NVR_CFG_IR, channel))
                    read->ir = _IR_INFO_ { ir->intValue(QStringLiteral("isEnable")),
                        ir->intValue(QStringLiteral("mode")) };
            }
            return true;
        },
        [this, read](bool&) { showChannelRead(*read); });
}

void NVRImageAndInfaredLight::showChannelRead(const ChannelRead& read)
{
    // The operator went on to another channel meanwhile: this one is not shown.
    if (read.channel != m_current)
        return;
    // Collected over both parts, so that two failures raise one alert.
    bool failed = false;
    if (read.colorAsked) {
        if (read.color) {
            m_colorInfo = *read.color;
            updateColor(m_colorInfo.hue, m_colorInfo.contrast, m_colorInfo.brightness, m_colorInfo.saturation,
                m_colorInfo.sharpness);
            allSliderEnable(true);
            m_btnImageDefault->setEnabled(true);
        } else {
            // No values of another channel are claimed for this one.
            allSliderEnable(false);
            m_btnImageDefault->setEnabled(false);
            for (QLabel* label : { m_hueValue.data(), m_brightnessValue.data(), m_contrastValue.data(),
                     m_saturationValue.data(), m_sharpnessValue.data() })
                label->clear();
            failed = true;
        }
    }
    if (read.irAsked) {
        if (read.ir) {
            // Kept as read, even if updateIRCtl then ignores the mode because it is neither
            // automatic nor manual.
            m_irInfo = *read.ir;
            IRCtlEnable(true);
            updateIRCtl(m_irInfo.mode, m_irInfo.enable);
        } else {
            IRCtlEnable(false);
            failed = true;
        }
    }
    // Has to follow the infrared part: IRCtlEnable(false) switches the channel box off too, and
    // without this line a failed infrared read would keep the operator from going to another
    // channel.
    m_cbChannel->setEnabled(true);
    if (failed)
        alert(KOVLocalizedString(QStringLiteral("KOV_Failed_Get_Settings")),
            KOVLocalizedString(QStringLiteral("KOV_TimeOut")));
}

int NVRImageAndInfaredLight::getFirstValidChannel() const
{
    // The same search as in the first read, done on the stored mask; -1 when none of these
    // channels has a camera.
    for (int c = 0; c < kFirstChannels; ++c) {
        if (isValidChannel(c))
            return c;
    }
    return -1;
}

bool NVRImageAndInfaredLight::isValidChannel(int channel) const
{
    // The range is tested before the shift, which would be undefined for a negative number or for
    // 32 and above. With a mask of 5, channels 0 and 2 are valid, while channel 1 gives 5 & 2 = 0.
    return channel >= 0 && channel < 32 && (m_validIPCList & (std::uint32_t(1) << channel)) != 0;
}

// ---------------------------------------------------------------------------------------------------
// Actions

void NVRImageAndInfaredLight::channelChosen(int index)
{
    // Set before the new read starts: from here on, late replies and notices for the previous
    // channel no longer reach the controls.
    m_current = index;
    // For a channel without a camera only the channel box comes back on; the other controls stay
    // disabled.
    allCtlEnable(false);
    if (isValidChannel(index))
        readChannel(index, true, true);
    else
        m_cbChannel->setEnabled(true);
}

void NVRImageAndInfaredLight::modeChosen(int index)
{
    enableSwitchVisble(index != kAutoMode);
    // The index in the box is also the mode value sent. The record has an enable field in either
    // mode, so the last known state goes along even with automatic mode.
    setIRSetting(index, m_enable);
}

void NVRImageAndInfaredLight::IRSwitch(int tag)
{
    // Remembered so that a later change of mode sends the same state.
    m_enable = tag == kRadioOpen ? 1 : 0;
    setIRSetting(m_cbMode->currentIndex(), m_enable);
}

// This handler and the four below ignore the new value they are given. sendColor reads all the
// sliders itself, and the item tells the recorder which one moved.
void NVRImageAndInfaredLight::onHueChange(int) { sendColor(NVR_COLOR_HUE); }

void NVRImageAndInfaredLight::onBrightnessChange(int) { sendColor(NVR_COLOR_BRIGHTNESS); }

void NVRImageAndInfaredLight::onContrastChange(int) { sendColor(NVR_COLOR_CONTRAST); }

void NVRImageAndInfaredLight::onSaturationChange(int) { sendColor(NVR_COLOR_SATURATION); }

void NVRImageAndInfaredLight::onSharpnessChange(int) { sendColor(NVR_COLOR_SHARPNESS); }

void NVRImageAndInfaredLight::sendColor(int item)
{
    Write write;
    write.code = NVR_CFG_COLOR;
    // The channel is fixed when the operator acts, so a write still waiting goes to its own
    // channel even after another one has been picked.
    write.color.channel = m_current;
    write.color.item = item;
    // For the defaults every value is kDefaultValue, whatever the sliders show. Nothing moves them
    // here: new positions reach them through updateColor.
    if (item == NVR_COLOR_DEFAULT) {
        write.color.hue = write.color.contrast = write.color.brightness = write.color.saturation
            = write.color.sharpness = kDefaultValue;
    } else {
        write.color.hue = m_hsHue->value();
        write.color.contrast = m_hsContrast->value();
        write.color.brightness = m_hsBrightness->value();
        write.color.saturation = m_hsSaturation->value();
        write.color.sharpness = m_hsSharpness->value();
    }
    queueWrite(write);
}

void NVRImageAndInfaredLight::defaultColor() { sendColor(NVR_COLOR_DEFAULT); }

void NVRImageAndInfaredLight::setIRSetting(int mode, int enable)
{
    // Turns off the mode box, the radio buttons and the channel box until the answer comes;
    // writeAnswered turns them back on.
    IRCtlEnable(false);
    Write write;
    write.code = NVR_CFG_IR;
    write.ir = NvrIRSet { m_current, mode, enable };
    SLog_Log(0, __FILE__, __LINE__, "setIRSetting ch=%d mode=%d enable=%d", m_current, mode, enable);
    queueWrite(write);
}

// ---------------------------------------------------------------------------------------------------
// Writing: one at a time, the latest of a kind, channel and colour item replacing one still waiting

void NVRImageAndInfaredLight::queueWrite(const Write& write)
{
    // The replaced write leaves its place: the later one goes last, after the writes asked for
    // in between (a slider moved after the defaults keeps its value).
    std::erase_if(m_pendingWrites, [&write](const Write& waiting) { return waiting.replacedBy(write); });
    // If hue and brightness are waiting and hue is moved again, the queue becomes brightness, hue.
    // A long drag therefore leaves at most one waiting write for its channel and item. The write
    // already under way has left the queue and is not replaced.
    m_pendingWrites.push_back(write);
    sendNextWrite();
}

void NVRImageAndInfaredLight::sendNextWrite()
{
    // Called after each new write and after each answer. While one is under way the call does
    // nothing, and writeAnswered makes the next one.
    if (m_writing || m_pendingWrites.empty())
        return;
    // A copy, because pop_front destroys the element; the functions below take their own copies in
    // turn.
    const Write write = m_pendingWrites.front();
    m_pendingWrites.pop_front();
    // Both the success and the failure function must end in writeAnswered, which clears this flag.
    // A path without it would leave the remaining writes waiting for good.
    m_writing = true;
    pushWith<Write>(
        [write](const RequestContext& context) -> std::optional<Write> {
            // queueWrite is given only two codes, so whatever is not colour is infrared.
            const bool ok = write.code == NVR_CFG_COLOR
                ? RecorderConfig::set(context, NVR_CFG_COLOR, write.color).has_value()
                : RecorderConfig::set(context, NVR_CFG_IR, write.ir).has_value();
            if (write.code == NVR_CFG_COLOR)
                SLog_Log(0, __FILE__, __LINE__, "update color rst = %d %d %d %d %d %d channel=%d", int(ok),
                    write.color.hue, write.color.contrast, write.color.brightness, write.color.saturation,
                    write.color.sharpness, write.color.channel);
            else
                SLog_Log(0, __FILE__, __LINE__, "setIRSetting result = %d", int(ok));
            // An empty result leads to the failure function, which gets no record and so carries
            // its own copy of the write.
            return ok ? std::optional<Write>(write) : std::nullopt;
        },
        [this](Write& done) { writeAnswered(done, true); }, [this, write] { writeAnswered(write, false); });
}

void NVRImageAndInfaredLight::writeAnswered(const Write& write, bool ok)
{
    // Cleared first, or sendNextWrite at the end would return at once.
    m_writing = false;
    const bool infrared = write.code == NVR_CFG_IR;
    // If the operator has gone to another channel, the controls now belong to that one and this
    // answer must not change them.
    const bool shown = write.channel() == m_current;
    if (infrared && shown)
        IRCtlEnable(true);
    // The alert also comes for a channel no longer shown; the new read is made only for the one on
    // screen, and only for the kind of value that failed.
    if (!ok) {
        alert(KOVLocalizedString(QStringLiteral("KOV_Failed_Set_Settings")),
            KOVLocalizedString(QStringLiteral("KOV_TimeOut")));
        // What the recorder holds now, in place of what the operator chose.
        if (shown && isValidChannel(write.channel()))
            readChannel(write.channel(), !infrared, infrared);
    }
    // Reached after a failure too, so a refused write does not hold up those behind it.
    sendNextWrite();
}

// ---------------------------------------------------------------------------------------------------
// Control helpers

void NVRImageAndInfaredLight::updateColor(
    int hue, int contrast, int brightness, int saturation, int sharpness)
{
    const auto show = [](QSlider* slider, QLabel* label, int value) {
        if (slider) {
            // Showing a value is no operator's change: nothing is sent.
            const QSignalBlocker quiet(slider);
            // The slider limits the value to 0 .. kSliderMaximum, while the label below shows the
            // number exactly as it was given.
            slider->setValue(value);
        }
        if (label)
            label->setText(QString::number(value));
    };
    show(m_hsHue, m_hueValue, hue);
    show(m_hsContrast, m_contrastValue, contrast);
    show(m_hsBrightness, m_brightnessValue, brightness);
    show(m_hsSaturation, m_saturationValue, saturation);
    show(m_hsSharpness, m_sharpnessValue, sharpness);
}

void NVRImageAndInfaredLight::updateIRCtl(int mode, int enable)
{
    // An unknown mode is dropped whole: the box, the radio buttons and m_enable keep what they
    // had.
    if (mode != kAutoMode && mode != kManualMode)
        return;
    m_cbMode->setCurrentIndex(mode);
    if (mode == kManualMode) {
        enableSwitchVisble(true);
        // Kept in step with the recorder, so that the next choice of mode sends this state. In
        // automatic mode the earlier value is left as it is.
        m_enable = enable;
        (enable != 0 ? m_radioOpen : m_radioClose)->setChecked(true);
    } else {
        enableSwitchVisble(false);
    }
}

void NVRImageAndInfaredLight::enableSwitchVisble(bool visible)
{
    // Visibility is separate from being enabled: allCtlEnable and IRCtlEnable also reach hidden
    // buttons, which are then in the right state when manual mode shows them.
    m_radioOpen->setVisible(visible);
    m_radioClose->setVisible(visible);
}

void NVRImageAndInfaredLight::allCtlEnable(bool enable)
{
    // The mode box goes with the rest: a channel without a camera takes no mode.
    for (QWidget* control : { static_cast<QWidget*>(m_cbChannel), static_cast<QWidget*>(m_cbMode),
             static_cast<QWidget*>(m_radioOpen), static_cast<QWidget*>(m_radioClose),
             static_cast<QWidget*>(m_btnImageDefault) })
        control->setEnabled(enable);
    // Callers use this to switch everything off before a read; showChannelRead then switches on
    // only the parts that arrived.
    allSliderEnable(enable);
}

void NVRImageAndInfaredLight::IRCtlEnable(bool enable)
{
    // The channel box is in this list, so whoever disables the infrared controls and still needs
    // the box must enable it again afterwards, as showChannelRead does.
    for (QWidget* control : { static_cast<QWidget*>(m_cbMode), static_cast<QWidget*>(m_cbChannel),
             static_cast<QWidget*>(m_radioOpen), static_cast<QWidget*>(m_radioClose) })
        control->setEnabled(enable);
}

void NVRImageAndInfaredLight::allSliderEnable(bool enable)
{
    // The defaults button is not among these; showChannelRead switches it together with the
    // sliders.
    for (QSlider* slider : { m_hsHue.data(), m_hsBrightness.data(), m_hsContrast.data(),
             m_hsSaturation.data(), m_hsSharpness.data() })
        slider->setEnabled(enable);
}
