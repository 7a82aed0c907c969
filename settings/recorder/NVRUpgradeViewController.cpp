/*
 * Runs one firmware upgrade at a time, of the recorder or of one of its cameras, and keeps the
 * controls in step with it. Showing the view resets it to the recorder mode and looks up whether
 * cameras may be upgraded; the camera mode reads the channels into m_ipcInfoArray, and selecting a
 * row turns its channel into the bit mask IPCUpgrade() sends. A recorder upgrade passes on to
 * m_wait once it was sent. isBusy() covers both the request and that wait, and is tested before a
 * new upgrade, mode change, selection or channel list takes effect.
 */
#include "settings/recorder/NVRUpgradeViewController.h"

#include "admin/AdminDialogs.h"
#include "core/model/CDevice.h"
#include "gateway/DispatchCenter.h"
#include "platform/foundation/Localization.h"
#include "settings/recorder/NvrChannelInfo.h"
#include "settings/recorder/NvrDeviceUpgrateViewController.h"
#include "settings/recorder/RecorderConfig.h"

#include <QButtonGroup>
#include <QDir>
#include <QGridLayout>
#include <QHeaderView>

#include <cstdio>
#include <cstring>

namespace {
QString localized(const char* key) { return KOVLocalizedString(QString::fromLatin1(key)); }

// A reply text kept when it is ASCII of fewer than `size` characters; empty otherwise.
QString boundedText(const RecorderReply& reply, const char* key, std::size_t size)
{
    // Zeroed, so a text that setText() does not store reads back as empty. A size of 128 leaves
    // room for 127 characters, and the returned QString holds its own copy.
    std::vector<char> field(size, 0);
    NvrChannelInfo::setText(field.data(), size, reply.text(QString::fromLatin1(key)));
    return QString::fromLatin1(NvrChannelInfo::fieldText(field.data(), size));
}
} // namespace

NVRUpgradeViewController::NVRUpgradeViewController(const QString& nibName, QWidget* parent)
    : SettingViewController(nibName, parent)
{
}

// m_wait is destroyed after this body has run, so isBusy() can still ask it.
NVRUpgradeViewController::~NVRUpgradeViewController()
{
    // A pane that goes mid-wait leaves the sheet closable.
    if (isBusy())
        NVRRestartWait::enableSheetClose(this, true);
}

QString NVRUpgradeViewController::description() const { return localized(KOV_KEY("NVRUpgrade_Title")); }

void NVRUpgradeViewController::loadView()
{
    auto* grid = new QGridLayout(this);
    // Makes the two radio buttons exclusive. The tags passed to upgradeChoose() below equal the
    // ids given here: 0 recorder, 1 cameras.
    auto* modes = new QButtonGroup(this);
    m_radioBtnNVRUpgrade = new QRadioButton(localized(KOV_KEY("NVRUpgrade_Recorder")), this);
    m_textNVRUpgradeFilePath = new QLineEdit(this);
    m_btnNVRBrowse = new QPushButton(localized(KOV_KEY("Browse")), this);
    m_btnNVRUpgrade = new QPushButton(localized(KOV_KEY("Upgrade")), this);
    m_radioIPCUpgrade = new QRadioButton(localized(KOV_KEY("NVRUpgrade_Cameras")), this);
    m_IPCPathTitle = new QLabel(localized(KOV_KEY("NVRUpgrade_CameraPath")), this);
    m_textIPCUpgradeFilePath = new QLineEdit(this);
    m_btnIPCBrowse = new QPushButton(localized(KOV_KEY("Browse")), this);
    m_btnIPCUpgrade = new QPushButton(localized(KOV_KEY("Upgrade")), this);
    m_upgradeResult = new QLabel(this);
    m_upgradeResult->setWordWrap(true);
    // Starts with no rows; reloadTable() sets the header labels and the rows.
    m_tableView = new QTableWidget(0, ColumnCount, this);
    m_tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableView->verticalHeader()->hide();
    m_tableView->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_tableView->horizontalHeader()->setStretchLastSection(true);
    modes->addButton(m_radioBtnNVRUpgrade, 0);
    modes->addButton(m_radioIPCUpgrade, 1);
    grid->addWidget(m_radioBtnNVRUpgrade, 0, 0, 1, 4);
    grid->addWidget(m_textNVRUpgradeFilePath, 1, 0, 1, 2);
    grid->addWidget(m_btnNVRBrowse, 1, 2);
    grid->addWidget(m_btnNVRUpgrade, 1, 3);
    grid->addWidget(m_radioIPCUpgrade, 2, 0, 1, 4);
    grid->addWidget(m_tableView, 3, 0, 1, 4);
    grid->addWidget(m_IPCPathTitle, 4, 0);
    grid->addWidget(m_textIPCUpgradeFilePath, 4, 1);
    grid->addWidget(m_btnIPCBrowse, 4, 2);
    grid->addWidget(m_btnIPCUpgrade, 4, 3);
    grid->addWidget(m_upgradeResult, 5, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    // clicked comes from the operator and not from setChecked(), so code that checks a radio
    // button has to call upgradeChoose() itself, as viewDidAppear() does.
    connect(m_radioBtnNVRUpgrade, &QRadioButton::clicked, this, [this] { upgradeChoose(0); });
    connect(m_radioIPCUpgrade, &QRadioButton::clicked, this, [this] { upgradeChoose(1); });
    connect(m_btnNVRBrowse, &QPushButton::clicked, this, [this] { browseNVRUpdateFile(); });
    connect(m_btnNVRUpgrade, &QPushButton::clicked, this, [this] { NVRUpgradeStartup(); });
    connect(m_btnIPCBrowse, &QPushButton::clicked, this, [this] { browseFile4IPCUpgrade(); });
    connect(m_btnIPCUpgrade, &QPushButton::clicked, this, [this] { IPCUpgrade(); });
    connect(m_tableView, &QTableWidget::itemSelectionChanged, this, [this] {
        // Changes made by reloadTable() are not the operator's choice and must not reach
        // selectionChanged().
        if (m_reloading)
            return;
        // Single selection of whole rows gives one row at most; an emptied selection is passed on
        // as -1.
        const auto selected = m_tableView->selectionModel()->selectedRows();
        selectionChanged(selected.isEmpty() ? -1 : selected.first().row());
    });
}

void NVRUpgradeViewController::showEvent(QShowEvent* event)
{
    SettingViewController::showEvent(event);
    viewDidAppear();
}

void NVRUpgradeViewController::showResult(const char* key)
{
    if (m_upgradeResult)
        m_upgradeResult->setText(localized(key));
}

// ---- Enable groups

void NVRUpgradeViewController::ipcUpgradeEnable(bool enabled)
{
    // The whole camera side with its radio button, so passing false also bars the way into the
    // camera mode.
    for (QWidget* w : std::initializer_list<QWidget*> { m_textIPCUpgradeFilePath, m_btnIPCBrowse,
             m_btnIPCUpgrade, m_radioIPCUpgrade, m_tableView, m_IPCPathTitle })
        w->setEnabled(enabled);
}

// Includes the recorder's radio button, so the camera mode also blocks the way back until
// loadIPCData() enables that button again.
void NVRUpgradeViewController::allBtnEnabledAboutNVR(bool enabled)
{
    for (QWidget* w : std::initializer_list<QWidget*> {
             m_textNVRUpgradeFilePath, m_btnNVRBrowse, m_btnNVRUpgrade, m_radioBtnNVRUpgrade })
        w->setEnabled(enabled);
}

// Leaves out the camera radio button, the table and the path title: the recorder mode turns these
// three controls off while the camera mode can still be chosen.
void NVRUpgradeViewController::allBtnEnabledAboutIPC(bool enabled)
{
    for (QWidget* w :
        std::initializer_list<QWidget*> { m_textIPCUpgradeFilePath, m_btnIPCBrowse, m_btnIPCUpgrade })
        w->setEnabled(enabled);
}

void NVRUpgradeViewController::radioNVRBtnEnable(bool enabled) { m_radioBtnNVRUpgrade->setEnabled(enabled); }

// Called with false when a recorder upgrade starts and with true at each of its ends; a path that
// misses the second call leaves the pane disabled and the sheet locked.
void NVRUpgradeViewController::btnEnableWhenNVRUpgrade(bool enabled)
{
    for (QWidget* w : std::initializer_list<QWidget*> { m_btnNVRBrowse, m_btnNVRUpgrade, m_tableView })
        w->setEnabled(enabled);
    // The camera mode comes back only where the recorder offers it.
    m_radioIPCUpgrade->setEnabled(enabled && m_camerasOffered);
    NVRRestartWait::enableSheetClose(this, enabled);
}

// The same pairing for a camera upgrade: IPCUpgrade() calls it with true on each way out after its
// first call with false.
void NVRUpgradeViewController::btnEnableWhenIPCUpgrade(bool enabled)
{
    for (QWidget* w : std::initializer_list<QWidget*> {
             m_btnIPCBrowse, m_btnIPCUpgrade, m_radioBtnNVRUpgrade, m_tableView })
        w->setEnabled(enabled);
    NVRRestartWait::enableSheetClose(this, enabled);
}

// ---- Showing the view and the modes

void NVRUpgradeViewController::viewDidAppear()
{
    if (isBusy())
        return; // the rows a result goes to, and the disabled controls, stay
    // Cleared before reloadTable(), which reads the selected row and the array.
    m_iChannel4Upgrade = -1;
    m_iSelectedRow = -1;
    m_ipcInfoArray.clear();
    reloadTable();
    // Off until the look-up below says that cameras can be upgraded.
    ipcUpgradeEnable(false);
    m_camerasOffered = false;
    QPointer<NVRUpgradeViewController> self(this);
    lookupWith<bool>(
        [](const RequestContext& context) -> std::optional<bool> {
            tagNvrDevInfo info {};
            // A failed read answers false, not an empty optional, so the handler below still runs
            // and records that cameras are not offered.
            if (!context.center.getDevInfo(&info, &context.device)) {
                std::fprintf(stderr, "upgrade: the device record could not be read\n");
                return false;
            }
            const QByteArray model = NvrChannelInfo::fieldText(info.model, sizeof info.model);
            // The whole name has to match. An empty model does not count as a refusal, so the
            // camera mode is then offered.
            const bool refused = !model.isEmpty() && model == kNoCameraUpgradeModel;
            std::fprintf(stderr, "upgrade: model %s, camera upgrade %s\n", model.constData(),
                refused ? "not offered" : "offered");
            return !refused;
        },
        [this](bool& cameras) {
            m_camerasOffered = cameras;
            // An upgrade may have started before this answer came. The button then stays off, and
            // btnEnableWhenNVRUpgrade(true) enables it later from m_camerasOffered.
            if (cameras && !isBusy())
                m_radioIPCUpgrade->setEnabled(true);
        },
        [] {});
    m_radioBtnNVRUpgrade->setChecked(true);
    // Sets the controls for the recorder mode, since setChecked() does not emit clicked.
    upgradeChoose(0);
}

void NVRUpgradeViewController::upgradeChoose(int tag)
{
    // The click has already moved the mark, so it is put back on the mode in m_iSelectedTag.
    if (isBusy()) {
        // The mode of the upgrade under way stays.
        (m_iSelectedTag == 0 ? m_radioBtnNVRUpgrade : m_radioIPCUpgrade)->setChecked(true);
        return;
    }
    m_iSelectedTag = tag;
    if (tag == 0) {
        allBtnEnabledAboutIPC(false);
        allBtnEnabledAboutNVR(true);
        m_tableView->setEnabled(false);
        m_IPCPathTitle->setEnabled(false);
    } else if (tag == 1) {
        m_tableView->setEnabled(true);
        m_IPCPathTitle->setEnabled(true);
        allBtnEnabledAboutNVR(false);
        allBtnEnabledAboutIPC(true);
        // Runs for each click on the camera radio button, even when it is already checked: the
        // list is read anew, and the results and selection shown so far are lost.
        loadIPCData();
    }
}

void NVRUpgradeViewController::loadIPCData()
{
    // Rows and selection go before the request, so while it runs no old row can be picked and
    // IPCUpgrade() stops at its selection check.
    m_ipcInfoArray.clear();
    m_iSelectedRow = -1;
    m_iChannel4Upgrade = -1;
    reloadTable();
    // The mode cannot be changed back until the list has arrived.
    radioNVRBtnEnable(false);
    lookupWith<std::vector<ipcInfo4Upgrade>>(
        [](const RequestContext& context) -> std::optional<std::vector<ipcInfo4Upgrade>> {
            return getIPCInfo(context);
        },
        [this](std::vector<ipcInfo4Upgrade>& rows) {
            // A list that comes during an upgrade is dropped; it would replace the rows the result
            // belongs to and enable the controls again.
            if (isBusy())
                return;
            m_ipcInfoArray = std::move(rows);
            allBtnEnabledAboutIPC(true);
            radioNVRBtnEnable(true);
            reloadTable();
        },
        [] {});
}

// Static and given just the context, so it cannot touch the pane's widgets or rows from the
// request's thread. It asks for one channel after another.
std::vector<ipcInfo4Upgrade> NVRUpgradeViewController::getIPCInfo(const RequestContext& context)
{
    std::vector<ipcInfo4Upgrade> rows;
    const int channels = context.device.channelCount;
    // A count above the limit gives an empty list, not a shortened one; a count of 0 skips the
    // loop.
    if (channels > NvrChannelInfo::kMaxChannels)
        return rows;
    for (int32_t index = 0; index < channels; ++index) {
        const auto reply
            = RecorderConfig::getWith(context, NVR_CFG_CHANNEL_INFO, index, RecorderConfig::kLongReply);
        // A channel that does not answer is left out and the others are still read. With four
        // channels, one silent and one with status 0, two rows result.
        if (!reply)
            continue;
        ipcInfo4Upgrade row;
        // The number comes from the reply, not from index; selectionChanged() later builds the
        // mask from it.
        row.channel = QString::number(reply->intValue(QStringLiteral("chnnl")));
        row.iEnable = reply->intValue(QStringLiteral("isEnable"));
        row.iStatus = reply->intValue(QStringLiteral("status"));
        row.iVid = reply->intValue(QStringLiteral("vid"));
        // "vid" is not tested here: a camera with "vid" 0 is listed, and selectionChanged()
        // refuses it.
        if (row.iEnable == 0 || row.iStatus == 0)
            continue;
        row.deviceName = boundedText(*reply, "devName", 128);
        row.appVer = boundedText(*reply, "appver", 64);
        row.sysVer = boundedText(*reply, "sysver", 64);
        rows.push_back(row);
    }
    return rows;
}

void NVRUpgradeViewController::reloadTable()
{
    // Setting the row count and the selection can emit itemSelectionChanged. Without this flag,
    // the handler could overwrite m_iSelectedRow and the mask while the table is being filled.
    m_reloading = true;
    m_tableView->setHorizontalHeaderLabels(
        { localized(KOV_KEY("channel")).trimmed(), localized(KOV_KEY("devName")),
            localized(KOV_KEY("sysVer")), localized(KOV_KEY("appVer")), localized(KOV_KEY("result")) });
    m_tableView->setRowCount(int(m_ipcInfoArray.size()));
    for (int r = 0; r < int(m_ipcInfoArray.size()); ++r) {
        const ipcInfo4Upgrade& row = m_ipcInfoArray[size_t(r)];
        // The order has to follow enum Column and the header labels above.
        const QString cells[ColumnCount]
            = { row.channel, row.deviceName, row.sysVer, row.appVer, row.result };
        // The table owns its items and deletes the one a new item replaces.
        for (int c = 0; c < ColumnCount; ++c)
            m_tableView->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    // Puts the selection back after a refill, as long as the row still exists.
    if (m_iSelectedRow >= 0 && m_iSelectedRow < m_tableView->rowCount())
        m_tableView->selectRow(m_iSelectedRow);
    else
        m_tableView->clearSelection();
    m_reloading = false;
}

void NVRUpgradeViewController::selectionChanged(int row)
{
    if (isBusy())
        return;
    if (row < 0 || row >= int(m_ipcInfoArray.size())) {
        // No row: no camera chosen.
        m_iSelectedRow = -1;
        m_iChannel4Upgrade = -1;
        return;
    }
    m_iSelectedRow = row;
    const ipcInfo4Upgrade& info = m_ipcInfoArray[size_t(row)];
    bool numeric = false;
    // toInt() gives 0 for text that is no number, which would pass for channel 0; the flag tells
    // the two apart.
    const int channel = info.channel.toInt(&numeric);
    // Without a device the count is 0, so no channel passes the test below.
    const int channels = device() ? device()->channelCount : 0;
    if (info.iVid != 0 && numeric && channel >= 0 && channel < channels && channel < 32) {
        m_btnIPCBrowse->setEnabled(true);
        m_btnIPCUpgrade->setEnabled(true);
        // One bit per channel: channel 0 gives 1, channel 3 gives 8.
        m_iChannel4Upgrade = int(1u << channel);
        return;
    }
    // Not upgradable: "vid" 0, or a channel the recorder does not have.
    m_textIPCUpgradeFilePath->clear();
    m_btnIPCBrowse->setEnabled(false);
    m_btnIPCUpgrade->setEnabled(false);
    // The row stays selected, but the mask of -1 makes IPCUpgrade() stop with "NoneIPCSelected".
    m_iChannel4Upgrade = -1;
    showResult(KOV_KEY("CannotUpgrade"));
}

// ---- Files and upgrades

QString NVRUpgradeViewController::fileSelect()
{
    return AdminDialogs::shared().chooseFile(
        window(), localized(KOV_KEY("NoneFile")), QDir::homePath(), {}, false);
}

void NVRUpgradeViewController::browseNVRUpdateFile()
{
    const QString path = fileSelect();
    // An empty answer keeps the path entered before; the camera path is handled the same way.
    if (!path.isEmpty())
        m_textNVRUpgradeFilePath->setText(path);
}

void NVRUpgradeViewController::browseFile4IPCUpgrade()
{
    const QString path = fileSelect();
    if (!path.isEmpty())
        m_textIPCUpgradeFilePath->setText(path);
}

void NVRUpgradeViewController::NVRUpgradeStartup()
{
    if (isBusy())
        return;
    const QString path = m_textNVRUpgradeFilePath->text();
    // An empty path or a single character such as "/" counts as no file. Nothing has been disabled
    // yet, so this return has nothing to undo.
    if (path.size() < 2) {
        showResult(KOV_KEY("NoneFile"));
        return;
    }
    // Controls and flag are set before the request starts, so a second click finds the pane busy.
    btnEnableWhenNVRUpgrade(false);
    m_upgrading = true;
    // Taken from the field here, on the main thread; the request gets its own copy and reads no
    // widget.
    const QByteArray utf8 = path.toUtf8();
    pushWith<bool>(
        [utf8](const RequestContext& context) -> std::optional<bool> {
            if (!NvrDeviceUpgrateViewController::sendUpgrade(context, utf8))
                return std::nullopt;
            return true;
        },
        [this](bool&) {
            // From here on the wait keeps isBusy() true. Both steps are in one callback, so no
            // click comes between them.
            m_upgrading = false;
            const auto recorder = device();
            // With no device there is nothing to wait for, so the controls and the sheet are
            // released at once.
            if (!recorder) {
                btnEnableWhenNVRUpgrade(true);
                return;
            }
            // The controls stay disabled through the wait, which writes its texts to the result
            // label and calls the last function to release them.
            m_wait.start(
                NVRRestartWait::kUpgrade, dispatchCenter(), recorder,
                [this](const QString& text) { m_upgradeResult->setText(text); },
                [this] { btnEnableWhenNVRUpgrade(true); });
        },
        [this] {
            m_upgrading = false;
            showResult(KOV_KEY("UpgradeFailed"));
            btnEnableWhenNVRUpgrade(true);
        });
}

void NVRUpgradeViewController::IPCUpgrade()
{
    if (isBusy())
        return;
    // Disabled before the checks, so each early return below has to enable the controls again.
    btnEnableWhenIPCUpgrade(false);
    const QString path = m_textIPCUpgradeFilePath->text();
    if (path.size() < 2) {
        btnEnableWhenIPCUpgrade(true);
        showResult(KOV_KEY("NoneFile"));
        return;
    }
    // Both are needed: the mask goes to the recorder, and the row names the camera whose result is
    // shown.
    if (m_iChannel4Upgrade < 0 || m_iSelectedRow < 0) {
        btnEnableWhenIPCUpgrade(true);
        showResult(KOV_KEY("NoneIPCSelected"));
        return;
    }
    m_upgrading = true;
    const int mask = m_iChannel4Upgrade;
    // The channel is kept in place of the row index, so the result is matched by camera and not by
    // position.
    const QString channel = m_ipcInfoArray[size_t(m_iSelectedRow)].channel;
    // Shared by both outcomes, so success and failure release the pane in the same way.
    const auto finish = [this, channel](bool upgraded) {
        m_upgrading = false;
        // The result goes to the row of the camera upgraded, while it is listed.
        for (ipcInfo4Upgrade& row : m_ipcInfoArray) {
            if (row.channel == channel)
                row.result = localized(upgraded ? KOV_KEY("UpgradeSuccess") : KOV_KEY("UpgradeFailed"));
        }
        btnEnableWhenIPCUpgrade(true);
        // Selects the row again without running selectionChanged(), so the mask stays and the same
        // camera can be upgraded once more.
        reloadTable();
    };
    pushWith<bool>(
        [path, mask](const RequestContext& context) -> std::optional<bool> {
            // path and mask are copies taken at the click; a later edit of the path field does not
            // affect the running upgrade.
            if (!context.center.upgradeIPC(path, mask, &context.device))
                return std::nullopt;
            return true;
        },
        [finish](bool&) { finish(true); }, [finish] { finish(false); });
}
