#pragma once

// What the live view keeps of one thing it can show on a cell: a channel (its
// own preview, or as a member of a polling group) or a polling group. The cell
// it is on, whether it is meant to be on show, and whether it is to start as
// soon as its channel reports online. The cell and the flag are archived in the
// "previewMap" user default. Main thread.

#include <QByteArray>
#include <QString>

#include <memory>

class PreviewObjState {
public:
    // The archived values' keys.
    static const QString kViewIdKey;
    static const QString kIsPlayKey;

    virtual ~PreviewObjState() = default;

    // The class name it is archived under.
    virtual QString className() const = 0;

    bool isPlay() const { return play; }
    bool isAutoPlay() const { return autoPlay; }
    // Not on show: on no cell, not playing.
    void setNotOnShow()
    {
        viewId = -1;
        play = false;
    }

    // The class name with the cell and the play flag.
    QByteArray archivedData() const;
    // A fresh state of the archived class with the archived cell and play flag,
    // or nullptr for bytes that are no archived ChannelState or PollingState.
    static std::shared_ptr<PreviewObjState> unarchive(const QByteArray& data);

    int viewId = -1; // the cell that shows it; -1 for none
    bool play = false; // meant to be on show
    bool autoPlay = false; // start when the channel reports online
};
