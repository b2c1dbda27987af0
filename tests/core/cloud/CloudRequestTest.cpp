// The request frame over real HTTP: what goes on the wire, and every kind of bad answer.
#include "CloudServiceFixture.h"

#include "core/app/PlovitanApp.h"
#include "core/cloud/CloudAccount.h"
#include "core/cloud/CloudRequest.h"
#include "core/platform/Settings.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace {

const QString kNoJson = QStringLiteral("Server communication error!");
const QString kBadShape = QStringLiteral("The server's reply has an unexpected format!");
const QString kNoAnswer =
    QStringLiteral("Connect server failed, please check the internet connection state!");

// A reply of exactly `size` bytes that is complete JSON.
std::string PaddedReply(size_t size) {
    const std::string head = "{\"ret\":0,\"pad\":\"";
    const std::string tail = "\"}";
    return head + std::string(size - head.size() - tail.size(), 'x') + tail;
}

} // namespace

using CloudRequest = CCloudServiceTest;

// Keepalive is sent as a GET that still has a body. The body is styled JSON with a three-space
// indent, " : " between key and value, and a closing newline. The request has no Content-Type or
// Cookie header. SetUp resets the service and adds no account, so the request fails with "User
// does not exist!".
TEST_F(CloudRequest, GetCarriesAStyledBodyAndTheFixedHeaderLines) {
    theApp.m_loginInfo.sessionid = "S1";
    QString error = QStringLiteral("untouched");
    EXPECT_EQ(CloudKeepAlive(error), -1); // the service knows no such account
    EXPECT_EQ(error, QStringLiteral("User does not exist!"));

    // LastRequest reads back the newest request that the service recorded for this path, so this
    // checks what went on the wire and not what the client meant to send.
    const Json::Value request = LastRequest("/base/keepalive");
    ASSERT_FALSE(request.isNull());
    EXPECT_EQ(request["method"].asString(), "GET");
    EXPECT_EQ(BodyOf(request), "{\n   \"sessionid\" : \"S1\",\n   \"user_name\" : \"13800138000\"\n}\n");
    EXPECT_EQ(HeaderOf(request, "Content-Type"), "<none>");
    EXPECT_EQ(HeaderOf(request, "Accept"), "*/*");
    EXPECT_EQ(HeaderOf(request, "Accept-Language"), "zh-cn");
    EXPECT_EQ(HeaderOf(request, "User-Agent"), "Mozilla/4.0 (compatible; Indy Library)");
    // Content-Length must be the size of the decoded body, even on a GET.
    EXPECT_EQ(HeaderOf(request, "Content-Length"), std::to_string(BodyOf(request).size()));
    EXPECT_EQ(HeaderOf(request, "Cookie"), "<none>");
}

// Each case installs its own fault on the keepalive path, and the query tells the test service how
// to misbehave, as the case name says. Rules the table pins down: a reply with no "ret" succeeds,
// and "ret" must be an integer zero, so 0.0, true, "0" and 4294967296 are the wrong shape. A
// duplicate key at any depth makes the reply unreadable. A zero byte ends the text, so only
// {"ret":42} is read.
TEST_F(CloudRequest, BadAnswersFailWithAMessageAndNeverThrow) {
    struct Case {
        const char* what;
        std::string body;
        std::string query;
        int result;
        QString error;
    };
    // The size limit is inclusive: a reply of exactly kCloudReplyLimit bytes passes, and one byte
    // more fails as unreadable.
    const Case cases[] = {
        {"web server error page", "<html><body>Internal error</body></html>", "status=500", -1, kNoJson},
        {"empty body", "", "", -1, kNoJson},
        {"no ret counts as success", "{\"other\":1}", "", 0, QString()},
        {"ret 0 behind an error status", "{\"ret\":0}", "status=404", -1, kNoJson},
        {"ret 0 behind a redirection", "{\"ret\":0}", "status=302", -1, kNoJson},
        {"ret 0 behind a server error", "{\"ret\":0}", "status=500", -1, kNoJson},
        {"whole JSON but shorter than its length", "{\"ret\":0}" + std::string(20, ' '), "cut_at=9", -1,
         kNoJson},
        {"ret as a whole real", "{\"ret\":0.0}", "", -1, kBadShape},
        {"ret as true", "{\"ret\":true}", "", -1, kBadShape},
        {"ret twice", "{\"ret\":42,\"ret\":0}", "", -1, kNoJson},
        {"a deciding key twice deeper down", "{\"ret\":0,\"a\":{\"b\":1,\"b\":2}}", "", -1, kNoJson},
        {"array at the top", "[0]", "", -1, kBadShape},
        {"null at the top", "null", "", -1, kBadShape},
        {"ret as text", "{\"ret\":\"0\"}", "", -1, kBadShape},
        {"ret as object", "{\"ret\":{}}", "", -1, kBadShape},
        {"ret out of range", "{\"ret\":4294967296}", "", -1, kBadShape},
        {"ret not whole", "{\"ret\":0.5}", "", -1, kBadShape},
        {"zero byte ends the text", std::string("{\"ret\":42}\0{\"ret\":0}", 20), "", -1,
         QStringLiteral("User does not exist!")},
        {"zero byte inside the text", std::string("{\"ret\":\0}", 9), "", -1, kNoJson},
        {"too deep", std::string(3000, '[') + std::string(3000, ']'), "", -1, kNoJson},
        {"exactly the largest reply", PaddedReply(kCloudReplyLimit), "", 0, QString()},
        {"one byte over the largest reply", PaddedReply(kCloudReplyLimit + 1), "", -1, kNoJson},
        {"cut short", "{\"ret\":0,\"pad\":\"xxxxxxxxxxxxxxxx\"}", "cut_at=12", -1, kNoJson},
        {"stalls in the body", "{\"ret\":0,\"pad\":\"xxxxxxxxxxxxxxxx\"}", "cut_at=12&stall_ms=6000", -1,
         kNoJson},
        {"answers too late", "{\"ret\":0}", "delay_ms=6000", -1, kNoAnswer},
    };
    // Cases run one after another against the same fixture, so each case's Fault call must set up
    // the answer before it calls CloudKeepAlive.
    for (const Case& c : cases) {
        Fault("/base/keepalive", c.body, c.query);
        QString error = QStringLiteral("untouched");
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(CloudKeepAlive(error), c.result) << c.what;
        // On success the error text must still read "untouched", so the request layer writes it
        // only on failure.
        EXPECT_EQ(error, c.result == 0 ? QStringLiteral("untouched") : c.error) << c.what;
        // A silent service costs the time-out (1 s here, checked once a second), never its whole delay.
        // Gave up long before the service would have answered: a stalled server never freezes us.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5000)) << c.what;
    }
}

// A host that is empty, holds a space, or has a path in it fails before any connection is made,
// and gets "Connect internet failed!". A well-formed address with nothing listening gets the
// no-answer text.
TEST_F(CloudRequest, ServerHostFailuresHaveTheirOwnTexts) {
    struct Case {
        QString host;
        QString error;
    };
    const Case cases[] = {
        {QString(), QStringLiteral("Connect internet failed!")},
        {QStringLiteral("bad host/name"), QStringLiteral("Connect internet failed!")},
        {QStringLiteral("127.0.0.2"), kNoAnswer},                                    // nothing listens there
        {QStringLiteral("https://a/b"), QStringLiteral("Connect internet failed!")}, // a path is no host
    };
    for (const Case& c : cases) {
        CloudSetServerAddress(c.host);
        QString error;
        EXPECT_EQ(CloudKeepAlive(error), -1) << c.host.toStdString();
        EXPECT_EQ(error, c.error) << c.host.toStdString();
    }
    // The service's own address is never 127.0.0.x, because HostText puts 64–127 in the second
    // byte. None of these hosts reach it, so the service records no request at all.
    EXPECT_TRUE(Requests().empty());
}

// After sign-in, config?encipher=1 makes the service send the analysis definitions enciphered. The
// fake engine must decipher them exactly once and load the first point, named "S".
TEST_F(CloudRequest, EncipheredDefinitionsAreDecipheredByTheEngine) {
    SignIn();
    Control("POST", "/control/config?encipher=1");
    QString error = QStringLiteral("untouched");
    ASSERT_EQ(CloudGetAnalysis(QString::fromLatin1(kUser), error), 0) << error.toStdString();
    EXPECT_EQ(error, QStringLiteral("untouched"));
    EXPECT_EQ(m_engine.m_decipherCalls, 1);
    EXPECT_EQ(m_engine.m_loaded["all_ceph_points"][0]["point_name"].asString(), "S");

    // A plain reply is never deciphered; bytes that decipher to no JSON fail as unreadable.
    Control("POST", "/control/config?encipher=0");
    // With enciphering off, the reply parses as it is and the decipher count stays at 1.
    ASSERT_EQ(CloudGetAnalysis(QString::fromLatin1(kUser), error), 0);
    EXPECT_EQ(m_engine.m_decipherCalls, 1);
    // The 32 bytes here are not JSON.
    Fault("/base/getAnalysis", std::string("\x01\x02garbage that is no cipher text", 32));
    EXPECT_EQ(CloudGetAnalysis(QString::fromLatin1(kUser), error), -1);
    EXPECT_EQ(error, kNoJson);
    // The count going from 1 to 2 shows that a reply that does not parse is handed to the engine
    // to decipher. It still fails to parse afterwards, so the result is kNoJson.
    EXPECT_EQ(m_engine.m_decipherCalls, 2);
}

TEST(CloudServerHost, DefaultComesFromTheProfile) {
    EXPECT_EQ(CloudDefaultServerHost(), QStringLiteral("127.0.0.1"));
    OpenProfile()->setValue(QStringLiteral("Cloud/DefaultServerHost"), QStringLiteral("cloud.invalid"));
    EXPECT_EQ(CloudDefaultServerHost(), QStringLiteral("cloud.invalid"));
    OpenProfile()->remove(QStringLiteral("Cloud/DefaultServerHost"));
    CloudSetServerAddress(QStringLiteral("10.0.0.1"));
    EXPECT_EQ(CloudGetServerHost(), QStringLiteral("10.0.0.1")); // only stored, nothing is sent
}

// The body is 16 + 200 + 2 = 218 bytes. At 150 ms a byte it would take about 32.7 s to arrive.
// Each gap stays below the 1000 ms stall time-out that SetUp sets.
TEST_F(CloudRequest, ADrippingServerCannotHoldARequestPastItsDeadline) {
    // One byte every 150 ms never trips the stall time-out; a 2 s deadline ends the request.
    CCloudTimeouts timeouts = CloudGetTimeouts();
    timeouts.requestDeadlineMs = 2000;
    CloudSetTimeouts(timeouts);
    Fault("/base/keepalive", "{\"ret\":0,\"pad\":\"" + std::string(200, 'x') + "\"}", "drip_ms=150");
    QString error;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(CloudKeepAlive(error), -1);
    // The request is cut off at the deadline, and the incomplete body counts as unreadable.
    EXPECT_EQ(error, kNoJson);
    const auto took = std::chrono::steady_clock::now() - start;
    // The 1900–4000 ms window lets the deadline be a little early or late because of scheduling,
    // but catches a request that ignored the deadline.
    EXPECT_GE(took, std::chrono::milliseconds(1900));
    EXPECT_LT(took, std::chrono::milliseconds(4000));
}

TEST_F(CloudRequest, AnHttpsHostGetsTlsWithItsCertificateChecked) {
    // A TLS server whose certificate no authority of the system signed, on another loopback address.
    const QString folder = MakeTestFolder("tls-server");
    ASSERT_EQ(
        QProcess::execute("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-subj",
                                      "/CN=127.0.0.2", "-addext", "subjectAltName=IP:127.0.0.2", "-keyout",
                                      folder + "/key.pem", "-out", folder + "/cert.pem", "-days", "1"}),
        0);
    QProcess server;
    server.start("openssl", {"s_server", "-accept", "127.0.0.2:8090", "-cert", folder + "/cert.pem", "-key",
                             folder + "/key.pem", "-www", "-quiet"});
    ASSERT_TRUE(server.waitForStarted());
    bool listening = false;
    // Polls with plain TCP connects every 50 ms, up to 100 tries (about 5 s), because
    // waitForStarted says nothing about whether the server is already accepting connections.
    for (int i = 0; i < 100 && !listening; ++i) {
        const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(8090);
        address.sin_addr.s_addr = htonl(0x7F000002);
        listening = ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(probe);
        if (!listening)
            QThread::msleep(50);
    }
    ASSERT_TRUE(listening);

    // Were the check off, the server's status page would arrive and read as a bad reply.
    CloudSetServerAddress(QStringLiteral("https://127.0.0.2"));
    QString error;
    // The handshake fails the certificate check, and that is reported like a server that never
    // answered.
    EXPECT_EQ(CloudKeepAlive(error), -1);
    EXPECT_EQ(error, kNoAnswer);
    // Kill and wait, so the TLS server does not outlive the test or keep holding the port.
    server.kill();
    server.waitForFinished();
}
