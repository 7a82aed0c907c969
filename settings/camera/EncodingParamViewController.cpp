/*
 * Shows and saves the encoding settings of a camera's main and sub stream (indices 0 and 1) and
 * its night vision switch. fetch gathers the camera's answers in one Fetched record, and
 * showFetched puts them on the pop-ups in a fixed order: active configuration, option lists,
 * values, LBR state. From then on the pop-ups hold the working state; encoderArgsFromUI reads them
 * by tag and falls back on the lists as read. push copies that state before its I/O starts, then
 * writes stream by stream up to the first failure, and night vision after that.
 */
#include "settings/camera/EncodingParamViewController.h"

#include "core/SLog/libSLog.h"
#include "core/helpers/IntegerText.h"
#include "core/helpers/XMLHelper.h"
#include "core/model/CDevice.h"
#include "gateway/DispatchCenter.h"
#include "platform/foundation/Localization.h"
#include "settings/camera/PopUpTags.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cstring>
#include <memory>

namespace {

constexpr int kControlWidth = 150;

bool inRange(int value, int low, int high) { return value >= low && value <= high; }
// Checked before an index taken from a pop-up or from the camera is used on the per-configuration
// arrays.
bool isConfiguration(int index) { return inRange(index, 0, VIDEO_STREAM_CONFIG_COUNT - 1); }
// Ability models whose camera has one stream only.
bool isOneStream(int model) { return inRange(model, 6200, 6203); }
// Model 0, used when the camera's ability is not known, lies outside both ranges, so night vision
// is asked for then too.
bool hasNoNightVision(int model) { return inRange(model, 5001, 5999) || inRange(model, 7000, 7999); }
// Ability models whose configurations 0..2 are fixed and whose GOP is not set.
bool isFixedConfigModel(int model) { return inRange(model, 6001, 6999); }

int streamParamCode(int stream) { return stream == 0 ? NET_CFG_MAIN_STREAM_PARAM : NET_CFG_SUB_STREAM_PARAM; }
int streamTypeCode(int stream) { return stream == 0 ? NET_CFG_MAIN_STREAM_TYPE : NET_CFG_SUB_STREAM_TYPE; }

// A reply in its zero-filled buffer: the text up to the first NUL, never past the buffer.
QByteArray replyText(const char* reply, std::size_t size)
{
    return QByteArray(reply, qsizetype(strnlen(reply, size)));
}

// A write's reply that says it was refused: one whose "result" is there and not 0.
bool replyRefuses(const char* reply, std::size_t size)
{
    // A reply that does not parse, or has no "result", counts as accepted; getStreamListParamExt,
    // in contrast, takes an unparsable reply as a failed read.
    const auto map = XMLHelper::parserCGIXml(replyText(reply, size), nullptr);
    if (!map)
        return false;
    const auto it = map->constFind(QStringLiteral("result"));
    return it != map->constEnd() && IntegerText::intValue(*it) != 0;
}

} // namespace

// What one fetch read, handed from its I/O to the main thread.
struct EncodingParamViewController::Fetched {
    // Two models are in play. This one decides whether there is a sub stream, night vision or a
    // GOP setting, while the option lists and LBR go by streamInfo.model.
    int abilityModel = 0;
    StreamInfo streamInfo {};
    std::array<VideoStreamListParamExt, kStreams> lists {};
    std::array<bool, kStreams> listRead {};
    std::array<int, kStreams> streamType {};
    bool nightVisionAsked = false;
    std::optional<int> nightVisionLevel; // set when the read succeeded
};

EncodingParamViewController::EncodingParamViewController(const QString& nibName, QWidget* parent)
    : SettingViewController(nibName, parent)
{
}

QString EncodingParamViewController::description() const
{
    return KOVLocalizedString(QStringLiteral("EncodingParam_VideoEncode"));
}

std::uint64_t EncodingParamViewController::option() const { return SVCOptionRefresh | SVCOptionSave; }

// ---------------------------------------------------------------------------------------------------
// Layout

void EncodingParamViewController::loadView()
{
    auto* top = new QVBoxLayout(this);
    auto* streams = new QHBoxLayout;
    top->addLayout(streams);
    const char* titles[kStreams] = { "EncodeParam_MainStream", "EncodeParam_SubStream" };
    for (int s = 0; s < kStreams; ++s) {
        const std::size_t i = std::size_t(s);
        const int n = s + 1;
        auto* box = new QGroupBox(KOVLocalizedString(QLatin1String(titles[s])), this);
        auto* grid = new QGridLayout(box);
        // Object names count the streams from 1: "bitRate%1Btn" becomes "bitRate2Btn" for the sub
        // stream.
        const auto popup = [&](const char* name) {
            auto* p = new QComboBox(box);
            p->setObjectName(QString::fromLatin1(name).arg(n));
            p->setMinimumWidth(kControlWidth);
            return p;
        };
        m_videoStreamTypeBtn[i] = popup("videoStreamType%1Btn");
        QVector<PopUpTags::Item> configurations;
        // Titles count from 1 and tags from 0, so the tag is directly the index into the record
        // arrays.
        for (int c = 0; c < kConfigurations; ++c)
            configurations.append({ KOVLocalizedString(QStringLiteral("EncodeParam_Config")).arg(c + 1), c });
        PopUpTags::fill(m_videoStreamTypeBtn[i], configurations);
        m_resolutionBtn[i] = popup("resolution%1Btn");
        m_bitRateBtn[i] = popup("bitRate%1Btn");
        m_frameRateBtn[i] = popup("frameRate%1Btn");
        m_isVBRBtn[i] = popup("isVBR%1Btn");
        m_gopTitle[i] = new QLabel(KOVLocalizedString(QStringLiteral("EncodeParam_GOP")), box);
        m_gopTitle[i]->setObjectName(QStringLiteral("gop%1Title").arg(n));
        m_vbrTF[i] = new QLabel(box);
        m_vbrTF[i]->setObjectName(QStringLiteral("vbrTF%1").arg(n));
        m_streamResult[i] = new QLabel(box);
        m_streamResult[i]->setObjectName(
            s == 0 ? QStringLiteral("mainStreamResult") : QStringLiteral("subStreamResult"));
        // Has to run before the rows are added below, which take the pop-up from m_gopBtn.
        setGopBtn(s, popup("gop%1Btn"));

        int row = 0;
        const auto addRow = [&](QWidget* caption, QWidget* control) {
            grid->addWidget(caption, row, 0);
            grid->addWidget(control, row, 1);
            ++row;
        };
        addRow(new QLabel(KOVLocalizedString(QStringLiteral("EncodeParam_StreamType")), box),
            m_videoStreamTypeBtn[i]);
        addRow(new QLabel(KOVLocalizedString(QStringLiteral("EncodeParam_Resolution")), box),
            m_resolutionBtn[i]);
        addRow(new QLabel(KOVLocalizedString(QStringLiteral("EncodeParam_BitRate")), box), m_bitRateBtn[i]);
        addRow(
            new QLabel(KOVLocalizedString(QStringLiteral("EncodeParam_FrameRate")), box), m_frameRateBtn[i]);
        addRow(m_gopTitle[i], m_gopBtn[i]);
        addRow(m_vbrTF[i], m_isVBRBtn[i]);
        grid->addWidget(m_streamResult[i], row, 0, 1, 2);
        grid->setRowStretch(row + 1, 1);
        streams->addWidget(box);

        // `activated` is emitted for the operator's choices and not for selections made in code,
        // so showing a fetched configuration does not run these handlers. `s` is captured by value
        // because the loop variable is gone when they run.
        connect(
            m_videoStreamTypeBtn[i], &QComboBox::activated, this, [this, s] { selectVideoStreamType(s); });
        connect(m_isVBRBtn[i], &QComboBox::activated, this, [this, s] { vbrChanged(s); });
        connect(m_resolutionBtn[i], &QComboBox::activated, this, [this, s] { resolutionChanged(s); });
    }
    auto* night = new QHBoxLayout;
    m_nightVisionLab = new QLabel(this);
    m_nightVisionLab->setObjectName(QStringLiteral("nightVisionLab"));
    m_nightVisonButton = new QCheckBox(this);
    m_nightVisonButton->setObjectName(QStringLiteral("nightVisonButton"));
    // `clicked` is likewise not emitted by setChecked, so setNightVisonEnable does not come back
    // here. The new state is only stored; the camera gets it on Save.
    connect(m_nightVisonButton, &QCheckBox::clicked, this, [this](bool on) {
        m_nightVisonEnable = on;
        nightVisionAction();
    });
    night->addWidget(m_nightVisionLab);
    night->addWidget(m_nightVisonButton);
    night->addStretch(1);
    top->addLayout(night);
    top->addStretch(1);
}

void EncodingParamViewController::viewDidLoad()
{
    SettingViewController::viewDidLoad();
    setVideoStreamTypeEnable(true);
    setGopEnable(true);
    m_nightVisionLab->setText(KOVLocalizedString(QStringLiteral("EncodeParam_NightVison")));
    // Both stay hidden until a fetch has read a night vision level.
    m_nightVisionLab->hide();
    m_nightVisonButton->hide();
}

void EncodingParamViewController::viewWillAppear()
{
    SettingViewController::viewWillAppear();
    // Until this is set, setIsLBR only stores its flag and leaves the bit rate alone.
    m_observingLBR = true;
}

void EncodingParamViewController::viewWillDisappear() { m_observingLBR = false; }

void EncodingParamViewController::hideEvent(QHideEvent* event)
{
    // Ends the LBR observation before the base class handles the event.
    viewWillDisappear();
    SettingViewController::hideEvent(event);
}

void EncodingParamViewController::setGopBtn(int stream, QComboBox* popup)
{
    // The GOP range is the same for all cameras, so the items are filled here once, 10 to 10 + 91
    // - 1 = 100. The enabled state is applied as well, because setGopEnable reaches only the
    // pop-ups stored at the time of its call.
    m_gopBtn[std::size_t(stream)] = popup;
    setControlWithTaggedRange(popup, EncodingOptionLists::kGopLocation, EncodingOptionLists::kGopLength);
    if (popup)
        popup->setEnabled(m_gopEnable);
}

// ---------------------------------------------------------------------------------------------------
// State

void EncodingParamViewController::setIsLBR1(bool lbr) { setIsLBR(0, lbr); }

void EncodingParamViewController::setIsLBR2(bool lbr) { setIsLBR(1, lbr); }

void EncodingParamViewController::setIsLBR(int stream, bool lbr)
{
    // The flag is stored first because onVbrChange reads it and returns at once when it is off.
    m_isLBR[std::size_t(stream)] = lbr;
    if (m_observingLBR)
        onVbrChange(stream);
}

void EncodingParamViewController::setNightVisonEnable(bool enable)
{
    // push writes this field, not the state of the box, so the two are kept equal here and in the
    // box's click handler.
    m_nightVisonEnable = enable;
    if (m_nightVisonButton)
        m_nightVisonButton->setChecked(enable);
}

void EncodingParamViewController::setVideoStreamTypeEnable(bool enable)
{
    m_videoStreamTypeEnable = enable;
    for (const auto& popup : m_videoStreamTypeBtn) {
        if (popup)
            popup->setEnabled(enable);
    }
}

void EncodingParamViewController::setGopEnable(bool enable)
{
    m_gopEnable = enable;
    for (const auto& popup : m_gopBtn) {
        if (popup)
            popup->setEnabled(enable);
    }
}

// ---------------------------------------------------------------------------------------------------
// Records

void EncodingParamViewController::setStreamInfo(const StreamInfo& info)
{
    // The record has to be in place before the lists are rebuilt, since they are pruned by its
    // model and sensor. Rebuilding refills the pop-ups, so the configuration's values have to be
    // set after this call.
    m_streamInfo = info;
    initStreamUI();
}

void EncodingParamViewController::setVideoStreamListParam(const VideoStreamListParam& list)
{
    m_lists[0] = list;
    updateStreamEncoderArgsUI(0);
}

void EncodingParamViewController::setVideoSubStreamListParam(const VideoStreamListParam& list)
{
    m_lists[1] = list;
    // A first fill only: with a configuration selected, updateStreamEncoderArgsUI ends in
    // onResolutionChanged, which replaces these rates with those of frameRateCount.
    initSubFrameRateBtnWithStreamInfo(m_streamInfo);
    updateStreamEncoderArgsUI(1);
}

void EncodingParamViewController::setVideoStreamListExt(const VideoStreamListExt& ext)
{
    // To be called after the stream's list is set, because the LBR state is worked out from the
    // rate-control pop-up that the list selects.
    m_exts[0] = ext;
    updateStreamEncoderExtArgsUI(0);
}

void EncodingParamViewController::setVideoSubStreamListExt(const VideoStreamListExt& ext)
{
    m_exts[1] = ext;
    updateStreamEncoderExtArgsUI(1);
}

// ---------------------------------------------------------------------------------------------------
// Option lists

void EncodingParamViewController::initStreamUI()
{
    initBitRate();
    initResolution(0);
    initResolution(1);
    initVBR();
}

void EncodingParamViewController::initResolution(int stream)
{
    const auto offered
        = EncodingOptionLists::resolutionCodes(EncodingOptionLists::resolutionsResource(), stream);
    QComboBox* popup = resolutionBtn(stream);
    // Without a readable resource the pop-up keeps the items it has.
    if (!offered || !popup)
        return;
    QVector<PopUpTags::Item> items;
    for (int code : EncodingOptionLists::resolutions(stream, m_streamInfo, *offered))
        items.append({ EncodingOptionLists::nameOfResolution(code), code });
    PopUpTags::fill(popup, items);
}

void EncodingParamViewController::initBitRate()
{
    for (int s = 0; s < kStreams; ++s) {
        QVector<PopUpTags::Item> items;
        // The tag is the rate in bits per second, so a snapped rate from the camera finds its
        // title by number: 524288 selects "512K".
        for (const QString& title : EncodingOptionLists::bitRateTitles(s, m_streamInfo))
            items.append({ title, EncodingOptionLists::bitRateWithByteFromString(title) });
        PopUpTags::fill(bitRateBtn(s), items);
    }
}

void EncodingParamViewController::initFrameRate(int stream)
{
    // The resolution is taken from the pop-up, so it has to be selected before this call. With no
    // active configuration it reads as 0 and the count for 1280*720 is used.
    const int resolution = encoderArgsFromUI(stream).resolution;
    PopUpTags::setNumbers(
        frameRateBtn(stream), EncodingOptionLists::frameRateCount(stream, m_streamInfo.model, resolution));
}

void EncodingParamViewController::initSubFrameRateBtnWithStreamInfo(const StreamInfo& info)
{
    const int resolution = encoderArgsFromUI(1).resolution;
    PopUpTags::setNumbers(
        frameRateBtn(1), EncodingOptionLists::firstSubFrameRateCount(info.model, resolution));
}

void EncodingParamViewController::initVBR()
{
    if (isNVr())
        return;
    const EncodingOptionLists::RateControl control = EncodingOptionLists::rateControl(m_streamInfo.model);
    // The main stream's pop-up is shown for all models that get here, the sub stream's only for
    // 5001 to 5999. Its items are filled even while it is hidden, so a value can still be selected
    // in it and read back.
    for (int s = 0; s < kStreams; ++s) {
        if (QLabel* caption = vbrTF(s)) {
            caption->setText(control.caption);
            caption->setVisible(s == 0 || control.subStreamShown);
        }
        if (QComboBox* popup = isVBRBtn(s)) {
            QVector<PopUpTags::Item> items;
            for (const auto& item : control.items)
                items.append({ item.title, item.tag });
            PopUpTags::fill(popup, items);
            popup->setVisible(s == 0 || control.subStreamShown);
        }
    }
}

int EncodingParamViewController::activeConfiguration(int stream) const
{
    return PopUpTags::selectedTag(videoStreamTypeBtn(stream), PopUpTags::kNoTag);
}

int EncodingParamViewController::bitRate(int stream, int value) const
{
    return EncodingOptionLists::bitRate(stream, value, m_streamInfo.model);
}

void EncodingParamViewController::setControlWithFrameRate(QComboBox* popup, int rate)
{
    // A count of 0 or less keeps the present items. The items carry no tags, unlike those of the
    // other fill methods.
    if (!popup || rate <= 0)
        return;
    popup->clear();
    for (int i = 1; i <= rate; ++i)
        popup->addItem(QString::number(i));
}

void EncodingParamViewController::setControlWithTaggedRange(QComboBox* popup, int location, int length)
{
    QVector<PopUpTags::Item> items;
    // The end is exclusive: location 10 and length 91 stop at 100. Numbers are padded to two
    // characters.
    for (int value = location; value < location + length; ++value)
        items.append({ QStringLiteral("%1").arg(value, 2), value });
    PopUpTags::fill(popup, items);
}

// ---------------------------------------------------------------------------------------------------
// Showing

void EncodingParamViewController::updateStreamEncoderArgsUI(int stream)
{
    // A value the camera holds that a pop-up has no item for selects nothing there; Save
    // sends it back as read (encoderArgsFromUI).
    const int idx = activeConfiguration(stream);
    if (!isConfiguration(idx))
        return;
    const VideoStreamListParam& list = m_lists[std::size_t(stream)];
    const std::size_t i = std::size_t(idx);
    // The rate is snapped to a listed one before the search. A camera's 500000 therefore shows as
    // 512K, and Save sends 524288, the tag of the item selected.
    PopUpTags::selectItemWithTag(bitRateBtn(stream), bitRate(stream, list.bitRate[i]));
    PopUpTags::selectItemWithTag(frameRateBtn(stream), list.frameRate[i]);
    PopUpTags::selectItemWithTag(isVBRBtn(stream), list.isVBR[i]);
    PopUpTags::selectItemWithTag(gopBtn(stream), list.GOP[i]);
    // The resolution comes last because onResolutionChanged builds the frame rates for it and then
    // selects the camera's rate again; the selection made above worked on the former list.
    PopUpTags::selectItemWithTag(resolutionBtn(stream), list.resolution[i]);
    onResolutionChanged(stream);
}

void EncodingParamViewController::updateStreamEncoderExtArgsUI(int stream)
{
    const int idx = activeConfiguration(stream);
    if (!isConfiguration(idx))
        return;
    // Rate control is read from the pop-up and not from m_lists, so a mode the operator has just
    // picked counts before it is saved.
    const bool lbr
        = inRange(m_streamInfo.model, 5001, 5999) && encoderArgsFromUI(stream).isVBR == kLowBitRate;
    // The ratio is kept whatever the mode is, since push sends it along with the stream's
    // parameters. It has no control of its own in this pane.
    m_lbr[std::size_t(stream)] = m_exts[std::size_t(stream)].lbrRatio[idx];
    setIsLBR(stream, lbr);
}

void EncodingParamViewController::onResolutionChanged(int stream)
{
    // The new list may lack the configuration's rate, in which case nothing is selected;
    // resolutionChanged deals with that after an operator's choice.
    initFrameRate(stream);
    const int idx = activeConfiguration(stream);
    if (isConfiguration(idx))
        PopUpTags::selectItemWithTag(frameRateBtn(stream), m_lists[std::size_t(stream)].frameRate[idx]);
}

void EncodingParamViewController::onStreamTypeChanged(int stream)
{
    updateStreamEncoderExtArgsUI(stream);
    const int idx = activeConfiguration(stream);
    // Of the configurations 0 to 3 only the last can be edited on these models. This test goes by
    // the encoder's model, while updateMainStreamUIEnable and updateSubStreamUIEnable are given
    // the ability's model. The rate-control pop-up follows along on the main stream only.
    if (isConfiguration(idx) && inRange(m_streamInfo.model, 6000, 6999))
        enableStreamControls(stream, idx == kConfigurations - 1, stream == 0);
}

void EncodingParamViewController::onVbrChange(int stream)
{
    if (!m_isLBR[std::size_t(stream)])
        return;
    // For model 5100 on LBR at 1920*1080, code 7, the main stream's rate becomes 4194304 and "4M"
    // is selected. Resolutions without a fixed rate leave the choice as it was.
    const auto rate = EncodingOptionLists::fixedLbrBitRate(stream, encoderArgsFromUI(stream).resolution);
    // A fixed rate the pop-up does not offer leaves the rate shown as it is.
    if (rate && PopUpTags::hasTag(bitRateBtn(stream), *rate))
        PopUpTags::selectItemWithTag(bitRateBtn(stream), *rate);
}

void EncodingParamViewController::hideGop()
{
    for (int s = 0; s < kStreams; ++s) {
        if (gopTitle(s))
            gopTitle(s)->hide();
        if (gopBtn(s))
            gopBtn(s)->hide();
    }
}

void EncodingParamViewController::enableStreamControls(int stream, bool enable, bool withRateControl)
{
    for (QComboBox* popup : { resolutionBtn(stream), bitRateBtn(stream), frameRateBtn(stream) }) {
        if (popup)
            popup->setEnabled(enable);
    }
    // Without `withRateControl` the pop-up keeps the enabled state it has.
    if (withRateControl && isVBRBtn(stream))
        isVBRBtn(stream)->setEnabled(enable);
}

void EncodingParamViewController::updateMainStreamUIEnable(int streamType, int model)
{
    if (isFixedConfigModel(model))
        enableStreamControls(0, streamType == kConfigurations - 1, true);
}

void EncodingParamViewController::updateSubStreamUIEnable(int streamType, int model)
{
    if (isFixedConfigModel(model))
        enableStreamControls(1, streamType == kConfigurations - 1, false);
}

// ---------------------------------------------------------------------------------------------------
// Actions

void EncodingParamViewController::selectVideoStreamType(int stream)
{
    // The values go first: onStreamTypeChanged derives the LBR state from the rate control that
    // this call has just selected for the new configuration.
    updateStreamEncoderArgsUI(stream);
    onStreamTypeChanged(stream);
}

// Only the LBR part is brought up to date, so unsaved choices in the other pop-ups survive, apart
// from a bit rate that LBR fixes.
void EncodingParamViewController::vbrChanged(int stream) { updateStreamEncoderExtArgsUI(stream); }

void EncodingParamViewController::resolutionChanged(int stream)
{
    onResolutionChanged(stream);
    // The operator's resolution rebuilt the frame rates: without the camera's rate among
    // them the highest one offered is the new choice.
    QComboBox* popup = frameRateBtn(stream);
    // Model 5100 with a stored rate of 30, switched to 1920*1080, is offered 1 to 25: nothing is
    // selected after the rebuild, and 25 becomes the choice.
    if (popup && popup->currentIndex() < 0 && popup->count() > 0)
        popup->setCurrentIndex(popup->count() - 1);
}

void EncodingParamViewController::nightVisionAction() { }

VideoStreamParam EncodingParamViewController::encoderArgsFromUI(int stream) const
{
    // Without an active configuration the result is all zeros, which callers that need only the
    // resolution take as code 0. push checks the configuration separately before it writes.
    VideoStreamParam param {};
    const int idx = activeConfiguration(stream);
    if (!isConfiguration(idx))
        return param;
    // A pop-up that shows nothing gives the configuration's value as read.
    const VideoStreamListParam& read = m_lists[std::size_t(stream)];
    param.streamType = idx;
    param.resolution = PopUpTags::selectedTag(resolutionBtn(stream), read.resolution[idx]);
    param.bitRate = PopUpTags::selectedTag(bitRateBtn(stream), read.bitRate[idx]);
    param.frameRate = PopUpTags::selectedTag(frameRateBtn(stream), read.frameRate[idx]);
    param.GOP = PopUpTags::selectedTag(gopBtn(stream), read.GOP[idx]);
    param.isVBR = PopUpTags::selectedTag(isVBRBtn(stream), read.isVBR[idx]);
    return param;
}

// ---------------------------------------------------------------------------------------------------
// Reading and writing

std::optional<VideoStreamListParamExt> EncodingParamViewController::getStreamListParamExt(
    const char* reply, std::size_t size, int stream)
{
    if (!reply)
        return std::nullopt;
    const QByteArray text = replyText(reply, size);
    const auto map = XMLHelper::parserCGIXml(text, nullptr);
    if (!map || IntegerText::intValue(map->value(QStringLiteral("result"))) != 0)
        return std::nullopt;
    SLog_Log(0, __FILE__, __LINE__, "xml = %s", text.constData());
    VideoStreamListParamExt ext {};
    // Keys end in the configuration's index, counted from 0: "bitRate2" goes to slot 2.
    const auto value = [&](const char* name, int i) {
        return IntegerText::intValue(map->value(QString::fromLatin1(name) + QString::number(i)));
    };
    for (int i = 0; i < kConfigurations; ++i) {
        // Here streamType holds the stream, 0 or 1; in the parameters built by encoderArgsFromUI
        // the field of that name holds the configuration index.
        ext.param.streamType[i] = stream;
        ext.param.resolution[i] = value("resolution", i);
        ext.param.bitRate[i] = value("bitRate", i);
        ext.param.frameRate[i] = value("frameRate", i);
        ext.param.GOP[i] = value("GOP", i);
        ext.param.isVBR[i] = value("isVBR", i);
        ext.ext.lbrRatio[i] = value("lbrRatio", i);
    }
    return ext;
}

void EncodingParamViewController::fetch()
{
    // Shared by the I/O step and both outcomes, so that the failure path can still use what was
    // read before the fetch broke off.
    auto fetched = std::make_shared<Fetched>();
    fetchWith<bool>(
        [fetched](const RequestContext& context) -> std::optional<bool> {
            Fetched& f = *fetched;
            const auto ability = context.center.abilityOfDevice(&context.device, context.channel);
            f.abilityModel = ability ? ability->model : 0;
            // Night vision is a read of its own: its outcome never decides the fetch.
            if (!hasNoNightVision(f.abilityModel)) {
                f.nightVisionAsked = true;
                int level = 0;
                NetConfigParam block {};
                block.slot[0] = &level;
                if (context.center.getConfig(&block, NET_CFG_NIGHT_VISION, &context.device))
                    f.nightVisionLevel = level;
                SLog_Log(0, __FILE__, __LINE__, "level = %d", level);
            }
            std::vector<char> scratch(kStreamInfoScratch, 0);
            NetConfigParam info {};
            info.slot[0] = scratch.data();
            info.slot[1] = &f.streamInfo;
            // The option lists cannot be built without this record, so its failure ends the whole
            // fetch.
            if (!context.center.getConfig(&info, NET_CFG_STREAM_INFO, &context.device))
                return std::nullopt;
            for (int s = 0; s < kStreams; ++s) {
                // The sub stream's entries then stay zero with listRead false, and push stops at
                // the same point.
                if (s == 1 && isOneStream(f.abilityModel))
                    break;
                char reply[kReplySize] = {};
                // Set anew for each stream, because the call is given the address of this variable
                // along with the buffer.
                int length = kReplySize;
                NetConfigParam list {};
                list.slot[0] = reply;
                list.slot[1] = &length;
                bool read = context.center.getConfig(&list, streamParamCode(s), &context.device);
                if (read) {
                    // A list that cannot be read or parsed does not fail the fetch. It is marked
                    // in listRead, the pane shows zeros for it, and push leaves that stream's
                    // parameters unwritten. A failed read of the active configuration, below, does
                    // end the fetch.
                    const auto parsed = getStreamListParamExt(reply, sizeof reply, s);
                    read = parsed.has_value();
                    if (parsed)
                        f.lists[std::size_t(s)] = *parsed;
                }
                SLog_Log(0, __FILE__, __LINE__, "success1 = %d", int(read));
                f.listRead[std::size_t(s)] = read;
                int type = 0;
                NetConfigParam active {};
                active.slot[0] = &type;
                // An index outside 0..3 names no configuration: the read failed.
                if (!context.center.getConfig(&active, streamTypeCode(s), &context.device)
                    || !isConfiguration(type))
                    return std::nullopt;
                f.streamType[std::size_t(s)] = type;
            }
            return true;
        },
        [this, fetched](bool&) {
            showNightVision(*fetched);
            showFetched(*fetched);
        },
        [this, fetched] {
            // Runs on failure too: the ability and night vision were read first, so the model and
            // the switch are up to date although the streams are not.
            showNightVision(*fetched);
            if (isFixedConfigModel(fetched->abilityModel))
                hideGop();
            alert(KOVLocalizedString(QStringLiteral("KOV_Failed_Get_Settings")),
                KOVLocalizedString(QStringLiteral("KOV_TimeOut")));
        });
}

void EncodingParamViewController::showNightVision(const Fetched& fetched)
{
    // Set before the early returns, because push takes the model from here to decide about the sub
    // stream and night vision.
    setModel(fetched.abilityModel);
    if (!fetched.nightVisionAsked) {
        m_nightVisionRead = false;
        return;
    }
    // Once shown the box stays, but only a read of this fetch lets Save write it.
    m_nightVisionRead = fetched.nightVisionLevel.has_value();
    // After a failed read a box shown by an earlier fetch keeps its state, but push skips it.
    if (!m_nightVisionRead)
        return;
    m_nightVisionLab->show();
    m_nightVisonButton->show();
    setNightVisonEnable(*fetched.nightVisionLevel != 0);
}

void EncodingParamViewController::showFetched(const Fetched& fetched)
{
    if (isFixedConfigModel(fetched.abilityModel))
        hideGop();
    // The active configuration is selected before anything else because the setters below ask
    // activeConfiguration which slot to show. The stream info follows, since it rebuilds the
    // items, then the lists that select among them, and last the extensions, which look at the
    // rate control selected.
    m_ipcStreamType = fetched.streamType;
    m_listRead = fetched.listRead;
    for (int s = 0; s < kStreams; ++s)
        PopUpTags::selectItemWithTag(videoStreamTypeBtn(s), m_ipcStreamType[std::size_t(s)]);
    setStreamInfo(fetched.streamInfo);
    setVideoStreamListParam(fetched.lists[0].param);
    setVideoSubStreamListParam(fetched.lists[1].param);
    setVideoStreamListExt(fetched.lists[0].ext);
    setVideoSubStreamListExt(fetched.lists[1].ext);
    // Comes last and has the final word on which controls are enabled for fixed-configuration
    // models.
    updateMainStreamUIEnable(m_ipcStreamType[0], fetched.abilityModel);
    updateSubStreamUIEnable(m_ipcStreamType[1], fetched.abilityModel);
}

void EncodingParamViewController::push()
{
    // A copy of everything the write needs, taken while the pop-ups can be read; the I/O step
    // works on it alone and does not touch the widgets.
    struct Save {
        int model = 0;
        std::array<VideoStreamParam, kStreams> params {};
        std::array<int, kStreams> lbr {};
        std::array<int, kStreams> streamType {};
        std::array<bool, kStreams> listRead {};
        bool writeNightVision = false;
        int nightVision = 0;
    } save;
    save.model = model();
    for (int s = 0; s < kStreams; ++s) {
        const std::size_t i = std::size_t(s);
        save.params[i] = encoderArgsFromUI(s);
        save.lbr[i] = m_lbr[i];
        save.streamType[i] = activeConfiguration(s);
        save.listRead[i] = m_listRead[i];
    }
    // Needs both a model that has night vision and a level read by the latest fetch; otherwise the
    // default state of the box would be written over the camera's.
    save.writeNightVision = !hasNoNightVision(save.model) && m_nightVisionRead;
    save.nightVision = m_nightVisonEnable ? 1 : 0;
    pushWith<bool>(
        [save](const RequestContext& context) -> std::optional<bool> {
            bool ok = true;
            for (int s = 0; s < kStreams && ok; ++s) {
                const std::size_t i = std::size_t(s);
                if (s == 1 && isOneStream(save.model))
                    break;
                // No configuration chosen: nothing of this stream is written.
                if (!isConfiguration(save.streamType[i])) {
                    ok = false;
                    break;
                }
                // Configurations the fetch could not read are not overwritten with what
                // the pop-ups happen to hold.
                if (save.listRead[i]) {
                    // Local copies, because the captured `save` is const in this lambda and the
                    // block takes pointers to writable data.
                    VideoStreamParam param = save.params[i];
                    int ratio = save.lbr[i];
                    char reply[kReplySize] = {};
                    int length = kReplySize;
                    NetConfigParam block {};
                    block.slot[0] = &param;
                    block.slot[1] = &ratio;
                    block.slot[2] = reply;
                    block.slot[3] = &length;
                    // Fails either when the call does or when the camera answers with a "result"
                    // other than 0. What was already written for the main stream stays written.
                    if (!context.center.setConfig(&block, streamParamCode(s), &context.device)
                        || replyRefuses(reply, sizeof reply)) {
                        ok = false;
                        break;
                    }
                }
                // The active configuration is switched after its parameters are in, and also when
                // the list was unreadable and no parameters were sent. A failure here ends the
                // loop through its `ok` condition.
                int type = save.streamType[i];
                NetConfigParam active {};
                active.slot[0] = &type;
                ok = context.center.setConfig(&active, streamTypeCode(s), &context.device);
            }
            if (ok)
                SLog_Log(0, __FILE__, __LINE__, "encoding param set success");
            // Tried even after a stream has failed, since it does not depend on them; the save as
            // a whole still reports the earlier failure.
            if (save.writeNightVision) {
                int level = save.nightVision;
                NetConfigParam block {};
                block.slot[0] = &level;
                const bool written = context.center.setConfig(&block, NET_CFG_NIGHT_VISION, &context.device);
                SLog_Log(0, __FILE__, __LINE__, "level = %d", save.nightVision);
                ok = ok && written;
            }
            return ok ? std::optional<bool>(true) : std::nullopt;
        },
        [](bool&) {});
}
