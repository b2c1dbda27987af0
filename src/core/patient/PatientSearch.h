// What the patient browser does apart from its window: searches the patient database a page of ten
// rows at a time with their cloud status, works out the page buttons, turns a shown row back into a
// patient record and deletes a patient with its rows and folder.
#pragma once

#include "core/cloud/CloudPatient.h"
#include "core/database/PatientDB.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// One page as the list shows it. When `shown` is false the list is emptied. The page text is
// empty only when the database could not be read; the footer then keeps its text.
struct patient_page {
    bool shown = false;
    std::vector<QStringList> rows; // ten columns each, the last one the cloud status
    QString pageText;
};

// The page buttons after a paging step; First and Previous may keep their state.
struct paging_buttons {
    std::optional<bool> firstPrevious;
    bool nextLast = true;
};

class CPatientSearch {
public:
    static constexpr int kPageSize = 10;
    static constexpr int kColumnCount = 10;
    enum class PageMove { First, Previous, Next, Last };
    // The cloud status of the names, one row per name in the reply's order; negative on failure.
    using StatusQuery =
        std::function<int(const std::vector<QString>& names, std::vector<cloud_patient_info>& rows)>;

    // The database of the application's user data folder.
    CPatientSearch();
    explicit CPatientSearch(QString dbPath);
    ~CPatientSearch();

    // Opens the database; false (nothing opened) when no file exists at the path.
    bool Open();
    bool IsOpen() const { return m_bOpen; }
    const QString& GetDbPath() const { return m_strDbPath; }
    CPatientDB& GetDB() { return m_db; }
    int GetPage() const { return m_nPage; }
    // Replaces the cloud request (tests); unset: the service.
    void SetStatusQuery(StatusQuery query) { m_statusQuery = std::move(query); }

    std::vector<CPatient> AllPatients();
    // Makes the four filters the current search and shows its first page; the buttons as for
    // MovePage, so that a result of several pages can be paged even after an empty one.
    patient_page Search(const patient_filter& filter, paging_buttons* buttons = nullptr);
    // The same with four typed terms.
    patient_page Search(const QString& name, const QString& birthday, const QString& doctor,
                        const QString& clinic, paging_buttons* buttons = nullptr);
    // The current page of the current search (at first every patient), with the cloud status of
    // its rows; only the count and that page are read.
    patient_page CurrentPage();
    // A paging button: moves within the current search (never past its last page) and says how to
    // set the buttons; they are left alone when the database could not be read.
    patient_page MovePage(PageMove move, paging_buttons* buttons);
    // Reads the count and the page again after a patient went; a page left empty moves back one.
    // The buttons as for MovePage.
    patient_page ReloadAfterDelete(paging_buttons* buttons);

    // The distinct non-empty doctor and organisation names of every patient, for the filter
    // lists; none when the database could not be read.
    void FilterNames(QStringList* doctors, QStringList* clinics);
    // The texts of a row (the cloud status column empty) and the record rebuilt from them.
    static QStringList RowOf(const CPatient& patient);
    static CPatient PatientFromRow(const QStringList& row, const QString& dbPath);
    // "Newer", "Sync" or "Older" for the server's backup time against the local change time; an
    // empty time counts as the first day the service kept backups; empty when a time can't be read.
    static QString CompareBackupTimes(const QString& localTime, const QString& serverTime);

    // Deletes the patient row, its progress rows and then its folder inside the data folder.
    // False (after the database's message) when the rows could not be deleted; the folder then stays.
    bool DeletePatient(const CPatient& patient);

private:
    // The number of pages of `count` rows; none for an empty result.
    static int PagesOf(int count) { return (count + kPageSize - 1) / kPageSize; }
    patient_page ReadPage(int count);
    std::vector<QString> StatusTexts(const std::vector<CPatient>& patients);

    QString m_strDbPath;
    CPatientDB m_db;
    bool m_bOpen = false;
    int m_nPage = 1;
    patient_filter m_filter;
    StatusQuery m_statusQuery;
};
