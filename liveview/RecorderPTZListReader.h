#pragma once

// A recorder channel's preset and cruise-map list reader, registered as
// "NVRPTZCruiseViewController" until the recorder's PTZ cruise pane takes that name:
// the preset list (NVR_CFG_PRESET_POINT_LIST), then the cruise-map list
// (NVR_CFG_CRUISE_MAP_LIST), each asked for the channel's index and answered as flat
// XML ("result", "pointNum", "point0" ..) in a reply of NVR_CFG_REPLY_LEN bytes. A
// reply that is not readable XML, or whose "result" is not 0, fails the read.
// Main thread.

#include "liveview/PTZListReaderPane.h"

#include <QHash>

class RecorderPTZListReader : public PTZListReaderPane {
    Q_OBJECT
public:
    explicit RecorderPTZListReader(const QString& nibName = QString(), QWidget* parent = nullptr);

    // Fills the record of the list code from a parsed reply; false when its "result" is
    // not 0 (a reply without one counts as 0). Names past the record's slots are
    // dropped; a name that does not fit its slot, or is not ASCII, stays empty.
    static bool fillPresets(PresetPointList& list, const QHash<QString, QString>& reply);
    static bool fillCruiseMaps(CruiseMapList& list, const QHash<QString, QString>& reply);

    QString description() const override;

protected:
    ListRead listRead() const override;
};
