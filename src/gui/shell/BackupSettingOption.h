// The "Backup Setting" dialog: switches the automatic backup on and off, chooses daily or weekly
// (Fridays), and makes today's backup on demand. It edits the application's settings in place.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

class CBackupSettingOption : public QDialog {
    Q_OBJECT

public:
    explicit CBackupSettingOption(QWidget* parent = nullptr);

public slots:
    void OnEveryDay();
    void OnEveryWeek();
    void OnBnClickedOk();
    void OnBackupNow();
    void OnEnableAutoBackup();

protected:
    bool OnInitDialog();

private:
    void EnablePeriodControls(bool enable);
    void CheckPeriodButton(int period);

    QCheckBox* m_enableAutoBackup = nullptr;
    QLabel* m_automationLabel = nullptr;
    QRadioButton* m_everyDay = nullptr;
    QRadioButton* m_everyWeek = nullptr;
    QPushButton* m_backupNow = nullptr;
};
