// The installed settings record and the folder getters.
#include "core/base/AppPaths.h"

#include "core/base/DataNames.h"
#include "core/platform/Folders.h"

namespace {

// Both pointers belong to whoever called InstallAppRecords, and both are null until that call.
struct installed_records {
    CAppConfig* config = nullptr;
    QString* workPath = nullptr;
};

installed_records& Installed() {
    static installed_records records;
    return records;
}

} // namespace

void InstallAppRecords(CAppConfig* config, QString* workPath) {
    Installed() = {config, workPath};
}

CAppConfig& AppConfigRecord() {
    // Until a record is installed, or after null is installed, every read and write goes to this
    // one shared empty record. Anything written to it is not seen after a real record is
    // installed.
    static CAppConfig empty;
    return Installed().config ? *Installed().config : empty;
}

QString& AppWorkPathRecord() {
    static QString empty;
    return Installed().workPath ? *Installed().workPath : empty;
}

QString GetConfigRoot() {
    return ConfigRootFolder();
}

QString GetLoginFolder() {
    // For example, a root of "/x" gives "/x/User", and GetNetUserIniPath then gives
    // "/x/User/NetUser.ini".
    return GetConfigRoot() + QStringLiteral("/User");
}

QString GetNetUserIniPath() {
    return GetLoginFolder() + QStringLiteral("/NetUser.ini");
}

QString GetTempFolder() {
    return GetLoginFolder() + QStringLiteral("/temp");
}

QString GetTempHeadImagePath() {
    return GetTempFolder() + QStringLiteral("/head.bmp");
}

QString GetUserConfigPath(const QString& userName) {
    // userName is inserted as given; nothing here checks that it is a single folder level.
    return GetLoginFolder() + QLatin1Char('/') + userName + QStringLiteral("/config.ini");
}

QString GetCurrentUserFolder(const CAppConfig& config) {
    return GetLoginFolder() + QLatin1Char('/') + config.usrName;
}

QString GetUserHeadImagePath(const CAppConfig& config) {
    return GetCurrentUserFolder(config) + QStringLiteral("/head.bmp");
}

QString GetUserDataFolder(const CAppConfig& config) {
    return config.PatientsDir;
}

QString GetPatientDbPath(const CAppConfig& config) {
    // No separator is added because PatientsDir is kept ending in "/". For example, "/d/" gives
    // "/d/patients.db", and an empty folder gives a bare "patients.db".
    return GetUserDataFolder(config) + QLatin1String(kPatientDbFileName);
}

QString GetMeasurementFolder(const CAppConfig& config) {
    return GetUserDataFolder(config) + QStringLiteral("measurement");
}

QString GetMeasurementDbPath(const CAppConfig& config) {
    return GetMeasurementFolder(config) + QStringLiteral("/measurements.db");
}

QString GetWorkPath(QString& workPath) {
    // "/" is appended at most once, and in the record itself, so "a/b" becomes "a/b/". An empty
    // path stays empty.
    if (!workPath.isEmpty() && !workPath.endsWith(QLatin1Char('/')))
        workPath += QLatin1Char('/');
    return workPath;
}
