// The backup dialog: widgets built in code; the settings it edits live in theApp.m_config.
#include "gui/shell/BackupSettingOption.h"

#include "core/app/PlovitanApp.h"
#include "core/database/PatientDB.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// BackupPeriod holds 1 or 2 while the automatic backup is on. Switching it off sets kBackupOffBit
// over the period, so weekly (2) becomes 0x1002 and still remembers weekly.
constexpr int kBackupDaily = 1;
constexpr int kBackupWeekly = 2;
constexpr int kBackupOffBit = 0x1000;

} // namespace

// Builds the widgets and the layout, wires the buttons, and only then loads the current settings
// into them through OnInitDialog.
CBackupSettingOption::CBackupSettingOption(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Backup Setting"));

    m_enableAutoBackup = new QCheckBox(QStringLiteral("Enable Auto Backup"), this);
    m_enableAutoBackup->setObjectName(QStringLiteral("EnableAutoBackup"));
    m_automationLabel = new QLabel(QStringLiteral("Backup automation："), this);
    m_automationLabel->setObjectName(QStringLiteral("BackupAutomation"));
    m_everyDay = new QRadioButton(QStringLiteral("Every day"), this);
    m_everyDay->setObjectName(QStringLiteral("EveryDay"));
    m_everyWeek = new QRadioButton(QStringLiteral("Every week"), this);
    m_everyWeek->setObjectName(QStringLiteral("EveryWeek"));
    auto* period = new QButtonGroup(this);
    period->addButton(m_everyDay);
    period->addButton(m_everyWeek);
    m_backupNow = new QPushButton(QStringLiteral("Backup now"), this);
    m_backupNow->setObjectName(QStringLiteral("BackupNow"));
    // The button is not auto-default, so having focus never makes it the button that Enter
    // presses. Enter therefore does not start a backup.
    m_backupNow->setAutoDefault(false);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto* periodRow = new QHBoxLayout;
    periodRow->addWidget(m_automationLabel);
    periodRow->addWidget(m_everyDay);
    periodRow->addWidget(m_everyWeek);
    periodRow->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_enableAutoBackup);
    layout->addLayout(periodRow);
    layout->addWidget(m_backupNow, 0, Qt::AlignLeft);
    layout->addWidget(buttons);

    // Clicks only: setting a button's state from code must not change the settings.
    connect(m_everyDay, &QRadioButton::clicked, this, &CBackupSettingOption::OnEveryDay);
    connect(m_everyWeek, &QRadioButton::clicked, this, &CBackupSettingOption::OnEveryWeek);
    connect(m_enableAutoBackup, &QCheckBox::clicked, this, &CBackupSettingOption::OnEnableAutoBackup);
    connect(m_backupNow, &QPushButton::clicked, this, &CBackupSettingOption::OnBackupNow);
    connect(buttons, &QDialogButtonBox::accepted, this, &CBackupSettingOption::OnBnClickedOk);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The connections above react only to clicks, so the states set here leave theApp.m_config
    // unchanged.
    OnInitDialog();
}

bool CBackupSettingOption::OnInitDialog() {
    // Any value other than exactly 1 or 2 shows the backup as off, with the period buttons
    // disabled and unchecked. For example, 0x1002 or 0 both show it off.
    const int period = theApp.m_config.BackupPeriod;
    const bool automatic = period == kBackupDaily || period == kBackupWeekly;
    m_enableAutoBackup->setChecked(automatic);
    EnablePeriodControls(automatic);
    if (automatic)
        CheckPeriodButton(period);
    return true;
}

void CBackupSettingOption::OnEveryDay() {
    theApp.m_config.BackupPeriod = kBackupDaily;
}

void CBackupSettingOption::OnEveryWeek() {
    theApp.m_config.BackupPeriod = kBackupWeekly;
}

void CBackupSettingOption::OnEnableAutoBackup() {
    // The reference writes straight into theApp.m_config. Nothing reaches the database until OK,
    // and Cancel leaves these edits in memory.
    int& period = theApp.m_config.BackupPeriod;
    if (m_enableAutoBackup->isChecked()) {
        EnablePeriodControls(true);
        // The low bits remember the period chosen before the backup was switched off.
        period &= ~kBackupOffBit;
        // A period that was never chosen (0) turns on as weekly.
        if (period == 0)
            period = kBackupWeekly;
        CheckPeriodButton(period);
    } else {
        EnablePeriodControls(false);
        period |= kBackupOffBit;
    }
}

void CBackupSettingOption::OnBackupNow() {
    // The backup runs synchronously, so the wait cursor covers it. The cursor is restored before
    // any message box appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = theApp.BackupUserData(true);
    QApplication::restoreOverrideCursor();
    if (ok)
        theApp.LangNotice({"手动备份成功！", "Manual backup successful!"});
    else
        theApp.LangMessageBox(QStringLiteral("手动备份失败！"), QStringLiteral("Manual backup failed!"));
}

void CBackupSettingOption::OnBnClickedOk() {
    // The whole settings record goes to the settings row; a failure is reported by the database.
    CPatientDB db;
    // The update runs only when the database opens (0 means success). The database is closed and
    // the dialog accepted either way.
    if (db.OpenPatientDB(theApp.GetPatientDbPath()) == 0)
        db.UpdateAppConfig(&theApp.m_config);
    db.ClosePatientDB();
    accept();
}

void CBackupSettingOption::EnablePeriodControls(bool enable) {
    m_automationLabel->setEnabled(enable);
    m_everyDay->setEnabled(enable);
    m_everyWeek->setEnabled(enable);
}

// Any other value leaves both buttons as they were.
void CBackupSettingOption::CheckPeriodButton(int period) {
    if (period == kBackupDaily)
        m_everyDay->setChecked(true);
    else if (period == kBackupWeekly)
        m_everyWeek->setChecked(true);
}
