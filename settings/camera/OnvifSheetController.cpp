/*
 * Reads and writes the ports in two chained steps and shapes the pane by the camera's model
 * number. fetch first probes for the P2P port, the model and the agent state; its completion
 * reveals the matching controls and starts readPorts for the port record. push checks the ONVIF
 * port against values from both reads, copies what it needs out of the controls and leaves the
 * camera calls and the countdown to a job. That job reaches the pane through the main queue and a
 * guarded pointer. m_agentRead and m_authRead tell a save which controls hold values that were
 * really read.
 */
#include "settings/camera/OnvifSheetController.h"

#include "core/helpers/IntegerText.h"
#include "core/helpers/XMLHelper.h"
#include "core/helpers/XStringFomatter.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Localization.h"
#include "settings/camera/CameraConfig.h"
#include "settings/camera/NetViewController.h"
#include "settings/camera/PopUpTags.h"

#include <QFormLayout>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

namespace {

constexpr int kUnsafePorts[]
    = { 1, 7, 9, 11, 13, 15, 17, 19, 20, 21, 22, 23, 25, 37, 42, 43, 53, 77, 79, 87, 95, 101, 102, 103, 104,
          109, 110, 111, 113, 115, 117, 119, 123, 135, 139, 143, 179, 389, 465, 512, 513, 514, 515, 526, 530,
          531, 532, 540, 556, 563, 587, 601, 636, 993, 995, 2049, 3659, 4045, 6000, 6665, 6667, 6668, 6669 };
// 21 is in the list above as well; portCheck tests this constant first, so that port gets its own
// message.
constexpr int kIllegalPort = 21;

// Atomic because the setter and the countdown in push's job can run on different threads.
std::atomic<long long> s_restartStepMs { OnvifSheetController::kRestartStep.count() };

bool within(int value, int low, int high) { return value >= low && value <= high; }

} // namespace

// Both ends of a range belong to it. Numbers between the ranges, such as 3000, 4500 or 7000, fall
// to Other, and so does 0, the value fetch keeps when the product record could not be read.
OnvifSheetController::ModelClass OnvifSheetController::modelClass(int model)
{
    if (within(model, 3001, 3999) || within(model, 6001, 6999))
        return ModelClass::Agent;
    if (within(model, 1, 2999) || within(model, 5001, 5999) || within(model, 7001, 7999))
        return ModelClass::Authentication;
    return ModelClass::Other;
}

bool OnvifSheetController::isUnsafePort(int port)
{
    return std::find(std::begin(kUnsafePorts), std::end(kUnsafePorts), port) != std::end(kUnsafePorts);
}

std::chrono::milliseconds OnvifSheetController::restartStep()
{
    return std::chrono::milliseconds(s_restartStepMs.load());
}

void OnvifSheetController::setRestartStep(std::chrono::milliseconds step)
{
    // A negative step restores the default just as zero does, so the countdown never sleeps for a
    // non-positive time.
    s_restartStepMs = step.count() > 0 ? step.count() : kRestartStep.count();
}

OnvifSheetController::OnvifSheetController(const QString& nibName, QWidget* parent)
    : SettingViewController(nibName, parent)
{
}

QString OnvifSheetController::description() const { return KOVLocalizedString(QStringLiteral("ONVIF")); }

std::uint64_t OnvifSheetController::option() const { return SVCOptionRefresh | SVCOptionSave; }

void OnvifSheetController::loadView()
{
    auto* form = NetViewController::paneForm(this);
    const auto portField = [this] {
        auto* field = new QLineEdit(this);
        field->setFixedWidth(NetViewController::kFieldWidth);
        // textEdited fires for typing and not for setText, so the clamp can rewrite the field
        // without calling itself again.
        connect(field, &QLineEdit::textEdited, this, [this, field] { textFieldDidChangeValue(field); });
        return field;
    };
    m_enableOnvifTitle = new QLabel(this);
    m_enableOnvifCheck = new QCheckBox(this);
    connect(m_enableOnvifCheck, &QCheckBox::clicked, this, [this] { onClickEnableOnvif(); });
    form->addRow(m_enableOnvifTitle, m_enableOnvifCheck);
    m_tfPortLab = new QLabel(this);
    m_tfPort = portField();
    form->addRow(m_tfPortLab, m_tfPort);
    m_rtspPortTitle = new QLabel(this);
    m_rtspPort = portField();
    form->addRow(m_rtspPortTitle, m_rtspPort);
    m_authBtnLab = new QLabel(this);
    m_authBtn = new QComboBox(this);
    m_authBtn->setFixedWidth(NetViewController::kFieldWidth);
    // The tags are the values of the camera's flag: onGetConfig selects an item by tag, and push
    // sends the selected tag.
    PopUpTags::fill(m_authBtn,
        { { KOVLocalizedString(QStringLiteral("Onvif_Auth_Off")), 0 },
            { KOVLocalizedString(QStringLiteral("Onvif_Auth_On")), 1 } });
    form->addRow(m_authBtnLab, m_authBtn);
    m_onvifPortErrorLab = new QLabel(this);
    m_onvifPortErrorLab->setStyleSheet(QStringLiteral("color: red"));
    form->addRow(QString(), m_onvifPortErrorLab);
    m_onvifNoteLab = new QLabel(this);
    m_onvifNoteLab->setWordWrap(true);
    form->addRow(m_onvifNoteLab);
    m_msg = new QLabel(this);
    form->addRow(m_msg);
}

void OnvifSheetController::viewDidLoad()
{
    SettingViewController::viewDidLoad();
    // The model is not known yet, so the controls that depend on it start hidden and fetch reveals
    // those that apply.
    enableOnvifGroupHide(true);
    onvifAuthHide(true);
    m_enableOnvifTitle->setText(KOVLocalizedString(QStringLiteral("IPC_ONVIF_ENABLE_TITLE")));
    m_rtspPortTitle->setText(KOVLocalizedString(QStringLiteral("IPC_ONVIF_RTSP_PORT")));
    rtspPortHide(true);
    auto* formatter = new XStringFomatter(m_tfPort);
    // The pattern also accepts an empty text, so the field can be cleared while typing.
    formatter->setRegex(QStringLiteral("^[0-9]*$"));
    formatter->setMaxLength(5);
    m_tfPort->setValidator(formatter);
    m_tfPortLab->setText(KOVLocalizedString(QStringLiteral("Onvif_PortLab")));
    m_authBtnLab->setText(KOVLocalizedString(QStringLiteral("Onvif_AuthBtnLab")));
    m_onvifNoteLab->setText(KOVLocalizedString(QStringLiteral("Onvif_Note")));
    m_onvifPortErrorLab->setText(KOVLocalizedString(QStringLiteral("Onvif_PortError")));
    m_onvifPortErrorLab->hide();
}

void OnvifSheetController::enableOnvifGroupHide(bool hidden)
{
    m_enableOnvifTitle->setHidden(hidden);
    m_enableOnvifCheck->setHidden(hidden);
}

void OnvifSheetController::rtspPortHide(bool hidden)
{
    m_rtspPortTitle->setHidden(hidden);
    m_rtspPort->setHidden(hidden);
}

void OnvifSheetController::onvifAuthHide(bool hidden)
{
    m_authBtnLab->setHidden(hidden);
    m_authBtn->setHidden(hidden);
}

void OnvifSheetController::textFieldDidChangeValue(QLineEdit* field)
{
    if (!field)
        return;
    // 70000 becomes 65533, for example. The clamp lets 0 through; portCheck refuses it for the
    // ONVIF port on Save.
    const int value = std::clamp(IntegerText::intValue(field->text()), 0, kHighestPort);
    field->setText(QString::number(value));
}

// setChecked does not emit clicked, so fetch calls this itself after setting the box; otherwise
// the port fields would not follow the state just read.
void OnvifSheetController::onClickEnableOnvif()
{
    const bool on = m_enableOnvifCheck->isChecked();
    m_rtspPort->setEnabled(on);
    m_tfPort->setEnabled(on);
}

void OnvifSheetController::setMsg(const QString& text)
{
    m_msg->setText(text);
    Q_EMIT msgChanged(text);
}

void OnvifSheetController::onGetConfig(const QByteArray& reply)
{
    const auto values = XMLHelper::parserCGIXml(reply, nullptr);
    // An unreadable reply, a non-zero result or a missing flag leaves m_authRead false, which
    // keeps push from writing the flag.
    if (!values || IntegerText::intValue(values->value(QStringLiteral("result"))) != 0
        || !values->contains(QStringLiteral("isEnable")))
        return;
    m_authRead = true;
    m_reportedAuth = IntegerText::intValue(values->value(QStringLiteral("isEnable")));
    PopUpTags::selectItemWithTag(m_authBtn, m_reportedAuth);
}

void OnvifSheetController::fetch()
{
    SettingViewController::fetch();
    setMsg(QString());
    // Cleared before the read starts, so a read that fails or lacks a value cannot leave the
    // permission of an earlier one standing.
    m_agentRead = false;
    m_authRead = false;
    const bool covered = CameraConfig::lacksNetworkServices(model());
    // First the P2P port, the model number and, for an agent model, the agent's state.
    struct Probe {
        int p2pPort = 0;
        int model = 0;
        std::optional<bool> agentOn;
    };
    fetchWith<Probe>(
        [covered](const RequestContext& context) -> std::optional<Probe> {
            Probe probe;
            P2PPort p2p {};
            // A failure here or at the product record does not fail the probe; the value stays 0.
            // A P2P port of 0 adds no restriction, because portCheck refuses port 0 before it
            // compares the two.
            if (CameraConfig::get(context, NET_CFG_P2P_PORT, p2p))
                probe.p2pPort = p2p.port;
            ProductAllInfo product {};
            if (CameraConfig::get(context, NET_CFG_PRODUCT_ALL_INFO, product))
                probe.model = product.model;
            // The agent state is requested for agent models alone, and not at all when the cover
            // will be shown.
            if (covered || modelClass(probe.model) != ModelClass::Agent)
                return probe;
            const auto reply = CameraConfig::getXml(context, NET_CFG_ONVIF_AGENT_STATE);
            const auto values = reply ? XMLHelper::parserCGIXml(*reply, nullptr) : std::nullopt;
            // Without the key agentOn stays empty, meaning unknown. With it, "enable" means on and
            // any other text means off.
            if (values && values->contains(QStringLiteral("OnvifAgentStat")))
                probe.agentOn = values->value(QStringLiteral("OnvifAgentStat")) == QLatin1String("enable");
            return probe;
        },
        [this, covered](Probe& probe) {
            m_p2pPort = probe.p2pPort;
            m_model = probe.model;
            // The cover ends the read here: the port record is not requested.
            if (covered) {
                showNotSupportedCover(QStringLiteral("FTP_Nosupport_Onvif"));
                return;
            }
            std::fprintf(stderr, "model = %d\n", m_model);
            const ModelClass kind = modelClass(m_model);
            if (kind == ModelClass::Agent) {
                enableOnvifGroupHide(false);
                rtspPortHide(false);
                // This tests whether a state was read, not whether the agent is on; a state of off
                // also enters the branch and disables both port fields.
                if (probe.agentOn) {
                    m_agentRead = true;
                    m_enableOnvifCheck->setChecked(*probe.agentOn);
                    onClickEnableOnvif();
                }
            } else if (kind == ModelClass::Authentication) {
                onvifAuthHide(false);
            }
            // The second read waits for this completion because the model class decides whether
            // the authentication flag is requested.
            readPorts(kind == ModelClass::Authentication);
        });
}

void OnvifSheetController::readPorts(bool readAuthentication)
{
    // Then the port record and, for an authentication model, its flag. Without the port
    // record the read failed: Save is refused until a read succeeds.
    struct Ports {
        PortInfo ports {};
        std::optional<QByteArray> authReply;
    };
    fetchWith<Ports>(
        [readAuthentication](const RequestContext& context) -> std::optional<Ports> {
            Ports read;
            if (!CameraConfig::get(context, NET_CFG_PORT_INFO, read.ports))
                return std::nullopt;
            // A missing flag reply does not fail this read: the ports are still shown and an alert
            // reports the missing part.
            if (readAuthentication)
                read.authReply = CameraConfig::getXml(context, NET_CFG_ONVIF_ANONYMOUS);
            return read;
        },
        [this, readAuthentication](Ports& read) {
            // Kept whole because push changes the two ports in it and sends the remaining fields
            // back as they were read; portCheck also compares against its web and HTTPS ports.
            m_portInfo = read.ports;
            m_tfPort->setText(QString::number(read.ports.onvifPort));
            if (readAuthentication) {
                if (read.authReply)
                    onGetConfig(*read.authReply);
                else
                    alert(KOVLocalizedString(QStringLiteral("KOV_Failed_Get_Settings")),
                        KOVLocalizedString(QStringLiteral("KOV_TimeOut")));
            }
            m_rtspPort->setText(QString::number(read.ports.rtspPort));
        });
}

// Takes a localization key, not finished text, and looks it up before showing the alert.
void OnvifSheetController::refused(const char* textKey)
{
    alert(KOVLocalizedString(QStringLiteral("KOV_Failed_Set_Settings")),
        KOVLocalizedString(QLatin1String(textKey)));
}

// The first match wins, so the order decides the message: 21 is reported as illegal although it is
// also an unsafe port, and a web port of 80 makes 80 a conflict with HTTP. 88 passes here and is
// handled by push.
bool OnvifSheetController::portCheck()
{
    const int port = IntegerText::intValue(m_tfPort->text());
    const struct {
        bool refused;
        const char* textKey;
    } checks[] = {
        { port == kIllegalPort, "IPC_ONVIF_PORT_ILLEGAL" },
        { port == 0, "IPC_ONVIF_PORT_NOT_EMPTY" },
        { port == int(m_portInfo.webPort), "IPC_ONVIF_PORT_SAME_AS_HTTP_PORT" },
        { port == int(m_portInfo.httpsPort), "IPC_ONVIF_PORT_SAME_AS_HTTPS_PORT" },
        { port == m_p2pPort, "IPC_ONVIF_PORT_SAME_AS_P2P_PORT" },
        { isUnsafePort(port), "IPC_ONVIF_UNSAFE_PORT" },
    };
    for (const auto& check : checks) {
        if (check.refused) {
            refused(check.textKey);
            return false;
        }
    }
    return true;
}

void OnvifSheetController::push()
{
    setMsg(QString());
    m_portInfo.rtspPort = static_cast<uint32_t>(IntegerText::intValue(m_rtspPort->text()));
    if (!portCheck())
        return;
    const int port = IntegerText::intValue(m_tfPort->text());
    // This port is reported by the red label in the pane instead of an alert, and nothing is sent.
    if (port == kRefusedPort) {
        m_onvifPortErrorLab->show();
        return;
    }
    // portCheck has already refused 0; this catches a value above 65533, such as 65535, and
    // negative ones.
    if (port <= 0 || port > kHighestPort) {
        refused("Net_Invalid_Port");
        return;
    }
    PortInfo ports = m_portInfo;
    ports.onvifPort = static_cast<uint32_t>(port);
    m_portInfo = ports;
    const ModelClass kind = modelClass(m_model);
    // Only what the last read read is written: an unread control would change the camera unseen.
    const bool sendAgent = kind == ModelClass::Agent && m_agentRead;
    const bool sendAuth = kind == ModelClass::Authentication && m_authRead;
    // The controls are read here, on the main thread, and captured by value, since the job must
    // not touch widgets.
    const bool agentOn = m_enableOnvifCheck->isChecked();
    const std::int64_t authTag = PopUpTags::selectedTag(m_authBtn, m_reportedAuth);
    const int steps = kRestartSteps;
    // The countdown alone lasts about 20 seconds at the default step, and the pane may be gone by
    // then. The QPointer turns null in that case, and it is tested on the main queue, where the
    // pane lives.
    QPointer<OnvifSheetController> self(this);
    pushWith<bool>(
        [=](const RequestContext& context) -> std::optional<bool> {
            if (sendAgent) {
                char reply[NET_CFG_XML_LEN] = {};
                // Starts as the size of the reply buffer; both are passed by address in the block,
                // so they have to outlive the call.
                int length = NET_CFG_XML_LEN;
                NetConfigParam block {};
                block.slot[0] = reply;
                block.slot[1] = &length;
                // The result is logged and does not decide the save: the port record is written
                // either way.
                const bool done = context.center.setConfig(&block,
                    agentOn ? NET_CFG_ONVIF_AGENT_ENABLE : NET_CFG_ONVIF_AGENT_DISABLE, &context.device);
                std::fprintf(
                    stderr, "handleEnableOnvifAgent = %d bEnable=%d\n", done ? 1 : 0, agentOn ? 1 : 0);
            }
            // A failed flag write is reported through the main queue, and the job goes on to the
            // port record.
            if (sendAuth && !CameraConfig::setValue(context, NET_CFG_ONVIF_ANONYMOUS, authTag)) {
                DispatchQueue::main().async([self] {
                    if (self)
                        self->refused("KOV_TimeOut");
                });
            }
            // The captured record is const in this lambda, so set gets a modifiable copy. The port
            // record goes last because the camera restarts its service after it, and the calls
            // above need a camera that still answers.
            PortInfo sent = ports;
            if (!CameraConfig::set(context, NET_CFG_PORT_INFO, sent))
                return std::nullopt;
            // The camera restarts its service: count the steps down, busy all along.
            const QString wait = KOVLocalizedString(QStringLiteral("IPC_ONVIF_WAIT_RESTART"));
            // With 20 steps the text runs from "20s" down to "1s", and a pause follows the last
            // one too, so completion comes after 20 full steps.
            for (int n = steps; n >= 1; --n) {
                // arg applies to the short "%1s" piece before the two are joined, so a percent
                // sign in the translated text is left alone. The text is built here and moves into
                // the queued call by value.
                DispatchQueue::main().async([self, text = wait + QStringLiteral("%1s").arg(n)] {
                    if (self)
                        self->setMsg(text);
                });
                // The step is read again in every round, so a change made during a countdown takes
                // effect at the next pause.
                std::this_thread::sleep_for(restartStep());
            }
            return true;
        },
        [this](bool&) { setMsg(KOVLocalizedString(QStringLiteral("IPC_ONVIF_COMPLETE"))); });
}
