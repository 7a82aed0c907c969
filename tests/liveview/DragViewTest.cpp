// The grid view as a drop target and a drag source: its delegate decides what
// may drop and what a drag carries; one drag per button press.

#include "liveview/DragView.h"
#include "liveview/DragViewDelegate.h"

#include "tests/widgets/WidgetTestSupport.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <gtest/gtest.h>

namespace {

// Logs what the view asks and reports, so a test can compare the number of requests with the drags
// that really ran.
class RecordingDragDelegate : public DragViewDelegate {
public:
    // The count goes up before offer is looked at, so a refused request is counted too. A null
    // result means there is nothing to carry, and the view then runs no drag.
    std::unique_ptr<QMimeData> dragViewDraggingItemsAtPoint(DragView*, const QPoint&) override
    {
        ++asked;
        if (!offer)
            return nullptr;
        auto items = std::make_unique<QMimeData>();
        items->setText(QStringLiteral("cam 1"));
        return items;
    }
    Qt::DropAction dragViewValidateDrop(DragView*, QDragMoveEvent* event) override
    {
        return event->mimeData()->hasText() ? Qt::CopyAction : Qt::IgnoreAction;
    }
    // Keeps the text, not the pointer, so the later check does not depend on the drag object still
    // existing.
    void dragViewDraggingSessionWillBeginAtPoint(DragView*, QDrag* drag, const QPoint&) override
    {
        began.push_back(drag->mimeData()->text());
    }
    void dragViewDraggingSessionEndedAtPointOperation(
        DragView*, QDrag*, const QPoint&, Qt::DropAction op) override
    {
        ended.push_back(op);
    }
    bool offer = true;
    int asked = 0;
    std::vector<QString> began;
    std::vector<Qt::DropAction> ended;
};

// Runs no drag loop: the drag ends at once as a copy.
class TestDragView : public DragView {
public:
    int drags = 0;

protected:
    // Takes the place of the blocking drag loop, which would wait for real mouse input. The fixed
    // result is what the view passes to the delegate's ended call, hence the one Qt::CopyAction
    // expected there.
    Qt::DropAction execDrag(QDrag&) override
    {
        ++drags;
        return Qt::CopyAction;
    }
};

bool accepts(DragView& view, const QMimeData& data)
{
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // The event starts out ignored, so a true result has to come from its handling.
    enter.ignore();
    QApplication::sendEvent(&view, &enter);
    return enter.isAccepted();
}

} // namespace

TEST(DragView, DropsAreWhatItsDelegateAllows)
{
    TestDragView view;
    QMimeData text;
    text.setText(QStringLiteral("cam 2"));
    QMimeData empty;
    EXPECT_FALSE(accepts(view, text)) << "no delegate: no drop";
    RecordingDragDelegate delegate;
    view.setDelegate(&delegate);
    EXPECT_TRUE(accepts(view, text));
    EXPECT_FALSE(accepts(view, empty));
}

TEST(DragView, OneDragPerButtonPress)
{
    TestDragView view;
    view.resize(200, 100);
    RecordingDragDelegate delegate;
    view.setDelegate(&delegate);
    widgettest::press(&view, QPointF(10, 10));
    EXPECT_TRUE(view.beginDrag());
    // Both moves ask the delegate, but the first one uses up the press: asked reaches 2 while
    // drags stays at 1.
    widgettest::move(&view, QPointF(20, 10), true);
    widgettest::move(&view, QPointF(30, 10), true);
    EXPECT_EQ(view.drags, 1);
    EXPECT_EQ(delegate.asked, 2) << "asked on every drag event";
    EXPECT_EQ(delegate.began, std::vector<QString> { QStringLiteral("cam 1") });
    EXPECT_EQ(delegate.ended, std::vector<Qt::DropAction> { Qt::CopyAction });
    widgettest::release(&view, QPointF(30, 10));
    EXPECT_FALSE(view.beginDrag());

    // Nothing to carry: no drag.
    delegate.offer = false;
    // A new press allows a drag again. The refusal leaves drags at 1 and does not use the press
    // up, so beginDrag() is still true.
    widgettest::press(&view, QPointF(10, 10));
    widgettest::move(&view, QPointF(20, 10), true);
    EXPECT_EQ(view.drags, 1);
    EXPECT_TRUE(view.beginDrag()) << "still free for a later drag of this press";
}
