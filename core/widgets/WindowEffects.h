#pragma once

// Shaking a window (the login panel after a failed login): the window moves left
// and right by vigour x its width, `numberOfShakes` times, each shake lasting
// `duration` seconds, and ends where it started; `completion` then runs on the
// main thread. Where the window system does not let a program move its windows,
// the window's content shakes inside the window instead. Main thread.

#include <functional>

class QWidget;

class WindowEffects {
public:
    static void shakeWithDuration(QWidget* window, double duration, int numberOfShakes, double vigourOfShake,
        std::function<void()> completion);

    // The content shake alone: a picture of the window's content moves over it while
    // the window stays put (what shakeWithDuration does where windows cannot move).
    static void shakeContentWithDuration(QWidget* window, double duration, int numberOfShakes,
        double vigourOfShake, std::function<void()> completion);

    // false where the window system places windows itself (Wayland).
    static bool canMoveWindows();

private:
    static void shake(QWidget* window, double duration, int numberOfShakes, double vigourOfShake,
        bool moveWindow, std::function<void()> completion);
};
