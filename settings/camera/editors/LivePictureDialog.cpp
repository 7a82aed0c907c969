/*
 * Builds the dialog's layout and ties the picture's use of a port to the time the window is shown.
 * The first show posts the attach notice carrying this object, and the receiver can then bind the
 * picture through setPort(). m_attached pairs the notices: detachOnce() may be called from several
 * places, yet posts one detach for each attach.
 */
#include "settings/camera/editors/LivePictureDialog.h"

#include "liveview/LiveViewNotifications.h"

#include "libplay/AVPlay.h"
#include "libplay/VidGridLayer/AVPLAYLayer.h"
#include "platform/foundation/NotificationCenter.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

LivePictureDialog::LivePictureDialog(const QString& nibName, std::int64_t channelId, QWidget* parent)
    : QDialog(parent)
    , m_nibName(nibName)
    , m_channelId(channelId)
    , m_port(AVPLAY_NO_PORT)
{
    setObjectName(nibName);
    setWindowModality(Qt::WindowModal);
    auto* outer = new QVBoxLayout(this);
    auto* content = new QHBoxLayout();
    m_layer = new AVPLAYLayer(this);
    // The minimum is half the opening size so that the user can shrink the window; sizeHint() adds
    // the missing 320 x 180 back.
    m_layer->setMinimumSize(kPictureWidth / 2, kPictureHeight / 2);
    m_layer->resize(kPictureWidth, kPictureHeight);
    m_layer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The overlay is in no layout, so eventFilter() has to follow the picture's size for it.
    m_layer->installEventFilter(this);
    content->addWidget(m_layer, 1);
    m_sidePanel = new QVBoxLayout();
    content->addLayout(m_sidePanel);
    outer->addLayout(content, 1);
    m_buttonRow = new QHBoxLayout();
    m_buttonRow->addStretch(1);
    outer->addLayout(m_buttonRow);
}

// Subclass parts are already gone here, so protocol calls made during the notice reach this
// class's versions. The picture still exists, as child widgets are deleted later, in QWidget's
// destructor.
LivePictureDialog::~LivePictureDialog()
{
    // Destroyed while still drawing from a port: the grid must not keep it.
    detachOnce();
}

void LivePictureDialog::setPort(int port)
{
    m_port = port;
    m_layer->setPort(port);
}

void LivePictureDialog::render() { m_layer->update(); }

void LivePictureDialog::clear() { m_layer->clear(); }

void LivePictureDialog::done(int result)
{
    detachOnce();
    QDialog::done(result);
}

QSize LivePictureDialog::sizeHint() const
{
    // The layout knows the picture only by its minimum size: the rest of the opening size is added.
    const QSize extra(std::max(0, kPictureWidth - m_layer->minimumWidth()),
        std::max(0, kPictureHeight - m_layer->minimumHeight()));
    return QDialog::sizeHint() + extra;
}

void LivePictureDialog::setOverlay(QWidget* overlay)
{
    m_overlay = overlay;
    // Reparenting hands ownership to the picture and hides the widget, which is why show() must
    // follow.
    overlay->setParent(m_layer);
    overlay->setGeometry(m_layer->rect());
    overlay->show();
}

void LivePictureDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance on restoring a minimised
    // window, and must not attach again.
    if (!event->spontaneous() && !m_attached)
        windowDidLoad();
}

bool LivePictureDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_layer && event->type() == QEvent::Resize && m_overlay)
        m_overlay->setGeometry(m_layer->rect());
    return QDialog::eventFilter(watched, event);
}

void LivePictureDialog::windowDidLoad()
{
    m_attached = true;
    postRenderNotice(true);
}

void LivePictureDialog::detachOnce()
{
    if (!m_attached)
        return;
    // Cleared before posting, so a call that comes back here during the notice posts nothing more.
    m_attached = false;
    postRenderNotice(false);
}

void LivePictureDialog::postRenderNotice(bool attach)
{
    using namespace LiveViewNotifications;
    // The cast fixes the pointer type stored in the variant: a receiver has to take it out as
    // VideoViewProtocol*, not as a dialog.
    auto* render = static_cast<VideoViewProtocol*>(this);
    NotificationCenter::defaultCenter().post(kRegistedRender, render,
        { { kRenderObj, QVariant::fromValue(render) }, { kRegistOrUnrigist, attach } });
}
