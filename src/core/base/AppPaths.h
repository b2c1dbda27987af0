// The settings record of the running program and the folders composed from it. The application
// object installs its record and work path here at start-up and keeps them current at sign-in and
// when the data folder changes; every path is composed from the values of the moment.
#pragma once

#include "core/base/AppConfig.h"

#include <QString>

// Makes these the records that the rest of the core reads; null puts back an empty record.
void InstallAppRecords(CAppConfig* config, QString* workPath);
// The settings record (sign-in values of the user configuration file and the patient database's
// settings row), and the work path as set.
CAppConfig& AppConfigRecord();
QString& AppWorkPathRecord();

// The file in the user data folder that the program holding the folder keeps locked.
inline constexpr char kDataFolderLockName[] = ".zevra-data.lock";

QString GetConfigRoot();
QString GetLoginFolder();
QString GetNetUserIniPath();
QString GetTempFolder();
QString GetTempHeadImagePath();
QString GetUserConfigPath(const QString& userName);
// The folders that depend on a settings record: the installed one unless another is given.
QString GetCurrentUserFolder(const CAppConfig& config = AppConfigRecord());
QString GetUserHeadImagePath(const CAppConfig& config = AppConfigRecord());
QString GetUserDataFolder(const CAppConfig& config = AppConfigRecord());
QString GetPatientDbPath(const CAppConfig& config = AppConfigRecord());
QString GetMeasurementFolder(const CAppConfig& config = AppConfigRecord());
QString GetMeasurementDbPath(const CAppConfig& config = AppConfigRecord());
// Keeps the work path ending in "/" (in the record itself) and returns it.
QString GetWorkPath(QString& workPath = AppWorkPathRecord());
