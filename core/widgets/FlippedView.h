#pragma once

// A container view with its origin at the top left, y growing downwards. Every Qt
// widget already works that way; the class keeps the name the screens place and
// draws nothing of its own. Main thread.

#include <QWidget>

class FlippedView : public QWidget {
    Q_OBJECT
public:
    explicit FlippedView(QWidget* parent = nullptr)
        : QWidget(parent)
    {
    }

    bool isFlipped() const { return true; }
};
