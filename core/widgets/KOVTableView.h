#pragma once

// A table view that tells its extended delegate which row a click hit: the row
// under the mouse press, reported once the base handling of the click (selection)
// is done and the button released; a click below the last row reports nothing.
// The delegate is not owned: its owner clears it before it goes away. Main thread.

#include <QTableView>

class ExtendedTableViewDelegate;

class KOVTableView : public QTableView {
    Q_OBJECT
public:
    explicit KOVTableView(QWidget* parent = nullptr);

    void setExtendedDelegate(ExtendedTableViewDelegate* delegate) { m_extendedDelegate = delegate; }
    ExtendedTableViewDelegate* extendedDelegate() const { return m_extendedDelegate; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ExtendedTableViewDelegate* m_extendedDelegate = nullptr;
    int m_pressedRow = -1;
    bool m_pressPending = false;
};
