/*
 * Checks the backup settings dialog against theApp.m_config.BackupPeriod: how a stored period is
 * shown, how each click rewrites that field at once, what Backup Now reports, and that OK stores
 * the period in the AppConfigure table. Each test sets PatientsDir and BackupPeriod on the shared
 * config before it builds the dialog, and the asserts show the controls take their state from
 * those values. CDialogControls then looks the widgets up by object name, so tests can click and
 * inspect them directly. Values written to theApp stay there for later tests, so each test sets
 * what it needs first.
 */
#include "gui/shell/BackupSettingOption.h"

#include "core/app/PlovitanApp.h"
#include "core/base/ZipTestSupport.h"
#include "core/database/PatientDB.h"
#include "core/platform/Folders.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

// Looks up the dialog's controls once, by object name and type; findChild gives null for any child
// not found, which ShowsThePeriod asserts before using them.
struct CDialogControls {
    explicit CDialogControls(CBackupSettingOption& dlg)
        : enable(dlg.findChild<QCheckBox*>("EnableAutoBackup")),
          label(dlg.findChild<QLabel*>("BackupAutomation")), day(dlg.findChild<QRadioButton*>("EveryDay")),
          week(dlg.findChild<QRadioButton*>("EveryWeek")), now(dlg.findChild<QPushButton*>("BackupNow")),
          buttons(dlg.findChild<QDialogButtonBox*>()) {}
    QCheckBox* enable;
    QLabel* label;
    QRadioButton* day;
    QRadioButton* week;
    QPushButton* now;
    QDialogButtonBox* buttons;
};

} // namespace

TEST(BackupSettingOption, ShowsThePeriod) {
    struct Case {
        int period;
        bool enabled, day, week;
    };
    // Only periods 1 and 2 show the box ticked, with Every day or Every week chosen; 0x1001,
    // 0x1002, 0 and 5 all show it unticked, with both choices greyed and neither chosen.
    const Case cases[] = {
        {1, true, true, false},        {2, true, false, true},   {0x1001, false, false, false},
        {0x1002, false, false, false}, {0, false, false, false}, {5, false, false, false},
    };
    for (const Case& c : cases) {
        theApp.m_config.BackupPeriod = c.period;
        CBackupSettingOption dlg;
        CDialogControls ui(dlg);
        ASSERT_TRUE(ui.enable && ui.label && ui.day && ui.week && ui.now && ui.buttons);
        EXPECT_EQ(ui.enable->isChecked(), c.enabled) << c.period;
        EXPECT_EQ(ui.day->isEnabled(), c.enabled) << c.period;
        EXPECT_EQ(ui.week->isEnabled(), c.enabled) << c.period;
        EXPECT_EQ(ui.label->isEnabled(), c.enabled) << c.period;
        EXPECT_EQ(ui.day->isChecked(), c.day) << c.period;
        EXPECT_EQ(ui.week->isChecked(), c.week) << c.period;
        // Opening the dialog alone never rewrites the stored period, even for a value such as 5
        // that matches no choice.
        EXPECT_EQ(theApp.m_config.BackupPeriod, c.period);
    }
}

TEST(BackupSettingOption, ClicksEditThePeriodInPlace) {
    // OK writes the settings row: into this test's own data folder, never the current directory.
    theApp.m_config.PatientsDir = MakeTestFolder("dialog-clicks") + "/";
    // Each click below rewrites the config field at once, not on OK. Traced from 0x1002: tick
    // gives 2, Every day gives 1, untick gives 0x1001, tick again gives 1, Every week gives 2.
    theApp.m_config.BackupPeriod = 0x1002;
    {
        CBackupSettingOption dlg;
        CDialogControls ui(dlg);
        ui.enable->click(); // switching on again restores "Every week"
        EXPECT_EQ(theApp.m_config.BackupPeriod, 2);
        EXPECT_TRUE(ui.week->isChecked());
        EXPECT_TRUE(ui.day->isEnabled());
        ui.day->click();
        EXPECT_EQ(theApp.m_config.BackupPeriod, 1);
        // Unticking after Every day stores 0x1001 rather than 0x1002, which is why the next tick
        // brings back Every day instead of Every week.
        ui.enable->click();
        EXPECT_EQ(theApp.m_config.BackupPeriod, 0x1001);
        EXPECT_FALSE(ui.day->isEnabled());
        EXPECT_FALSE(ui.label->isEnabled());
        ui.enable->click();
        EXPECT_EQ(theApp.m_config.BackupPeriod, 1);
        EXPECT_TRUE(ui.day->isChecked());
        ui.week->click();
        EXPECT_EQ(theApp.m_config.BackupPeriod, 2);
        ui.buttons->button(QDialogButtonBox::Cancel)->click();
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        EXPECT_EQ(theApp.m_config.BackupPeriod, 2); // kept in memory for the rest of the run
    }
    // From 0, which matches no earlier choice, ticking the box gives Every week (2).
    theApp.m_config.BackupPeriod = 0;
    CBackupSettingOption dlg;
    CDialogControls ui(dlg);
    ui.enable->click();
    EXPECT_EQ(theApp.m_config.BackupPeriod, 2);
    EXPECT_TRUE(ui.week->isChecked());
    // The settings row this OK writes lands in the test folder set at the top of the test.
    ui.buttons->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST(BackupSettingOption, BackupNowReportsItsResult) {
    const QString data = MakeTestFolder("dialog") + "/LocalUser";
    WriteFileBytes(data + "/patients.db", "patients");
    theApp.m_config.PatientsDir = data + "/";
    theApp.m_config.BackupPeriod = 0x1002;
    // The archive name depends on today's date; removing a leftover from an earlier run means the
    // zip check sees only this click's output.
    const QString archive = theApp.GetBackupArchivePath(QDate::currentDate());
    QFile::remove(archive);

    CBackupSettingOption dlg;
    CDialogControls ui(dlg);
    // Clearing the recorder before each click keeps only the message that click produced.
    Recorder().Clear();
    ui.now->click();
    EXPECT_EQ(Recorder().Messages(), QStringList{"Manual backup successful!"});
    // The entry inside the archive keeps the data folder's own name, LocalUser, above the database
    // file.
    EXPECT_EQ(ZipInfoNames(archive), QStringList{"LocalUser/patients.db"});

    Recorder().Clear();
    // A data folder that does not exist makes the backup fail; the archive from the first click is
    // left where it was.
    theApp.m_config.PatientsDir = data + "/missing/";
    ui.now->click();
    EXPECT_EQ(Recorder().Messages(), QStringList{"Manual backup failed!"});
    EXPECT_TRUE(QFileInfo::exists(archive));
}

TEST(BackupSettingOption, OkWritesThePeriodToTheSettingsRow) {
    const QString data = MakeTestFolder("dialog-ok");
    // The data folder gets a measurement subfolder and a database set up by SetupPatientDataBase
    // before the dialog opens, so OK has a settings table to write to.
    QDir().mkpath(data + "/measurement");
    theApp.m_config.PatientsDir = data + "/";
    {
        // The database object is scoped so it is gone before the dialog writes and before sqlite3
        // reads the file.
        CPatientDB db;
        ASSERT_TRUE(SetupPatientDataBase(db));
    }
    theApp.m_config.BackupPeriod = 2;
    CBackupSettingOption dlg;
    CDialogControls ui(dlg);
    ui.day->click();
    ui.buttons->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);

    QProcess sqlite;
    // Reads the table back with the sqlite3 command-line tool rather than the app's code, so the
    // check sees what is on disk; the tool must be on the PATH and gets up to 10 seconds.
    sqlite.start("sqlite3", {"-batch", theApp.GetPatientDbPath(), "SELECT BackupPeriod FROM AppConfigure;"});
    ASSERT_TRUE(sqlite.waitForFinished(10000));
    // The Every day click turned the period 2 into 1, so the table must hold 1.
    EXPECT_EQ(QString::fromUtf8(sqlite.readAllStandardOutput()).trimmed(), "1");
}
