// Records that hold a password (DDNS, mail, FTP, Wi-Fi, the mail and FTP test
// records, and the recorder's DDNS, mail and FTP) cross the wire sealed with
// the login's session key, both ways: an eavesdropper between the library and
// the device never sees the password, while the device and the caller do. A
// record that comes unsealed is refused.

#include "tests/sdk/SimulatorFixture.h"
#include "tests/sdk/WireTap.h"

#include "sdk/src/protocol/LoginProof.h"
#include "sdk/src/protocol/WireReader.h"
#include "sdk/src/protocol/WireWriter.h"

#include <cstddef>

using namespace kovtest;
namespace wire = kov::wire;

namespace {

// Places a WireTap between the library and a simulated device, moves password records both ways,
// and checks that both ends hold the password while the tap has not seen it. The fixture's
// loginThrough aims an ordinary login at the tap's port, so later calls on that handle pass
// through it. HandLogin works without the library's client calls: it carries out the login
// exchange on a raw socket and keeps the session key. With that key the last test can send a DDNS
// record in the clear, sealed with another key or sealed correctly, and compare the reply
// statuses.
class SdkSealedRecordsTest : public SimulatorFixture {
protected:
    // A login of `index` that goes through `tap`.
    TVX_HANDLE loginThrough(WireTap& tap, size_t index, const char* password, bool recorder)
    {
        LoginParam p = params(index, "admin", password, false);
        // Only the port is replaced. Name and password stay those of the real device, so the login
        // succeeds as usual while its bytes pass the tap.
        p.port = tap.port();
        const TVX_HANDLE h = recorder ? TARVEX_NVR_Login(&p) : TARVEX_NET_Login(&p);
        EXPECT_GE(h, 1) << "result " << p.result;
        return h;
    }
};

std::string text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Each row takes one record in one direction through the same tapped login. The offset in the row
// says where the password lies, so one loop body serves structures of different layouts.
TEST_F(SdkSealedRecordsTest, CameraPasswordsNeverCrossTheWireInTheClear)
{
    WireTap tap("127.0.0.1", device(kWifiCamera).port());
    const TVX_HANDLE h = loginThrough(tap, kWifiCamera, "s3cret", false);
    const struct {
        const char* what;
        int code;
        bool write;
        size_t size;
        size_t passwordAt;
        bool test; // a test record: slot 0 goes to the device and comes back, slot 1 is the reply
    } cases[] = {
        { "DDNS written", NET_CFG_DDNS, true, sizeof(DDNSConfig), offsetof(DDNSConfig, password), false },
        { "DDNS read", NET_CFG_DDNS, false, sizeof(DDNSConfig), offsetof(DDNSConfig, password), false },
        { "mail written", NET_CFG_SMTP, true, sizeof(SMTPConfig), offsetof(SMTPConfig, password), false },
        { "mail read", NET_CFG_SMTP, false, sizeof(SMTPConfig), offsetof(SMTPConfig, password), false },
        { "FTP written", NET_CFG_FTP, true, sizeof(FtpConfig), offsetof(FtpConfig, password), false },
        { "FTP read", NET_CFG_FTP, false, sizeof(FtpConfig), offsetof(FtpConfig, password), false },
        { "Wi-Fi written", NET_CFG_WIFI, true, sizeof(WifiSetting), offsetof(WifiSetting, psk), false },
        { "Wi-Fi read", NET_CFG_WIFI, false, sizeof(WifiConfig), offsetof(WifiConfig, psk), false },
        { "mail test", NET_CFG_SMTP_TEST, false, sizeof(SMTPConfig), offsetof(SMTPConfig, password), true },
        { "FTP test", NET_CFG_FTP_TEST, false, sizeof(FtpConfig), offsetof(FtpConfig, password), true },
    };
    int n = 0;
    for (const auto& c : cases) {
        // Every row has its own secret, Pw-1-q7Zr for the first and Pw-10-q7Zr for the tenth, so a
        // value left by an earlier row cannot satisfy this row's checks.
        const std::string secret = "Pw-" + std::to_string(++n) + "-q7Zr";
        std::vector<uint8_t> record(c.size, 0);
        // Copied without a terminator. The record was filled with zeros, and the byte after the
        // password ends the string that is read from this offset further down.
        std::memcpy(record.data() + c.passwordAt, secret.c_str(), secret.size());
        if (c.test) {
            // A test without a server fails at the camera.
            const size_t serverAt
                = c.code == NET_CFG_SMTP_TEST ? offsetof(SMTPConfig, server) : offsetof(FtpConfig, ftpAddr);
            std::memcpy(record.data() + serverAt, "srv.example", 11);
        }
        // For a plain read the record is planted in the simulated camera and the local copy is
        // wiped. A password found in it after the call can then only have come from the device.
        if (!c.write && !c.test) {
            device(kWifiCamera).setCameraRecord(c.code, record);
            std::fill(record.begin(), record.end(), 0);
        }
        char reply[1024] = {};
        int32_t replyLength = sizeof reply;
        NetConfigParam block {};
        block.slot[0] = record.data();
        if (c.test) {
            block.slot[1] = reply;
            block.slot[2] = &replyLength;
        }
        // Test records go through GetConfig although they carry data to the device, so only rows
        // marked as writes use SetConfig.
        ASSERT_TRUE(
            c.write ? TARVEX_NET_SetConfig(h, c.code, &block) : TARVEX_NET_GetConfig(h, c.code, &block))
            << c.what;
        // The password reached the other end...
        if (c.write) {
            // The simulator logs a write's bytes as it took them. Finding the secret there shows
            // that the device opened the record and did not store the sealed form.
            EXPECT_NE(text(device(kWifiCamera).writes().back().bytes).find(secret), std::string::npos)
                << c.what;
        } else {
            // In a test row the record was never wiped, so here the check is that the password is
            // still intact after the round trip.
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.data()) + c.passwordAt), secret)
                << c.what;
        }
        if (c.test) {
            EXPECT_NE(std::string(reply).find("<testResult>0</testResult>"), std::string::npos) << c.what;
        }
        // ...and nobody in between saw it.
        EXPECT_FALSE(tap.saw(secret)) << c.what;
    }
    // Records without a password travel as they are.
    DevInfo info {};
    NetConfigParam block {};
    block.slot[0] = &info;
    int32_t error = 0;
    block.slot[1] = &error;
    ASSERT_TRUE(TARVEX_NET_GetConfig(h, NET_CFG_DEV_INFO, &block));
    // This is the counter-check for the tap: if it recorded nothing at all, every "not seen" check
    // above would pass. An unsealed record has to show up in it.
    EXPECT_TRUE(tap.saw("SN-CAM-2"));
    TARVEX_NET_Logout(h);
}

// Each record is written and then read back on one tapped login. The recorder answers with text,
// so the caller's copy of the password is looked for in the reply and not in a structure.
TEST_F(SdkSealedRecordsTest, RecorderPasswordsNeverCrossTheWireInTheClear)
{
    WireTap tap("127.0.0.1", device(kRecorder).port());
    const TVX_HANDLE h = loginThrough(tap, kRecorder, "", true);
    DDNSConfig ddns {};
    std::strcpy(ddns.password, "Pw-ddns-r8Kt");
    SMTPConfig smtp {};
    std::strcpy(smtp.password, "Pw-mail-r8Kt");
    FtpConfig ftp {};
    std::strcpy(ftp.password, "Pw-ftp-r8Kt");
    const struct {
        int code;
        void* record;
        const char* key;
        const char* secret;
    } cases[] = {
        { NVR_CFG_DDNS, &ddns, "passWord", ddns.password },
        { NVR_CFG_SMTP, &smtp, "password", smtp.password },
        { NVR_CFG_FTP, &ftp, "ftppwd", ftp.password },
    };
    for (const auto& c : cases) {
        char reply[2048] = {};
        NvrConfigParam set { c.record, reply, sizeof reply };
        ASSERT_TRUE(TARVEX_NVR_SetConfig(h, c.code, &set)) << c.code;
        // The key is the name under which the recorder files the password, and it differs by
        // record: passWord, password and ftppwd.
        EXPECT_EQ(device(kRecorder).recorderValue(c.code, 0, c.key), c.secret);
        NvrConfigParam get { nullptr, reply, sizeof reply };
        ASSERT_TRUE(TARVEX_NVR_GetConfig(h, c.code, &get)) << c.code;
        EXPECT_NE(std::string(reply).find(c.secret), std::string::npos) << reply;
        EXPECT_FALSE(tap.saw(c.secret)) << c.code;
    }
    TARVEX_NVR_Logout(h);
}

// Logs in on the wire by hand and sends one configuration request as given.
class HandLogin {
public:
    // The device speaks first. Its greeting carries a nonce, and the answer holds the user name, a
    // nonce of our own and a proof computed from the password and both nonces. The exchange must
    // keep this order, because the proof cannot be computed before the greeting is read.
    HandLogin(uint16_t port, const std::string& password)
    {
        EXPECT_EQ(wire::WireSocket::connectTo("127.0.0.1", port, std::chrono::milliseconds(2000), m_socket),
            wire::ConnectResult::Connected);
        wire::FrameHeader header;
        std::vector<uint8_t> payload;
        EXPECT_EQ(
            m_socket.receive(header, payload, std::chrono::milliseconds(5000)), wire::ReceiveResult::Message);
        wire::WireReader hello(payload.data(), payload.size());
        // These three values are read only to move past the 4 + 1 + 4 = 9 bytes in front of the
        // nonce.
        hello.u32();
        hello.u8();
        hello.u32();
        wire::Nonce deviceNonce {};
        hello.raw(deviceNonce.data(), deviceNonce.size());
        const wire::Nonce clientNonce = wire::LoginProof::randomNonce();
        const auto proof = wire::LoginProof::compute(password, deviceNonce, clientNonce, "admin");
        // The key is derived here from the password and both nonces and is not written into the
        // login message. The device has to arrive at the same key by itself.
        m_key = wire::LoginProof::sessionKey(password, deviceNonce, clientNonce);
        wire::WireWriter login;
        login.text("admin");
        login.raw(clientNonce.data(), clientNonce.size());
        login.raw(proof.data(), proof.size());
        login.u8(0);
        EXPECT_TRUE(m_socket.send(wire::MessageType::Login, 1, login.bytes()));
        EXPECT_EQ(
            m_socket.receive(header, payload, std::chrono::milliseconds(5000)), wire::ReceiveResult::Message);
        EXPECT_EQ(payload, std::vector<uint8_t>(4, 0)); // logged in
    }

    // A camera write of `code` with slot 0 as given; the reply's status.
    int32_t cameraWrite(int code, const std::string& slot)
    {
        wire::WireWriter w;
        w.u16(uint16_t(wire::Operation::SetConfig));
        w.u32(uint32_t(code));
        w.u8(1);
        w.u8(1);
        // The slot is sent exactly as given. Nothing is sealed here, which is what lets a caller
        // send a wrong record.
        w.text(slot);
        EXPECT_TRUE(m_socket.send(wire::MessageType::Request, 7, w.bytes()));
        wire::FrameHeader header;
        std::vector<uint8_t> payload;
        EXPECT_EQ(
            m_socket.receive(header, payload, std::chrono::milliseconds(5000)), wire::ReceiveResult::Message);
        wire::WireReader r(payload.data(), payload.size());
        return r.i32();
    }
    const wire::SessionKey& key() const { return m_key; }

private:
    wire::WireSocket m_socket;
    wire::SessionKey m_key {};
};

TEST_F(SdkSealedRecordsTest, TheDeviceRefusesARecordThatDoesNotOpen)
{
    HandLogin login(device(kPtzCamera).port(), "");
    DDNSConfig ddns {};
    std::strcpy(ddns.password, "plain");
    // Built with an explicit length, so the zero bytes inside the structure are kept and the
    // string has the full size of the record.
    const std::string plain(reinterpret_cast<const char*>(&ddns), sizeof ddns);
    const auto sealedOtherKey = wire::LoginProof::seal(wire::SessionKey {}, plain);
    const auto sealedRight = wire::LoginProof::seal(login.key(), plain);
    const struct {
        const char* what;
        std::string slot;
        int32_t status;
    } cases[] = {
        { "in the clear", plain, NET_RET_DATA_ERROR },
        { "sealed with another key", std::string(sealedOtherKey.begin(), sealedOtherKey.end()),
            NET_RET_DATA_ERROR },
        { "sealed with the login's key", std::string(sealedRight.begin(), sealedRight.end()),
            NET_RET_SUCCESS },
    };
    // All three writes use one connection, with the valid one last. Its success also shows that a
    // refused record does not end the login.
    for (const auto& c : cases)
        EXPECT_EQ(login.cameraWrite(NET_CFG_DDNS, c.slot), c.status) << c.what;
    // Only the sealed write was taken.
    ASSERT_EQ(device(kPtzCamera).writes().size(), 1u);
    EXPECT_EQ(text(device(kPtzCamera).writes()[0].bytes), plain);
}

} // namespace
