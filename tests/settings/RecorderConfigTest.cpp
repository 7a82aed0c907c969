// The recorder request step over a simulated recorder: the verdicts of reads and
// writes on the replies a recorder may give, and the reply kept within its buffer.

#include "tests/settings/RecorderPaneFixture.h"

#include "settings/recorder/RecorderConfig.h"

#include "core/SLog/libSLog.h"

#include <QFile>
#include <QTemporaryDir>

using namespace settingstest;

namespace {

class RecorderConfigTest : public RecorderPaneFixture {
protected:
    void SetUp() override
    {
        RecorderPaneFixture::SetUp();
        device = openRecorder();
        // An offline device gives no reply at all, so without this wait the first requests of a
        // test could fail by chance.
        ASSERT_TRUE(kovtest::waitUntil([&] { return isOnline(*device); }));
    }
    // One request of the step, run on the global queue as a pane's I/O runs.
    template <typename F> std::optional<RecorderReply> run(F request)
    {
        // The caller blocks on the future until the request is done. That is what allows the block
        // to capture `request` and `done` by reference: both are still alive when it runs.
        std::promise<std::optional<RecorderReply>> done;
        auto result = done.get_future();
        DispatchQueue::global().async([&] {
            done.set_value(request(SettingViewController::RequestContext { *center, *device, 0 }));
        });
        return result.get();
    }

    std::shared_ptr<CDevice> device;
};

// At most one of `result` and `raw` is set in a case. With both, the raw reply would be steered
// last.
struct VerdictCase {
    const char* name;
    std::optional<std::string> result; // the reply's "result"; nothing: the reply as it is
    std::optional<std::string> raw; // the reply replaced whole
    bool readPasses;
    bool writePasses;
};

TEST_F(RecorderConfigTest, VerdictsOfReadsAndWrites)
{
    // A read needs a reply that parses and does not refuse; a write also needs an explicit result
    // of 0, so the reply without a result passes only as a read. The 3000 blanks make the last
    // reply 3029 characters long, which pushes its closing tag past the buffer and leaves XML that
    // does not parse.
    const VerdictCase cases[] = {
        { "result 0", "0", std::nullopt, true, true },
        { "refused", "-1", std::nullopt, false, false },
        { "no result", std::nullopt, "<xml><Enable>1</Enable></xml>", true, false },
        { "not XML", std::nullopt, "Enable=1", false, false },
        { "empty", std::nullopt, "", false, false },
        { "longer than the buffer", std::nullopt,
            "<xml><result>0</result>" + std::string(3000, ' ') + "</xml>", false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The replies of the case before would otherwise stay in force.
        simulated(kRecorder).clearConfigSteering();
        if (c.result)
            replyResult(NVR_CFG_RECORD_SWITCH, ConfigAccess::Both, *c.result);
        if (c.raw)
            replyRaw(NVR_CFG_RECORD_SWITCH, ConfigAccess::Both, *c.raw);
        const auto read = run([](const auto& context) {
            return RecorderConfig::get(context, NVR_CFG_RECORD_SWITCH, RecorderConfig::kLongReply);
        });
        EXPECT_EQ(read.has_value(), c.readPasses);
        const NvrRecordSwitch on { 1 };
        const auto written = run(
            [&](const auto& context) { return RecorderConfig::set(context, NVR_CFG_RECORD_SWITCH, on); });
        EXPECT_EQ(written.has_value(), c.writePasses);
    }
}

TEST_F(RecorderConfigTest, ReadsTheValuesAndSendsTheInput)
{
    // The value is stored for input 3, the same number the request sends, so reading 1 back shows
    // that the input reached the recorder.
    setValue(NVR_CFG_OTHER_ALARM, "buzzer", "1", 3);
    const int32_t type = 3;
    const auto reply = run(
        [&](const auto& context) { return RecorderConfig::getWith(context, NVR_CFG_OTHER_ALARM, type); });
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->intValue(QStringLiteral("buzzer")), 1);
    // A missing tag reads as 0, so the number alone does not tell it from a tag that holds 0.
    EXPECT_EQ(reply->intValue(QStringLiteral("missing")), 0);
    EXPECT_EQ(readInputs(NVR_CFG_OTHER_ALARM), std::vector<int32_t> { 3 });

    // No verdict: a refusal is a reply like any other.
    replyResult(NVR_CFG_WIFI_CHANNEL, ConfigAccess::Read, "-1");
    const auto refused = run(
        [](const auto& context) { return RecorderConfig::exchange(context, NVR_CFG_WIFI_CHANNEL, 2048); });
    // get() would give nothing for this reply. exchange() hands it over, and the caller has to
    // look at result() itself.
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->result(), -1);
}

TEST_F(RecorderConfigTest, AFailedOrOfflineRequestGivesNothing)
{
    simulated(kRecorder).failConfig(NVR_CFG_DISK_CONFIG, ConfigAccess::Read, NET_RET_SYSTEM_BUSY);
    EXPECT_FALSE(
        run([](const auto& context) { return RecorderConfig::get(context, NVR_CFG_DISK_CONFIG, 2048); }));
    // The steered failure is removed before the recorder goes offline, so the second empty answer
    // can come only from the lost connection.
    simulated(kRecorder).clearConfigSteering();
    simulated(kRecorder).setOnline(false);
    EXPECT_FALSE(
        run([](const auto& context) { return RecorderConfig::get(context, NVR_CFG_DISK_CONFIG, 2048); }));
}

TEST_F(RecorderConfigTest, AReplyWithSecretsThatDoesNotParseIsNotQuotedInTheLog)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("slog.txt"));
    SLog_SetPath(QFile::encodeName(path).constData());
    // The parser's complaint about this reply quotes the text it stumbled on.
    const std::string broken = "<xml><password>x</password>&s3cretToken;</xml>";
    // Both requests get the same broken text, whose entity is not defined anywhere and so stops
    // the parser. The record switch is the control: its log line must quote the token, which
    // proves that the parser's complaint does contain it.
    replyRaw(NVR_CFG_SMTP, ConfigAccess::Read, broken);
    replyRaw(NVR_CFG_RECORD_SWITCH, ConfigAccess::Read, broken);
    EXPECT_FALSE(run([](const auto& context) { return RecorderConfig::get(context, NVR_CFG_SMTP, 2048); }));
    EXPECT_FALSE(
        run([](const auto& context) { return RecorderConfig::get(context, NVR_CFG_RECORD_SWITCH, 2048); }));
    SLog_SetPath(nullptr);
    QFile log(path);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray lines = log.readAll();
    QByteArray secretLine, plainLine;
    for (const QByteArray& line : lines.split('\n')) {
        // The request's number picks out its own line, as both replies fail with the same words.
        if (line.contains("does not parse") && line.contains(QByteArray::number(NVR_CFG_SMTP) + " reply"))
            secretLine = line;
        if (line.contains("does not parse") && line.contains(QByteArray::number(NVR_CFG_RECORD_SWITCH) + " reply"))
            plainLine = line;
    }
    // An empty line contains no token either, so the test first makes sure that the complaint was
    // logged.
    ASSERT_FALSE(secretLine.isEmpty()) << lines.constData();
    EXPECT_TRUE(plainLine.contains("s3cretToken")) << lines.constData();
    EXPECT_FALSE(secretLine.contains("s3cretToken")) << secretLine.constData();
}

TEST(RecorderReplyText, EndsAtTheFirstZeroOrTheBuffer)
{
    // This array has no terminating zero: the size alone has to stop the reading at "abcd".
    const char full[4] = { 'a', 'b', 'c', 'd' };
    EXPECT_EQ(RecorderConfig::replyText(full, sizeof full), QByteArray("abcd"));
    const char shortText[4] = { 'a', '\0', 'c', 'd' };
    EXPECT_EQ(RecorderConfig::replyText(shortText, sizeof shortText), QByteArray("a"));
    // A null buffer gives an empty text even with a size of 4, so the size must not be trusted
    // alone.
    EXPECT_TRUE(RecorderConfig::replyText(nullptr, 4).isEmpty());
}

} // namespace
