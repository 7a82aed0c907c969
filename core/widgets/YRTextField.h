#pragma once

// A line edit that is shown but takes no mouse input: clicks go to the views
// behind it. Main thread.

#include <QLineEdit>

class YRTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit YRTextField(QWidget* parent = nullptr)
        : QLineEdit(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
};
