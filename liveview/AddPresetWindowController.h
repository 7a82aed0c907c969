#pragma once

// The add-preset dialog of the PTZ panel: one name field that takes letters, digits,
// "-" and "_" only, up to 20 characters. Done with an empty name shows
// "AddPreset_Cannot_Empty" and stays open; otherwise the name is kept and the dialog
// ends with 1. Cancel ends it with 0. The opener runs it through AdminDialogs::runDialog
// and releases it after it returned. Main thread.

#include <QDialog>

class QLineEdit;
class QPushButton;

class AddPresetWindowController : public QDialog {
    Q_OBJECT
public:
    static const QString kNibName;
    static constexpr int kMaxNameLength = 20;

    explicit AddPresetWindowController(const QString& nibName, QWidget* parent = nullptr);

    QLineEdit* tf() const { return m_tf; }
    QPushButton* doneButton() const { return m_done; }
    QPushButton* cancelButton() const { return m_cancel; }
    QString presetPointName() const { return m_presetPointName; }
    // YES once the dialog was ended by Done or Cancel.
    bool exitable() const { return m_exitable; }

    void done();
    void cancel();

private:
    void windowDidLoad();

    QLineEdit* m_tf = nullptr;
    QPushButton* m_done = nullptr;
    QPushButton* m_cancel = nullptr;
    QString m_presetPointName;
    bool m_exitable = false;
};
