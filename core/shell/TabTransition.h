#pragma once

// A tab switch's cross-fade in progress: a picture of the tab that was left
// fades out over the new one. Ending it (destruction) removes the picture; the
// shell then releases the tab that was left, by its rule. Main thread.

#include <QLabel>
#include <QPointer>
#include <QVariantAnimation>

#include <chrono>

class TabTransition {
public:
    TabTransition() = default;
    ~TabTransition()
    {
        if (animation) {
            animation->stop();
            delete animation.data();
        }
        delete overlay.data();
    }
    TabTransition(const TabTransition&) = delete;
    TabTransition& operator=(const TabTransition&) = delete;

    int fromTag = -1;
    std::chrono::milliseconds duration { 0 };
    QPointer<QLabel> overlay;
    QPointer<QVariantAnimation> animation;
};
