// The cruise-map editor of the camera's PTZ cruise pane over a simulated pan-tilt camera:
// building a map point by point, its refusals, linger times, Done and Cancel, removing
// maps, and the map shown only ever being saved under its own name (a failed or late
// details read, a list refresh while a new map is built, a name the camera lists).

#include "tests/settings/CruisePaneFixture.h"
#include "tests/support/TestEnvironment.h"

#include "gateway/GatewayNotifications.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <thread>

namespace settingstest {
namespace {

    using Pane = PTZCruiseViewController;
    // These two keys, together with a row number, address one linger time through setObjectValue
    // and objectValue. They are runtime strings, so a misspelt key would not be caught by the
    // compiler.
    const QString kMapTable = QStringLiteral("cruise map info");
    const QString kTime = QStringLiteral("time");

    // The helpers split the work: addPoints and choose act on the pane as the operator would,
    // points and lingerTimes read back what the pane holds, and cameraMap reads what the camera
    // stored. Comparing the two sides shows whether a map was merely displayed or really saved.
    // postCruiseMaps plays the camera's own event, which can arrive at any time while a map is
    // being edited.
    class PTZCruiseMapEditorTest : public CruisePaneFixture {
    protected:
        // Adds the presets, in order, as the ">>" button does with each chosen.
        static void addPoints(Pane* pane, const QStringList& presets)
        {
            for (const QString& preset : presets) {
                const auto found = pane->presetPointListTV()->findItems(preset, Qt::MatchExactly);
                // A failed ASSERT leaves this helper and not the test that called it, so the
                // remaining presets are not added and the caller's next check on the points fails
                // too.
                ASSERT_FALSE(found.isEmpty()) << preset.toStdString();
                // add() takes the preset that is current in the list, so the selection has to come
                // first.
                pane->presetPointListTV()->setCurrentCell(found.front()->row(), 0);
                pane->add();
            }
        }
        static QStringList points(const Pane* pane)
        {
            QStringList names;
            // Reads the visible table, so a result here is what the operator sees; the structure
            // behind it is checked separately through cruiseMapInfo().
            for (int row = 0; row < pane->cruiseMapInfoTV()->rowCount(); ++row)
                names.append(pane->cruiseMapInfoTV()->item(row, 0)->text());
            return names;
        }
        static std::vector<int> lingerTimes(const Pane* pane)
        {
            // Copies the whole array, including entries past the last point in use, so a test can
            // also see that unused entries are 0.
            const auto& t = pane->cruiseMapPrepointLingerTime().time;
            return std::vector<int>(std::begin(t), std::end(t));
        }
        // The camera's cruise map of that name: its points, or nothing.
        std::optional<kov::devsim::CruiseMap> cameraMap(const std::string& name)
        {
            // The map is copied while the callback has the state, so no pointer into the camera's
            // state leaves it. The return type is spelt out because the two returns, a map and
            // nullopt, have no common type to deduce.
            return simulated(kCamera).withState(
                [&](auto&, auto&,
                    std::vector<kov::devsim::PtzState>& ptz) -> std::optional<kov::devsim::CruiseMap> {
                    if (const auto* map = ptz[0].cruiseMap(name))
                        return *map;
                    return std::nullopt;
                });
        }
        static void choose(Pane* pane, int index)
        {
            // QComboBox emits activated() for a user's choice but not for setCurrentIndex, so the
            // action for the track list is called directly. It also runs when the index does not
            // change, which the retry test relies on.
            pane->cruiseTracksBtn()->setCurrentIndex(index);
            pane->cruiseButtonAction(Pane::TracksTag);
        }
        // The camera's cruise-map event as the gateway posts it, from another thread.
        static void postCruiseMaps(long long deviceId, const QByteArray& payload)
        {
            // The arguments are captured by value and the thread is joined at once, so the post is
            // over before the next step. The handling on the main thread is still queued at that
            // point; flushMainQueue lets it run.
            std::thread([=] {
                NotificationCenter::defaultCenter().post(GatewayNotifications::kCruiseMapDidChange, nullptr,
                    { { GatewayNotifications::kDeviceId, deviceId },
                        { GatewayNotifications::kCuriseMap, payload } });
            }).join();
            flushMainQueue();
        }
        static QByteArray payloadOf(const CruiseMapChange& change)
        {
            // The event travels as the raw bytes of the structure, so its length is exactly sizeof
            // change; the event test cuts it short to check the length rule.
            return QByteArray(reinterpret_cast<const char*>(&change), sizeof change);
        }
    };

    TEST_F(PTZCruiseMapEditorTest, PointsAreAppendedWithinTheMapsRules)
    {
        // Just neighbours must differ, so preset1, preset2, preset1 is kept whole. The ninth
        // point, preset1, follows preset4 and is no repeat, so it is refused for the count alone
        // and the first eight stay. A null refusal means no alert.
        const struct {
            const char* what;
            QStringList added;
            QStringList kept;
            const char* refusal;
        } cases[] = {
            { "same preset twice", { "preset1", "preset1" }, { "preset1" },
                "PTZCruise_Presetpoints_Notsame" },
            { "a preset again later", { "preset1", "preset2", "preset1" },
                { "preset1", "preset2", "preset1" }, nullptr },
            { "a ninth point",
                { "preset1", "preset2", "preset3", "preset4", "preset1", "preset2", "preset3", "preset4",
                    "preset1" },
                { "preset1", "preset2", "preset3", "preset4", "preset1", "preset2", "preset3", "preset4" },
                "PTZCruise_Cruise_Exceeded" },
        };
        Pane* pane = openCruisePane();
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            dialogs->shown.clear();
            // Opens the editor with an empty map, whatever the pane was showing before.
            pane->editCruiseMap();
            EXPECT_TRUE(points(pane).isEmpty());
            addPoints(pane, c.added);
            EXPECT_EQ(points(pane), c.kept);
            EXPECT_EQ(alerts(),
                c.refusal ? QStringList { alertText("IPCManage_Add_Failed", c.refusal) } : QStringList());
            // Leaves the editor before the next row. Cancel reads the chosen map again, so the
            // wait keeps that reply from landing in the next row.
            pane->addCruiseMap(Pane::CancelTag);
            ASSERT_TRUE(waitIdle());
        }
        // Adding, refusing and cancelling all happen in the pane; the camera is written to by none
        // of them.
        EXPECT_TRUE(writtenCodes().empty());
    }

    TEST_F(PTZCruiseMapEditorTest, RemovingAPointMovesTheLaterOnesUpWithTheirTimes)
    {
        Pane* pane = openCruisePane();
        pane->editCruiseMap();
        addPoints(pane, { "preset1", "preset2", "preset3", "preset4" });
        // The times 10 to 13 differ, so a time that ends up beside the wrong point can be told.
        for (int row = 0; row < 4; ++row)
            pane->setObjectValue(kMapTable, kTime, row, QString::number(10 + row));
        // Row 1 is preset2 with time 11. Removing it shifts both lists by one from there on.
        pane->cruiseMapInfoTV()->setCurrentCell(1, 0);
        pane->deletePoint();
        EXPECT_EQ(points(pane), (QStringList { "preset1", "preset3", "preset4" }));
        // 11 is gone, 12 and 13 moved up with their points, and the freed fourth entry is 0 rather
        // than a second 13.
        EXPECT_EQ(lingerTimes(pane), (std::vector<int> { 10, 12, 13, 0, 0, 0, 0, 0 }));
        // With three points left, index 3 is the first unused name. It must be empty in the
        // structure as well, or the removed tail could be sent as a fourth point.
        EXPECT_EQ(pane->cruiseMapInfo().pointName[3][0], '\0');

        // A, B, A with B removed leaves two equal neighbours, which Done refuses.
        pane->editCruiseMap();
        addPoints(pane, { "preset1", "preset2", "preset1" });
        pane->cruiseMapInfoTV()->setCurrentCell(1, 0);
        // The rule against equal neighbours is applied when a point is added, and a removal can
        // get past it. That is why Done checks the map again.
        pane->deletePoint();
        EXPECT_EQ(points(pane), (QStringList { "preset1", "preset1" }));
        pane->cruiseNameTF()->setText(QStringLiteral("twice"));
        dialogs->shown.clear();
        pane->addCruiseMap(Pane::DoneTag);
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(
            alerts(), QStringList { alertText("IPCManage_Add_Failed", "PTZCruise_Presetpoints_Notsame") });
        // A refused Done keeps the editor open with the name and points, so the operator can
        // correct the map instead of building it again.
        EXPECT_TRUE(pane->isEditingNewMap());
        EXPECT_EQ(pane->cruiseNameTF()->text(), QStringLiteral("twice"));
        EXPECT_TRUE(writtenCodes().empty());
        pane->addCruiseMap(Pane::CancelTag);
    }

    TEST_F(PTZCruiseMapEditorTest, DoneIsEnabledOnlyForANameAndTwoPointsTheCameraTakes)
    {
        // The rows sit on the limits: one point is too few, 20 characters are accepted and 21 are
        // not, and a space is refused while letters, digits, "_" and "-" pass.
        const struct {
            int points;
            const char* name;
            bool enabled;
        } cases[] = {
            { 1, "patrol", false },
            { 2, "", false },
            { 2, "abcdefghijklmnopqrstu", false }, // 21 characters
            { 2, "night patrol", false },
            { 2, "abcdefghijklmnopqrst", true }, // 20 characters
            { 2, "Gate_2-a", true },
        };
        Pane* pane = openCruisePane();
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            pane->editCruiseMap();
            // The rows restart the editor without Cancel. After a row that ended enabled, such as
            // the 20-character name, this shows that a restart clears what had enabled the button.
            EXPECT_FALSE(pane->doneBtn()->isEnabled());
            // mid(0, 1) leaves preset1 alone and mid(0, 2) leaves both presets.
            addPoints(pane, QStringList { "preset1", "preset2" }.mid(0, c.points));
            pane->cruiseNameTF()->setText(QString::fromLatin1(c.name));
            EXPECT_EQ(pane->doneBtn()->isEnabled(), c.enabled);
        }
        pane->addCruiseMap(Pane::CancelTag);
    }

    TEST_F(PTZCruiseMapEditorTest, TypedLingerTimesAreWholeSecondsUpToAMinute)
    {
        // 0 and 60 are both accepted and spaces around the number are ignored. 61, -1, 2.5 and a
        // word are refused, which shows as the old 5 staying. Row 7 is the last of the eight.
        const struct {
            int row;
            const char* typed;
            int stored; // in the row, which held 5
        } cases[] = {
            { 0, "0", 0 },
            { 0, "60", 60 },
            { 1, " 7 ", 7 },
            { 0, "61", 5 },
            { 0, "-1", 5 },
            { 0, "2.5", 5 },
            { 0, "ten", 5 },
            { 7, "9", 9 },
        };
        Pane* pane = openCruisePane();
        for (const auto& c : cases) {
            SCOPED_TRACE(c.typed);
            TvxCruisePrePointLingerTime times = pane->cruiseMapPrepointLingerTime();
            // Every entry starts at 5, a value none of the rows types, so an accepted 0 cannot be
            // confused with a refusal or with an untouched entry.
            std::fill(std::begin(times.time), std::end(times.time), 5);
            pane->setCruiseMapPrepointLingerTime(times);
            pane->setObjectValue(kMapTable, kTime, c.row, QString::fromLatin1(c.typed));
            EXPECT_EQ(pane->objectValue(kMapTable, kTime, c.row).toInt(), c.stored);
        }
        // Rows beyond the map's eight change nothing.
        const std::vector<int> before = lingerTimes(pane);
        pane->setObjectValue(kMapTable, kTime, 8, QStringLiteral("3"));
        pane->setObjectValue(kMapTable, kTime, -1, QStringLiteral("3"));
        EXPECT_EQ(lingerTimes(pane), before);
        // Reading past the last row gives an invalid QVariant, which differs from a valid time of
        // 0.
        EXPECT_FALSE(pane->objectValue(kMapTable, kTime, 8).isValid());
    }

    TEST_F(PTZCruiseMapEditorTest, ANewMapIsSavedWithItsTimesShowsAfterTheEventAndOnlyItMayBeRemoved)
    {
        Pane* pane = openCruisePane();
        pane->editCruiseMap();
        addPoints(pane, { "preset1", "preset3" });
        // Just the second point gets a time, so its place in the camera's copy below shows that
        // times and points are stored under the same index.
        pane->setObjectValue(kMapTable, kTime, 1, QStringLiteral("12"));
        pane->cruiseNameTF()->setText(QStringLiteral("patrol"));
        ASSERT_TRUE(pane->doneBtn()->isEnabled());
        pane->addCruiseMap(Pane::DoneTag);
        ASSERT_TRUE(waitIdle());
        EXPECT_TRUE(alerts().isEmpty()) << alerts().join(QStringLiteral("; ")).toStdString();
        EXPECT_FALSE(pane->isEditingNewMap());
        // The map goes first and its linger times second, as two separate writes.
        EXPECT_EQ(writtenCodes(), (std::vector<int> { NET_CFG_CRUISE_MAP_SET, NET_CFG_CRUISE_LINGER_TIME }));
        const auto saved = cameraMap("patrol");
        // The following lines dereference the optional, so an empty one has to end the test here.
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->points, (std::vector<std::string> { "preset1", "preset3" }));
        EXPECT_EQ(saved->lingerTimes[1], 12);
        // The camera's event lists it.
        ASSERT_TRUE(kovtest::waitUntil([&] { return pane->cruiseTracksBtn()->count() == 3; }));
        ASSERT_TRUE(waitIdle());
        // The two default maps keep positions 0 and 1, so the new one comes third.
        EXPECT_EQ(pane->cruiseTracksBtn()->itemText(2), QStringLiteral("patrol"));

        // The two default maps stay; the third goes.
        for (const int index : { 0, 1 }) {
            SCOPED_TRACE(index);
            dialogs->shown.clear();
            choose(pane, index);
            // The map's details must have been read before it is removed, so that a refusal is due
            // to its being a default map.
            ASSERT_TRUE(waitIdle());
            pane->removeCruiseMap();
            ASSERT_TRUE(waitIdle());
            EXPECT_EQ(alerts(),
                QStringList {
                    alertText("IPCManage_Remove_Failed", "PTZCruise_Defaultcruise_CannotRemoved") });
        }
        // writtenCodes() is not emptied by reading. It still holds the two writes of the save, so
        // neither refused removal reached the camera.
        EXPECT_EQ(writtenCodes().size(), 2u);
        choose(pane, 2);
        ASSERT_TRUE(waitIdle());
        // These points come from the camera's stored map, since the two default maps were shown in
        // between.
        EXPECT_EQ(points(pane), (QStringList { "preset1", "preset3" }));
        pane->removeCruiseMap();
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(writtenCodes().back(), NET_CFG_CRUISE_MAP_DELETE);
        EXPECT_FALSE(cameraMap("patrol"));
        // The list shrinks when the camera's answer to the removal arrives, so it is waited for
        // and not checked at once.
        ASSERT_TRUE(kovtest::waitUntil([&] { return pane->cruiseTracksBtn()->count() == 2; }));
        ASSERT_TRUE(waitIdle());
    }

    TEST_F(PTZCruiseMapEditorTest, ANameTheCameraListsIsRefused)
    {
        Pane* pane = openCruisePane();
        pane->editCruiseMap();
        addPoints(pane, { "preset2", "preset4" });
        // cruise2 is one of the camera's own maps. Writing under that name would replace its
        // points with the ones just added.
        pane->cruiseNameTF()->setText(QStringLiteral("cruise2"));
        pane->addCruiseMap(Pane::DoneTag);
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(alerts(), QStringList { alertText("IPCManage_Add_Failed", "PTZCruise_Cruisename_Exists") });
        EXPECT_TRUE(pane->isEditingNewMap());
        EXPECT_TRUE(writtenCodes().empty());
        // cruise2 still has its own preset3 and preset4, not the refused preset2 and preset4.
        EXPECT_EQ(cameraMap("cruise2")->points, (std::vector<std::string> { "preset3", "preset4" }));
        pane->addCruiseMap(Pane::CancelTag);
        ASSERT_TRUE(waitIdle());
    }

    TEST_F(PTZCruiseMapEditorTest, CancelReadsTheChosenMapAgain)
    {
        Pane* pane = openCruisePane();
        choose(pane, 1);
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(points(pane), (QStringList { "preset3", "preset4" }));
        pane->editCruiseMap();
        addPoints(pane, { "preset1", "preset2" });
        // Clears the log so that the two reads below are known to come from Cancel.
        simulated(kCamera).clearConfigRequests();
        pane->addCruiseMap(Pane::CancelTag);
        ASSERT_TRUE(waitIdle());
        // Cancel asks the camera again instead of restoring a kept copy, so the map shown
        // afterwards is the stored one.
        EXPECT_EQ(requests(), (QStringList { "read 63", "read 64" }));
        EXPECT_EQ(points(pane), (QStringList { "preset3", "preset4" }));
        EXPECT_EQ(pane->shownMapName(), QStringLiteral("cruise2"));
        // The name panel and the list panel take turns: leaving the editor hides the first and
        // brings back the second.
        EXPECT_TRUE(pane->cruiseMapNameEditView()->isHidden());
        EXPECT_FALSE(pane->cruiseMapListEditView()->isHidden());
    }

    TEST_F(PTZCruiseMapEditorTest, AfterAFailedDetailsReadSaveLeavesTheMapAndChoosingItAgainRetries)
    {
        Pane* pane = openCruisePane();
        EXPECT_EQ(points(pane), (QStringList { "preset1", "preset2" }));
        simulated(kCamera).failConfig(NET_CFG_CRUISE_MAP_INFO, ConfigAccess::Read, NET_RET_FAILED);
        choose(pane, 1);
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(alerts(), QStringList { alertText("KOV_Failed_Get_Settings", "KOV_TimeOut") });
        // The points of cruise1 must not stay on screen once cruise2 is chosen. If they did, a
        // save could write them under the name cruise2.
        EXPECT_TRUE(points(pane).isEmpty());
        dialogs->shown.clear();
        pane->saveCruiseMap();
        ASSERT_TRUE(waitIdle());
        // The save is refused in the pane, as it holds no details that belong to the chosen map.
        EXPECT_EQ(alerts(), QStringList { alertText("PTZCruise_Save_Cruise_Failed", nullptr) });
        EXPECT_TRUE(writtenCodes().empty());
        EXPECT_EQ(cameraMap("cruise2")->points, (std::vector<std::string> { "preset3", "preset4" }));

        simulated(kCamera).clearConfigSteering();
        // The index is already 1, so the combo box sees no change; the retry comes from the action
        // itself, which must read again because the last read failed.
        choose(pane, 1);
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(points(pane), (QStringList { "preset3", "preset4" }));
        // Now the map's own points go back under its own name.
        dialogs->shown.clear();
        // Changes one time, so that the save can be seen in the camera while the points must stay
        // as they were.
        pane->setObjectValue(kMapTable, kTime, 0, QStringLiteral("20"));
        pane->saveCruiseMap();
        ASSERT_TRUE(waitIdle());
        EXPECT_TRUE(alerts().isEmpty()) << alerts().join(QStringLiteral("; ")).toStdString();
        EXPECT_EQ(cameraMap("cruise2")->points, (std::vector<std::string> { "preset3", "preset4" }));
        EXPECT_EQ(cameraMap("cruise2")->lingerTimes[0], 20);
        EXPECT_EQ(cameraMap("cruise1")->points, (std::vector<std::string> { "preset1", "preset2" }));
    }

    TEST_F(PTZCruiseMapEditorTest, ADetailsReplyShowsOnlyWhileItsMapIsChosen)
    {
        Pane* pane = openCruisePane();
        // The 200 ms delay keeps the reply for cruise2 under way while the second choice is made.
        simulated(kCamera).withSteering([](kov::devsim::ConfigSteering& s) {
            s.setDelay(NET_CFG_CRUISE_MAP_INFO, ConfigAccess::Read, std::chrono::milliseconds(200));
        });
        // There is no wait between the two choices on purpose. The details of cruise2 arrive when
        // cruise1 is already chosen again and have to be dropped.
        choose(pane, 1);
        choose(pane, 0);
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(pane->cruiseTracksBtn()->currentText(), QStringLiteral("cruise1"));
        // The shown name is checked along with the combo box text, since a late reply could change
        // the first without touching the second.
        EXPECT_EQ(pane->shownMapName(), QStringLiteral("cruise1"));
        EXPECT_EQ(points(pane), (QStringList { "preset1", "preset2" }));
    }

    TEST_F(PTZCruiseMapEditorTest, AListRefreshWhileANewMapIsBuiltKeepsItsPoints)
    {
        Pane* pane = openCruisePane();
        pane->editCruiseMap();
        addPoints(pane, { "preset4", "preset2" });
        pane->cruiseNameTF()->setText(QStringLiteral("late"));
        // The braces zero the structure, so the unused names are empty and the three copied ones
        // stay terminated.
        CruiseMapChange change {};
        change.count = 3;
        std::strcpy(change.mapName[0], "cruise1");
        std::strcpy(change.mapName[1], "cruise2");
        std::strcpy(change.mapName[2], "elsewhere");
        postCruiseMaps(pane->device()->uniqueId, payloadOf(change));
        ASSERT_TRUE(waitIdle());
        // The list takes its entries from the event: "elsewhere" counts although the camera holds
        // no such map. The editor must survive this change of the list under it.
        EXPECT_EQ(pane->cruiseTracksBtn()->count(), 3);
        EXPECT_TRUE(pane->isEditingNewMap());
        EXPECT_EQ(points(pane), (QStringList { "preset4", "preset2" }));
        EXPECT_EQ(pane->cruiseNameTF()->text(), QStringLiteral("late"));
        // Refresh too.
        pane->fetch();
        // A refresh reads the list and could bring a map's details with it; the points under
        // construction must not be replaced by them.
        ASSERT_TRUE(waitIdle());
        EXPECT_TRUE(pane->isEditingNewMap());
        EXPECT_EQ(points(pane), (QStringList { "preset4", "preset2" }));
        pane->addCruiseMap(Pane::DoneTag);
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(cameraMap("late")->points, (std::vector<std::string> { "preset4", "preset2" }));
        // The chosen entry in the list was an existing map during the whole edit. That its points
        // are unchanged shows that the save went to the typed name alone.
        EXPECT_EQ(cameraMap("cruise1")->points, (std::vector<std::string> { "preset1", "preset2" }));
        // Three again, but different ones: the camera's two maps and "late". The entry "elsewhere"
        // existed just in the posted event.
        ASSERT_TRUE(kovtest::waitUntil([&] { return pane->cruiseTracksBtn()->count() == 3; }));
        ASSERT_TRUE(waitIdle());
    }

    TEST_F(PTZCruiseMapEditorTest, TheCruiseMapEventIsReadWithinItsFields)
    {
        Pane* pane = openCruisePane();
        const long long id = pane->device()->uniqueId;
        CruiseMapChange full {};
        // Claims nine maps where the structure has room for eight, so a reader that trusts the
        // count would run past the last name.
        full.count = 9;
        for (int i = 0; i < TVX_CRUISE_MAP_MAX; ++i)
            std::memset(full.mapName[i], 'a' + i, sizeof full.mapName[i]); // no NUL in its 32 bytes
        // Fills the bytes outside the names with a letter of their own, so that text taken from
        // there would show up as z.
        std::memset(full.reserved, 'z', sizeof full.reserved);
        // Too short: ignored. Another camera's: ignored.
        postCruiseMaps(id, payloadOf(full).left(291));
        // This payload is complete and differs from an accepted one just in the device id, so it
        // is the id that gets it ignored.
        postCruiseMaps(id + 1, payloadOf(full));
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(pane->cruiseTracksBtn()->count(), 2);
        postCruiseMaps(id, payloadOf(full));
        ASSERT_TRUE(waitIdle());
        // Eight and not nine: the count is held to the number of names. The test stops here if it
        // is wrong, because the next lines index up to 7.
        ASSERT_EQ(pane->cruiseTracksBtn()->count(), 8);
        // The names have no terminator, so the length has to come from the field: exactly
        // TVX_PTZ_NAME_LEN letters a, without the b's of the next name.
        EXPECT_EQ(pane->cruiseTracksBtn()->itemText(0), QString(TVX_PTZ_NAME_LEN, QLatin1Char('a')));
        EXPECT_EQ(pane->cruiseTracksBtn()->itemText(7), QString(TVX_PTZ_NAME_LEN, QLatin1Char('h')));
    }

    // Differs from the normal pane in this one answer, so a difference in layout between the two
    // panes below comes from the option alone.
    class WithoutModeOption : public PTZCruiseViewController {
    public:
        bool enableCruiseModeOption() const override { return false; }
    };

    TEST_F(PTZCruiseMapEditorTest, WithoutTheModeOptionTheMapAreaTakesItsPlace)
    {
        // A normal pane supplies the expected positions, so the test holds no fixed coordinates
        // and still works when the layout is changed.
        Pane reference;
        reference.view();
        WithoutModeOption pane;
        pane.view();
        // The map area moves to the corner where the mode area would have been and keeps its own
        // size; it is not stretched over the free space.
        EXPECT_EQ(pane.zone2()->geometry().topLeft(), reference.zone1()->geometry().topLeft());
        EXPECT_EQ(pane.zone2()->size(), reference.zone2()->size());
        // isHidden() is true for widgets hidden themselves, not for those merely inside a hidden
        // parent. The search therefore stops at the direct children, which have to be hidden one
        // by one.
        for (QWidget* child : pane.zone1()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            EXPECT_TRUE(child->isHidden()) << child->objectName().toStdString();
        EXPECT_EQ(pane.cruiseMapListEditView()->y(), pane.placeHolder()->y());
    }

} // namespace
} // namespace settingstest
