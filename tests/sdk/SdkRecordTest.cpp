// Record search and download through the library: what a search finds by
// channel, kind and time, how its results are read, and downloads that
// complete, fail, are cancelled, or are refused, with the files they leave.

#include "tests/sdk/RecorderFixture.h"
#include "tests/support/TemporaryFolder.h"

#include <filesystem>
#include <fstream>
#include <set>

using namespace kovtest;
namespace fs = std::filesystem;

namespace {

// The name the library gives a record's file in a folder: channel from 1, local times.
std::string nameOf(const NvrRecordNode& node)
{
    // Local time gives fourteen digits, such as 20240305070809 for 5 March 2024 at 07:08:09, and
    // the sixteen bytes hold them with their terminator. localtime_r fills the caller's struct
    // instead of a shared one, so other threads that convert times do not disturb it.
    auto stamp = [](uint32_t seconds) {
        const time_t t = time_t(seconds);
        tm parts {};
        localtime_r(&t, &parts);
        char text[16];
        strftime(text, sizeof text, "%Y%m%d%H%M%S", &parts);
        return std::string(text);
    };
    // Records count channels from 0 and file names from 1, so channel 0 gives "CH01_".
    char channel[8];
    std::snprintf(channel, sizeof channel, "CH%02d_", node.channel + 1);
    return channel + stamp(node.start) + "_" + stamp(node.end) + ".h264";
}

// Logs one recorder in for each test, with an event log, an empty folder to download into and a
// search window of one day. Searches and downloads share the login. What a download did is read
// back from the events it sent and from the folder, because the call that starts it returns before
// the transfer ends.
class SdkRecordTest : public SimulatorFixture {
protected:
    void SetUp() override
    {
        SimulatorFixture::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // looked for here before the simulator is used.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_folder.isValid());
        m_login = loginRecorder();
        // The library keeps the address of m_events for its callback, so the log must outlive the
        // login.
        TARVEX_NVR_SetEventCB(m_login, EventLog::recorder, &m_events);
        // Both ends are fixed once per test, so that searches with different masks cover the same
        // 86400 seconds and their results can be compared.
        m_dayEnd = nowSeconds() - 60;
        m_dayStart = m_dayEnd - 86400;
    }
    void TearDown() override
    {
        // Logging out comes first, while the recorder still answers and m_events still exists.
        // googletest runs this even after a failed SetUp, and then m_login may still be -1.
        TARVEX_NVR_Logout(m_login);
        SimulatorFixture::TearDown();
    }

    // A search is two steps: the library keeps the found nodes with the login and gives their
    // number, then they are read one by one by index. The next search on the login replaces them,
    // so they are copied out here. The checks are EXPECT and not ASSERT because a function that
    // returns a value cannot hold an ASSERT.
    std::vector<NvrRecordNode> search(int channels, int kinds)
    {
        int count = -1;
        EXPECT_TRUE(TARVEX_NVR_SearchRecordFiles(m_login, channels, m_dayStart, m_dayEnd, kinds, &count));
        // If the call fails without setting the count it stays at -1, which as a size_t would ask
        // for an enormous vector; it is taken as 0 instead.
        std::vector<NvrRecordNode> nodes(size_t(std::max(count, 0)));
        for (int i = 0; i < count; ++i)
            EXPECT_TRUE(TARVEX_NVR_GetRecordNodeInfo(m_login, i, &nodes[size_t(i)]));
        return nodes;
    }

    // The first alarm recording of channel 0: a minute long.
    NvrRecordNode alarmRecord()
    {
        // Channels are bits of a mask, so bit 0 asks for channel 0 alone. With nothing found the
        // caller gets a zeroed node, since front() of an empty vector is undefined.
        const auto nodes = search(0b1, NVR_RECTYPE_ALARM);
        EXPECT_FALSE(nodes.empty());
        return nodes.empty() ? NvrRecordNode {} : nodes.front();
    }

    // The progress values in the order they arrived, copied under the log's lock because callbacks
    // may add to it meanwhile. The payloads are plain bytes, so memcpy is used rather than a cast
    // that would need them aligned.
    std::vector<float> progress()
    {
        std::vector<float> out;
        std::lock_guard lock(m_events.mutex);
        for (size_t i = 0; i < m_events.types.size(); ++i) {
            if (m_events.types[i] == NVR_EVENT_DOWNLOAD_PROGRESS) {
                NvrDownloadProgress p;
                std::memcpy(&p, m_events.payloads[i].data(), sizeof p);
                out.push_back(p.progress);
            }
        }
        return out;
    }
    // A report of 100 or more, or below 0, ends a download: exactly 100 is success and more than
    // 100 is failure. The log is not cleared between downloads, so a test that runs several passes
    // how many endings it waits for. Reports of 0, 50, 100, 0, 101 hold two endings.
    bool progressEnded(size_t downloads = 1)
    {
        size_t ends = 0;
        for (float p : progress())
            ends += p >= 100.0f || p < 0.0f;
        return ends >= downloads;
    }

    // A directory is listed in no particular order, so the names are sorted to be compared with a
    // fixed list. A partial file shows up here as well.
    std::vector<std::string> files()
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(m_folder.path()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Set to -1 until SetUp has logged in; the tests in SdkRecorderBrokenPeerTest expect handles
    // from 1 up.
    TVX_HANDLE m_login = -1;
    EventLog m_events;
    kovtest::TemporaryFolder m_folder { "kov-download" };
    // The search window in seconds, filled by SetUp.
    int64_t m_dayStart = 0;
    int64_t m_dayEnd = 0;
};

TEST_F(SdkRecordTest, SearchFindsTheChannelsAndKindsAsked)
{
    // The unfiltered result, against which the filtered searches below are measured.
    const auto all = search(0b1, NVR_RECTYPE_ALL);
    ASSERT_GT(all.size(), 24u);
    std::set<int> kinds;
    for (const auto& n : all) {
        EXPECT_EQ(n.channel, 0);
        // A record belongs to the window if it overlaps it: it starts before the end and ends
        // after the start. One that began before m_dayStart and runs into the day is therefore a
        // valid result.
        EXPECT_LT(int64_t(n.start), m_dayEnd);
        EXPECT_GT(int64_t(n.end), m_dayStart);
        EXPECT_GT(n.end, n.start);
        EXPECT_GT(n.size, 0u);
        kinds.insert(n.type);
    }
    // A continuous scheduled stream with manual and alarm segments.
    EXPECT_TRUE(kinds.count(NVR_RECTYPE_NORMAL_1) && kinds.count(NVR_RECTYPE_NORMAL_2));
    // One of the two alarm kinds is enough, while both normal kinds are required above.
    EXPECT_TRUE(kinds.count(NVR_RECTYPE_ALARM_1) || kinds.count(NVR_RECTYPE_ALARM_2));

    // The mask of a search may cover several kinds, but a node carries a single one.
    // NVR_RECTYPE_ALARM has to give nodes of its two kinds, and NVR_RECTYPE_NORMAL_2 serves both
    // as a mask and as the kind of a node.
    const struct {
        int mask;
        std::set<int> allowed;
    } byKind[] = {
        { NVR_RECTYPE_ALARM, { NVR_RECTYPE_ALARM_1, NVR_RECTYPE_ALARM_2 } },
        { NVR_RECTYPE_NORMAL, { NVR_RECTYPE_NORMAL_1, NVR_RECTYPE_NORMAL_2 } },
        { NVR_RECTYPE_NORMAL_2, { NVR_RECTYPE_NORMAL_2 } },
    };
    for (const auto& c : byKind) {
        const auto found = search(0b1, c.mask);
        EXPECT_FALSE(found.empty()) << c.mask;
        // Fewer than the unfiltered search, so the filter really left something out.
        EXPECT_LT(found.size(), all.size()) << c.mask;
        for (const auto& n : found)
            EXPECT_TRUE(c.allowed.count(n.type)) << c.mask << " gave " << int(n.type);
    }

    // Bits 0, 2 and 3 are set and bit 1 is clear. Comparing the whole set shows both that the
    // three channels are there and that channel 1 is not.
    const auto several = search(0b1101, NVR_RECTYPE_ALL);
    std::set<int> channels;
    for (const auto& n : several)
        channels.insert(n.channel);
    EXPECT_EQ(channels, (std::set<int> { 0, 2, 3 }));
}

TEST_F(SdkRecordTest, EmptySearchesAndNodeReadsOutOfRange)
{
    // Leaves results in the login, so that the failing read after the first empty search shows
    // they were dropped and not that there were none to begin with.
    search(0b1, NVR_RECTYPE_ALL);
    // Recognisable values in the fields; a refused read must leave the node equal to this one byte
    // for byte.
    const NvrRecordNode untouched { 77, 5, {}, 1, 2, 3, 4, {} };
    NvrRecordNode node = untouched;
    int count = -1;
    const struct {
        const char* what;
        int channels;
        int kinds;
        int64_t start;
        int64_t end;
    } empty[] = {
        { "a channel without a camera", 1 << 5, NVR_RECTYPE_ALL, m_dayStart, m_dayEnd },
        { "no kind", 0b1, 0, m_dayStart, m_dayEnd },
        { "no channel", 0, NVR_RECTYPE_ALL, m_dayStart, m_dayEnd },
        { "years ago", 0b1, NVR_RECTYPE_ALL, 1000000, 1086400 },
    };
    // Finding nothing is a success with a count of 0, unlike the refused searches at the end of
    // the test, which return false.
    for (const auto& c : empty) {
        EXPECT_TRUE(TARVEX_NVR_SearchRecordFiles(m_login, c.channels, c.start, c.end, c.kinds, &count))
            << c.what;
        EXPECT_EQ(count, 0) << c.what;
        // The earlier results are gone with the new search.
        EXPECT_FALSE(TARVEX_NVR_GetRecordNodeInfo(m_login, 0, &node)) << c.what;
    }
    device(kRecorder).setRecordsHidden(true);
    EXPECT_TRUE(TARVEX_NVR_SearchRecordFiles(m_login, 0b1, m_dayStart, m_dayEnd, NVR_RECTYPE_ALL, &count));
    EXPECT_EQ(count, 0);
    device(kRecorder).setRecordsHidden(false);

    // The searches above emptied the login's results, so they are filled again to have a real
    // upper bound.
    const auto found = search(0b1, NVR_RECTYPE_ALL);
    const int n = int(found.size());
    // Valid indexes run from 0 to n - 1. With 30 records 29 is the last, so -1, 30 and 130 are
    // refused.
    for (int index : { -1, n, n + 100 }) {
        EXPECT_FALSE(TARVEX_NVR_GetRecordNodeInfo(m_login, index, &node)) << index;
        EXPECT_EQ(std::memcmp(&node, &untouched, sizeof node), 0) << index;
    }
    // Index 0 is a good one here, so the refusal comes from the null pointer.
    EXPECT_FALSE(TARVEX_NVR_GetRecordNodeInfo(m_login, 0, nullptr));

    // Refused searches give no count and leave no results.
    EXPECT_FALSE(TARVEX_NVR_SearchRecordFiles(m_login, 0b1, m_dayEnd, m_dayStart, NVR_RECTYPE_ALL, &count));
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(TARVEX_NVR_SearchRecordFiles(m_login, 0b1, m_dayStart, m_dayEnd, NVR_RECTYPE_ALL, nullptr));
    device(kRecorder).setFailure(kov::wire::Operation::SearchRecords, NET_RET_SYSTEM_BUSY);
    // A count other than 0, so that the 0 expected below must have been written by the refused
    // call.
    count = 9;
    EXPECT_FALSE(TARVEX_NVR_SearchRecordFiles(m_login, 0b1, m_dayStart, m_dayEnd, NVR_RECTYPE_ALL, &count));
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(TARVEX_NVR_GetRecordNodeInfo(m_login, 0, &node));
    // A handle that belongs to no login of this test.
    EXPECT_FALSE(
        TARVEX_NVR_SearchRecordFiles(m_login + 1000, 1, m_dayStart, m_dayEnd, NVR_RECTYPE_ALL, &count));
}

TEST_F(SdkRecordTest, ACompleteDownloadIsNamedAfterTheRecord)
{
    const NvrRecordNode record = alarmRecord();
    // The slash at the end makes the path a folder, and the library then names the file after the
    // record. Without it the path is the file itself, as in ADownloadToAFilePath.
    ASSERT_TRUE(TARVEX_NVR_SetDownloadPath(m_login, (m_folder.path() + "/").c_str()));
    ASSERT_TRUE(TARVEX_NVR_DownloadRecord(m_login, &record, 1));
    // DownloadRecord only starts the transfer; the file can be examined once the ending report has
    // come.
    ASSERT_TRUE(eventually([&] { return progressEnded(); }));
    const auto p = progress();
    EXPECT_EQ(p.back(), 100.0f);
    // Equal neighbours are allowed, but progress may not go back.
    EXPECT_TRUE(std::is_sorted(p.begin(), p.end()));
    for (float v : p)
        EXPECT_TRUE(v >= 0.0f && v <= 100.0f) << v;
    // The ending is reported once, so a program can take 100 as the signal to go on.
    EXPECT_EQ(std::count(p.begin(), p.end(), 100.0f), 1);

    const std::string name = nameOf(record);
    EXPECT_EQ(name.substr(0, 5), "CH01_");
    // The whole listing is compared, so a partial file left beside the finished one fails the test
    // too.
    EXPECT_EQ(files(), std::vector<std::string> { name });
    const std::string path = m_folder.path() + "/" + name;
    EXPECT_EQ(fs::file_size(path), record.size);
    std::ifstream in(path, std::ios::binary);
    char head[4] = {};
    in.read(head, 4);
    // An H.264 byte stream opens with the start code 0, 0, 0, 1. The length is given because a
    // string built from the bare literal would stop at its first zero and be empty.
    EXPECT_EQ(std::string(head, 4), std::string("\0\0\0\1", 4));
}

TEST_F(SdkRecordTest, ADownloadToAFilePath)
{
    const NvrRecordNode record = alarmRecord();
    // No slash at the end, so this is the file's own name, and the space in it must survive.
    const std::string target = m_folder.path() + "/alarm clip.h264";
    ASSERT_TRUE(TARVEX_NVR_SetDownloadPath(m_login, target.c_str()));
    ASSERT_TRUE(TARVEX_NVR_DownloadRecord(m_login, &record, 1));
    ASSERT_TRUE(eventually([&] { return progressEnded(); }));
    EXPECT_EQ(progress().back(), 100.0f);
    // Nothing appears under the name the library would have chosen itself.
    EXPECT_EQ(files(), std::vector<std::string> { "alarm clip.h264" });
    EXPECT_EQ(fs::file_size(target), record.size);
}

// The data of a running download goes to the target's name with ".part" added. A link already
// lying there must be replaced by a new file; writing through it would overwrite the file it leads
// to.
TEST_F(SdkRecordTest, ALinkUnderThePartialNameIsReplacedNotWrittenThrough)
{
    const NvrRecordNode record = alarmRecord();
    const std::string target = m_folder.path() + "/clip.h264";
    const std::string other = m_folder.path() + "/other";
    ASSERT_TRUE(TARVEX_NVR_SetDownloadPath(m_login, target.c_str()));
    // Counts the downloads started, because the log still holds the ending of the first round when
    // the second one waits.
    size_t downloads = 0;
    for (const bool hard : { true, false }) {
        // Restores the four bytes in every round. The temporary stream is closed at the end of the
        // statement, before the link is made.
        std::ofstream(other, std::ios::binary) << "keep";
        // The second round would otherwise find the first round's result here and could pass on
        // it. In the first round there is nothing to remove, which is no error.
        fs::remove(target);
        if (hard)
            fs::create_hard_link(other, target + ".part");
        else
            fs::create_symlink(other, target + ".part");
        ASSERT_TRUE(TARVEX_NVR_DownloadRecord(m_login, &record, 1)) << hard;
        ++downloads;
        ASSERT_TRUE(eventually([&] { return progressEnded(downloads); })) << hard;
        EXPECT_EQ(progress().back(), 100.0f) << hard;
        EXPECT_EQ(fs::file_size(target), record.size) << hard;
        // Still the four bytes of "keep". Data written through either kind of link would have
        // changed this size.
        EXPECT_EQ(fs::file_size(other), 4u) << hard;
        EXPECT_EQ(files(), (std::vector<std::string> { "clip.h264", "other" })) << hard;
    }
}

TEST_F(SdkRecordTest, AFailedDownloadLeavesNoFile)
{
    const NvrRecordNode record = alarmRecord();
    device(kRecorder).setDownloadFailure(0.5);
    ASSERT_TRUE(TARVEX_NVR_SetDownloadPath(m_login, (m_folder.path() + "/").c_str()));
    ASSERT_TRUE(TARVEX_NVR_DownloadRecord(m_login, &record, 1));
    ASSERT_TRUE(eventually([&] { return progressEnded(); }));
    const auto p = progress();
    EXPECT_GT(p.back(), 100.0f);
    // Everything before the last report stays under 100. This also requires an earlier report:
    // with a single one the range is empty, max_element returns its end, and that is the failing
    // report itself.
    EXPECT_LT(*std::max_element(p.begin(), p.end() - 1), 100.0f);
    EXPECT_TRUE(files().empty());
}

TEST_F(SdkRecordTest, ACancelledDownloadIsRemovedAndTheNextOneCompletes)
{
    const NvrRecordNode record = alarmRecord();
    // Slow enough, at a twentieth of the record's size, for the transfer to be still running when
    // the second request and the cancel arrive.
    device(kRecorder).setDownloadRate(record.size / 20);
    ASSERT_TRUE(TARVEX_NVR_SetDownloadPath(m_login, (m_folder.path() + "/").c_str()));
    ASSERT_TRUE(TARVEX_NVR_DownloadRecord(m_login, &record, 1));
    // The first report shows that the transfer is under way, so there is a partial file for the
    // cancel to remove.
    ASSERT_TRUE(eventually([&] { return !progress().empty(); }));
    // One download at a time per login.
    EXPECT_FALSE(TARVEX_NVR_DownloadRecord(m_login, &record, 1));
    EXPECT_EQ(files().size(), 1u); // the partial file
    EXPECT_TRUE(TARVEX_NVR_DownLoadCancel(m_login));
    // Checked without waiting: the partial file must be gone by the time the cancel returns.
    EXPECT_TRUE(files().empty());
    // The number of reports right after the cancel. None may follow in the next 200 milliseconds,
    // so the callback stays quiet about a cancelled download.
    const size_t reports = progress().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(progress().size(), reports);
    EXPECT_TRUE(TARVEX_NVR_DownLoadCancel(m_login)); // nothing left to cancel

    device(kRecorder).setDownloadRate(0);
    ASSERT_TRUE(TARVEX_NVR_DownloadRecord(m_login, &record, 1));
    // Waiting for one ending is right only because the cancelled download reported none; otherwise
    // this would be over before the second one finished.
    ASSERT_TRUE(eventually([&] { return progressEnded(); }));
    EXPECT_EQ(progress().back(), 100.0f);
    EXPECT_EQ(files(), std::vector<std::string> { nameOf(record) });
}

TEST_F(SdkRecordTest, RefusedDownloadsLeaveNothingBehind)
{
    const NvrRecordNode record = alarmRecord();
    EXPECT_FALSE(TARVEX_NVR_DownloadRecord(m_login, &record, 1)); // no path yet
    EXPECT_FALSE(TARVEX_NVR_SetDownloadPath(m_login, ""));
    EXPECT_FALSE(TARVEX_NVR_SetDownloadPath(m_login, nullptr));
    ASSERT_TRUE(TARVEX_NVR_SetDownloadPath(m_login, (m_folder.path() + "/").c_str()));
    // Each copy differs from a good record in one field, so its refusal can be traced to that
    // field.
    NvrRecordNode unknown = record;
    unknown.fileId = 0xfffffff0u;
    NvrRecordNode badChannel = record;
    badChannel.channel = -3;
    NvrRecordNode backwards = record;
    backwards.end = record.start - 1;
    // Both nodes are good, so the refusal is about their number: one call takes one record.
    const NvrRecordNode two[2] = { record, record };
    EXPECT_FALSE(TARVEX_NVR_DownloadRecord(m_login, &unknown, 1));
    EXPECT_FALSE(TARVEX_NVR_DownloadRecord(m_login, &badChannel, 1));
    EXPECT_FALSE(TARVEX_NVR_DownloadRecord(m_login, &backwards, 1));
    EXPECT_FALSE(TARVEX_NVR_DownloadRecord(m_login, two, 2));
    EXPECT_FALSE(TARVEX_NVR_DownloadRecord(m_login, nullptr, 1));
    EXPECT_FALSE(TARVEX_NVR_DownloadRecord(m_login, &record, 0));
    EXPECT_TRUE(files().empty());
    // A folder that does not exist cannot take the file.
    ASSERT_TRUE(TARVEX_NVR_SetDownloadPath(m_login, (m_folder.path() + "/missing/").c_str()));
    EXPECT_FALSE(TARVEX_NVR_DownloadRecord(m_login, &record, 1));
    // A refusal is told by the return value alone, without an event, so a program must not wait
    // for an ending after it.
    EXPECT_TRUE(progress().empty());
}

TEST_F(SdkRecordTest, ALogoutDuringADownloadRemovesThePartialFile)
{
    const NvrRecordNode record = alarmRecord();
    device(kRecorder).setDownloadRate(record.size / 20);
    ASSERT_TRUE(TARVEX_NVR_SetDownloadPath(m_login, (m_folder.path() + "/").c_str()));
    ASSERT_TRUE(TARVEX_NVR_DownloadRecord(m_login, &record, 1));
    ASSERT_TRUE(eventually([&] { return !progress().empty(); }));
    TARVEX_NVR_Logout(m_login);
    // Not waited for either: the logout returns after the partial file has been removed.
    EXPECT_TRUE(files().empty());
    // TearDown logs m_login out, so it is given a live login again.
    m_login = loginRecorder();
}

TEST_F(SdkRecordTest, ALostRecorderFailsTheDownload)
{
    const NvrRecordNode record = alarmRecord();
    device(kRecorder).setDownloadRate(record.size / 20);
    ASSERT_TRUE(TARVEX_NVR_SetDownloadPath(m_login, (m_folder.path() + "/").c_str()));
    ASSERT_TRUE(TARVEX_NVR_DownloadRecord(m_login, &record, 1));
    // Without this wait the connection could be lost before the transfer began, and the test would
    // not show what happens to a half-written file.
    ASSERT_TRUE(eventually([&] { return !progress().empty(); }));
    device(kRecorder).setOnline(false);
    ASSERT_TRUE(eventually([&] { return progressEnded(); }));
    // A lost connection ends in the same kind of report as a failed transfer, unlike a cancel,
    // which sends none.
    EXPECT_GT(progress().back(), 100.0f);
    EXPECT_TRUE(files().empty());
    device(kRecorder).setOnline(true);
}

} // namespace
