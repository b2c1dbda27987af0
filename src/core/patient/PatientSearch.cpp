/*
 * Pages through the patient database for the browser. A search stores its filter and returns to
 * page one. Every later read (CurrentPage, MovePage, ReloadAfterDelete) counts the filter's rows
 * again before ReadPage clamps the page and fetches at most ten rows. Each fetched page gets one
 * cloud status per row: all of the page's names go in a single request, through the injected query
 * or the service, and each reply's backup time is compared with the local time. m_filter and
 * m_nPage are the state every page read shares. A patient is deleted by removing its rows in one
 * transaction and only then its folder.
 */
#include "core/patient/PatientSearch.h"

#include "core/base/AppPaths.h"
#include "core/base/Lang.h"
#include "core/base/StoredNames.h"
#include "core/database/DatabaseMessages.h"
#include "core/database/Patient.h"
#include "core/database/SqlTransaction.h"
#include "core/patient/InputText.h"
#include "core/platform/FileHelpers.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>

namespace {

// The total and the error text are filled and then dropped; only the result code reaches
// StatusTexts.
int DefaultStatusQuery(const std::vector<QString>& names, std::vector<cloud_patient_info>& rows) {
    int total = 0;
    QString error; // the browser shows nothing for a failed status request
    return CloudQueryPatientStatus(names, rows, total, error);
}

// Tries each format in turn and returns the first valid parse. The single-letter fields accept one
// or two digits, and the date-only formats give midnight.
std::optional<QDateTime> ParseLocalTime(const QString& text) {
    static const char* const formats[] = {"yyyy-M-d H:m:s", "yyyy/M/d H:m:s", "yyyy-M-d H:m",
                                          "yyyy/M/d H:m",   "yyyy-M-d",       "yyyy/M/d"};
    const QString trimmed = text.trimmed();
    for (const char* format : formats) {
        const QDateTime time = QDateTime::fromString(trimmed, QLatin1String(format));
        if (time.isValid())
            return time;
    }
    return std::nullopt;
}

} // namespace

CPatientSearch::CPatientSearch() : CPatientSearch(GetPatientDbPath()) {}

CPatientSearch::CPatientSearch(QString dbPath) : m_strDbPath(std::move(dbPath)) {}

CPatientSearch::~CPatientSearch() {
    m_db.ClosePatientDB();
}

// A file that exists gives true even when OpenPatientDB fails; IsOpen then tells whether the
// database is usable.
bool CPatientSearch::Open() {
    if (!QFileInfo(m_strDbPath).isFile())
        return false;
    m_bOpen = m_db.OpenPatientDB(m_strDbPath) == 0;
    // Every page move counts the search's rows by reading the whole table: a page cache that holds
    // the table of a large practice (100,000 patients take about 10 MiB) keeps those reads in
    // memory from one move to the next instead of reading the file again. Pages are held only as
    // they are read, and the cache is dropped when another program changes the file.
    if (m_bOpen)
        m_db.Exec("PRAGMA cache_size = -32768");
    return true;
}

// Passes "*" for all four terms to ask for every patient.
std::vector<CPatient> CPatientSearch::AllPatients() {
    std::vector<CPatient> patients;
    const QString all = QStringLiteral("*");
    m_db.SearchPatients(all, all, all, all, &patients);
    return patients;
}

patient_page CPatientSearch::Search(const QString& name, const QString& birthday, const QString& doctor,
                                    const QString& clinic, paging_buttons* buttons) {
    return Search(patient_filter{name, birthday, doctor, clinic}, buttons);
}

patient_page CPatientSearch::Search(const patient_filter& filter, paging_buttons* buttons) {
    // A zero character would cut the filter short and find what was not asked for.
    if (RefuseTextWithNul({filter.name, filter.birthday, filter.doctor, filter.clinic}))
        return patient_page();
    // The filter and page one are stored before counting, so later page reads follow this search
    // even when the count fails.
    m_filter = filter;
    m_nPage = 1;
    const int count = m_db.CountPatients(m_filter);
    // A failed count leaves the buttons untouched. Otherwise First and Previous are off on page
    // one, and Next and Last are on only past ten rows: 11 rows make 2 pages.
    if (buttons && count >= 0)
        *buttons = {false, PagesOf(count) > 1};
    return ReadPage(count);
}

patient_page CPatientSearch::CurrentPage() {
    return ReadPage(m_db.CountPatients(m_filter));
}

patient_page CPatientSearch::ReadPage(int count) {
    patient_page result;
    // A failure returns `shown` false and an empty page text, so the list empties and the footer
    // keeps its text.
    if (count < 0)
        return result; // reported by the database
    const int pages = PagesOf(count);
    // Another program may have shrunk the file since the last read; the page stays within it.
    m_nPage = std::clamp(m_nPage, 1, std::max(1, pages));
    if (count == 0) {
        result.pageText =
            LangFormatInt(QString::fromUtf8("患者总数：%d"), QStringLiteral("Total patients: %d"), count);
        return result;
    }
    std::vector<CPatient> patients;
    // The offset comes from the page: page 3 reads rows 20 to 29.
    if (m_db.SearchPatientsPage(m_filter, (m_nPage - 1) * kPageSize, kPageSize, &patients) < 0)
        return result;
    result.shown = true;
    const std::vector<QString> status = StatusTexts(patients);
    for (size_t i = 0; i < patients.size(); ++i) {
        QStringList row = RowOf(patients[i]);
        // Fills the last column, which RowOf leaves empty.
        row[kColumnCount - 1] = status[i];
        result.rows.push_back(row);
    }
    // 25 rows on page 2 give "Total patients: 25, Page 2/3" in English.
    result.pageText =
        LangFormatInt(QString::fromUtf8("患者总数：%d，"), QStringLiteral("Total patients: %d, "), count) +
        LangFormatInt(QString::fromUtf8("第 %d/"), QStringLiteral("Page %d/"), m_nPage) +
        LangFormatInt(QString::fromUtf8("%d 页"), QStringLiteral("%d"), pages);
    return result;
}

std::vector<QString> CPatientSearch::StatusTexts(const std::vector<CPatient>& patients) {
    std::vector<QString> texts(patients.size());
    std::vector<QString> names;
    for (const CPatient& patient : patients)
        names.push_back(patient.PatientName);
    std::vector<cloud_patient_info> replies;
    // On a failed request every text stays empty.
    const int result = m_statusQuery ? m_statusQuery(names, replies) : DefaultStatusQuery(names, replies);
    if (result < 0)
        return texts;
    // Entries go to rows by position; rows past the end of a short reply stay empty.
    for (size_t i = 0; i < patients.size() && i < replies.size(); ++i) {
        // Status 0 means the server holds no such patient; any other status compares the two
        // backup times.
        if (replies[i].status == 0)
            texts[i] = LangText(QString::fromUtf8("不存在"), QStringLiteral("Don't exist"));
        else
            texts[i] = CompareBackupTimes(patients[i].LastTime, replies[i].backup_time);
    }
    return texts;
}

patient_page CPatientSearch::MovePage(PageMove move, paging_buttons* buttons) {
    // The count is read anew on each move, so Last and Next follow rows that were added or removed
    // since the last read.
    const int count = m_db.CountPatients(m_filter);
    if (count < 0)
        return patient_page(); // reported; page and buttons stay
    const int pages = PagesOf(count);
    paging_buttons state;
    switch (move) {
    case PageMove::First:
        m_nPage = 1;
        state.firstPrevious = false;
        state.nextLast = pages > 1;
        break;
    case PageMove::Previous:
        // Unless it reaches page 1, Previous leaves firstPrevious unset, so the window keeps that
        // button's state.
        m_nPage = std::max(1, m_nPage - 1);
        if (m_nPage == 1)
            state.firstPrevious = false;
        state.nextLast = pages > 1;
        break;
    case PageMove::Next:
        // Next stops on the last page, and on page 1 when nothing matches.
        m_nPage = std::min(m_nPage + 1, std::max(1, pages));
        state.firstPrevious = m_nPage > 1;
        state.nextLast = m_nPage < pages;
        break;
    case PageMove::Last:
        m_nPage = std::max(1, pages);
        state.firstPrevious = m_nPage > 1;
        state.nextLast = false;
        break;
    }
    if (buttons)
        *buttons = state;
    return ReadPage(count);
}

patient_page CPatientSearch::ReloadAfterDelete(paging_buttons* buttons) {
    const int count = m_db.CountPatients(m_filter);
    // The old page is kept so that a move back by ReadPage's clamp can be seen. 21 rows on page 3,
    // one deleted: 20 rows make 2 pages, so the page becomes 2, firstPrevious is true and nextLast
    // false.
    const int before = m_nPage;
    patient_page page = ReadPage(count);
    if (buttons && count >= 0) {
        paging_buttons state;
        if (m_nPage != before)
            state.firstPrevious = m_nPage > 1;
        state.nextLast = m_nPage < PagesOf(count);
        *buttons = state;
    }
    return page;
}

void CPatientSearch::FilterNames(QStringList* doctors, QStringList* clinics) {
    // Only the names are read, not every patient: a large practice opens its list at once.
    if (m_db.GetFilterNames(doctors, clinics) < 0) {
        doctors->clear();
        clinics->clear();
    }
}

QStringList CPatientSearch::RowOf(const CPatient& patient) {
    // The shown number is PatientID + 1, which PatientFromRow undoes. The age is computed from the
    // birthday, not taken from the stored age.
    return {QString::number(patient.PatientID + 1),
            patient.PatientName,
            patient.PatientBirthday,
            CPatient::GetAgeFromBirthday(patient.PatientBirthday),
            GenderCodeToText(patient.PatientGender),
            patient.PatientDate,
            patient.PatientDoctor,
            patient.PatientClinic,
            patient.LastTime,
            QString()};
}

CPatient CPatientSearch::PatientFromRow(const QStringList& row, const QString& dbPath) {
    CPatient patient;
    // Columns past the row's end read as empty text instead of out of range.
    const auto cell = [&row](int column) { return column < row.size() ? row[column] : QString(); };
    patient.DbPath = dbPath;
    // A cell that is not a number converts to 0, which gives ID -1. The status column is not read.
    patient.PatientID = cell(0).toUtf8().toLongLong() - 1;
    patient.PatientName = cell(1);
    patient.PatientBirthday = cell(2);
    patient.PatientAge = cell(3);
    patient.PatientGender = GenderTextToCode(cell(4));
    patient.PatientDate = cell(5);
    patient.PatientDoctor = cell(6);
    patient.PatientClinic = cell(7);
    patient.LastTime = cell(8);
    return patient;
}

QString CPatientSearch::CompareBackupTimes(const QString& localTime, const QString& serverTime) {
    const QString first = QString::fromLatin1(kMissingBackupTime);
    // An empty time becomes kMissingBackupTime before parsing, so two empty times give the same
    // value and "Sync", or both fail to parse and give an empty text.
    const auto local = ParseLocalTime(localTime.isEmpty() ? first : localTime);
    const auto server = ParseLocalTime(serverTime.isEmpty() ? first : serverTime);
    if (!local || !server)
        return QString();
    if (*server > *local)
        return LangText(QString::fromUtf8("较新"), QStringLiteral("Newer"));
    if (*server == *local)
        return LangText(QString::fromUtf8("同步"), QStringLiteral("Sync"));
    return LangText(QString::fromUtf8("较旧"), QStringLiteral("Older"));
}

bool CPatientSearch::DeletePatient(const CPatient& patient) {
    std::vector<CPatientProcess> processes;
    // The progress rows are read before the transaction so that each can be deleted by name after
    // the patient row.
    if (m_db.GetProcesses(patient.PatientID, &processes) < 0)
        return false;
    // The rows go all together, and the files only after them: a patient whose rows stay keeps
    // its files.
    CSqlTransaction transaction(m_db);
    if (!transaction.Begin()) {
        m_db.ReportFailure(DbMsg::kDeletePatient);
        return false;
    }
    if (m_db.DeletePatient(&patient) < 0)
        return false;
    for (const CPatientProcess& process : processes)
        if (m_db.DeleteProcessByName(&process) < 0)
            return false;
    if (!transaction.Commit()) {
        m_db.ReportFailure(DbMsg::kDeletePatient);
        return false;
    }
    const QString folder = patient.GetPatientDir();
    // The folder step runs only with a non-empty name and an existing folder. Its outcome does not
    // change the true returned once the rows are committed.
    if (!patient.PatientName.isEmpty() && QFileInfo(folder).isDir())
        DeleteFolder(folder, GetUserDataFolder());
    return true;
}
