/*
 * Reads, shows and saves the encoding settings of both streams of one recorder channel, on top of
 * the camera's encoding pane. fetch() collects everything in a Fetched during its I/O;
 * showFetched() then copies it into the members, from which showStream() fills the pop-ups. Those
 * members are also the ground for a save: fillStreamParam() takes the operator's selections and
 * falls back on the values read. A stream that the last fetch could not read is disabled and is
 * not written, so a save has nothing to send before a successful fetch.
 */
#include "settings/recorder/NVREncodingParamViewController.h"

#include "core/SLog/libSLog.h"
#include "core/model/CDevice.h"
#include "gateway/DispatchCenter.h"
#include "platform/foundation/Localization.h"
#include "sdk/include/TarvexNetSDK.h"
#include "settings/recorder/NVREncodingLists.h"
#include "settings/recorder/RecorderConfig.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <memory>

// What one fetch read, handed from its I/O to the main thread.
struct NVREncodingParamViewController::Fetched {
    // Kept with the values, so that push() writes them to the channel they were read from,
    // whatever channel is current by then.
    int channel = 0;
    bool onlyGetXml = false;
    bool jsonFormat = false;
    std::array<NVRStreamInfo, kStreams> streams {};
    // Whether the stream's parameter reply arrived; this decides if its pop-ups are enabled and if
    // push() writes it.
    std::array<bool, kStreams> read {};
};

NVREncodingParamViewController::NVREncodingParamViewController(const QString& nibName, QWidget* parent)
    : EncodingParamViewController(nibName, parent)
{
    setIsNVr(true);
}

QString NVREncodingParamViewController::description() const
{
    return KOVLocalizedString(QStringLiteral("EncodingParam_VideoEncode"));
}

// ---------------------------------------------------------------------------------------------------
// Layout

void NVREncodingParamViewController::loadView()
{
    // The base builds its layout first; the channel row is then inserted above what it made.
    EncodingParamViewController::loadView();
    // The channel pop-up above the two streams.
    auto* row = new QHBoxLayout;
    auto* caption = new QLabel(KOVLocalizedString(QStringLiteral("Channel")), this);
    auto* popup = new QComboBox(this);
    popup->setObjectName(QStringLiteral("chnBtn"));
    popup->setMinimumWidth(150);
    row->addWidget(caption);
    row->addWidget(popup);
    row->addStretch(1);
    if (auto* top = qobject_cast<QVBoxLayout*>(layout()))
        top->insertLayout(0, row);
    setChnLabel(caption);
    setChnBtn(popup);
}

void NVREncodingParamViewController::viewDidLoad()
{
    EncodingParamViewController::viewDidLoad();
    setVideoStreamTypeEnable(false);
    setGopEnable(false);
    for (int s = 0; s < kStreams; ++s) {
        // Rate control and GOP belong to the camera; a recorder's GOP shows only where
        // the recorder reads it from XML alone.
        for (QWidget* control : { static_cast<QWidget*>(isVBRBtn(s)), static_cast<QWidget*>(vbrTF(s)),
                 static_cast<QWidget*>(gopBtn(s)), static_cast<QWidget*>(gopTitle(s)) }) {
            if (control)
                control->hide();
        }
        // Before the first fetch no maximum is known, so the pop-up gets the range of an unlisted
        // resolution.
        setControlWithFrameRate(frameRateBtn(s), NVREncodingLists::kUnlistedFrameRate);
        // A recorder keeps no stored configurations: the row of their pop-up goes, with
        // its caption.
        if (QComboBox* popup = videoStreamTypeBtn(s)) {
            popup->hide();
            // The caption has no accessor used here, so it is found by position: the widget in
            // column 0 of the pop-up's grid row.
            auto* grid = popup->parentWidget() ? qobject_cast<QGridLayout*>(popup->parentWidget()->layout())
                                               : nullptr;
            int row = 0, column = 0, rows = 0, columns = 0;
            const int at = grid ? grid->indexOf(popup) : -1;
            // indexOf() gives -1 for a pop-up the grid does not hold; then the pop-up alone is
            // hidden.
            if (at >= 0) {
                grid->getItemPosition(at, &row, &column, &rows, &columns);
                if (QLayoutItem* caption = grid->itemAtPosition(row, 0); caption && caption->widget())
                    caption->widget()->hide();
            }
        }
    }
}

void NVREncodingParamViewController::cleanResult()
{
    if (mainStreamResult())
        mainStreamResult()->clear();
    if (subStreamResult())
        subStreamResult()->clear();
}

void NVREncodingParamViewController::gopDisplay()
{
    for (int s = 0; s < kStreams; ++s) {
        if (gopTitle(s))
            gopTitle(s)->show();
        if (QComboBox* popup = gopBtn(s)) {
            popup->show();
            // Each fetch from an XML-only model comes through here, so without the clearing the
            // items would pile up. Item i stands for kGopFirst + i, which updateGop() relies on.
            popup->clear();
            for (int gop = kGopFirst; gop <= kGopLast; ++gop)
                popup->addItem(QString::number(gop));
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Reading

void NVREncodingParamViewController::fetch()
{
    // The result lines belong to an earlier save and would be misleading beside newly read values.
    cleanResult();
    // Shared by the I/O step and both completions, because the failure handler is given no result
    // yet still has to show which streams were read.
    auto fetched = std::make_shared<Fetched>();
    fetchWith<bool>(
        [fetched](const RequestContext& context) -> std::optional<bool> {
            Fetched& f = *fetched;
            f.channel = context.channel;
            tagNvrDevInfo info {};
            // When the device information cannot be had, the recorder counts as an ordinary model
            // and the ability JSON is requested as well.
            f.onlyGetXml = context.center.getDevInfo(&info, &context.device)
                && safetyText(info.model) == QLatin1String(kXmlOnlyModel);
            for (int s = 0; s < kStreams; ++s) {
                const NvrChannelStream which { context.channel, s };
                const auto reply = RecorderConfig::getWith(
                    context, NVR_CFG_STREAM_PARAM, which, RecorderConfig::kLongReply);
                // Stays empty for an XML-only model, which makes fillStreamInfo() build the lists
                // from the stream reply itself.
                std::optional<QByteArray> json;
                if (!f.onlyGetXml)
                    json = RecorderConfig::getTextWith(
                        context, NVR_CFG_STREAM_ABILITY, which, RecorderConfig::kAbilityReply);
                const std::size_t i = std::size_t(s);
                // The streams are judged separately: if just one replies, the fetch succeeds and
                // the other stream is shown disabled.
                f.read[i] = reply.has_value();
                // The ability JSON is not enough by itself; the current values, and the fallback
                // lists, come from the parameter reply.
                if (reply)
                    f.jsonFormat = NVREncodingLists::fillStreamInfo(f.streams[i], json, *reply, s);
            }
            // Neither stream readable: the fetch failed.
            if (!f.read[0] && !f.read[1])
                return std::nullopt;
            return true;
        },
        [this, fetched](bool&) { showFetched(*fetched); },
        [this, fetched] {
            // Both read flags are false on this path, so this disables the pop-ups of both streams
            // before the alert appears.
            showFetched(*fetched);
            alert(KOVLocalizedString(QStringLiteral("KOV_Failed_Get_Settings")),
                KOVLocalizedString(QStringLiteral("KOV_TimeOut")));
        });
}

void NVREncodingParamViewController::showFetched(const Fetched& fetched)
{
    m_onlyGetXml = fetched.onlyGetXml;
    // Must come before showStream(), which selects a GOP among the items that gopDisplay() adds.
    if (m_onlyGetXml)
        gopDisplay();
    m_jsonFormat = fetched.jsonFormat;
    m_fetchedChannel = fetched.channel;
    m_streams = fetched.streams;
    m_streamRead = fetched.read;
    for (int s = 0; s < kStreams; ++s)
        showStream(s);
}

void NVREncodingParamViewController::streamEnable(bool enable, int stream)
{
    for (QComboBox* popup :
        { resolutionBtn(stream), bitRateBtn(stream), frameRateBtn(stream), gopBtn(stream) }) {
        if (popup)
            popup->setEnabled(enable);
    }
}

void NVREncodingParamViewController::showStream(int stream)
{
    if (!m_streamRead[std::size_t(stream)]) {
        streamEnable(false, stream);
        return;
    }
    // Enabled before the updates, because updateFrameRate() may disable its own pop-up again.
    streamEnable(true, stream);
    // The resolution goes before the frame rate, whose maximum depends on the resolution then
    // selected.
    updateResolution(stream);
    updateBitRate(stream);
    updateFrameRate(stream);
    if (m_onlyGetXml)
        updateGop(stream);
}

void NVREncodingParamViewController::updateResolution(int stream)
{
    QComboBox* popup = resolutionBtn(stream);
    if (!popup)
        return;
    const NVRStreamInfo& info = m_streams[std::size_t(stream)];
    popup->clear();
    popup->addItems(info.getResolutionArray());
    // An unlisted resolution selects nothing.
    popup->setCurrentIndex(int(info.getResolutionArray().indexOf(info.getCurrentResolution())));
}

void NVREncodingParamViewController::updateBitRate(int stream)
{
    QComboBox* popup = bitRateBtn(stream);
    if (!popup)
        return;
    const NVRStreamInfo& info = m_streams[std::size_t(stream)];
    popup->clear();
    // The maximum of the first resolution limits the whole pop-up, whichever resolution is
    // selected. A first entry of "4M" offers "4M" down to "20K".
    if (!info.getBitRateArray().isEmpty())
        popup->addItems(NVREncodingLists::bitRateTitlesFrom(info.getBitRateArray().front()));
    const auto current = NVREncodingLists::bitRateTitle(info.getCurrentBitRate());
    // A current rate that has no title, or whose title is above the offered ones, selects nothing;
    // fillStreamParam() then sends the rate as it was read.
    popup->setCurrentIndex(current ? popup->findText(*current) : -1);
}

void NVREncodingParamViewController::updateFrameRate(int stream)
{
    QComboBox* popup = frameRateBtn(stream);
    if (!popup)
        return;
    popup->clear();
    // A negative rate counts as not available: the pop-up stays empty and disabled, and
    // resolutionChanged() leaves it that way.
    if (m_streams[std::size_t(stream)].getCurrentFrameRate() < 0) {
        popup->setEnabled(false);
        return;
    }
    fillFrameRate(stream);
}

void NVREncodingParamViewController::fillFrameRate(int stream)
{
    QComboBox* popup = frameRateBtn(stream);
    const NVRStreamInfo& info = m_streams[std::size_t(stream)];
    // Without a selected resolution the title is empty, is found in no list, and the maximum
    // becomes 30.
    const QString title = resolutionBtn(stream) ? resolutionBtn(stream)->currentText() : QString();
    const int maximum = NVREncodingLists::frameRateMaximum(info, title);
    setControlWithFrameRate(popup, maximum);
    // The selected index is the rate less one: 15 selects item 14. With a maximum of 25, a current
    // rate of 30 selects the last item.
    const int current = info.getCurrentFrameRate();
    // A rate of 0 selects nothing; one above the maximum selects the maximum.
    popup->setCurrentIndex(maximum < current ? popup->count() - 1 : current - 1);
}

void NVREncodingParamViewController::updateGop(int stream)
{
    QComboBox* popup = gopBtn(stream);
    if (!popup)
        return;
    const int gop = m_streams[std::size_t(stream)].getCurrentGop();
    // Item 0 stands for kGopFirst, hence the subtraction. A GOP outside the offered range selects
    // nothing and is saved as read.
    popup->setCurrentIndex(gop >= kGopFirst && gop <= kGopLast ? gop - kGopFirst : -1);
}

void NVREncodingParamViewController::resolutionChanged(int stream)
{
    // The maximum may differ for the new resolution, so the list is refilled. The selection starts
    // again from the rate last read, not from what the operator had picked before.
    if (!frameRateBtn(stream) || m_streams[std::size_t(stream)].getCurrentFrameRate() < 0)
        return;
    fillFrameRate(stream);
}

// ---------------------------------------------------------------------------------------------------
// Saving

NvrVideoParam NVREncodingParamViewController::fillStreamParam(int channel, int stream) const
{
    const NVRStreamInfo& info = m_streams[std::size_t(stream)];
    // Zeroed first, so a field not set below goes out as 0.
    NvrVideoParam param {};
    param.channel = channel;
    param.param.streamType = stream;
    param.param.resolution = 0;
    // What the operator picked; a pop-up without a selection writes the value as read.
    const QComboBox* bitRate = bitRateBtn(stream);
    // A title missing from the bit-rate table is treated like no selection, and the rate as read
    // is used.
    const auto picked = bitRate && bitRate->currentIndex() >= 0
        ? NVREncodingLists::bitsPerSecond(bitRate->currentText())
        : std::nullopt;
    param.param.bitRate = picked ? *picked : info.getCurrentBitRate();
    const QComboBox* frameRate = frameRateBtn(stream);
    // The record carries the rate less one: a selected 25 is sent as 24.
    if (frameRate && frameRate->currentIndex() >= 0)
        param.param.frameRate = frameRate->currentText().toInt() - 1;
    else {
        // The rate as read needs the same shift, 25 to 24, but 0 and negative values go back
        // unchanged.
        const int current = info.getCurrentFrameRate();
        param.param.frameRate = current >= 1 ? current - 1 : current;
    }
    // The GOP pop-up counts just for an XML-only model, where gopDisplay() has filled and shown
    // it. Otherwise the GOP returns to the recorder as read.
    const QComboBox* gop = gopBtn(stream);
    param.param.GOP
        = m_onlyGetXml && gop && gop->currentIndex() >= 0 ? gop->currentText().toInt() : info.getCurrentGop();
    // Rate control has no visible control in this pane, so the value read is sent back and a save
    // does not alter it.
    param.param.isVBR = info.getCurrentIsVBR();
    const QComboBox* resolution = resolutionBtn(stream);
    const auto size = resolution && resolution->currentIndex() >= 0
        ? NVREncodingLists::parseResolution(resolution->currentText())
        : std::nullopt;
    // Width and height come from the same source: a title that does not parse leaves both at the
    // size read, never a mix of the two.
    param.width = size ? size->first : info.getCurrentWidth();
    param.height = size ? size->second : info.getCurrentHeight();
    SLog_Log(0, __FILE__, __LINE__,
        "NVR set stream info bitrate=%u framerate=%u gop=%d isvbr=%d w=%d h=%d type=%d",
        unsigned(param.param.bitRate), unsigned(param.param.frameRate), param.param.GOP, param.param.isVBR,
        param.width, param.height, stream);
    return param;
}

void NVREncodingParamViewController::push()
{
    cleanResult();
    // An empty entry in params means the stream is not sent, and its entry in results then stays
    // empty too, which the completion skips instead of counting it as a failure.
    struct Save {
        std::array<std::optional<NvrVideoParam>, kStreams> params;
        std::array<std::optional<int>, kStreams> results;
    };
    Save save;
    // Only a stream the last fetch read is written.
    for (int s = 0; s < kStreams; ++s) {
        if (m_streamRead[std::size_t(s)])
            save.params[std::size_t(s)] = fillStreamParam(m_fetchedChannel, s);
    }
    pushWith<Save>(
        [save](const RequestContext& context) -> std::optional<Save> {
            // The captured record is constant inside this lambda, so the results go into a copy,
            // which is also what the completion receives.
            Save done = save;
            for (int s = 0; s < kStreams; ++s) {
                const std::size_t i = std::size_t(s);
                if (!done.params[i])
                    continue;
                // The streams are written one after the other, and a failure of the main stream
                // does not keep the sub stream from being sent.
                const auto reply = RecorderConfig::exchangeSet(
                    context, NVR_CFG_STREAM_PARAM, *done.params[i], RecorderConfig::kLongReply);
                // No reply is stored as -1, so that it stays distinct from a stream that was not
                // sent.
                done.results[i] = reply ? reply->result() : -1;
                SLog_Log(0, __FILE__, __LINE__, "save %d result=%d", s, *done.results[i]);
            }
            // Returned even if a stream was refused, because the completion has to judge each
            // result by itself.
            return done;
        },
        [this](Save& done) {
            bool failed = false;
            for (int s = 0; s < kStreams; ++s) {
                const auto& result = done.results[std::size_t(s)];
                if (!result)
                    continue;
                // A setting the recorder does not support is reported on the line of its own
                // stream and raises no alert; the other stream may still have been saved.
                if (*result == kNotSupported) {
                    QLabel* line = s == 0 ? mainStreamResult() : subStreamResult();
                    if (line)
                        line->setText(KOVLocalizedString(s == 0
                                ? QStringLiteral("NVR_VIDEO_PARAM_MAIN_STREAM_NO_SUPPORT")
                                : QStringLiteral("NVR_VIDEO_PARAM_SUB_STREAM_NO_SUPPORT")));
                } else if (*result != 0) {
                    failed = true;
                }
            }
            // Asked after the loop, so two failed streams raise one alert, not two.
            if (failed)
                alert(KOVLocalizedString(QStringLiteral("KOV_Failed_Set_Settings")),
                    KOVLocalizedString(QStringLiteral("KOV_TimeOut")));
        });
}
