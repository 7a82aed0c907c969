#pragma once

// The window in which the operator downloads recorder files found by the
// recorder playback screen: the files newest first, 20 to a page, ticked by a
// click on their row (or all of a page by the header's check box); Download asks
// for a folder and downloads the ticked files one after the other on a worker
// thread of its own through the gateway, showing per file a waiting text, the
// percentage, "Done", "Failed", a time-out text or "Cancel". During a run the
// button cancels it; a new run starts only once the old worker has ended.
//
// Threads: the list, the buttons and the row texts belong to the main thread;
// the worker makes the blocking gateway calls and waits for each file's end; the
// progress notice comes on the library's thread and wakes the worker. What they
// share (the current file, the cancel flag and the end of the file) is guarded by
// one lock. The window's release during a run cancels it and waits for the worker.

#include "playback/RecordDownloadItem.h"

#include "core/widgets/ExtendedTableViewDelegate.h"
#include "platform/foundation/NotificationCenter.h"

#include <QString>
#include <QWidget>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

class CheckboxHeaderCell;
class DispatchCenter;
class KOVTableView;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;

class RecordFileDownloadWindowController : public QWidget, public ExtendedTableViewDelegate {
    Q_OBJECT
public:
    enum RecordDownloadEvent : uint64_t {
        RecordDownloadEventCancelled = 0,
        RecordDownloadEventFailed = 1,
        RecordDownloadEventDone = 2,
    };
    static constexpr int kPageSize = 20;
    // The columns of the file list, by identifier.
    static const QStringList& columnIdentifiers();
    static int columnOf(const QString& identifier);

    // A window of its own, over `parent` when one is given. The gateway must outlive the window.
    explicit RecordFileDownloadWindowController(DispatchCenter& gateway, QWidget* parent = nullptr);
    ~RecordFileDownloadWindowController() override;

    // Replaces the list (newest start first) and shows its first page; refused (false)
    // while a run goes on or its worker has not yet ended.
    bool setRecordFilesInfo(const RecordDownloadItems& items);
    const RecordDownloadItems& recordFilesInfo() const { return m_recordFilesInfo; }
    const RecordDownloadItems& curPageFileInfos() const { return m_curPageFileInfos; }
    uint64_t curPage() const { return m_curPage; }
    uint64_t pageCnt() const { return m_pageCnt; }
    // Shows a page; false (nothing changed) for a page not below pageCnt().
    bool setCurPage(uint64_t page);

    // ---- Actions
    void download();
    void lastPage();
    void nextPage();
    void jump();
    void tableviewCellAction(int row);
    void tableViewDidClickTableColumn(int column);
    void exitAction();
    void cancelDownload();

    // ---- State
    bool isDownload() const { return m_download; }
    // A worker thread runs (also after a cancel, until it has ended).
    bool isWorkerRunning() const { return m_workerRunning; }
    QString destPath() const { return m_destPath; }
    // How long the worker waits after a refused start (one second in the program).
    void setRetryWait(std::chrono::milliseconds wait) { m_retryWait = wait; }

    // ---- Outlets
    KOVTableView* tableView() const { return m_tableView; }
    QStandardItemModel* model() const { return m_model; }
    CheckboxHeaderCell* headerCell() const { return m_header; }
    QLabel* pageCntTF() const { return m_pageCntTF; }
    QLineEdit* curPageTF() const { return m_curPageTF; }
    QPushButton* downloadBtn() const { return m_downloadBtn; }
    QLabel* destPathTF() const { return m_destPathTF; }
    QPushButton* lastPageBtn() const { return m_lastPageBtn; }
    QPushButton* nextPageBtn() const { return m_nextPageBtn; }
    // The text of a cell of the page shown (row on the page, column identifier).
    QString cellText(int row, const QString& identifier) const;

    // ExtendedTableViewDelegate
    void tableViewDidClickedRow(KOVTableView* tableView, int row) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWindow();
    void reloadData();
    void reloadRow(int row);
    void fillRow(int row, const RecordDownloadItem& item);
    void updateDownloadButton();
    void setDownload(bool download);
    void downloadRoutine(RecordDownloadItems items, QString destPath);
    void handleDispatchCenterNotification(const Notification& notification);
    // Posts a row text to the main queue, for the item given.
    void updateDownloadProgress(const QString& text, const std::shared_ptr<RecordDownloadItem>& item);
    void workerEnded();

    DispatchCenter& m_gateway;
    std::shared_ptr<int> m_life = std::make_shared<int>(0);

    RecordDownloadItems m_recordFilesInfo;
    RecordDownloadItems m_curPageFileInfos;
    uint64_t m_curPage = 0;
    uint64_t m_pageCnt = 0;
    bool m_download = false;
    bool m_workerRunning = false;
    QString m_destPath;
    std::chrono::milliseconds m_retryWait { 1000 };

    KOVTableView* m_tableView = nullptr;
    QStandardItemModel* m_model = nullptr;
    CheckboxHeaderCell* m_header = nullptr;
    QLabel* m_pageCntTF = nullptr;
    QLineEdit* m_curPageTF = nullptr;
    QPushButton* m_downloadBtn = nullptr;
    QLabel* m_destPathTF = nullptr;
    QPushButton* m_lastPageBtn = nullptr;
    QPushButton* m_nextPageBtn = nullptr;

    // Shared by the main thread, the worker and the progress handler.
    std::mutex m_downloadCondMutex;
    std::condition_variable m_downloadCond;
    RecordDownloadEvent m_downloadEvent = RecordDownloadEventCancelled;
    bool m_trigged = false;
    bool m_cancel = false;
    std::shared_ptr<RecordDownloadItem> m_curDownloadFile;

    std::thread m_worker;
    NotificationObserver m_progressObserver;
};
