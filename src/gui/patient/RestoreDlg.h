// The "Restore Dialog": lists the backup archives and, on a double click, puts the chosen one back
// into the user data folder and reports the outcome; the program then ends and is restarted.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CRestoreDlg : public QDialog {
    Q_OBJECT

public:
    // The application's backups and user data folder; before a restore the main window's views
    // and the engine's measurement database are closed.
    CRestoreDlg();
    // The same with its dependencies given: where the backups lie, the data folder to restore
    // into, and what has to close before the files are replaced (false: something stayed open,
    // and nothing is restored).
    CRestoreDlg(QString backupFolder, QString dataFolder, std::function<bool()> releaseData);

    // Read after the dialog closed. Restored: a restore was attempted, so the program has to end,
    // whatever its outcome; RestoreSucceeded: it put the archive back.
    bool Restored() const { return m_bRestored; }
    bool RestoreSucceeded() const { return m_bSucceeded; }

public slots:
    // A double click on a row restores that row's archive; one that hits no row does nothing.
    void OnNMDblclkRestoreList(QTreeWidgetItem* item);

protected:
    bool OnInitDialog();

private:
    QString m_strBackupFolder;
    QString m_strDataFolder;
    std::function<bool()> m_releaseData;
    bool m_bRestored = false;
    bool m_bSucceeded = false;

    QLabel* m_label = nullptr;
    QTreeWidget* m_listRestore = nullptr;
    QPushButton* m_btnCancel = nullptr;
};

// The ribbon's Restore command: runs the dialog modally without parent and, after a restore
// attempt, ends the program through the main window's normal close.
void RunRestoreDialog();
