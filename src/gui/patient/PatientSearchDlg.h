// The "Patient List" dialog shown after sign-in and by the patient pane's Open Patient command:
// finds patients page by page, opens one into the patient pane, creates and deletes patients.
#pragma once

#include "core/patient/PatientSearch.h"

#include <QDialog>

#include <functional>

class CMyMFCButton;
class CPatientInfoDlg;
class QComboBox;
class QLabel;
class QLineEdit;
class QPoint;
class QPushButton;
class QTableWidget;

class CPatientSearchDlg : public QDialog {
    Q_OBJECT

public:
    // The database of the application's user data folder; `statusQuery` replaces the cloud
    // request of the status column (unset: the service).
    explicit CPatientSearchDlg(QWidget* parent = nullptr, CPatientSearch::StatusQuery statusQuery = {});
    ~CPatientSearchDlg() override;

    // Shows one page of a result.
    void FillPatientList(const patient_page& page);
    // Makes the row's patient the open patient of the patient pane and closes the browser.
    void OpenPatient(int row);

    // Runs the new-patient form; true on OK. Unset: modally.
    std::function<bool(CPatientInfoDlg&)> m_runPatientForm;

    // The upload buttons: the selected rows (asking before a newer cloud copy is overwritten)
    // and every patient whose cloud copy is missing or older. Each ends with its summary box.
    void UploadSelectedPatients();
    void OnBnClickedUploadAll();

public slots:
    void OnBnClickedSearch();
    void OnEnChangeName();
    void OnEnChangeBirthday();
    void OnCbnSelchangeDoctor();
    void OnCbnSelchangeOrganization();
    void OnNMDblclkPatientList(int row, int column);
    void OnNMRClickPatientList(const QPoint& pos);
    void OnPatientOpen();
    void OnPatientOpenFolder();
    void OnPatientDelete();
    void OnBnClickedNewPatient();
    void OnBnClickedFirst();
    void OnBnClickedPrevious();
    void OnBnClickedNext();
    void OnBnClickedLast();

protected:
    bool OnInitDialog();

private:
    void Move(CPatientSearch::PageMove move);
    // The page, and the page buttons as the search says when it could read the database.
    void ShowPage(const patient_page& page, const paging_buttons& buttons);
    int FirstSelectedRow() const;
    QStringList RowTexts(int row) const;
    static void FillCombo(QComboBox* combo, const QStringList& names);

    CMyMFCButton* m_btnDatabase = nullptr;
    CMyMFCButton* m_btnSearch = nullptr;
    CMyMFCButton* m_btnNewPatient = nullptr;
    CMyMFCButton* m_btnFirst = nullptr;
    CMyMFCButton* m_btnPrevious = nullptr;
    CMyMFCButton* m_btnNext = nullptr;
    CMyMFCButton* m_btnLast = nullptr;
    QTableWidget* m_listPatient = nullptr;
    QLineEdit* m_editName = nullptr;
    QLineEdit* m_editBirthday = nullptr;
    QComboBox* m_comboDoctor = nullptr;
    QComboBox* m_comboOrganization = nullptr;
    QLineEdit* m_editDbPath = nullptr;
    QLabel* m_labelPages = nullptr;
    QPushButton* m_btnUploadAll = nullptr;
    QPushButton* m_btnUploadSelected = nullptr;
    QPushButton* m_btnOk = nullptr;
    QPushButton* m_btnExit = nullptr;
    // m_nPage, m_strDbPath and the dialog's own connection m_db live in the search.
    CPatientSearch m_search;
};

// Puts the browser into the program: the start after sign-in and the patient pane run it.
void RegisterPatientBrowser();
void RunPatientBrowser();
