#pragma once

// A table header whose check-box section draws a select-all check box over an
// empty header. The owning table connects sectionClicked(): on a click of that
// section it calls onClick() and then ticks or unticks all rows to match
// getState(). Main thread.

#include <QHeaderView>

class CheckboxHeaderCell : public QHeaderView {
    Q_OBJECT
public:
    explicit CheckboxHeaderCell(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);

    // The logical section that shows the check box (0 by default).
    void setCheckboxSection(int section);
    int checkboxSection() const { return m_section; }

    // Titles the check box, not the header.
    void setTitle(const QString& title);
    QString title() const { return m_title; }

    bool getState() const { return m_state; }
    void setState(bool state);
    // Inverts the check box.
    void onClick();

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    int m_section = 0;
    QString m_title;
    bool m_state = false;
};
