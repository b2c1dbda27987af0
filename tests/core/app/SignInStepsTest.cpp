// Sign-in within whole starts against the local test service: the data folder chosen in the Option
// dialog is the one every later start signs in to, and a remembered user's folder that another
// program holds is never taken, not even for a moment.
#include "core/cloud/CloudServiceFixture.h"

#include "core/app/AppSettingOption.h"
#include "core/app/AppStartup.h"
#include "core/app/PlovitanApp.h"
#include "core/app/SignInSteps.h"
#include "support/TestSupport.h"

#include <QDir>

namespace {

using SignInSteps = CAccountServiceTest;

QString User() {
    return QString::fromLatin1(CCloudServiceTest::kUser);
}

// A start as the program makes it. The sign-in dialog, as it opens, loads the remembered user the
// configuration names; then the user signs in. `atLoad` gets the data folder right after the load.
CStartupHooks StartHooks(QStringList* atLoad = nullptr) {
    CStartupHooks hooks;
    hooks.createMainWindow = [] { return true; };
    hooks.signIn = [atLoad] {
        if (RememberedUserNames().contains(theApp.m_config.usrName))
            LoadRememberedUser(theApp.m_config.usrName);
        if (atLoad)
            *atLoad << theApp.GetUserDataFolder();
        return SignInAccount(CSignInInput{User(), QString::fromLatin1(CCloudServiceTest::kPassword), true},
                             CSignInHooks());
    };
    return hooks;
}

// True when another program can take the folder now.
bool FolderIsFree(const QString& folder) {
    CPlovitanApp other;
    other.m_config.PatientsDir = folder;
    return other.LockDataFolder();
}

TEST_F(SignInSteps, TheFolderChosenInOptionIsTheOneEveryLaterStartOpens) {
    AddAccount(User(), QString::fromLatin1(kPassword));
    const QString chosen = MakeTestFolder(QStringLiteral("option-chosen")) + QLatin1Char('/');
    ASSERT_TRUE(theApp.InitInstance(StartHooks())) << Recorder().Messages().join('|').toStdString();
    const QString first = theApp.GetUserDataFolder();
    ASSERT_NE(first, chosen);
    ASSERT_TRUE(ApplyOptionSettings(chosen, QStringLiteral("Zevra"), QString()));
    EXPECT_TRUE(FolderIsFree(first)) << "the old folder is let go";
    theApp.ExitInstance();

    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        Recorder().Clear();
        ASSERT_TRUE(theApp.InitInstance(StartHooks())) << Recorder().Messages().join('|').toStdString();
        EXPECT_EQ(theApp.GetUserDataFolder(), chosen);
        EXPECT_FALSE(FolderIsFree(chosen)) << "held by the program";
        EXPECT_TRUE(FolderIsFree(first));
        theApp.ExitInstance();
    }
}

TEST_F(SignInSteps, ARememberedUsersFolderThatAnotherProgramHoldsIsNeverTaken) {
    AddAccount(User(), QString::fromLatin1(kPassword));
    // The last run left "mine" in "NetUser.ini"; the user's own "config.ini" names "held", where
    // another program works now.
    const QString mine = MakeTestFolder(QStringLiteral("mine")) + QLatin1Char('/');
    const QString held = MakeTestFolder(QStringLiteral("held")) + QLatin1Char('/');
    {
        CPlovitanApp writer;
        writer.m_config.usrName = User();
        writer.m_config.PatientsDir = mine;
        ASSERT_TRUE(writer.WriteUserConfig(writer.GetNetUserIniPath()));
        writer.m_config.PatientsDir = held;
        ASSERT_TRUE(QDir().mkpath(writer.GetLoginFolder() + QLatin1Char('/') + User()));
        ASSERT_TRUE(writer.WriteUserConfig(writer.GetUserConfigPath(User())));
    }
    CPlovitanApp other;
    other.m_config.PatientsDir = held;
    ASSERT_TRUE(other.LockDataFolder());

    QStringList atLoad;
    Recorder().Clear();
    EXPECT_FALSE(theApp.InitInstance(StartHooks(&atLoad)));
    EXPECT_EQ(atLoad, QStringList{mine}) << "loading the user takes no folder";
    ASSERT_EQ(Recorder().Messages().size(), 1);
    EXPECT_TRUE(Recorder().Messages().front().startsWith("The data folder '" + held + "' is in use"))
        << Recorder().Messages().front().toStdString();
    EXPECT_EQ(theApp.GetUserDataFolder(), mine);
    theApp.ExitInstance();
    const QByteArray written = ReadFileBytes(theApp.GetNetUserIniPath());
    EXPECT_TRUE(written.startsWith("PatientsDir:" + mine.toUtf8() + "\n")) << written.toStdString();
}

} // namespace
