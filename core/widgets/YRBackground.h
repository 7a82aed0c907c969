#pragma once

// A view that fills its bounds with its background colour before anything else is
// drawn: the colour bars and zones of the playback screens and the live view, and
// the base of the time line. Subclasses that paint call drawBackground() first.
// Main thread.

#include <QColor>
#include <QWidget>

class QPainter;

class YRBackground : public QWidget {
    Q_OBJECT
public:
    explicit YRBackground(QWidget* parent = nullptr);

    // An invalid colour (the default) means no background.
    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const { return m_backgroundColor; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // Fills the bounds with the colour, leaving the painter's state as it was.
    void drawBackground(QPainter& painter);

private:
    QColor m_backgroundColor;
};
