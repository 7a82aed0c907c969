// The recorder's information pane over a simulated recorder: the two reads and what each
// shows, the P2P zone and its QR code (read back with a decoder), the rename; and every
// pane of this group offline or with its write refused.

#include "tests/settings/RecorderPaneFixture.h"

#include "settings/recorder/NVRDeviceInfoViewController.h"
#include "settings/recorder/NVRSystemTimeViewController.h"

#include <zbar.h>

#include <set>

using namespace settingstest;
using namespace zbar;

namespace {

// Drives the information pane against a simulated recorder: a test steers the replies to the
// device information and P2P reads, runs the pane's fetch or save, then checks the widgets, the
// alerts and the writes that arrived. The QR test works backwards instead, handing the generated
// image to ZBar and comparing the decoded text with the UID. Steered replies and recorded alerts
// outlast a single fetch, so they are cleared between steps whose results must be told apart. The
// last test takes six kinds of pane through a refused write and a lost connection.
class RecorderInfoPane : public RecorderPaneFixture {
protected:
    NVRDeviceInfoViewController* openInfo()
    {
        return openPane<NVRDeviceInfoViewController>("NVRDeviceInfoViewController");
    }
    // The names the recorder was sent, oldest first. Other writes are skipped, so a test can
    // compare the whole list and thereby also prove that no further rename was sent.
    std::vector<std::string> renames()
    {
        std::vector<std::string> names;
        for (const auto& w : simulated(kRecorder).writes()) {
            if (w.code == NVR_CFG_DEVICE_INFO) {
                EXPECT_EQ(w.bytes.size(), 64u);
                // The name ends at the first zero byte; strnlen stops at the end of the record, so
                // a name without a terminator is not read past it.
                names.emplace_back(reinterpret_cast<const char*>(w.bytes.data()),
                    strnlen(reinterpret_cast<const char*>(w.bytes.data()), w.bytes.size()));
            }
        }
        return names;
    }
};

// The texts of the QR codes a decoder finds in a grey image.
std::vector<std::string> decodedTexts(const QImage& grey)
{
    // Rows are copied one by one because QImage pads each scan line to four bytes while ZBar
    // expects them packed: a 57 pixel row occupies 60 bytes. The image must hold one byte per
    // pixel.
    std::vector<uint8_t> pixels;
    for (int y = 0; y < grey.height(); ++y)
        pixels.insert(pixels.end(), grey.constScanLine(y), grey.constScanLine(y) + grey.width());
    zbar_image_scanner_t* scanner = zbar_image_scanner_create();
    zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
    zbar_image_t* image = zbar_image_create();
    zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image, unsigned(grey.width()), unsigned(grey.height()));
    // ZBar keeps this pointer without copying and, with no cleanup handler, does not free it. The
    // vector must therefore outlive the image.
    zbar_image_set_data(image, pixels.data(), pixels.size(), nullptr);
    std::vector<std::string> texts;
    // Zero means no code was found and a negative value an error; both give an empty list.
    if (zbar_scan_image(scanner, image) > 0) {
        for (const zbar_symbol_t* s = zbar_image_first_symbol(image); s; s = zbar_symbol_next(s))
            texts.emplace_back(zbar_symbol_get_data(s));
    }
    // The symbols belong to the image, so it goes only after their texts have been copied into
    // strings.
    zbar_image_destroy(image);
    zbar_image_scanner_destroy(scanner);
    return texts;
}

TEST_F(RecorderInfoPane, ShowsTheInformationAndTheP2pZone)
{
    auto* pane = openInfo();
    // isHidden reports a widget's own hidden state, so these checks hold although the pane has not
    // been shown yet.
    EXPECT_TRUE(pane->mac()->isHidden());
    EXPECT_TRUE(pane->deviceTime()->isHidden());
    EXPECT_TRUE(pane->macL()->isHidden());
    EXPECT_FALSE(pane->devName()->isReadOnly());
    const struct {
        const char* name;
        const char* enable;
        const char* uid;
        bool zone;
        bool image;
    } cases[] = {
        { "disabled", "0", "TVX-123456-ABCDE", false, false },
        { "enabled without a UID", "1", "", true, false },
        { "enabled", "1", "TVX-123456-ABCDEFGHI", true, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the image of the previous case, so that one found below can only come from this
        // read.
        pane->codeImgView()->clear();
        replyValues(NVR_CFG_P2P_INFO, ConfigAccess::Read, { { "isEnable", c.enable }, { "uid", c.uid } });
        ASSERT_TRUE(fetched(pane));
        pane->show();
        EXPECT_EQ(pane->productName()->text(), QStringLiteral("QR4420XB"));
        EXPECT_EQ(pane->devName()->text(), QStringLiteral("Back office"));
        EXPECT_EQ(pane->p2pZone()->isHidden(), !c.zone);
        // The UID text is compared only where the zone is shown; for the disabled case its content
        // is left open.
        if (c.zone) {
            EXPECT_EQ(pane->uidTF()->text(), QString::fromLatin1(c.uid));
        }
        EXPECT_EQ(!pane->codeImgView()->pixmap().isNull(), c.image);
        savePicture(pane, QStringLiteral("nvr-info-") + QString::fromLatin1(c.name).replace(' ', '-'));
        pane->hide();
    }
    EXPECT_EQ(pane->p2pInfo().port, 32100);
    EXPECT_TRUE(alerts().isEmpty()) << alerts().join(", ").toStdString();
}

TEST_F(RecorderInfoPane, TheCodeImageHasTheViewsSizeAndDecodesToTheUid)
{
    const QString uid = QStringLiteral("TVX-123456-ABCDEFGHI"); // 20 characters
    // A square, a wide rectangle and an odd width: the code must fit each without changing the
    // requested size, and 57 also exercises the row padding.
    for (const QSize size : { QSize(160, 160), QSize(200, 120), QSize(57, 57) }) {
        SCOPED_TRACE(size.width());
        const QImage image = NVRDeviceInfoViewController::genQRCodeWithMessage(uid, size);
        ASSERT_EQ(image.size(), size);
        std::set<int> values;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                values.insert(qGray(image.pixel(x, y)));
        }
        // Interpolated scaling would add greys between the two values, and a blank image would
        // lack one of them.
        EXPECT_EQ(values, (std::set<int> { 0, 255 })); // sharp modules, no smoothing
        EXPECT_EQ(decodedTexts(image), std::vector<std::string> { uid.toStdString() });
    }
    EXPECT_TRUE(NVRDeviceInfoViewController::genQRCodeWithMessage(uid, QSize(0, 0)).isNull());
    EXPECT_TRUE(NVRDeviceInfoViewController::genQRCodeWithMessage(QString(), QSize(40, 40)).isNull());
}

TEST_F(RecorderInfoPane, AFailedInformationReadShowsNothing)
{
    auto* pane = openInfo();
    replyResult(NVR_CFG_DEVICE_INFO, ConfigAccess::Read, "-1");
    ASSERT_TRUE(fetched(pane));
    EXPECT_EQ(alerts(), QStringList { alertText("KOV_Failed_Get_Settings", "KOV_TimeOut") });
    EXPECT_TRUE(pane->productName()->text().isEmpty());
    EXPECT_TRUE(pane->p2pZone()->isHidden());
    // The P2P read does not depend on the first one succeeding. Exactly one also shows that
    // opening the pane had not read already.
    EXPECT_EQ(countOf(NVR_CFG_P2P_INFO, false), 1); // both asked
    // No empty name is sent over the recorder's.
    ASSERT_TRUE(saved(pane));
    EXPECT_TRUE(renames().empty());
    // The P2P read failing alone: the information shows, the zone stays as it was.
    simulated(kRecorder).clearConfigSteering();
    replyResult(NVR_CFG_P2P_INFO, ConfigAccess::Read, "-1");
    // The alert of the first fetch would otherwise still be in the list that is expected to be
    // empty below.
    dialogs->shown.clear();
    ASSERT_TRUE(fetched(pane));
    EXPECT_EQ(pane->productName()->text(), QStringLiteral("QR4420XB"));
    EXPECT_TRUE(pane->p2pZone()->isHidden());
    EXPECT_TRUE(alerts().isEmpty());
}

TEST_F(RecorderInfoPane, RenamesWithAnAsciiNameOfUpTo63Bytes)
{
    auto* pane = openInfo();
    ASSERT_TRUE(fetched(pane));
    // The record has 64 bytes, so 63 characters and the terminating zero fit; of these 70 the last
    // seven are dropped without an alert.
    pane->devName()->setText(QString(70, QLatin1Char('n')));
    ASSERT_TRUE(saved(pane));
    // Nine characters are well within the limit, so it is the non-ASCII letter that gets this name
    // refused. It must not appear in the list of renames.
    pane->devName()->setText(QStringLiteral("Lager S\u00fcd"));
    ASSERT_TRUE(saved(pane));
    EXPECT_EQ(renames(), std::vector<std::string> { std::string(63, 'n') });
    EXPECT_EQ(alerts(), QStringList { alertText("KOV_Failed_Set_Settings", "Net_Text_Too_Long") });
    EXPECT_EQ(value(NVR_CFG_DEVICE_INFO, "devName"), std::string(63, 'n'));
    EXPECT_EQ(pane->device()->name, QStringLiteral("Back office")); // the local list keeps its name
}

// ---------------------------------------------------------------------------------------------------
// Every pane of the group: offline, and its write refused

TEST_F(RecorderInfoPane, EveryPaneOfflineOrRefusedKeepsItsControls)
{
    const QString readFailed = alertText("KOV_Failed_Get_Settings", "KOV_TimeOut");
    const QString writeFailed = alertText("KOV_Failed_Set_Settings", "KOV_TimeOut");
    // The code selects which write is refused and counted. The time pane has alert texts of its
    // own, which is why the expected alerts are part of each row.
    const struct {
        const char* className;
        int code;
        QString readAlert;
        QString writeAlert;
    } kinds[] = {
        { "NVRNetworkViewController", NVR_CFG_NETWORK, readFailed, writeFailed },
        { "NVRDDNSViewController", NVR_CFG_DDNS, readFailed, writeFailed },
        { "NVRSmtpViewController", NVR_CFG_SMTP, readFailed, writeFailed },
        { "NVRFtpViewController", NVR_CFG_FTP, readFailed, writeFailed },
        { "NVRSystemTimeViewController", NVR_CFG_SYSTEM_TIME, alertText("NVR_SYSTEM_GET_TIME_ERROR", nullptr),
            alertText("NVR_SYSTEM_SAVE_TIME_ERROR", "NVR_SYSTEM_TIME_OUT") },
        { "NVRDeviceInfoViewController", NVR_CFG_DEVICE_INFO, readFailed, writeFailed },
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.className);
        // Opened through the common base class, so a single loop can fetch and save whatever the
        // concrete pane is.
        auto* pane = openPane<SettingViewController>(k.className);
        // The refused write needs a successful read before it, since a save after a failed read
        // may send nothing and would never meet the refusal.
        ASSERT_TRUE(fetched(pane));
        // Refused write: one alert, busy ended.
        replyResult(k.code, ConfigAccess::Write, "-1");
        dialogs->shown.clear();
        ASSERT_TRUE(saved(pane));
        EXPECT_FALSE(host.busy);
        EXPECT_EQ(alerts(), QStringList { k.writeAlert });
        simulated(kRecorder).clearConfigSteering();
        // Offline: the read fails, Save sends nothing.
        simulated(kRecorder).setOnline(false);
        dialogs->shown.clear();
        ASSERT_TRUE(fetched(pane));
        EXPECT_FALSE(host.busy);
        EXPECT_EQ(alerts(), QStringList { k.readAlert });
        // The refused write above is already counted, so the check compares with this number and
        // not with zero.
        const int writes = countOf(k.code, true);
        ASSERT_TRUE(saved(pane));
        EXPECT_EQ(countOf(k.code, true), writes);
        simulated(kRecorder).setOnline(true);
        // The next pane reads as soon as it is opened and fetched, so the recorder has to be
        // reachable again before the loop goes on.
        ASSERT_TRUE(kovtest::waitUntil([&] { return simulated(kRecorder).isOnline(); }));
    }
    // Covers the network pane too, which posts a notice after a successful save: neither a refusal
    // nor a lost connection may cause one.
    EXPECT_TRUE(host.notices.empty());
}

} // namespace
