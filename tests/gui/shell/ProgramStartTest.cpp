// Whole starts of the program, each its own process with a scripted user (zevra_test_program),
// against the local test service: how a run ends, what its exit leaves behind, and whether the
// next start is let in.
#include "core/cloud/CloudServiceFixture.h"

#include "core/app/PlovitanApp.h"
#include "core/base/DataNames.h"
#include "core/cloud/CloudAccount.h"
#include "core/database/PatientDB.h"
#include "support/TestSupport.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <memory>

namespace {

// Only a bound on a hang; a run that works ends long before it.
constexpr int kRunBoundMs = 120000;

const QString kDisconnected = QStringLiteral("You have been disconnected with server, please sign in again!");

// One start of the program in `home`, signing in as the fixture's user, each sign-in dialog
// answered by the next of `signIns` ("in" or "exit").
class CProgramRun {
public:
    CProgramRun(const QString& home, const QString& host, const QString& signIns) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(ZEVRA_BUILD_DIR "/tests/gui/shell/zevra_test_program"),
                        {QStringLiteral("--server"), host, QStringLiteral("--user"),
                         QString::fromLatin1(CCloudServiceTest::kUser), QStringLiteral("--password"),
                         QString::fromLatin1(CCloudServiceTest::kPassword), QStringLiteral("--keep-alive-ms"),
                         QStringLiteral("50"), QStringLiteral("--sign-ins"), signIns});
        EXPECT_TRUE(m_process.waitForStarted()) << "zevra_test_program did not start";
    }
    ~CProgramRun() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    // Waits until the program has said this line; false when it ended first.
    bool WaitForLine(const QString& line) {
        while (!Read().contains(line))
            if (!m_process.waitForReadyRead(kRunBoundMs))
                return Read().contains(line);
        return true;
    }
    // Waits for the program to end by itself; false when it did not.
    bool WaitForEnd() {
        const bool ended =
            m_process.state() == QProcess::NotRunning || m_process.waitForFinished(kRunBoundMs);
        Read();
        return ended && m_process.exitStatus() == QProcess::NormalExit;
    }
    QStringList Lines() { return Read(); }

private:
    const QStringList& Read() {
        m_output += m_process.readAllStandardOutput();
        m_lines = QString::fromUtf8(m_output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return m_lines;
    }

    QProcess m_process;
    QByteArray m_output;
    QStringList m_lines;
};

using ProgramStart = CCloudServiceTest;

// The account signs in elsewhere while the start-up's patient list is open; the user answers the
// disconnect and leaves at the sign-in it brings up. The program ends as after any exit.
TEST_F(ProgramStart, ExitAtTheSignInThatALostSessionBringsEndsTheProgramAsAnyExit) {
    const QString user = QString::fromLatin1(kUser);
    AddAccount(user, QString::fromLatin1(kPassword));
    const QString home = MakeTestFolder(QStringLiteral("program-lost-session"));
    QString data, ini, instanceLock, backup;
    {
        CHomeGuard guard(home);
        CPlovitanApp paths;
        ASSERT_TRUE(paths.InitWorkPath());
        // A first start works in the local folder, and the sign-in keeps it as the user's.
        data = paths.GetWorkPath() + QStringLiteral("LocalUser/");
        ini = paths.GetNetUserIniPath();
        instanceLock = paths.GetConfigRoot() + QStringLiteral("/zevra.lock");
        backup = paths.GetBackupArchivePath(QDate::currentDate());
        // The user's data as an earlier run left it, backed up at every exit.
        ASSERT_TRUE(QDir().mkpath(data));
        CPatientDB db;
        ASSERT_EQ(db.OpenPatientDB(data + QStringLiteral("patients.db")), 0);
        CAppConfig config;
        config.DBVersion = db.GetCurrentVersion();
        config.BackupPeriod = 1;
        ASSERT_EQ(db.InsertAppConfig(&config), 0);
    }

    auto first = std::make_unique<CProgramRun>(home, ServiceHost(), QStringLiteral("in,exit"));
    ASSERT_TRUE(first->WaitForLine(QStringLiteral("patient list"))) << first->Lines().join('|').toStdString();
    QString error;
    ASSERT_EQ(CloudLogin(user, QString::fromLatin1(kPassword), error), 0) << error.toStdString();

    EXPECT_TRUE(first->WaitForEnd()) << "the program stayed after Exit";
    EXPECT_EQ(first->Lines().join(" | ").toStdString(),
              "sign-in: in | patient list | message: " + kDisconnected.toStdString() +
                  " | sign-in: exit | ended: 0");
    const QByteArray written = ReadFileBytes(ini);
    EXPECT_TRUE(written.startsWith("PatientsDir:" + data.toUtf8() + "\n")) << written.constData();
    EXPECT_TRUE(written.contains("\nusrName:" + user.toUtf8() + "\n")) << written.constData();
    EXPECT_TRUE(QFileInfo::exists(backup));
    EXPECT_FALSE(QFileInfo::exists(instanceLock));
    EXPECT_FALSE(QFileInfo::exists(data + kDataFolderLockName));

    // The next start is let in (it leaves at its sign-in).
    CProgramRun second(home, ServiceHost(), QStringLiteral("exit"));
    EXPECT_TRUE(second.WaitForEnd());
    EXPECT_EQ(second.Lines().join(" | ").toStdString(), "sign-in: exit | ended: 0");
}

} // namespace
