#pragma once

// The window shared by the detection-area and privacy-mask editors: a channel's live
// picture (an AVPLAYLayer) with an editing overlay laid over it, a side panel and a row
// of buttons, as a window-modal dialog. It draws from a port the live view's grid
// already runs: when it first appears it posts the render notice to attach, and every
// way its window ends (Done, Cancel, Escape, the close button, its destruction) posts
// the detach once. None of the editors talks to a device. Main thread only.

#include "liveview/VideoViewProtocol.h"

#include <QDialog>

#include <cstdint>

class AVPLAYLayer;
class QBoxLayout;
class QHBoxLayout;
class QVBoxLayout;

class LivePictureDialog : public QDialog, public VideoViewProtocol {
    Q_OBJECT
public:
    // The picture's size when the window opens.
    static constexpr int kPictureWidth = 640;
    static constexpr int kPictureHeight = 360;

    LivePictureDialog(const QString& nibName, std::int64_t channelId, QWidget* parent = nullptr);
    ~LivePictureDialog() override;

    QString nibName() const { return m_nibName; }
    std::int64_t channelId() const { return m_channelId; }

    // VideoViewProtocol: the live view binds the picture to its port and asks for redraws.
    void setPort(int port) override;
    int port() const override { return m_port; }
    void render() override;
    void clear() override;
    int curChannelId() const override { return int(m_channelId); }
    int streamType() const override { return m_streamType; }
    void setStreamType(int streamType) override { m_streamType = streamType; }
    bool isListen() const override { return false; }

    // The picture, bound to no port until the live view attaches the editor.
    AVPLAYLayer* pictureLayer() const { return m_layer; }
    // Whether the attach was posted and the detach not yet.
    bool isAttached() const { return m_attached; }

    // Ends the window; posts the detach first.
    void done(int result) override;
    // Room for the picture at its opening size.
    QSize sizeHint() const override;

protected:
    // Lays `overlay` over the picture, covering it at every size.
    void setOverlay(QWidget* overlay);
    QVBoxLayout* sidePanel() const { return m_sidePanel; }
    QHBoxLayout* buttonRow() const { return m_buttonRow; }

    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Posts the attach notice.
    void windowDidLoad();
    // Posts the detach notice when the attach was posted and the detach was not yet.
    void detachOnce();

private:
    void postRenderNotice(bool attach);

    const QString m_nibName;
    const std::int64_t m_channelId;
    int m_streamType = 0;
    int m_port;
    bool m_attached = false;
    AVPLAYLayer* m_layer = nullptr;
    QWidget* m_overlay = nullptr;
    QVBoxLayout* m_sidePanel = nullptr;
    QHBoxLayout* m_buttonRow = nullptr;
};
