// The clickable view: a press reaches the target's action while the target
// lives; a missing target leaves the binding as it was.

#include "libplay/VidGridLayer/YROpenGLView.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>

#include <memory>

namespace {

void press(YROpenGLView& view)
{
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
        Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &event);
}

TEST(YROpenGLView, PressGoesToTheLivingTargetOnly)
{
    YROpenGLView view;
    int presses = 0;
    auto target = std::make_unique<QObject>();
    view.setTarget(target.get(), [&](QObject* t, QMouseEvent*) {
        EXPECT_EQ(t, target.get());
        ++presses;
    });
    view.setTarget(nullptr, [&](QObject*, QMouseEvent*) { presses += 100; });
    press(view);
    EXPECT_EQ(presses, 1) << "a missing target changed nothing";
    target.reset();
    press(view);
    EXPECT_EQ(presses, 1) << "no action once the target is gone";
}

} // namespace
