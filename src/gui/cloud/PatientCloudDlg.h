// "User Cloud Information Dialog": the account's cloud patients page by page with the state of
// their local copies, downloaded selected or all into the local patient database and data folder.
#pragma once

#include "core/cloud/CloudPatient.h"

#include <QDialog>
#include <QString>

#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class CPatientCloud : public QDialog {
    Q_OBJECT

public:
    explicit CPatientCloud(QWidget* parent = nullptr);

    // Stores the database path and runs the first search.
    bool OnInitDialog();

    void OnSearch();
    void OnFirstPage();
    void OnPrevPage();
    void OnNextPage();
    void OnLastPage();
    void OnGotoPage();
    void OnDownloadSelected();
    void OnDownloadAll();

private:
    int QueryPage(int skip);
    void FillList();
    void FirstPageSetup();
    void SetPaging(bool previous, bool nextLast);
    int DownloadListItem(int row);
    // Before a download replaces the local patient of that name: when the patient pane holds it,
    // every view closes (each modified one asking to save). False when one stays open.
    bool CloseViewsOf(const QString& patientName);
    // After the downloads: the pane's record is read again when a download went ahead on it.
    void FollowDownloadsInPane();

    QTableWidget* m_listPatient = nullptr;
    QLineEdit* m_editName = nullptr;
    QLineEdit* m_editBirthday = nullptr;
    QLineEdit* m_editDoctor = nullptr;
    QLineEdit* m_editPage = nullptr;
    QLabel* m_labelInfo = nullptr;
    QPushButton* m_btnPrev = nullptr;
    QPushButton* m_btnNext = nullptr;
    QPushButton* m_btnLast = nullptr;

    QString m_dbPath;
    std::vector<cloud_patient_info> m_rows;
    int m_total = 0;
    int m_offset = 0;
    int m_end = 0;
    // A download went ahead on the patient the pane holds.
    bool m_paneReplaced = false;
};

// The ribbon's "Cloud Patients": the dialog, run modally.
void RunPatientCloudDialog(QWidget* parent);
