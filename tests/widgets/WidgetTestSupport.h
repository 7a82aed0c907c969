#pragma once

// Helpers of the widget tests: synthetic mouse and key input delivered through the
// application (so that event filters see it), and saving rendered pictures.

#include <QImage>
#include <QPointF>
#include <QString>
#include <QWidget>

namespace widgettest {

void press(QWidget* widget, const QPointF& point, Qt::MouseButton button = Qt::LeftButton);
void release(QWidget* widget, const QPointF& point, Qt::MouseButton button = Qt::LeftButton);
void click(QWidget* widget, const QPointF& point, Qt::MouseButton button = Qt::LeftButton);
// A move with the left button held (a drag) or with no button (hovering).
void move(QWidget* widget, const QPointF& point, bool buttonHeld);
// A left-button drag from `from` to `to`: the press, a move half way and to the end, the release.
void drag(QWidget* widget, const QPointF& from, const QPointF& to);
void wheel(QWidget* widget, const QPointF& point);
void typeText(QWidget* widget, const QString& text);
void enter(QWidget* widget);
void leave(QWidget* widget);

// Shows the window and waits until it is the active window.
bool showActive(QWidget* window);

// Saves `image` as <name>.png into the test program's temporary folder and, when
// KOV_TEST_ARTIFACTS names a folder, into that folder too. Returns the first path.
QString saveArtifact(const QImage& image, const QString& name);

} // namespace widgettest
