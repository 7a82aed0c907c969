/*
 * Fills two tables from two separate requests: fetch reads the channel records and the automatic
 * adding switch, discovery reads the camera list. The request lambdas build plain values from the
 * context they are given, and the answer lambdas copy these into m_list, m_ipcList and the
 * widgets. Both lists are indexed by table row, so a click can join the selected camera with the
 * selected channel. That join changes only m_list and the editor; add later sends what the editor
 * holds. An Add, Remove or switch that was sent ends in fetch, so the table shows the recorder's
 * own state again.
 */
#include "settings/recorder/IPCManageViewController.h"

#include "core/SLog/libSLog.h"
#include "core/model/CDevice.h"
#include "core/widgets/KOVTableView.h"
#include "gateway/DispatchCenter.h"
#include "platform/foundation/Localization.h"
#include "settings/recorder/ChannelInfoCellView.h"
#include "settings/recorder/NvrChannelInfo.h"
#include "settings/recorder/RecorderConfig.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include <arpa/inet.h>
#include <cstring>

namespace {

// The model whose recorders cannot add cameras by themselves.
const char* const kNoAutoAddModel = "QR2260XC";

// Copies a camera list text into an entry field when it fits; the field stays empty otherwise.
void copyPicked(char* field, std::size_t size, const char* source, std::size_t sourceSize)
{
    NvrChannelInfo::setText(field, size, NvrChannelInfo::fieldText(source, sourceSize));
}

// Takes the address as it lies in memory, in network byte order, which is what inet_ntop expects,
// so no byte swap belongs here. INET_ADDRSTRLEN leaves room for the longest IPv4 text and its
// terminator; a failed conversion gives an empty string.
QString dotted(std::uint32_t networkOrder)
{
    char text[INET_ADDRSTRLEN] = {};
    in_addr a {};
    a.s_addr = networkOrder;
    return QString::fromLatin1(::inet_ntop(AF_INET, &a, text, sizeof text) ? text : "");
}

} // namespace

IPCManageViewController::IPCManageViewController(const QString& nibName, QWidget* parent)
    : SettingViewController(nibName, parent)
{
}

IPCManageViewController::~IPCManageViewController()
{
    // The table is a child widget, so QWidget's destructor deletes it after this class's part is
    // gone. Clearing the delegate first keeps it from calling into a half-destroyed pane. The
    // pointer is null when loadView never ran.
    if (m_ipcTV)
        m_ipcTV->setExtendedDelegate(nullptr);
}

QString IPCManageViewController::description() const
{
    return KOVLocalizedString(QStringLiteral("IPCManage_Title"));
}

void IPCManageViewController::loadView()
{
    auto* layout = new QHBoxLayout(this);
    m_chnInfoTV = new QTableWidget(0, 2, this);
    m_chnInfoTV->setObjectName(QStringLiteral("channel info"));
    m_chnInfoTV->setHorizontalHeaderLabels({ QStringLiteral("name"), QStringLiteral("info") });
    m_chnInfoTV->horizontalHeader()->hide();
    m_chnInfoTV->verticalHeader()->hide();
    m_chnInfoTV->horizontalHeader()->setStretchLastSection(true);
    m_chnInfoTV->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_chnInfoTV->setSelectionMode(QAbstractItemView::SingleSelection);
    m_chnInfoTV->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_chnInfoTV, 3);

    auto* side = new QVBoxLayout;
    m_ipcTV = new KOVTableView(this);
    m_ipcTV->setObjectName(QStringLiteral("ipc list"));
    m_ipcModel = new QStandardItemModel(0, 1, this);
    m_ipcModel->setHorizontalHeaderLabels({ KOVLocalizedString(QStringLiteral("IPCManage_Cameras")) });
    m_ipcTV->setModel(m_ipcModel);
    m_ipcTV->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_ipcTV->setSelectionMode(QAbstractItemView::SingleSelection);
    m_ipcTV->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_ipcTV->verticalHeader()->hide();
    m_ipcTV->horizontalHeader()->setStretchLastSection(true);
    // Camera clicks arrive through tableViewDidClickedRow, not through a signal connected below.
    m_ipcTV->setExtendedDelegate(this);
    side->addWidget(m_ipcTV);
    m_discoveryButton = new QPushButton(KOVLocalizedString(QStringLiteral("IPCManage_Discovery")), this);
    m_addButton = new QPushButton(KOVLocalizedString(QStringLiteral("IPCManage_Add")), this);
    m_removeButton = new QPushButton(KOVLocalizedString(QStringLiteral("IPCManage_Remove")), this);
    m_autoAddTitle = new QCheckBox(KOVLocalizedString(QStringLiteral("IPCManage_AutoAdd")), this);
    // The casts give the initializer list a single element type, since the pointers are of
    // different widget classes.
    for (QWidget* w :
        { static_cast<QWidget*>(m_discoveryButton.data()), static_cast<QWidget*>(m_addButton.data()),
            static_cast<QWidget*>(m_removeButton.data()), static_cast<QWidget*>(m_autoAddTitle.data()) })
        side->addWidget(w);
    layout->addLayout(side, 2);

    connect(m_discoveryButton, &QPushButton::clicked, this, [this] { discovery(); });
    connect(m_addButton, &QPushButton::clicked, this, [this] { add(); });
    connect(m_removeButton, &QPushButton::clicked, this, [this] { remove(); });
    // Uses clicked, which setChecked does not emit. With toggled, showing the state read in fetch
    // would send it straight back to the recorder and start another read.
    connect(m_autoAddTitle, &QCheckBox::clicked, this, [this] { switchAutoAdd(); });
    connect(m_chnInfoTV, &QTableWidget::itemSelectionChanged, this, [this] { updateRowHeights(); });
}

void IPCManageViewController::viewDidLoad()
{
    SettingViewController::viewDidLoad();
    // The camera list is not part of fetch, so its first read starts here; later ones come from
    // the discovery button.
    discovery();
}

// Null when the row has no cell widget, which includes row -1, so callers test the result instead
// of the row.
ChannelInfoCellView* IPCManageViewController::editor(int row) const
{
    return m_chnInfoTV ? qobject_cast<ChannelInfoCellView*>(m_chnInfoTV->cellWidget(row, 1)) : nullptr;
}

// Gives -1 when nothing is selected. The table allows one selected row, so the first is the only
// one.
int IPCManageViewController::selectedChannelRow() const
{
    const auto rows = m_chnInfoTV->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// Sets every row, so the one that lost the selection shrinks back: moving from row 2 to row 5 sets
// row 2 to 31 and row 5 to 254.
void IPCManageViewController::updateRowHeights()
{
    const int selected = selectedChannelRow();
    for (int row = 0; row < m_chnInfoTV->rowCount(); ++row)
        m_chnInfoTV->setRowHeight(row, int(row == selected ? kExpandedRowHeight : kRowHeight));
}

void IPCManageViewController::fetch()
{
    fetchWith<Read>(
        [](const RequestContext& context) -> std::optional<Read> {
            Read read;
            tagNvrDevInfo info {};
            const bool gotInfo = context.center.getDevInfo(&info, &context.device);
            const QByteArray model = NvrChannelInfo::fieldText(info.model, sizeof info.model);
            // A failed device query counts as unsupported and hides the check box, while a
            // successful one with an empty model text counts as supported.
            read.autoAddSupported = gotInfo && !(!model.isEmpty() && model == kNoAutoAddModel);
            const int count = context.device.channelCount;
            // A count above the limit answers with cnt still 0 and automatic adding off, before
            // any channel is asked; the table then has no rows.
            if (count > NvrChannelInfo::kMaxChannels)
                return read;
            read.list.cnt = std::max(count, 0);
            bool failed = false;
            for (int i = 0; i < read.list.cnt; ++i) {
                const std::int32_t index = i;
                bool exchanged = false;
                const auto reply = RecorderConfig::exchangeWith(
                    context, NVR_CFG_CHANNEL_INFO, index, RecorderConfig::kReply, &exchanged);
                // No exchange took place for this channel: the row is marked, keeps its blank
                // record, and the loop goes on. A reply that is absent or has a nonzero result
                // instead fails the whole read. With 4 channels, a refusal at index 1 still gives
                // 4 rows, but a result of 5 there gives none of them.
                if (!exchanged) {
                    read.list.refused[size_t(i)] = true;
                    continue;
                }
                if (!reply || reply->result() != 0) {
                    failed = true;
                    break;
                }
                read.list.chnInfo[size_t(i)] = NvrChannelInfo::fromReply(*reply);
            }
            const auto autoAdd
                = RecorderConfig::exchange(context, NVR_CFG_AUTO_ADD_IPC, RecorderConfig::kReply);
            // A failure of this query does not fail the read: autoAdd stays 0 and the box is shown
            // unchecked.
            if (autoAdd && autoAdd->hasResult() && autoAdd->result() == 0)
                read.autoAdd = autoAdd->intValue(QStringLiteral("isEnabledAdd"));
            if (failed)
                return std::nullopt;
            return read;
        },
        [this](Read& read) {
            if (!read.autoAddSupported && m_autoAddTitle)
                m_autoAddTitle->hide();
            setNvrIPCList(read.list);
            m_autoAddIPC = read.autoAdd == 1;
            m_autoAddTitle->setChecked(m_autoAddIPC);
        });
}

void IPCManageViewController::setNvrIPCList(const ChannelList& list)
{
    // Taken before the resize, which can remove the selected row. With row 5 selected and the list
    // shrinking from 8 to 4 rows, the selection is not restored.
    const int selected = selectedChannelRow();
    m_list = list;
    m_chnInfoTV->setRowCount(m_list.cnt);
    const QString channel = KOVLocalizedString(QStringLiteral("Channel"));
    for (int row = 0; row < m_list.cnt; ++row) {
        m_chnInfoTV->setItem(row, 0, new QTableWidgetItem(QStringLiteral("%1%2").arg(channel).arg(row + 1)));
        auto* cell = editor(row);
        // Editors are reused across reads; only new rows need one. The table owns the items and
        // cell widgets and deletes those of rows it drops.
        if (!cell) {
            cell = new ChannelInfoCellView;
            m_chnInfoTV->setCellWidget(row, 1, cell);
        }
        cell->setChnInfo(m_list.chnInfo[size_t(row)]);
    }
    if (selected >= 0 && selected < m_list.cnt)
        m_chnInfoTV->selectRow(selected);
    // Called directly because new rows need their height even when the selection did not change
    // and no signal came.
    updateRowHeights();
}

void IPCManageViewController::discovery()
{
    lookupWith<std::vector<IpcListNode>>(
        [](const RequestContext& context) -> std::optional<std::vector<IpcListNode>> {
            // The buffer is allocated at full capacity and size goes in as that capacity, then is
            // taken as the number of cameras found. The clamp bounds it to the buffer: 200 becomes
            // 128 and -1 becomes 0.
            std::vector<IpcListNode> nodes(kMaxCameras);
            int size = kMaxCameras;
            // A failed read answers with an empty list instead of nullopt, so setIpcList runs and
            // clears the cameras shown before.
            if (!context.center.getIpcList(nodes.data(), &size, &context.device))
                return std::vector<IpcListNode> {};
            nodes.resize(size_t(std::clamp(size, 0, kMaxCameras)));
            return nodes;
        },
        [this](std::vector<IpcListNode>& nodes) { setIpcList(std::move(nodes)); });
}

QString IPCManageViewController::cameraTitle(const IpcListNode& node)
{
    // The two-argument arg replaces both places in one pass, so a camera name that itself contains
    // "%2" stays as it is.
    return QStringLiteral("%1(%2)").arg(
        QString::fromLatin1(NvrChannelInfo::fieldText(node.name, sizeof node.name)), dotted(node.ip));
}

void IPCManageViewController::setIpcList(std::vector<IpcListNode> list)
{
    // The vector and the model are replaced together and in the same order; tableViewDidClickedRow
    // relies on a model row being an index into m_ipcList.
    m_ipcList = std::move(list);
    m_ipcModel->setRowCount(0);
    for (const IpcListNode& node : m_ipcList)
        m_ipcModel->appendRow(new QStandardItem(cameraTitle(node)));
}

// Works from the selections of both tables, not from the row passed in. Without a selected channel
// and a selected camera, nothing changes.
void IPCManageViewController::tableViewDidClickedRow(KOVTableView* tableView, int row)
{
    (void)row;
    if (tableView != m_ipcTV)
        return;
    const int c = selectedChannelRow();
    const auto picked = m_ipcTV->selectionModel()->selectedRows();
    const int k = picked.isEmpty() ? -1 : picked.first().row();
    // Without a device the channel count is 0, so the range test below rejects every row.
    const int channels = device() ? device()->channelCount : 0;
    if (c < 0 || c >= channels || c >= m_list.cnt || k < 0 || k >= int(m_ipcList.size()))
        return;
    const IpcListNode& camera = m_ipcList[size_t(k)];
    NvrChannelEntry& e = m_list.chnInfo[size_t(c)];
    copyPicked(e.devName, sizeof e.devName, camera.name, sizeof camera.name);
    copyPicked(e.xAddr, sizeof e.xAddr, camera.serviceAddr, sizeof camera.serviceAddr);
    copyPicked(e.devMac, sizeof e.devMac, camera.mac, sizeof camera.mac);
    NvrChannelInfo::setText(e.url, dotted(camera.ip));
    e.webPort = camera.webPort;
    e.mediaPort = camera.mediaPort;
    e.protocol = camera.protocol;
    e.productType = camera.productType;
    NvrChannelInfo::setText(e.username, QStringLiteral("admin"));
    // The password held for this channel belonged to the earlier entry, so it is wiped and must be
    // typed for the camera just picked.
    std::memset(e.password, 0, sizeof e.password);
    e.status = 1;
    if (auto* cell = editor(c))
        cell->setChnInfo(e);
}

// Reports the first problem found, in the order of the tests, so an entry with neither name nor
// address gives 1. Port 65535 passes and 65536 gives 3. The password and the media port are not
// checked.
int IPCManageViewController::parserChannelInfo(const NvrChannelEntry& e)
{
    if (e.devName[0] == '\0')
        return 1;
    if (e.url[0] == '\0')
        return 2;
    if (e.webPort > 65535)
        return 3;
    if (e.username[0] == '\0')
        return 4;
    return 0;
}

QString IPCManageViewController::errMsg(int error)
{
    // The position is the code from parserChannelInfo, so a new code needs its key in the same
    // place and a wider range test below. Code 3 picks the port message; 0 or 7 falls back to the
    // first key.
    static const char* const keys[] = { KOV_KEY("KOV_Unknowerror"),
        KOV_KEY("AddDeviceSheet_Devicename_Cannotempty"), KOV_KEY("AddDeviceSheet_IP_Cannotempty"),
        KOV_KEY("Net_Invalid_Port"), KOV_KEY("IPCManage_Username_Cannotempty") };
    return KOVLocalizedString(QLatin1String(keys[error >= 1 && error <= 4 ? error : 0]));
}

void IPCManageViewController::add()
{
    // The buttons are off during a binding, but add is public and can be called without them.
    if (m_binding)
        return;
    const int row = selectedChannelRow();
    ChannelInfoCellView* cell = row >= 0 ? editor(row) : nullptr;
    if (!cell)
        return;
    // A channel whose read the gateway refused has no channel number to bind to.
    if (m_list.refused[size_t(row)]) {
        alert(KOVLocalizedString(QStringLiteral("IPCManage_Add_Failed")),
            KOVLocalizedString(QStringLiteral("KOV_Failed_Get_Settings")));
        return;
    }
    // Read from the editor, not from m_list, so typed changes are included. The copy also lets the
    // request run without touching a widget.
    const NvrChannelEntry entry = cell->chnInfoFromUI();
    if (const int error = parserChannelInfo(entry)) {
        alert(KOVLocalizedString(QStringLiteral("IPCManage_Add_Failed")), errMsg(error));
        return;
    }
    bindCommand(
        [entry](const RequestContext& context) {
            // The password is left out of the log on purpose of the record's rule that it goes
            // only to the recorder. The byte arrays are temporaries that live until the call ends,
            // so their constData pointers stay valid for it.
            SLog_Log(0, __FILE__, __LINE__, "add camera: user %s, name %s, mac %s",
                NvrChannelInfo::fieldText(entry.username, sizeof entry.username).constData(),
                NvrChannelInfo::fieldText(entry.devName, sizeof entry.devName).constData(),
                NvrChannelInfo::fieldText(entry.devMac, sizeof entry.devMac).constData());
            return RecorderConfig::set(context, NVR_CFG_ADD_IPC, entry).has_value();
        },
        KOV_KEY("IPCManage_Add_Failed"));
}

void IPCManageViewController::remove()
{
    if (m_binding)
        return;
    // The table row is sent as the channel number, counted from 0: the row titled with number 1
    // sends 0.
    const std::int32_t channel = selectedChannelRow();
    // No channel chosen: nothing to unbind.
    if (channel < 0)
        return;
    bindCommand(
        [channel](const RequestContext& context) {
            return RecorderConfig::set(context, NVR_CFG_REMOVE_IPC, channel).has_value();
        },
        KOV_KEY("IPCManage_Remove_Failed"));
}

void IPCManageViewController::bindCommand(
    std::function<bool(const RequestContext&)> send, const char* failureKey)
{
    // Both are writes of the pane's: a second one started while the first is on its way
    // would drop the first's answer, its failure alert included.
    setBindingEnabled(false);
    // Shared by success and failure, so the buttons come back on either way and the channels are
    // read again even after a failed command.
    const auto done = [this] {
        setBindingEnabled(true);
        fetch();
    };
    pushWith<bool>(
        [send](const RequestContext& context) -> std::optional<bool> {
            // A false from send becomes nullopt, which selects the failure callback; the value
            // true only marks success.
            if (!send(context))
                return std::nullopt;
            return true;
        },
        [done](bool&) { done(); },
        [this, done, failureKey] {
            alert(KOVLocalizedString(QLatin1String(failureKey)), QString());
            done();
        });
}

void IPCManageViewController::setBindingEnabled(bool enabled)
{
    // The flag and the buttons change together: the flag stops direct calls, the buttons stop
    // clicks.
    m_binding = !enabled;
    for (QPushButton* button : { m_addButton.data(), m_removeButton.data() })
        if (button)
            button->setEnabled(enabled);
}

void IPCManageViewController::switchAutoAdd()
{
    // When clicked arrives the box already holds its new state, so this is the value the user
    // wants.
    const std::int32_t value = m_autoAddTitle && m_autoAddTitle->isChecked() ? 1 : 0;
    // Run as a read of the channels, which its answer starts anew: as a look-up it would drop
    // the answer of the camera list read still running, as a write that of an Add or Remove.
    fetchWith<bool>(
        [value](const RequestContext& context) -> std::optional<bool> {
            // The recorder's answer is not judged: the read that follows shows its state.
            const auto reply = RecorderConfig::set(context, NVR_CFG_AUTO_ADD_IPC, value);
            SLog_Log(0, __FILE__, __LINE__, "automatic adding %d: %d", value, reply ? 1 : 0);
            // Answers true even when the write failed, so that fetch runs and sets the box back to
            // what the recorder reports.
            return true;
        },
        [this](bool&) { fetch(); });
}
