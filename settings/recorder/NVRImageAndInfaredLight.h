#pragma once

// The recorder pane that adjusts, for one camera channel at a time, the picture (hue,
// brightness, contrast, saturation, sharpness, and a defaults button: NVR_CFG_COLOR) and
// the infrared light (automatic or manual, and in manual mode on or off: NVR_CFG_IR). It
// has its own channel box and no Refresh or Save: it reads once when its view loads and
// sends every change at once. Only channels whose camera the recorder reports enabled and
// connected (NVR_CFG_CHANNEL_INFO) can be edited; it opens on the first of them among the
// first 16.
//
// Every request runs in order on the pane's serial queue "nvr.queue.image": reads, and
// writes one at a time; a write asked for while one is on its way waits, and a later
// one of the same kind for the same channel (and the same colour item) replaces it, so a
// slider drag sends only its latest value once the previous write has returned, while
// the defaults and the changes of other sliders are still sent. A failed read leaves that part of
// the channel disabled and alerts; a refused or failed write alerts and that part is
// read again. The pane follows the recorder's image and infrared notices for its device
// and the channel it shows. Main thread; the queue is released off the main thread.

#include "admin/SettingViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "sdk/include/TarvexNetSDK.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

class NVRImageAndInfaredLight : public SettingViewController {
    Q_OBJECT
public:
    // The queue every request of the pane runs on.
    static constexpr const char* kQueueLabel = "nvr.queue.image";
    // Channels among which the pane opens on the first with a camera.
    static constexpr int kFirstChannels = 16;
    static constexpr int kSliderMaximum = 100;
    static constexpr int kDefaultValue = 50;
    // Items of the mode box and tags of the radio buttons.
    static constexpr int kAutoMode = 0;
    static constexpr int kManualMode = 1;
    static constexpr int kRadioOpen = 0;
    static constexpr int kRadioClose = 1;

    explicit NVRImageAndInfaredLight(const QString& nibName = QString(), QWidget* parent = nullptr);
    ~NVRImageAndInfaredLight() override;

    QString description() const override; // "ImageIR"

    // ---- Actions
    void channelChosen(int index);
    void modeChosen(int index);
    void IRSwitch(int tag);
    void onHueChange(int value);
    void onBrightnessChange(int value);
    void onContrastChange(int value);
    void onSaturationChange(int value);
    void onSharpnessChange(int value);
    void defaultColor();

    // ---- State
    int iChannelCount() const { return m_channelCount; }
    int iCurrentSelectedChannelNum() const { return m_current; }
    std::uint32_t iValidIPCList() const { return m_validIPCList; }
    int iEnable() const { return m_enable; }
    const _COLOR_INFO_& colorInfo() const { return m_colorInfo; }
    const _IR_INFO_& irInfo() const { return m_irInfo; }
    // The lowest channel 0..15 with a camera, or -1.
    int getFirstValidChannel() const;
    bool isValidChannel(int channel) const;

    // ---- Controls
    QComboBox* cbChannel() const { return m_cbChannel; }
    QComboBox* cbMode() const { return m_cbMode; }
    QRadioButton* radioOpen() const { return m_radioOpen; }
    QRadioButton* radioClose() const { return m_radioClose; }
    QSlider* hsHue() const { return m_hsHue; }
    QSlider* hsBrightness() const { return m_hsBrightness; }
    QSlider* hsContrast() const { return m_hsContrast; }
    QSlider* hsSaturation() const { return m_hsSaturation; }
    QSlider* hsSharpness() const { return m_hsSharpness; }
    QLabel* hueValue() const { return m_hueValue; }
    QLabel* brightnessValue() const { return m_brightnessValue; }
    QLabel* contrastValue() const { return m_contrastValue; }
    QLabel* saturationValue() const { return m_saturationValue; }
    QLabel* sharpnessValue() const { return m_sharpnessValue; }
    QPushButton* btnImageDefault() const { return m_btnImageDefault; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    DispatchQueue& requestQueue() override;

private:
    struct ChannelRead;
    struct Write {
        int code = 0; // NVR_CFG_COLOR or NVR_CFG_IR
        NvrColorSetting color {};
        NvrIRSet ir {};
        int channel() const { return code == NVR_CFG_COLOR ? color.channel : ir.channel; }
        // A later write that makes this one needless: the same code and channel and, for a
        // colour write, the same changed item (the defaults included).
        bool replacedBy(const Write& later) const
        {
            return code == later.code && channel() == later.channel()
                && (code != NVR_CFG_COLOR || color.item == later.color.item);
        }
    };

    void serailQueueInit();
    void observeNotices();
    void getColorAndInfraInfo();
    // Reads the colour and/or infrared part of `channel`.
    void readChannel(int channel, bool color, bool infrared);
    void showChannelRead(const ChannelRead& read);
    void sendColor(int item);
    void setIRSetting(int mode, int enable);
    void queueWrite(const Write& write);
    void sendNextWrite();
    void writeAnswered(const Write& write, bool ok);

    void updateColor(int hue, int contrast, int brightness, int saturation, int sharpness);
    void updateIRCtl(int mode, int enable);
    void enableSwitchVisble(bool visible);
    void allCtlEnable(bool enable);
    void IRCtlEnable(bool enable);
    void allSliderEnable(bool enable);
    QString channelTitle(int index) const;

    int m_channelCount = 0;
    int m_current = 0;
    std::uint32_t m_validIPCList = 0;
    int m_enable = 0;
    _COLOR_INFO_ m_colorInfo {};
    _IR_INFO_ m_irInfo {};
    int m_deviceId = -1;
    std::shared_ptr<DispatchQueue> m_queue;
    std::deque<Write> m_pendingWrites;
    bool m_writing = false;
    NotificationObserver m_imageObserver;
    NotificationObserver m_infraredObserver;

    QPointer<QComboBox> m_cbChannel, m_cbMode;
    QPointer<QRadioButton> m_radioOpen, m_radioClose;
    QPointer<QButtonGroup> m_radios;
    QPointer<QSlider> m_hsHue, m_hsBrightness, m_hsContrast, m_hsSaturation, m_hsSharpness;
    QPointer<QLabel> m_hueValue, m_brightnessValue, m_contrastValue, m_saturationValue, m_sharpnessValue;
    QPointer<QPushButton> m_btnImageDefault;
};
