// The simulated devices' web pages: HTTP on the device's own address and web port
// (beside the device protocol), routes added by their owners, steering of status,
// cut bodies and stalls, the log of paths; and a site of its own on a free port.

#include "TarvexNetSDK.h"
#include "devsim/device/Simulator.h"
#include "devsim/http/FirmwareDownloadSite.h"
#include "devsim/http/HttpSite.h"
#include "sdk/src/protocol/WireSocket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>

using namespace kov::devsim;
namespace wire = kov::wire;

namespace {

// A status of 0 means that no connection was made or no whole head came. `header` holds the status
// line as well, without the blank line that ends the head.
struct Reply {
    int status = 0;
    std::string header;
    std::string body;
};

// One raw request; reads until the server closes. `headArrived`, when given, is set once the
// whole head has come.
Reply get(const std::string& address, uint16_t port, const std::string& requestLine,
    std::atomic<bool>* headArrived = nullptr)
{
    Reply reply;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    ::inet_pton(AF_INET, address.c_str(), &to.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return reply;
    }
    // The caller gives the request line without its line end. The blank line finishes the head,
    // and no request here has a body.
    const std::string request = requestLine + "\r\nHost: x\r\n\r\n";
    (void)!::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string all;
    char buffer[65536];
    ssize_t n = 0;
    // The loop ends when the server closes the connection or the receive fails, so this suits only
    // servers that close after each answer.
    while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) {
        all.append(buffer, size_t(n));
        // All bytes so far are searched, not just the newest, since the blank line may be split
        // between two receives.
        if (headArrived && all.find("\r\n\r\n") != std::string::npos)
            *headArrived = true;
    }
    ::close(fd);
    const size_t split = all.find("\r\n\r\n");
    if (split == std::string::npos)
        return reply;
    reply.header = all.substr(0, split);
    reply.body = all.substr(split + 4);
    // "HTTP/1.1 " takes 9 characters, so the number starts there, and atoi stops at the space
    // after it.
    reply.status = std::atoi(all.c_str() + 9);
    return reply;
}

DeviceSet oneCamera()
{
    DeviceSet set;
    DeviceProfile camera;
    camera.name = "cam";
    camera.modelName = "KC-100";
    camera.address = "127.0.0.1";
    set.devices.push_back(camera);
    return set;
}

class SimHttpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(sim.start(false, error)) << error;
        // A route covers all paths under its prefix but may turn one down: nullopt for anything
        // other than the backup leads to a 404.
        device().http().addRoute("/cfg/", [](const HttpRequest& r) -> std::optional<HttpResponse> {
            if (r.path != "/cfg/backup.bin")
                return std::nullopt;
            HttpResponse response;
            response.body = std::string(200000, 'b');
            return response;
        });
    }
    SimDevice& device() { return sim.device(0); }
    Reply ask(const std::string& line, std::atomic<bool>* headArrived = nullptr)
    {
        return get(device().address(), device().port(), line, headArrived);
    }

    // The test framework makes a new fixture for each test, so steering and the path log start out
    // empty every time.
    Simulator sim { oneCamera() };
};

TEST_F(SimHttpTest, ServesRoutesOnTheDevicePortBesideTheDeviceProtocol)
{
    // The query plays no part in choosing the answer, and it is missing from the path log checked
    // below.
    const Reply ok = ask("GET /cfg/backup.bin?x=1 HTTP/1.1");
    EXPECT_EQ(ok.status, 200);
    EXPECT_NE(ok.header.find("Content-Length: 200000"), std::string::npos);
    EXPECT_EQ(ok.body, std::string(200000, 'b'));
    EXPECT_EQ(ask("GET /cfg/other HTTP/1.1").status, 404);
    EXPECT_EQ(ask("GET /nothing HTTP/1.1").status, 404);
    EXPECT_EQ(ask("POST /cfg/backup.bin HTTP/1.1").status, 405);
    const Reply head = ask("HEAD /cfg/backup.bin HTTP/1.1");
    EXPECT_EQ(head.status, 200);
    EXPECT_TRUE(head.body.empty());
    EXPECT_EQ(ask("GET nopath HTTP/1.1").status, 400);
    // Six requests were made but five paths are logged: the refused POST counts, while the
    // malformed `nopath` request does not.
    EXPECT_EQ(device().http().paths(),
        (std::vector<std::string> {
            "/cfg/backup.bin", "/cfg/other", "/nothing", "/cfg/backup.bin", "/cfg/backup.bin" }));

    // The same port still speaks the device protocol.
    TARVEX_NET_Init();
    LoginParam login {};
    std::strncpy(login.ip, device().address().c_str(), sizeof login.ip - 1);
    login.port = device().port();
    std::strncpy(login.userName, "admin", sizeof login.userName - 1);
    const TVX_HANDLE h = TARVEX_NET_Login(&login);
    EXPECT_GE(h, 0);
    TARVEX_NET_Logout(h);
    TARVEX_NET_Cleanup();
}

TEST_F(SimHttpTest, SteeringAnswersStatusesAndCutsBodiesByPathPrefix)
{
    // As used in these tests, the fields are the status, the body length to cut at, the stall
    // before the body and the length of a filler body. A status of 0 leaves the route's own status
    // in place.
    device().http().steer("/cfg/", HttpSteering { 503, std::nullopt, {}, std::nullopt });
    EXPECT_EQ(ask("GET /cfg/backup.bin HTTP/1.1").status, 503);
    device().http().steer("/cfg/backup", HttpSteering { 0, 1000, {}, std::nullopt }); // the longer prefix wins
    const Reply cut = ask("GET /cfg/backup.bin HTTP/1.1");
    EXPECT_EQ(cut.status, 200);
    // The head still promises all 200000 bytes although only 1000 come, so a client can notice the
    // cut.
    EXPECT_NE(cut.header.find("Content-Length: 200000"), std::string::npos);
    EXPECT_EQ(cut.body.size(), 1000u);
    // A filler body of a steered length, made on the fly.
    device().http().clearSteering();
    device().http().steer("/cfg/", HttpSteering { 0, std::nullopt, {}, 3u * 1024 * 1024 });
    const Reply filler = ask("GET /cfg/backup.bin HTTP/1.1");
    EXPECT_NE(filler.header.find("Content-Length: 3145728"), std::string::npos);
    // Comparing inside EXPECT_TRUE keeps two strings of 3 MB out of the failure message; the
    // length is printed instead.
    EXPECT_TRUE(filler.body == std::string(3u * 1024 * 1024, 'x')) << filler.body.size() << " bytes";
    device().http().clearSteering();
    EXPECT_EQ(ask("GET /cfg/backup.bin HTTP/1.1").body.size(), 200000u);
}

TEST_F(SimHttpTest, AStalledBodyEndsWhenTheDeviceStops)
{
    // The empty prefix fits each path. An hour is far longer than the test should take, so the
    // answer can end in time only because the device stops.
    device().http().steer("", HttpSteering { 0, std::nullopt, std::chrono::hours(1), std::nullopt });
    std::atomic<bool> done { false };
    std::atomic<bool> headArrived { false };
    Reply stalled;
    // The request blocks until the server closes, so it needs its own thread. `stalled` is a plain
    // value written by that thread and may be read only after join().
    std::thread client([&] {
        stalled = ask("GET /cfg/backup.bin HTTP/1.1", &headArrived);
        done = true;
    });
    // The head is sent before the stall; the device stops while the body is held back.
    while (!headArrived.load() && !done.load())
        std::this_thread::yield();
    // The wait above also ends when the request is over, so that a failed one can't keep it
    // spinning. This check tells the two ways out apart.
    EXPECT_FALSE(done.load());
    // Stopping has to close the stalled connection; otherwise join() would wait for the whole
    // hour.
    sim.stop();
    client.join();
    EXPECT_EQ(stalled.status, 200);
    EXPECT_TRUE(stalled.body.empty());
}

TEST(HttpSiteTest, ServesOnAFreeLoopbackPortOnly)
{
    HttpSite site;
    // An address that isn't loopback is refused, and the same site can still be started
    // afterwards. Port 0 leaves the choice of a free port to the system, so the test asks port()
    // for it.
    EXPECT_FALSE(site.start("10.1.2.3", 0));
    ASSERT_TRUE(site.start("127.0.0.1", 0));
    site.server().addRoute("/", [](const HttpRequest& r) -> std::optional<HttpResponse> {
        return HttpResponse::text(200, r.path + "?" + r.query);
    });
    // The route gets the path still encoded and the query without its question mark. Decoding is a
    // separate step, done by decodePath.
    const Reply reply = get("127.0.0.1", site.port(), "GET /a%20b?c=d HTTP/1.0");
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "/a%20b?c=d");
    std::string decoded;
    EXPECT_TRUE(SimHttpServer::decodePath("/a%20b%2F", decoded));
    EXPECT_EQ(decoded, "/a b/");
    // An escape needs two hex digits, so one cut off at the end of the text is refused.
    EXPECT_FALSE(SimHttpServer::decodePath("/a%2", decoded));
    site.stop();
}

TEST(FirmwareDownloadSiteTest, OffersAFirmwareFileForEachCameraModel)
{
    DeviceSet set = oneCamera();
    DeviceProfile odd;
    odd.name = "odd";
    // The space and the slash have to be escaped in a path, as "A%20B%2FC", so this name tests the
    // site's decoding.
    odd.modelName = "A B/C";
    set.devices.push_back(odd);
    Simulator sim(set);
    std::string error;
    ASSERT_TRUE(sim.start(false, error)) << error;
    ASSERT_TRUE(sim.startDownloadSite(0));
    // An escaped slash belongs to the name and doesn't divide the path, and `%2D` is the same as a
    // plain hyphen. Raw spaces break the request line itself, hence 400, while a bad escape, an
    // unknown model or a wrong file name is merely not found.
    const struct {
        const char* path;
        int status;
    } cases[] = {
        { "/update/KC-100/KC-100.zip", 200 },
        { "/update/KC%2D100/KC-100.zip", 200 },
        { "/update/A%20B%2FC/A%20B%2FC.zip", 200 },
        { "/update/A B/C/A B/C.zip", 400 },
        { "/update/KC-100/other.zip", 404 },
        { "/update/KC-200/KC-200.zip", 404 },
        { "/update/KC-100", 404 },
        { "/update/%zz/x.zip", 404 },
    };
    for (const auto& c : cases) {
        const Reply reply = get(sim.downloadSite().address(), sim.downloadSite().port(),
            std::string("GET ") + c.path + " HTTP/1.1");
        EXPECT_EQ(reply.status, c.status) << c.path;
        // Each model is offered the same file bytes; only the path differs.
        if (c.status == 200) {
            EXPECT_EQ(reply.body, FirmwareDownloadSite::firmwareFile()) << c.path;
        }
    }
    // The version label is read back from the file's own header, so the file and the version
    // constant have to change together.
    EXPECT_EQ(CameraSystemState::readHeader(FirmwareDownloadSite::firmwareFile())->label,
        FirmwareDownloadSite::kVersion);
}

} // namespace
