// The simulated devices' flat XML replies: what they write reads back, and a
// text that is no such reply gives nothing (the per-code steering edits only
// real replies). The factory DDNS domain a device set's serial makes.

#include "devsim/model/FlatXml.h"
#include "devsim/model/DeviceProfile.h"

#include <gtest/gtest.h>

using kov::devsim::DeviceProfile;
using kov::devsim::FlatXml;
using kov::devsim::XmlMap;

namespace {

TEST(FlatXmlTest, RepliesReadBackWithTheirResultAndEscapes)
{
    const XmlMap values { { "devName", "Hall & <Stairs>" }, { "empty", "" } };
    const std::string xml = FlatXml::reply(-2, values);
    EXPECT_EQ(xml.find("<result>-2</result>"), xml.find("<CGI_Result>") + 12); // "result" first
    const auto back = FlatXml::parse(xml);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->at("result"), "-2");
    EXPECT_EQ(back->at("devName"), "Hall & <Stairs>");
    EXPECT_EQ(back->at("empty"), "");
    // A reply in a record slot ends at its first NUL.
    std::string slot = xml;
    slot.resize(xml.size() + 32, '\0');
    EXPECT_EQ(FlatXml::parse(slot), back);
    // A "result" the values hold stands (a steered reply).
    EXPECT_EQ(FlatXml::parse(FlatXml::reply(0, { { "result", "-3" } }))->at("result"), "-3");
    // A map without a "result" writes none.
    EXPECT_EQ(FlatXml::text({ { "a", "1" } }).find("<result>"), std::string::npos);
}

TEST(FlatXmlTest, TextsThatAreNoReplyGiveNothing)
{
    const char* cases[] = {
        "", "not a reply",
        "<CGI_Result><result>0</result>", // never closed
        "<CGI_Result><result>0</CGI_Result>", // a child never closed
        "<CGI_Result><result>0</result></CGI_Result> and more",
        "<CGI_Result><a>1 &nbsp; 2</a></CGI_Result>", // an entity a reply never writes
        "<CGI_Result><a><b>1</b></a></CGI_Result>", // not flat
    };
    for (const char* c : cases)
        EXPECT_FALSE(FlatXml::parse(c)) << c;
}

TEST(FlatXmlTest, TheFactoryDdnsDomainComesFromTheSerial)
{
    const struct {
        const char* serial;
        const char* domain;
    } cases[] = {
        { "SN-CAM-1", "sn-cam-1.ddns.kov-devices.example" },
        { "AB_12.x y", "ab-12-x-y.ddns.kov-devices.example" },
        { "", "" },
    };
    for (const auto& c : cases) {
        DeviceProfile p;
        p.serial = c.serial;
        EXPECT_EQ(p.factoryDdnsDomain(), c.domain) << c.serial;
    }
}

} // namespace
