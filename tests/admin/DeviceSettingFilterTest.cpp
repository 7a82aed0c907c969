// Which groups and panes a device's settings sheet shows: the pane lists, the capability
// filter over the simulated devices with its log lines, and the empty sheets.

#include "tests/admin/SheetFixture.h"

#include <QFile>
#include <QTemporaryDir>

namespace admintest {
namespace {

    // "Group: Nib, Nib" per group of the filtered list.
    QStringList describe(const QList<DeviceSettingPaneList::Group>& groups)
    {
        // A group without items still gives a line, because joining no nibs yields an empty
        // string: "Storage" comes out as "Storage: ", with the blank at the end. The expected
        // texts in the tests below need that blank too.
        QStringList lines;
        for (const auto& group : groups) {
            QStringList nibs;
            for (const auto& item : group.items)
                nibs.append(item.nibName);
            lines.append(group.name + QStringLiteral(": ") + nibs.join(QStringLiteral(", ")));
        }
        return lines;
    }

    // Each row is one full round: set the simulated answer, begin the configuration, open the
    // sheet with stdout captured, compare, close, end the configuration. The rows run against the
    // same fixture, so each has to undo what it began before the next one starts.
    TEST_F(SheetTest, TheCapabilityFilterLeavesOutWhatTheDeviceLacks)
    {
        const struct {
            SimIndex device;
            // True makes the simulated device answer GetDevInfo with NET_RET_SYSTEM_BUSY for this
            // row.
            bool failDeviceInfo;
            // In the form describe() gives. The lists are compared as a whole, so the order of
            // groups and of panes counts as well as their presence.
            QStringList groups;
            QStringList logLines; // each must appear
        } cases[] = {
            // Model 5000: no Wi-Fi and no SD; the mask (4001..5999) and WDR stay, and so does PTZ.
            { kCam5000, false,
                { "Network: Address, State, Reboot", "Video: Privacy, Encoding, WDR", "PTZ: PTZ speed",
                    "Storage: ", "System: Time" },
                { "ability.sdFlag = 0", "group = Storage", "remove item = SdSheetController" } },
            // 3500: neither the mask nor WDR (3001..3999).
            { kCam3500, false,
                { "Network: Address, Wi-Fi, State, Reboot", "Video: Encoding", "PTZ: PTZ speed",
                    "Storage: SD card", "System: Time" },
                { "ability.sdFlag = 1" } },
            // 6000 keeps WDR; without PTZ the whole group goes.
            { kCam6000, false,
                { "Network: Address, Wi-Fi, State, Reboot", "Video: Encoding, WDR", "Storage: SD card",
                    "System: Time" },
                { "group = PTZ", "group contansObject = PTZ" } },
            // 6001 loses both.
            { kCam6001, false,
                { "Network: Address, Wi-Fi, State, Reboot", "Video: Encoding", "PTZ: PTZ speed",
                    "Storage: SD card", "System: Time" },
                {} },
            // Recorders: two model names without the Wi-Fi channel, an empty one with it, and a
            // recorder whose device information cannot be read without it.
            { kNvrXA, false, { "Network: Network", "PTZ: PTZ speed" },
                { "remove item = TestPaneReadWrite" } },
            { kNvrXB, false, { "Network: Network", "PTZ: PTZ speed" }, {} },
            { kNvrNoName, false, { "Network: Network, Wi-Fi channel", "PTZ: PTZ speed" }, {} },
            { kNvrOther, false, { "Network: Network, Wi-Fi channel", "PTZ: PTZ speed" }, {} },
            { kNvrOther, true, { "Network: Network", "PTZ: PTZ speed" }, {} },
        };
        // One record per simulated device. kNvrOther has two rows, and the second has to reuse the
        // record added by the first instead of adding the device again.
        std::map<SimIndex, std::shared_ptr<CDevice>> stored;
        for (const auto& c : cases) {
            SCOPED_TRACE(
                simulated(c.device).profile().name + (c.failDeviceInfo ? " (device information fails)" : ""));
            // Set on every row, with 0 where nothing should fail, and before beginConfig() and
            // openSheet(), so that both already meet the answer the row asks for.
            simulated(c.device).setFailure(
                kov::wire::Operation::GetDevInfo, c.failDeviceInfo ? NET_RET_SYSTEM_BUSY : 0);
            // Indexing the map creates a null pointer for a device not seen before, and that null
            // is what tells a first visit from a later one.
            if (!stored[c.device])
                stored[c.device] = addDevice(c.device);
            const auto device = stored[c.device];
            ASSERT_TRUE(beginConfig(*device));
            // Only the opening is captured, so the log lines checked below come from building the
            // sheet and not from the login before it. GoogleTest allows one stdout capture at a
            // time, so it has to be fetched before the next row starts another.
            testing::internal::CaptureStdout();
            openSheet(device);
            const QString output = QString::fromStdString(testing::internal::GetCapturedStdout());
            EXPECT_EQ(describe(sheet->entries()), c.groups);
            QStringList expectedRows;
            // The part before the first colon is the group name: "Network: Address, State, Reboot"
            // gives "Network". The rows on view must match the filtered entries one for one,
            // including a group that has no panes left.
            for (const QString& line : c.groups)
                expectedRows.append(line.section(QLatin1Char(':'), 0, 0));
            EXPECT_EQ(groups(), expectedRows);
            for (const QString& line : c.logLines)
                EXPECT_TRUE(output.contains(line)) << line.toStdString() << " not in:\n"
                                                   << output.toStdString();
            // The unregistered class never reached the filter.
            EXPECT_FALSE(output.contains(QStringLiteral("remove item = NoSuchViewController")));
            // The camera list names this class, so it must turn up somewhere in the log. Together
            // with the check above, this shows that it was dropped by something other than the
            // filter's removal.
            if (device->type == DeviceTypeIPC) {
                EXPECT_TRUE(output.contains(QStringLiteral("NoSuchViewController"))) << output.toStdString();
            }
            closeSheet();
            center->endConfigDevice(device.get());
        }
        // The last row leaves kNvrOther failing GetDevInfo; 0 takes that back once the loop is
        // over.
        simulated(kNvrOther).setFailure(kov::wire::Operation::GetDevInfo, 0);
    }

    TEST_F(SheetTest, AGroupWhoseOnlyPaneIsLeftOutStaysWithAnEmptyTabView)
    {
        const auto device = openedDevice(kCam5000);
        openSheet(device);
        // indexOf() gives -1 when the group is missing. The assertion after it ends the test
        // there, before -1 or the row after it could be selected.
        const int storage = int(groups().indexOf(QStringLiteral("Storage")));
        ASSERT_GE(storage, 0);
        selectGroup(storage);
        EXPECT_EQ(sheet->tabView()->count(), 0);
        EXPECT_TRUE(sheet->activity());
        savePicture(sheet.get(), QStringLiteral("DeviceSettingSheet_empty_group"));
        // The next group has its panes again.
        selectGroup(storage + 1);
        EXPECT_EQ(tabs(), QStringList { QStringLiteral("Time") });
    }

    TEST_F(SheetTest, ACameraWithoutCapabilitiesAndADeviceOfAnotherTypeGetAnEmptySheet)
    {
        // Model 0 reported; capabilities never read (no login yet); a type the sheet has no list for.
        const auto model0 = openedDevice(kCamModel0);
        const auto neverLoggedIn = addDevice(kCam5000);
        const auto otherType = addDevice(kCam3500);
        // Only the type is changed on a record that was added as a camera. The pane list test
        // below expects an empty resource name for this same number.
        otherType->type = DeviceType(2);
        int result = -1;
        for (const auto& device : { model0, neverLoggedIn, otherType }) {
            SCOPED_TRACE(device->name.toStdString());
            openSheet(device);
            EXPECT_TRUE(sheet->entries().isEmpty());
            EXPECT_EQ(sheet->sourceview()->topLevelItemCount(), 0);
            EXPECT_EQ(sheet->tabView()->count(), 0);
            // The online notice is not followed.
            postOnlineState(device->uniqueId, false);
            // The notice has to be delivered before the checks. Without the flush they could pass
            // merely because it was still waiting.
            flushMainQueue();
            EXPECT_TRUE(sheet->tips()->text().isEmpty());
            EXPECT_FALSE(sheet->reconnect());
            // Done still ends it, with 1.
            result = -1;
            // The result goes back to -1 in each round, so a 1 left by the previous sheet cannot
            // satisfy the check. It is read straight after the click, so the sheet has to finish
            // within the click itself.
            QObject::connect(sheet.get(), &QDialog::finished, sheet.get(), [&](int code) { result = code; });
            sheet->doneBtn()->click();
            EXPECT_EQ(result, 1);
            EXPECT_TRUE(sheet->hasEnded());
        }
        savePicture(sheet.get(), QStringLiteral("DeviceSettingSheet_no_capabilities"));
        // Only model0 came from openedDevice(). The other two were merely added, with no
        // configuration begun here that would need ending.
        center->endConfigDevice(model0.get());
    }

    // Bad entries are dropped one by one while their good neighbours stay. Of the six items in
    // "items of the wrong types", only the last has a usable class and nib, which leaves "G: b".
    // An item without a nib is kept under its class name, as "B" in the good list. A group with an
    // empty array stays, but one without an array goes.
    TEST(DeviceSettingPaneList, WhatCannotBeUsedIsSkippedWithALogLine)
    {
        // Stands in for the registry of pane classes: "A" and "B" exist, and "C" is the one nobody
        // registered.
        const auto known
            = [](const QString& name) { return name == QLatin1String("A") || name == QLatin1String("B"); };
        const struct {
            const char* name;
            const char* json;
            QStringList groups;
            // Group and item numbers count the entries as they stand in the file, bad ones
            // included: the bare string "G" after the group named 7 is "group 1". One part is
            // enough even where several entries are skipped.
            const char* logged; // a part of the log line, or nullptr for none
        } cases[] = {
            { "a good list",
                R"({"Device Management Items": [{"Group": "G1", "Sub Items": [{"Class": "A", "Nib": "a"},
                    {"Class": "B"}]}, {"Group": "G2", "Sub Items": []}]})",
                { "G1: a, B", "G2: " }, nullptr },
            { "not JSON", "{ nothing", {}, "no array" },
            { "no items", R"({"Items": []})", {}, "no array \"Device Management Items\"" },
            { "items not an array", R"({"Device Management Items": {"Group": "G"}})", {}, "no array" },
            { "a group without sub items",
                R"({"Device Management Items": [{"Group": "G1"}, {"Group": "G2", "Sub Items": [{"Class": "A"}]}]})",
                { "G2: A" }, "group 0" },
            { "a group name of another type",
                R"({"Device Management Items": [{"Group": 7, "Sub Items": []}, "G", {"Group": "G3", "Sub Items": []}]})",
                { "G3: " }, "group 1" },
            { "sub items of another type",
                R"({"Device Management Items": [{"Group": "G", "Sub Items": "A"}]})", {}, "group 0" },
            { "items of the wrong types",
                R"({"Device Management Items": [{"Group": "G", "Sub Items": ["A", {"Class": 3}, {"Class": ""},
                    {"Class": "A", "Nib": 1}, {"Nib": "a"}, {"Class": "B", "Nib": "b"}]}]})",
                { "G: b" }, "group \"G\", item 0" },
            { "a class nobody registered",
                R"({"Device Management Items": [{"Group": "G", "Sub Items": [{"Class": "C"}, {"Class": "A"}]}]})",
                { "G: A" }, "no class \"C\" is registered" },
        };
        QTemporaryDir folder;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const QString path = folder.filePath(QString::fromLatin1(c.name) + QStringLiteral(".json"));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.json);
            // Closing writes out what QFile still buffers, so read() finds the whole text when it
            // opens the path itself.
            file.close();
            testing::internal::CaptureStdout();
            const auto groups = DeviceSettingPaneList::read(path, known);
            const QString output = QString::fromStdString(testing::internal::GetCapturedStdout());
            EXPECT_EQ(describe(groups), c.groups);
            if (c.logged)
                EXPECT_TRUE(output.contains(QLatin1String(c.logged))) << output.toStdString();
            else
                EXPECT_FALSE(output.contains(QLatin1String("skipped"))) << output.toStdString();
        }
        // A file that does not exist ends like an unusable one: an empty list and a log line, with
        // no other sign to the caller.
        testing::internal::CaptureStdout();
        EXPECT_TRUE(
            DeviceSettingPaneList::read(folder.filePath(QStringLiteral("missing.json")), known).isEmpty());
        EXPECT_TRUE(QString::fromStdString(testing::internal::GetCapturedStdout())
                        .contains(QLatin1String("skipped")));
    }

    TEST(DeviceSettingPaneList, TheCompiledInListsNameThePanesTheFilterLeavesOut)
    {
        // Accepting every class keeps the lists whole, so the test sees what the resources name
        // and does not depend on which panes are registered.
        const auto every = [](const QString&) { return true; };
        const auto camera
            = DeviceSettingPaneList::read(DeviceSettingPaneList::resourceForDeviceType(DeviceTypeIPC), every);
        const auto recorder
            = DeviceSettingPaneList::read(DeviceSettingPaneList::resourceForDeviceType(DeviceTypeNVR), every);
        EXPECT_TRUE(DeviceSettingPaneList::resourceForDeviceType(2).isEmpty());
        // Empty lists would pass the check for duplicates at the end without proving anything, so
        // the test stops here if nothing was read.
        ASSERT_FALSE(camera.isEmpty());
        ASSERT_FALSE(recorder.isEmpty());
        // Group names and class names go into one flat list. That lets "PTZ", a group, be looked
        // up together with the classes, and makes the check for duplicates cover both.
        const auto names = [](const QList<DeviceSettingPaneList::Group>& groups) {
            QStringList found;
            for (const auto& group : groups) {
                found.append(group.name);
                for (const auto& item : group.items)
                    found.append(item.className);
            }
            return found;
        };
        const QStringList cameraNames = names(camera);
        // The filter's log lines in the first test carry such names, "remove item =
        // SdSheetController" for one. A pane renamed in the list alone would no longer go by the
        // name expected here.
        for (const char* name : { "WifiConfigViewController", "OSDMaskViewController", "SdSheetController",
                 "WdrViewController", "PTZ" })
            EXPECT_TRUE(cameraNames.contains(QLatin1String(name))) << name;
        EXPECT_TRUE(names(recorder).contains(QStringLiteral("NVRWifiChannelViewController")));
        // Every class is named once per list: a pane is one tab.
        for (const QStringList& list : { cameraNames, names(recorder) })
            EXPECT_EQ(QSet<QString>(list.begin(), list.end()).size(), list.size());
    }

    TEST(DeviceSettingSheetController, ModelRangesAndRecorderNamesOfTheFilter)
    {
        // Both edges of each range are tried. The round thousands are true, while 1001 to 1999,
        // 3001 to 3999, 6001 to 6999 and 7001 to 7999 are false at their ends. The cameras in the
        // first test agree on WDR: 5000 and 6000 keep it, 3500 and 6001 lose it.
        const struct {
            int model;
            bool amb;
        } models[] = { { 1000, true }, { 1001, false }, { 1999, false }, { 2000, true }, { 3000, true },
            { 3001, false }, { 3999, false }, { 4000, true }, { 5000, true }, { 6000, true }, { 6001, false },
            { 6999, false }, { 7000, true }, { 7001, false }, { 7999, false }, { 8000, true } };
        for (const auto& m : models)
            EXPECT_EQ(DeviceSettingSheetController::isAmbDevice(m.model), m.amb) << m.model;

        // The whole name has to match. "QR4420XA" is refused the channel, but one letter less, one
        // letter more or trailing blanks make it a different name, which gets the channel, as an
        // empty one does.
        const struct {
            std::string model; // up to the whole 64-byte field, with no terminator
            bool wifiChannel;
        } names[] = { { "", true }, { "QR4420XA", false }, { "QR4420XB", false }, { "QR2260XC", false },
            { "QR4420X", true }, { "QR4420XAB", true }, { std::string(64, 'Q'), true },
            { "QR4420XA" + std::string(56, ' '), true } };
        for (const auto& n : names) {
            // Zeroed first, so a name shorter than the field is followed by zero bytes. The names
            // of 64 characters fill it and leave no room for one.
            tagNvrDevInfo info {};
            // The copy is held to the size of the field, so a longer name added to the table would
            // be cut instead of running into the fields behind it.
            std::memcpy(info.model, n.model.data(), std::min(n.model.size(), sizeof info.model));
            // The next field follows without a terminator in between.
            std::memset(info.version, 'X', sizeof info.version);
            EXPECT_EQ(DeviceSettingSheetController::supportsWifiChannel(info), n.wifiChannel) << n.model;
        }
    }

} // namespace
} // namespace admintest
