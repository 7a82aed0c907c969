/*
 * Adds the two buttons to the row the base dialog provides and routes their clicks. Both ways out
 * pass the same result code, so that code does not tell the owner which was chosen; only whether
 * preDone() ran differs.
 */
#include "settings/camera/editors/DetectionAreasEditWindowController.h"

#include "platform/foundation/Localization.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace {
constexpr int kEnded = 1;
} // namespace

DetectionAreasEditWindowController::DetectionAreasEditWindowController(
    const QString& nibName, std::int64_t channelId, QWidget* parent)
    : LivePictureDialog(nibName, channelId, parent)
{
    setWindowTitle(KOVLocalizedString(QStringLiteral("DetectionArea_Title")));
    m_cancelButton = new QPushButton(KOVLocalizedString(QStringLiteral("Cancel")), this);
    m_doneButton = new QPushButton(KOVLocalizedString(QStringLiteral("Done")), this);
    m_doneButton->setDefault(true);
    buttonRow()->addWidget(m_cancelButton);
    buttonRow()->addWidget(m_doneButton);
    connect(m_doneButton, &QPushButton::clicked, this, [this] { doneAction(); });
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { cancelAction(); });
}

void DetectionAreasEditWindowController::doneAction()
{
    // Detaches before the record is written; the second detachOnce() inside done() then finds
    // nothing left to post.
    detachOnce();
    preDone();
    done(kEnded);
}

void DetectionAreasEditWindowController::cancelAction() { done(kEnded); }
