#pragma once

// The recorder's disk pane: the disk list (up to three disks with kind, state and
// space), the disks-full behaviour and pre-record time (NVR_CFG_DISK_CONFIG), and the
// format of a listed disk (NVR_CFG_DISK_FORMAT). A reported option no item carries
// shows no selection and is written back as read unless the operator picks an item.
// Main thread.

#include "admin/SettingViewController.h"
#include "sdk/include/TarvexNetSDK.h"
#include "settings/recorder/RecorderDisks.h"

#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVariant>

class DiskInfoViewController : public SettingViewController {
    Q_OBJECT
public:
    explicit DiskInfoViewController(const QString& nibName = QString(), QWidget* parent = nullptr);

    // The table's column identifiers, in order.
    static QStringList columnIdentifiers();

    QString description() const override; // "DiskInfo_Title"
    std::uint64_t option() const override { return SVCOptionRefresh | SVCOptionSave; }
    void fetch() override;
    void push() override;
    // The format button's action: confirm, then format the selected disk.
    void formatDisk();

    const RecorderDisks& diskInfo() const { return m_diskInfo; }
    void setDiskInfo(const RecorderDisks& disks);
    // {diskRewrite, previewTime}: the selected items, or the values read where none is selected.
    NvrDiskConfig diskConfigFromUI() const;
    // The value of row `row` in the column `identifier` ("num", "type", "status", "free",
    // "total"); nothing for another column or a row not listed.
    QVariant objectValue(const QString& identifier, int row) const;

    QTableWidget* diskInfoTV() const { return m_diskInfoTV; }
    QComboBox* diskRewriteBtn() const { return m_diskRewriteBtn; }
    QComboBox* previewTimeBtn() const { return m_previewTimeBtn; }
    QPushButton* formatBtn() const { return m_formatBtn; }

protected:
    void loadView() override;
    bool pushNeedsFetch() const override { return true; }

private:
    void updateDiskInfoUI();
    void tableViewSelectionDidChange();
    int selectedRow() const;

    RecorderDisks m_diskInfo;
    QPointer<QTableWidget> m_diskInfoTV;
    QPointer<QComboBox> m_diskRewriteBtn;
    QPointer<QComboBox> m_previewTimeBtn;
    QPointer<QPushButton> m_formatBtn;
};
