// The database class of the program: every SQL statement on "patients.db" (settings row, patients,
// progresses, schema upgrade) and the creation of "measurements.db". Each operation that fails
// shows its own message and returns -1; values from outside are always bound, never pasted.
#pragma once

#include "core/database/DataBaseHelper.h"
#include "core/database/Patient.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

struct CAppConfig;
struct CLangText;
using CDbMessage = CLangText;
struct ceph_method_def;
struct ceph_method_point;
struct sample_result_format;

// The schema version this program reads and writes.
inline constexpr int kCurrentDBVersion = 5;

// The four terms of a patient search; an empty term (or exactly "*") filters nothing.
struct patient_filter {
    QString name;
    QString birthday;
    QString doctor;
    QString clinic;
    // A doctor or organisation picked from a list of stored names is one whole name, matched as
    // written; a typed term is found anywhere in its column, its "*", "?" and "[" as wildcards.
    bool doctorChosen = false;
    bool clinicChosen = false;
};

class CPatientDB : public DataBaseHelper {
public:
    CPatientDB();

    // Opening and closing. 0 when the file is open and its tables exist; -1 (after a message,
    // the object closed) otherwise; an empty path gives -1 without a message.
    int OpenPatientDB(QString path);
    int OpenMeasureDB(QString path);
    void ClosePatientDB();
    void CloseMeasureDB();
    // The stored schema version; 0 without a settings row; -1 when the query fails or the
    // table holds more than one row.
    int GetDBVersion();
    int GetCurrentVersion() const { return m_nCurrentVersion; }
    // The version the tables are at, told by the columns the upgrade steps add; for a file
    // without its settings row. -1 (after a message) when they cannot be read.
    int GetTablesVersion();
    // The version a new settings row records: the one the tables reached, so that an upgrade that
    // stopped is taken up again at the next check; the current one when they cannot be read.
    int GetNewRowVersion();

    // The settings row. Load: 1 read, 0 no row or several rows (record untouched), -1 failure.
    int InsertAppConfig(const CAppConfig* config);
    int LoadAppConfig(CAppConfig* config);
    int UpdateAppConfig(const CAppConfig* config); // every row, 0 or -1

    // Patients. Inserts give the record (and its progresses) their new ids; the patient and its
    // progresses are written all or nothing.
    int64_t GetNextPatientID();
    int InsertPatient(CPatient* patient);
    // Appends the patients whose columns contain each non-empty term (case-sensitive; "*", "?"
    // and "[" are wildcards, so a term of exactly "*" matches every value). Row order.
    int SearchPatients(QString name, QString birthday, QString doctor, QString clinic,
                       std::vector<CPatient>* found);
    // The same search counted, and `limit` of its rows from row `offset` on appended in the same
    // order, so a browser reads one page instead of every match. -1 (after a message) on failure.
    int CountPatients(const patient_filter& filter);
    int SearchPatientsPage(const patient_filter& filter, int offset, int limit, std::vector<CPatient>* found);
    // The distinct non-empty doctor and organisation names of every patient, in no set order; read
    // without loading the patients. -1 (after a message) on failure.
    int GetFilterNames(QStringList* doctors, QStringList* clinics);
    // Appends the patients whose name is exactly `name`; for name-clash checks.
    int FindPatientsByName(const QString& name, std::vector<CPatient>* found);
    int UpdatePatient(const CPatient* patient); // 1 when done
    int DeletePatient(const CPatient* patient); // progress rows stay

    // Progresses. ProcessIndex is unique over all patients.
    int GetNextProcessIndex();
    int InsertProcess(int64_t patientId, CPatientProcess* process);
    // Appends the patient's progresses and sorts the whole vector by ProcessIndex.
    int GetProcesses(int64_t patientId, std::vector<CPatientProcess>* found);
    int UpdateProcess(const CPatientProcess* process);       // name and file names; 1 when done
    int UpdateProcessRecord(const CPatientProcess* process); // every column but the ids; 1 when done
    int DeleteProcess(const CPatientProcess* process);
    int DeleteProcessByName(const CPatientProcess* process);

    // Schema upgrade of an open "patients.db". Each step runs all or nothing and finishes what an
    // earlier run of it left half done; 0 when every step ran, -1 (after a message) when one
    // failed, -1 without one for versions out of range.
    int UpgradeDB(int from, int to);
    // Repairs several settings rows, then upgrades an old file to the current version, one
    // without its settings row from the version its tables hold; -1 only when the version cannot
    // be read. After a failed step the file stays at the version it reached and is used as it is.
    int CheckVersionAndUpgrade();
    // Cuts stored full paths of images and point files to file names.
    void ConvertStoredPathsToNames();

    // Custom analysis methods of "measurements.db", identified by name. The load appends the
    // methods of type 0x40 (a row named "McNamara" is never one) and returns the number of rows.
    int LoadCustomMethods(std::vector<ceph_method_def>* methods);
    // 0 the query failed; 2 stored with other lists; 4 stored with the same lists; 8 not stored.
    // A name stored more than once is reported and its rows deleted (8).
    int CompareMeasureMethod(const ceph_method_def* method);
    // Inserts, updates the two lists, or writes nothing when they are equal; all or nothing.
    int SaveMeasureMethod(const ceph_method_def* method);
    int InsertMeasureMethod(const ceph_method_def* method);
    int UpdateMeasureMethod(const ceph_method_def* method); // the lists; the type stays
    int RenameMeasureMethod(QString oldName, QString newName);
    int DeleteMeasureMethod(QString name);

    // Norm rows, identified by sample name and MeasureIdx. The load appends every row.
    int LoadMeasureSamples(std::vector<sample_result_format>* rows);
    // 0 not four texts or the query failed; 1 not stored; 2 stored with other texts; 4 stored
    // with the same four texts.
    int CompareMeasureSample(const sample_result_format* row);
    // Inserts the row, updates the stored row of its sample and MeasureIdx, or writes nothing
    // when that row holds the same texts.
    int SaveMeasureSample(const sample_result_format* row);
    // Saves every row in one transaction: all of them or, after a failure, none.
    int SaveMeasureSamples(const std::vector<sample_result_format>& rows);
    // The sample's stored rows become exactly these rows (each of that sample), in one
    // transaction: after a failure the file holds the rows it held before. Stored rows equal to
    // given ones are kept as they are; the others go and the given rows not stored are added.
    int ReplaceMeasureSample(const QString& name, const std::vector<sample_result_format>& rows);
    int InsertMeasureSample(const sample_result_format* row);
    int UpdateMeasureSample(const sample_result_format* row);
    int DeleteMeasureSample(QString name);

    // The stored number lists: numbers separated by "," or ";" ("12;40;" and "5,3;7,1;"). At
    // most n items are appended (every one when n <= 0); a minus sign is passed over.
    static void ParseIntList(const char* text, int n, std::vector<int>* values);
    static void ParseIntPairList(const char* text, int n, std::vector<ceph_method_point>* pairs);

    // Shows the message with the connection's last error text, as every failed statement does;
    // for failures of a caller's own transaction around several operations. A file that another
    // program kept locked is said to be so instead.
    void ReportFailure(const CDbMessage& message) const;

private:
    int InsertProcessRow(const CPatientProcess& process);
    // UPDATE of the progress row with these "column=?" settings and their values; 1 when done.
    int UpdateProcessColumns(const char* columns, SqlParams values, const CPatientProcess& process);
    int CreateTables(const char* const* statements, const CDbMessage* const* messages, int count);
    bool RunUpgradeStep(int version);
    bool HasColumn(const char* table, const char* column, bool& present);
    // The stored version, or without a settings row the tables' version; -1 after a message.
    int GetSchemaVersion();
    bool ConvertPaths();
    int AppendPatients(std::vector<CPatient>* found);
    void RepairSettingsRows();

    int m_nCurrentVersion;
};

// Opens (creating when missing) "patients.db" of the current user data folder on `db`, upgrades
// it and loads the settings row into the application's settings record, writing the default row
// when there is none. Closes the file again. False after a message.
bool SetupPatientDataBase(CPatientDB& db);
