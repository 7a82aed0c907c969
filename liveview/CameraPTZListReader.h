#pragma once

// The camera's preset and cruise-map list reader, registered as
// "PTZCruiseViewController" until the camera's PTZ cruise pane takes that name:
// the cruise-map list (NET_CFG_CRUISE_MAP_LIST), then the preset list
// (NET_CFG_PRESET_POINT_LIST). Main thread.

#include "liveview/PTZListReaderPane.h"

class CameraPTZListReader : public PTZListReaderPane {
    Q_OBJECT
public:
    explicit CameraPTZListReader(const QString& nibName = QString(), QWidget* parent = nullptr);

    QString description() const override;

protected:
    ListRead listRead() const override;
};
