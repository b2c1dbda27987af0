// Bringing an old "patients.db" up to the current schema, and its set-up at start-up and sign-in.
#include "core/database/PatientDB.h"

#include "core/base/AppConfig.h"
#include "core/base/AppPaths.h"
#include "core/base/Lang.h"
#include "core/database/DatabaseMessages.h"
#include "core/database/DbText.h"
#include "core/database/SqlTransaction.h"

#include <iterator>

namespace {

// One upgrade step: the column it adds, if any, then its statements. Every step ends by writing
// its target version, so a file is always at the version of the last step that ran to its end.
struct upgrade_step {
    const char* table = nullptr; // of the added column; null when the step adds none
    const char* column = nullptr;
    const char* addColumn = nullptr;
    const char* statements = "";
};

// The steps by the version they upgrade from.
const upgrade_step kUpgradeSteps[] = {
    {},
    {"AppConfigure", "BackupPeriod", "ALTER TABLE AppConfigure ADD COLUMN BackupPeriod INTEGER",
     "UPDATE AppConfigure SET BackupPeriod = 1;UPDATE AppConfigure SET DBVersion = 2 "},
    // Older files stored the gender as the Chinese word.
    {nullptr, nullptr, nullptr,
     "UPDATE PatientName SET PatientGender='0' WHERE PatientGender='男';"
     "UPDATE PatientName SET PatientGender='1' WHERE PatientGender='女';"
     "UPDATE AppConfigure SET DBVersion = 3"},
    {"PatientName", "PatientClinic", "ALTER TABLE PatientName ADD COLUMN PatientClinic TEXT DEFAULT ''",
     "UPDATE AppConfigure SET DBVersion = 4"},
    {"PatientName", "LastTime",
     "ALTER TABLE PatientName ADD COLUMN LastTime TEXT DEFAULT '2018-10-1 10:00:00'",
     "UPDATE AppConfigure SET DBVersion = 5"},
};
constexpr int kStepCount = static_cast<int>(std::size(kUpgradeSteps));

// Files up to this version hold full paths where later ones hold file names.
constexpr int kLastVersionWithFullPaths = 3;

// The file name of a stored path: the text after its last "\", "/" or drive colon. Paths from
// older files were written on Windows, so both separators count.
QString StoredPathToName(const QString& path) {
    qsizetype end = path.size();
    while (end > 0 && (path[end - 1] == QLatin1Char('\\') || path[end - 1] == QLatin1Char('/')))
        --end;
    qsizetype start = end;
    while (start > 0 && path[start - 1] != QLatin1Char('\\') && path[start - 1] != QLatin1Char('/') &&
           path[start - 1] != QLatin1Char(':'))
        --start;
    return path.mid(start, end - start);
}

} // namespace

int CPatientDB::UpgradeDB(int from, int to) {
    if (from < 0 || from >= kStepCount || to > kStepCount)
        return -1;
    for (int version = from; version < to; ++version) {
        if (!RunUpgradeStep(version)) {
            const QString text =
                LangFormatInt(QString::fromUtf8(DbMsg::kUpgradeStep.zh),
                              QString::fromUtf8(DbMsg::kUpgradeStep.en), version) +
                LangFormatStr(QString::fromUtf8(DbMsg::kErrorCode.zh),
                              QString::fromUtf8(DbMsg::kErrorCode.en), QString::fromUtf8(GetErrorText()));
            LangMessageBoxStr(QStringLiteral("%s"), QStringLiteral("%s"), text);
            return -1;
        }
    }
    return 0;
}

bool CPatientDB::RunUpgradeStep(int version) {
    const upgrade_step& step = kUpgradeSteps[version];
    CSqlTransaction transaction(*this);
    if (!transaction.Begin())
        return false;
    // A program that stopped inside the step (older ones ran it statement by statement) may have
    // added the column already: then it counts as added.
    if (step.column) {
        bool present = false;
        if (!HasColumn(step.table, step.column, present) || (!present && !Exec(step.addColumn)))
            return false;
    }
    if (!Exec(step.statements))
        return false;
    // Leaving the last version with full paths: the stored paths become file names in the same
    // step, so a file is never at a later version with paths left unconverted.
    if (version == kLastVersionWithFullPaths && !ConvertPaths())
        return false;
    return transaction.Commit();
}

bool CPatientDB::HasColumn(const char* table, const char* column, bool& present) {
    if (!GetTable(std::string("SELECT count(*) FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE"),
                  {TextParam(QString::fromLatin1(table)), TextParam(QString::fromLatin1(column))}))
        return false;
    present = GetRowCount() > 0 && CellInt(GetValue(0, 0)) > 0;
    FreeTable();
    return true;
}

int CPatientDB::GetTablesVersion() {
    // The first step whose column is missing has not run. A step that adds no column leaves no
    // trace, so the lowest version that fits is taken: running such a step again changes nothing.
    int version = 1;
    for (int from = 1; from < kStepCount; ++from) {
        const upgrade_step& step = kUpgradeSteps[from];
        if (!step.column)
            continue;
        bool present = false;
        if (!HasColumn(step.table, step.column, present)) {
            ReportFailure(DbMsg::kSearchVersion);
            return -1;
        }
        if (!present)
            return version;
        version = from + 1;
    }
    return version;
}

int CPatientDB::GetNewRowVersion() {
    const int tables = GetTablesVersion();
    return tables > 0 ? tables : m_nCurrentVersion;
}

int CPatientDB::GetSchemaVersion() {
    const int version = GetDBVersion();
    // No settings row: an older program stopped between making its tables and writing the row,
    // or the file is new. Its tables tell how far it got.
    return version == 0 ? GetTablesVersion() : version;
}

int CPatientDB::CheckVersionAndUpgrade() {
    RepairSettingsRows();
    const int version = GetSchemaVersion();
    if (version < 0)
        return -1;
    // A file of a later program: nothing to upgrade.
    if (version >= m_nCurrentVersion)
        return 0;
    // A step that failed has said so and left the file at the version of the last step that ran
    // to its end; the program goes on with the file as it is, and the next check starts again
    // from there. Its stored paths are file names all the same, as the program reads them.
    if (UpgradeDB(version, m_nCurrentVersion) < 0) {
        const int reached = GetSchemaVersion();
        if (reached > 0 && reached <= kLastVersionWithFullPaths)
            ConvertStoredPathsToNames();
    }
    return 0;
}

void CPatientDB::RepairSettingsRows() {
    // Several settings rows would keep the program from starting; the first one is the one that
    // has always been read and written.
    if (!GetTable("SELECT count(*) FROM AppConfigure"))
        return; // the version query reports it
    const int rows = GetRowCount() > 0 ? CellInt(GetValue(0, 0)) : 0;
    FreeTable();
    if (rows <= 1)
        return;
    if (!Exec("DELETE FROM AppConfigure WHERE rowid <> (SELECT min(rowid) FROM AppConfigure)")) {
        ReportFailure(DbMsg::kUpdateConfig);
        return;
    }
    LangMessageBoxInt(QString::fromUtf8(DbMsg::kSettingsRowsRepaired.zh),
                      QString::fromUtf8(DbMsg::kSettingsRowsRepaired.en), rows);
}

void CPatientDB::ConvertStoredPathsToNames() {
    CSqlTransaction transaction(*this);
    if (!transaction.Begin() || !ConvertPaths() || !transaction.Commit())
        ReportFailure(DbMsg::kUpdateProcess);
}

bool CPatientDB::ConvertPaths() {
    // One pass over the rows by their row key: the tables have no index on the ids.
    if (!GetTable("SELECT PID, ImagePath, PtPath FROM PatientProcess"))
        return false;
    struct Change {
        long long rowId;
        QString image;
        QString point;
    };
    std::vector<Change> changes;
    for (int r = 0; r < GetRowCount(); ++r) {
        const QString image = CellText(GetValue(r, 1));
        const QString point = CellText(GetValue(r, 2));
        Change change{CellInt64(GetValue(r, 0)), StoredPathToName(image), StoredPathToName(point)};
        if (change.image != image || change.point != point)
            changes.push_back(std::move(change));
    }
    FreeTable();
    for (const Change& change : changes) {
        if (!Exec(std::string("UPDATE PatientProcess SET ImagePath=?, PtPath=? WHERE PID=?"),
                  {TextParam(change.image), TextParam(change.point), NumberParam(change.rowId)}))
            return false;
    }
    // The patient folder comes from the name; older files kept a path here.
    return Exec("UPDATE PatientName SET PatientDir=''");
}

bool SetupPatientDataBase(CPatientDB& db) {
    auto show = [](const CDbMessage& message) {
        LangMessageBox(QString::fromUtf8(message.zh), QString::fromUtf8(message.en));
    };
    if (db.OpenPatientDB(GetPatientDbPath()) < 0) {
        show(DbMsg::kSetupPatientDb);
        return false;
    }
    if (db.CheckVersionAndUpgrade() < 0) {
        db.ClosePatientDB();
        show(DbMsg::kUpdatePatientDb);
        return false;
    }
    CAppConfig& config = AppConfigRecord();
    const int loaded = db.LoadAppConfig(&config);
    if (loaded < 0) {
        db.ClosePatientDB();
        show(DbMsg::kSetupMeasureDb);
        return false;
    }
    if (loaded == 0) {
        config.AddPicWaterMark = true;
        config.WaterMarkString = QStringLiteral("Zevra");
        config.fontPicWaterMark = QStringLiteral("Arial");
        config.colorWaterMark = CColorRef(0xFF0000);
        config.WaterMarkSize = 32;
        config.DBVersion = db.GetNewRowVersion();
        config.BackupPeriod = 2;
        db.InsertAppConfig(&config); // a failure has shown its message; the defaults stay in use
    }
    db.ClosePatientDB();
    return true;
}
