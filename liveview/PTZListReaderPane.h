#pragma once

// The list-reading part of the PTZ cruise panes: a settings pane that reads a
// channel's preset and cruise-map lists through the pane's request routine (device
// I/O on the global queue, the answer on the main thread, dropped once the pane went)
// and hands them to its completion. Made by the live view it loads no layout; in the
// settings sheet, until the full cruise panes come, it shows the two lists read-only
// (Refresh and the tab's selection read them again). Subclasses say how their device
// kind reads the two records. Main thread.

#include "liveview/PTZListReader.h"

#include "admin/SettingViewController.h"

class QListWidget;

class PTZListReaderPane : public SettingViewController, public PTZListReader {
    Q_OBJECT
public:
    using SettingViewController::SettingViewController;

    void setChannelInfo(std::shared_ptr<Channel> channel) override;
    void setDevice(std::shared_ptr<CDevice> device) override;
    void setFetchPresetPtsCompleteHandle(Completion completion) override;
    void fetchPresetPointAndCruiseMapList() override;

    void fetch() override;
    std::uint64_t option() const override { return SVCOptionRefresh; }
    QListWidget* presetList() const { return m_presetList; }
    QListWidget* cruiseMapList() const { return m_cruiseMapList; }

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
    void loadView() override;

    // Reads both records of the channel (index `channel` on the device) into `lists`,
    // which start zeroed; false at the first failed read. Runs off the main thread, so
    // it is a plain function that knows nothing of the pane.
    using ListRead = bool (*)(DispatchCenter& center, const CDevice& device, int channel, Lists& lists);
    virtual ListRead listRead() const = 0;

private:
    void show(bool success, const Lists& lists);

    Completion m_completion;
    QListWidget* m_presetList = nullptr;
    QListWidget* m_cruiseMapList = nullptr;
};
