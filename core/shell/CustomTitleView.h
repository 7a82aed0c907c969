#pragma once

// The title area of the main window: a blue gradient from top to bottom behind
// the tab buttons and the window's actions. Main thread.

#include <QColor>
#include <QWidget>

class CustomTitleView : public QWidget {
    Q_OBJECT
public:
    explicit CustomTitleView(QWidget* parent = nullptr);

    static QColor topColor();
    static QColor bottomColor();

protected:
    void paintEvent(QPaintEvent* event) override;
};
