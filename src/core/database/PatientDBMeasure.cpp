// The tables of "measurements.db": the user's custom analysis methods and the norm samples.
// The lists of a method are kept as number texts ("5,3;7,1;" and "12;40;"), as older files hold
// them; every value reaches SQLite as a bound parameter.
#include "core/database/PatientDB.h"

#include "core/base/Lang.h"
#include "core/database/DatabaseMessages.h"
#include "core/database/DbText.h"
#include "core/database/MethodRecords.h"
#include "core/database/SqlTransaction.h"
#include "core/tracing/MethodResult.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

namespace {

// Column positions of the two tables.
enum MethodColumn {
    // Column 0 of a SELECT * row is none of these; ReplaceMeasureSample reads it as the row's PID.
    kMethodName = 1,
    kMethodType = 2,
    kNumOfPoints = 3,
    kMethPoint = 4,
    kNumOfMeasure = 5,
    kMethMeasure = 6
};
enum SampleColumn {
    kSampleName = 1,
    kMeasureIdx = 2,
    kMeasureName = 3,
    kValue = 4,
    kNormal = 5,
    kStandard = 6
};

// Each pair becomes "index,type;", so {5,3},{7,1} gives "5,3;7,1;" and an empty list gives an
// empty text. CompareMeasureMethod compares stored texts with this form, so a change here makes
// every stored method look changed.
std::string PointListText(const std::vector<ceph_method_point>& points) {
    std::string text;
    for (const ceph_method_point& p : points)
        text += std::to_string(p.point_index) + ',' + std::to_string(p.measure_type) + ';';
    return text;
}

// {12,40} gives "12;40;"; an empty list gives an empty text.
std::string MeasureListText(const std::vector<int>& measures) {
    std::string text;
    for (int m : measures)
        text += std::to_string(m) + ';';
    return text;
}

SqlParam UtfParam(const std::string& text) {
    return SqlParam(text);
}

// Shows both language texts without a connection error text, for failures found before any
// statement runs.
void ShowDbMessage(const CDbMessage& message) {
    LangMessageBox(QString::fromUtf8(message.zh), QString::fromUtf8(message.en));
}

// Walks a stored list and hands every number to `take`, which returns false to stop. A number
// starts at a digit after the beginning, a "," or a ";"; anything else is passed over.
template <typename Take> void WalkNumbers(const char* text, Take take) {
    // A null text appends nothing.
    if (!text)
        return;
    // After a number ends, digits are ignored until the next separator. For example, "12 7;3"
    // yields 12 and 3 and skips the 7, while "-5;" yields 5 because the '-' leaves mayStart set.
    bool mayStart = true;
    for (const char* p = text; *p;) {
        if (*p == ',' || *p == ';') {
            mayStart = true;
            ++p;
        } else if (mayStart && *p >= '0' && *p <= '9') {
            mayStart = false;
            int64_t value = 0;
            for (; *p >= '0' && *p <= '9'; ++p)
                value = std::min<int64_t>(value * 10 + (*p - '0'), INT_MAX); // saturates, never wraps
            // A false return from take ends the walk at once, and the rest of the text is not
            // read.
            if (!take(static_cast<int>(value)))
                return;
        } else {
            ++p;
        }
    }
}

} // namespace

// The return is the number of rows read, not the number appended. A null vector still counts rows,
// and rows with a NULL MethodName are left out by the GLOB.
int CPatientDB::LoadCustomMethods(std::vector<ceph_method_def>* methods) {
    if (!GetTable("SELECT * FROM MeasureMethod WHERE MethodName GLOB '*'")) {
        ReportFailure(DbMsg::kLoadMethods);
        return -1;
    }
    const int rows = GetRowCount();
    for (int row = 0; row < rows; ++row) {
        ceph_method_def method;
        method.MethodName = CellText(GetValue(row, kMethodName));
        method.MethodType = CellInt(GetValue(row, kMethodType));
        // The standard method of that name: older files stored it among the custom ones.
        if (method.MethodName == QLatin1String("McNamara"))
            method.MethodType = kMcNamaraMethodType;
        if (method.MethodType != kCustomMethodType || !methods)
            continue;
        // The stored counts cap the parsing: a count of 0 or less parses every item, and a count
        // smaller than the list drops the rest.
        ParseIntPairList(GetValue(row, kMethPoint), CellInt(GetValue(row, kNumOfPoints)), &method.methPoint);
        ParseIntList(GetValue(row, kMethMeasure), CellInt(GetValue(row, kNumOfMeasure)), &method.methMeasure);
        methods->push_back(method);
    }
    FreeTable();
    return rows;
}

int CPatientDB::CompareMeasureMethod(const ceph_method_def* method) {
    if (!method)
        return 0;
    // Exact name match; the stored counts are not compared, only the two list texts.
    if (!GetTable("SELECT * FROM MeasureMethod WHERE MethodName=?", {TextParam(method->MethodName)})) {
        ReportFailure(DbMsg::kSearchMethod);
        return 0;
    }
    const int rows = GetRowCount();
    if (rows > 1) {
        FreeTable();
        LangMessageBoxStr(QString::fromUtf8(DbMsg::kMethodStoredTwice.zh),
                          QString::fromUtf8(DbMsg::kMethodStoredTwice.en), method->MethodName);
        // When the rows cannot go, saving must not add one more beside them.
        return DeleteMeasureMethod(method->MethodName) == 0 ? 8 : 0;
    }
    int result = 8;
    if (rows == 1) {
        // The stored texts are compared with freshly built texts, so a list stored in another form
        // (such as without the trailing ";") counts as different and is rewritten in this form by
        // the update.
        const bool same =
            CellText(GetValue(0, kMethPoint)) == QString::fromStdString(PointListText(method->methPoint)) &&
            CellText(GetValue(0, kMethMeasure)) ==
                QString::fromStdString(MeasureListText(method->methMeasure));
        result = same ? 4 : 2;
    }
    FreeTable();
    return result;
}

int CPatientDB::SaveMeasureMethod(const ceph_method_def* method) {
    if (!method)
        return -1;
    // The transaction spans the comparison, with its possible deletion of duplicates, and the
    // write, so both happen or neither does.
    CSqlTransaction transaction(*this);
    if (!transaction.Begin()) {
        ReportFailure(DbMsg::kSearchMethod);
        return -1;
    }
    int result = 0;
    // Only 0, 2 and 4 are named; 8 (and any other code) falls to the insert.
    switch (CompareMeasureMethod(method)) {
    case 0:
        return -1;
    case 2:
        result = UpdateMeasureMethod(method);
        break;
    case 4:
        // In this path nothing was deleted or written, so leaving without Commit changes nothing.
        return 0; // stored as it is
    default:
        result = InsertMeasureMethod(method);
        break;
    }
    if (result != 0)
        return -1; // reported; the rollback undoes a deletion of duplicates
    if (!transaction.Commit()) {
        ReportFailure(DbMsg::kInsertMethod);
        return -1;
    }
    return 0;
}

int CPatientDB::InsertMeasureMethod(const ceph_method_def* method) {
    if (!method)
        return -1;
    // The counts are the list sizes, so LoadCustomMethods later parses exactly as many items as
    // were written.
    const std::string sql = "INSERT INTO MeasureMethod(MethodName, MethodType, numOfPoints, methPoint, "
                            "numOfMeasure, methMeasure) VALUES(?, ?, ?, ?, ?, ?);\n";
    const SqlParams params = {TextParam(method->MethodName),
                              NumberParam(method->MethodType),
                              NumberParam(static_cast<long long>(method->methPoint.size())),
                              UtfParam(PointListText(method->methPoint)),
                              NumberParam(static_cast<long long>(method->methMeasure.size())),
                              UtfParam(MeasureListText(method->methMeasure))};
    if (!Exec(sql, params)) {
        ReportFailure(DbMsg::kInsertMethod);
        return -1;
    }
    return 0;
}

int CPatientDB::UpdateMeasureMethod(const ceph_method_def* method) {
    if (!method)
        return -1;
    // The row is found by name, and MethodType is not in the set list. Every row of that name is
    // rewritten; a name not stored changes nothing and still gives 0.
    const std::string sql = "UPDATE MeasureMethod set numOfPoints=?, methPoint=?, numOfMeasure=?, "
                            "methMeasure=? WHERE MethodName=?";
    const SqlParams params = {NumberParam(static_cast<long long>(method->methPoint.size())),
                              UtfParam(PointListText(method->methPoint)),
                              NumberParam(static_cast<long long>(method->methMeasure.size())),
                              UtfParam(MeasureListText(method->methMeasure)), TextParam(method->MethodName)};
    if (!Exec(sql, params)) {
        ReportFailure(DbMsg::kUpdateMethod);
        return -1;
    }
    return 0;
}

// The rename does not check whether newName is already stored.
int CPatientDB::RenameMeasureMethod(QString oldName, QString newName) {
    if (!Exec("UPDATE MeasureMethod set MethodName=? WHERE MethodName=?",
              {TextParam(newName), TextParam(oldName)})) {
        ReportFailure(DbMsg::kRenameMethod);
        return -1;
    }
    return 0;
}

// Removes every row of that name; 0 also when none was stored.
int CPatientDB::DeleteMeasureMethod(QString name) {
    if (!Exec("DELETE FROM MeasureMethod WHERE MethodName=?", {TextParam(name)})) {
        ReportFailure(DbMsg::kDeleteMethod);
        return -1;
    }
    return 0;
}

int CPatientDB::LoadMeasureSamples(std::vector<sample_result_format>* rows) {
    // Rows with a NULL SampleName are left out by the GLOB.
    if (!GetTable("SELECT * FROM MeasureSample WHERE SampleName GLOB '*'")) {
        ReportFailure(DbMsg::kSearchSample);
        return -1;
    }
    const int count = GetRowCount();
    // A null vector still gives the row count.
    for (int row = 0; rows && row < count; ++row) {
        sample_result_format sample;
        sample.SampleName = CellText(GetValue(row, kSampleName));
        sample.MeasureIdx = CellInt(GetValue(row, kMeasureIdx));
        // The cells are read in the order MeasureName, Value, Normal, Standard, the same order the
        // comparison and the insert use.
        for (int column : {kMeasureName, kValue, kNormal, kStandard})
            sample.cells.push_back(CellText(GetValue(row, column)));
        rows->push_back(sample);
    }
    FreeTable();
    return count;
}

int CPatientDB::CompareMeasureSample(const sample_result_format* row) {
    if (!row)
        return 0;
    // The size check runs before any query, so no connection error exists to report.
    if (row->cells.size() != 4) {
        ShowDbMessage(DbMsg::kSampleInvalid);
        return 0;
    }
    // Only the row of this very sample counts: a row that another sample holds with the same
    // texts says nothing about this sample, which would otherwise be left without its row.
    if (!GetTable("SELECT * FROM MeasureSample WHERE SampleName=? AND MeasureIdx=?",
                  {TextParam(row->SampleName), NumberParam(row->MeasureIdx)})) {
        ReportFailure(DbMsg::kSearchSample);
        return 0;
    }
    const int count = GetRowCount();
    bool same = true;
    // Every stored row with this sample and MeasureIdx must match, and the loop stops at the first
    // one that differs.
    for (int r = 0; r < count && same; ++r) {
        same = CellText(GetValue(r, kMeasureName)) == row->cells[0] &&
               CellText(GetValue(r, kValue)) == row->cells[1] &&
               CellText(GetValue(r, kNormal)) == row->cells[2] &&
               CellText(GetValue(r, kStandard)) == row->cells[3];
    }
    FreeTable();
    // No stored row gives 1 whatever `same` holds.
    if (count == 0)
        return 1;
    return same ? 4 : 2;
}

int CPatientDB::SaveMeasureSample(const sample_result_format* row) {
    // Code 1 (not stored) falls to the insert. The update in case 2 rewrites every row of that
    // sample and MeasureIdx.
    switch (CompareMeasureSample(row)) {
    case 0:
        return -1;
    case 2:
        return UpdateMeasureSample(row);
    case 4:
        return 0; // stored as it is
    default:
        return InsertMeasureSample(row);
    }
}

// An empty vector begins and commits a transaction that writes nothing and returns 0.
int CPatientDB::SaveMeasureSamples(const std::vector<sample_result_format>& rows) {
    CSqlTransaction transaction(*this);
    if (!transaction.Begin()) {
        ReportFailure(DbMsg::kSearchSample);
        return -1;
    }
    // Each save reads the table again inside the transaction, so a later row with the same sample
    // and MeasureIdx as an earlier one updates the row just inserted instead of adding a second
    // one.
    for (const sample_result_format& row : rows)
        if (SaveMeasureSample(&row) != 0)
            return -1; // reported; the rollback leaves the file as it was
    if (!transaction.Commit()) {
        ReportFailure(DbMsg::kInsertSample);
        return -1;
    }
    return 0;
}

int CPatientDB::ReplaceMeasureSample(const QString& name, const std::vector<sample_result_format>& rows) {
    // A stored row equal to a wanted one stays as it is: an unchanged sample is not written at all.
    if (!GetTable("SELECT * FROM MeasureSample WHERE SampleName=? ORDER BY PID", {TextParam(name)})) {
        ReportFailure(DbMsg::kSearchSample);
        return -1;
    }
    const int count = GetRowCount();
    // Each stored row is matched at most once. For example, stored A, A, B and given A, C give
    // kept = {row 0}, stale = rows 1 and 2, and missing = C.
    std::vector<bool> kept(static_cast<size_t>(count), false);
    std::vector<const sample_result_format*> missing;
    for (const sample_result_format& row : rows) {
        int r = 0;
        for (; r < count; ++r) {
            if (!kept[static_cast<size_t>(r)] && row.cells.size() == 4 &&
                CellInt(GetValue(r, kMeasureIdx)) == row.MeasureIdx &&
                CellText(GetValue(r, kMeasureName)) == row.cells[0] &&
                CellText(GetValue(r, kValue)) == row.cells[1] &&
                CellText(GetValue(r, kNormal)) == row.cells[2] &&
                CellText(GetValue(r, kStandard)) == row.cells[3])
                break;
        }
        if (r < count)
            kept[static_cast<size_t>(r)] = true;
        else
            missing.push_back(&row);
    }
    std::vector<int64_t> stale;
    for (int r = 0; r < count; ++r)
        if (!kept[static_cast<size_t>(r)])
            stale.push_back(CellInt64(GetValue(r, 0)));
    // All stored rows are read and the table freed before any write starts.
    FreeTable();
    // An unchanged sample opens no transaction and writes nothing.
    if (stale.empty() && missing.empty())
        return 0;

    CSqlTransaction transaction(*this);
    if (!transaction.Begin()) {
        ReportFailure(DbMsg::kDeleteSample);
        return -1;
    }
    // Deletions run before insertions, both in the one transaction.
    for (const int64_t pid : stale) {
        if (!Exec("DELETE FROM MeasureSample WHERE PID=?", {NumberParam(pid)})) {
            ReportFailure(DbMsg::kDeleteSample);
            return -1; // the rollback leaves the file as it was
        }
    }
    // InsertMeasureSample reports its own failure.
    for (const sample_result_format* row : missing)
        if (InsertMeasureSample(row) != 0)
            return -1;
    if (!transaction.Commit()) {
        ReportFailure(DbMsg::kInsertSample);
        return -1;
    }
    return 0;
}

// Returns -1 without a message for a null row or one without exactly four texts.
int CPatientDB::InsertMeasureSample(const sample_result_format* row) {
    if (!row || row->cells.size() != 4)
        return -1;
    const std::string sql = "INSERT INTO MeasureSample(SampleName, MeasureIdx, MeasureName, Value, Normal, "
                            "Standard) VALUES(?, ?, ?, ?, ?, ?);\n";
    const SqlParams params = {TextParam(row->SampleName), NumberParam(row->MeasureIdx),
                              TextParam(row->cells[0]),   TextParam(row->cells[1]),
                              TextParam(row->cells[2]),   TextParam(row->cells[3])};
    if (!Exec(sql, params)) {
        ReportFailure(DbMsg::kInsertSample);
        return -1;
    }
    return 0;
}

// Rewrites every row of that sample and MeasureIdx; a pair not stored changes nothing and gives 0.
int CPatientDB::UpdateMeasureSample(const sample_result_format* row) {
    if (!row || row->cells.size() != 4)
        return -1;
    const std::string sql = "UPDATE MeasureSample set MeasureName=?, Value=?, Normal=?, Standard=? "
                            "WHERE SampleName=? AND MeasureIdx=?";
    const SqlParams params = {TextParam(row->cells[0]),   TextParam(row->cells[1]),
                              TextParam(row->cells[2]),   TextParam(row->cells[3]),
                              TextParam(row->SampleName), NumberParam(row->MeasureIdx)};
    if (!Exec(sql, params)) {
        ReportFailure(DbMsg::kUpdateSample);
        return -1;
    }
    return 0;
}

// Removes every row of the sample.
int CPatientDB::DeleteMeasureSample(QString name) {
    if (!Exec("DELETE FROM MeasureSample WHERE SampleName=?", {TextParam(name)})) {
        ReportFailure(DbMsg::kDeleteSample);
        return -1;
    }
    return 0;
}

// For example, ("12;40;", 1) appends only 12, and n = 0 appends both because ++count never equals
// 0.
void CPatientDB::ParseIntList(const char* text, int n, std::vector<int>* values) {
    if (!values)
        return;
    int count = 0;
    WalkNumbers(text, [&](int value) {
        values->push_back(value);
        // The pre-increment counts this value, so n = 2 stops right after the second one.
        return ++count != n;
    });
}

// n counts pairs, not numbers. For example, "5,3;7,1;" with n = 1 gives {5,3}, and "5,3;7" gives
// only {5,3} because the unpaired 7 is dropped.
void CPatientDB::ParseIntPairList(const char* text, int n, std::vector<ceph_method_point>* pairs) {
    if (!pairs)
        return;
    int count = 0;
    bool haveFirst = false;
    int first = 0;
    // Numbers are paired in the order they come, whatever separator lies between them, so "5;3"
    // also gives {5,3}.
    WalkNumbers(text, [&](int value) {
        if (!haveFirst) {
            first = value;
            haveFirst = true;
            return true;
        }
        haveFirst = false;
        pairs->push_back(ceph_method_point{first, value});
        return ++count != n;
    });
}
