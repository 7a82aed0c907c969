#pragma once

// The recorder's OSD and privacy pane for the camera on one recorder channel (the channel
// pop-up): the camera OSD pane's time stamp, name switch and channel name, and its
// privacy zone with the mask editor, read and written with the recorder's XML codes
// NVR_CFG_OSD and NVR_CFG_OSD_MASK. A channel without a camera is refused before anything
// is sent. A mask that could not be read disables the mask controls, and Save then writes
// the OSD alone; Save writes the mask only after the OSD was written. The channel name is
// shown as the recorder gave it; Save refuses one that is not ASCII or longer than 63
// characters. A read of another channel that fails goes back to the channel shown.
// Main thread.

#include "settings/camera/OSDViewController.h"
#include "settings/recorder/RecorderChannel.h"
#include "settings/recorder/RecorderReply.h"

#include <optional>

class NVROSDViewController : public OSDViewController {
    Q_OBJECT
public:
    static constexpr int kChannelRowHeight = 34;

    explicit NVROSDViewController(const QString& nibName = QString(), QWidget* parent = nullptr);

    bool enablePrivacyCover() const override { return true; }
    void fetch() override;
    void push() override;

    // The records of a reply whose "result" reads 0 (absent entries 0 or empty); nothing
    // for another verdict.
    static std::optional<OSDConfigMsg> osdFromReply(const RecorderReply& reply);
    struct Mask {
        std::int32_t enable = 0;
        OsdMaskArea area {};
    };
    static std::optional<Mask> maskFromReply(const RecorderReply& reply);
    // Whether a channel name fits the OSD record: ASCII and at most 63 characters.
    static bool nameFits(const QString& name);

protected:
    void loadView() override;

private:
    struct Reading;

    RecorderChannel m_channel;
};
