/*
 * Builds a view that shows a screen's name above a short note, with no behaviour of its own.
 */
#include "core/shell/PlaceholderTabController.h"

#include "platform/foundation/Localization.h"

#include <QLabel>
#include <QVBoxLayout>

PlaceholderTabController::PlaceholderTabController(const QString& screenName)
    : m_view(new QWidget)
{
    m_view->setObjectName(QStringLiteral("PlaceholderTab"));
    auto* title = new QLabel(screenName, m_view);
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() * 1.4);
    font.setBold(true);
    title->setFont(font);
    title->setAlignment(Qt::AlignCenter);
    auto* note = new QLabel(KOVLocalizedString(QStringLiteral("MainWindow_Screen_To_Come")), m_view);
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    auto* layout = new QVBoxLayout(m_view);
    // This stretch and the equal one at the end keep both labels at mid-height.
    layout->addStretch(1);
    layout->addWidget(title);
    layout->addWidget(note);
    layout->addStretch(1);
}

// The view starts without a parent; if it was given one that has since deleted it, the pointer is
// null and nothing happens.
PlaceholderTabController::~PlaceholderTabController() { delete m_view.data(); }
