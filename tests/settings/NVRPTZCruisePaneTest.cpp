// The recorder's PTZ cruise pane over a simulated recorder: the list reader's contract for
// a recorder channel, the records filled from replies, the details read, and the save and
// removal of maps with the lists read again afterwards.

#include "tests/settings/RecorderChannelPaneFixture.h"

#include "core/model/Channel.h"
#include "devsim/model/FlatXml.h"
#include "settings/recorder/NVRPTZCruiseViewController.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <cstring>

using namespace settingstest;

namespace {

// The codes seen in these tests are 34 for the preset list, 31 for the map list, 32 for the
// details of a map, read or written, and 33 for its removal.
class NVRPTZCruisePane : public RecorderChannelPaneFixture {
protected:
    NVRPTZCruiseViewController* openCruise()
    {
        auto* pane = openChannelPane<NVRPTZCruiseViewController>("NVRPTZCruiseViewController");
        pane->show();
        return pane;
    }
    // The codes asked for since the log was cleared, with their direction.
    QStringList cruiseRequests()
    {
        QStringList lines;
        for (const auto& r : simulated(kRecorder).configRequests())
            lines.append(QStringLiteral("%1 %2").arg(r.write ? "write" : "read").arg(r.code));
        return lines;
    }
    // The names come in the order of the combo box, so a comparison checks the order of the maps
    // too.
    static QStringList mapsShown(NVRPTZCruiseViewController* pane)
    {
        QStringList names;
        for (int i = 0; i < pane->cruiseTracksBtn()->count(); ++i)
            names.append(pane->cruiseTracksBtn()->itemText(i));
        return names;
    }
    // The braces set the whole record to zero, so the slots after the first two are empty names
    // and every copied name is followed by a zero byte.
    static TvxCruiseMapInfo twoPoints()
    {
        TvxCruiseMapInfo info {};
        std::strcpy(info.pointName[0], "preset1");
        std::strcpy(info.pointName[1], "preset3");
        return info;
    }
    // The pane's own fixed texts are used as they are, without the lookup that text() does. The
    // trailing separator stands for an empty message.
    static QString fixed(const char* text) { return QString::fromUtf8(text) + QStringLiteral(" / "); }
};

// The reader is used without its owner here, through its interface alone, to show that the channel
// comes from the name and that the handler is called in both outcomes.
TEST_F(NVRPTZCruisePane, TheListReaderTakesItsChannelFromTheChannelName)
{
    // The number in the name counts from 1 and the one sent counts from 0, so "NVR_CH3" gives 3 -
    // 1 = 2. With 8 channels, "NVR_CH8" gives 7 and is the last one accepted, while 0, 9 and a
    // name without a number are refused.
    const struct {
        const char* name;
        std::optional<int32_t> channel; // read; nothing: the read fails without a request
    } cases[] = {
        { "NVR_CH3", 2 },
        { "Yard_CH_CH3", 2 }, // the device name holds "_CH" too: the last one counts
        { "NVR_CH8", 7 },
        { "NVR_CH9", std::nullopt }, // beyond the recorder's 8 channels
        { "NVR_CH0", std::nullopt },
        { "NVR_CHx", std::nullopt },
        { "Door", std::nullopt },
    };
    auto device = openChannelRecorder();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        simulated(kRecorder).clearConfigRequests();
        // A new reader is made for each name, so no channel or list can be left over from the
        // previous pass.
        auto made
            = SettingPaneRegistry::shared().make(QStringLiteral("NVRPTZCruiseViewController"), QString());
        // The registry hands out a general pane, so the reader interface has to be reached by a
        // cast that can give null.
        auto* reader = dynamic_cast<PTZListReader*>(made.get());
        ASSERT_NE(reader, nullptr);
        made->setDispatchCenter(center.get());
        // Only the name differs between the passes. The other arguments stay the same, so the
        // channel sent can only depend on the name.
        reader->setChannelInfo(std::make_shared<Channel>(
            1, QString::fromLatin1(c.name), 0, 0, 0, 0, QString(), QString(), 0, device));
        reader->setDevice(device);
        // The handler is expected exactly once per fetch. A count tells a missing call from a
        // repeated one, which a flag could not.
        int completions = 0;
        bool success = false;
        PresetPointList presets {};
        CruiseMapList maps {};
        // The handler captures the locals by reference, so the read has to be finished before the
        // pass ends. waitIdle() below sees to that.
        reader->setFetchPresetPtsCompleteHandle(
            [&](PTZListReader*, bool ok, const PresetPointList& p, const CruiseMapList& m) {
                ++completions;
                success = ok;
                presets = p;
                maps = m;
            });
        reader->fetchPresetPointAndCruiseMapList();
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(success, c.channel.has_value());
        if (c.channel) {
            // The presets are read before the maps, and both requests carry the same channel.
            EXPECT_EQ(cruiseRequests(), (QStringList { "read 34", "read 31" }));
            EXPECT_EQ(readInputs(NVR_CFG_PRESET_POINT_LIST), std::vector<int32_t> { *c.channel });
            EXPECT_EQ(readInputs(NVR_CFG_CRUISE_MAP_LIST), std::vector<int32_t> { *c.channel });
            EXPECT_EQ(presets.pointCnt, 4);
            EXPECT_STREQ(presets.pointName[3], "preset4");
            EXPECT_EQ(maps.cruiseMapCnt, 2);
            EXPECT_STREQ(maps.cruiseMapName[1], "cruise2");
        } else {
            // For a name without a usable channel the handler reports failure and the recorder is
            // not asked at all.
            EXPECT_TRUE(cruiseRequests().isEmpty());
        }
    }
    // The reader reports failure through the handler only. It raises no alert of its own for the
    // five refused names.
    EXPECT_TRUE(alerts().isEmpty());
}

// getConfig is called directly on replies built in the test, so no recorder or open pane is
// involved. The same reply fills three records of different sizes.
TEST_F(NVRPTZCruisePane, RecordsFilledFromReplies)
{
    using Xml = kov::devsim::XmlMap;
    // The helper turns the standard map into the hash of Qt strings from which a reply is made.
    const auto reply = [](const Xml& values) {
        QHash<QString, QString> map;
        for (const auto& [k, v] : values)
            map.insert(QString::fromStdString(k), QString::fromStdString(v));
        return RecorderReply(map);
    };
    // The reply claims 50 entries but names only 20. Both are more than the records hold, so the
    // counts below must come from each record's own limit.
    Xml many = { { "pointNum", "50" } };
    for (int i = 0; i < 20; ++i)
        many["point" + std::to_string(i)] = "p" + std::to_string(i);

    CruiseMapList maps {};
    ASSERT_TRUE(NVRPTZCruiseViewController::getConfig(&maps, NVR_CFG_CRUISE_MAP_LIST, reply(many)))
        << "no \"result\" reads as 0";
    // 50 is cut to the 8 maps the record has room for, and the last name kept is "p7".
    EXPECT_EQ(maps.cruiseMapCnt, 8);
    EXPECT_STREQ(maps.cruiseMapName[7], "p7");
    PresetPointList presets {};
    ASSERT_TRUE(NVRPTZCruiseViewController::getConfig(&presets, NVR_CFG_PRESET_POINT_LIST, reply(many)));
    // The preset list has room for 16, so the same reply gives 16 here and ends with "p15".
    EXPECT_EQ(presets.pointCnt, 16);
    EXPECT_STREQ(presets.pointName[15], "p15");
    many["pointNum"] = "12";
    NvrCruiseMapRequest request {};
    ASSERT_TRUE(NVRPTZCruiseViewController::getConfig(&request, NVR_CFG_CRUISE_MAP_INFO, reply(many)));
    EXPECT_STREQ(request.map.pointName[7], "p7") << "8 points of 12";
    EXPECT_EQ(request.map.getResutl, 0);
    many["pointNum"] = "-4";
    // maps still holds a count of 8 from the first call, so the 0 below shows that a negative
    // number is really written as 0 and not just skipped.
    ASSERT_TRUE(NVRPTZCruiseViewController::getConfig(&maps, NVR_CFG_CRUISE_MAP_LIST, reply(many)));
    EXPECT_EQ(maps.cruiseMapCnt, 0);
    many["result"] = "-1";
    // A fresh record is used, so its count of 0 shows that the refused reply put nothing in, even
    // though it has 20 names.
    CruiseMapList refused {};
    EXPECT_FALSE(NVRPTZCruiseViewController::getConfig(&refused, NVR_CFG_CRUISE_MAP_LIST, reply(many)));
    EXPECT_EQ(refused.cruiseMapCnt, 0);
}

// The cases build on each other: kDock stays the channel shown from the first choice on, and the
// final failure must lead back to it.
TEST_F(NVRPTZCruisePane, TheSheetPaneReadsTheChosenChannelsMapsAndDetails)
{
    auto* pane = openCruise();
    EXPECT_EQ(pane->description(), QString::fromUtf8(NVRPTZCruiseViewController::kTitle));
    EXPECT_TRUE(pane->cruiseModeBtn()->isHidden());
    EXPECT_EQ(pane->cruiseMapInfoTV()->columnCount(), 1) << "no linger time column";
    ASSERT_TRUE(fetched(pane));
    simulated(kRecorder).clearConfigRequests();
    ASSERT_TRUE(choose(pane, kDock));
    // The list read of the chosen channel, then the details of its first map.
    EXPECT_EQ(cruiseRequests(), (QStringList { "read 34", "read 31", "read 34", "read 31", "read 32" }));
    // Both rounds of list reads must ask for kDock. An input of the channel shown before would
    // mean that the first round still used the old one.
    for (int code : { NVR_CFG_PRESET_POINT_LIST, NVR_CFG_CRUISE_MAP_LIST })
        EXPECT_EQ(readInputs(code), (std::vector<int32_t> { kDock, kDock }));
    // The request for details is a full record: it carries the channel, the name of the map and a
    // 2 in getResutl, which a reply with result 0 fills with 0.
    const auto details = inputsOf<NvrCruiseMapRequest>(NVR_CFG_CRUISE_MAP_INFO, false);
    ASSERT_EQ(details.size(), 1u);
    EXPECT_EQ(details[0].channel, kDock);
    EXPECT_STREQ(details[0].map.cruiseMapName, "cruise1");
    EXPECT_EQ(details[0].map.getResutl, 2);
    EXPECT_EQ(mapsShown(pane), (QStringList { "cruise1", "cruise2" }));
    EXPECT_EQ(pane->shownMapName(), "cruise1");
    EXPECT_STREQ(pane->cruiseMapInfo().pointName[1], "preset2");
    EXPECT_EQ(pane->presetPointListTV()->rowCount(), 4);
    savePicture(pane, QStringLiteral("nvr-cruise-channel-2"));
    EXPECT_TRUE(alerts().isEmpty()) << alerts().join(", ").toStdString();

    // A failed details read: the fixed alert, no points under the title.
    replyResult(NVR_CFG_CRUISE_MAP_INFO, ConfigAccess::Read, "-1");
    // The choice is made in two steps: the index is set in the combo box, then the action is
    // called with the tag of that box.
    pane->cruiseTracksBtn()->setCurrentIndex(1);
    pane->cruiseButtonAction(PTZCruiseViewController::TracksTag);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(alerts(), QStringList { fixed(NVRPTZCruiseViewController::kDetailsFailed) });
    // The title must go together with the points, otherwise "cruise1" would stand above an empty
    // table.
    EXPECT_TRUE(pane->shownMapName().isEmpty());
    EXPECT_EQ(pane->cruiseMapInfoTV()->rowCount(), 0);

    // A channel without maps: the table empties and no details are asked for.
    simulated(kRecorder).clearConfigSteering();
    replyValues(NVR_CFG_CRUISE_MAP_LIST, ConfigAccess::Read, { { "pointNum", "0" } });
    dialogs->shown.clear();
    simulated(kRecorder).clearConfigRequests();
    ASSERT_TRUE(fetched(pane));
    // The list has no "read 32", since without a map there is no name to ask details for.
    EXPECT_EQ(cruiseRequests(), (QStringList { "read 34", "read 31" }));
    EXPECT_TRUE(mapsShown(pane).isEmpty());
    EXPECT_EQ(pane->cruiseMapInfoTV()->rowCount(), 0);
    EXPECT_TRUE(alerts().isEmpty());

    // A failed list read of another channel goes back to the channel shown.
    simulated(kRecorder).clearConfigSteering();
    replyRaw(NVR_CFG_PRESET_POINT_LIST, ConfigAccess::Read, "not xml");
    // The preset list is the first of the two reads, so its bad reply alone is enough to fail the
    // choice.
    ASSERT_TRUE(choose(pane, kLane));
    EXPECT_EQ(alerts(), QStringList { text("KOV_Failed_Get_Settings") + " / " });
    EXPECT_EQ(channelShown(pane), kDock);
}

// A save is a removal followed by a write, after which the lists are read again so that the combo
// box shows what the recorder now holds.
TEST_F(NVRPTZCruisePane, ASaveRemovesThenWritesTheMapAndReadsTheListsAgain)
{
    auto* pane = openCruise();
    ASSERT_TRUE(choose(pane, kDock));
    simulated(kRecorder).clearConfigRequests();
    // The points come from the pane's record and the name from the argument, and the save joins
    // the two in one request.
    pane->setCruiseMapInfo(twoPoints());
    pane->performSaveCruiseMap(QStringLiteral("patrol"));
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(alerts().isEmpty()) << alerts().join(", ").toStdString();
    // Only the first four requests are compared, because details of a map may be read after the
    // lists.
    EXPECT_EQ(cruiseRequests().mid(0, 4), (QStringList { "write 33", "write 32", "read 34", "read 31" }));
    // The order was checked just above, so entry 0 is the removal and entry 1 the write.
    const auto removal = simulated(kRecorder).configRequests()[0].input;
    const auto write = simulated(kRecorder).configRequests()[1].input;
    EXPECT_EQ(removal.size(), sizeof(NvrCruiseMapRequest));
    // The removal is sent the full map with its points and not just a name, so the two inputs can
    // be compared byte for byte.
    EXPECT_EQ(removal, write) << "the same 1160 bytes";
    const auto sentMap = sent<NvrCruiseMapRequest>(NVR_CFG_CRUISE_MAP_INFO).back();
    EXPECT_EQ(sentMap.channel, kDock);
    EXPECT_STREQ(sentMap.map.cruiseMapName, "patrol");
    EXPECT_EQ(mapsShown(pane), (QStringList { "cruise1", "cruise2", "patrol" })) << "the new map shows";

    // Removed: read again, it goes.
    simulated(kRecorder).clearConfigRequests();
    pane->performRemoveCruiseMap(QStringLiteral("patrol"));
    ASSERT_TRUE(waitIdle());
    // A removal alone has no "write 32". The lists follow it directly.
    EXPECT_EQ(cruiseRequests().mid(0, 3), (QStringList { "write 33", "read 34", "read 31" }));
    EXPECT_EQ(mapsShown(pane), (QStringList { "cruise1", "cruise2" }));
    EXPECT_TRUE(alerts().isEmpty());
}

// Another map chosen while the lists are read again after a save: the new list still shows.
TEST_F(NVRPTZCruisePane, AMapChosenDuringTheReadAfterASaveLeavesTheListsTheirAnswer)
{
    // This is about two reads that overlap: the map list is still awaited when the details of
    // another map are requested.
    auto* pane = openCruise();
    ASSERT_TRUE(choose(pane, kDock));
    ASSERT_EQ(mapsShown(pane), (QStringList { "cruise1", "cruise2" }));
    simulated(kRecorder).clearConfigRequests();
    // The delay holds back the map list only. It opens a gap of half a second after the preset
    // list in which the test can act.
    simulated(kRecorder).delayConfig(
        NVR_CFG_CRUISE_MAP_LIST, ConfigAccess::Read, std::chrono::milliseconds(500));
    pane->setCruiseMapInfo(twoPoints());
    pane->performSaveCruiseMap(QStringLiteral("patrol"));
    // The preset list answered: the map list of the same read is on its way.
    ASSERT_TRUE(kovtest::waitUntil([this] { return cruiseRequests().contains(QStringLiteral("read 34")); }));
    pane->cruiseTracksBtn()->setCurrentIndex(1);
    // This starts a details read while the list read is unfinished. If the newer read made the
    // pane drop the older answer, "patrol" would be absent below.
    pane->cruiseButtonAction(PTZCruiseViewController::TracksTag);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(mapsShown(pane), (QStringList { "cruise1", "cruise2", "patrol" }));
    EXPECT_TRUE(alerts().isEmpty()) << alerts().join(", ").toStdString();
}

// What follows a failure depends on the step that failed: a failed removal ends the save at once,
// while a failed write comes when the old map is already gone.
TEST_F(NVRPTZCruisePane, FailedSavesAndRemovals)
{
    // The text is well-formed but has no "result". For a removal that counts as failure, whereas
    // getConfig takes a missing "result" in a list reply as 0.
    const auto noResult = kov::devsim::FlatXml::text({ { "pointNum", "0" } });
    // A row sets either result or raw. The loop dereferences result when raw is empty, so one of
    // them has to be there.
    const struct {
        const char* name;
        int code;
        std::optional<std::string> result;
        std::optional<std::string> raw;
        QStringList requests; // from the save on
        const char* alert;
    } cases[] = {
        { "removal refused", NVR_CFG_CRUISE_MAP_DELETE, "-1", std::nullopt, { "write 33" },
            NVRPTZCruiseViewController::kSaveFailed },
        { "removal without result", NVR_CFG_CRUISE_MAP_DELETE, std::nullopt, noResult, { "write 33" },
            NVRPTZCruiseViewController::kSaveFailed },
        { "removal not XML", NVR_CFG_CRUISE_MAP_DELETE, std::nullopt, std::string("ok"), { "write 33" },
            NVRPTZCruiseViewController::kSaveFailed },
        // Removed and not written: written once more, and the lists read whatever came of it.
        { "write refused", NVR_CFG_CRUISE_MAP_INFO, "-1", std::nullopt,
            { "write 33", "write 32", "write 32", "read 34", "read 31" },
            NVRPTZCruiseViewController::kSaveFailed },
    };
    auto* pane = openCruise();
    ASSERT_TRUE(choose(pane, kDock));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs->shown.clear();
        simulated(kRecorder).clearConfigSteering();
        if (c.raw)
            replyRaw(c.code, ConfigAccess::Write, *c.raw);
        else
            replyResult(c.code, ConfigAccess::Write, *c.result);
        simulated(kRecorder).clearConfigRequests();
        pane->setCruiseMapInfo(twoPoints());
        // The name belongs to a map the recorder already has, so this save replaces a map instead
        // of adding one.
        pane->performSaveCruiseMap(QStringLiteral("cruise2"));
        ASSERT_TRUE(waitIdle());
        // The steering stays in force during the pass, so the second "write 32" is refused as well
        // and there is no third.
        EXPECT_EQ(cruiseRequests().mid(0, c.requests.size()), c.requests);
        if (c.code == NVR_CFG_CRUISE_MAP_DELETE) {
            // With the removal refused, the log must hold that one request: no write and no list
            // read after it.
            EXPECT_EQ(cruiseRequests().size(), 1);
        }
        // There is one alert per save, even in the case where two writes are refused.
        EXPECT_EQ(alerts(), QStringList { fixed(c.alert) });
    }
    // A refused removal.
    simulated(kRecorder).clearConfigSteering();
    replyResult(NVR_CFG_CRUISE_MAP_DELETE, ConfigAccess::Write, "-1");
    dialogs->shown.clear();
    pane->performRemoveCruiseMap(QStringLiteral("cruise1"));
    ASSERT_TRUE(waitIdle());
    // The refused request is the same as in the first case above, but the alert follows what the
    // user asked for, so the text is the one for removals.
    EXPECT_EQ(alerts(), QStringList { fixed(NVRPTZCruiseViewController::kRemoveFailed) });
}

} // namespace
