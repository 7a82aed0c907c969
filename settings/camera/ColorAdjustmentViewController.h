#pragma once

// The camera's image pane: hue, brightness, contrast, saturation and sharpness (sliders
// with their values), mirror and flip, the power frequency and the button that restores
// the camera's image defaults. No Save and no Refresh: each control writes the moment the
// operator uses it (user actions only, never a programmatic change), on the pane's serial
// queue in the order of the actions. A slider sends once per change: a drag at its
// release, a key, wheel or groove step at once. The controls show the stored records,
// which only a read or the camera's change notices replace; a failed write puts the
// controls back to them with one alert. A notice does not move a slider the operator
// holds. Main thread.

#include "admin/SettingViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "sdk/include/TarvexNetSDK.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSlider>

#include <array>
#include <memory>
#include <vector>

class CameraLiveWriter;

class ColorAdjustmentViewController : public SettingViewController {
    Q_OBJECT
public:
    // The tags of the sliders and the defaults button, and of the mirror and flip buttons.
    enum ColorTag {
        kHue = 0,
        kBrightness = 1,
        kContrast = 2,
        kSaturation = 3,
        kSharpness = 4,
        kDefaults = 5
    };
    enum MirrorFlipTag { kMirror = 0, kFlip = 1 };
    static constexpr int kSliderMin = 0;
    static constexpr int kSliderMax = 100;

    explicit ColorAdjustmentViewController(const QString& nibName = QString(), QWidget* parent = nullptr);
    ~ColorAdjustmentViewController() override;

    QString description() const override; // "ColorAdjustment_Title"
    std::uint64_t option() const override; // none
    void fetch() override; // image, power frequency, mirror and flip records, in that order

    // ---- Live actions (the layout's controls call them; a recorder pane may send otherwise)
    // Tags 0..4: the value label shows `value`; it is written when `send` (a release or a
    // step). Tag 5: the camera's defaults. Other tags: nothing.
    virtual void colorAdjust(int tag, int value, bool send);
    virtual void mirrorFlip(int tag, bool on);
    virtual void powerFrequencySelected(int freq);

    // ---- Stored records; each setter refreshes its controls
    const ImageParam& imgParam() const { return m_imgParam; }
    void setImgParam(const ImageParam& param);
    const MirrorFlipConfig& mirrorAndFlipCfg() const { return m_mirrorAndFlipCfg; }
    void setMirrorAndFlipCfg(const MirrorFlipConfig& config);
    const PowerFrequency& powerFrequency() const { return m_powerFrequency; }
    void setPowerFrequency(const PowerFrequency& frequency);

    // ---- Outlets
    QSlider* slider(int tag) const;
    QLabel* valueLabel(int tag) const;
    QSlider* brightnessSlider() const { return slider(kBrightness); }
    QLabel* brightnessTF() const { return valueLabel(kBrightness); }
    QCheckBox* mirrorBtn() const { return m_mirrorBtn; }
    QCheckBox* flipBtn() const { return m_flipBtn; }
    QComboBox* powerFrequencyBtn() const { return m_powerFrequencyBtn; }
    QPushButton* defaultsBtn() const { return m_defaultsBtn; }

    // The slider and its label show `value` ("%d").
    static void updateSlider(QSlider* slider, QLabel* label, int value);

    // Live writes queued and not yet answered.
    int liveWritesPending() const;

protected:
    void loadView() override;
    void viewDidLoad() override;
    // The write of one live value. Base: the camera code with `value`, on the serial queue.
    virtual void writeLive(int code, int32_t value);
    // The controls from the stored records (also after a failed live write).
    virtual void updateImageParamUI();
    virtual void updateMirrorAndFlipUI();
    virtual void updatePowerFrequencyUI();

private:
    void connectSlider(int tag);

    ImageParam m_imgParam {};
    MirrorFlipConfig m_mirrorAndFlipCfg {};
    PowerFrequency m_powerFrequency {};

    std::array<QPointer<QSlider>, 5> m_sliders;
    std::array<QPointer<QLabel>, 5> m_labels;
    QPointer<QCheckBox> m_mirrorBtn;
    QPointer<QCheckBox> m_flipBtn;
    QPointer<QComboBox> m_powerFrequencyBtn;
    QPointer<QPushButton> m_defaultsBtn;

    std::unique_ptr<CameraLiveWriter> m_writer;
    std::vector<NotificationObserver> m_observers;
};
