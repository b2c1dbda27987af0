// The sign-in dialog driven offscreen against the local test service: refusals with their messages,
// a complete sign-in with its folders, database, configuration file and keep-alive, and the
// remembered users offered on the next showing.
#include "core/cloud/CloudServiceFixture.h"

#include "core/app/PlovitanApp.h"
#include "core/app/SignInSteps.h"
#include "gui/cloud/LoginDlg.h"
#include "gui/cloud/SignInLink.h"
#include "gui/shell/FrameLinks.h"
#include "gui/shell/MainFrame.h"
#include "gui/widgets/MyStatic.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

class LoginDlgTest : public CCloudServiceTest {
protected:
    void SetUp() override {
        CCloudServiceTest::SetUp();
        QDir(theApp.GetConfigRoot()).removeRecursively();
        QDir(TestHome() + QStringLiteral("/Zevra")).removeRecursively();
        theApp.m_config = CAppConfig();
        ASSERT_TRUE(theApp.CreateConfigFolders());
        ASSERT_TRUE(theApp.InitWorkPath());
        m_dataFolderAtReopen.clear();
        theApp.m_nKeepAliveIntervalMs = 3600000; // started, never ticking during a test
        CLoginDlg::SetSignInLinks([this] {
            m_dataFolderAtReopen = theApp.GetUserDataFolder();
            return 0;
        });
        Recorder().Clear();
    }
    void TearDown() override {
        CLoginDlg::SetSignInLinks(nullptr);
        theApp.StopKeepAliveTimer();
        CCloudServiceTest::TearDown();
    }

    static void Type(CLoginDlg& dlg, const QString& user, const QString& password, bool remember) {
        dlg.UserBox()->setEditText(user);
        dlg.PasswordBox()->setText(password);
        dlg.RememberBox()->setChecked(remember);
    }

    static QString User() { return QString::fromLatin1(kUser); }
    static QString Password() { return QString::fromLatin1(kPassword); }

    QString m_dataFolderAtReopen;
};

TEST_F(LoginDlgTest, RefusalsShowTheirMessageAndLeaveTheDialogOpen) {
    AddAccount(User(), Password());
    struct Case {
        const char* user;
        const char* password;
        const char* message;
    } cases[] = {
        {"", "secret", "User name can't be empty"},
        {"   ", "secret", "User name can't be empty"},
        {"Phone number", "secret", "User name can't be empty"},
        {"13800138000", "", "Password can't be empty"},
        {"13800138000", "wrong", "User password was incorrect!"},
        {"13911112222", "secret", "User does not exist!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user + std::string("/") + c.password);
        Recorder().Clear();
        CLoginDlg dlg;
        EXPECT_EQ(theApp.m_loginInfo.state, 2); // the dialog signs the program out
        Type(dlg, QString::fromUtf8(c.user), QString::fromUtf8(c.password), true);
        dlg.OnSignIn();
        EXPECT_EQ(Recorder().Messages(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_NE(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(theApp.m_loginInfo.state, 2);
        EXPECT_FALSE(theApp.m_bKeepAliveRunning);
        EXPECT_FALSE(QFileInfo::exists(theApp.GetUserConfigPath(QString::fromUtf8(c.user).trimmed())));
    }
}

TEST_F(LoginDlgTest, EnterSignsInAndSetsUpTheUsersFolders) {
    AddAccount(User(), Password());
    CLoginDlg dlg;
    // Blanks around the number are not part of the user name.
    Type(dlg, QStringLiteral("  ") + User() + QStringLiteral(" "), Password(), true);
    QTest::keyClick(dlg.PasswordBox(), Qt::Key_Return);

    EXPECT_TRUE(Recorder().Messages().isEmpty()) << Recorder().Messages().join('|').toStdString();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(theApp.m_loginInfo.state, 3);
    EXPECT_EQ(theApp.m_loginInfo.user_name, User());
    EXPECT_EQ(m_engine.m_loadCalls, 1);

    const QString root = theApp.GetWorkPath() + QStringLiteral("NetworkUser/") + User() + QLatin1Char('/');
    EXPECT_EQ(theApp.GetUserDataFolder(), root);
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("measurement")).isDir());
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("patients.db")).isFile());
    EXPECT_TRUE(QFileInfo(theApp.GetLoginFolder() + QLatin1Char('/') + User()).isDir());
    // The engine's measurement database follows the new data folder; the keep-alive runs.
    EXPECT_EQ(m_dataFolderAtReopen, root);
    EXPECT_TRUE(theApp.m_bKeepAliveRunning);

    QFile config(theApp.GetUserConfigPath(User()));
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    const QByteArray text = config.readAll();
    EXPECT_TRUE(text.contains("usrName:" + User().toLatin1() + "\n"));
    EXPECT_TRUE(text.contains("PatientsDir:" + root.toUtf8() + "\n"));
    EXPECT_TRUE(text.contains("\nremember\n"));
    EXPECT_FALSE(text.contains(kPassword)); // enciphered, never in clear
    EXPECT_EQ(theApp.m_config.serverAddr, ServiceHost());
}

TEST_F(LoginDlgTest, RememberedUsersAreOfferedAndPickingOneLoadsItsPassword) {
    AddAccount(User(), Password());
    {
        CLoginDlg dlg;
        Type(dlg, User(), Password(), true);
        dlg.OnSignIn();
        ASSERT_EQ(dlg.result(), QDialog::Accepted);
    }
    // Another user who never ticked the box, and folders that are no user.
    const QString other = QStringLiteral("13900000000");
    QDir(theApp.GetLoginFolder()).mkdir(other);
    QDir(theApp.GetLoginFolder()).mkdir(QStringLiteral("139abc"));

    CLoginDlg dlg;
    QStringList offered;
    for (int i = 0; i < dlg.UserBox()->count(); ++i)
        offered << dlg.UserBox()->itemText(i);
    EXPECT_EQ(offered, (QStringList{User(), other})); // "temp" and "139abc" are left out
    // The last user is preselected with the remembered password.
    EXPECT_EQ(dlg.UserBox()->currentText(), User());
    EXPECT_TRUE(dlg.RememberBox()->isChecked());
    EXPECT_EQ(dlg.PasswordBox()->text(), Password());

    // A user without a configuration file signs in to a folder of their own; picking them takes
    // no folder yet.
    const QString folder = theApp.GetUserDataFolder();
    dlg.OnSelchangeUserName(offered.indexOf(other));
    EXPECT_FALSE(dlg.RememberBox()->isChecked());
    EXPECT_TRUE(dlg.PasswordBox()->text().isEmpty());
    EXPECT_TRUE(theApp.SignInDataFolder().isEmpty());
    EXPECT_EQ(theApp.GetUserDataFolder(), folder);

    dlg.OnSelchangeUserName(offered.indexOf(User()));
    EXPECT_TRUE(dlg.RememberBox()->isChecked());
    EXPECT_EQ(dlg.PasswordBox()->text(), Password());
    Recorder().Clear();
    dlg.OnSignIn();
    EXPECT_EQ(dlg.result(), QDialog::Accepted) << Recorder().Messages().join('|').toStdString();
}

TEST_F(LoginDlgTest, AnExistingConfiguredDataFolderIsEveryUsersRoot) {
    AddAccount(User(), Password());
    const QString shared = MakeTestFolder(QStringLiteral("shared-data"));
    theApp.m_config.PatientsDir = shared + QLatin1Char('/');
    CLoginDlg dlg;
    Type(dlg, User(), Password(), false);
    dlg.OnSignIn();
    ASSERT_EQ(dlg.result(), QDialog::Accepted) << Recorder().Messages().join('|').toStdString();
    EXPECT_EQ(theApp.GetUserDataFolder(), shared + QLatin1Char('/'));
    EXPECT_TRUE(QFileInfo(shared + QStringLiteral("/patients.db")).isFile());
    EXPECT_FALSE(QFileInfo::exists(theApp.GetWorkPath() + QStringLiteral("NetworkUser")));

    // Not remembered: the next showing leaves the password box empty.
    CLoginDlg next;
    EXPECT_EQ(next.UserBox()->currentText(), User());
    EXPECT_FALSE(next.RememberBox()->isChecked());
    EXPECT_TRUE(next.PasswordBox()->text().isEmpty());
}

TEST_F(LoginDlgTest, EscapeDoesNotCloseAndExitCancels) {
    CLoginDlg dlg;
    dlg.show();
    QTest::keyClick(dlg.UserBox(), Qt::Key_Escape);
    EXPECT_TRUE(dlg.isVisible());
    dlg.ExitButton()->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_TRUE(Recorder().Messages().isEmpty());
}

// The main window signs out and shows the dialog again; signing in there restores the session,
// Exit there ends the program by closing the main window.
TEST_F(LoginDlgTest, SwitchAccountReturnsToTheDialog) {
    AddAccount(User(), Password());
    ASSERT_TRUE(theApp.InitFoldersAndConfig());
    FrameLinks() = CFrameLinks();
    RegisterSignInDialog();
    CMainFrame frame;
    ASSERT_TRUE(frame.LoadFrame());
    theApp.m_pMainFrame = &frame;
    theApp.m_pAppWindow = &frame;
    frame.show();
    Recorder().Clear();

    // Answers the next sign-in dialog once it runs, recording what it found.
    struct Seen {
        bool shown = false;
        int state = -1;
        bool keepAlive = true;
        QString loginButton;
    };
    auto answer = [&](Seen& seen, bool signIn) {
        QTimer::singleShot(0, [&, signIn] {
            auto* dlg = qobject_cast<CLoginDlg*>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            seen = {true, theApp.m_loginInfo.state, theApp.m_bKeepAliveRunning, frame.m_pLoginButton->text()};
            if (signIn) {
                Type(*dlg, User(), Password(), false);
                QTest::keyClick(dlg->PasswordBox(), Qt::Key_Return);
            }
            if (dlg->isVisible()) // a refused sign-in leaves it up: end the test's wait
                dlg->ExitButton()->click();
        });
    };

    Seen first;
    answer(first, true);
    ASSERT_TRUE(FrameLinks().runSignIn());
    EXPECT_TRUE(first.shown);
    EXPECT_EQ(theApp.m_loginInfo.state, 3);
    EXPECT_EQ(frame.m_pLoginButton->text(), User());
    EXPECT_TRUE(theApp.m_bKeepAliveRunning);

    // "Switch account" as the account panel does it: the keep-alive stops, then the window signs out.
    Seen second;
    answer(second, true);
    theApp.StopKeepAliveTimer();
    frame.OnSwitchAccount();
    EXPECT_TRUE(second.shown);
    EXPECT_EQ(second.state, 2);
    EXPECT_FALSE(second.keepAlive);
    EXPECT_EQ(second.loginButton, QStringLiteral("LogIn"));
    EXPECT_EQ(theApp.m_loginInfo.state, 3);
    EXPECT_TRUE(theApp.m_bKeepAliveRunning);
    EXPECT_TRUE(frame.isVisible());
    EXPECT_TRUE(Recorder().Messages().isEmpty()) << Recorder().Messages().join('|').toStdString();

    Seen third;
    answer(third, false);
    theApp.StopKeepAliveTimer();
    frame.OnSwitchAccount();
    EXPECT_TRUE(third.shown);
    EXPECT_FALSE(frame.isVisible()); // Exit closed the main window

    theApp.m_pMainFrame = nullptr;
    theApp.m_pAppWindow = nullptr;
    FrameLinks() = CFrameLinks();
}

} // namespace
