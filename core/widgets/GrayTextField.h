#pragma once

// A line edit whose background shows whether it can be edited: the control colour
// when enabled, the window background colour when disabled. Main thread.

#include <QLineEdit>

class GrayTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit GrayTextField(QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void updateBackground();
};
