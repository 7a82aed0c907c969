#pragma once

// Helpers of the area editor tests: showing an editor, its picture as the screen shows
// it (the video layer's frame with the overlay drawn over it), and pointer gestures on
// an overlay in Qt's coordinates.

#include "settings/camera/editors/LivePictureDialog.h"

#include "libplay/VidGridLayer/AVPLAYLayer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/widgets/WidgetTestSupport.h"

#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QWindow>

namespace areaedittest {

inline bool showEditor(LivePictureDialog& editor)
{
    editor.show();
    return kovtest::waitUntil([&] { return editor.windowHandle() && editor.windowHandle()->isExposed(); });
}

// The overlay of an editor: the one child of its picture.
inline QWidget* overlayOf(LivePictureDialog& editor)
{
    return editor.pictureLayer()->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
}

// The picture layer's frame with the overlay over it.
inline QImage editorPicture(LivePictureDialog& editor)
{
    QImage image = editor.pictureLayer()->grabFramebuffer().convertToFormat(QImage::Format_ARGB32);
    QPainter painter(&image);
    if (QWidget* overlay = overlayOf(editor))
        overlay->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// A press at `from`, drag events there, halfway and at `to`, and the release at `to`.
inline void dragOn(QWidget* widget, const QPointF& from, const QPointF& to)
{
    widgettest::press(widget, from);
    widgettest::move(widget, from, true);
    widgettest::move(widget, (from + to) / 2, true);
    widgettest::move(widget, to, true);
    widgettest::release(widget, to);
}

inline bool isDark(const QColor& c) { return c.red() < 16 && c.green() < 16 && c.blue() < 16; }

} // namespace areaedittest
