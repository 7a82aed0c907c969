/*
 * Reads and writes the on-screen display and the privacy mask of one recorder channel as two
 * separate requests. A fetch fails without the display record but can do without the mask; the
 * mask switch is then disabled, and push() later looks at that switch to decide whether a mask is
 * sent. A save goes to the channel marked by the last successful read, not to the pop-up's current
 * choice, so values read from one camera are not written to another.
 */
#include "settings/recorder/NVROSDViewController.h"

#include "gateway/DispatchCenter.h"
#include "platform/foundation/Localization.h"
#include "settings/camera/NetViewController.h"
#include "settings/recorder/RecorderConfig.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace {
constexpr int kRowMargin = 12;
constexpr int kNoLimit = 32767; // QLineEdit's own maximum
} // namespace

// What a fetch read: the OSD, and the mask when it could be read.
struct NVROSDViewController::Reading {
    // The channel travels with the data, so the success part marks the one that was read even if
    // the pop-up has moved on since.
    int channel = 0;
    OSDConfigMsg osd {};
    QString name; // as the recorder gave it
    std::optional<Mask> mask;
};

NVROSDViewController::NVROSDViewController(const QString& nibName, QWidget* parent)
    : OSDViewController(nibName, parent)
{
}

void NVROSDViewController::loadView()
{
    OSDViewController::loadView();
    // The channel pop-up above the two zones.
    QWidget* row = RecorderChannel::popUpRow(*this);
    // The base pane has placed its zones by now. The row takes the top strip and both zones move
    // down by the same height, so nothing overlaps.
    row->setGeometry(kRowMargin, 0, kZoneWidth - kRowMargin, kChannelRowHeight);
    for (QWidget* zone : { zone1(), zone2() })
        zone->move(zone->x(), zone->y() + kChannelRowHeight);
    // A name is shown whole as the recorder gave it; Save refuses one that does not fit.
    chnNameTF()->setMaxLength(kNoLimit);
}

std::optional<OSDConfigMsg> NVROSDViewController::osdFromReply(const RecorderReply& reply)
{
    if (reply.result() != 0)
        return std::nullopt;
    OSDConfigMsg msg {};
    msg.isEnableTimeStamp = reply.intValue(QStringLiteral("isEnableTimeDisplay"));
    msg.isEnableDevName = reply.intValue(QStringLiteral("isEnableChName"));
    // A name that does not fit leaves devName empty from the zero fill instead of cut short. The
    // fetch keeps the full text apart, in Reading::name.
    if (nameFits(reply.text(QStringLiteral("name"))))
        reply.copyText(QStringLiteral("name"), msg.devName);
    return msg;
}

std::optional<NVROSDViewController::Mask> NVROSDViewController::maskFromReply(const RecorderReply& reply)
{
    if (reply.result() != 0)
        return std::nullopt;
    Mask mask;
    mask.enable = reply.intValue(QStringLiteral("isEnableOsdMask"));
    // Each area has four numbered keys: area 0 comes from x1_0, y1_0, x2_0 and y2_0. A key the
    // reply lacks gives 0.
    for (int i = 0; i < TVX_MAX_OSDMASKAREA_COUNT; ++i) {
        const QString n = QString::number(i);
        mask.area.x1[i] = reply.intValue(QStringLiteral("x1_") + n);
        mask.area.y1[i] = reply.intValue(QStringLiteral("y1_") + n);
        mask.area.x2[i] = reply.intValue(QStringLiteral("x2_") + n);
        mask.area.y2[i] = reply.intValue(QStringLiteral("y2_") + n);
    }
    return mask;
}

bool NVROSDViewController::nameFits(const QString& name)
{
    // The strict comparison leaves one byte for the closing zero: 63 characters pass, 64 do not.
    // ASCII makes the character count equal to the byte count, so size() can be compared with
    // sizeof.
    return name.size() < int(sizeof(OSDConfigMsg::devName)) && NetViewController::isAscii(name);
}

void NVROSDViewController::fetch()
{
    const int channel = chn();
    // The request part sets this flag and the failure part reads it to choose its message. Both
    // hold the shared pointer, so the flag outlives fetch() itself.
    auto noCamera = std::make_shared<bool>(false);
    fetchWith<Reading>(
        [channel, noCamera](const RequestContext& context) -> std::optional<Reading> {
            const auto ability = context.center.abilityOfDevice(&context.device, channel);
            if (!ability || ability->model <= 0) {
                *noCamera = true;
                return std::nullopt;
            }
            const std::int32_t input = channel;
            // Both are asked, whatever the first gives.
            const auto osdReply = RecorderConfig::getWith(context, NVR_CFG_OSD, input);
            const auto maskReply = RecorderConfig::getWith(context, NVR_CFG_OSD_MASK, input);
            const auto osd = osdReply ? osdFromReply(*osdReply) : std::nullopt;
            // Without the display record the whole read fails, even when the mask arrived.
            if (!osd)
                return std::nullopt;
            Reading reading;
            reading.channel = channel;
            reading.osd = *osd;
            reading.name = osdReply->text(QStringLiteral("name"));
            reading.mask = maskReply ? maskFromReply(*maskReply) : std::nullopt;
            return reading;
        },
        [this](Reading& reading) {
            m_channel.setShown(reading.channel);
            setOsdConfigMsg(reading.osd);
            // Set after the record, because the record's own name is empty when the recorder's
            // name does not fit.
            chnNameTF()->setText(reading.name);
            if (reading.mask) {
                setOsdMaskEnable(reading.mask->enable);
                setOsdMaskArea(reading.mask->area);
            } else {
                // No mask state stands for this channel: Save leaves the mask alone.
                osdMaskEnableBtn()->setEnabled(false);
                privacyCoverEditBtn()->hide();
            }
        },
        [this, noCamera] {
            m_channel.restore(*this);
            alert(KOVLocalizedString(QStringLiteral("KOV_Failed_Get_Settings")),
                KOVLocalizedString(*noCamera ? QStringLiteral("MotionDetect_NoipcORnosupportprivacymasking")
                                             : QStringLiteral("KOV_TimeOut")));
        });
}

void NVROSDViewController::push()
{
    // Checked before the record is built, so a name too long for devName never reaches it.
    if (!nameFits(chnNameTF()->text())) {
        alert(KOVLocalizedString(QStringLiteral("KOV_Failed_Set_Settings")),
            KOVLocalizedString(QStringLiteral("Net_Text_Too_Long")));
        return;
    }
    // Taken now, on the main thread: the channel shown and whether its mask was read.
    const int channel = m_channel.shown();
    const bool writeMask = osdMaskEnableBtn()->isEnabled();
    const NvrOsdSet osd { channel, osdConfigMsgFromUI() };
    const NvrOsdMaskSet mask { channel, osdMaskEnableFromUI(), osdMaskArea() };
    pushWith<bool>(
        [osd, mask, writeMask](const RequestContext& context) -> std::optional<bool> {
            if (!RecorderConfig::set(context, NVR_CFG_OSD, osd))
                return std::nullopt;
            // Reached only once the OSD was accepted. A refusal here still reports the save as
            // failed, though the recorder already holds the new OSD.
            if (writeMask && !RecorderConfig::set(context, NVR_CFG_OSD_MASK, mask))
                return std::nullopt;
            return true;
        },
        [this, osd](bool&) {
            // The field's text is kept across setOsdConfigMsg(), so what the user typed while the
            // save ran stays in place.
            const QString name = chnNameTF()->text();
            setOsdConfigMsg(osd.osd);
            chnNameTF()->setText(name);
        },
        [this] { alert(KOVLocalizedString(QStringLiteral("KOV_Failed_Set_Settings")), QString()); });
}
