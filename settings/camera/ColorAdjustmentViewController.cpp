/*
 * Shows a camera's image settings and sends each change as the operator makes it. Reads and change
 * notices store a record through the set...() methods, which then refresh the controls. Operator
 * actions go the other way, through writeLive() to the CameraLiveWriter, and leave the stored
 * records alone. Those records are therefore what the controls return to when a write fails.
 */
#include "settings/camera/ColorAdjustmentViewController.h"

#include "core/model/CDevice.h"
#include "platform/foundation/Localization.h"
#include "settings/camera/CameraConfig.h"
#include "settings/camera/CameraLiveWriter.h"
#include "settings/camera/CameraNotice.h"

#include <QGridLayout>

namespace {

// The set codes of the tags 0..5.
constexpr int kColorCodes[] = { NET_CFG_HUE, NET_CFG_BRIGHTNESS, NET_CFG_CONTRAST, NET_CFG_SATURATION,
    NET_CFG_SHARPNESS, NET_CFG_IMAGE_DEFAULT };
// Indexed by tag like kColorCodes, but without an entry for the defaults tag, which has a button
// instead of a slider. The order must stay in step with the tags and with values[] in
// updateImageParamUI().
const char* const kColorCaptions[] = { KOV_KEY("ColorAdjustment_Hue"), KOV_KEY("ColorAdjustment_Brightness"),
    KOV_KEY("ColorAdjustment_Contrast"), KOV_KEY("ColorAdjustment_Saturation"),
    KOV_KEY("ColorAdjustment_Sharpness") };
// The power-frequency items: the caption and the device's frequency code.
struct FrequencyItem {
    const char* key;
    // Stored as the combo item's data, so selection and lookup go by this code and not by the
    // item's position.
    int freq;
};
constexpr FrequencyItem kFrequencies[]
    = { { KOV_KEY("ColorAdjustment_50Hz"), 0 }, { KOV_KEY("ColorAdjustment_60Hz"), 1 } };

// What one read brings.
struct ImageRecords {
    ImageParam image {};
    PowerFrequency frequency {};
    MirrorFlipConfig mirrorFlip {};
};

} // namespace

ColorAdjustmentViewController::ColorAdjustmentViewController(const QString& nibName, QWidget* parent)
    : SettingViewController(nibName, parent)
    , m_writer(std::make_unique<CameraLiveWriter>(QStringLiteral("ipc.queue.image"), this))
{
    // With a stored hue of 50, a drag to 70 whose write fails puts the slider back to 50. All
    // three groups are refreshed because the handler isn't told which code failed.
    m_writer->setFailureHandlers(
        [this] {
            updateImageParamUI();
            updateMirrorAndFlipUI();
            updatePowerFrequencyUI();
        },
        [this] {
            alert(KOVLocalizedString(QStringLiteral("KOV_Failed_Set_Settings")),
                KOVLocalizedString(QStringLiteral("KOV_TimeOut")));
        });
}

ColorAdjustmentViewController::~ColorAdjustmentViewController()
{
    // No notice is handled while the pane goes.
    m_observers.clear();
}

QString ColorAdjustmentViewController::description() const
{
    return KOVLocalizedString(QStringLiteral("ColorAdjustment_Title"));
}

// Zero asks for neither Refresh nor Save, as the controls write by themselves.
std::uint64_t ColorAdjustmentViewController::option() const { return 0; }

void ColorAdjustmentViewController::loadView()
{
    auto* grid = new QGridLayout(this);
    int row = 0;
    // `row` advances with the tag and is left on the first free row, 5 after five sliders. From
    // there mirror takes row 5, flip 6, frequency 7 and the defaults button 8, and row 9 takes up
    // the spare height.
    for (int tag = kHue; tag <= kSharpness; ++tag, ++row) {
        auto* slider = new QSlider(Qt::Horizontal, this);
        slider->setRange(kSliderMin, kSliderMax);
        slider->setFixedWidth(260);
        slider->setObjectName(QString::fromLatin1(kColorCaptions[tag]));
        auto* label = new QLabel(QStringLiteral("0"), this);
        label->setMinimumWidth(32);
        grid->addWidget(new QLabel(KOVLocalizedString(QLatin1String(kColorCaptions[tag])), this), row, 0);
        grid->addWidget(slider, row, 1);
        grid->addWidget(label, row, 2);
        m_sliders[tag] = slider;
        m_labels[tag] = label;
        connectSlider(tag);
    }
    m_mirrorBtn = new QCheckBox(KOVLocalizedString(QStringLiteral("ColorAdjustment_Mirror")), this);
    m_flipBtn = new QCheckBox(KOVLocalizedString(QStringLiteral("ColorAdjustment_Flip")), this);
    grid->addWidget(m_mirrorBtn, row, 1);
    grid->addWidget(m_flipBtn, ++row, 1);
    m_powerFrequencyBtn = new QComboBox(this);
    for (const FrequencyItem& item : kFrequencies)
        m_powerFrequencyBtn->addItem(KOVLocalizedString(QLatin1String(item.key)), item.freq);
    grid->addWidget(
        new QLabel(KOVLocalizedString(QStringLiteral("ColorAdjustment_PowerFrequency")), this), ++row, 0);
    grid->addWidget(m_powerFrequencyBtn, row, 1);
    m_defaultsBtn = new QPushButton(KOVLocalizedString(QStringLiteral("ColorAdjustment_Default")), this);
    grid->addWidget(m_defaultsBtn, ++row, 1, Qt::AlignLeft);
    grid->setRowStretch(row + 1, 1);
    grid->setColumnStretch(3, 1);

    // Only what the operator does is sent: a programmatic update fires none of these.
    connect(m_mirrorBtn, &QCheckBox::clicked, this, [this](bool on) { mirrorFlip(kMirror, on); });
    connect(m_flipBtn, &QCheckBox::clicked, this, [this](bool on) { mirrorFlip(kFlip, on); });
    connect(m_powerFrequencyBtn, &QComboBox::activated, this,
        [this](int index) { powerFrequencySelected(m_powerFrequencyBtn->itemData(index).toInt()); });
    connect(m_defaultsBtn, &QPushButton::clicked, this, [this] { colorAdjust(kDefaults, 1, true); });
}

void ColorAdjustmentViewController::connectSlider(int tag)
{
    QSlider* slider = m_sliders[tag];
    // The label follows every value, a drag's included.
    connect(slider, &QSlider::valueChanged, this, [this, tag](int value) { colorAdjust(tag, value, false); });
    // A drag sends once, at its release; a step (key, wheel, groove) sends at once, with
    // the position the step reached.
    connect(slider, &QSlider::sliderReleased, this, [this, tag] {
        if (QSlider* s = m_sliders[tag])
            colorAdjust(tag, s->value(), true);
    });
    // Qt emits actionTriggered after moving sliderPosition but before updating value. On a step
    // from 50 to 51, value() still answers 50, so the position is what must be sent. Moves with
    // the slider held down are skipped here and left to the release handler.
    connect(slider, &QSlider::actionTriggered, this, [this, tag](int action) {
        QSlider* s = m_sliders[tag];
        if (!s || action == QAbstractSlider::SliderNoAction || s->isSliderDown())
            return;
        colorAdjust(tag, s->sliderPosition(), true);
    });
}

void ColorAdjustmentViewController::viewDidLoad()
{
    SettingViewController::viewDidLoad();
    // Without a device the observers are registered for id -1. The id is taken once, so the
    // observers stay with the device the pane had when it loaded.
    const int id = device() ? device()->uniqueId : -1;
    m_observers.push_back(CameraNotice::observe<ImageParam>(GatewayNotifications::kImageParamDidChange,
        GatewayNotifications::kImageParam, id, this, [this](const ImageParam& p) { setImgParam(p); }));
    m_observers.push_back(CameraNotice::observe<MirrorFlipConfig>(GatewayNotifications::kMirrorFlipDidChange,
        GatewayNotifications::kMirrorFlip, id, this,
        [this](const MirrorFlipConfig& m) { setMirrorAndFlipCfg(m); }));
    m_observers.push_back(CameraNotice::observe<PowerFrequency>(
        GatewayNotifications::kPowerFrequencyDidChange, GatewayNotifications::kPwrFreq, id, this,
        [this](const PowerFrequency& f) { setPowerFrequency(f); }));
}

void ColorAdjustmentViewController::fetch()
{
    fetchWith<ImageRecords>(
        [](const RequestContext& context) -> std::optional<ImageRecords> {
            // The three reads succeed or fail together: the first failure skips the rest and
            // returns nothing, so the pane never shows a mix of new and old records. The lambda
            // captures nothing of the pane because it runs off the main thread; the widgets are
            // touched only in the second one.
            ImageRecords r;
            if (!CameraConfig::get(context, NET_CFG_IMAGE_PARAM, r.image)
                || !CameraConfig::get(context, NET_CFG_POWER_FREQUENCY, r.frequency)
                || !CameraConfig::get(context, NET_CFG_MIRROR_FLIP, r.mirrorFlip))
                return std::nullopt;
            return r;
        },
        [this](ImageRecords& r) {
            setImgParam(r.image);
            setPowerFrequency(r.frequency);
            setMirrorAndFlipCfg(r.mirrorFlip);
        });
}

void ColorAdjustmentViewController::colorAdjust(int tag, int value, bool send)
{
    // Slider tags update their label even when nothing is sent, which is how the number follows a
    // drag. The defaults tag has no label and goes straight to the send, and other tags are
    // ignored.
    if (tag >= kHue && tag <= kSharpness) {
        if (QLabel* label = m_labels[tag])
            label->setText(QString::number(value));
    } else if (tag != kDefaults) {
        return;
    }
    // The defaults command is sent with 1 whatever `value` holds. The tag was checked above, so it
    // stays within kColorCodes.
    if (send)
        writeLive(kColorCodes[tag], tag == kDefaults ? 1 : value);
}

void ColorAdjustmentViewController::mirrorFlip(int tag, bool on)
{
    // Mirror and flip are read together in one MirrorFlipConfig but written through separate
    // codes, so changing one doesn't resend the other.
    if (tag == kMirror || tag == kFlip)
        writeLive(tag == kMirror ? NET_CFG_MIRROR : NET_CFG_FLIP, on ? 1 : 0);
}

void ColorAdjustmentViewController::powerFrequencySelected(int freq)
{
    // `freq` is the item's data, so choosing the 60 Hz item sends 1.
    writeLive(NET_CFG_POWER_FREQUENCY, freq);
}

void ColorAdjustmentViewController::writeLive(int code, int32_t value) { m_writer->write(code, value); }

int ColorAdjustmentViewController::liveWritesPending() const { return m_writer->pending(); }

void ColorAdjustmentViewController::setImgParam(const ImageParam& param)
{
    m_imgParam = param;
    updateImageParamUI();
}

void ColorAdjustmentViewController::setMirrorAndFlipCfg(const MirrorFlipConfig& config)
{
    m_mirrorAndFlipCfg = config;
    updateMirrorAndFlipUI();
}

void ColorAdjustmentViewController::setPowerFrequency(const PowerFrequency& frequency)
{
    m_powerFrequency = frequency;
    updatePowerFrequencyUI();
}

QSlider* ColorAdjustmentViewController::slider(int tag) const
{
    // Tags outside the slider range, the defaults tag among them, give null instead of indexing
    // past the array.
    return tag >= kHue && tag <= kSharpness ? m_sliders[tag].data() : nullptr;
}

QLabel* ColorAdjustmentViewController::valueLabel(int tag) const
{
    return tag >= kHue && tag <= kSharpness ? m_labels[tag].data() : nullptr;
}

void ColorAdjustmentViewController::updateSlider(QSlider* slider, QLabel* label, int value)
{
    // setValue() emits valueChanged only when the value differs, and that signal updates the label
    // but sends nothing. Setting the label directly as well covers a value equal to the slider's
    // current one.
    if (slider)
        slider->setValue(value);
    if (label)
        label->setText(QString::number(value));
}

void ColorAdjustmentViewController::updateImageParamUI()
{
    // Listed in tag order, since the loop below indexes it by tag.
    const int values[] = { m_imgParam.hue, m_imgParam.brightness, m_imgParam.contrast, m_imgParam.saturation,
        m_imgParam.sharpness };
    for (int tag = kHue; tag <= kSharpness; ++tag) {
        // The slider the operator holds stays under the mouse; its release sends what it shows.
        if (m_sliders[tag] && m_sliders[tag]->isSliderDown())
            continue;
        updateSlider(m_sliders[tag], m_labels[tag], values[tag]);
    }
}

void ColorAdjustmentViewController::updateMirrorAndFlipUI()
{
    // setChecked() doesn't emit clicked, so showing a record never writes it back to the camera.
    // Any nonzero field counts as on.
    if (m_mirrorBtn)
        m_mirrorBtn->setChecked(m_mirrorAndFlipCfg.isMirror != 0);
    if (m_flipBtn)
        m_flipBtn->setChecked(m_mirrorAndFlipCfg.isFlip != 0);
}

void ColorAdjustmentViewController::updatePowerFrequencyUI()
{
    if (!m_powerFrequencyBtn)
        return;
    // findData() answers -1 for a code that isn't listed. A frequency of 2, for example, leaves
    // the current selection as it is instead of blanking the box.
    const int index = m_powerFrequencyBtn->findData(m_powerFrequency.freq);
    if (index >= 0)
        m_powerFrequencyBtn->setCurrentIndex(index);
}
