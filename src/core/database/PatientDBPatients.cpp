// The patient and progress tables of "patients.db": ids, insert, search, load, update, delete.
#include "core/database/PatientDB.h"

#include "core/database/DatabaseMessages.h"
#include "core/database/DbText.h"
#include "core/database/SqlTransaction.h"

#include <QSet>

#include <algorithm>

namespace {

// A search term as a GLOB pattern that finds it anywhere in the text. Its own "*", "?" and "["
// keep their meaning as wildcards; the term is bound, never part of the statement.
QString ContainsPattern(const QString& term) {
    // "Li" becomes "*Li*". GLOB is case-sensitive, so "li" does not find "Li".
    return QLatin1Char('*') + term + QLatin1Char('*');
}

// The WHERE clause of a patient search with its bound terms appended to `params`. Without a term
// it still asks for a name, so the count, the page and the full search select the same rows.
std::string SearchCondition(const patient_filter& filter, SqlParams* params) {
    // The array order gives both the order of the conditions and the order of the bound values,
    // which must agree with the "?" placeholders.
    const struct {
        const char* column;
        const QString& term;
        bool whole; // a name chosen from a list: that name exactly
    } terms[] = {{"PatientName", filter.name, false},
                 {"PatientBirthday", filter.birthday, false},
                 {"PatientDoctor", filter.doctor, filter.doctorChosen},
                 {"PatientClinic", filter.clinic, filter.clinicChosen}};
    // The leading space joins the clause to the "SELECT ... FROM PatientName" text it is appended
    // to.
    std::string sql = " WHERE ";
    const size_t before = params->size();
    for (const auto& term : terms) {
        // A lone typed "*" is how callers ask for every value.
        if (term.term.isEmpty() || (!term.whole && term.term == QLatin1String("*")))
            continue;
        // Comparing with `before` and not with zero lets a caller pass a list that already holds
        // values.
        if (params->size() > before)
            sql += " AND ";
        sql += std::string(term.column) + (term.whole ? " = ?" : " GLOB ?");
        params->push_back(TextParam(term.whole ? term.term : ContainsPattern(term.term)));
    }
    // For example, a filter with only doctor "Li" typed gives " WHERE PatientDoctor GLOB ?" bound
    // to "*Li*". With no term, the GLOB '*' on the name still leaves out rows whose PatientName is
    // NULL.
    if (params->size() == before) {
        sql += "PatientName GLOB ?";
        params->push_back(TextParam(QStringLiteral("*")));
    }
    return sql;
}

// The order matches "PatientID=? AND ProcessIndex=?" in every statement that uses it.
SqlParams ProcessKey(const CPatientProcess& process) {
    return {NumberParam(process.PatientID), NumberParam(process.ProcessIndex)};
}

} // namespace

// For example, a largest id of 41 gives 42, and an empty table gives 0. A failed query gives -1
// after a message.
int64_t CPatientDB::GetNextPatientID() {
    // Only the largest id is needed; max() finds it without sorting the table (NULL when empty).
    if (!GetTable("SELECT max(PatientID) FROM PatientName")) {
        ReportFailure(DbMsg::kSearchPatient);
        return -1;
    }
    const char* largest = GetValue(0, 0);
    const int64_t next = largest ? CellInt64(largest) + 1 : 0;
    FreeTable();
    return next;
}

int CPatientDB::InsertPatient(CPatient* patient) {
    if (!patient)
        return -1;
    // The id query and the inserts share the transaction, so the id is taken and used in one step.
    CSqlTransaction transaction(*this);
    if (!transaction.Begin()) {
        ReportFailure(DbMsg::kInsertPatient);
        return -1;
    }
    const int64_t id = GetNextPatientID();
    if (id < 0)
        return -1; // reported by the id query
    patient->PatientID = id;
    // PatientDir is always written as an empty text (the bound QString()).
    const std::string sql = "INSERT INTO PatientName(PatientID, PatientName, PatientBirthday, PatientAge, "
                            "PatientGender, PatientDir, PatientDate, PatientDoctor, PatientClinic, LastTime) "
                            "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?);\n";
    const SqlParams params = {NumberParam(id),
                              TextParam(patient->PatientName),
                              TextParam(patient->PatientBirthday),
                              TextParam(patient->PatientAge),
                              TextParam(patient->PatientGender),
                              TextParam(QString()),
                              TextParam(patient->PatientDate),
                              TextParam(patient->PatientDoctor),
                              TextParam(patient->PatientClinic),
                              TextParam(patient->LastTime)};
    if (!Exec(sql, params)) {
        ReportFailure(DbMsg::kInsertPatient);
        return -1;
    }
    // Inside the transaction each progress takes the index after the previous one, which is what
    // asking the table again would give; the table has no index, so that is one scan per patient.
    int processIndex = patient->Processes.empty() ? 0 : GetNextProcessIndex();
    for (CPatientProcess& process : patient->Processes) {
        process.PatientID = id;
        process.ProcessIndex = processIndex;
        // The post-increment compares the old value, so only the first index, which is -1 when the
        // query failed, can trip this check.
        if (processIndex++ < 0 || InsertProcessRow(process) < 0)
            return -1; // reported; the patient row goes with the rollback
    }
    if (!transaction.Commit()) {
        ReportFailure(DbMsg::kInsertPatient);
        return -1;
    }
    return 0;
}

// Both chosen flags stay false here, so the doctor and organisation terms are matched as contained
// patterns.
int CPatientDB::SearchPatients(QString name, QString birthday, QString doctor, QString clinic,
                               std::vector<CPatient>* found) {
    if (!found)
        return -1;
    SqlParams params;
    // Table order, written out so that a page of the same search (below) steps through the same rows;
    // a plain scan comes in rowid order already, so this sorts nothing.
    const std::string sql = "SELECT * FROM PatientName" +
                            SearchCondition({name, birthday, doctor, clinic}, &params) + " ORDER BY rowid";
    if (!GetTable(sql, params)) {
        ReportFailure(DbMsg::kSearchPatient);
        return -1;
    }
    return AppendPatients(found);
}

int CPatientDB::CountPatients(const patient_filter& filter) {
    SqlParams params;
    // A count needs no order, so it selects the same rows as the searches without one.
    const std::string sql = "SELECT count(*) FROM PatientName" + SearchCondition(filter, &params);
    if (!GetTable(sql, params)) {
        ReportFailure(DbMsg::kSearchPatient);
        return -1;
    }
    // count(*) always returns one row, so cell (0, 0) is always present.
    const int count = CellInt(GetValue(0, 0));
    FreeTable();
    return count;
}

int CPatientDB::SearchPatientsPage(const patient_filter& filter, int offset, int limit,
                                   std::vector<CPatient>* found) {
    // A negative offset or limit gives -1 without a message.
    if (!found || offset < 0 || limit < 0)
        return -1;
    SqlParams params;
    // The LIMIT and OFFSET values are appended after the condition's values, matching the
    // placeholder order. For example, offset 40 with limit 20 gives matches 41 to 60.
    const std::string sql =
        "SELECT * FROM PatientName" + SearchCondition(filter, &params) + " ORDER BY rowid LIMIT ? OFFSET ?";
    params.push_back(NumberParam(limit));
    params.push_back(NumberParam(offset));
    if (!GetTable(sql, params)) {
        ReportFailure(DbMsg::kSearchPatient);
        return -1;
    }
    return AppendPatients(found);
}

// Both lists must be given. If the second query fails, the doctor names already appended stay in
// their list.
int CPatientDB::GetFilterNames(QStringList* doctors, QStringList* clinics) {
    if (!doctors || !clinics)
        return -1;
    const struct {
        const char* sql;
        QStringList* names;
    } columns[] = {{"SELECT DISTINCT PatientDoctor FROM PatientName WHERE PatientDoctor <> ''", doctors},
                   {"SELECT DISTINCT PatientClinic FROM PatientName WHERE PatientClinic <> ''", clinics}};
    for (const auto& column : columns) {
        if (!GetTable(column.sql)) {
            ReportFailure(DbMsg::kSearchPatient);
            return -1;
        }
        // A number and its text are distinct values but one name.
        QSet<QString> seen(column.names->begin(), column.names->end());
        for (int r = 0, rows = GetRowCount(); r < rows; ++r) {
            const QString name = CellText(GetValue(r, 0));
            if (!name.isEmpty() && !seen.contains(name)) {
                seen.insert(name);
                column.names->append(name);
            }
        }
        FreeTable();
    }
    return 0;
}

int CPatientDB::FindPatientsByName(const QString& name, std::vector<CPatient>* found) {
    if (!found)
        return -1;
    // = compares exactly, so a different case or extra spaces give no match.
    if (!GetTable(std::string("SELECT * FROM PatientName WHERE PatientName = ?"), {TextParam(name)})) {
        ReportFailure(DbMsg::kSearchPatient);
        return -1;
    }
    return AppendPatients(found);
}

// The caller must have run the SELECT * with GetGable; this reads it and frees it. Column 0 and
// column 6 (PatientDir) are not read.
int CPatientDB::AppendPatients(std::vector<CPatient>* found) {
    const int rows = GetRowCount();
    found->reserve(found->size() + rows);
    for (int r = 0; r < rows; ++r) {
        CPatient patient;
        patient.PatientID = CellInt64(GetValue(r, 1));
        patient.PatientName = CellText(GetValue(r, 2));
        patient.PatientBirthday = CellText(GetValue(r, 3));
        patient.PatientAge = CellText(GetValue(r, 4));
        patient.PatientGender = CellText(GetValue(r, 5));
        patient.PatientDate = CellText(GetValue(r, 7));
        patient.PatientDoctor = CellText(GetValue(r, 8));
        patient.PatientClinic = CellText(GetValue(r, 9));
        patient.LastTime = CellText(GetValue(r, 10));
        found->push_back(std::move(patient));
    }
    FreeTable();
    return rows;
}

// The row is found by PatientID and PatientDir is rewritten empty. The result is 1 even when no
// row has that id.
int CPatientDB::UpdatePatient(const CPatient* patient) {
    if (!patient)
        return -1;
    const std::string sql = "UPDATE PatientName set PatientName=?, PatientBirthday=?, PatientAge=?, "
                            "PatientGender=?, PatientDir=?, PatientDate=?, PatientDoctor=?, PatientClinic=?, "
                            "LastTime=? WHERE PatientID=?";
    const SqlParams params = {TextParam(patient->PatientName),
                              TextParam(patient->PatientBirthday),
                              TextParam(patient->PatientAge),
                              TextParam(patient->PatientGender),
                              TextParam(QString()),
                              TextParam(patient->PatientDate),
                              TextParam(patient->PatientDoctor),
                              TextParam(patient->PatientClinic),
                              TextParam(patient->LastTime),
                              NumberParam(patient->PatientID)};
    if (!Exec(sql, params)) {
        ReportFailure(DbMsg::kUpdatePatient);
        return -1;
    }
    return 1;
}

int CPatientDB::DeletePatient(const CPatient* patient) {
    if (!patient)
        return -1;
    // Only the patient row goes; the progresses keep their PatientID.
    if (!Exec(std::string("DELETE FROM PatientName WHERE PatientID=?"), {NumberParam(patient->PatientID)})) {
        ReportFailure(DbMsg::kDeletePatient);
        return -1;
    }
    return 0;
}

// The largest index over every patient's progresses, so the next index is unique across patients;
// an empty table gives 0.
int CPatientDB::GetNextProcessIndex() {
    if (!GetTable("SELECT max(ProcessIndex) FROM PatientProcess")) {
        ReportFailure(DbMsg::kSearchPatient);
        return -1;
    }
    const char* largest = GetValue(0, 0);
    const int next = largest ? CellInt(largest) + 1 : 0;
    FreeTable();
    return next;
}

// No transaction is opened here, so the index query and the insert are separate statements unless
// the caller wraps them.
int CPatientDB::InsertProcess(int64_t patientId, CPatientProcess* process) {
    if (!process)
        return -1;
    process->PatientID = patientId;
    process->ProcessIndex = GetNextProcessIndex();
    if (process->ProcessIndex < 0)
        return -1; // reported by the index query
    return InsertProcessRow(*process);
}

int CPatientDB::InsertProcessRow(const CPatientProcess& process) {
    const std::string sql = "INSERT INTO PatientProcess(PatientID, ProcessType, ProcessIndex, ProcessName, "
                            "ImagePath, PtPath, DoctorName) VALUES(?, ?, ?, ?, ?, ?, ?);\n";
    // The order matches the column list of the INSERT.
    const SqlParams params = {NumberParam(process.PatientID),    NumberParam(process.ProcessType),
                              NumberParam(process.ProcessIndex), TextParam(process.ProcessName),
                              TextParam(process.ImagePath),      TextParam(process.PtPath),
                              TextParam(process.DoctorName)};
    if (!Exec(sql, params)) {
        ReportFailure(DbMsg::kInsertProcess);
        return -1;
    }
    return 0;
}

int CPatientDB::GetProcesses(int64_t patientId, std::vector<CPatientProcess>* found) {
    if (!found)
        return -1;
    // Appends to whatever the vector already holds; the sort below reorders the earlier entries
    // too.
    if (!GetTable(std::string("SELECT * FROM PatientProcess WHERE PatientID=?"), {NumberParam(patientId)})) {
        ReportFailure(DbMsg::kSearchProcess);
        return -1;
    }
    const int rows = GetRowCount();
    found->reserve(found->size() + rows);
    for (int r = 0; r < rows; ++r) {
        CPatientProcess process;
        process.PatientID = CellInt64(GetValue(r, 1));
        process.ProcessType = CellInt(GetValue(r, 2));
        process.ProcessIndex = CellInt(GetValue(r, 3));
        process.ProcessName = CellText(GetValue(r, 4));
        process.ImagePath = CellText(GetValue(r, 5));
        process.PtPath = CellText(GetValue(r, 6));
        process.DoctorName = CellText(GetValue(r, 7));
        found->push_back(std::move(process));
    }
    FreeTable();
    if (!found->empty())
        std::sort(found->begin(), found->end(), CompareProcessIndex);
    return rows;
}

int CPatientDB::UpdateProcess(const CPatientProcess* process) {
    if (!process)
        return -1;
    // ProcessType and DoctorName keep their stored values.
    return UpdateProcessColumns(
        "ProcessName=?, ImagePath=?, PtPath=?",
        {TextParam(process->ProcessName), TextParam(process->ImagePath), TextParam(process->PtPath)},
        *process);
}

int CPatientDB::UpdateProcessRecord(const CPatientProcess* process) {
    if (!process)
        return -1;
    return UpdateProcessColumns("ProcessType=?, ProcessName=?, ImagePath=?, PtPath=?, DoctorName=?",
                                {NumberParam(process->ProcessType), TextParam(process->ProcessName),
                                 TextParam(process->ImagePath), TextParam(process->PtPath),
                                 TextParam(process->DoctorName)},
                                *process);
}

// `values` is taken by value, so the two key values are appended to this copy after the caller's
// values. The "?" signs in `columns` come before the two key placeholders, so the counts must
// match.
int CPatientDB::UpdateProcessColumns(const char* columns, SqlParams values, const CPatientProcess& process) {
    const std::string sql =
        std::string("UPDATE PatientProcess set ") + columns + " WHERE PatientID=? AND ProcessIndex=?";
    for (SqlParam& key : ProcessKey(process))
        values.push_back(std::move(key));
    if (!Exec(sql, values)) {
        ReportFailure(DbMsg::kUpdateProcess);
        return -1;
    }
    // 1 also when no row has that PatientID and ProcessIndex.
    return 1;
}

int CPatientDB::DeleteProcess(const CPatientProcess* process) {
    if (!process)
        return -1;
    if (!Exec(std::string("DELETE FROM PatientProcess WHERE PatientID=? AND ProcessIndex=?"),
              ProcessKey(*process))) {
        ReportFailure(DbMsg::kDeleteProcess);
        return -1;
    }
    return 0;
}

int CPatientDB::DeleteProcessByName(const CPatientProcess* process) {
    if (!process)
        return -1;
    // Deletes every progress of that patient with that name, whatever their indexes.
    if (!Exec(std::string("DELETE FROM PatientProcess WHERE PatientID=? AND ProcessName=?"),
              {NumberParam(process->PatientID), TextParam(process->ProcessName)})) {
        ReportFailure(DbMsg::kDeleteProcessByName);
        return -1;
    }
    return 0;
}
