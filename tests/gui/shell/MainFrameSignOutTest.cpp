// The main window's sign-out after the keep-alive found the session gone, against the local test
// service, with fake views and a fake patient pane: what stays when the user keeps a view's work.
#include "core/cloud/CloudServiceFixture.h"

#include "FrameFakes.h"
#include "core/app/PlovitanApp.h"
#include "core/cloud/CloudAccount.h"
#include "gui/shell/ChildFrame.h"
#include "gui/shell/FrameLinks.h"
#include "gui/shell/MainFrame.h"
#include "support/TestSupport.h"

#include <QImage>
#include <QPointer>
#include <QTest>

#include <memory>

namespace {

const QString kDisconnected = QStringLiteral("You have been disconnected with server, please sign in again!");

class MainFrameSignOut : public CCloudServiceTest {
protected:
    void SetUp() override {
        CCloudServiceTest::SetUp();
        ASSERT_TRUE(theApp.InitFoldersAndConfig());
        FrameLinks() = CFrameLinks();
        FrameLinks().createView = [this](CPlovitanDoc* document, QWidget* parent) {
            m_view = new CFakeView(document, parent);
            return m_view.data();
        };
        FrameLinks().createPatientPane = [](QWidget* parent) { return new CFakePane(parent); };
        FrameLinks().runSignIn = [this] {
            ++m_signIns;
            return false;
        };
        m_frame = std::make_unique<CMainFrame>();
        ASSERT_TRUE(m_frame->LoadFrame());
        theApp.m_pMainFrame = m_frame.get();
        theApp.m_pAppWindow = m_frame.get();
        m_frame->show();
        theApp.m_nKeepAliveIntervalMs = 40;
    }
    void TearDown() override {
        theApp.StopKeepAliveTimer();
        EXPECT_TRUE(QTest::qWaitFor([] { return !theApp.IsKeepAliveRequestInFlight(); }, 3000));
        theApp.m_nKeepAliveIntervalMs = 60000;
        m_frame.reset();
        FrameLinks() = CFrameLinks();
        theApp.m_loginInfo = cloud_user_info();
        CCloudServiceTest::TearDown();
    }

    std::unique_ptr<CMainFrame> m_frame;
    QPointer<CFakeView> m_view;
    int m_signIns = 0;
};

// Cancel at the save question keeps the view and the account signed in: the session goes on being
// checked, and the next check that finds it gone asks again.
TEST_F(MainFrameSignOut, CancelAtTheSaveQuestionKeepsCheckingTheSession) {
    SignIn();
    const QString picture = MakeTestFolder(QStringLiteral("sign-out")) + QStringLiteral("/ceph.png");
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::gray);
    ASSERT_TRUE(image.save(picture));
    ASSERT_TRUE(theApp.OpenDocument(picture));
    ASSERT_TRUE(m_view);
    m_view->modified = true;
    // The same account signs in elsewhere; this program still holds the old session.
    const std::string session = theApp.m_loginInfo.sessionid;
    QString error;
    ASSERT_EQ(CloudLogin(QString::fromLatin1(kUser), QString::fromLatin1(kPassword), error), 0);
    theApp.m_loginInfo.sessionid = session;

    Recorder().QueueAnswer(CYesNoCancel::Cancel);
    theApp.StartKeepAliveTimer();
    ASSERT_TRUE(QTest::qWaitFor([] { return !Recorder().Questions().isEmpty(); }, 5000));
    EXPECT_EQ(Recorder().Messages(), QStringList{kDisconnected});
    EXPECT_TRUE(m_view && m_view->modified) << "the work stays";
    EXPECT_EQ(m_signIns, 0);
    EXPECT_EQ(theApp.m_loginInfo.state, 3);
    EXPECT_TRUE(theApp.m_bKeepAliveRunning) << "signed in, so still checked";

    // The next check finds the session gone again; No lets the sign-out through this time.
    Recorder().QueueAnswer(CYesNoCancel::No);
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_signIns > 0; }, 5000));
    EXPECT_EQ(Recorder().Messages(), (QStringList{kDisconnected, kDisconnected}));
    EXPECT_EQ(Recorder().Questions().size(), 2);
    EXPECT_EQ(m_signIns, 1);
    EXPECT_FALSE(theApp.m_bKeepAliveRunning);
    EXPECT_TRUE(m_frame->m_viewList.empty());
}

} // namespace
