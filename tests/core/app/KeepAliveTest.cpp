// The keep-alive of a signed-in session against the local test service: ticks, one request at a
// time with the account values of its start, and the sign-out after a failed answer.
#include "core/app/KeepAlive.h"
#include "core/app/AppWindow.h"
#include "core/app/PlovitanApp.h"
#include "core/cloud/CloudAccount.h"
#include "core/cloud/CloudRequest.h"
#include "core/cloud/CloudServiceFixture.h"
#include "support/TestSupport.h"

#include <QTest>

#include <gtest/gtest.h>
#include <json/reader.h>

#include <atomic>
#include <chrono>
#include <memory>

namespace {

const QString kDisconnected = QStringLiteral("You have been disconnected with server, please sign in again!");

// The main window as the application object reaches it: records the sign-out requests and what
// had happened by then.
class CFakeAppWindow : public IAppWindow {
public:
    void SetLoginButtonText(const QString& text) override { loginText = text; }
    void SwitchAccount() override {
        ++switches;
        runningAtSwitch = theApp.m_bKeepAliveRunning;
        messagesAtSwitch = Recorder().Messages();
    }
    bool OpenDocumentFile(const QString&) override { return false; }

    QString loginText;
    int switches = 0;
    bool runningAtSwitch = true;
    QStringList messagesAtSwitch;
};

class KeepAlive : public CCloudServiceTest {
protected:
    void SetUp() override {
        CCloudServiceTest::SetUp();
        theApp.m_pAppWindow = &m_window;
        theApp.m_nKeepAliveIntervalMs = 40;
    }
    void TearDown() override {
        theApp.StopKeepAliveTimer();
        EXPECT_TRUE(QTest::qWaitFor([] { return !theApp.IsKeepAliveRequestInFlight(); }, 3000));
        theApp.m_pAppWindow = nullptr;
        theApp.m_nKeepAliveIntervalMs = 60000;
        CCloudServiceTest::TearDown();
    }

    static std::vector<std::string> KeepAliveSessions() {
        std::vector<std::string> sessions;
        for (const Json::Value& request : Requests())
            if (request["path"].asString() == "/base/keepalive") {
                Json::Value body;
                const std::string text = BodyOf(request);
                Json::Reader().parse(text, body);
                sessions.push_back(body["sessionid"].asString());
            }
        return sessions;
    }

    CFakeAppWindow m_window;
};

TEST_F(KeepAlive, FailedAnswerStopsTellsOnceAndSignsOut) {
    // The service knows no such session (the fixture's record is signed in with "no-session").
    theApp.StartKeepAliveTimer();
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_window.switches > 0; }, 5000));
    QTest::qWait(300); // ticks that would follow, were the timer still running
    EXPECT_EQ(m_window.switches, 1);
    EXPECT_FALSE(m_window.runningAtSwitch) << "the timer stops before the sign-out";
    EXPECT_EQ(m_window.messagesAtSwitch, QStringList{kDisconnected})
        << "the message comes before the sign-out";
    EXPECT_EQ(Recorder().Messages(), QStringList{kDisconnected});
    EXPECT_FALSE(theApp.m_bKeepAliveRunning);
    EXPECT_EQ(KeepAliveSessions().size(), 1u);
}

TEST_F(KeepAlive, FailuresOfEveryKindSignOut) {
    struct Case {
        const char* what;
        QString host;
        std::string body;
        std::string query;
    };
    const Case cases[] = {
        {"unknown user", ServiceHost(), "{\"ret\":42}", ""},
        {"unknown session", ServiceHost(), "{\"ret\":50}", ""},
        {"server error page", ServiceHost(), "Internal error", "status=500"},
        {"connection cut", ServiceHost(), "{\"ret\":0}", "cut_at=2"},
        {"no connection", QStringLiteral("127.0.0.2"), "", ""},
    };
    SignIn();
    for (const Case& c : cases) {
        Recorder().Clear();
        m_window.switches = 0;
        CloudSetServerAddress(c.host);
        if (!c.body.empty())
            Fault("/base/keepalive", c.body, c.query);
        theApp.StartKeepAliveTimer();
        EXPECT_TRUE(QTest::qWaitFor([this] { return m_window.switches > 0; }, 5000)) << c.what;
        EXPECT_EQ(Recorder().Messages(), QStringList{kDisconnected}) << c.what;
        EXPECT_FALSE(theApp.m_bKeepAliveRunning) << c.what;
    }
}

TEST_F(KeepAlive, ConfirmedSessionKeepsTicking) {
    SignIn();
    theApp.StartKeepAliveTimer();
    ASSERT_TRUE(QTest::qWaitFor([] { return KeepAliveSessions().size() >= 3; }, 5000));
    EXPECT_TRUE(theApp.m_bKeepAliveRunning);
    EXPECT_EQ(m_window.switches, 0);
    EXPECT_TRUE(Recorder().Messages().isEmpty());
    for (const std::string& session : KeepAliveSessions())
        EXPECT_EQ(session, theApp.m_loginInfo.sessionid);
}

TEST_F(KeepAlive, OneRequestInFlightWithTheValuesOfItsStart) {
    SignIn();
    const std::string session = theApp.m_loginInfo.sessionid;
    Fault("/base/keepalive", "{\"ret\":0}", "delay_ms=700");
    CloudSetTimeouts(CCloudTimeouts{5000, 1000, 1000}); // the slow answer must not time out on a busy machine
    theApp.StartKeepAliveTimer();
    ASSERT_TRUE(QTest::qWaitFor([] { return KeepAliveSessions().size() == 1; }, 3000));
    // Account values changed while the request waits for its answer (a sign-in elsewhere).
    theApp.m_loginInfo.sessionid = "changed-meanwhile";
    EXPECT_TRUE(theApp.IsKeepAliveRequestInFlight());
    QTest::qWait(350); // many ticks, but the first request still waits
    EXPECT_EQ(KeepAliveSessions().size(), 1u);

    // The next tick sends the new values, which the service refuses: one sign-out.
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_window.switches > 0; }, 5000));
    const std::vector<std::string> sessions = KeepAliveSessions();
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_EQ(sessions[0], session);
    EXPECT_EQ(sessions[1], "changed-meanwhile");
    EXPECT_EQ(m_window.switches, 1);
}

TEST_F(KeepAlive, StoppedRunIgnoresAFailureStillOnItsWay) {
    // Signed out by hand while a failing request is on its way: nothing more is said or done.
    Fault("/base/keepalive", "{\"ret\":50}", "delay_ms=400");
    theApp.StartKeepAliveTimer();
    ASSERT_TRUE(QTest::qWaitFor([] { return theApp.IsKeepAliveRequestInFlight(); }, 3000));
    theApp.StopKeepAliveTimer();
    theApp.StopKeepAliveTimer(); // a second stop does nothing
    EXPECT_TRUE(QTest::qWaitFor([] { return !theApp.IsKeepAliveRequestInFlight(); }, 5000));
    QTest::qWait(100); // a posted result would arrive now
    EXPECT_EQ(m_window.switches, 0);
    EXPECT_TRUE(Recorder().Messages().isEmpty());
}

} // namespace

namespace {

TEST_F(KeepAlive, ShutDownAbandonsARequestOnADrippingServerWithinASecond) {
    SignIn();
    // One byte every 100 ms: no stall, and the deadline far away, so only the abandon ends it.
    Fault("/base/keepalive", "{\"ret\":0,\"pad\":\"" + std::string(400, 'x') + "\"}", "drip_ms=100");
    CloudSetTimeouts(CCloudTimeouts{5000, 1000, 1000, 60000});
    std::atomic<bool> started{false};
    auto keepAlive = std::make_unique<CKeepAlive>(
        [&started](const CKeepAliveTicket& ticket) {
            started = true;
            QString error;
            return KeepAliveRequest(ticket, error);
        },
        [] {
            return CKeepAliveTicket{QString::fromLatin1(kUser), theApp.m_loginInfo.sessionid};
        },
        [] {});
    keepAlive->Start(60000);
    keepAlive->OnTick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.load(); }, 3000));
    QTest::qWait(500); // the answer is dripping in
    const auto start = std::chrono::steady_clock::now();
    keepAlive.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
}

} // namespace
