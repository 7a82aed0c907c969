/*
 * Plays a looping animation from 0 to 1 and turns its value into a horizontal offset, applied
 * either to the window or to a picture laid over its content. Both public shakes go through
 * shake() and differ in whether the window itself may move. The end handler puts things back
 * before it calls the completion.
 */
#include "core/widgets/WindowEffects.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Key frames of one shake: from the start, left, right, back to the start.
constexpr double kKeyLeft = 0.25;
constexpr double kKeyRight = 0.75;
constexpr int kMaxShakes = 100;
constexpr double kMaxDuration = 10.0;

// Horizontal offset at `progress` (0..1) of one shake of amplitude `amplitude`.
double offsetAt(double progress, double amplitude)
{
    // The three pieces meet at the key frames, so the motion has no jumps. With amplitude 20,
    // progress 0.125 gives -10, 0.25 gives -20, 0.5 gives 0, 0.75 gives 20 and 1 gives 0.
    if (progress < kKeyLeft)
        return -amplitude * progress / kKeyLeft;
    if (progress < kKeyRight)
        return -amplitude + 2 * amplitude * (progress - kKeyLeft) / (kKeyRight - kKeyLeft);
    return amplitude * (1.0 - progress) / (1.0 - kKeyRight);
}

} // namespace

bool WindowEffects::canMoveWindows()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void WindowEffects::shakeWithDuration(QWidget* window, double duration, int numberOfShakes,
    double vigourOfShake, std::function<void()> completion)
{
    shake(window, duration, numberOfShakes, vigourOfShake, canMoveWindows(), std::move(completion));
}

void WindowEffects::shakeContentWithDuration(QWidget* window, double duration, int numberOfShakes,
    double vigourOfShake, std::function<void()> completion)
{
    shake(window, duration, numberOfShakes, vigourOfShake, false, std::move(completion));
}

void WindowEffects::shake(QWidget* window, double duration, int numberOfShakes, double vigourOfShake,
    bool moveWindow, std::function<void()> completion)
{
    const int shakes = std::clamp(numberOfShakes, 0, kMaxShakes);
    const double seconds = std::clamp(duration, 0.0, kMaxDuration);
    // A child widget may be passed; its top-level window is the one shaken.
    if (window)
        window = window->window();
    // With nothing to shake the completion still runs, but directly, before this call returns.
    if (!window || shakes == 0 || seconds <= 0.0) {
        if (completion)
            completion();
        return;
    }
    const QPoint start = window->pos();
    const double amplitude = vigourOfShake * window->frameGeometry().width();

    // Where the window cannot move, a picture of its content moves over it.
    QPointer<QLabel> cover;
    if (!moveWindow) {
        // The picture is taken before the cover exists, so it does not contain the cover.
        const QPixmap picture = window->grab();
        cover = new QLabel(window);
        cover->setAutoFillBackground(true);
        cover->setPalette(window->palette());
        cover->setPixmap(picture);
        cover->setGeometry(window->rect());
        cover->show();
        cover->raise();
    }

    // The window owns the animation. If the window is destroyed during the shake, the animation
    // goes with it and the completion does not run.
    auto* animation = new QVariantAnimation(window);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    // This is the time of one loop: 0.5 seconds with 4 shakes runs for 2 seconds. Durations that
    // round to 0 ms are raised to 1.
    animation->setDuration(std::max(1, int(std::lround(seconds * 1000))));
    animation->setLoopCount(shakes);
    QPointer<QWidget> target(window);
    QObject::connect(animation, &QVariantAnimation::valueChanged, window, [=](const QVariant& value) {
        const int dx = int(std::lround(offsetAt(value.toDouble(), amplitude)));
        if (moveWindow && target)
            target->move(start + QPoint(dx, 0));
        else if (cover)
            cover->move(dx, 0);
    });
    QObject::connect(animation, &QVariantAnimation::finished, window, [=] {
        if (target && moveWindow)
            target->move(start);
        if (cover)
            cover->deleteLater();
        if (completion)
            completion();
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
