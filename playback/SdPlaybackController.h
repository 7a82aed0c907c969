#pragma once

// The SD-card playback window of one camera: searches the recordings on the
// camera's card by day, time range and type, pages through the names 20 at a
// time and plays one with play/pause, stop, seek, sound (media engine port 290)
// and a full-screen picture. It works over a login of its own that the live view
// made (handle given at construction, 0 or less: none) and logs it out at close.
//
// Threads: the UI on the main thread; the search on a global queue (its own list,
// handed back to the main queue); every call on the stream (double-click switch,
// buttons, slider, close) on the window's serial queue, so they never overlap and
// the main thread never waits on the stream. The close queues the stop and the
// logout behind what is queued; the window is deleted on the main queue once its
// stream is gone. Notices queued for a closed window do nothing. Made by the live
// view by class name (PlaybackClasses.h); deletes itself after its close, or when
// the main loop ends with it open (the stop and logout done before the loop returns).

#include "core/model/CDevice.h"
#include "platform/dispatch/DispatchQueue.h"

#include <QStringList>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class QTableWidget;
class QTimeEdit;
class SdPlaybackLayer;
class SdPlaybackStream;
class SdPlaybackStreamCBImpl;
class SdPlaybackVideoView;
class YRButton;

class SdPlaybackController : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPageRows = 20;
    static constexpr int kMaxSearchNames = 10000;
    // Tags of the type choice (sent as the search's type).
    enum SearchType { SearchAll = 0, SearchScheduled = 1, SearchAlarm = 2 };

    // The outcome of a search: the names, or failed.
    struct SearchResult {
        bool ok = false;
        QStringList names;
    };

    SdPlaybackController(std::shared_ptr<CDevice> device, int64_t deviceSdkId, QWidget* parent = nullptr);
    ~SdPlaybackController() override;

    std::shared_ptr<CDevice> ipcDevice() const { return m_ipcDevice; }
    int64_t deviceSdkId() const { return m_deviceSdkId; }

    // ---- Actions (main thread)
    void onSearch();
    void reloadFileList();
    void onPrevPage();
    void onNextPage();
    void onGotoPage();
    void doubleClick(int row);
    void onPlay();
    void onStop();
    void onAudio();
    void onSliderAction();
    void alert(const QString& title, const QString& info);

    // From the stream's callback, on the main queue.
    void onPlayResult(int result);
    void onVideoData();

    // The search's time value: the wall-clock date and time counted as GMT.
    static uint32_t getSearchTime(const QDate& date, const QTime& time);
    // Runs a search with the device library's table (any thread).
    static SearchResult searchFiles(int64_t handle, uint32_t start, uint32_t end, int type);
    // The name and type column texts of a path name.
    static QString displayName(const QString& path);
    static bool isAlarmName(const QString& path);

    // ---- State (tests)
    const QStringList& filesArray() const { return m_filesArray; }
    int curPage() const { return m_curPage; }
    bool isSwitching() const { return m_threadQuit.load() != 0; }
    bool isSearching() const { return m_searching; }
    bool isClosing() const { return m_closing; }
    bool isListening() const { return m_listening; }
    SdPlaybackStream& stream() { return *m_stream; }
    // Runs `task` on the window's serial queue after what is queued (tests).
    void onStreamQueue(std::function<void()> task);
    // The text of a table cell of the page shown.
    QString cellText(int row, int column) const;
    int rowCount() const;

    // ---- Outlets
    QDateEdit* searchDate() const { return m_searchDate; }
    QTimeEdit* fromTime() const { return m_fromTime; }
    QTimeEdit* toTime() const { return m_toTime; }
    QComboBox* searchTypeButton() const { return m_searchTypeButton; }
    QLabel* catalogLab() const { return m_catalogLab; }
    QComboBox* catalogButton() const { return m_catalogButton; }
    QPushButton* searchButton() const { return m_searchButton; }
    QPushButton* prevButton() const { return m_prevButton; }
    QPushButton* nextButton() const { return m_nextButton; }
    QPushButton* gotoButton() const { return m_gotoButton; }
    QLineEdit* curPageTf() const { return m_curPageTf; }
    QLabel* totalPagesTf() const { return m_totalPagesTf; }
    QTableWidget* filesTableView() const { return m_filesTableView; }
    QProgressBar* indicator() const { return m_indicator; }
    QLabel* msgTf() const { return m_msgTf; }
    SdPlaybackVideoView* videoView() const { return m_videoView; }
    SdPlaybackLayer* glLayer() const { return m_glLayer; }
    YRButton* playButton() const { return m_playButton; }
    YRButton* audioButton() const { return m_audioButton; }
    QSlider* progressSlider() const { return m_progressSlider; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void windowDidLoad();
    void windowWillClose();
    void enableUiOnSearch(bool enable);
    void searchFinished(const SearchResult& result);
    int pageCount() const { return (int(m_filesArray.size()) + kPageRows - 1) / kPageRows; }
    // Plays a name on the stream queue (the double-click switch and the play button).
    void playName(const QString& name);
    // On the stream queue: stops the stream and clears the picture; the UI follows on the main queue.
    void stopOnQueue();
    void stoppedUi();
    void setPlayImages(bool pause);
    void setAudioImages(bool on);
    void stopListening();

    std::shared_ptr<CDevice> m_ipcDevice;
    const int64_t m_deviceSdkId;
    std::unique_ptr<SdPlaybackStreamCBImpl> m_callback;
    std::unique_ptr<SdPlaybackStream> m_stream;
    QStringList m_filesArray;
    int m_curPage = 0;
    std::atomic<int> m_threadQuit { 0 };
    int m_currentRow = -1;
    QString m_currentName;
    bool m_searching = false;
    bool m_closing = false;
    bool m_listening = false; // this window switched port 290 on
    unsigned m_messageGeneration = 0;

    QDateEdit* m_searchDate = nullptr;
    QTimeEdit* m_fromTime = nullptr;
    QTimeEdit* m_toTime = nullptr;
    QComboBox* m_searchTypeButton = nullptr;
    QLabel* m_catalogLab = nullptr;
    QComboBox* m_catalogButton = nullptr;
    QPushButton* m_searchButton = nullptr;
    QPushButton* m_prevButton = nullptr;
    QPushButton* m_nextButton = nullptr;
    QPushButton* m_gotoButton = nullptr;
    QLineEdit* m_curPageTf = nullptr;
    QLabel* m_totalPagesTf = nullptr;
    QTableWidget* m_filesTableView = nullptr;
    QProgressBar* m_indicator = nullptr;
    QLabel* m_msgTf = nullptr;
    SdPlaybackVideoView* m_videoView = nullptr;
    SdPlaybackLayer* m_glLayer = nullptr;
    YRButton* m_playButton = nullptr;
    YRButton* m_audioButton = nullptr;
    QSlider* m_progressSlider = nullptr;

    // Last member: destroyed first, running what is queued before the stream goes.
    DispatchQueue m_streamQueue { QStringLiteral("kov.sdplayback.stream") };
};
