#pragma once

// A plain view that is both the source of drags and a drop target, with the
// decisions left to its DragViewDelegate: what a drag out of it carries, and
// whether a drag over it may drop. A drop itself does nothing here; the source's
// end of the drag carries it out. One drag per button press. Main thread.

#include <QWidget>

#include <memory>

class DragViewDelegate;
class QDrag;

class DragView : public QWidget {
    Q_OBJECT
public:
    explicit DragView(QWidget* parent = nullptr);

    // Not owned; the owner clears it before it goes away.
    DragViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(DragViewDelegate* delegate) { m_delegate = delegate; }
    // A drag may start (set by a button press, cleared by its release and by the drag).
    bool beginDrag() const { return m_beginDrag; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    // Runs the drag and returns the operation that ended it (a copy, or none).
    // Blocks in the drag's own event loop; tests replace it.
    virtual Qt::DropAction execDrag(QDrag& drag);

private:
    void validate(QDragMoveEvent* event);

    DragViewDelegate* m_delegate = nullptr;
    bool m_beginDrag = false;
};
