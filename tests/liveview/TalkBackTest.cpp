// Talk-back through the cells over simulated cameras: switched off the main
// thread with the button disabled until the answer, refused with an alert,
// microphone audio reaching only the talking camera, one talking cell per
// grid, and the camera's channel closed when another cell takes the talk or
// the talking cell is emptied.

#include "tests/liveview/LiveViewSimulatorFixture.h"

#include "liveview/VideoViewStateFlag.h"

#include "core/widgets/YRButton.h"
#include "libplay/AudioGrabber/AudioGrabber.h"
#include "platform/foundation/Localization.h"
#include "sdk/src/protocol/WireFormat.h"

#include <thread>

using namespace lvtest;
using kov::wire::Operation;

namespace {

// A microphone the test speaks into, from a thread of its own.
class SyntheticMicrophone : public AudioCaptureSource {
public:
    bool open(const AQCallbackStruct&, Sink sink) override
    {
        m_sink = std::move(sink);
        return true;
    }
    bool start() override { return m_running = true; }
    void pause() override { m_running = false; }
    void stop() override { m_running = false; }
    void close() override { }
    void speak(int blocks)
    {
        std::thread([this, blocks] {
            const QByteArray pcm(960, '\x11');
            for (int i = 0; i < blocks && m_running; ++i)
                m_sink(pcm.constData(), int(pcm.size()));
        }).join();
    }

private:
    Sink m_sink;
    std::atomic<bool> m_running { false };
};

class TalkBack : public LiveViewSimulatorFixture {
protected:
    void SetUp() override
    {
        LiveViewSimulatorFixture::SetUp();
        auto source = std::make_unique<SyntheticMicrophone>();
        microphone = source.get();
        grabber = std::make_unique<AudioGrabber>(std::move(source));
        ASSERT_TRUE(grabber->start());
    }
    void TearDown() override
    {
        grabber.reset();
        LiveViewSimulatorFixture::TearDown();
    }
    MultyVideoViewsManager& talkingGrid()
    {
        MultyVideoViewsManager& grid = liveGridOnGateway(4);
        for (int id = 0; id < grid.cellCount(); ++id)
            grabber->addObserver(grid.cell(id));
        EXPECT_TRUE(play(grid, 0, door));
        EXPECT_TRUE(play(grid, 1, yard));
        return grid;
    }
    // Every talk block queued so far has reached the gateway.
    void drainTalk()
    {
        ASSERT_TRUE(
            kovtest::waitUntil([&] { return environment->environment().talkBack().pendingBlocks() == 0; }));
    }
    bool isOpen(const std::shared_ptr<CDevice>& device)
    {
        return environment->environment().talkBack().isOpen(device->uniqueId);
    }

    SyntheticMicrophone* microphone = nullptr;
    std::unique_ptr<AudioGrabber> grabber;
    ToolbarNotices notices;
};

} // namespace

TEST_F(TalkBack, ARefusedTalkShowsTheAlertAndEndsWithTalkOff)
{
    MultyVideoViewsManager& grid = talkingGrid();
    sim(kDoor).setFailure(Operation::OpenTalk, NET_RET_FAILED);
    VideoViewController* c = grid.cell(0);
    c->talkButton()->click();
    EXPECT_FALSE(c->talkButton()->isEnabled()) << "until the camera answers";
    EXPECT_TRUE(notices.notices.empty());
    ASSERT_TRUE(kovtest::waitUntil([&] { return !notices.notices.empty(); }));
    EXPECT_EQ(alerts,
        std::vector<QString> { KOVLocalizedString(QStringLiteral("open intercom function failure")) });
    ASSERT_EQ(notices.notices.size(), 1u);
    EXPECT_EQ(notices.notices[0].sender, c);
    EXPECT_EQ(notices.notices[0].state, 0);
    EXPECT_EQ(notices.notices[0].command, 4);
    EXPECT_FALSE(c->talkButton()->isChecked());
    EXPECT_TRUE(c->talkButton()->isEnabled());
    EXPECT_FALSE(c->isTalkable());
    EXPECT_FALSE(isOpen(door));
}

// The camera answers after a second; the window goes on meanwhile.
TEST_F(TalkBack, ASlowAnswerKeepsTheButtonDisabledAndNeverBlocksTheWindow)
{
    MultyVideoViewsManager& grid = talkingGrid();
    sim(kDoor).setDelay(Operation::OpenTalk, std::chrono::milliseconds(1000));
    VideoViewController* c = grid.cell(0);
    c->talkButton()->click();
    int turns = 0;
    ASSERT_TRUE(kovtest::waitUntil([&] {
        ++turns;
        return !notices.notices.empty();
    }));
    EXPECT_GT(turns, 20) << "the event loop kept running while the camera took its time";
    EXPECT_EQ(notices.notices.back().state, 1);
    EXPECT_TRUE(c->isTalkable());
    EXPECT_TRUE(c->talkButton()->isEnabled());
    EXPECT_TRUE(alerts.empty());
}

// The door answers its open after its cell took the yard: the yard's cell does not talk, and the
// door's channel, opened for nobody, is closed again.
TEST_F(TalkBack, AnOpenAnsweredAfterTheCellMovedOnIsClosedAgain)
{
    MultyVideoViewsManager& grid = talkingGrid();
    sim(kDoor).setDelay(Operation::OpenTalk, std::chrono::milliseconds(300));
    grid.cell(0)->talkButton()->click();
    grid.setViewGroupChannel(0, nullptr, channelOf(yard));
    grid.setViewState(0, VideoStatePlaying);
    // A close of the yard queued behind the door's open: its answer comes after the door's.
    bool answered = false;
    QObject context;
    environment->environment().talkBack().switchTalking(
        false, yard->copy(), 0, &context, [&](bool) { answered = true; });
    ASSERT_TRUE(kovtest::waitUntil([&] { return answered; }));

    EXPECT_FALSE(grid.cell(0)->isTalkable());
    EXPECT_FALSE(grid.cell(0)->talkButton()->isChecked());
    EXPECT_TRUE(grid.cell(0)->talkButton()->isEnabled());
    EXPECT_FALSE(isOpen(door));
    EXPECT_FALSE(isOpen(yard));
    EXPECT_TRUE(alerts.empty());
}

TEST_F(TalkBack, MicrophoneAudioReachesOnlyTheTalkingCamera)
{
    MultyVideoViewsManager& grid = talkingGrid();
    microphone->speak(5);
    drainTalk();
    EXPECT_EQ(sim(kDoor).talkBytes(), 0u) << "nobody talks yet";

    grid.cell(0)->talkButton()->click();
    ASSERT_TRUE(kovtest::waitUntil([&] { return grid.cell(0)->isTalkable(); }));
    EXPECT_TRUE(isOpen(door));
    microphone->speak(5);
    drainTalk();
    ASSERT_TRUE(kovtest::waitUntil([&] { return sim(kDoor).talkBytes() == 5 * 960u; }));
    EXPECT_EQ(sim(kYard).talkBytes(), 0u);

    // The yard takes the talk: the door's cell stops and its channel is closed.
    grid.cell(1)->talkButton()->click();
    ASSERT_TRUE(kovtest::waitUntil([&] { return grid.cell(1)->isTalkable(); }));
    EXPECT_FALSE(grid.cell(0)->isTalkable());
    EXPECT_FALSE(grid.cell(0)->talkButton()->isChecked());
    EXPECT_FALSE(isOpen(door));
    microphone->speak(3);
    drainTalk();
    ASSERT_TRUE(kovtest::waitUntil([&] { return sim(kYard).talkBytes() == 3 * 960u; }));
    EXPECT_EQ(sim(kDoor).talkBytes(), 5 * 960u);

    // Moving the talking channel carries its talk on; emptying its cell closes it.
    grid.setViewGroupChannel(2, nullptr, channelOf(yard));
    grid.setViewState(2, VideoStatePlaying);
    EXPECT_TRUE(grid.cell(2)->isTalkable());
    EXPECT_FALSE(grid.cell(1)->isTalkable());
    EXPECT_TRUE(isOpen(yard));
    grid.setViewGroupChannel(2, nullptr, nullptr);
    EXPECT_FALSE(isOpen(yard));
    EXPECT_EQ(grid.savedViewState(channelOf(yard)->uniqueId), 0);
    microphone->speak(2);
    drainTalk();
    EXPECT_EQ(sim(kYard).talkBytes(), 3 * 960u);

    // Placed again later, the channel starts without talk.
    grid.setViewGroupChannel(3, nullptr, channelOf(yard));
    grid.setViewState(3, VideoStatePlaying);
    EXPECT_FALSE(grid.cell(3)->isTalkable());
}

// A talk bit saved with a channel whose camera closed its channel meanwhile does not turn talk on.
TEST_F(TalkBack, ASavedTalkBitNeedsAnOpenChannel)
{
    MultyVideoViewsManager& grid = talkingGrid();
    grid.cell(0)->talkButton()->click();
    ASSERT_TRUE(kovtest::waitUntil([&] { return grid.cell(0)->isTalkable(); }));
    // The door is displaced by the yard; its talk ends with it.
    grid.setViewGroupChannel(0, nullptr, channelOf(yard));
    EXPECT_FALSE(isOpen(door));
    EXPECT_TRUE(grid.savedViewState(channelOf(door)->uniqueId) & VideoViewStateTalk);
    grid.setViewGroupChannel(2, nullptr, channelOf(door));
    grid.setViewState(2, VideoStatePlaying);
    EXPECT_FALSE(grid.cell(2)->isTalkable());
    microphone->speak(2);
    drainTalk();
    EXPECT_EQ(sim(kDoor).talkBytes(), 0u);
}
