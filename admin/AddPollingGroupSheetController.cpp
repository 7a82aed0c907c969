/*
 * Lets an operator build an ordered list of channels with dwell times by moving channels between
 * two lists. m_channels and m_pollingTableContents hold the state, and the table models read them
 * through callbacks, so code that moves a channel reloads both models afterwards. setGroup() fills
 * the lists from a group, moveIn() and moveOut() shift single rows, and done() commits an open
 * cell edit, checks the input and renames the group. polls() turns the rows into Poll objects at
 * its first call and keeps that result, so it has to be read after editing has ended.
 */
#include "admin/AddPollingGroupSheetController.h"

#include "admin/AdminDialogs.h"
#include "admin/GroupSheetLayout.h"
#include "admin/SheetTableModel.h"
#include "core/db/KOVDatabase.h"
#include "core/helpers/IntegerText.h"
#include "core/model/CDevice.h"
#include "core/model/Channel.h"
#include "core/model/Group.h"
#include "core/model/Poll.h"
#include "platform/foundation/Localization.h"

#include <QAbstractItemDelegate>
#include <QLineEdit>
#include <QTableView>

const QString AddPollingGroupSheetController::kNibName = QStringLiteral("AddPollingGroupSheetController");

namespace {

// These keys tie a column's definition to the callbacks that fill it; the headings on screen are
// localized separately.
const QString kIndexColumn = QStringLiteral("index");
const QString kNameColumn = QStringLiteral("name");
const QString kWaitSecColumn = QStringLiteral("wait sec");

} // namespace

AddPollingGroupSheetController::AddPollingGroupSheetController(const QString& nibName, QWidget* parent)
    : QDialog(parent)
{
    (void)nibName; // the window is built in code
    buildWindow();
}

// The models are children of this widget, and Qt deletes children in the base destructor, when the
// members of this class are already gone.
AddPollingGroupSheetController::~AddPollingGroupSheetController()
{
    // The tables' models read the lists of this object: detach them before the lists go.
    m_channelList->setModel(nullptr);
    m_pollList->setModel(nullptr);
}

int AddPollingGroupSheetController::waitSecOf(const QVariant& value)
{
    // Going through text gives numbers and typed input one path: the number 20 becomes "20" and is
    // parsed like a cell in which "20" was typed.
    return IntegerText::intValue(value.toString());
}

int AddPollingGroupSheetController::isPollingTableContentsValid(const QList<Entry>& contents)
{
    if (contents.isEmpty())
        return CodeNoChannel;
    for (const Entry& entry : contents) {
        const int waitSec = waitSecOf(entry.waitSec);
        // Both limits are allowed: 5 and 3600 pass, 4 and 3601 do not. The first bad row ends the
        // check, and the code does not tell which row it was.
        if (waitSec < kMinWaitSec || waitSec > kMaxWaitSec)
            return CodeWaitOutOfRange;
    }
    return CodeNone;
}

QString AddPollingGroupSheetController::errMsg(int code)
{
    // Stays in force for a code that has no case below.
    const char* key = KOV_KEY("KOV_Unknowerror");
    switch (code) {
    case CodeNone:
        key = KOV_KEY("KOV_Success");
        break;
    case CodeNameEmpty:
        key = KOV_KEY("AddDeviceGroupSheet_Groupname_Cannotempty");
        break;
    case CodeNoChannel:
        key = KOV_KEY("AddPollingGroupSheet_NoChannel");
        break;
    case CodeWaitOutOfRange:
        key = KOV_KEY("AddPollingGroupSheet_Waiting_Timeout");
        break;
    default:
        break;
    }
    return KOVLocalizedString(QString::fromLatin1(key));
}

const QList<std::shared_ptr<Channel>>& AddPollingGroupSheetController::channels() const
{
    // The flag, not an empty list, tells that the read is done. Once all channels are on the poll
    // list m_channels is empty, and reading again would put them on both lists.
    if (!m_channelsRead) {
        m_channelsRead = true;
        KOVDatabase& database = KOVDatabase::sharedKOVDatabase();
        for (const auto& device : database.fetchDevices())
            m_channels.append(database.fetchChannelsWithDevice(device));
    }
    return m_channels;
}

const QList<std::shared_ptr<Poll>>& AddPollingGroupSheetController::polls() const
{
    if (!m_polls) {
        QList<std::shared_ptr<Poll>> polls;
        for (qsizetype row = 0; row < m_pollingTableContents.size(); ++row) {
            const Entry& entry = m_pollingTableContents[row];
            // Rows for channel ids 7 and 9 with dwell values 20 and "45" become (7, 20 s, sequence
            // 0) and (9, 45 s, sequence 1).
            polls.append(std::make_shared<Poll>(
                -1, nullptr, entry.channel->uniqueId, waitSecOf(entry.waitSec), int(row)));
        }
        m_polls = std::move(polls);
    }
    return *m_polls;
}

// ---------------------------------------------------------------------------------------------------
// Window

void AddPollingGroupSheetController::buildWindow()
{
    setObjectName(kNibName);
    setWindowTitle(KOVLocalizedString(QStringLiteral("AddPollingGroupSheet_Title")));
    m_groupName = new QLineEdit(this);
    m_groupName->setObjectName(QStringLiteral("groupName"));

    const QString indexTitle = KOVLocalizedString(QStringLiteral("AddDeviceGroupSheet_Index"));
    const QString nameTitle = KOVLocalizedString(QStringLiteral("AddPollingGroupSheet_Channel"));
    // The row count goes through channels(), so the first count a view asks for can trigger the
    // database read.
    m_channelModel = new SheetTableModel(
        { { kIndexColumn, indexTitle }, { kNameColumn, nameTitle } },
        [this] { return int(channels().size()); },
        [this](int row, const QString& column) -> QVariant {
            if (column == kIndexColumn)
                return row;
            return channels().at(row)->name;
        },
        this);
    m_pollModel = new SheetTableModel(
        { { kIndexColumn, indexTitle }, { kNameColumn, nameTitle },
            { kWaitSecColumn, KOVLocalizedString(QStringLiteral("AddPollingGroupSheet_WaitSec")) } },
        [this] { return int(m_pollingTableContents.size()); },
        [this](int row, const QString& column) -> QVariant {
            const Entry& entry = m_pollingTableContents.at(row);
            // Rows are numbered from 0, the same number polls() stores as the sequence.
            if (column == kIndexColumn)
                return row;
            if (column == kNameColumn)
                return entry.channel->name;
            // As text, so that the cell's editor takes any text (a number edits as a spin box).
            return entry.waitSec.toString();
        },
        this);
    // The edit is stored unchecked; the range is tested when the operator presses Done.
    m_pollModel->setEditableColumn(
        kWaitSecColumn, [this](int row, const QVariant& value) { setWaitSec(row, value); });
    m_channelList = GroupSheetLayout::makeTable(this, "channel list", m_channelModel);
    m_pollList = GroupSheetLayout::makeTable(this, "poll list", m_pollModel);
    m_pollList->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
        | QAbstractItemView::SelectedClicked);
    // done() without an argument is the checking one of this class, while done(int) comes from
    // QDialog and closes the window.
    GroupSheetLayout::build(this,
        { m_groupName, m_channelList, m_pollList, KOV_KEY("AddPollingGroupSheet_Channels"),
            KOV_KEY("AddPollingGroupSheet_Polls"), [this] { moveIn(); }, [this] { moveOut(); },
            [this] { cancel(); }, [this] { done(); } });
    resize(640, 400);
}

void AddPollingGroupSheetController::reloadTables()
{
    m_channelModel->reload();
    m_pollModel->reload();
}

void AddPollingGroupSheetController::setGroup(std::shared_ptr<Group> group)
{
    // Entries of a group edited before go back to the channel list.
    channels();
    // This appends to m_channels itself, past the lazy read, which is why channels() is called
    // first: a read after the append would bring these channels in twice.
    for (const Entry& entry : m_pollingTableContents)
        m_channels.append(entry.channel);
    m_pollingTableContents.clear();
    m_group = std::move(group);
    m_groupName->setText(m_group ? m_group->name : QString());
    // A null group leaves an empty name and an empty poll list. done() then has nothing to rename,
    // but polls() still delivers the rows.
    if (m_group) {
        // Children that are not Poll objects are skipped. When two polls name the same channel,
        // the second is dropped, because the first has already taken it off the channel list.
        for (const auto& child : m_group->children) {
            if (const auto* poll = dynamic_cast<const Poll*>(child.get()))
                pickPollsWithChannelId(poll->channelId, poll->waitSec);
        }
    }
    reloadTables();
}

// ---------------------------------------------------------------------------------------------------
// Moves and edits

void AddPollingGroupSheetController::pickPollsWithChannelId(int channelId, int waitSec)
{
    channels();
    for (qsizetype index = 0; index < m_channels.size(); ++index) {
        if (m_channels[index]->uniqueId != channelId)
            continue;
        // takeAt() removes the channel while handing it over, so it is never on both lists. It
        // also shifts the rows behind it, so the loop must end here.
        m_pollingTableContents.append({ m_channels.takeAt(index), QVariant(waitSec) });
        reloadTables();
        return;
    }
}

void AddPollingGroupSheetController::moveIn()
{
    const int row = GroupSheetLayout::selectedRow(m_channelList, channels().size());
    // Going by id instead of by row lets the button share the path that setGroup() uses.
    if (row >= 0)
        pickPollsWithChannelId(channels().at(row)->uniqueId, kDefaultWaitSec);
}

void AddPollingGroupSheetController::moveOut()
{
    const int row = GroupSheetLayout::selectedRow(m_pollList, m_pollingTableContents.size());
    if (row < 0)
        return;
    channels();
    // The dwell time goes away with the entry: a channel set to 45 s that is moved out and in
    // again starts at 20 s.
    m_channels.append(m_pollingTableContents.takeAt(row).channel);
    reloadTables();
}

void AddPollingGroupSheetController::setWaitSec(int row, const QVariant& value)
{
    if (row < 0 || row >= m_pollingTableContents.size())
        return;
    // An out-of-range value is kept too. A typed "4" stays in its cell, and done() refuses it
    // later, so the operator can correct it.
    m_pollingTableContents[row].waitSec = value;
}

void AddPollingGroupSheetController::commitPendingEdit()
{
    // The editor open on the current cell, if any (the table holds no other index widgets).
    QWidget* editor = m_pollList->indexWidget(m_pollList->currentIndex());
    QAbstractItemDelegate* delegate = m_pollList->itemDelegateForIndex(m_pollList->currentIndex());
    if (!editor || !delegate)
        return;
    // The order matters: commitData makes the view write the editor's text to the model, which
    // ends in setWaitSec(), and closeEditor then gives the editor up. NoHint keeps the view from
    // opening another cell.
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

// ---------------------------------------------------------------------------------------------------
// Done and Cancel

void AddPollingGroupSheetController::done()
{
    // A value still being typed counts as entered.
    commitPendingEdit();
    const QString name = m_groupName->text();
    // The name is checked first, so a sheet with neither name nor entries reports the missing
    // name.
    const int code
        = name.isEmpty() ? int(CodeNameEmpty) : isPollingTableContentsValid(m_pollingTableContents);
    if (code != CodeNone) {
        // The alert returns at once and the sheet stays open with its input intact.
        AdminDialogs::shared().alert(this,
            { KOVLocalizedString(QStringLiteral("Failed")), errMsg(code), AdminDialogs::Style::Warning,
                { KOVLocalizedString(QStringLiteral("OK")) } });
        return;
    }
    // The group is first touched here, after all checks, so a cancelled sheet leaves it as it was.
    // Its children are not changed; the new entries are in polls().
    if (m_group)
        m_group->name = name;
    done(1);
}

void AddPollingGroupSheetController::cancel() { done(0); }
