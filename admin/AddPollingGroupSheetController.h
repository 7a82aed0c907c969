#pragma once

// The polling-group sheet: the name of a polling group and its ordered entries, each a channel of a
// stored device with a dwell time of 5 to 3600 seconds. It edits the group it is given and writes
// nothing to the database; it ends with 1 (Done, a name and valid entries) or 0 (Cancel), and the
// opener stores group() and polls(). A channel is either on the channel list or on the poll list.
// Window-modal on the opener's window; a new sheet per opening. Main thread; the database reads are
// synchronous.

#include <QDialog>
#include <QList>
#include <QVariant>

#include <memory>
#include <optional>

class Channel;
class Group;
class Poll;
class QLineEdit;
class QTableView;
class SheetTableModel;

class AddPollingGroupSheetController : public QDialog {
    Q_OBJECT
public:
    // The layout name the openers make the sheet with.
    static const QString kNibName;
    // Dwell times, in seconds.
    static constexpr int kDefaultWaitSec = 20;
    static constexpr int kMinWaitSec = 5;
    static constexpr int kMaxWaitSec = 3600;

    // Codes of the checks, each with its message (errMsg).
    enum Code { CodeNone = 0, CodeNameEmpty = 1, CodeNoChannel = 2, CodeWaitOutOfRange = 3 };

    // One entry of the poll list: the channel and its dwell value, a number or the text typed into
    // its cell.
    struct Entry {
        std::shared_ptr<Channel> channel;
        QVariant waitSec;
    };

    explicit AddPollingGroupSheetController(const QString& nibName = kNibName, QWidget* parent = nullptr);
    ~AddPollingGroupSheetController() override;

    std::shared_ptr<Group> group() const { return m_group; }
    // Edits `group` from here on: the name field shows its name and its entries (its Poll children,
    // in order) fill the poll list; an entry whose channel is not on the channel list is dropped.
    void setGroup(std::shared_ptr<Group> group);

    // The channels not on the poll list: read once, at first use, as every channel of every stored
    // device (devices by id, each device's channels by logic id).
    const QList<std::shared_ptr<Channel>>& channels() const;
    const QList<Entry>& pollingTableContents() const { return m_pollingTableContents; }
    // The result, built at its first read from the poll list and kept: one new entry per row, with
    // no id (-1) and no group, the channel's id, the dwell value as read by waitSecOf, and the row
    // as its sequence number.
    const QList<std::shared_ptr<Poll>>& polls() const;

    // The one reading of a dwell value (a number, or text read as IntegerText reads it), shared by
    // the check and by polls(), so that the value checked is the value stored.
    static int waitSecOf(const QVariant& value);
    static int isPollingTableContentsValid(const QList<Entry>& contents);
    static QString errMsg(int code);

    // ---- Actions
    void done();
    void cancel();
    // The selected channel in with 20 s; the selected entry out, its channel last on the channel
    // list. Nothing without a selected row.
    void moveIn();
    void moveOut();

    // ---- Steps
    // Moves the channel of that id with that dwell time to the end of the poll list; nothing when
    // no channel of the channel list has the id.
    void pickPollsWithChannelId(int channelId, int waitSec);
    // Stores an edited dwell value into the entry of `row`, as the cell delivered it.
    void setWaitSec(int row, const QVariant& value);

    QLineEdit* groupName() const { return m_groupName; }
    QTableView* channelList() const { return m_channelList; }
    QTableView* pollList() const { return m_pollList; }

    using QDialog::done;

private:
    void buildWindow();
    void reloadTables();
    // Commits an edit still open in the poll table.
    void commitPendingEdit();

    std::shared_ptr<Group> m_group;
    mutable QList<std::shared_ptr<Channel>> m_channels;
    mutable bool m_channelsRead = false;
    QList<Entry> m_pollingTableContents;
    mutable std::optional<QList<std::shared_ptr<Poll>>> m_polls;

    QLineEdit* m_groupName = nullptr;
    QTableView* m_channelList = nullptr;
    QTableView* m_pollList = nullptr;
    SheetTableModel* m_channelModel = nullptr;
    SheetTableModel* m_pollModel = nullptr;
};
