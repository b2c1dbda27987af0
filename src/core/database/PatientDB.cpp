// Opening the two database files, creating their missing tables, and the stored schema version.
#include "core/database/PatientDB.h"

#include "core/base/Lang.h"
#include "core/database/DatabaseMessages.h"
#include "core/database/DbText.h"

#include <initializer_list>
#include <string>

namespace {

// Column definitions in column order; cells are read by these positions. The statement texts are
// kept as older files hold them in their schema.
std::string CreateStatement(const char* table, std::initializer_list<const char*> columns) {
    std::string sql = std::string("CREATE TABLE IF NOT EXISTS ") + table + "(";
    bool first = true;
    for (const char* column : columns) {
        if (!first)
            sql += ",";
        first = false;
        const std::string definition(column);
        const bool plain = definition.rfind("methPoint ", 0) == 0 || definition.rfind("methMeasure ", 0) == 0;
        sql += plain ? " " : " \t\t\t";
        sql += definition;
    }
    return sql + ")";
}

const std::string& AppConfigureStatement() {
    static const std::string sql = CreateStatement(
        "AppConfigure", {"PID integer PRIMARY KEY AUTOINCREMENT", "DBVersion integer NOT NULL",
                         "AddPicWaterMark integer", "WaterMarkString text", "fontPicWaterMark text",
                         "colorWaterMark_R integer", "colorWaterMark_G integer", "colorWaterMark_B integer",
                         "WaterMarkSize integer", "WaterMarkImage text", "BackupPeriod integer"});
    return sql;
}

const std::string& PatientNameStatement() {
    static const std::string sql = CreateStatement(
        "PatientName",
        {"PID integer PRIMARY KEY AUTOINCREMENT", "PatientID integer NOT NULL", "PatientName text NOT NULL",
         "PatientBirthday text NOT NULL", "PatientAge text NOT NULL", "PatientGender text NOT NULL",
         "PatientDir text NOT NULL", "PatientDate text NOT NULL", "PatientDoctor text NOT NULL",
         "PatientClinic text", "LastTime text"});
    return sql;
}

const std::string& PatientProcessStatement() {
    static const std::string sql = CreateStatement("PatientProcess", {"PID integer PRIMARY KEY AUTOINCREMENT",
                                                                      "PatientID integer NOT NULL",
                                                                      "ProcessType integer NOT NULL",
                                                                      "ProcessIndex integer NOT NULL",
                                                                      "ProcessName text NOT NULL",
                                                                      "ImagePath text NOT NULL",
                                                                      "PtPath text NOT NULL",
                                                                      "DoctorName text NOT NULL",
                                                                      "XPicOverViewPath text",
                                                                      "XPicSideFacePath text",
                                                                      "XPicFrontFacePath text",
                                                                      "PicSideFacePath text",
                                                                      "PicSideSmilePath text",
                                                                      "PicSide45Path text",
                                                                      "PicSide45SmilePath text",
                                                                      "PicFrontFacePath text",
                                                                      "PicFrontSmilePath text",
                                                                      "PicUpperJawPath text",
                                                                      "PicCoverPath text",
                                                                      "PicRightOcclusionPath text",
                                                                      "PicFrontOcclusionPath text",
                                                                      "PicLeftOcclusionPath text",
                                                                      "PicLowerOcclusionPath text"});
    return sql;
}

const std::string& MeasureMethodStatement() {
    static const std::string sql = CreateStatement(
        "MeasureMethod", {"PID integer PRIMARY KEY AUTOINCREMENT", "MethodName text NOT NULL",
                          "MethodType integer NOT NULL", "numOfPoints integer", "methPoint VARCHAR(512)",
                          "numOfMeasure integer", "methMeasure VARCHAR(512)"});
    return sql;
}

const std::string& MeasureSampleStatement() {
    static const std::string sql = CreateStatement(
        "MeasureSample", {"PID integer PRIMARY KEY AUTOINCREMENT", "SampleName text NOT NULL",
                          "MeasureIdx integer NOT NULL", "MeasureName text NOT NULL", "Value text NOT NULL",
                          "Normal text NOT NULL", "Standard text NOT NULL"});
    return sql;
}

} // namespace

CPatientDB::CPatientDB() : m_nCurrentVersion(kCurrentDBVersion) {}

void CPatientDB::ClosePatientDB() {
    Close();
}

void CPatientDB::CloseMeasureDB() {
    Close();
}

int CPatientDB::OpenPatientDB(QString path) {
    if (path.isEmpty())
        return -1;
    const char* statements[] = {AppConfigureStatement().c_str(), PatientNameStatement().c_str(),
                                PatientProcessStatement().c_str()};
    const CDbMessage* messages[] = {&DbMsg::kCreateConfigTable, &DbMsg::kCreatePatientTable,
                                    &DbMsg::kCreateProcessTable};
    // A failed open is reported by the first statement, which finds the object closed and the
    // open's reason in the error text.
    Open(path.toUtf8().constData());
    if (CreateTables(statements, messages, 3) != 0)
        return -1;
    // Lookups by patient and progress number would read whole tables without these. The tables
    // stay as they are, so older files and other readers are unaffected; a file that cannot take
    // them (read-only) is still used, only slower.
    for (const char* sql :
         {"CREATE INDEX IF NOT EXISTS PatientNameByID ON PatientName(PatientID)",
          "CREATE INDEX IF NOT EXISTS PatientProcessByPatient ON "
          "PatientProcess(PatientID, ProcessIndex)",
          "CREATE INDEX IF NOT EXISTS PatientProcessByIndex ON PatientProcess(ProcessIndex)"})
        Exec(sql);
    return 0;
}

int CPatientDB::OpenMeasureDB(QString path) {
    if (path.isEmpty())
        return -1;
    const char* statements[] = {MeasureMethodStatement().c_str(), MeasureSampleStatement().c_str()};
    const CDbMessage* messages[] = {&DbMsg::kCreateMethodTable, &DbMsg::kCreateSampleTable};
    Open(path.toUtf8().constData());
    return CreateTables(statements, messages, 2);
}

int CPatientDB::CreateTables(const char* const* statements, const CDbMessage* const* messages, int count) {
    // CREATE TABLE IF NOT EXISTS writes nothing when the tables are there; a file that is not a
    // database, or is damaged, fails here before anything is written to it.
    for (int i = 0; i < count; ++i) {
        if (!Exec(statements[i])) {
            ReportFailure(*messages[i]);
            Close();
            return -1;
        }
    }
    return 0;
}

int CPatientDB::GetDBVersion() {
    if (!GetTable("SELECT * FROM AppConfigure WHERE DBVersion GLOB '*'")) {
        ReportFailure(DbMsg::kSearchVersion);
        return -1;
    }
    const int rows = GetRowCount();
    const int version = rows == 1 ? CellInt(GetValue(0, 1)) : (rows == 0 ? 0 : -1);
    FreeTable();
    return version;
}

void CPatientDB::ReportFailure(const CDbMessage& message) const {
    // "database is locked" under the name of a failed step reads as a damaged file: say who holds it.
    if (LastFailureWasLock()) {
        LangMessageBoxStr(QString::fromUtf8(DbMsg::kLocked.zh), QString::fromUtf8(DbMsg::kLocked.en),
                          QString::fromUtf8(sqlite3_db_filename(GetConnection(), "main")));
        return;
    }
    LangMessageBoxStr(QString::fromUtf8(message.zh), QString::fromUtf8(message.en),
                      QString::fromUtf8(GetErrorText()));
}
