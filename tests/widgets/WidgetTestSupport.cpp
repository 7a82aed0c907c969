/*
 * Turns test steps into Qt events and hands them to a widget with QApplication::sendEvent, so the
 * widget has handled the input by the time a helper returns. Positions are in the widget's own
 * coordinates, and the global ones are derived from them. Presses, releases and moves share one
 * mouse routine, and clicks and drags are sequences of these. Besides input, the code can wait for
 * a window to become active and write pictures to disk.
 */
#include "tests/widgets/WidgetTestSupport.h"

#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace widgettest {

namespace {
    // button is the one that caused the event, buttons are those held once it has happened; the
    // callers must keep the two consistent.
    void sendMouse(QWidget* widget, QEvent::Type type, const QPointF& point, Qt::MouseButton button,
        Qt::MouseButtons buttons)
    {
        const QPointF global = widget->mapToGlobal(point);
        QMouseEvent event(type, point, global, button, buttons, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
}

void press(QWidget* widget, const QPointF& point, Qt::MouseButton button)
{
    sendMouse(widget, QEvent::MouseButtonPress, point, button, button);
}

void release(QWidget* widget, const QPointF& point, Qt::MouseButton button)
{
    // The button is already up at a release, so none is reported as held.
    sendMouse(widget, QEvent::MouseButtonRelease, point, button, Qt::NoButton);
}

void click(QWidget* widget, const QPointF& point, Qt::MouseButton button)
{
    press(widget, point, button);
    release(widget, point, button);
}

void move(QWidget* widget, const QPointF& point, bool buttonHeld)
{
    sendMouse(widget, QEvent::MouseMove, point, Qt::NoButton, buttonHeld ? Qt::LeftButton : Qt::NoButton);
}

void drag(QWidget* widget, const QPointF& from, const QPointF& to)
{
    press(widget, from);
    // The stop half way gives the widget a move between the ends: from (0, 0) to (10, 20) it
    // passes (5, 10).
    move(widget, (from + to) / 2, true);
    move(widget, to, true);
    release(widget, to);
}

void wheel(QWidget* widget, const QPointF& point)
{
    // An angle of -120 is one notch of an ordinary wheel, scrolling down.
    QWheelEvent event(point, widget->mapToGlobal(point), QPoint(), QPoint(0, -120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

void typeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        // The key code is 0 and only the text carries the character, so this suits text entry but
        // not handlers that look for a certain key.
        QKeyEvent down(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &down);
        QKeyEvent up(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &up);
    }
}

void enter(QWidget* widget)
{
    const QPointF centre = QRectF(widget->rect()).center();
    QEnterEvent event(centre, centre, widget->mapToGlobal(centre));
    QApplication::sendEvent(widget, &event);
}

void leave(QWidget* widget)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}

bool showActive(QWidget* window)
{
    window->show();
    window->activateWindow();
    // The suites share one display: a window of another suite may take the focus meanwhile,
    // so the request is made again until this window has it.
    return kovtest::waitUntil([window] {
        if (!window->isActiveWindow())
            window->activateWindow();
        return window->isActiveWindow();
    });
}

QString saveArtifact(const QImage& image, const QString& name)
{
    const QString folder = kovtest::homeDir() + QStringLiteral("/artifacts");
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    // An empty result means the first picture could not be written, and the second folder is then
    // not tried.
    if (!image.save(path, "png"))
        return {};
    const QString extra = qEnvironmentVariable("KOV_TEST_ARTIFACTS");
    // A failure to write this extra copy is ignored and does not change the result.
    if (!extra.isEmpty() && QDir().mkpath(extra))
        image.save(extra + QLatin1Char('/') + name + QStringLiteral(".png"), "png");
    return path;
}

} // namespace widgettest
