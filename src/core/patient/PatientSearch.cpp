#include "core/patient/PatientSearch.h"

#include "core/app/PlovitanApp.h"
#include "core/database/DatabaseMessages.h"
#include "core/database/SqlTransaction.h"
#include "core/patient/InputText.h"
#include "core/platform/FileHelpers.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>

namespace {

// What an empty change or backup time counts as.
const char* const kFirstBackupTime = "2018-10-1 10:00:00";

int DefaultStatusQuery(const std::vector<QString>& names, std::vector<cloud_patient_info>& rows) {
    int total = 0;
    QString error; // the browser shows nothing for a failed status request
    return CloudQueryPatientStatus(names, rows, total, error);
}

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

CPatientSearch::CPatientSearch() : CPatientSearch(theApp.GetPatientDbPath()) {}

CPatientSearch::CPatientSearch(QString dbPath) : m_strDbPath(std::move(dbPath)) {}

CPatientSearch::~CPatientSearch() {
    m_db.ClosePatientDB();
}

bool CPatientSearch::Open() {
    if (!QFileInfo(m_strDbPath).isFile())
        return false;
    m_bOpen = m_db.OpenPatientDB(m_strDbPath) == 0;
    return true;
}

std::vector<CPatient> CPatientSearch::AllPatients() {
    std::vector<CPatient> patients;
    const QString all = QStringLiteral("*");
    m_db.SearchPatients(all, all, all, all, &patients);
    return patients;
}

patient_page CPatientSearch::Search(const QString& name, const QString& birthday, const QString& doctor,
                                    const QString& clinic) {
    // A zero character would cut the filter short and find what was not asked for.
    if (RefuseTextWithNul({name, birthday, doctor, clinic}))
        return patient_page();
    std::vector<CPatient> patients;
    m_db.SearchPatients(name, birthday, doctor, clinic, &patients);
    m_nPage = 1;
    return FillPage(patients, 1);
}

patient_page CPatientSearch::FillPage(const std::vector<CPatient>& patients, int page) {
    patient_page result;
    const long long count = static_cast<long long>(patients.size());
    if (page < 1 || patients.empty() || static_cast<long long>(page - 1) * kPageSize > count)
        return result;
    result.shown = true;
    const size_t first = static_cast<size_t>(page - 1) * kPageSize;
    const size_t rows = std::min<size_t>(kPageSize, patients.size() - first);
    const std::vector<QString> status = StatusTexts(patients, first, rows);
    for (size_t i = 0; i < rows; ++i) {
        QStringList row = RowOf(patients[first + i]);
        row[kColumnCount - 1] = status[i];
        result.rows.push_back(row);
    }
    const int pages = static_cast<int>((count + kPageSize - 1) / kPageSize);
    result.pageText = theApp.LangFormatInt(QString::fromUtf8("患者总数：%d，"),
                                           QStringLiteral("Total patients: %d, "), static_cast<int>(count)) +
                      theApp.LangFormatInt(QString::fromUtf8("第 %d/"), QStringLiteral("Page %d/"), m_nPage) +
                      theApp.LangFormatInt(QString::fromUtf8("%d 页"), QStringLiteral("%d"), pages);
    return result;
}

std::vector<QString> CPatientSearch::StatusTexts(const std::vector<CPatient>& patients, size_t first,
                                                 size_t count) {
    std::vector<QString> texts(count);
    std::vector<QString> names;
    for (size_t i = 0; i < count; ++i)
        names.push_back(patients[first + i].PatientName);
    std::vector<cloud_patient_info> replies;
    const int result = m_statusQuery ? m_statusQuery(names, replies) : DefaultStatusQuery(names, replies);
    if (result < 0)
        return texts;
    // Entries go to rows by position; rows past the end of a short reply stay empty.
    for (size_t i = 0; i < count && i < replies.size(); ++i) {
        if (replies[i].status == 0)
            texts[i] = theApp.LangText(QString::fromUtf8("不存在"), QStringLiteral("Don't exist"));
        else
            texts[i] = CompareBackupTimes(patients[first + i].LastTime, replies[i].backup_time);
    }
    return texts;
}

patient_page CPatientSearch::MovePage(PageMove move, paging_buttons* buttons) {
    const std::vector<CPatient> patients = AllPatients();
    const int pages = static_cast<int>((patients.size() + kPageSize - 1) / kPageSize);
    paging_buttons state;
    switch (move) {
    case PageMove::First:
        m_nPage = 1;
        state.firstPrevious = false;
        state.nextLast = pages > 1;
        break;
    case PageMove::Previous:
        m_nPage = std::max(1, m_nPage - 1);
        if (m_nPage == 1)
            state.firstPrevious = false;
        state.nextLast = pages > 1;
        break;
    case PageMove::Next:
        ++m_nPage;
        state.firstPrevious = true;
        state.nextLast = m_nPage < pages;
        break;
    case PageMove::Last:
        m_nPage = pages;
        state.firstPrevious = true;
        state.nextLast = false;
        break;
    }
    if (buttons)
        *buttons = state;
    return FillPage(patients, m_nPage);
}

void CPatientSearch::CollectFilterNames(const std::vector<CPatient>& patients, QStringList* doctors,
                                        QStringList* clinics) {
    for (const CPatient& patient : patients) {
        if (!patient.PatientDoctor.isEmpty() && !doctors->contains(patient.PatientDoctor))
            doctors->append(patient.PatientDoctor);
        if (!patient.PatientClinic.isEmpty() && !clinics->contains(patient.PatientClinic))
            clinics->append(patient.PatientClinic);
    }
}

QStringList CPatientSearch::RowOf(const CPatient& patient) {
    return {QString::number(patient.PatientID + 1),
            patient.PatientName,
            patient.PatientBirthday,
            CPatient::GetAgeFromBirthday(patient.PatientBirthday),
            theApp.GenderCodeToText(patient.PatientGender),
            patient.PatientDate,
            patient.PatientDoctor,
            patient.PatientClinic,
            patient.LastTime,
            QString()};
}

CPatient CPatientSearch::PatientFromRow(const QStringList& row, const QString& dbPath) {
    CPatient patient;
    const auto cell = [&row](int column) { return column < row.size() ? row[column] : QString(); };
    patient.DbPath = dbPath;
    patient.PatientID = cell(0).toUtf8().toLongLong() - 1;
    patient.PatientName = cell(1);
    patient.PatientBirthday = cell(2);
    patient.PatientAge = cell(3);
    patient.PatientGender = theApp.GenderTextToCode(cell(4));
    patient.PatientDate = cell(5);
    patient.PatientDoctor = cell(6);
    patient.PatientClinic = cell(7);
    patient.LastTime = cell(8);
    return patient;
}

QString CPatientSearch::CompareBackupTimes(const QString& localTime, const QString& serverTime) {
    const QString first = QString::fromLatin1(kFirstBackupTime);
    const auto local = ParseLocalTime(localTime.isEmpty() ? first : localTime);
    const auto server = ParseLocalTime(serverTime.isEmpty() ? first : serverTime);
    if (!local || !server)
        return QString();
    if (*server > *local)
        return theApp.LangText(QString::fromUtf8("较新"), QStringLiteral("Newer"));
    if (*server == *local)
        return theApp.LangText(QString::fromUtf8("同步"), QStringLiteral("Sync"));
    return theApp.LangText(QString::fromUtf8("较旧"), QStringLiteral("Older"));
}

bool CPatientSearch::DeletePatient(const CPatient& patient) {
    std::vector<CPatientProcess> processes;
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
    if (!patient.PatientName.isEmpty() && QFileInfo(folder).isDir())
        DeleteFolder(folder, theApp.GetUserDataFolder());
    return true;
}
