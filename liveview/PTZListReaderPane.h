#pragma once

// The list-reading part of the PTZ cruise panes: a settings pane with no layout that
// reads a channel's preset and cruise-map lists through the pane's request routine
// (device I/O on the global queue, the answer on the main thread, dropped once the
// pane went) and hands them to its completion. Subclasses say how their device kind
// reads the two records. Main thread.

#include "liveview/PTZListReader.h"

#include "admin/SettingViewController.h"

class PTZListReaderPane : public SettingViewController, public PTZListReader {
    Q_OBJECT
public:
    using SettingViewController::SettingViewController;

    void setChannelInfo(std::shared_ptr<Channel> channel) override;
    void setDevice(std::shared_ptr<CDevice> device) override;
    void setFetchPresetPtsCompleteHandle(Completion completion) override;
    void fetchPresetPointAndCruiseMapList() override;

    // Names of a list record, capped at its slots, each read within its 128 bytes
    // (a slot that holds no ASCII text gives an empty name); a count below 0 gives none.
    static QStringList presetNames(const PresetPointList& list);
    static QStringList cruiseMapNames(const CruiseMapList& list);

    // The two records of one read.
    struct Lists {
        PresetPointList presets {};
        CruiseMapList cruiseMaps {};
    };

protected:
    // Reads both records of the channel (index `channel` on the device) into `lists`,
    // which start zeroed; false at the first failed read. Runs off the main thread, so
    // it is a plain function that knows nothing of the pane.
    using ListRead = bool (*)(DispatchCenter& center, const CDevice& device, int channel, Lists& lists);
    virtual ListRead listRead() const = 0;

private:
    Completion m_completion;
};
