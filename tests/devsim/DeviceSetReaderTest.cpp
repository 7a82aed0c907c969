// The device set reader: the demo set, and sets it must refuse.

#include "devsim/model/DeviceSetReader.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>

using kov::devsim::DeviceKind;
using kov::devsim::DeviceSetReader;

namespace {

// The demo file is read from the source tree. Each any_of check asks only that some device fits,
// so devices can be added to the file without touching this test, while removing the last one with
// a checked feature breaks it.
TEST(DeviceSetReaderTest, DemoSetHoldsTheCamerasAndTheRecorder)
{
    std::string error;
    const auto set = DeviceSetReader::readFile(
        (kovtest::sourceDir() + QStringLiteral("/resources/demo/devices.json")).toStdString(), error);
    // ASSERT ends the test on a refused set, so the dereference below is reached only with a
    // value.
    ASSERT_TRUE(set) << error;
    const auto& d = set->devices;
    auto has = [&](auto predicate) { return std::any_of(d.begin(), d.end(), predicate); };
    EXPECT_TRUE(has([](const auto& x) { return x.kind == DeviceKind::Camera && x.capabilities.panTilt; }));
    EXPECT_TRUE(
        has([](const auto& x) { return x.kind == DeviceKind::Camera && x.capabilities.wifiType != 0; }));
    EXPECT_TRUE(has([](const auto& x) { return x.kind == DeviceKind::Camera && x.capabilities.sd; }));
    EXPECT_TRUE(has([](const auto& x) { return x.kind == DeviceKind::Recorder && x.channelCount == 8; }));
    // A camera of the rectangle motion record that offers the privacy-zone pane (models 4001..5999).
    EXPECT_TRUE(has([](const auto& x) {
        return x.kind == DeviceKind::Camera && x.capabilities.model > 4000 && x.capabilities.model < 6000;
    }));
    // Every device on its own loopback address.
    for (size_t i = 0; i < d.size(); ++i) {
        // Starting j at i + 1 compares each pair once and no device with itself. Two devices may
        // share an address or a port, but not both.
        for (size_t j = i + 1; j < d.size(); ++j)
            EXPECT_FALSE(d[i].address == d[j].address && d[i].port == d[j].port);
    }
}

TEST(DeviceSetReaderTest, DefaultsToTheFactoryAccount)
{
    std::string error;
    // The JSON names no accounts, so the single account checked below has to come from the reader.
    const auto set = DeviceSetReader::readText(R"({"devices":[{"kind":"camera","name":"c"}]})", error);
    ASSERT_TRUE(set) << error;
    ASSERT_EQ(set->devices[0].accounts.size(), 1u);
    EXPECT_EQ(set->devices[0].accounts[0].user, "admin");
    EXPECT_EQ(set->devices[0].accounts[0].password, "");
}

TEST(DeviceSetReaderTest, RefusesBadSets)
{
    // Channels count from 0: a recorder of 4 channels has 0 to 3, so a camera on channel 4 is the
    // first one refused.
    const struct {
        const char* what;
        const char* json;
    } cases[] = {
        { "not JSON", "{devices" },
        { "unknown kind", R"({"devices":[{"kind":"toaster"}]})" },
        { "a real network address", R"({"devices":[{"kind":"camera","address":"192.168.1.9"}]})" },
        { "a port out of range", R"({"devices":[{"kind":"camera","port":70000}]})" },
        { "a name too long for the search record",
            R"({"devices":[{"kind":"camera","name":"abcdefghijklmnopqrstuvwxyz"}]})" },
        { "too many recorder channels", R"({"devices":[{"kind":"recorder","channels":33}]})" },
        { "a camera on a channel the recorder lacks",
            R"({"devices":[{"kind":"recorder","channels":4,"cameras":[{"channel":4}]}]})" },
        { "an account without a user", R"({"devices":[{"kind":"camera","accounts":[{"password":"x"}]}]})" },
        { "a capability that is no flag", R"({"devices":[{"kind":"camera","capabilities":{"ptz":"yes"}}]})" },
        { "a discovery endpoint off this machine", R"({"discovery":"10.1.1.1:39710","devices":[]})" },
    };
    for (const auto& c : cases) {
        std::string error;
        // EXPECT rather than ASSERT lets the loop go on, so one run reports each set wrongly
        // accepted, named by its `what`.
        EXPECT_FALSE(DeviceSetReader::readText(c.json, error)) << c.what;
        // A refusal has to say why. The string is new in each round, so a message from an earlier
        // case can't satisfy this.
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

} // namespace
