// Writing one weekly plan (and a linkage) into many channels at once: all or nothing,
// rows a channel lacks inserted.

#include "tests/core/DatabaseTestSupport.h"

#include "core/model/AlarmLinkLinkage.h"

namespace dbtest {
namespace {

    using Schedule = std::array<int64_t, 7>;

    // Day d gets `first` shifted left by d bits and cut to kFullDay, so for small values the days
    // differ and a value stored under the wrong weekday shows. Before the mask, 0x3F gives 0x3F,
    // 0x7E, up to 0xFC0 on day 6; 1 gives 1, 2, 4, up to 64.
    Schedule planOf(int64_t first)
    {
        Schedule plan {};
        for (int day = 0; day < 7; ++day)
            plan[size_t(day)] = (first << day) & ScheduledTask::kFullDay;
        return plan;
    }

    class DatabasePlanWriteTest : public DatabaseTest {
    protected:
        // Reads the plan by SQL through raw() rather than through db(), so the code under test
        // does not vouch for itself. It takes one number per weekday, so a duplicate row need not
        // show here; rows() counts for that.
        Schedule stored(int channel, const char* table)
        {
            Schedule plan {};
            for (int day = 0; day < 7; ++day)
                plan[size_t(day)]
                    = raw().number(std::string("select data from ") + table + " where channel_id = "
                        + std::to_string(channel) + " and week = " + std::to_string(day));
            return plan;
        }
        long long rows(int channel, const char* table)
        {
            return raw().number(std::string("select count(*) from ") + table
                + " where channel_id = " + std::to_string(channel));
        }
        // Joins the link's columns into one text so that a single comparison covers them. In
        // SQLite a null operand makes the whole concatenation null, so a null column would not
        // match either.
        QString link(int channel)
        {
            return raw().text(
                "select alarm_type || ' ' || is_record || ' ' || is_play_sound || ' ' || is_snap || ' ' "
                "|| is_show_video from t_alarm_link where channel_id = "
                + std::to_string(channel));
        }
    };

    TEST_F(DatabasePlanWriteTest, WritesEveryChannelAndInsertsTheRowsItLacks)
    {
        const auto nvr = addDevice(QStringLiteral("NVR"), 3);
        const int a = channelId(nvr, 0);
        const int b = channelId(nvr, 1);
        const int c = channelId(nvr, 2);
        // Channel b now lacks one weekday and its link while a has both, so a single call has to
        // update existing rows and insert missing ones.
        ASSERT_TRUE(
            raw().exec("delete from t_alarm_plan where channel_id = " + std::to_string(b) + " and week = 4"));
        ASSERT_TRUE(raw().exec("delete from t_alarm_link where channel_id = " + std::to_string(b)));
        // Sets a flag the later linkage does not carry, to show that the write replaces the link
        // instead of adding bits to it.
        ASSERT_TRUE(db().updateAlarmLink(AlarmLinkShowVideo, 0, a));

        const Schedule plan = planOf(0x3F);
        // The linkage carries channel -1 because the list supplies the channels. In the text read
        // back, each column holds its flag's own bit, 2 for sound and 4 for snapshot, not a plain
        // 1.
        ASSERT_TRUE(db().updateScheduledDataOfChannels({ a, b }, plan, QStringLiteral("t_alarm_plan"),
            AlarmLink(-1, 0, AlarmLinkSound | AlarmLinkSnapshot, -1)));
        for (int channel : { a, b }) {
            EXPECT_EQ(stored(channel, "t_alarm_plan"), plan);
            EXPECT_EQ(rows(channel, "t_alarm_plan"), 7);
            EXPECT_EQ(link(channel), QStringLiteral("0 0 2 4 0")); // show-video cleared, a missing link made
        }
        EXPECT_EQ(stored(c, "t_alarm_plan"), Schedule {}); // not named: untouched
        EXPECT_EQ(stored(a, "t_rec_plan")[0], ScheduledTask::kFullDay); // the other table too

        // Without a link, only the plan table is written.
        ASSERT_TRUE(db().updateScheduledDataOfChannels({ c }, plan, QStringLiteral("t_rec_plan")));
        EXPECT_EQ(stored(c, "t_rec_plan"), plan);
        EXPECT_EQ(link(c), QStringLiteral("0 0 0 0 0"));
    }

    TEST_F(DatabasePlanWriteTest, AChannelThatIsNotStoredLeavesEveryChannelAsItWas)
    {
        const auto nvr = addDevice(QStringLiteral("NVR"), 2);
        const int a = channelId(nvr, 0);
        const int b = channelId(nvr, 1);
        const Schedule before = stored(a, "t_rec_plan");
        // An id with no channel row. It stands between a and b in the first call, so work done
        // before it and after it would both show.
        const int gone = b + 100;
        EXPECT_FALSE(
            db().updateScheduledDataOfChannels({ a, gone, b }, planOf(1), QStringLiteral("t_rec_plan")));
        // The same failure with a linkage: neither the plan nor the link of a may be left half
        // written.
        EXPECT_FALSE(db().updateScheduledDataOfChannels(
            { a, gone }, planOf(1), QStringLiteral("t_alarm_plan"), AlarmLink(-1, 0, AlarmLinkRecord, -1)));
        EXPECT_EQ(stored(a, "t_rec_plan"), before);
        EXPECT_EQ(stored(b, "t_rec_plan"), before);
        EXPECT_EQ(stored(a, "t_alarm_plan"), Schedule {});
        EXPECT_EQ(link(a), QStringLiteral("0 0 0 0 0"));
        // Two channels of seven days each; rows inserted for the unknown channel would raise the
        // count.
        EXPECT_EQ(count("t_rec_plan"), 14);
        // A table name from outside is refused.
        EXPECT_FALSE(db().updateScheduledDataOfChannels({ a }, planOf(1), QStringLiteral("t_user")));
        db().disconnect();
        EXPECT_FALSE(db().updateScheduledDataOfChannels({ a }, planOf(1), QStringLiteral("t_rec_plan")));
    }

} // namespace
} // namespace dbtest
