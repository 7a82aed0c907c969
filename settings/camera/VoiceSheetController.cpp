/*
 * Shows a device setting in a pop-up whose items are tagged 0 and 1, and writes the chosen tag
 * back. fetch passes the raw reply to onGetConfig, which parses it, records the setting in
 * m_reported and selects the matching item. push later uses m_reported as the fallback for a
 * pop-up without a selection.
 */
#include "settings/camera/VoiceSheetController.h"

#include "core/helpers/IntegerText.h"
#include "core/helpers/XMLHelper.h"
#include "platform/foundation/Localization.h"
#include "settings/camera/CameraConfig.h"
#include "settings/camera/NetViewController.h"
#include "settings/camera/PopUpTags.h"

#include <QFormLayout>

VoiceSheetController::VoiceSheetController(const QString& nibName, QWidget* parent)
    : SettingViewController(nibName, parent)
{
}

QString VoiceSheetController::description() const
{
    return KOVLocalizedString(QStringLiteral("Voice Prompt"));
}

std::uint64_t VoiceSheetController::option() const { return SVCOptionRefresh | SVCOptionSave; }

void VoiceSheetController::loadView()
{
    auto* form = NetViewController::paneForm(this);
    m_tfPrompt = new QLabel(KOVLocalizedString(QStringLiteral("Voice_Prompt_Title")), this);
    m_statusBtn = new QComboBox(this);
    m_statusBtn->setFixedWidth(NetViewController::kFieldWidth);
    PopUpTags::fill(m_statusBtn,
        { { KOVLocalizedString(QStringLiteral("Voice_Prompt_Off")), 0 },
            { KOVLocalizedString(QStringLiteral("Voice_Prompt_On")), 1 } });
    form->addRow(m_tfPrompt, m_statusBtn);
}

void VoiceSheetController::fetch()
{
    fetchWith<QByteArray>(
        [](const RequestContext& context) { return CameraConfig::getXml(context, NET_CFG_VOICE_PROMPT); },
        [this](QByteArray& reply) { onGetConfig(reply); });
}

void VoiceSheetController::onGetConfig(const QByteArray& reply)
{
    const auto values = XMLHelper::parserCGIXml(reply, nullptr);
    // Returning here leaves m_reported and the selection untouched, so a failed reading does not
    // replace the last good one.
    if (!values || IntegerText::intValue(values->value(QStringLiteral("result"))) != 0)
        return;
    // Recorded whether or not an item matches: an isEnable of 2 has no item, yet push can still
    // send 2.
    m_reported = IntegerText::intValue(values->value(QStringLiteral("isEnable")));
    PopUpTags::selectItemWithTag(m_statusBtn, m_reported);
}

void VoiceSheetController::push()
{
    // Taken before the request starts and captured by value, so the request itself never touches
    // the widget.
    const std::int64_t value = PopUpTags::selectedTag(m_statusBtn, m_reported);
    pushWith<bool>(
        [value](const RequestContext& context) -> std::optional<bool> {
            if (!CameraConfig::setValue(context, NET_CFG_VOICE_PROMPT, value))
                return std::nullopt;
            // Only tells pushWith that the write succeeded; the callback has nothing to show.
            return true;
        },
        [](bool&) {});
}
