#pragma once

// The camera's PTZ cruise pane and the live view's preset and cruise-map list reader.
//
// In the settings sheet it edits the cruise control mode (by time or by loops, with the
// cruise time and the loop count; saved by saveCruiseConfig, only after a mode read
// succeeded) and the cruise maps: the map popup lists the camera's maps, the point
// table shows the chosen map's points with their linger times, a new map is built from
// the preset table. A map is only ever saved under the name the shown points belong to
// (the details read of that map, or the new map's name), and a details reply counts
// only while its map is still chosen. The camera's cruise-map event refills the map
// popup; while a new map is being built it keeps the editing and its points.
//
// Made without its layout (every widget null) it is the live view's list reader:
// fetchPresetPointAndCruiseMapList reads the cruise-map list, then the preset list, and
// calls the completion once on the main thread. The recorder's cruise pane derives from
// it and replaces the request operations and the two enable hooks. Main thread.

#include "liveview/PTZListReader.h"

#include "admin/SettingViewController.h"
#include "platform/foundation/NotificationCenter.h"

#include <QPointer>
#include <QStringList>
#include <QVariant>

class QLineEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;

class PTZCruiseViewController : public SettingViewController, public PTZListReader {
    Q_OBJECT
    Q_PROPERTY(bool cruiseTimeMode READ isCruiseTimeMode NOTIFY cruiseTimeModeChanged)
    Q_PROPERTY(bool customedCruiseTime READ isCustomedCruiseTime NOTIFY customedCruiseTimeChanged)
public:
    static constexpr int kMaxLoops = 100;
    static constexpr int kMaxCustomMinutes = 10080;
    static constexpr int kMaxLingerTime = 60;
    static constexpr int kMaxNameLength = 20;
    static constexpr int kModeItems = 2;
    static constexpr int kTimeItems = 6;

    // movePresetPointToCruiseMap
    enum AddPoint { PointAdded = 0, MapFull = 1, SameAsLastPoint = 2 };
    // addCruiseMapWithName
    enum SaveMap { SaveStarted = 0, EmptyName = 1, TooFewPoints = 2, EqualNeighbours = 3 };
    // Tags of addCruiseMap's senders.
    enum EditButton { DoneTag = 0, CancelTag = 1 };
    // The popups' tags (cruiseButtonAction).
    enum PopupTag { ModeTag = 0, TimeTag = 1, TracksTag = 2 };

    explicit PTZCruiseViewController(const QString& nibName = QString(), QWidget* parent = nullptr);
    ~PTZCruiseViewController() override;

    // ---- The list reader
    void setChannelInfo(std::shared_ptr<Channel> channel) override;
    void setDevice(std::shared_ptr<CDevice> device) override;
    void setFetchPresetPtsCompleteHandle(Completion completion) override;
    // The completion of the list read: the one set, else the pane's own (show the lists,
    // or alert "KOV_Failed_Get_Settings" with an empty text).
    Completion fetchPresetPtsCompleteHandle();

    // ---- Pane
    QString description() const override; // "PTZCruise_Title"
    std::uint64_t option() const override { return SVCOptionRefresh; }
    void fetch() override;
    void push() override { }

    // ---- Requests (the recorder pane replaces them)
    virtual void fetchCruiseMode();
    void fetchPresetPointAndCruiseMapList() override;
    virtual void fetchCruiseInfo(const QString& name);
    virtual void performSaveCruiseMap(const QString& name);
    virtual void performRemoveCruiseMap(const QString& name);
    virtual bool enableCruiseModeOption() const { return true; }
    virtual bool enableCruiseMapPrepointLingerTime() const { return true; }

    // ---- Mode settings
    void saveCruiseConfig();
    void cruiseButtonAction(int tag);
    void controlTextDidChange(QLineEdit* field);
    static QString timeFromMin(int minutes);
    static QStringList availableCruiseMode();
    static QStringList availableCruiseTime();
    void setCruiseCtrlMode(int mode);
    void setCruiseTime(std::uint32_t index);
    void setCruiseTimeCustomed(const CruiseTimeCustomed& customed);
    void setCruiseLoopCnt(int loops);
    int cruiseCtrlMode() const { return m_cruiseCtrlMode; }
    std::uint32_t cruiseTime() const { return m_cruiseTime; }
    CruiseTimeCustomed cruiseTimeCustomed() const { return m_cruiseTimeCustomed; }
    int cruiseLoopCnt() const { return m_cruiseLoopCnt; }
    bool isCruiseTimeMode() const { return m_cruiseTimeMode; }
    bool isCustomedCruiseTime() const { return m_customedCruiseTime; }

    // ---- Records
    const PresetPointList& presetPointList() const { return m_presetPointList; }
    void setPresetPointList(const PresetPointList& list);
    const CruiseMapList& cruiseMapList() const { return m_cruiseMapList; }
    void setCruiseMapList(const CruiseMapList& list);
    const TvxCruiseMapInfo& cruiseMapInfo() const { return m_cruiseMapInfo; }
    void setCruiseMapInfo(const TvxCruiseMapInfo& info);
    const TvxCruisePrePointLingerTime& cruiseMapPrepointLingerTime() const { return m_lingerTime; }
    void setCruiseMapPrepointLingerTime(const TvxCruisePrePointLingerTime& times);
    int curCruiseMapIdx() const { return m_curCruiseMapIdx; }
    // The map the shown points belong to; empty while none does (a new map before Done,
    // after a failed details read).
    QString shownMapName() const { return m_shownMapName; }
    bool isEditingNewMap() const { return m_editing; }

    // ---- Map editor
    static const QStringList& tableViewIDs(); // "preset point list", "cruise map info"
    int numberOfRows(const QString& tableId) const;
    QVariant objectValue(const QString& tableId, const QString& column, int row) const;
    void setObjectValue(const QString& tableId, const QString& column, int row, const QString& value);
    int numberOfPresetPointsInCruiseMap() const;
    void editCruiseMap();
    void addCruiseMap(int tag);
    void removeCruiseMap();
    void saveCruiseMap();
    void add();
    void deletePoint();
    int movePresetPointToCruiseMap();
    void moveOutPointFromCruiseMap();
    int addCruiseMapWithName(const QString& name);
    static bool isCruiseMapDuplicate(const TvxCruiseMapInfo& info);
    static QString errMsg(int code);
    bool addable() const;
    void onEdit();
    void toggleCruiseMapView(bool editing);
    // The camera's cruise-map event: the DispatchCenter notice's user info.
    // Runs on the posting thread: it only copies the payload and hands it to the main thread.
    void handleDispatchCenterNotification(const Notification& notification);

    // ---- Widgets (null without the layout)
    QWidget* zone1() const { return m_zone1; }
    QWidget* zone2() const { return m_zone2; }
    QWidget* placeHolder() const { return m_placeHolder; }
    QWidget* cruiseMapNameEditView() const { return m_nameEditView; }
    QWidget* cruiseMapListEditView() const { return m_listEditView; }
    QComboBox* cruiseModeBtn() const { return m_cruiseModeBtn; }
    QComboBox* cruiseTimeBtn() const { return m_cruiseTimeBtn; }
    QComboBox* cruiseTracksBtn() const { return m_cruiseTracksBtn; }
    QLineEdit* cruiseTimeCustomedTF() const { return m_customTF; }
    QLineEdit* cruiseLoopCntTF() const { return m_loopTF; }
    QLabel* timeLabel() const { return m_timeLabel; }
    QLineEdit* cruiseNameTF() const { return m_nameTF; }
    QTableWidget* presetPointListTV() const { return m_presetTV; }
    QTableWidget* cruiseMapInfoTV() const { return m_mapTV; }
    QPushButton* saveBT() const { return m_saveBT; }
    QPushButton* moveInBtn() const { return m_moveInBtn; }
    QPushButton* moveOutBtn() const { return m_moveOutBtn; }
    QPushButton* doneBtn() const { return m_doneBtn; }

signals:
    void cruiseTimeModeChanged(bool on);
    void customedCruiseTimeChanged(bool on);

protected:
    void loadView() override;
    void viewDidLoad() override;
    // Hides zone1 when the mode option is off (zone2 moves up), then shows the list view.
    void setup();
    void tabChanged(int index);
    // Names in fixed fields: copied only when they fit (with their NUL) and are ASCII.
    static bool copyName(char* field, std::size_t size, const QString& name);
    template <std::size_t N> static bool copyName(char (&field)[N], const QString& name)
    {
        return copyName(field, N, name);
    }

    // The chosen map's index, and the map the shown points belong to (the recorder's
    // details read sets both as this pane's does).
    int m_curCruiseMapIdx = 0;
    QString m_shownMapName;

private:
    void setCruiseTimeModeFlag(bool on);
    void setCustomedFlag(bool on);
    void updateCruiseMapListUI();
    void updateCruiseMapInfoUI();
    void reloadPresetTable();
    void reloadMapTable();
    void beginEditCruiseMap();
    void endEditCruiseMap();
    void showLists(bool success, const PresetPointList& presets, const CruiseMapList& maps);
    void detailsFailed(const QString& name);
    bool mapListHas(const QString& name) const;

    Completion m_completion;
    int m_cruiseCtrlMode = 0;
    std::uint32_t m_cruiseTime = 0;
    CruiseTimeCustomed m_cruiseTimeCustomed {};
    int m_cruiseLoopCnt = 0;
    bool m_cruiseTimeMode = false;
    bool m_customedCruiseTime = false;
    bool m_modeRead = false;
    PresetPointList m_presetPointList {};
    CruiseMapList m_cruiseMapList {};
    TvxCruiseMapInfo m_cruiseMapInfo {};
    TvxCruisePrePointLingerTime m_lingerTime {};
    bool m_editing = false;
    bool m_reloading = false;
    NotificationObserver m_observer;

    QPointer<QWidget> m_zone1, m_zone2, m_placeHolder, m_nameEditView, m_listEditView;
    QPointer<QComboBox> m_cruiseModeBtn, m_cruiseTimeBtn, m_cruiseTracksBtn;
    QPointer<QLineEdit> m_customTF, m_loopTF, m_nameTF;
    QPointer<QLabel> m_timeLabel;
    QPointer<QTableWidget> m_presetTV, m_mapTV;
    QPointer<QPushButton> m_saveBT, m_moveInBtn, m_moveOutBtn, m_doneBtn, m_cancelBtn;
    QPointer<QTabWidget> m_tabs;
};
