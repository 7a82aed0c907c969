#pragma once

// Names and user-info keys of the notifications between the grids, their cells,
// the screens that own them and the settings' area editors, spelled as every
// side expects them (the misspellings included).

#include <QString>

namespace LiveViewNotifications {

// Posted by a cell after a toolbar action, object the cell.
inline const QString kVideoViewToolbarButtonStateChange
    = QStringLiteral("videoViewToolbarButtonStateChangeNotification");
inline const QString kVideoViewToolbarButtonState = QStringLiteral("videoViewToolbarButtonState");
inline const QString kVideoViewToolbarCommand = QStringLiteral("videoViewToolbarCommand");

// Posted by the area editors to draw from (YES) or stop drawing from (NO) a grid's port.
// "render obj" holds a VideoViewProtocol* (QVariant::fromValue).
inline const QString kRegistedRender = QStringLiteral("registed render notification");
inline const QString kRegistOrUnrigist = QStringLiteral("regist or unrigist");
inline const QString kRenderObj = QStringLiteral("render obj");

// Handed to the grid's owner when a cell's stream type changed.
inline const QString kWindowStreamTypeDidChange = QStringLiteral("window stream type did change");
inline const QString kWndStreamType = QStringLiteral("WND_STREAM_TYPE");
inline const QString kPort = QStringLiteral("port");

} // namespace LiveViewNotifications
