// The PTZ panel of the live view: which of its parts the selected cell's channel
// offers, the hold-to-move buttons, presets and cruises, and the preset and
// cruise-map lists. Every command to a device goes through the one PTZ queue, so a
// press reaches the device before its release and nothing waits on the main thread;
// outcomes come back on the main thread.

#include "liveview/VideoMonitoringController.h"

#include "liveview/AddPresetWindowController.h"
#include "liveview/LiveViewEnvironment.h"
#include "liveview/MultyVideoViewsManager.h"
#include "liveview/PTZButton.h"
#include "liveview/PTZListReader.h"
#include "liveview/PTZListReaderPane.h"
#include "liveview/PTZPanelView.h"

#include "admin/AdminDialogs.h"
#include "admin/SettingViewController.h"
#include "core/model/CDevice.h"
#include "core/model/Channel.h"
#include "core/model/Group.h"
#include "core/widgets/KOVImages.h"
#include "core/widgets/KOVTabView.h"
#include "gateway/DispatchCenter.h"
#include "platform/foundation/Localization.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <cstring>

namespace {

// A name into the command's buffer: ASCII that fits within `limit` bytes with its
// terminator; anything else leaves the buffer empty.
std::shared_ptr<QByteArray> nameBuffer(const QString& name, int limit)
{
    // The buffer starts out all zero, so a name shorter than it is already terminated after the
    // copy.
    auto buffer = std::make_shared<QByteArray>(PTZ_CMD_NAME_MAX, '\0');
    const QByteArray bytes = name.toLatin1();
    bool ascii = bytes.size() == name.size();
    for (const char c : bytes)
        ascii = ascii && c != 0 && static_cast<unsigned char>(c) < 0x80;
    // The comparison is strict to leave room for the terminator: with a limit of 64, a name of 63
    // bytes is copied and one of 64 leaves the buffer empty.
    if (ascii && bytes.size() < limit)
        std::memcpy(buffer->data(), bytes.constData(), size_t(bytes.size()));
    return buffer;
}

void setSubviewsEnabled(QWidget* zone, bool enabled)
{
    // Only direct children are switched; Qt passes a disabled state on to their own children. The
    // zone itself keeps its state.
    for (QWidget* child : zone->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->setEnabled(enabled);
}

const QColor kTitleColor(0, 51, 92);

} // namespace

QComboBox* VideoMonitoringController::cruiseMapListBtn() const { return m_ptzPanel->cruiseMapListBtn(); }

// Wires the panel once: the push buttons report clicks, while the movement buttons report press
// and release through the delegate. The panel starts hidden, until updatePtzUI finds a channel
// that offers it.
void VideoMonitoringController::setupPTZ()
{
    for (QPushButton* button :
        { m_ptzPanel->presetAddBT(), m_ptzPanel->presetDelete(), m_ptzPanel->presetRun(),
            m_ptzPanel->patrolSetting(), m_ptzPanel->cruiseStartBT(), m_ptzPanel->cruiseStopBT() }) {
        QPalette palette = button->palette();
        palette.setColor(QPalette::ButtonText, kTitleColor);
        button->setPalette(palette);
        // One handler serves all six buttons and sorts them by address: the two cruise buttons go
        // to cruiseAction and the preset buttons to presetAction, while patrolSetting is passed
        // over.
        connect(button, &QPushButton::clicked, this, [this, button] {
            if (button == m_ptzPanel->cruiseStartBT() || button == m_ptzPanel->cruiseStopBT())
                cruiseAction(button);
            else if (button != m_ptzPanel->patrolSetting())
                presetAction(button);
        });
    }
    for (PTZButton* button : m_ptzPanel->ptzButtons())
        if (button)
            button->setDelegate(this);
    hidePtz();
}

void VideoMonitoringController::hidePtz()
{
    m_ptzPanel->zoomZone()->hide();
    m_ptzPanel->ptzZone()->hide();
    m_ptzPanel->ptzBkView()->clear();
}

// Gives the channel of the selected cell, or null when the cell has no channel id or the tree
// doesn't contain that channel.
std::shared_ptr<Channel> VideoMonitoringController::selectedPtzChannel()
{
    const int channelId = multyVideoViewsManager().selectedChannelId();
    return channelId < 0 ? nullptr : findChannel(channelId, outlineViewContents());
}

void VideoMonitoringController::updatePtzUI()
{
    // Counting up first makes any product record still being read out of date. An answer asked for
    // at count 7 is dropped once the count is 8, even if the same channel is selected again.
    ++m_ptzSelection;
    MultyVideoViewsManager& grid = multyVideoViewsManager();
    const auto channel
        = std::dynamic_pointer_cast<Channel>(findPreviewObj(grid.selectedViewId(), outlineViewContents()));
    const auto device = channel ? channel->device.lock() : nullptr;
    if (!channel || !device) {
        hidePtz();
        return;
    }
    // An empty ability means the gateway has no answer for this channel, which is different from
    // an ability whose flags are all 0. The first leads to a read of the product record, the
    // second simply hides the controls.
    const std::optional<TvxAbility> ability = m_env.gateway().abilityOfDevice(device.get(), channel->logicId);
    const auto showFocus = [this](bool shown) {
        m_ptzPanel->foscusAdd()->setVisible(shown);
        m_ptzPanel->foscusSub()->setVisible(shown);
        m_ptzPanel->foscusTip()->setVisible(shown);
    };
    if (!ability) {
        // The product record is read off the main thread; until it answers (and when it
        // cannot be read) the focus controls are hidden.
        showFocus(false);
        applyProductInfo(device, channel->uniqueId);
        hidePtz();
        return;
    }
    showFocus(ability->focusFlag != 0);
    m_ptzPanel->zoomZone()->setVisible(ability->zoomFlag != 0);
    if (ability->ptFlag != 0) {
        m_ptzPanel->ptzZone()->show();
        m_ptzPanel->ptzBkView()->setPixmap(KOVImages::imageNamed(QStringLiteral("PTZ")));
        updateCruiseListUIWithChannel(channel);
    } else {
        m_ptzPanel->ptzZone()->hide();
        m_ptzPanel->ptzBkView()->clear();
    }
}

void VideoMonitoringController::applyProductInfo(const std::shared_ptr<CDevice>& device, int channelId)
{
    const unsigned long long selection = m_ptzSelection;
    DispatchCenter* center = &m_env.gateway();
    // The record is shared by the work and its answer, so it outlives this call and stays in place
    // while the gateway writes into it.
    auto info = std::make_shared<ProductAllInfo>();
    // The queue works on its own copy of the device, so changes made on the main thread can't
    // reach it in the middle of a request.
    const std::shared_ptr<const CDevice> copy = device->copy();
    onPtzQueue(
        [center, copy, info]() -> int {
            std::memset(info.get(), 0, sizeof *info);
            NetConfigParam block {};
            // The slot only points at the record; getConfig fills the shared buffer, and that is
            // where the answer reads from.
            block.slot[0] = info.get();
            return center->getConfig(&block, NET_CFG_PRODUCT_ALL_INFO, copy.get()) ? 1 : 0;
        },
        [this, selection, info, channelId](int ok) {
            // Only for the selection it was read for.
            if (selection != m_ptzSelection || multyVideoViewsManager().selectedChannelId() != channelId)
                return;
            int32_t lens = 0;
            // The bytes are copied out because this offset into the record is not read through a
            // typed member. Only the lowest bit decides: 3 shows the focus controls, 2 hides them,
            // and a failed read hides them whatever the buffer holds.
            std::memcpy(&lens, reinterpret_cast<const char*>(info.get()) + 112, sizeof lens);
            const bool shown = ok && (lens & 1);
            m_ptzPanel->foscusAdd()->setVisible(shown);
            m_ptzPanel->foscusSub()->setVisible(shown);
            m_ptzPanel->foscusTip()->setVisible(shown);
        });
}

void VideoMonitoringController::updateCruiseListUIWithChannel(const std::shared_ptr<Channel>& channel)
{
    // The cruise zone is disabled until a reading succeeds. Each early return below, and a failed
    // reading, leaves it that way, so the old lists can't be used for the new channel.
    setSubviewsEnabled(m_ptzPanel->cruiseZone(), false);
    const auto device = channel ? channel->device.lock() : nullptr;
    if (!device)
        return;
    QString className;
    if (device->type == DeviceTypeNVR)
        className = QStringLiteral("NVRPTZCruiseViewController");
    else if (device->type == DeviceTypeIPC)
        className = QStringLiteral("PTZCruiseViewController");
    else
        return;
    std::unique_ptr<SettingViewController> pane = SettingPaneRegistry::shared().make(className, QString());
    // The pane is made by class name and then asked whether it can read the lists. If it can't,
    // the unique pointer still owns it and destroys it on return.
    auto* reader = dynamic_cast<PTZListReader*>(pane.get());
    if (!reader)
        return;
    // Ownership moves from the pane pointer to m_cruiseVC, so exactly one of them deletes the
    // object. The reset also destroys a reader from an earlier selection that hasn't finished.
    pane.release();
    m_cruiseVC.reset(reader);
    if (auto* settingPane = dynamic_cast<SettingViewController*>(reader))
        settingPane->setDispatchCenter(&m_env.gateway());
    // Channel, device and handler are all set before the fetch at the end, because the reader
    // needs them when it starts and may answer from then on.
    reader->setChannelInfo(channel);
    reader->setDevice(device);
    reader->setFetchPresetPtsCompleteHandle(
        [this](PTZListReader* from, bool success, const PresetPointList& presets, const CruiseMapList& maps) {
            // A newer reading has started: this one's answer is not shown.
            if (from != m_cruiseVC.get())
                return;
            if (success) {
                setSubviewsEnabled(m_ptzPanel->cruiseZone(), true);
                // Both lists are emptied only on success and filled from the same answer, so they
                // always belong to one reading.
                m_ptzPanel->presetPointListBtn()->clear();
                m_ptzPanel->cruiseMapListBtn()->clear();
                m_ptzPanel->cruiseMapListBtn()->addItems(PTZListReaderPane::cruiseMapNames(maps));
                m_ptzPanel->presetPointListBtn()->addItems(PTZListReaderPane::presetNames(presets));
            }
            // The reader is in its own call: it is kept until the next reading is done with it.
            m_finishedCruiseVC = std::move(m_cruiseVC);
        });
    reader->fetchPresetPointAndCruiseMapList();
}

// ---------------------------------------------------------------------------------------------------
// Commands

void VideoMonitoringController::onPtzQueue(std::function<int()> work, std::function<void(int)> done)
{
    if (!m_ptzQueue)
        m_ptzQueue = std::make_unique<DispatchQueue>(QStringLiteral("live view PTZ"));
    // This count is a plain integer, raised here and lowered on the main thread, so commands have
    // to be queued from the main thread. The second counter is atomic because it is raised on the
    // queue.
    ++*m_ptzInFlight;
    QPointer<VideoMonitoringController> self(this);
    // The counters are held by shared pointers so that a command finishing after the controller's
    // end can still update them.
    std::shared_ptr<int> inFlight = m_ptzInFlight;
    std::shared_ptr<std::atomic<int>> answered = m_ptzAnswered;
    m_ptzQueue->async([self, inFlight, answered, work = std::move(work), done = std::move(done)] {
        const int result = work();
        ++*answered;
        DispatchQueue::main().async([self, inFlight, done, result] {
            // The count drops even when the controller is gone, and before done runs, so done no
            // longer finds its own command counted.
            --*inFlight;
            if (self && done)
                done(result);
        });
    });
}

// Turns a button's tag into its command code by position: tag 0 gives 11 and tag 8 gives 19. The
// tag is unsigned, so -1 becomes a huge number, fails the range test and gives 0 without reading
// outside the table.
int VideoMonitoringController::cmdForTag(unsigned tag)
{
    static constexpr int codes[] = { 11, 16, 14, 18, 12, 17, 13, 15, 19, 2, 3, 4, 5, 6, 7 };
    return tag < std::size(codes) ? codes[tag] : 0;
}

// Words for a failed command. The caller has to test for 0 first, because 0 has no case here and
// would be shown as an unknown error.
QString VideoMonitoringController::errMsg(int result)
{
    switch (result) {
    case 1:
        return KOVLocalizedString(QStringLiteral("VideoMonitoring_Presetpoint_Notexist"));
    case 2:
        return KOVLocalizedString(QStringLiteral("DispatchCenter_parametererror"));
    case 3:
        return KOVLocalizedString(QStringLiteral("VideoMonitoring_Set_boot_presetpoint"));
    case 4:
        return KOVLocalizedString(QStringLiteral("VideoMonitoring_exists_presetpoint"));
    case -1:
        return KOVLocalizedString(QStringLiteral("Failed"));
    default:
        return KOVLocalizedString(QStringLiteral("KOV_Unknowerror"));
    }
}

void VideoMonitoringController::ptzButtonDown(PTZButton* button) { onPtzButtonPressed(true, button->tag()); }

void VideoMonitoringController::ptzButtonUp(PTZButton* button) { onPtzButtonPressed(false, button->tag()); }

void VideoMonitoringController::onPtzButtonPressed(bool pressed, int tag)
{
    // A release goes where its press went, wherever the selection is now.
    std::shared_ptr<Channel> channel;
    if (pressed) {
        channel = selectedPtzChannel();
        if (!channel)
            return;
        // The channel is remembered under the button's tag, so two buttons held together each keep
        // their own target.
        m_pressedChannels.insert(tag, channel);
    } else {
        // Taking the entry also removes it. A release without a press, or a second one, finds
        // nothing and sends nothing.
        channel = m_pressedChannels.take(tag);
        if (!channel)
            return;
    }
    const int code = cmdForTag(unsigned(tag));
    int state = pressed ? 1 : 0;
    // Code 19 acts on release only: its press gets -1, which sendPTZCmd refuses, and its release
    // gets 1. Other codes send 1 on the press and 0 on the release.
    if (code == 19)
        state = pressed ? -1 : 1;
    sendPTZCmd(code, m_ptzPanel->horizontalSlider()->value(), state, channel);
}

void VideoMonitoringController::sendPTZCmd(
    int code, int speed, int state, const std::shared_ptr<Channel>& channel)
{
    const auto device = channel ? channel->device.lock() : nullptr;
    if (state < 0 || !device)
        return;
    // Everything the queue needs is taken here by value: the command, a copy of the device and the
    // channel's number. The result isn't used, so the callback is empty.
    PTZCommand command {};
    command.cmd = code;
    command.param1 = state;
    command.param2 = speed;
    DispatchCenter* center = &m_env.gateway();
    const std::shared_ptr<const CDevice> copy = device->copy();
    const int logicId = channel->logicId;
    onPtzQueue([center, copy, logicId,
                   command] { return center->sendPTZControlCommand(command, copy.get(), logicId); },
        {});
}

void VideoMonitoringController::presetAction(QPushButton* sender)
{
    const int tag = PTZPanelView::tagOf(sender);
    QComboBox* list = m_ptzPanel->presetPointListBtn();
    const int index = list->currentIndex();
    const auto channel = selectedPtzChannel();
    const auto device = channel ? channel->device.lock() : nullptr;
    // Tag 0 adds a preset, 1 deletes one and 2 goes to one. An index of -1 means that no entry of
    // the list is chosen.
    if (tag < 0 || tag > 2 || index < 0 || !device)
        return;
    QWidget* window = m_view ? m_view->window() : nullptr;
    // The first four entries, index 0 to 3, can't be deleted; index 4 is the first that can.
    if (tag == 1 && index <= 3) {
        AdminDialogs::shared().alert(window,
            { KOVLocalizedString(QStringLiteral("the default presets cannot be deleted")), QString(),
                AdminDialogs::Style::Warning, {} });
        return;
    }
    QString name;
    int limit = PTZ_CMD_NAME_MAX;
    if (tag == 0) {
        AddPresetWindowController sheet(AddPresetWindowController::kNibName, window);
        const int result = AdminDialogs::shared().runDialog(window, sheet);
        // Nothing is sent unless the dialog was confirmed and its sheet accepts the input.
        if (result != 1 || !sheet.exitable())
            return;
        name = sheet.presetPointName();
    } else {
        name = list->itemText(index);
        limit = 64;
    }
    PTZCommand command {};
    command.cmd = tag == 0 ? PTZ_CMD_ADD_PRESET : tag == 1 ? PTZ_CMD_DEL_PRESET : PTZ_CMD_GOTO_PRESET;
    // The list counts from 0 and the command from 1, so the third entry, index 2, is sent as 3.
    command.param1 = index + 1;
    sendNamedPTZCmd(command, nameBuffer(name, limit), channel, sender,
        [this, tag, index, name](int result) { postPresetActionWithTag(tag, index, name, result); });
}

// Brings the list into line with a preset command only after the device has accepted it. On any
// other result the list stays as it was and the reason is shown.
void VideoMonitoringController::postPresetActionWithTag(int tag, int index, const QString& name, int result)
{
    QComboBox* list = m_ptzPanel->presetPointListBtn();
    if (result != 0) {
        AdminDialogs::shared().alert(m_view ? m_view->window() : nullptr,
            { errMsg(result), QString(), AdminDialogs::Style::Warning, {} });
        return;
    }
    if (tag == 0)
        list->addItem(name);
    else if (tag == 1 && index < list->count() && list->itemText(index) == name)
        list->removeItem(index);
}

// Starts or stops the cruise chosen in the list. The cruise is identified by its name alone, with
// no number set, and the result is not reported beyond enabling the button again.
void VideoMonitoringController::cruiseAction(QPushButton* sender)
{
    const int tag = PTZPanelView::tagOf(sender);
    QComboBox* list = m_ptzPanel->cruiseMapListBtn();
    const auto channel = selectedPtzChannel();
    const auto device = channel ? channel->device.lock() : nullptr;
    if (tag < 0 || tag > 1 || list->currentIndex() < 0 || !device)
        return;
    PTZCommand command {};
    command.cmd = tag == 0 ? PTZ_CMD_START_CRUISE : PTZ_CMD_STOP_CRUISE;
    sendNamedPTZCmd(command, nameBuffer(list->currentText(), PTZ_CMD_NAME_MAX), channel, sender, {});
}

// Sends a command that carries a name. The channel must not be null, which both callers check. If
// its device has gone, the call returns before the button is disabled, so the button can't be left
// waiting for an answer.
void VideoMonitoringController::sendNamedPTZCmd(PTZCommand command, std::shared_ptr<QByteArray> name,
    const std::shared_ptr<Channel>& channel, QPushButton* sender, std::function<void(int)> done)
{
    const auto device = channel->device.lock();
    if (!device)
        return;
    DispatchCenter* center = &m_env.gateway();
    const std::shared_ptr<const CDevice> copy = device->copy();
    const int logicId = channel->logicId;
    // The sender is disabled until the answer is back.
    QPointer<QPushButton> button(sender);
    if (sender)
        sender->setEnabled(false);
    onPtzQueue(
        [center, copy, logicId, command, name]() mutable {
            // The name travels with its command.
            command.name = name->constData();
            return center->sendPTZControlCommand(command, copy.get(), logicId);
        },
        [button, done = std::move(done)](int result) {
            // The button comes back whether the command succeeded or not, and before done runs,
            // since done may open an alert.
            if (button)
                button->setEnabled(true);
            if (done)
                done(result);
        });
}
