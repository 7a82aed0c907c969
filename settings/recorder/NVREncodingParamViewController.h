#pragma once

// The recorder's encoding pane: the main and the sub stream of the channel chosen in the
// pane's channel pop-up, each with resolution, bit rate, frame rate and, on an XML-only
// recorder ("QR2260XC"), GOP. It keeps the camera pane's controls and replaces its
// reading and writing: NVR_CFG_STREAM_PARAM (current values, on some recorders the
// resolutions as XML pairs) and NVR_CFG_STREAM_ABILITY (resolutions with their maxima as
// JSON) per stream, NVR_CFG_STREAM_PARAM with an NvrVideoParam per stream to save.
//
// A stream whose last read failed or was refused shows disabled and is not written;
// with neither stream read the fetch fails (alert, Save refused). A value no pop-up item
// carries shows no selection and is written back as read unless the operator picks an
// item. A write the recorder refuses with -12 shows the stream's "not supported" line;
// any other failed write alerts once per save. Main thread; the device I/O runs on the
// global queue through the pane base.

#include "settings/camera/EncodingParamViewController.h"
#include "settings/recorder/NVRStreamInfo.h"

#include <array>

class NVREncodingParamViewController : public EncodingParamViewController {
    Q_OBJECT
public:
    // The recorder whose encoding is read from its stream reply alone.
    static constexpr const char* kXmlOnlyModel = "QR2260XC";
    // The GOP pop-ups of an XML-only recorder: "10" .. "100".
    static constexpr int kGopFirst = 10;
    static constexpr int kGopLast = 100;
    // A write's result that says the stream cannot be set.
    static constexpr int kNotSupported = -12;

    explicit NVREncodingParamViewController(const QString& nibName = QString(), QWidget* parent = nullptr);

    QString description() const override; // "EncodingParam_VideoEncode"
    void fetch() override;
    void push() override;
    void resolutionChanged(int stream) override;

    // The record Save writes for `stream` from the pop-ups and the values last read.
    NvrVideoParam fillStreamParam(int channel, int stream) const;

    const NVRStreamInfo& nvrStreamInfo(int stream) const { return m_streams[std::size_t(stream)]; }
    bool bOnlyGetXml() const { return m_onlyGetXml; }
    // Whether the stream's last read succeeded (only such a stream is written).
    bool streamRead(int stream) const { return m_streamRead[std::size_t(stream)]; }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    struct Fetched;
    void cleanResult();
    void gopDisplay();
    void streamEnable(bool enable, int stream);
    void showStream(int stream);
    void updateResolution(int stream);
    void updateBitRate(int stream);
    void updateFrameRate(int stream);
    void updateGop(int stream);
    // Fills the frame-rate pop-up with "1" .. the maximum of the selected resolution and
    // selects the current rate.
    void fillFrameRate(int stream);
    void showFetched(const Fetched& fetched);

    std::array<NVRStreamInfo, kStreams> m_streams {};
    std::array<bool, kStreams> m_streamRead {};
    bool m_onlyGetXml = false;
    bool m_jsonFormat = false;
    int m_fetchedChannel = 0;
};
