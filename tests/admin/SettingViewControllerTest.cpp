// The pane base without the sheet: the channel popup, the pop-up and text helpers, the base
// fetch, the host messages, and the request routine (an older answer never overwrites a
// newer one; Save refused after a failed read, with one alert; the not-supported cover).

#include "tests/admin/SheetFixture.h"

#include "core/BaseView/BaseView.h"

namespace admintest {
namespace {

    // Tests the behaviour that setting panes inherit from SettingViewController, mostly through
    // the fixture's TestPane on simulated devices. A fetch or push starts a request whose answer
    // arrives later, so a test first sets the simulated delay or failure, then starts the request,
    // waits with panesIdle(), and only then reads the results. Those results gather in three
    // shared places: `log` counts what the pane did, `host` records the busy and close messages,
    // and `dialogs` keeps the alerts. A device from openedDevice() is logged in and is released
    // with endConfigDevice() at the end; addDevice() alone serves where nothing is read from the
    // device.
    class PaneBaseTest : public SheetTest {
    protected:
        // The name "Pane" is also the key of the pane's counters in `log`, so two panes made here
        // in one test share them. Option 3 is Refresh plus Save.
        TestPane* hostedPane(const std::shared_ptr<CDevice>& device, std::uint64_t option = 3)
        {
            return makePane<TestPane>(device, QStringLiteral("Pane"), option, log);
        }
        static QStringList titles(const QComboBox* popup)
        {
            QStringList items;
            for (int i = 0; i < popup->count(); ++i)
                items.append(popup->itemText(i));
            return items;
        }
    };

    TEST_F(PaneBaseTest, TheChannelPopupListsTheChannelsAndFetchesOnlyAnotherOne)
    {
        // One channel: hidden.
        TestPane* camera = hostedPane(addDevice(kCam5000));
        // isHidden() reports an explicit hide, so the check doesn't depend on whether the pane's
        // window is on screen.
        EXPECT_TRUE(camera->chnBtn()->isHidden());
        EXPECT_TRUE(camera->chnLabel()->isHidden());
        EXPECT_EQ(camera->channels(), QStringList { QStringLiteral("Channel1") });

        const auto recorder = openedDevice(kNvrNoName);
        TestPane* pane = hostedPane(recorder);
        EXPECT_FALSE(pane->chnBtn()->isHidden());
        EXPECT_FALSE(pane->chnLabel()->isHidden());
        EXPECT_EQ(titles(pane->chnBtn()), (QStringList { "Channel1", "Channel2", "Channel3", "Channel4" }));
        EXPECT_EQ(pane->curChn(), 0);
        // Choosing the channel shown now fetches nothing; another one fetches it.
        emit pane->chnBtn()->activated(0);
        EXPECT_EQ(log.fetches[QStringLiteral("Pane")], 0);
        // setCurrentIndex() doesn't send activated(), which Qt keeps for a choice by the user; the
        // test therefore moves the popup and emits the signal itself.
        pane->chnBtn()->setCurrentIndex(2);
        emit pane->chnBtn()->activated(2);
        EXPECT_EQ(pane->chn(), 2);
        EXPECT_EQ(pane->curChn(), 2);
        // The count rises as soon as fetch() is called; the read itself may still be running,
        // hence the wait before the device is released.
        EXPECT_EQ(log.fetches[QStringLiteral("Pane")], 1);
        ASSERT_TRUE(panesIdle());
        center->endConfigDevice(recorder.get());
    }

    TEST_F(PaneBaseTest, PopupAndTextHelpers)
    {
        QComboBox popup;
        // The arguments are the first number and how many follow on from it: 8 and 4 give 8 to 11,
        // padded to a width of two.
        SettingViewController::setControlWithRange(&popup, 8, 4);
        EXPECT_EQ(titles(&popup), (QStringList { " 8", " 9", "10", "11" }));
        SettingViewController::setControlWithRange(&popup, 0, 0);
        EXPECT_EQ(popup.count(), 0);
        // The second call has to replace the first list; appending would leave four entries.
        SettingViewController::setControlWithTitles(&popup, { "Auto", "Manual" });
        SettingViewController::setControlWithTitles(&popup, { "Off", "On" });
        EXPECT_EQ(titles(&popup), (QStringList { "Off", "On" }));

        EXPECT_TRUE(SettingViewController::safetyText(QString()).isEmpty());
        // A null string comes back empty but not null, which QString tells apart.
        EXPECT_FALSE(SettingViewController::safetyText(QString()).isNull());
        EXPECT_EQ(SettingViewController::safetyText(QStringLiteral("Lobby")), QStringLiteral("Lobby"));
        const struct {
            const char* bytes;
            // The size of the whole field in bytes, terminator included where there is one:
            // "Lobby\0junk" is 5 + 1 + 4 + 1 = 11, and its text ends at the first zero byte.
            std::size_t size;
            const char* shown;
        } fields[] = {
            { "Lobby\0junk", 11, "Lobby" },
            { "ABCD", 4, "ABCD" }, // a full field without its terminator
            { "caf\xc3\xa9", 6, "" }, // not ASCII: shown empty
            { "", 1, "" },
        };
        for (const auto& f : fields)
            EXPECT_EQ(SettingViewController::safetyText(f.bytes, f.size), QLatin1String(f.shown)) << f.shown;
    }

    TEST_F(PaneBaseTest, TheBaseFetchTakesTheModelAndActivityReachesTheHost)
    {
        const auto camera = openedDevice(kCam6001);
        SettingViewController* base = makePane<SettingViewController>(camera, QString());
        EXPECT_EQ(base->option(), 0u);
        EXPECT_TRUE(base->description().isEmpty());
        base->fetch();
        EXPECT_EQ(base->model(), 6001);
        // A device whose capabilities were never read.
        SettingViewController* unknown = makePane<SettingViewController>(addDevice(kCam5000), QString());
        // Set to 7 first, so that the 0 below shows that fetch() overwrote the model and didn't
        // just leave it alone.
        unknown->setModel(7);
        unknown->fetch();
        EXPECT_EQ(unknown->model(), 0);

        base->setActivity(true);
        base->setActivity(false);
        // Exactly these two entries: the base fetch() calls above report no activity of their own.
        EXPECT_EQ(host.calls, (std::vector<QString> { "willFetch", "didFetch" }));
        EXPECT_FALSE(base->activity());
        base->closeView();
        EXPECT_EQ(host.closeRequests, 1);
        // Without a host nothing is sent.
        base->setDelegate(nullptr);
        base->setActivity(true);
        base->closeView();
        // Three entries are willFetch, didFetch and the one closeView() added while the host was
        // still set; the two calls after setDelegate(nullptr) add none.
        EXPECT_EQ(host.calls.size(), 3u);
        center->endConfigDevice(camera.get());
    }

    TEST_F(PaneBaseTest, AnOlderAnswerNeverOverwritesANewerOneAndTheBusyStateLastsForBoth)
    {
        const auto recorder = openedDevice(kNvrNoName);
        TestPane* pane = hostedPane(recorder);
        // The delay is in force when the first read is started and is taken off before the second,
        // so the two requests overlap.
        simulated(kNvrNoName).setDelay(kov::wire::Operation::GetConfig, std::chrono::milliseconds(200));
        // The channel switched twice: two reads, the first one's answer comes first.
        pane->setChn(1);
        pane->chnOption();
        simulated(kNvrNoName).setDelay(kov::wire::Operation::GetConfig, std::chrono::milliseconds(0));
        pane->setChn(2);
        pane->chnOption();
        ASSERT_TRUE(panesIdle());
        EXPECT_EQ(log.fetches[QStringLiteral("Pane")], 2);
        // Both reads were started, but `applied` counts just the answers handed to the pane, so
        // one of the two was dropped.
        EXPECT_EQ(log.applied[QStringLiteral("Pane")], 1);
        // Busy from the first request until the last answer.
        EXPECT_EQ(host.calls, (std::vector<QString> { "willFetch", "willFetch", "didFetch" }));
        EXPECT_TRUE(dialogs->shown.empty());
        center->endConfigDevice(recorder.get());
    }

    TEST_F(PaneBaseTest, SaveIsRefusedWhileTheLastReadFailed)
    {
        const auto camera = openedDevice(kCam5000);
        TestPane* pane = hostedPane(camera);
        // The failure is set on the read operation and stays in force until it is set to 0.
        simulated(kCam5000).setFailure(kov::wire::Operation::GetConfig, NET_RET_SYSTEM_BUSY);
        pane->fetch();
        ASSERT_TRUE(panesIdle());
        ASSERT_EQ(dialogs->shown.size(), 1u);
        EXPECT_EQ(dialogs->shown[0].alert.message, QStringLiteral("Failed to get the settings."));
        EXPECT_EQ(dialogs->shown[0].alert.informative, QStringLiteral("The operation timed out."));
        // Informational, one "OK", and it waits for the operator.
        EXPECT_EQ(dialogs->shown[0].alert.style, AdminDialogs::Style::Informational);
        EXPECT_TRUE(dialogs->shown[0].alert.buttons.isEmpty());
        EXPECT_TRUE(dialogs->shown[0].question);
        EXPECT_TRUE(pane->lastFetchFailed());

        // requestPush() and save() are both refused before push() is reached, and each raises one
        // alert: 1 from the read plus 2 makes the 3 below.
        pane->requestPush();
        pane->save();
        EXPECT_EQ(log.pushes[QStringLiteral("Pane")], 0);
        ASSERT_EQ(dialogs->shown.size(), 3u);
        for (size_t i = 1; i < 3; ++i) {
            EXPECT_EQ(dialogs->shown[i].alert.message, QStringLiteral("Failed to save the settings."));
            EXPECT_EQ(dialogs->shown[i].alert.informative, QStringLiteral("Failed to get the settings."));
        }

        // A read that succeeds lets Save write again; a failed write alerts with its own text.
        simulated(kCam5000).setFailure(kov::wire::Operation::GetConfig, 0);
        pane->fetch();
        ASSERT_TRUE(panesIdle());
        EXPECT_FALSE(pane->lastFetchFailed());
        // Failing the read operation also fails this Save, because TestPane's push() reads the
        // device name through getConfig() just as its fetch() does.
        simulated(kCam5000).setFailure(kov::wire::Operation::GetConfig, NET_RET_SYSTEM_BUSY);
        pane->requestPush();
        ASSERT_TRUE(panesIdle());
        // The count is 1 although the write failed: push() counts itself before it starts its
        // request.
        EXPECT_EQ(log.pushes[QStringLiteral("Pane")], 1);
        ASSERT_EQ(dialogs->shown.size(), 4u);
        EXPECT_EQ(dialogs->shown[3].alert.message, QStringLiteral("Failed to save the settings."));
        EXPECT_EQ(dialogs->shown[3].alert.informative, QStringLiteral("The operation timed out."));
        // A failed write leaves what the read got usable.
        EXPECT_FALSE(pane->lastFetchFailed());
        simulated(kCam5000).setFailure(kov::wire::Operation::GetConfig, 0);
        center->endConfigDevice(camera.get());
    }

    // A pane whose function the device lacks lays the cover instead of reading.
    class UnsupportedPane : public SettingViewController {
    public:
        using SettingViewController::SettingViewController;
        // Save is claimed, so the refusal tested below can't be put down to a pane that doesn't
        // offer it.
        std::uint64_t option() const override { return SVCOptionRefresh | SVCOptionSave; }
        void fetch() override
        {
            // No setActivity(false) follows; laying the cover is what ends the busy state.
            setActivity(true);
            showNotSupportedCover(QStringLiteral("KOV_TimeOut"));
        }
        int pushes = 0;
        void push() override { ++pushes; }
    };

    TEST_F(PaneBaseTest, TheNotSupportedCoverEndsTheBusyStateAndRefusesSave)
    {
        // No login is needed, since this pane's fetch() asks the device for nothing.
        UnsupportedPane* pane = makePane<UnsupportedPane>(addDevice(kCam5000), QString());
        pane->resize(600, 400);
        pane->fetch();
        pane->fetch();
        EXPECT_EQ(host.calls, (std::vector<QString> { "willFetch", "didFetch", "willFetch", "didFetch" }));
        const auto covers = pane->findChildren<BaseView*>(QStringLiteral("NotSupportedCover"));
        ASSERT_EQ(covers.size(), 2); // one per fetch
        // The whole pane and 100 points above it; its text 300 points above the cover's bottom.
        EXPECT_EQ(covers[0]->geometry(), QRect(0, -100, 600, 500));
        const auto* text = covers[0]->findChild<QLabel*>();
        ASSERT_NE(text, nullptr);
        // In the cover's coordinates: 500 - 300 - 21 puts the label's top at 179, which is 79 in
        // the pane.
        EXPECT_EQ(text->geometry(), QRect(100, 500 - 300 - 21, 300, 21));
        EXPECT_EQ(pane->coverText(), QStringLiteral("The operation timed out."));
        pane->requestPush();
        EXPECT_EQ(pane->pushes, 0);
        ASSERT_EQ(dialogs->shown.size(), 1u);
        EXPECT_EQ(dialogs->shown[0].alert.message, QStringLiteral("Failed to save the settings."));
        // The refusal explains itself with the cover's text, where a failed read would give the
        // read's message.
        EXPECT_EQ(dialogs->shown[0].alert.informative, QStringLiteral("The operation timed out."));
        savePicture(pane, QStringLiteral("SettingPane_not_supported_cover"));
    }

} // namespace
} // namespace admintest
