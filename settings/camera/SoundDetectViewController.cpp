/*
 * Runs the sound detection pane on the controls of the motion pane it derives from. A fetch reads
 * the sound record and, on models that have one, the PC-alarm word as XML; the record fills the
 * controls and the word sets one checkbox. Save goes the other way: the controls are laid over the
 * stored record, and the word is written only when the last successful fetch could take it from
 * the reply. The stored record and word change after a successful read or write, so a failed Save
 * leaves them as they were.
 */
#include "settings/camera/SoundDetectViewController.h"

#include "core/helpers/IntegerText.h"
#include "core/helpers/XMLHelper.h"
#include "gateway/DispatchCenter.h"
#include "platform/foundation/Localization.h"
#include "settings/camera/CameraConfig.h"
#include "settings/camera/PopUpTags.h"

#include <atomic>
#include <memory>

namespace {

constexpr std::int32_t kSoundBit = NET_PC_ALARM_AUDIO_SOUND;

// What one read hands from the request to the pane. An empty reply in a successful read means the
// model has no PC-alarm word.
struct SoundFetched {
    tagAudioAlarmSetting record {};
    std::optional<QByteArray> reply; // the code-108 text, when it was read
};

} // namespace

SoundDetectViewController::SoundDetectViewController(const QString& nibName, QWidget* parent)
    : MotionDetectViewController(nibName, parent)
{
}

QString SoundDetectViewController::description() const
{
    return KOVLocalizedString(QStringLiteral("Sound Detection"));
}

void SoundDetectViewController::viewDidLoad()
{
    MotionDetectViewController::viewDidLoad();
    editDetectionAreaBtn()->hide();
    m_tvxAudioAlarmSetting = tagAudioAlarmSetting {};
    enableBtn()->setText(KOVLocalizedString(QStringLiteral("Enable Sound Detection")));
}

void SoundDetectViewController::updateUIWithSoundDetectConfig()
{
    const tagAudioAlarmSetting& c = m_tvxAudioAlarmSetting;
    setIsEnableMotionDetect(c.isEnableAudioAlarm != 0);
    updateLinkageUI(c.linkage);
    showSchedules(c.schedule);
    selectSensitivity(c.audioAlarmSensitivity);
    PopUpTags::selectItemWithTag(motionTriggerIntervalBtn(), c.triggerInterval);
    PopUpTags::selectItemWithTag(snapIntervalBtn(), c.snapInterval);
}

tagAudioAlarmSetting SoundDetectViewController::SoundDetectConfigFromUI() const
{
    // Starting from the stored record sends fields that have no control on this pane back as they
    // were read.
    tagAudioAlarmSetting c = m_tvxAudioAlarmSetting;
    c.isEnableAudioAlarm = isEnableMotionDetect() ? 1 : 0;
    c.linkage = linkageFromUI();
    c.snapInterval = PopUpTags::selectedTag(snapIntervalBtn(), c.snapInterval);
    c.audioAlarmSensitivity = PopUpTags::selectedTag(motionSensitivityBtn(), c.audioAlarmSensitivity);
    c.triggerInterval = PopUpTags::selectedTag(motionTriggerIntervalBtn(), c.triggerInterval);
    c.reserved = 0;
    readSchedules(c.schedule);
    return c;
}

void SoundDetectViewController::updatePcAlarm()
{
    const auto map = XMLHelper::parserCGIXml(m_cgiBuffer, nullptr);
    // Leaving here keeps m_soundWordRead false, as fetch set it just before the call, so push will
    // not write a word nobody read.
    if (!map || IntegerText::intValue(map->value(QStringLiteral("result"))) != 0)
        return;
    // The whole word is kept, not just the sound bit, because push must return the other bits
    // unchanged.
    m_isEnablePCAudioAlarmSound = IntegerText::intValue(map->value(QStringLiteral("isEnablePCAudioAlarm")));
    m_soundWordRead = true;
    audioAlarmBtn()->setChecked(m_isEnablePCAudioAlarmSound & kSoundBit);
}

void SoundDetectViewController::fetch()
{
    // Shared by the request and both handlers: the failure handler gets no result, yet it still
    // needs the model to hide the checkbox.
    auto model = std::make_shared<std::atomic<int>>(0);
    const auto hideForModel = [this, model] {
        setMotionModel(*model);
        if (lacksPcAlarmWord(*model))
            audioAlarmBtn()->hide();
    };
    fetchWith<SoundFetched>(
        [model](const RequestContext& context) -> std::optional<SoundFetched> {
            const auto ability = context.center.abilityOfDevice(&context.device, context.channel);
            *model = ability ? ability->model : 0;
            SoundFetched fetched;
            if (!CameraConfig::get(context, NET_CFG_AUDIO_ALARM, fetched.record))
                return std::nullopt;
            if (lacksPcAlarmWord(*model))
                return fetched;
            fetched.reply = CameraConfig::getXml(context, NET_CFG_PC_ALARM_FLAGS_XML);
            // A word that cannot be read fails the whole fetch, so the sound record read just
            // before is not shown either.
            if (!fetched.reply)
                return std::nullopt;
            return fetched;
        },
        [this, hideForModel](SoundFetched& fetched) {
            hideForModel();
            m_tvxAudioAlarmSetting = fetched.record;
            updateUIWithSoundDetectConfig();
            // A word Save may write is only one this read found.
            m_soundWordRead = false;
            if (fetched.reply) {
                m_cgiBuffer = *fetched.reply;
                updatePcAlarm();
            }
        },
        [this, hideForModel] {
            hideForModel();
            alert(KOVLocalizedString(QStringLiteral("KOV_Failed_Get_Settings")),
                KOVLocalizedString(QStringLiteral("KOV_TimeOut")));
        });
}

void SoundDetectViewController::push()
{
    const tagAudioAlarmSetting record = SoundDetectConfigFromUI();
    // Decided here from the pane's state; the request works on captured values alone.
    const bool writeWord = m_soundWordRead && !lacksPcAlarmWord(motionModel());
    // Only the sound bit follows the checkbox; the OR and the AND with the complement keep every
    // other bit of the stored word.
    const std::int32_t word = audioAlarmBtn()->isChecked() ? (m_isEnablePCAudioAlarmSound | kSoundBit)
                                                           : (m_isEnablePCAudioAlarmSound & ~kSoundBit);
    pushWith<bool>(
        [record, writeWord, word](const RequestContext& context) -> std::optional<bool> {
            tagAudioAlarmSetting sent = record;
            // The sound record goes first. If the word then fails, the camera already has the new
            // record while the pane's stored copies stay old.
            if (!CameraConfig::set(context, NET_CFG_AUDIO_ALARM, sent))
                return std::nullopt;
            std::int32_t flags = word;
            if (writeWord && !CameraConfig::set(context, NET_CFG_PC_ALARM_FLAGS_XML, flags))
                return std::nullopt;
            return true;
        },
        [this, record, writeWord, word](bool&) {
            m_tvxAudioAlarmSetting = record;
            if (writeWord)
                m_isEnablePCAudioAlarmSound = word;
        });
}
