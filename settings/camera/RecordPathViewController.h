#pragma once

// The camera's recording storage pane: where the camera records (nowhere, its SD card
// or an FTP server), read and written as RecordPath with NET_CFG_RECORD_PATH, and the
// card's free and total space from DevState (NET_CFG_DEV_STATE). A camera whose
// capabilities show no SD slot gets no card item. Save writes back the record read,
// with the storage place chosen, and is refused until a read succeeded; the camera's
// setResult -5 (it is recording) is reported. Main thread; what the read brings
// reaches the pane by value.

#include "admin/SettingViewController.h"
#include "sdk/include/TarvexNetSDK.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>

#include <cstddef>
#include <cstdint>

class RecordPathViewController : public SettingViewController {
    Q_OBJECT
public:
    // Pop-up indexes with a card; without one the FTP item is index 1.
    enum Item : int { ItemNone = 0, ItemSDCard = 1, ItemFTP = 2 };
    static constexpr int kSetResultRecording = -5;

    explicit RecordPathViewController(const QString& nibName = QString(), QWidget* parent = nullptr);

    QString description() const override; // "RecordPath_Title"
    std::uint64_t option() const override; // Refresh and Save
    void fetch() override;
    void push() override;

    // The storage pop-up's action: the space label shows only for the card item of a camera with a card.
    void popupButton();
    // "<free>GB/<total>GB" from the card's two space fields. Pure; any thread.
    static QString spaceText(const DevState& state);

    // The kilobytes of a space text of a fixed field: its text up to the first NUL within
    // the field, the last character dropped when it is not a digit ("3145728K"), then the
    // leading decimal digits (none: 0; beyond the 64-bit range: its largest value).
    static std::int64_t kilobytes(const char* field, std::size_t size);
    // "%0.1f" of kilobytes / 1024 / 1024 in single precision.
    static QString gigabytes(std::int64_t kilobytes);

    // The storage place sent for a pop-up index (-1: none selected, `path` kept).
    static int pathForIndex(int index, bool sdFlag, int path);
    // The pop-up index that shows `path`; -1 when none does (the selection stays).
    static int indexForPath(int path, bool sdFlag);

    const RecordPath& recordPath() const { return m_recordPath; }
    bool sdFlag() const { return m_sdFlag; }
    QLabel* pathLab() const { return m_pathLab; }
    QComboBox* pathPopUpButton() const { return m_pathPopUpButton; }
    QLabel* sdCardSpaceLab() const { return m_sdCardSpaceLab; }
    QLabel* noteLab() const { return m_noteLab; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    bool pushNeedsFetch() const override { return true; }

private:
    struct Reading {
        DevState state {};
        RecordPath path {};
    };
    void setSubView();
    void fillItems();
    void applySdFlag(bool sdFlag);
    void showReading(const Reading& reading);

    RecordPath m_recordPath {};
    bool m_sdFlag = false;
    QPointer<QLabel> m_pathLab;
    QPointer<QComboBox> m_pathPopUpButton;
    QPointer<QLabel> m_sdCardSpaceLab;
    QPointer<QLabel> m_noteLab;
};
