// Package import: unpack and check in the work folder, settle name clashes, then insert the rows
// and move the files as one journalled change, whose commit is the database's.
#include "core/patient/PackageImport.h"

#include "core/base/AppPaths.h"
#include "core/base/ZipHelper.h"
#include "core/database/DatabaseMessages.h"
#include "core/database/PatientDB.h"
#include "core/patient/JournaledChange.h"
#include "core/patient/PackageConfig.h"
#include "core/patient/PackageMessages.h"
#include "core/patient/PatientPackage.h"
#include "core/platform/FileHelpers.h"
#include "core/platform/Messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

bool IsFolder(const QFileInfo& info) {
    return info.isDir() && !info.isSymLink();
}

QFileInfoList Entries(const QString& folder) {
    return QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Name);
}

// Unpacks the package into a fresh work folder and reads its configuration file. The package
// must hold one top folder "temp" (any case) with "config.conf" directly in it; `packageFolder`
// receives that folder. False after the message.
bool OpenPackage(const QString& packagePath, QString& packageFolder, QByteArray& config) {
    const QString data = GetUserDataFolder();
    const QString work = PackageWorkFolder();
    if (data.isEmpty() || WorkFolderHoldsPatient(work)) {
        ShowPackageMessage(PackageMsg::kImportFileError);
        return false;
    }
    DeleteFolder(work, data);
    if (QFileInfo(work).isSymLink() || QFileInfo(work).isFile())
        DeleteFileChecked(work);
    if (!CreateFolder(work))
        return false;
    if (!QDir(work).isEmpty()) {
        ShowPackageMessage(PackageMsg::kPlaceFilesFailed, work);
        return false;
    }
    CZipHelper zip;
    zip.SetEntryLimit(kMaxPackageEntries);
    zip.SetProgress(PackageProgress());
    if (!zip.UnzipToFolder(packagePath, work)) {
        // Too many entries, or more bytes than any patient holds.
        if (zip.LastError() == CZipError::TooLarge)
            ShowPackageMessage(PackageMsg::kImportTooLarge);
        else if (zip.LastError() != CZipError::Cancelled)
            ShowPackageMessage(PackageMsg::kImportFileError);
        return false;
    }
    QString top;
    for (const QFileInfo& entry : Entries(work)) {
        const bool isTop = IsFolder(entry) && entry.fileName().compare(QLatin1String(kPackageTopFolder),
                                                                       Qt::CaseInsensitive) == 0;
        if (!isTop || !top.isEmpty()) {
            ShowPackageMessage(
                PackageMsg::kImportFileError); // something outside the package's one top folder
            return false;
        }
        top = entry.filePath();
    }
    const QFileInfo configInfo(top + QLatin1Char('/') + QLatin1String(kPackageConfigName));
    if (top.isEmpty() || !configInfo.isFile() || configInfo.isSymLink()) {
        ShowPackageMessage(PackageMsg::kNoConfigFile);
        return false;
    }
    QFile file(configInfo.filePath());
    if (configInfo.size() > kMaxPackageConfigBytes || !file.open(QIODevice::ReadOnly)) {
        ShowPackageMessage(PackageMsg::kImportFileError);
        return false;
    }
    config = file.readAll();
    packageFolder = top;
    return true;
}

bool CheckParsed(CPackageConfigError error) {
    if (error == CPackageConfigError::NotJson)
        ShowPackageMessage(PackageMsg::kImportFileError);
    else if (error == CPackageConfigError::BadContent)
        ShowPackageMessage(PackageMsg::kConfigError);
    return error == CPackageConfigError::None;
}

// A package whose configuration names a picture or point file it does not carry is damaged: its
// rows would name missing files.
bool CarriesListedFiles(const QString& packageFolder, const std::vector<CPatientProcess>& processes) {
    for (const CPatientProcess& process : processes) {
        for (const QString& name : {process.ImagePath, process.PtPath}) {
            const QFileInfo file(packageFolder + QLatin1Char('/') + process.ProcessName + QLatin1Char('/') +
                                 name);
            if (!name.isEmpty() && (!file.isFile() || file.isSymLink())) {
                ShowPackageMessage(PackageMsg::kImportFileError);
                return false;
            }
        }
    }
    return true;
}

// Rows of one progress stand for one record when they name the same image: the progress holds one
// row per image.
bool SameRecord(const CPatientProcess& a, const CPatientProcess& b) {
    return a.ProcessName == b.ProcessName && a.ImagePath == b.ImagePath;
}

bool NamesFile(const CPatientProcess& row, const QString& file) {
    return !file.isEmpty() && (row.ImagePath == file || row.PtPath == file);
}

// A package listing one record twice gets it once (with the first point file either names):
// two rows of one file would each delete the other's files.
void TakeEachRecordOnce(std::vector<CPatientProcess>& processes) {
    std::vector<CPatientProcess> once;
    QHash<QString, size_t> taken; // "<progress>/<image>"
    for (const CPatientProcess& process : processes) {
        const QString key = process.ProcessName + QLatin1Char('/') + process.ImagePath;
        const auto found = taken.constFind(key);
        if (found == taken.constEnd()) {
            taken.insert(key, once.size());
            once.push_back(process);
        } else if (once[found.value()].PtPath.isEmpty()) {
            once[found.value()].PtPath = process.PtPath;
        }
    }
    processes = std::move(once);
}

// False when two of `rows` would name one file of their progress folder, deleting either of them
// deleting the other's file, unless the stored rows they keep or rewrite already both named it.
// `origins[i]`: the index in `stored` of the row that `rows[i]` keeps or rewrites, -1 for a new one.
bool NamesEachFileOnce(const std::vector<CPatientProcess>& rows, const std::vector<int>& origins,
                       const std::vector<CPatientProcess>& stored) {
    QHash<QString, size_t> firstHolder; // "<progress>/<file>"
    for (size_t i = 0; i < rows.size(); ++i) {
        for (const QString& file : {rows[i].ImagePath, rows[i].PtPath}) {
            if (file.isEmpty())
                continue;
            const QString key = rows[i].ProcessName + QLatin1Char('/') + file;
            const auto found = firstHolder.constFind(key);
            if (found == firstHolder.constEnd()) {
                firstHolder.insert(key, i);
                continue;
            }
            const size_t first = found.value();
            const bool sharedBefore = first == i || (origins[first] >= 0 && origins[i] >= 0 &&
                                                     NamesFile(stored[origins[first]], file) &&
                                                     NamesFile(stored[origins[i]], file));
            if (!sharedBefore)
                return false;
        }
    }
    return true;
}

bool RefuseSharedFiles(const std::vector<CPatientProcess>& rows, const std::vector<int>& origins,
                       const std::vector<CPatientProcess>& stored) {
    if (NamesEachFileOnce(rows, origins, stored))
        return false;
    ShowPackageMessage(PackageMsg::kImportFileError);
    return true;
}

bool MoveOrReport(CJournaledChange& change, const QString& source, const QString& target) {
    if (change.Move(source, target))
        return true;
    ShowPackageMessage(PackageMsg::kPlaceFilesFailed, change.FailedPath());
    return false;
}

// Starts the change that places an import into `target` inside the database's transaction: the
// staging folder for replaced files lies in the data folder, never in the work folder, which
// the next export empties. `made`: the folder the import makes, when it is missing.
bool BeginImport(CJournaledChange& change, CPatientDB& db, const CDbMessage& failure, const QString& target,
                 const QString& made) {
    if (!change.IsValid()) {
        ShowPackageMessage(PackageMsg::kPlaceFilesFailed, GetUserDataFolder());
        return false;
    }
    if (!change.BeginTransaction(db)) {
        db.ReportFailure(failure);
        return false;
    }
    if (!change.Begin(QStringLiteral("import"), target, PackageWorkFolder(), made)) {
        ShowPackageMessage(PackageMsg::kPlaceFilesFailed, change.Staging());
        return false;
    }
    return true;
}

QString ImportStagingPrefix() {
    return GetUserDataFolder() + QLatin1String(kImportStagingPrefix);
}

// Without a way to ask, a clash is given up.
import_confirm_answer Ask(const ImportConfirmStep& confirm, int kind, const CPatient& record,
                          const QString& takenName) {
    return confirm ? confirm(kind, record, takenName) : import_confirm_answer{};
}

// A folder made for an import; removed again, when still empty, unless the import keeps it.
class CMadeFolder {
public:
    CMadeFolder() = default;
    ~CMadeFolder() {
        if (m_made)
            QDir().rmdir(m_folder);
    }
    CMadeFolder(const CMadeFolder&) = delete;
    CMadeFolder& operator=(const CMadeFolder&) = delete;

    // CreateFolder's result (and message).
    bool Make(const QString& folder) {
        m_folder = folder;
        m_made = !QFileInfo(folder).isDir();
        if (CreateFolder(folder))
            return true;
        m_made = false;
        return false;
    }
    void Keep() { m_made = false; }

private:
    QString m_folder;
    bool m_made = false;
};

} // namespace

QString ImportRenameSuffix(const QDateTime& when) {
    return when.toString(QStringLiteral("-yyyy-MM-dd-HHmmss"));
}

bool ResolveImportChoice(int kind, const CPatient& record, const QString& takenName, int choice,
                         const QString& typedName, const QDateTime& now, import_confirm_answer& answer) {
    answer = import_confirm_answer{};
    answer.choice = choice;
    if (choice == kImportAutoRename) {
        const QString suffix = ImportRenameSuffix(now);
        answer.newName = kind == kImportKindProgress ? takenName + suffix : suffix;
    } else if (choice == kImportRename) {
        answer.newName = typedName;
        const bool usable =
            kind == kImportKindProgress ? IsSafeProgressName(typedName) : IsSafePatientName(typedName);
        if (!usable) {
            ShowPackageMessage(PackageMsg::kInputName);
            return false;
        }
    } else {
        return true;
    }
    if (kind == kImportKindProgress) {
        for (const CPatientProcess& process : record.Processes) {
            if (process.ProcessName == answer.newName) {
                ShowPackageMessage(PackageMsg::kProcessExists);
                return false;
            }
        }
        return true;
    }
    CPatientDB db;
    std::vector<CPatient> found;
    if (db.OpenPatientDB(GetPatientDbPath()) != 0 || db.FindPatientsByName(answer.newName, &found) < 0)
        return false; // reported by the database class
    if (!found.empty()) {
        ShowPackageMessage(PackageMsg::kPatientExists, takenName);
        return false;
    }
    return true;
}

bool ImportPatientProgress(CPatient& openPatient, const QString& packagePath,
                           const ImportConfirmStep& confirm, const std::function<bool()>& beforeCover) {
    const CPackageWorkFolderCleanup cleanup;
    QString packageFolder;
    QByteArray configBytes;
    if (!OpenPackage(packagePath, packageFolder, configBytes))
        return false;
    CPatientProcess process;
    QString exportedFrom; // the progress always goes to the open patient
    if (!CheckParsed(ParseProgressPackageConfig(configBytes, process, exportedFrom)) ||
        !CarriesListedFiles(packageFolder, {process}))
        return false;
    const QString source = packageFolder + QLatin1Char('/') + process.ProcessName;

    // Cover puts the package's progress in place of the stored one of that name: the row of the
    // same image keeps its ProcessIndex (there is a new row when none has it), the other rows stay,
    // and the folder takes the package's files.
    auto covered = openPatient.Processes.end();
    for (auto existing = openPatient.Processes.begin(); existing != openPatient.Processes.end(); ++existing) {
        if (existing->ProcessName != process.ProcessName)
            continue;
        const import_confirm_answer answer =
            Ask(confirm, kImportKindProgress, openPatient, process.ProcessName);
        if (answer.choice == kImportCover) {
            covered = std::find_if(existing, openPatient.Processes.end(),
                                   [&](const CPatientProcess& row) { return SameRecord(row, process); });
            break;
        }
        if (answer.choice != kImportAutoRename && answer.choice != kImportRename)
            return false;
        if (!IsSafeProgressName(answer.newName)) {
            ShowPackageMessage(PackageMsg::kInputName);
            return false;
        }
        ShowMessage(answer.newName);
        process.ProcessName = answer.newName;
        break;
    }
    // A view of the covered progress would write its landmarks back over the package's.
    if (covered != openPatient.Processes.end() && beforeCover && !beforeCover())
        return false;

    // A progress without files may travel without its folder.
    const QFileInfo sourceInfo(source);
    if (!IsFolder(sourceInfo) && (sourceInfo.exists() || !CreatePrivateFolderTree(source))) {
        ShowPackageMessage(PackageMsg::kImportFileError);
        return false;
    }
    const bool cover = covered != openPatient.Processes.end();
    if (cover) {
        process.PatientID = covered->PatientID;
        process.ProcessIndex = covered->ProcessIndex;
    }
    std::vector<CPatientProcess> rows = openPatient.Processes;
    std::vector<int> origins(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        origins[i] = int(i);
    if (cover) {
        rows[covered - openPatient.Processes.begin()] = process;
    } else {
        rows.push_back(process);
        origins.push_back(-1);
    }
    if (RefuseSharedFiles(rows, origins, openPatient.Processes))
        return false;

    const QString patientDir = openPatient.GetPatientDir();
    CPatientDB db;
    if (db.OpenPatientDB(openPatient.DbPath) != 0)
        return false;
    CMadeFolder madeFolder;
    CJournaledChange change(ImportStagingPrefix());
    if (!BeginImport(change, db, DbMsg::kInsertProcess, patientDir,
                     QFileInfo(patientDir).isDir() ? QString() : patientDir) ||
        !madeFolder.Make(patientDir) ||
        (cover ? db.UpdateProcessRecord(&process) != 1
               : db.InsertProcess(openPatient.PatientID, &process) != 0) ||
        !MoveOrReport(change, source, patientDir + QLatin1Char('/') + process.ProcessName))
        return false;
    if (!change.Commit()) {
        db.ReportFailure(DbMsg::kInsertProcess);
        return false;
    }
    madeFolder.Keep();
    process.PatientName = openPatient.PatientName;
    if (cover)
        *covered = process;
    else
        openPatient.Processes.push_back(process);
    return true;
}

bool ImportPatient(const QString& packagePath, const ImportConfirmStep& confirm, CPatient& imported,
                   const std::function<bool()>& checked) {
    const CPackageWorkFolderCleanup cleanup;
    QString packageFolder;
    QByteArray configBytes;
    if (!OpenPackage(packagePath, packageFolder, configBytes))
        return false;
    CPatient record;
    if (!CheckParsed(ParsePatientPackageConfig(configBytes, record)) ||
        !CarriesListedFiles(packageFolder, record.Processes))
        return false;
    TakeEachRecordOnce(record.Processes);
    if (RefuseSharedFiles(record.Processes, std::vector<int>(record.Processes.size(), -1), {}))
        return false;
    record.PatientAge = CPatient::GetAgeFromBirthday(record.PatientBirthday);
    record.PatientDir.clear();
    record.LastTime.clear();
    // The caller's step may write the database itself (a view saved on closing): read it after.
    if (checked && !checked())
        return false;

    const QString dbPath = GetPatientDbPath();
    std::vector<CPatient> stored;
    std::vector<CPatientProcess> storedProcesses;
    {
        CPatientDB db;
        if (db.OpenPatientDB(dbPath) != 0 || db.FindPatientsByName(record.PatientName, &stored) < 0)
            return false;
        if (!stored.empty() && db.GetProcesses(stored.front().PatientID, &storedProcesses) < 0)
            return false;
    }

    // With a suffix the package's progresses join the stored patient of that name, each renamed.
    // Cover puts the package in place of the stored patient: its row and the rows of its
    // progresses that the package has keep their ids, its folder takes the package's files.
    QString suffix;
    bool cover = false;
    if (!stored.empty()) {
        const import_confirm_answer answer = Ask(confirm, kImportKindPatient, record, record.PatientName);
        if (answer.choice == kImportAutoRename) {
            suffix = answer.newName;
        } else if (answer.choice == kImportRename) {
            if (!IsSafePatientName(answer.newName)) {
                ShowPackageMessage(PackageMsg::kInputName);
                return false;
            }
            record.PatientName = answer.newName;
        } else if (answer.choice == kImportCover) {
            cover = true;
            // A package carries no change time: the stored one stays, so a cloud copy is no newer
            // than before.
            record.LastTime = stored.front().LastTime;
        } else {
            return false;
        }
    }
    // Folder names inside the package, and where each lands in the patient folder.
    QHash<QString, QString> targetNames;
    for (CPatientProcess& process : record.Processes) {
        const QString packaged = process.ProcessName;
        process.ProcessName += suffix;
        process.PatientName = record.PatientName;
        if (!IsSafeProgressName(process.ProcessName)) {
            ShowPackageMessage(PackageMsg::kConfigError);
            return false;
        }
        targetNames.insert(packaged, process.ProcessName);
    }
    // The record then holds the stored progresses first; of these, Cover rewrites the rows the
    // package has (the same progress and image), and the package's others are added.
    const bool joinsStored = !suffix.isEmpty() || cover;
    std::vector<bool> rewritten(joinsStored ? storedProcesses.size() : 0, false);
    std::vector<int> origins(record.Processes.size(), -1);
    const std::vector<CPatientProcess> storedBefore = storedProcesses;
    if (joinsStored) {
        record.PatientID = stored.front().PatientID;
        for (CPatientProcess& process : storedProcesses)
            process.PatientName = record.PatientName;
        std::vector<CPatientProcess> added;
        for (CPatientProcess& process : record.Processes) {
            size_t i = 0;
            while (cover && i < storedProcesses.size() &&
                   (rewritten[i] || !SameRecord(storedProcesses[i], process)))
                ++i;
            if (cover && i < storedProcesses.size()) {
                process.PatientID = record.PatientID;
                process.ProcessIndex = storedProcesses[i].ProcessIndex;
                storedProcesses[i] = process;
                rewritten[i] = true;
            } else {
                added.push_back(process);
            }
        }
        record.Processes = storedProcesses;
        record.Processes.insert(record.Processes.end(), added.begin(), added.end());
        origins.assign(record.Processes.size(), -1);
        for (size_t i = 0; i < storedProcesses.size(); ++i)
            origins[i] = int(i);
    }
    if (RefuseSharedFiles(record.Processes, origins, storedBefore))
        return false;

    const QString target = GetUserDataFolder() + record.PatientName;
    CPatientDB db;
    if (db.OpenPatientDB(dbPath) != 0)
        return false;
    CMadeFolder madeFolder;
    CJournaledChange change(ImportStagingPrefix());
    if (!BeginImport(change, db, DbMsg::kInsertPatient, target,
                     QFileInfo(target).isDir() ? QString() : target) ||
        !madeFolder.Make(target))
        return false;
    if (!joinsStored && db.InsertPatient(&record) != 0)
        return false;
    if (cover && db.UpdatePatient(&record) != 1)
        return false;
    for (size_t i = 0; joinsStored && i < record.Processes.size(); ++i) {
        const bool written = i < rewritten.size()
                                 ? !rewritten[i] || db.UpdateProcessRecord(&record.Processes[i]) == 1
                                 : db.InsertProcess(record.PatientID, &record.Processes[i]) == 0;
        if (!written)
            return false;
    }
    for (const QFileInfo& entry : Entries(packageFolder)) {
        if (entry.fileName() == QLatin1String(kPackageConfigName))
            continue;
        const QString name = targetNames.value(entry.fileName(), entry.fileName());
        if (!MoveOrReport(change, entry.filePath(), target + QLatin1Char('/') + name))
            return false;
    }
    if (!change.Commit()) {
        db.ReportFailure(DbMsg::kInsertPatient);
        return false;
    }
    madeFolder.Keep();
    record.DbPath = dbPath;
    imported = record;
    return true;
}
