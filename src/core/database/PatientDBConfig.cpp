// The settings row of "patients.db" and the application's settings record.
#include "core/database/PatientDB.h"

#include "core/base/AppConfig.h"
#include "core/database/DatabaseMessages.h"
#include "core/database/DbText.h"

namespace {

// The ten settings columns in column order, as the record gives them.
SqlParams ConfigParams(const CAppConfig& config) {
    return {NumberParam(config.DBVersion),
            NumberParam(config.AddPicWaterMark ? 1 : 0),
            TextParam(config.WaterMarkString),
            TextParam(config.fontPicWaterMark),
            NumberParam(config.colorWaterMark.Red()),
            NumberParam(config.colorWaterMark.Green()),
            NumberParam(config.colorWaterMark.Blue()),
            NumberParam(config.WaterMarkSize),
            TextParam(config.WaterMarkImage),
            NumberParam(config.BackupPeriod)};
}

} // namespace

// Returns 0 when the row is inserted, and -1 for a null record (no message) or a failed statement
// (after a message); nothing here checks whether a settings row already exists.
int CPatientDB::InsertAppConfig(const CAppConfig* config) {
    if (!config)
        return -1;
    const std::string sql =
        "INSERT INTO AppConfigure(DBVersion, AddPicWaterMark, WaterMarkString, fontPicWaterMark,"
        "     \t\tcolorWaterMark_R, colorWaterMark_G, colorWaterMark_B, WaterMarkSize, "
        "WaterMarkImage, BackupPeriod) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?);\n";
    // ConfigParams binds the ten values in the order of the column list above.
    if (!Exec(sql, ConfigParams(*config))) {
        ReportFailure(DbMsg::kInsertConfig);
        return -1;
    }
    return 0;
}

int CPatientDB::LoadAppConfig(CAppConfig* config) {
    if (!config)
        return -1;
    // GLOB '*' matches any text, so only rows whose DBVersion is NULL are left out of the count
    // and the read.
    if (!GetTable("SELECT * FROM AppConfigure WHERE DBVersion GLOB '*'")) {
        ReportFailure(DbMsg::kSearchConfig);
        return -1;
    }
    const int rows = GetRowCount();
    if (rows == 1) {
        // Column 0 is not read; columns 1 to 10 are the settings columns in the order ConfigParams
        // binds them.
        config->DBVersion = CellInt(GetValue(0, 1));
        config->AddPicWaterMark = CellInt(GetValue(0, 2)) != 0;
        config->WaterMarkString = CellText(GetValue(0, 3));
        config->fontPicWaterMark = CellText(GetValue(0, 4));
        // The colour is stored as three numbers and put back together from columns 5, 6 and 7.
        config->colorWaterMark =
            CColorRef::FromRgb(CellInt(GetValue(0, 5)), CellInt(GetValue(0, 6)), CellInt(GetValue(0, 7)));
        config->WaterMarkSize = CellInt(GetValue(0, 8));
        config->WaterMarkImage = CellText(GetValue(0, 9));
        config->BackupPeriod = CellInt(GetValue(0, 10));
    }
    FreeTable();
    // Several rows report 0 like no row, and the record is left as it was in both cases; only
    // exactly one row gives 1.
    return rows > 1 ? 0 : rows;
}

int CPatientDB::UpdateAppConfig(const CAppConfig* config) {
    if (!config)
        return -1;
    // No condition: the table holds the one settings row.
    const std::string sql = "UPDATE AppConfigure set DBVersion=?,AddPicWaterMark=?,WaterMarkString=?,"
                            "fontPicWaterMark=?,colorWaterMark_R=?,colorWaterMark_G=?,colorWaterMark_B=?,"
                            "WaterMarkSize=?,WaterMarkImage=?,BackupPeriod=?";
    // Without a WHERE clause every row gets these values, so several settings rows would all end
    // up equal.
    if (!Exec(sql, ConfigParams(*config))) {
        ReportFailure(DbMsg::kUpdateConfig);
        return -1;
    }
    return 0;
}
