// Export of patient and progress packages: "config.conf" and a copy of the folder are put together
// in the work folder, which is then zipped into the chosen file.
#include "core/patient/PatientPackage.h"

#include "core/base/AppPaths.h"
#include "core/base/DataNames.h"
#include "core/base/Lang.h"
#include "core/base/ZipHelper.h"
#include "core/database/Patient.h"
#include "core/database/PatientDB.h"
#include "core/patient/PackageMessages.h"
#include "core/platform/FileHelpers.h"

#include <json/writer.h>

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cstring>
#include <iterator>
#include <memory>
#include <sstream>
#include <utility>

namespace {

CZipHelper::Progress g_packageProgress; // user-interface thread only

// Buffer sizes of the texts, terminating zero included.
struct CTextWidth {
    const char* key;
    int bytes;
};
constexpr CTextWidth kPatientWidths[] = {
    {"PatientName", 64}, {"PatientBirthday", 64}, {"PatientAge", 64},    {"PatientGender", 4},
    {"PatientDate", 32}, {"PatientDoctor", 32},   {"PatientClinic", 32},
};
constexpr CTextWidth kProcessWidths[] = {
    {"ProcessName", 32},
    {"ImagePath", 128},
    {"PtPath", 128},
    {"DoctorName", 32},
};

Json::Value Text(const QString& text) {
    return Json::Value(text.toStdString());
}

// The record's path of a file relative to the patient folder; the format keeps Windows
// separators inside the JSON.
Json::Value RelativeFile(const CPatientProcess& process, const QString& fileName) {
    return Text(process.ProcessName + QLatin1Char('\\') + fileName);
}

QString FindOverlong(const Json::Value& object, const CTextWidth* widths, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const Json::Value* value = object.find(widths[i].key, widths[i].key + std::strlen(widths[i].key));
        if (value && value->isString() && value->asString().size() + 1 > static_cast<size_t>(widths[i].bytes))
            return QString::fromStdString(value->asString());
    }
    return {};
}

bool WriteConfigFile(const QString& path, const Json::Value& config) {
    QSaveFile file(path);
    const QByteArray bytes = WritePackageConfig(config);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && CommitSaveFile(file);
}

// Deletes and recreates the work folder; false after CreateFolder's message, or after ours when
// something of an earlier use could not be removed or the folder is a stored patient's.
bool ResetWorkFolder(const QString& work) {
    const QString data = GetUserDataFolder();
    if (data.isEmpty() || WorkFolderHoldsPatient(work)) {
        ShowPackageMessage(PackageMsg::kExportFailed);
        return false;
    }
    DeleteFolder(work, data);
    if (QFileInfo::exists(work) && !QFileInfo(work).isDir())
        DeleteFileChecked(work);
    if (!CreateFolder(work))
        return false;
    if (!QDir(work).isEmpty()) {
        ShowPackageMessage(PackageMsg::kExportFailed);
        return false;
    }
    return true;
}

bool ZipWorkFolder(const QString& work, const QString& packagePath) {
    CZipHelper zip;
    zip.SetProgress(PackageProgress());
    if (zip.ZipFolder(work, packagePath))
        return true;
    if (zip.LastError() != CZipError::Cancelled)
        ShowPackageMessage(PackageMsg::kExportFailed);
    return false;
}

// True when the copy in `folder` holds the file as the import will look for it: a plain file
// directly in the progress folder.
bool Carries(const QString& folder, const QString& progressName, const QString& fileName) {
    const QFileInfo file(folder + QLatin1Char('/') + progressName + QLatin1Char('/') + fileName);
    return IsOneFolderLevel(fileName) && file.isFile() && !file.isSymLink();
}

// Clears the names of the files the record lists that the copy in `folder` lacks, so that the
// package lists only what it carries (the import refuses a package naming a file it lacks).
// Returns them as "<progress>/<file>".
QStringList DropFilesNotCarried(CPatientProcess& process, const QString& folder) {
    QStringList dropped;
    for (QString* name : {&process.ImagePath, &process.PtPath}) {
        if (name->isEmpty() || Carries(folder, process.ProcessName, *name))
            continue;
        dropped << process.ProcessName + QLatin1Char('/') + *name;
        name->clear();
    }
    return dropped;
}

// "Export success" alone when everything went in; otherwise a warning naming what was left out:
// the missing files, or the missing progress folders when nothing else is missing.
// A message naming every one of a long list would stand taller than the screen: the first names
// stand for the rest.
QString ListedInMessage(const QStringList& names) {
    constexpr qsizetype kMaxNamed = 10;
    const QString separator = QStringLiteral(", ");
    if (names.size() <= kMaxNamed)
        return names.join(separator);
    return names.first(kMaxNamed).join(separator) +
           LangFormatStr(PackageMsg::kAndMore, QString::number(names.size() - kMaxNamed));
}

void ReportExported(const QStringList& missingFolders, const QStringList& missingFiles) {
    for (const QString& file : missingFiles) {
        if (!missingFolders.contains(file.section(QLatin1Char('/'), 0, 0))) {
            ShowPackageMessage(PackageMsg::kExportWithoutFiles, ListedInMessage(missingFiles));
            return;
        }
    }
    if (missingFolders.isEmpty())
        LangNotice(PackageMsg::kExportSuccess);
    else
        ShowPackageMessage(PackageMsg::kExportWithoutFolders, ListedInMessage(missingFolders));
}

bool RefuseOverlong(const Json::Value& config) {
    const QString text = FindOverlongPackageText(config);
    if (text.isEmpty())
        return false;
    ShowPackageMessage(PackageMsg::kTextTooLong, text);
    return true;
}

} // namespace

void ShowPackageMessage(const CPackageMessage& message) {
    LangMessageBox(message);
}

void ShowPackageMessage(const CPackageMessage& message, const QString& arg) {
    LangMessageBoxStr(message, arg);
}

CPackageProgressScope::CPackageProgressScope(CZipHelper::Progress progress)
    : m_previous(std::exchange(g_packageProgress, std::move(progress))) {}

CPackageProgressScope::~CPackageProgressScope() {
    g_packageProgress = std::move(m_previous);
}

CZipHelper::Progress PackageProgress() {
    return g_packageProgress;
}

bool WorkFolderHoldsPatient(const QString& work) {
    const QString dbPath = GetPatientDbPath();
    if (!QFileInfo::exists(dbPath))
        return false;
    CPatientDB db;
    std::vector<CPatient> found;
    // A database that cannot say counts as holding one: the folder is kept.
    if (db.OpenPatientDB(dbPath) != 0 || db.FindPatientsByName(QFileInfo(work).fileName(), &found) < 0)
        return true;
    return !found.empty();
}

QString PackageWorkFolder() {
    return GetUserDataFolder() + QLatin1String(kPackageTopFolder);
}

CPackageWorkFolderCleanup::~CPackageWorkFolderCleanup() {
    const QString data = GetUserDataFolder();
    const QString work = PackageWorkFolder();
    // An older data folder may hold a patient of that name: its folder is never emptied.
    if (!data.isEmpty() && QFileInfo(work).isDir() && !QFileInfo(work).isSymLink() &&
        !WorkFolderHoldsPatient(work))
        DeleteFolder(work, data);
}

Json::Value BuildPatientPackageConfig(const CPatient& patient, int currentYear) {
    Json::Value config(Json::objectValue);
    config["type"] = kPackageTypePatient;
    config["PatientName"] = Text(patient.PatientName);
    config["PatientBirthday"] = Text(patient.PatientBirthday);
    config["PatientAge"] = Text(CPatient::GetAgeFromBirthday(patient.PatientBirthday, currentYear));
    config["PatientGender"] = Text(patient.PatientGender);
    config["PatientDate"] = Text(patient.PatientDate);
    config["PatientDoctor"] = Text(patient.PatientDoctor);
    config["PatientClinic"] = Text(patient.PatientClinic);
    for (const CPatientProcess& process : patient.Processes) {
        Json::Value item(Json::objectValue);
        item["ProcessName"] = Text(process.ProcessName);
        item["ImagePath"] = RelativeFile(process, process.ImagePath);
        item["PtPath"] = RelativeFile(process, process.PtPath);
        item["DoctorName"] = Text(process.DoctorName);
        item["ProcessType"] = process.ProcessType;
        config["process"].append(item);
    }
    return config;
}

Json::Value BuildProgressPackageConfig(const QString& patientName, const CPatientProcess& process) {
    Json::Value config(Json::objectValue);
    config["type"] = kPackageTypeProgress;
    config["PatientName"] = Text(patientName);
    config["ProcessName"] = Text(process.ProcessName);
    config["ImagePath"] = Text(process.ImagePath);
    config["PtPath"] = Text(process.PtPath);
    config["DoctorName"] = Text(process.DoctorName);
    config["ProcessType"] = process.ProcessType;
    return config;
}

QByteArray WritePackageConfig(const Json::Value& config) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    std::ostringstream out;
    const std::unique_ptr<Json::StreamWriter> writer(builder.newStreamWriter());
    writer->write(config, &out);
    return QByteArray::fromStdString(out.str()) + "\r\n";
}

QString FindOverlongPackageText(const Json::Value& config) {
    if (!config.isObject())
        return {};
    if (config["type"] != kPackageTypePatient) {
        const QString text = FindOverlong(config, kPatientWidths, 1); // "PatientName"
        return text.isEmpty() ? FindOverlong(config, kProcessWidths, std::size(kProcessWidths)) : text;
    }
    QString text = FindOverlong(config, kPatientWidths, std::size(kPatientWidths));
    for (const Json::Value& item : config["process"]) {
        if (!text.isEmpty())
            break;
        text = FindOverlong(item, kProcessWidths, std::size(kProcessWidths));
    }
    return text;
}

QStringList MissingProgressFolders(const CPatient& patient) {
    QStringList missing;
    const QString patientDir = patient.GetPatientDir();
    for (const CPatientProcess& process : patient.Processes)
        if (!missing.contains(process.ProcessName) &&
            !QFileInfo(patientDir + QLatin1Char('/') + process.ProcessName).isDir())
            missing << process.ProcessName;
    return missing;
}

bool ExportPatientPackage(const CPatient& patient, const QString& packagePath) {
    const CPackageWorkFolderCleanup cleanup;
    const int year = QDate::currentDate().year();
    if (RefuseOverlong(BuildPatientPackageConfig(patient, year)))
        return false;
    const QString work = PackageWorkFolder();
    if (!ResetWorkFolder(work))
        return false;
    // The copy comes first, so that a stray "config.conf" in the patient folder cannot replace ours,
    // and so that the configuration can list what the copy holds.
    const QString patientDir = patient.GetPatientDir();
    bool written = !QFileInfo(patientDir).isDir() || CopyFolder(patientDir, work);
    CPatient carried = patient;
    QStringList missingFiles;
    for (CPatientProcess& process : carried.Processes)
        missingFiles << DropFilesNotCarried(process, work);
    written = written && WriteConfigFile(work + QLatin1Char('/') + QLatin1String(kPackageConfigName),
                                         BuildPatientPackageConfig(carried, year));
    if (!written) {
        ShowPackageMessage(PackageMsg::kExportFailed);
        return false;
    }
    if (!ZipWorkFolder(work, packagePath))
        return false;
    ReportExported(MissingProgressFolders(patient), missingFiles);
    return true;
}

bool ExportProgressPackage(const CPatient& patient, const QString& progressName, const QString& packagePath) {
    const CPackageWorkFolderCleanup cleanup;
    const CPatientProcess* process = nullptr;
    for (const CPatientProcess& candidate : patient.Processes) {
        if (candidate.ProcessName == progressName) {
            process = &candidate;
            break;
        }
    }
    if (!process)
        return false;
    const Json::Value config = BuildProgressPackageConfig(patient.PatientName, *process);
    if (RefuseOverlong(config))
        return false;
    const QString work = PackageWorkFolder();
    if (!ResetWorkFolder(work))
        return false;
    // Every record sharing the progress name travels with its files: the whole folder is copied.
    const QString progressDir = patient.GetPatientDir() + QLatin1Char('/') + progressName;
    const QString copyDir = work + QLatin1Char('/') + progressName;
    const bool copied =
        QFileInfo(progressDir).isDir() ? CopyFolder(progressDir, copyDir) : CreateFolder(copyDir);
    CPatientProcess carried = *process;
    const QStringList missingFiles = DropFilesNotCarried(carried, work);
    if (!copied || !WriteConfigFile(work + QLatin1Char('/') + QLatin1String(kPackageConfigName),
                                    BuildProgressPackageConfig(patient.PatientName, carried))) {
        ShowPackageMessage(PackageMsg::kExportFailed);
        return false;
    }
    if (!ZipWorkFolder(work, packagePath))
        return false;
    if (!missingFiles.isEmpty())
        ShowPackageMessage(PackageMsg::kExportWithoutFiles, missingFiles.join(QStringLiteral(", ")));
    return true;
}
