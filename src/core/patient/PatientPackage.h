// Patient packages ("*.qmv") and progress packages ("*.qmr"): zip archives of a one-line JSON file
// "config.conf" beside a copy of the patient's or the progress's folder, all below the top folder
// "temp". This file holds the format's names and widths, the building of "config.conf" and the
// two exports; the import is in PackageImport.h.
#pragma once

#include "core/base/ZipHelper.h"

#include <json/value.h>

#include <QString>
#include <QStringList>

class CPatient;
class CPatientProcess;

// The most entries a package may hold: far more files than one patient has.
inline constexpr uint64_t kMaxPackageEntries = 20000;

// While it lives, the zipping and unzipping of package exports and imports report to `progress`
// (a progress window with a cancel button); a cancel ends them without a message.
class CPackageProgressScope {
public:
    explicit CPackageProgressScope(CZipHelper::Progress progress);
    ~CPackageProgressScope();
    CPackageProgressScope(const CPackageProgressScope&) = delete;
    CPackageProgressScope& operator=(const CPackageProgressScope&) = delete;

private:
    CZipHelper::Progress m_previous;
};
// The handler of the innermost scope, empty outside any.
CZipHelper::Progress PackageProgress();

// The package's top folder and configuration file.
inline constexpr char kPackageTopFolder[] = "temp";
inline constexpr char kPackageConfigName[] = "config.conf";
// "type" of the two kinds.
inline constexpr int kPackageTypeProgress = 0;
inline constexpr int kPackageTypePatient = 1;

// The work folder of exports and imports: the user data folder followed by "temp".
QString PackageWorkFolder();
// True when a stored patient has the work folder's name (an older data folder may hold one): the
// folder is then that patient's and is never emptied.
bool WorkFolderHoldsPatient(const QString& work);

// Empties the work folder away when an export or import ends, whatever its outcome: the extracted
// or copied files served only that one step.
class CPackageWorkFolderCleanup {
public:
    CPackageWorkFolderCleanup() = default;
    ~CPackageWorkFolderCleanup();
    CPackageWorkFolderCleanup(const CPackageWorkFolderCleanup&) = delete;
    CPackageWorkFolderCleanup& operator=(const CPackageWorkFolderCleanup&) = delete;
};

// The "config.conf" object of a patient package; "PatientAge" is computed from the birthday for
// `currentYear`, whatever age is stored.
Json::Value BuildPatientPackageConfig(const CPatient& patient, int currentYear);
// The "config.conf" object of a progress package.
Json::Value BuildProgressPackageConfig(const QString& patientName, const CPatientProcess& process);
// The file's bytes: the compact one-line JSON, UTF-8 unescaped, followed by CR LF.
QByteArray WritePackageConfig(const Json::Value& config);
// Installations read each text into a buffer of fixed size: the first value (in key order, then
// the progresses in order) that does not fit its width as UTF-8 with its terminating zero, or
// an empty text when every value fits.
QString FindOverlongPackageText(const Json::Value& config);

// The names of the patient's progresses whose folder is missing, once each, in their order.
QStringList MissingProgressFolders(const CPatient& patient);

// Writes a package of the patient (its record and the whole content of its folder) to
// `packagePath`, through the work folder. Its configuration names only the files the package
// carries. Shows "Export success" and returns true when the package was written; when progress
// folders or listed files were missing, the message names them instead. Otherwise shows why and
// keeps an earlier file at that path.
bool ExportPatientPackage(const CPatient& patient, const QString& packagePath);
// Writes a package of the patient's first progress named `progressName` with the whole content of
// that progress folder; its configuration names that record's files only when they are there.
// False without a message when the patient has no such progress; shows why on any other failure;
// on success a message only to name the record's files that were missing.
bool ExportProgressPackage(const CPatient& patient, const QString& progressName, const QString& packagePath);
