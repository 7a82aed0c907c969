#pragma once

// A table or tree cell that holds one check box: its state, tag and visibility are
// those of the check box, not of the cell. Main thread.

#include <QCheckBox>
#include <QPointer>
#include <QWidget>

class CheckCellView : public QWidget {
    Q_OBJECT
public:
    // Makes its own check box, centred in the cell.
    explicit CheckCellView(QWidget* parent = nullptr);

    QCheckBox* checkBtn() const { return m_checkBtn; }
    void setCheckBtn(QCheckBox* checkBtn);

    bool state() const;
    void setState(bool on);
    // The check box's tag (-1 until set).
    int tag() const;
    void setTag(int tag);
    // Hides or shows the check box; the cell itself stays.
    void setHidden(bool hidden);

private:
    QPointer<QCheckBox> m_checkBtn;
};
