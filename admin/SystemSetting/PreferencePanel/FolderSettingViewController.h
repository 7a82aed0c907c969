#pragma once

// Base of the scenes that edit the settings file and end with Done or Cancel, each
// with one folder that Browse chooses (General: the snapshot folder; Recording: the
// recording folder): it builds the folder row and the Cancel and Done row, titles
// Browse, and goes back on Cancel saving nothing. Main thread.

#include "admin/SystemSetting/PreferencePanel/YRPreferenceViewController.h"

class QHBoxLayout;
class QLineEdit;
class QVBoxLayout;

class FolderSettingViewController : public YRPreferenceViewController {
    Q_OBJECT
public:
    // Actions.
    virtual void onBrowse() = 0;
    virtual void done() = 0;
    void cancel();

    QPushButton* onBrowseButton() const { return m_onBrowseButton; }

protected:
    // `folderFieldName`: the outlet name of the folder field.
    FolderSettingViewController(const QString& folderFieldName, QObject* parent);

    QLineEdit* folderField() const { return m_folderField; }

    // The scene's outer layout, with its margins.
    static QVBoxLayout* sceneLayout(QWidget* view);
    // The folder field with Browse beside it.
    QHBoxLayout* folderRow(QWidget* view);
    // Cancel and Done at the bottom; the scene then keeps the size it has now.
    void finishSceneLayout(QWidget* view, QVBoxLayout* layout);
    // The end of Done once the settings file was written (`written`: every key):
    // posts `notification` (with `object`) either way, since the keys before one that
    // failed are in the file; then goes back, or reports the failure and stays.
    void didArchive(bool written, const char* notification, const void* object);

    void viewDidLoad() override;

private:
    QString m_folderFieldName;
    QLineEdit* m_folderField = nullptr;
    QPushButton* m_onBrowseButton = nullptr;
};
