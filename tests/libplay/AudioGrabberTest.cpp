// Microphone capture: buffers of 960 bytes handed to observers in order, start,
// pause and stop, through a synthetic source on the same path as the SDL one.

#include "libplay/AudioGrabber/AudioGrabber.h"
#include "libplay/AudioGrabber/AudioGrabberProtocol.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Delivers a counting 16-bit pattern in chunks of 100 bytes from its own
// thread, as much as the test allows; silent once pause() or stop() returned.
class SyntheticCaptureSource : public AudioCaptureSource {
public:
    explicit SyntheticCaptureSource(bool available = true)
        : m_available(available)
    {
    }
    // Joins the thread before the members go: destroying a std::thread that is still joinable ends
    // the program.
    ~SyntheticCaptureSource() override { close(); }

    // Counts each call, refused ones included, so opens() tells how often an open was tried. A
    // repeated open replaces format and sink but keeps the thread that already runs. The new
    // thread's first act is to take m_lock, so it cannot look at the sink before open() has
    // returned.
    bool open(const AQCallbackStruct& format, Sink sink) override
    {
        std::lock_guard guard(m_lock);
        ++m_opens;
        if (!m_available)
            return false;
        m_format = format;
        m_sink = std::move(sink);
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
        return true;
    }
    bool start() override
    {
        std::lock_guard guard(m_lock);
        m_running = true;
        m_wake.notify_all();
        return true;
    }
    // Taking the lock waits out a delivery in progress. Calling this from inside the sink would
    // therefore deadlock, since the mutex is not recursive. Allowance not yet used is kept and
    // flows at the next start().
    void pause() override
    {
        std::lock_guard guard(m_lock);
        m_running = false;
    }
    void stop() override { pause(); }
    void close() override
    {
        {
            // The inner scope gives the lock back before the join. The thread needs it to wake
            // from its wait and see m_quit, so joining with it held would hang. Nothing clears
            // m_quit again, so a close is final.
            std::lock_guard guard(m_lock);
            m_quit = true;
            m_wake.notify_all();
        }
        if (m_thread.joinable())
            m_thread.join();
    }

    // Lets `bytes` more bytes through.
    void produce(int bytes)
    {
        std::lock_guard guard(m_lock);
        // Adds to what is left over, and may be called while paused; the bytes then wait for
        // start().
        m_allowance += bytes;
        m_wake.notify_all();
    }
    int produced() const
    {
        std::lock_guard guard(m_lock);
        return m_produced;
    }
    void setAvailable(bool available)
    {
        std::lock_guard guard(m_lock);
        m_available = available;
    }
    int opens() const
    {
        std::lock_guard guard(m_lock);
        return m_opens;
    }
    AQCallbackStruct format() const
    {
        std::lock_guard guard(m_lock);
        return m_format;
    }

private:
    static constexpr int kChunk = 100;

    void run()
    {
        std::unique_lock guard(m_lock);
        for (;;) {
            // The condition is tested under the lock before sleeping, so a notify sent before the
            // thread got here is not lost. m_quit comes first and needs neither running nor
            // allowance, so a paused source can still be closed.
            m_wake.wait(guard, [this] { return m_quit || (m_running && m_allowance > 0); });
            if (m_quit)
                return;
            // An allowance of 960 goes out as nine chunks of 100 bytes and one of 60.
            const int n = std::min(kChunk, m_allowance);
            std::vector<unsigned char> chunk(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i) {
                // Counts on from the bytes already produced, so the pattern runs through chunk
                // borders. Low byte first: bytes 600 and 601 belong to sample 300 (0x012C) and are
                // 0x2C and 0x01.
                const int byte = m_produced + i;
                const auto sample = static_cast<std::uint16_t>(byte / 2);
                chunk[static_cast<std::size_t>(i)]
                    = static_cast<unsigned char>(byte % 2 ? sample >> 8 : sample);
            }
            m_allowance -= n;
            // Raised before the sink runs, but under the same lock, so a produced() call that
            // returns the new total also means the sink has returned for those bytes.
            m_produced += n;
            // Delivered with the lock held: pause() returns only between deliveries.
            m_sink(chunk.data(), n);
        }
    }

    // Guards the format, the sink, the flags and the counters, and stays held through a delivery.
    // It is mutable so that the const getters can lock it.
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::thread m_thread;
    Sink m_sink;
    AQCallbackStruct m_format;
    bool m_available;
    bool m_running = false;
    bool m_quit = false;
    int m_allowance = 0;
    int m_produced = 0;
    int m_opens = 0;
};

struct Received {
    int observer;
    QByteArray pcm;
};

// One log shared by several observers, so its order shows who was served first. The lock lets a
// test poll size() while a delivery adds entries.
class Log {
public:
    void add(int observer, const void* pcm, int length)
    {
        std::lock_guard guard(m_lock);
        // QByteArray copies the bytes here, so an entry stays valid when the caller reuses its
        // buffer.
        m_received.push_back({ observer, QByteArray(static_cast<const char*>(pcm), length) });
    }
    std::vector<Received> received() const
    {
        std::lock_guard guard(m_lock);
        return m_received;
    }
    std::size_t size() const
    {
        std::lock_guard guard(m_lock);
        return m_received.size();
    }

private:
    mutable std::mutex m_lock;
    std::vector<Received> m_received;
};

class LoggingObserver : public AudioGrabberProtocol {
public:
    LoggingObserver(int id, Log& log)
        : m_id(id)
        , m_log(log)
    {
    }
    void audioDataArrived(void* pcm, int length) override { m_log.add(m_id, pcm, length); }

private:
    int m_id;
    Log& m_log;
};

// The counting pattern's bytes from `first` on.
QByteArray pattern(int first, int length)
{
    QByteArray out(length, '\0');
    for (int i = 0; i < length; ++i) {
        const int byte = first + i;
        const auto sample = static_cast<std::uint16_t>(byte / 2);
        out[i] = static_cast<char>(byte % 2 ? sample >> 8 : sample);
    }
    return out;
}

struct GrabberFixture {
    GrabberFixture(bool available = true)
    {
        auto owned = std::make_unique<SyntheticCaptureSource>(available);
        // The raw pointer is taken before ownership moves to the grabber, and may be used only as
        // long as the grabber keeps the source alive.
        source = owned.get();
        grabber = std::make_unique<AudioGrabber>(std::move(owned));
    }
    // Needs a running source with no allowance left over, since older bytes would count towards
    // the target too. On success the bytes have passed through the sink, so tests look at the log
    // without another wait.
    bool produceAndWait(int bytes)
    {
        const int target = source->produced() + bytes;
        source->produce(bytes);
        return kovtest::waitUntil([&] { return source->produced() >= target; });
    }
    SyntheticCaptureSource* source = nullptr;
    std::unique_ptr<AudioGrabber> grabber;
    Log log;
};

} // namespace

TEST(AudioGrabber, CapturesEightKilohertzMonoInBuffersOf960Bytes)
{
    GrabberFixture f;
    // Read without a start(): constructing the grabber must already have opened the source with
    // this format.
    const AQCallbackStruct format = f.source->format();
    EXPECT_EQ(format.mDataFormat.mSampleRate, 8000.0);
    EXPECT_EQ(format.mDataFormat.mChannelsPerFrame, 1u);
    EXPECT_EQ(format.mDataFormat.mBitsPerChannel, 16u);
    EXPECT_EQ(format.mDataFormat.mBytesPerFrame, 2u);
    // 960 bytes are 480 samples of 2 bytes, or 60 ms at 8000 Hz.
    EXPECT_EQ(format.bufferSize, 960u);
}

TEST(AudioGrabber, NothingArrivesBeforeStart)
{
    GrabberFixture f;
    LoggingObserver observer(1, f.log);
    f.grabber->addObserver(&observer);
    // Enough for five whole buffers, so a delivery before start() could not hide in a partly
    // filled one.
    f.source->produce(5000);
    EXPECT_FALSE(
        kovtest::waitUntil([&] { return f.source->produced() > 0; }, std::chrono::milliseconds(100)));
    EXPECT_EQ(f.log.size(), 0u);
    EXPECT_EQ(f.grabber->audioDataIndex(), 0);
    // The observer is declared after the fixture and dies before the grabber, so it is taken off
    // first.
    f.grabber->removeObserver(&observer);
}

TEST(AudioGrabber, EveryObserverGetsEveryBufferInTheOrderAdded)
{
    GrabberFixture f;
    LoggingObserver first(1, f.log);
    LoggingObserver second(2, f.log);
    f.grabber->addObserver(&first);
    f.grabber->addObserver(&second);
    ASSERT_TRUE(f.grabber->start());
    EXPECT_TRUE(f.grabber->isRunning());
    ASSERT_TRUE(f.produceAndWait(10 * 960 + 500)); // chunks of 100 bytes, not a divisor of 960

    const auto received = f.log.received();
    // 10100 bytes make ten whole buffers, each logged once by both observers.
    ASSERT_EQ(received.size(), 20u);
    for (std::size_t i = 0; i < received.size(); ++i) {
        // Entries alternate between the observers: entry 7 is the second observer's copy of buffer
        // 3, which starts at byte 2880.
        EXPECT_EQ(received[i].observer, i % 2 ? 2 : 1) << i;
        EXPECT_EQ(received[i].pcm, pattern(int(i / 2) * 960, 960)) << i;
    }
    // Counted when handed on: the 500 bytes still collecting are not yet a buffer.
    EXPECT_EQ(f.grabber->audioDataIndex(), 10 * 960);

    f.grabber->removeObserver(&first);
    // Completes the 500 bytes held back above to 960. With one observer left, that adds a single
    // entry.
    ASSERT_TRUE(f.produceAndWait(460));
    const auto after = f.log.received();
    ASSERT_EQ(after.size(), 21u);
    EXPECT_EQ(after.back().observer, 2);
    EXPECT_EQ(after.back().pcm, pattern(10 * 960, 960));
    f.grabber->removeObserver(&second);
}

TEST(AudioGrabber, PauseAndStopHaltDeliveryAndStartResumes)
{
    GrabberFixture f;
    LoggingObserver observer(1, f.log);
    f.grabber->addObserver(&observer);
    ASSERT_TRUE(f.grabber->start());
    ASSERT_TRUE(f.produceAndWait(960));
    ASSERT_EQ(f.log.size(), 1u);

    f.grabber->pause();
    EXPECT_FALSE(f.grabber->isRunning());
    // Allowed while paused, so these bytes stay in the source and come through after the next
    // start(). That is why the test then waits for the log and not through produceAndWait().
    f.source->produce(960);
    EXPECT_FALSE(
        kovtest::waitUntil([&] { return f.source->produced() > 960; }, std::chrono::milliseconds(100)));
    EXPECT_EQ(f.log.size(), 1u);
    ASSERT_TRUE(f.grabber->start());
    ASSERT_TRUE(kovtest::waitUntil([&] { return f.log.size() == 2; }));
    EXPECT_EQ(f.log.received().back().pcm, pattern(960, 960));

    // A stop drops the part of a buffer collected so far: the next buffer is whole new data.
    ASSERT_TRUE(f.produceAndWait(300));
    f.grabber->stop();
    f.source->produce(960);
    EXPECT_FALSE(kovtest::waitUntil(
        [&] { return f.source->produced() > 2 * 960 + 300; }, std::chrono::milliseconds(100)));
    ASSERT_TRUE(f.grabber->start());
    ASSERT_TRUE(kovtest::waitUntil([&] { return f.log.size() == 3; }));
    // The stream stood at 1920 when the 300 bytes were collected and dropped, so the third buffer
    // starts at 2220. The index below leaves those 300 out and runs on across the stop.
    EXPECT_EQ(f.log.received().back().pcm, pattern(2 * 960 + 300, 960));
    EXPECT_EQ(f.grabber->audioDataIndex(), 3 * 960);
    f.grabber->removeObserver(&observer);
}

TEST(AudioGrabber, WithoutAnInputStartFailsAndATurnUpLaterIsFound)
{
    GrabberFixture f(false);
    LoggingObserver observer(1, f.log);
    f.grabber->addObserver(&observer);
    EXPECT_FALSE(f.grabber->start());
    EXPECT_FALSE(f.grabber->isRunning());
    f.grabber->pause();
    f.grabber->stop();

    f.source->setAvailable(true);
    ASSERT_TRUE(f.grabber->start());
    // Accounts for the open at construction, the one in the refused start() and the one that
    // succeeded. Only the lower bound is fixed.
    EXPECT_GE(f.source->opens(), 3);
    ASSERT_TRUE(f.produceAndWait(960));
    EXPECT_EQ(f.log.size(), 1u);
    f.grabber->removeObserver(&observer);
}

TEST(AudioGrabber, DummySoundDriverMeansNoMicrophone)
{
    // A precondition: it ends the test before a real microphone could be opened.
    ASSERT_EQ(qgetenv("SDL_AUDIODRIVER"), QByteArray("dummy"));
    AudioGrabber grabber; // the SDL source
    Log log;
    LoggingObserver observer(1, log);
    grabber.addObserver(&observer);
    EXPECT_FALSE(grabber.start());
    EXPECT_FALSE(grabber.isRunning());
    grabber.pause();
    grabber.stop();
    EXPECT_FALSE(grabber.start());
    EXPECT_EQ(log.size(), 0u);
    EXPECT_EQ(grabber.audioDataIndex(), 0);
    grabber.removeObserver(&observer);
}
