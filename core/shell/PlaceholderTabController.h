#pragma once

// The tab of a screen that is not part of this build (local or recorder
// playback): its view names the screen. Main thread.

#include "core/app/TabMVCProtocol.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class PlaceholderTabController : public TabMVCProtocol {
public:
    explicit PlaceholderTabController(const QString& screenName);
    ~PlaceholderTabController() override;

    QWidget* view() override { return m_view.data(); }

private:
    QPointer<QWidget> m_view;
};
