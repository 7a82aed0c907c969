// The camera's recording storage, SD card, scheduled recording and snapshot panes over
// the simulated cameras: the storage items, selection and space label for each storage
// place and card state, what Save sends back, the card's texts and its formatting, the
// scheduled recording record and stream kept as read, and the snapshot interval and
// storage place rules of each model.

#include "tests/settings/CameraPaneFixture.h"

#include "settings/camera/RecordPathViewController.h"
#include "settings/camera/ScheduleRecordViewController.h"
#include "settings/camera/SdSheetController.h"
#include "settings/camera/SnapConfigViewController.h"

#include <sstream>

namespace settingstest {
namespace {

    // The cameras of these suites, by simulator index.
    enum StorageCamera : size_t {
        // The enumerators stand in the order of the rows in storageSet(), and their values serve
        // as simulator indexes. A camera added or moved in one list must change in the other at
        // the same place.
        kCard,
        kNoCard,
        k4000,
        k25000,
        k3999,
        k6000,
        k7500,
        k30000,
        k6201,
        k6001,
        k50,
        kModel0
    };

    std::string storageSet()
    {
        // The model numbers sit on and next to the limits the tests probe, such as 3999 and 4000
        // or 6000 and 6001. The sd flag becomes the camera's capability and is false for NoCard
        // and M6201.
        const struct {
            const char* name;
            int model;
            bool sd;
        } cameras[] = { { "Card", 1120, true }, { "NoCard", 1030, false }, { "M4000", 4000, true },
            { "M25000", 25000, true }, { "M3999", 3999, true }, { "M6000", 6000, true },
            { "M7500", 7500, true }, { "M30000", 30000, true }, { "M6201", 6201, false },
            { "M6001", 6001, true }, { "M50", 50, true }, { "M0", 0, true } };
        std::ostringstream json;
        json << R"({ "devices": [)";
        int n = 0;
        for (const auto& c : cameras) {
            // The comma goes before each entry but the first, which keeps the array valid JSON.
            // The last octet of the address is 10 + n, from 10 to 21 for these twelve rows, so it
            // stays two digits wide and unique.
            json << (n ? "," : "") << R"({ "kind": "camera", "name": ")" << c.name
                 << R"(", "modelName": "QC1000", "model": )" << c.model
                 << R"(, "address": "127.0.0.1", "mac": "0012CC0001)" << (10 + n)
                 << R"(", "serial": "SN-STORE-)" << n << R"(", "capabilities": { "sd": )"
                 << (c.sd ? "true" : "false") << " } }";
            ++n;
        }
        json << "] }";
        return json.str();
    }

    class StoragePanesTest : public CameraPaneFixture {
    protected:
        std::string deviceSet() const override { return storageSet(); }

        // The last record camera `index` was sent with `code`.
        template <typename Record> std::optional<Record> lastWritten(int code, size_t index)
        {
            // Each matching write replaces the one found before, so the last one in writes() is
            // returned. The result is empty when the code was never written, which callers must
            // rule out before they dereference it.
            std::optional<Record> found;
            for (const auto& w : simulated(index).writes()) {
                if (w.code != code || w.slotBytes.empty())
                    continue;
                // The record starts zeroed and the copy is bounded by the shorter of the two
                // sizes, so a short slot leaves zeros at the end and a long one cannot run past
                // the record.
                Record r {};
                std::memcpy(&r, w.slotBytes[0].data(), std::min(sizeof r, w.slotBytes[0].size()));
                found = r;
            }
            return found;
        }
        // Counts the writes since the camera's list began. A test that saves several times on one
        // camera has to compare with a count taken earlier.
        int writesOf(int code, size_t index)
        {
            const auto codes = writtenCodes(index);
            return int(std::count(codes.begin(), codes.end(), code));
        }
        // Changes only the card fields of the stored state, so the rest of the record stays as the
        // simulator has it. Both texts must fit their fixed fields with the terminating zero,
        // since strcpy does not check the length.
        void setCard(size_t index, int sdState, const char* free, const char* total)
        {
            DevState state = record<DevState>(NET_CFG_DEV_STATE, index);
            state.sdState = sdState;
            // Clearing first leaves no tail of a longer earlier text behind the new terminator.
            std::memset(state.sdFreeSpace, 0, sizeof state.sdFreeSpace);
            std::memset(state.sdTotalSpace, 0, sizeof state.sdTotalSpace);
            std::strcpy(state.sdFreeSpace, free);
            std::strcpy(state.sdTotalSpace, total);
            setRecord(NET_CFG_DEV_STATE, state, index);
        }
        // The two capacities are arbitrary marks: a save that rebuilt the record instead of
        // returning the one it read would lose the 22.
        void setPath(size_t index, int path)
        {
            RecordPath p {};
            p.path = path;
            p.freeCapacity = 11;
            p.totalCapacity = 22;
            setRecord(NET_CFG_RECORD_PATH, p, index);
        }
        // Returns the titles in display order, so a comparison checks the order of the items as
        // well as their presence.
        static QStringList items(const QComboBox* popup)
        {
            QStringList titles;
            for (int i = 0; i < popup->count(); ++i)
                titles.append(popup->itemText(i));
            return titles;
        }
    };

    TEST_F(StoragePanesTest, StoragePlaceItemsSelectionAndSpace)
    {
        const QStringList withCard
            = { text("RecordPath_PathNO"), text("RecordPath_Path_SDCard"), text("RecordPath_Path_FTP") };
        const QStringList withoutCard = { text("RecordPath_PathNO"), text("RecordPath_Path_FTP") };
        // The label's text and its visibility are separate expectations. With FTP chosen and a
        // card present, for example, the text is filled in as "3.0GB/30.0GB" while the label stays
        // hidden; the label shows only in the rows with the SD place on the camera that has a
        // card.
        const struct {
            size_t camera;
            int path;
            int sdState;
            int index;
            bool labelShown;
            QString label;
            std::optional<int> sent; // Save right after the read (none: the camera refuses it)
        } cases[] = {
            { kCard, RECORD_PATH_SD, 1, 1, true, "3.0GB/30.0GB", RECORD_PATH_SD },
            { kCard, RECORD_PATH_SD, 0, 1, true, text("RecordPath_Path_NO_SDCard"), std::nullopt },
            { kCard, RECORD_PATH_FTP, 1, 2, false, "3.0GB/30.0GB", RECORD_PATH_FTP },
            { kCard, RECORD_PATH_NONE, 1, 0, false, "3.0GB/30.0GB", RECORD_PATH_NONE },
            { kCard, RECORD_PATH_FTP, 0, 2, false, "", RECORD_PATH_FTP },
            { kNoCard, RECORD_PATH_NONE, 0, 0, false, "", RECORD_PATH_NONE },
            { kNoCard, RECORD_PATH_FTP, 0, 1, false, "", RECORD_PATH_FTP },
            { kNoCard, RECORD_PATH_SD, 0, 0, false, "", RECORD_PATH_NONE }, // no item shows it
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message()
                << "camera " << c.camera << " path " << c.path << " sdState " << c.sdState);
            // "3145728K" and "31457280" (no unit) are both kilobytes.
            setCard(c.camera, c.sdState, "3145728K", "31457280");
            // Both records must be in place before the fetch, because the pane combines the card
            // state with the storage place.
            setPath(c.camera, c.path);
            auto* pane
                = openPane<RecordPathViewController>(QStringLiteral("RecordPathViewController"), c.camera);
            ASSERT_TRUE(fetched(pane));
            // The table uses just kCard and kNoCard. Without a card the SD item is left out, which
            // moves FTP from index 2 to index 1.
            EXPECT_EQ(items(pane->pathPopUpButton()), c.camera == kCard ? withCard : withoutCard);
            EXPECT_EQ(pane->pathPopUpButton()->currentIndex(), c.index);
            EXPECT_EQ(!pane->sdCardSpaceLab()->isHidden(), c.labelShown);
            EXPECT_EQ(pane->sdCardSpaceLab()->text(), c.label);
            EXPECT_TRUE(dialogs->shown.empty());
            if (c.camera == kCard && c.path == RECORD_PATH_SD && c.sdState == 1)
                savePicture(pane, QStringLiteral("RecordPathViewController"));
            // In the row where the SD place is stored but the card state is 0, the camera would
            // refuse the save, so the check ends with the display.
            if (!c.sent)
                continue;
            ASSERT_TRUE(saved(pane));
            const auto sent = lastWritten<RecordPath>(NET_CFG_RECORD_PATH, c.camera);
            ASSERT_TRUE(sent);
            // The value follows the selected item, not the value read: on the camera without a
            // card a stored SD place shows as item 0, and saving it sends RECORD_PATH_NONE.
            EXPECT_EQ(sent->path, *c.sent);
            EXPECT_EQ(sent->totalCapacity, 22); // the rest of the record as read
            EXPECT_TRUE(dialogs->shown.empty());
        }
        // A read of the state that fails never reads the storage place.
        simulated(kCard).clearConfigRequests();
        // The state is the first step of the fetch, and the storage place is asked for only once
        // it has arrived.
        simulated(kCard).failConfig(NET_CFG_DEV_STATE, ConfigAccess::Read, NET_RET_FAILED);
        auto* pane = openPane<RecordPathViewController>(QStringLiteral("RecordPathViewController"), kCard);
        ASSERT_TRUE(fetched(pane));
        // Code 6 is the storage place. The rows above fetched it from this same camera, so the
        // check depends on the request list having been cleared before this fetch.
        EXPECT_FALSE(requests(kCard).contains(QStringLiteral("read 6")));
        EXPECT_EQ(alerts(), (QStringList { alertText("KOV_Failed_Get_Settings", "KOV_TimeOut") }));
    }

    TEST_F(StoragePanesTest, StoragePlaceChosenAndRefused)
    {
        setPath(kNoCard, RECORD_PATH_NONE);
        auto* pane = openPane<RecordPathViewController>(QStringLiteral("RecordPathViewController"), kNoCard);
        ASSERT_TRUE(fetched(pane));
        // FTP comes first because the camera starts with no place, so each pass really changes the
        // stored value. In this two-item list index 1 is FTP.
        for (const auto& [index, path] :
            { std::pair { 1, RECORD_PATH_FTP }, std::pair { 0, RECORD_PATH_NONE } }) {
            pane->pathPopUpButton()->setCurrentIndex(index);
            ASSERT_TRUE(saved(pane));
            EXPECT_EQ(lastWritten<RecordPath>(NET_CFG_RECORD_PATH, kNoCard)->path, path);
        }
        EXPECT_TRUE(dialogs->shown.empty());

        // The card's camera while it records: the camera's setResult -5 is reported.
        simulated(kCard).setCardRecording(true);
        auto* card = openPane<RecordPathViewController>(QStringLiteral("RecordPathViewController"), kCard);
        ASSERT_TRUE(fetched(card));
        // Setting the index from code does not emit the combo box's activated signal, so
        // popupButton() is called by hand to run the pane's response to the choice, here hiding
        // the space label.
        card->pathPopUpButton()->setCurrentIndex(RecordPathViewController::ItemFTP);
        card->popupButton();
        EXPECT_TRUE(card->sdCardSpaceLab()->isHidden());
        ASSERT_TRUE(saved(card));
        // This refusal has its own text instead of the general failure alert, and the choice is
        // left standing in the pop-up rather than put back to the stored place.
        EXPECT_EQ(alerts(), (QStringList { alertText("IDS_RC_PATH_ERROR_RECORDING", nullptr) }));
        EXPECT_EQ(card->pathPopUpButton()->currentIndex(), RecordPathViewController::ItemFTP);
    }

    TEST_F(StoragePanesTest, SaveBeforeAReadSendsNothing)
    {
        // The panes are held as functions so that each is opened inside its own pass, after the
        // alerts of the previous pass were cleared.
        const std::function<SettingViewController*()> panes[] = {
            [&] {
                return openPane<RecordPathViewController>(QStringLiteral("RecordPathViewController"), kCard);
            },
            [&] {
                return openPane<ScheduleRecordViewController>(
                    QStringLiteral("ScheduleRecordViewController"), kCard);
            },
            [&] {
                return openPane<SnapConfigViewController>(QStringLiteral("SnapConfigViewController"), kCard);
            },
        };
        for (const auto& open : panes) {
            dialogs->shown.clear();
            SettingViewController* pane = open();
            SCOPED_TRACE(pane->metaObject()->className());
            // No fetch has run, so the pane has no record to send back. Save must stop with an
            // alert that names the failed read as its reason, and the camera must see no write
            // from any of the three panes.
            ASSERT_TRUE(saved(pane));
            EXPECT_TRUE(writtenCodes(kCard).empty());
            EXPECT_EQ(
                alerts(), (QStringList { alertText("KOV_Failed_Set_Settings", "KOV_Failed_Get_Settings") }));
        }
    }

    TEST_F(StoragePanesTest, SdCardTextsAndFormatButton)
    {
        // Input is in kilobytes, with or without a trailing K. The unit changes exactly at 1024:
        // 1023 stays "1023KB", 1024 becomes "1.0MB", 1048576 / 1024 / 1024 gives "1.0GB", and 1024
        // times that gives "1.0TB".
        const struct {
            const char* kb;
            const char* shown;
        } spaces[] = { { "1023", "1023KB" }, { "1024", "1.0MB" }, { "1048576", "1.0GB" },
            { "1073741824", "1.0TB" }, { "3145728K", "3.0GB" } };
        for (const auto& s : spaces) {
            // A zeroed buffer larger than the text imitates a fixed-size record field; the
            // function is given the size of the field, not the length of the text.
            char field[64] = {};
            std::strcpy(field, s.kb);
            EXPECT_EQ(SdSheetController::stringFromKUnitSpace(field, sizeof field), s.shown) << s.kb;
        }

        setCard(kCard, 1, "3145728K", "31457280K");
        auto* pane = openPane<SdSheetController>(QStringLiteral("SdSheetController"), kCard);
        // Refresh is the pane's only option. Formatting goes through its own button instead of
        // Save.
        EXPECT_EQ(pane->option(), SVCOptionRefresh);
        ASSERT_TRUE(fetched(pane));
        EXPECT_EQ(pane->sdState()->text(), text("sd card"));
        EXPECT_EQ(pane->sdFreeSpace()->text(), "3.0GB");
        EXPECT_EQ(pane->sdTotalSpace()->text(), "30.0GB");
        EXPECT_EQ(pane->ftpServer()->text(), "FTP Server:[ ftp://127.0.0.1:50021]");
        EXPECT_TRUE(dialogs->shown.empty());
        savePicture(pane, QStringLiteral("SdSheetController"));

        // The button's models are not one continuous range: 4000 has it and 3999 does not, 6000
        // and 7500 lack it, 25000 has it again and 30000 does not.
        const struct {
            size_t camera;
            bool button;
        } models[] = { { k4000, true }, { k25000, true }, { k3999, false }, { k6000, false },
            { k7500, false }, { k30000, false } };
        for (const auto& m : models) {
            auto* sd = openPane<SdSheetController>(QStringLiteral("SdSheetController"), m.camera);
            ASSERT_TRUE(fetched(sd));
            EXPECT_EQ(!sd->sdFormatButton()->isHidden(), m.button) << "camera " << m.camera;
        }

        // A camera of unknown model reads nothing.
        dialogs->shown.clear();
        auto* unknown = openPane<SdSheetController>(QStringLiteral("SdSheetController"), kModel0);
        // fetched() returns true although the pane reports an error, since it tells only that the
        // fetch ended. The alert and the missing request show the outcome.
        ASSERT_TRUE(fetched(unknown));
        EXPECT_EQ(alerts(),
            (QStringList {
                alertText("KOV_Failed_Get_Settings", "MotionDetect_NoipcORnosupportprivacymasking") }));
        EXPECT_FALSE(requests(kModel0).contains(QStringLiteral("read 5")));
    }

    TEST_F(StoragePanesTest, SdCardFormat)
    {
        // Free and total differ on purpose: 1024K shows as "1.0MB" and 1048576K as "1.0GB", so a
        // new read after formatting can be told from the old display.
        setCard(k4000, 1, "1024K", "1048576K");
        auto* pane = openPane<SdSheetController>(QStringLiteral("SdSheetController"), k4000);
        ASSERT_TRUE(fetched(pane));
        EXPECT_EQ(pane->sdFreeSpace()->text(), "1.0MB");

        // Cancel: nothing is sent.
        dialogs->answers = { kAnswerCancel };
        pane->onFormat();
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(writesOf(NET_CFG_SD_FORMAT, k4000), 0);
        ASSERT_EQ(dialogs->shown.size(), 1u);
        EXPECT_TRUE(dialogs->shown[0].question);
        EXPECT_EQ(dialogs->shown[0].alert.buttons, (QStringList { text("Cancel"), text("OK") }));

        // OK: the card is formatted and read again (all of it free now).
        dialogs->shown.clear();
        // The delay keeps the format pending when onFormat() returns, so that the progress message
        // can be read before waitIdle() lets the work finish. Without it the message could already
        // be gone.
        simulated(k4000).delayConfig(NET_CFG_SD_FORMAT, ConfigAccess::Write, std::chrono::milliseconds(200));
        dialogs->answers = { kAnswerOk };
        pane->onFormat();
        EXPECT_EQ(pane->msgTf()->text(), text("Formating,Do not power off,Please wait"));
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(writesOf(NET_CFG_SD_FORMAT, k4000), 1);
        // The first alert is the question itself, so mid(1) leaves the messages that followed it.
        EXPECT_EQ(alerts().mid(1), (QStringList { alertText("Format SD card success", nullptr) }));
        EXPECT_TRUE(pane->msgTf()->text().isEmpty());
        // Free space now equals the total set at the start, which shows that the pane read the
        // card state again by itself.
        EXPECT_EQ(pane->sdFreeSpace()->text(), "1.0GB");

        // A format the camera refuses.
        dialogs->shown.clear();
        // On a refusal the progress message has to go as well, or the pane would keep saying that
        // a format is running.
        simulated(k4000).failConfig(NET_CFG_SD_FORMAT, ConfigAccess::Write, NET_RET_FAILED);
        dialogs->answers = { kAnswerOk };
        pane->onFormat();
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(alerts().mid(1), (QStringList { alertText("Failed to format SD card", nullptr) }));
        EXPECT_TRUE(pane->msgTf()->text().isEmpty());
    }

    TEST_F(StoragePanesTest, ScheduledRecordingKeptAsRead)
    {
        // The values are chosen so that a lost field shows: recordLevel is not checked in any
        // control, and mode 9 has no item. The day masks differ, each being four half hours moved
        // on by six per day, so swapped days would be noticed. The cast to 64 bits is needed
        // because a shift of 28 or more would overflow an int.
        ScheduleRecordConfig stored {};
        stored.isEnable = 1;
        stored.recordLevel = 7;
        stored.spaceFullMode = 9; // no item carries it
        stored.isEnableAudio = 1;
        for (int d = 0; d < TVX_SCHEDULE_DAYS; ++d)
            stored.schedules[d] = int64_t(0x0F) << (d * 6);
        setRecord(NET_CFG_SCHEDULE_RECORD, stored, kCard);
        simulated(kCard).setCameraXmlValue(NET_CFG_RECORD_STREAM, "chn", "1");

        auto* pane
            = openPane<ScheduleRecordViewController>(QStringLiteral("ScheduleRecordViewController"), kCard);
        EXPECT_TRUE(pane->isIpc());
        ASSERT_TRUE(fetched(pane));
        EXPECT_TRUE(pane->enableScheduleRecord());
        EXPECT_TRUE(pane->scheduleRecordBtn()->isChecked());
        EXPECT_EQ(pane->audioBtn()->currentData().toInt(), 1);
        // Index -1 means that nothing is selected. The pane must not fall back to a first item,
        // because Save would then replace the stored mode.
        EXPECT_EQ(pane->fullBtn()->currentIndex(), -1);
        EXPECT_EQ(pane->streamBtn()->currentData().toInt(), 1);
        savePicture(pane, QStringLiteral("ScheduleRecordViewController"));

        // Save untouched: the record as read, recordLevel and the unknown mode included.
        ASSERT_TRUE(saved(pane));
        const auto sent = lastWritten<ScheduleRecordConfig>(NET_CFG_SCHEDULE_RECORD, kCard);
        ASSERT_TRUE(sent);
        // The comparison covers the whole record, so fields without a control are checked too. The
        // stream is a separate setting with its own write, checked next.
        EXPECT_EQ(std::memcmp(&*sent, &stored, sizeof stored), 0);
        EXPECT_EQ(lastWritten<int32_t>(NET_CFG_RECORD_STREAM, kCard), 1);

        // Every half hour of every day.
        pane->timePickerView()->setState(true);
        // Selecting everything sets bits 0 to 47, one for each half hour of a day, so every mask
        // becomes 2^48 - 1 with the bits above left at zero.
        ASSERT_TRUE(saved(pane));
        const auto full = lastWritten<ScheduleRecordConfig>(NET_CFG_SCHEDULE_RECORD, kCard);
        for (int d = 0; d < TVX_SCHEDULE_DAYS; ++d)
            EXPECT_EQ(full->schedules[d], (int64_t(1) << 48) - 1) << "day " << d;
        EXPECT_TRUE(dialogs->shown.empty());

        // A stream reply whose result is -1 leaves the stream pop-up as it is, without an alert.
        simulated(kCard).setCameraXmlValue(NET_CFG_RECORD_STREAM, "chn", "0");
        // The camera's stream was just changed to 0 while the pop-up shows 1. The 1 that remains
        // after the fetch therefore proves that the refused reply was not applied.
        kov::devsim::ConfigReplyEdit refused;
        refused.result = "-1";
        simulated(kCard).editConfigReply(NET_CFG_RECORD_STREAM, ConfigAccess::Read, refused);
        ASSERT_TRUE(fetched(pane));
        EXPECT_EQ(pane->streamBtn()->currentData().toInt(), 1);
        EXPECT_TRUE(dialogs->shown.empty());
    }

    TEST_F(StoragePanesTest, ScheduledRecordingStreamReadFails)
    {
        ScheduleRecordConfig stored {};
        stored.isEnable = 1;
        stored.schedules[2] = 0xFF;
        setRecord(NET_CFG_SCHEDULE_RECORD, stored, kCard);
        // Only the stream read fails; the schedule record itself can still be read. The pane must
        // show neither part, so the enable flag and day 2, stored as 0xFF, both stay empty.
        simulated(kCard).failConfig(NET_CFG_RECORD_STREAM, ConfigAccess::Read, NET_RET_FAILED);
        auto* pane
            = openPane<ScheduleRecordViewController>(QStringLiteral("ScheduleRecordViewController"), kCard);
        ASSERT_TRUE(fetched(pane));
        EXPECT_EQ(alerts(), (QStringList { alertText("KOV_Failed_Get_Settings", "KOV_TimeOut") }));
        EXPECT_FALSE(pane->enableScheduleRecord());
        int64_t masks[TVX_SCHEDULE_DAYS] = {};
        ASSERT_TRUE(pane->timePickerView()->getSchedule(masks, TVX_SCHEDULE_DAYS));
        EXPECT_EQ(masks[2], 0);
        // A failed write of the record never sends the stream.
        simulated(kCard).clearConfigSteering();
        // A complete fetch is needed first, since a save without one sends nothing and would hide
        // what is tested here: the record's write fails, and the stream that would follow it is
        // not sent.
        ASSERT_TRUE(fetched(pane));
        simulated(kCard).failConfig(NET_CFG_SCHEDULE_RECORD, ConfigAccess::Write, NET_RET_FAILED);
        ASSERT_TRUE(saved(pane));
        EXPECT_EQ(writesOf(NET_CFG_RECORD_STREAM, kCard), 0);
        // The alert of the failed read is still in the list, so only the last one belongs to this
        // save.
        EXPECT_EQ(alerts().last(), alertText("KOV_Failed_Set_Settings", "KOV_TimeOut"));
    }

    TEST_F(StoragePanesTest, SnapshotCoverOfModelsWithoutSnapshots)
    {
        simulated(k6201).clearConfigRequests();
        auto* pane = openPane<SnapConfigViewController>(QStringLiteral("SnapConfigViewController"), k6201);
        ASSERT_TRUE(fetched(pane));
        EXPECT_EQ(pane->coverText(), text("FTP_Nosupport_Snapshot"));
        const QStringList read = requests(k6201);
        // With the cover shown, the snapshot settings under codes 89 and 90 are not asked for, and
        // the Save that follows writes nothing at all.
        EXPECT_FALSE(read.contains(QStringLiteral("read 90")) || read.contains(QStringLiteral("read 89")));
        ASSERT_TRUE(saved(pane));
        EXPECT_TRUE(writtenCodes(k6201).empty());
        savePicture(pane, QStringLiteral("SnapConfigViewController-cover"));
    }

    TEST_F(StoragePanesTest, SnapshotIntervalOfEachModel)
    {
        // The lower limit depends on the model: 1 for 50 and 6000, 5 for 6001 and 4000. So on 6001
        // an interval of 4 is refused and 5 is sent. The limit applies only while scheduled
        // snapshots are on: 4000 sends an interval of 1 when they are off. The upper end, 65535,
        // is itself allowed.
        const struct {
            size_t camera;
            const char* tip;
            bool enabled;
            int interval;
            bool sent;
        } cases[] = {
            { k50, "(1-65535)s", true, 1, true },
            { k6000, "(1-65535)s", true, 1, true },
            { k6001, "(5-65535)s", true, 1, false },
            { k6001, "(5-65535)s", true, 4, false },
            { k6001, "(5-65535)s", true, 5, true },
            { k4000, "(5-65535)s", true, 4, false },
            { k4000, "(5-65535)s", false, 1, true },
            { k4000, "(5-65535)s", true, 65535, true },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "camera " << c.camera << " interval " << c.interval);
            dialogs->shown.clear();
            auto* pane
                = openPane<SnapConfigViewController>(QStringLiteral("SnapConfigViewController"), c.camera);
            ASSERT_TRUE(fetched(pane));
            EXPECT_EQ(pane->tip()->text(), c.tip);
            pane->setIsEnableScheduleSnap(c.enabled);
            // setText() puts the number in without keystrokes, so values such as 1 and 4 reach
            // Save unchanged and its own range check is what gets tested.
            pane->snapIntervalTF()->setText(QString::number(c.interval));
            // Some cameras have several rows, and their writes add up, so each row is judged by
            // the difference from this count.
            const int before = writesOf(NET_CFG_SCHEDULE_SNAP, c.camera);
            ASSERT_TRUE(saved(pane));
            if (c.sent) {
                EXPECT_TRUE(dialogs->shown.empty());
                const auto sent = lastWritten<ScheduleSnapConfig>(NET_CFG_SCHEDULE_SNAP, c.camera);
                // The count must have grown by one before the record is looked at; otherwise a
                // write left by an earlier row could pass for this one.
                ASSERT_EQ(writesOf(NET_CFG_SCHEDULE_SNAP, c.camera), before + 1);
                EXPECT_EQ(sent->snapInterval, c.interval);
                EXPECT_EQ(sent->isEnable, c.enabled ? 1 : 0);
            } else {
                EXPECT_EQ(alerts(),
                    (QStringList { alertText("KOV_Failed_Set_Settings", "SnapConfig_Snap_Out_Range") }));
                EXPECT_EQ(writesOf(NET_CFG_SCHEDULE_SNAP, c.camera), before);
                // This is a total since the start of the test, not a difference, so keep a
                // camera's refused rows ahead of its accepted ones. A refused interval stops the
                // whole save, the storage place included.
                EXPECT_EQ(writesOf(NET_CFG_SNAP, c.camera), 0);
            }
        }

        // Typing: 0 and less become 1, above 65535 becomes 65535.
        auto* pane = openPane<SnapConfigViewController>(QStringLiteral("SnapConfigViewController"), kCard);
        ASSERT_TRUE(fetched(pane));
        // Real key presses are needed here, because the correction happens while typing. The floor
        // is 1 and the ceiling 65535: "0" turns into "1", and "70000" passes the ceiling with its
        // last digit.
        for (const auto& [typed, shown] : { std::pair { "0", "1" }, std::pair { "70000", "65535" } }) {
            pane->snapIntervalTF()->clear();
            pane->snapIntervalTF()->setFocus();
            widgettest::typeText(pane->snapIntervalTF(), QString::fromLatin1(typed));
            EXPECT_EQ(pane->snapIntervalTF()->text(), shown) << typed;
        }
    }

    TEST_F(StoragePanesTest, SnapshotStoragePlace)
    {
        const QString none = text("KOV_None");
        const QString card = text("SDPlayback_SDCard");
        const QString ftp = text("FTP_FTP");
        // The stored number is not the item's index. With a card, 1 is the first item, 0 the
        // second and 2 the third; without one, FTP moves up to index 1, and the value 0 has no
        // item to select.
        const struct {
            size_t camera;
            int location;
            int index; // -1: the selection before the read stays
            QString shown;
        } cases[] = {
            { kCard, 1, 0, none }, { kCard, 0, 1, card }, { kCard, 2, 2, ftp },
            { kNoCard, SnapConfigViewController::kSaveLocationNoneWithoutSD, 0, none },
            { kNoCard, 2, 1, ftp }, { kNoCard, 0, -1, ftp }, // shown after a read of 2
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "camera " << c.camera << " location " << c.location);
            auto* pane
                = openPane<SnapConfigViewController>(QStringLiteral("SnapConfigViewController"), c.camera);
            int expected = c.index;
            // A known selection is needed for the row that must leave it alone. Reading location 2
            // first selects FTP; the real read of 0 then has to keep that index, and the text
            // check confirms that it is still FTP.
            if (c.index < 0) {
                SnapConfig before { 0, 2 };
                setRecord(NET_CFG_SNAP, before, c.camera);
                ASSERT_TRUE(fetched(pane));
                expected = pane->saveLocationBtn()->currentIndex();
            }
            SnapConfig snap { 1, c.location };
            setRecord(NET_CFG_SNAP, snap, c.camera);
            ASSERT_TRUE(fetched(pane));
            EXPECT_EQ(pane->saveLocationBtn()->count(), c.camera == kCard ? 3 : 2);
            EXPECT_EQ(pane->saveLocationBtn()->currentIndex(), expected);
            EXPECT_EQ(pane->saveLocationBtn()->currentText(), c.shown);
            // The file name part stays hidden for every storage place in the table, FTP included.
            EXPECT_TRUE(pane->fileNameDiv()->isHidden());
            if (c.camera == kCard && c.location == 0)
                savePicture(pane, QStringLiteral("SnapConfigViewController"));
        }
        EXPECT_TRUE(dialogs->shown.empty());
    }

} // namespace
} // namespace settingstest
