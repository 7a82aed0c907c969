#pragma once

// The camera's video encoding pane: the main and the sub stream, each with four stored
// encoding configurations (index 0..3) of which one is active; the pane shows the active
// one of each stream, lets the operator pick another and change its resolution, bit
// rate, frame rate, GOP and rate control, and writes both back with the active index
// (NET_CFG_MAIN/SUB_STREAM_PARAM and _TYPE), and the night-vision switch
// (NET_CFG_NIGHT_VISION) where the camera has it. The pop-ups offer what
// EncodingOptionLists gives for the camera's StreamInfo (NET_CFG_STREAM_INFO).
//
// Save writes only what a fetch read: nothing before a successful fetch, no stream
// configuration whose read failed, no night vision whose last read failed. The
// recorder's encoding pane derives from it and overrides the virtual members. Main
// thread; the device I/O runs on the global queue through the pane base.

#include "admin/SettingViewController.h"
#include "sdk/include/TarvexNetSDK.h"
#include "settings/camera/EncodingOptionLists.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>

#include <array>
#include <optional>

class EncodingParamViewController : public SettingViewController {
    Q_OBJECT
public:
    static constexpr int kStreams = EncodingOptionLists::kStreams;
    static constexpr int kConfigurations = VIDEO_STREAM_CONFIG_COUNT;
    // Rate-control tags (VideoStreamParam::isVBR).
    static constexpr int kConstantBitRate = 0;
    static constexpr int kVariableBitRate = 1;
    static constexpr int kLowBitRate = 2;
    // The size of the XML reply buffers of codes 36 and 37.
    static constexpr int kReplySize = NET_CFG_XML_LEN;
    // The scratch buffer of code 40's first slot, which the pane never reads.
    static constexpr int kStreamInfoScratch = 1520;

    explicit EncodingParamViewController(const QString& nibName = QString(), QWidget* parent = nullptr);

    QString description() const override; // "EncodingParam_VideoEncode"
    std::uint64_t option() const override; // Refresh and Save
    void fetch() override;
    void push() override;

    // The record of stream `stream` as its pop-ups show it, a pop-up that shows nothing
    // giving the active configuration's value as read; every field 0 when the
    // configuration pop-up shows no index 0..3.
    VideoStreamParam encoderArgsFromUI(int stream) const;
    // Reads the XML reply of code 36/37 (at most `size` bytes, to the first NUL):
    // nothing when it does not parse or its "result" is not 0.
    static std::optional<VideoStreamListParamExt> getStreamListParamExt(
        const char* reply, std::size_t size, int stream);

    // ---- Actions (by stream index)
    void selectVideoStreamType(int stream);
    void vbrChanged(int stream);
    virtual void resolutionChanged(int stream);
    void nightVisionAction();

    // ---- Records: storing one refreshes the controls
    const StreamInfo& streamInfo() const { return m_streamInfo; }
    void setStreamInfo(const StreamInfo& info);
    const VideoStreamListParam& videoStreamListParam() const { return m_lists[0]; }
    const VideoStreamListParam& videoSubStreamListParam() const { return m_lists[1]; }
    virtual void setVideoStreamListParam(const VideoStreamListParam& list);
    virtual void setVideoSubStreamListParam(const VideoStreamListParam& list);
    const VideoStreamListExt& videoStreamListExt() const { return m_exts[0]; }
    const VideoStreamListExt& videoSubStreamListExt() const { return m_exts[1]; }
    void setVideoStreamListExt(const VideoStreamListExt& ext);
    void setVideoSubStreamListExt(const VideoStreamListExt& ext);
    // The active configuration of each stream, as read (and as written back).
    int ipcStreamType(int stream) const { return m_ipcStreamType[std::size_t(stream)]; }

    // ---- Pane state
    bool isLBR1() const { return m_isLBR[0]; }
    bool isLBR2() const { return m_isLBR[1]; }
    // While the pane is shown every assignment runs onVbrChange for its stream.
    void setIsLBR1(bool lbr);
    void setIsLBR2(bool lbr);
    int lbr1() const { return m_lbr[0]; }
    int lbr2() const { return m_lbr[1]; }
    void setLbr1(int ratio) { m_lbr[0] = ratio; }
    void setLbr2(int ratio) { m_lbr[1] = ratio; }
    bool nightVisonEnable() const { return m_nightVisonEnable; }
    void setNightVisonEnable(bool enable);
    // Bound to the enabled state of the configuration pop-ups and of the GOP pop-ups.
    bool videoStreamTypeEnable() const { return m_videoStreamTypeEnable; }
    virtual void setVideoStreamTypeEnable(bool enable);
    bool gopEnable() const { return m_gopEnable; }
    virtual void setGopEnable(bool enable);
    // YES on a recorder: initVBR leaves the rate-control pop-ups alone.
    virtual bool isNVr() const { return m_isNVr; }
    void setIsNVr(bool nvr) { m_isNVr = nvr; }

    // ---- Option lists (EncodingOptionLists for the stored StreamInfo)
    void initStreamUI();
    void initResolution(int stream);
    void initBitRate();
    void initFrameRate(int stream);
    void initSubFrameRateBtnWithStreamInfo(const StreamInfo& info);
    virtual void initVBR();
    // The bit-rate tag to select for a rate read from the camera.
    int bitRate(int stream, int value) const;
    // Empties the pop-up and adds "1" to `rate` without tags; nothing for 0 or less.
    virtual void setControlWithFrameRate(QComboBox* popup, int rate);
    // Empties the pop-up and adds location .. location + length - 1 ("%2d"), each
    // tagged with its value.
    static void setControlWithTaggedRange(QComboBox* popup, int location, int length);

    // ---- Showing
    void updateStreamEncoderArgsUI(int stream);
    void updateStreamEncoderExtArgsUI(int stream);
    // Rebuilds the frame rates for the resolution shown and selects the configuration's
    // rate; none when they lack it (resolutionChanged then takes the highest).
    void onResolutionChanged(int stream);
    void onStreamTypeChanged(int stream);
    void onVbrChange(int stream);
    void hideGop();
    void updateMainStreamUIEnable(int streamType, int model);
    void updateSubStreamUIEnable(int streamType, int model);

    // ---- Controls (n = stream + 1 in their names)
    QComboBox* videoStreamTypeBtn(int stream) const { return m_videoStreamTypeBtn[std::size_t(stream)]; }
    QComboBox* resolutionBtn(int stream) const { return m_resolutionBtn[std::size_t(stream)]; }
    QComboBox* bitRateBtn(int stream) const { return m_bitRateBtn[std::size_t(stream)]; }
    QComboBox* frameRateBtn(int stream) const { return m_frameRateBtn[std::size_t(stream)]; }
    QComboBox* gopBtn(int stream) const { return m_gopBtn[std::size_t(stream)]; }
    QLabel* gopTitle(int stream) const { return m_gopTitle[std::size_t(stream)]; }
    QComboBox* isVBRBtn(int stream) const { return m_isVBRBtn[std::size_t(stream)]; }
    QLabel* vbrTF(int stream) const { return m_vbrTF[std::size_t(stream)]; }
    // The per-stream result lines (the recorder pane writes them).
    QLabel* mainStreamResult() const { return m_streamResult[0]; }
    QLabel* subStreamResult() const { return m_streamResult[1]; }
    QLabel* nightVisionLab() const { return m_nightVisionLab; }
    QCheckBox* nightVisonButton() const { return m_nightVisonButton; }
    // Stores a GOP pop-up and fills it with the GOP range.
    void setGopBtn(int stream, QComboBox* popup);

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear() override;
    virtual void viewWillDisappear();
    void hideEvent(QHideEvent* event) override;
    bool pushNeedsFetch() const override { return true; }

private:
    struct Fetched;
    // The configuration index the stream's pop-up shows; PopUpTags::kNoTag for none.
    int activeConfiguration(int stream) const;
    void setIsLBR(int stream, bool lbr);
    void showFetched(const Fetched& fetched);
    void showNightVision(const Fetched& fetched);
    void enableStreamControls(int stream, bool enable, bool withRateControl);

    StreamInfo m_streamInfo {};
    std::array<VideoStreamListParam, kStreams> m_lists {};
    std::array<VideoStreamListExt, kStreams> m_exts {};
    std::array<int, kStreams> m_ipcStreamType {};
    // Whether the last fetch read each stream's configurations (Save writes only those).
    std::array<bool, kStreams> m_listRead {};
    // Whether the last night-vision read succeeded (Save writes it only then).
    bool m_nightVisionRead = false;
    std::array<bool, kStreams> m_isLBR {};
    std::array<int, kStreams> m_lbr {};
    bool m_nightVisonEnable = false;
    bool m_videoStreamTypeEnable = false;
    bool m_gopEnable = false;
    bool m_isNVr = false;
    bool m_observingLBR = false; // between viewWillAppear and viewWillDisappear

    std::array<QPointer<QComboBox>, kStreams> m_videoStreamTypeBtn, m_resolutionBtn, m_bitRateBtn,
        m_frameRateBtn, m_gopBtn, m_isVBRBtn;
    std::array<QPointer<QLabel>, kStreams> m_gopTitle, m_vbrTF, m_streamResult;
    QPointer<QLabel> m_nightVisionLab;
    QPointer<QCheckBox> m_nightVisonButton;
};
