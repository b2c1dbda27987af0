// Uploads and downloads of whole patients between the local data and the cloud service.
#include "core/patient/CloudPatientSync.h"

#include "core/base/AppPaths.h"
#include "core/base/DataNames.h"
#include "core/base/ImageFileCheck.h"
#include "core/base/Lang.h"
#include "core/cloud/CloudFile.h"
#include "core/cloud/CloudNames.h"
#include "core/database/DatabaseMessages.h"
#include "core/database/PatientDB.h"
#include "core/patient/JournaledChange.h"
#include "core/patient/PatientSearch.h"
#include "core/patient/ProgressFolderPass.h"
#include "core/platform/FileHelpers.h"
#include "core/platform/Format.h"
#include "core/platform/Messages.h"
#include "core/pointfile/PointFileReader.h"

#include <QFileInfo>

namespace {

// Without a current transfer watch nothing can stop a transfer, so this is false. Every loop below
// asks again before each step, so a stop takes effect at the next patient, progress or file.
bool TransferStopped() {
    CCloudTransferWatch* watch = CCloudTransferWatch::Current();
    return watch && watch->Stopped();
}

QString StoppedText() {
    return LangText(QString::fromUtf8("已取消。"), QStringLiteral("Cancelled."));
}

// Builds the heading of an upload error, naming the patient and the step that failed, with
// `reason` appended as it is. `reason` may be empty, as when the local progresses could not be
// read.
QString UploadFailed(const CPatient& patient, const QString& what, const QString& reason) {
    return FormatText(LangStr(QString::fromUtf8("上传患者“%s”失败（%s）："),
                              QStringLiteral("Upload of patient '%s' failed at '%s': ")),
                      {Arg(patient.PatientName), Arg(what)}) +
           reason;
}

// The download counterpart of UploadFailed. It takes the name as a string because a download has
// only the cloud's record, and no local patient yet.
QString DownloadFailed(const QString& patient, const QString& what, const QString& reason) {
    return FormatText(LangStr(QString::fromUtf8("下载患者“%s”失败（%s）："),
                              QStringLiteral("Download of patient '%s' failed at '%s': ")),
                      {Arg(patient), Arg(what)}) +
           reason;
}

// The first local patient whose name is exactly `name`.
bool FindLocal(CPatientDB& db, const QString& name, CPatient& found) {
    std::vector<CPatient> patients;
    // A result of zero or below is either no match or a failed query, and both read as not found.
    // Of several matches only the first is used.
    if (db.FindPatientsByName(name, &patients) <= 0)
        return false;
    found = patients.front();
    return true;
}

// What a file of a progress stands for.
enum class CStagedKind { Image, PointFile };

// Why a fetched file is not what it stands for (a service's error page answered as the file, a
// picture stored or served cut short, say); empty when it is. The picture must decode whole: the
// reader would open a cut one, and it would replace the local X-ray.
QString StagedFileProblem(const QString& path, CStagedKind kind) {
    // Pictures are checked by decoding them whole. Point files are checked by whether the reader
    // can read them.
    if (kind == CStagedKind::Image)
        return ImageProblemText(CheckImageWhole(path));
    if (!IsReadablePointFile(path))
        return LangText(QString::fromUtf8("文件不是可读取的点文件。"),
                        QStringLiteral("The file is not a point file that can be read."));
    return {};
}

// Fetches one file of a progress into its staging folder; false with the error text.
bool StageFile(const QString& patient, const cloud_process_record& process, const QString& fileName,
               CStagedKind kind, const QString& folder, QString& error) {
    // An empty file name means the progress has no such file. Nothing is fetched, and the step
    // counts as done.
    if (fileName.isEmpty())
        return true;
    if (TransferStopped()) {
        error = DownloadFailed(patient, fileName, StoppedText());
        return false;
    }
    const QString staged = folder + QLatin1Char('/') + fileName;
    // A result of 1 means the file arrived. The file is still checked before it counts, because a
    // service error page or a cut file can also arrive as "the file".
    const int fetched = CloudDownloadFile(patient, process.ProcessName, fileName, staged);
    if (fetched == 1) {
        const QString problem = StagedFileProblem(staged, kind);
        if (problem.isEmpty())
            return true;
        error = DownloadFailed(patient, process.ProcessName + QLatin1Char('/') + fileName, problem);
        return false;
    }
    QString reason;
    // The stop is asked again after a failed fetch, so that a transfer cancelled mid-file reports
    // "Cancelled." rather than a broken file. Only a full disk gets a reason of its own; every
    // other result reads as a file that did not arrive whole.
    if (TransferStopped())
        reason = StoppedText();
    else if (fetched == kCloudDownloadDiskFull)
        reason = LangText(QString::fromUtf8("本地磁盘已满。"), QStringLiteral("the local disk is full."));
    else
        reason =
            LangText(QString::fromUtf8("文件未完整收到。"), QStringLiteral("the file did not arrive whole."));
    error = DownloadFailed(patient, process.ProcessName + QLatin1Char('/') + fileName, reason);
    return false;
}

// What a download does with the local copy of a patient: write it (insert it, or update its row
// when `writePatient`; an equal copy asked for takes the files alone), ask first (the local copy
// is newer), or leave it.
enum class CDownloadStep { Write, Ask, Skip };
// `step` is Skip until planned. `exists` says whether a local row of that name was found.
// `writePatient` says whether that row's fields are rewritten from the cloud copy.
struct download_plan {
    CDownloadStep step = CDownloadStep::Skip;
    bool exists = false;
    bool writePatient = false;
};

// Looks the local copy up in the database at `dbPath` and compares its change time with the
// cloud's; `record` takes the local PatientID. `askLocalNewer` null is Download all, which leaves
// equal and newer local copies; Download selected takes an equal one and asks about a newer one.
// -1 when the database can't be opened (reported there).
int PlanDownload(const QString& dbPath, CPatient& record, const std::function<bool()>* askLocalNewer,
                 download_plan& plan) {
    // Opens a database of its own for the lookup, so the plan can be made before any change
    // begins.
    CPatientDB db;
    if (db.OpenPatientDB(dbPath) != 0)
        return -1;
    // Reset so that a second call, made after beforeReplacing, keeps nothing of the first plan.
    plan = download_plan{};
    CPatient local;
    plan.exists = FindLocal(db, record.PatientName, local);
    if (!plan.exists) {
        plan.step = CDownloadStep::Write;
        return 0;
    }
    record.PatientID = local.PatientID;
    // Example: local time older than the cloud's gives CloudLater, so the row is updated and the
    // files replaced. Equal times under Download all give Skip. Equal times under Download
    // selected give Write with writePatient false, so only the files are taken.
    switch (CloudCompareTimes(local.LastTime, record.LastTime)) {
    case CloudTimeOrder::CloudLater:
        plan.step = CDownloadStep::Write;
        plan.writePatient = true;
        break;
    case CloudTimeOrder::Same:
        plan.step = askLocalNewer ? CDownloadStep::Write : CDownloadStep::Skip;
        break;
    default:
        // CloudEarlier and Unreadable times both land here, treated as a newer local copy. It is
        // asked about only when a non-empty ask function was given; otherwise it is skipped.
        plan.step = askLocalNewer && *askLocalNewer ? CDownloadStep::Ask : CDownloadStep::Skip;
        plan.writePatient = true;
        break;
    }
    return 0;
}

} // namespace

CloudTimeOrder CloudCompareTimes(const QString& localTime, const QString& cloudTime) {
    // CompareBackupTimes answers with display text, so the result is matched against the text in
    // the current language. "Newer" means the cloud time is later. Empty text means the times
    // could not be compared. Any other text counts as the cloud being earlier.
    const QString text = CPatientSearch::CompareBackupTimes(localTime, cloudTime);
    if (text == LangText(QString::fromUtf8("较新"), QStringLiteral("Newer")))
        return CloudTimeOrder::CloudLater;
    if (text == LangText(QString::fromUtf8("同步"), QStringLiteral("Sync")))
        return CloudTimeOrder::Same;
    if (text.isEmpty())
        return CloudTimeOrder::Unreadable;
    return CloudTimeOrder::CloudEarlier;
}

cloud_patient_record CloudRecordOf(const CPatient& patient) {
    // Only the fields the service stores are copied. The local PatientID never leaves the program.
    cloud_patient_record record;
    record.PatientName = patient.PatientName;
    record.PatientGender = patient.PatientGender;
    record.PatientBirthday = patient.PatientBirthday;
    record.PatientDate = patient.PatientDate;
    record.PatientDoctor = patient.PatientDoctor;
    record.PatientClinic = patient.PatientClinic;
    record.LastTime = patient.LastTime;
    return record;
}

// Besides the names stored with the progress, this carries the local paths of its two files, which
// the upload reads from.
cloud_process_record CloudRecordOf(const CPatientProcess& process) {
    cloud_process_record record;
    record.ProcessType = process.ProcessType;
    record.ProcessIndex = process.ProcessIndex;
    record.ProcessName = process.ProcessName;
    record.ImagePath = process.ImagePath;
    record.PtPath = process.PtPath;
    record.DoctorName = process.DoctorName;
    record.ImageFilePath = process.GetImageFilePath();
    record.PointFilePath = process.GetPointFilePath();
    return record;
}

CloudUploadStep CloudDecideAskingUpload(int lookup, const QString& cloudTime, const QString& localTime) {
    // No cloud copy means upload without asking. A cloud copy that is later, or whose time cannot
    // be compared, is asked about. An equal or older cloud copy is overwritten without asking.
    if (lookup == kCloudNothingFound)
        return CloudUploadStep::Upload;
    const CloudTimeOrder order = CloudCompareTimes(localTime, cloudTime);
    return order == CloudTimeOrder::CloudLater || order == CloudTimeOrder::Unreadable
               ? CloudUploadStep::Ask
               : CloudUploadStep::Upload;
}

CloudUploadStep CloudDecideQuietUpload(const cloud_patient_info* status, const QString& localTime) {
    // A missing status row, or status 0, is taken as a patient the service lacks. Otherwise the
    // upload happens only when the cloud copy is strictly older. Equal, later and unreadable times
    // are all left alone.
    if (!status || status->status == 0)
        return CloudUploadStep::Upload;
    return CloudCompareTimes(localTime, status->backup_time) == CloudTimeOrder::CloudEarlier
               ? CloudUploadStep::Upload
               : CloudUploadStep::Skip;
}

int CloudUploadPatientData(const CPatient& patient, const std::vector<CPatientProcess>& processes,
                           QString& error) {
    QString reason;
    cloud_patient_record record = CloudRecordOf(patient);
    // The patient row goes first, then each progress row followed by its files. The first failure
    // ends the upload, and nothing already sent is taken back by this code.
    if (CloudUploadPatient(record, reason) < 0) {
        error = UploadFailed(patient, patient.PatientName, reason);
        return -1;
    }
    for (const CPatientProcess& process : processes) {
        const cloud_process_record sent = CloudRecordOf(process);
        if (TransferStopped()) {
            error = UploadFailed(patient, process.ProcessName, StoppedText());
            return -1;
        }
        if (CloudUploadProcess(record, sent, reason) < 0) {
            error = UploadFailed(patient, process.ProcessName, reason);
            return -1;
        }
        // Each pair is a file name as stored in the record and the local path it is read from. An
        // empty name means the progress has no such file.
        const std::pair<const QString*, const QString*> files[] = {{&sent.ImagePath, &sent.ImageFilePath},
                                                                   {&sent.PtPath, &sent.PointFilePath}};
        for (const auto& [name, path] : files) {
            // A pipe, socket or device in the file's place holds no file to send (and opening a
            // pipe would wait for a writer): passed by as a missing file is.
            if (name->isEmpty() || !QFileInfo(*path).isFile())
                continue;
            QString localError;
            if (CloudUploadFile(patient.PatientName, process.ProcessName, *name, *path, &localError) != 0) {
                // The reason comes from the first of these that applies: a stop takes precedence,
                // then the uploader's own text, then the service's missing confirmation.
                const QString reason =
                    TransferStopped() ? StoppedText()
                    : !localError.isEmpty()
                        ? localError
                        : LangText(QString::fromUtf8("服务器未确认该文件。"),
                                   QStringLiteral("the service did not confirm the file."));
                error = UploadFailed(patient, process.ProcessName + QLatin1Char('/') + *name, reason);
                return -1;
            }
        }
    }
    return 0;
}

int CloudUploadAsking(CPatientDB& db, CPatient patient, const std::function<bool()>& askOverwrite) {
    // Here the progress list comes from CProgressFolderPass::Run. CloudUploadQuiet reads the
    // database rows instead.
    const std::vector<CPatientProcess> processes = CProgressFolderPass::Run(db, patient, nullptr);
    if (patient.LastTime.isEmpty())
        patient.LastTime = QLatin1String(kMissingBackupTime);
    std::vector<cloud_patient_info> rows;
    int total = 0;
    QString error;
    const cloud_patient_record filter = CloudRecordOf(patient);
    // Asks for at most one row (offset 0, count 1) matching this patient. Only the first row's
    // backup time is compared.
    const int lookup = CloudQueryPatients(&filter, rows, total, 0, 1, error);
    // A failed lookup is shown and its code returned. "Nothing found" is not a failure here; it
    // leads to an upload without asking.
    if (lookup < 0 && lookup != kCloudNothingFound) {
        ShowMessage(error);
        return lookup;
    }
    // A success without rows is taken as a patient the service does not have.
    const int found = lookup == 0 && !rows.empty() ? 0 : kCloudNothingFound;
    const CloudUploadStep step =
        CloudDecideAskingUpload(found, found == 0 ? rows.front().backup_time : QString(), patient.LastTime);
    // A needed question with no ask function given counts as declined. So does an answer of no.
    // Either way the result is kCloudUploadDeclined and nothing is sent.
    if (step == CloudUploadStep::Ask && !(askOverwrite && askOverwrite()))
        return kCloudUploadDeclined;
    if (CloudUploadPatientData(patient, processes, error) < 0) {
        ShowMessage(error);
        return -1;
    }
    return 0;
}

int CloudUploadQuiet(CPatientDB& db, CPatient patient, QString& error) {
    std::vector<CPatientProcess> processes;
    // The heading is built with an empty reason, because the database reports its own failure.
    if (db.GetProcesses(patient.PatientID, &processes) < 0) {
        error = UploadFailed(patient, patient.PatientName, QString());
        return -1;
    }
    // The rows read by GetProcesses are given the patient's name before they are turned into cloud
    // records.
    for (CPatientProcess& process : processes)
        process.PatientName = patient.PatientName;
    return CloudUploadPatientData(patient, processes, error);
}

int CloudUploadAll(CPatientDB& db, const std::vector<CPatient>& patients, cloud_transfer_count& count) {
    // Patients are handled two at a time, one status query per pair. Example: five patients give
    // queries for two, two and one.
    for (size_t first = 0; first < patients.size(); first += 2) {
        if (TransferStopped())
            return -1;
        const size_t pair = std::min<size_t>(2, patients.size() - first);
        std::vector<QString> names;
        for (size_t i = 0; i < pair; ++i)
            names.push_back(patients[first + i].PatientName);
        std::vector<cloud_patient_info> rows;
        int total = 0;
        QString error;
        // A failed status query shows its text and ends the whole upload. The counts made so far
        // stay in `count`.
        if (CloudQueryPatientStatus(names, rows, total, error) < 0) {
            // The request's own text says why: the service unreachable, the session refused...
            LangMessageBoxStr(QString::fromUtf8("上传患者错误：%s"),
                              QStringLiteral("Upload patient error: %s"), error);
            return -1;
        }
        for (size_t i = 0; i < pair; ++i) {
            const CPatient& patient = patients[first + i];
            // Status rows are matched to names by position. A pair answered with fewer rows
            // uploads the unmatched patient as one the service lacks.
            const cloud_patient_info* status = i < rows.size() ? &rows[i] : nullptr;
            if (CloudDecideQuietUpload(status, patient.LastTime) != CloudUploadStep::Upload)
                continue;
            ++count.attempts;
            // A failed upload is counted as an attempt and the loop goes on with the next patient.
            // Only a stop ends the run with -1.
            if (CloudUploadQuiet(db, patient, error) == 0)
                ++count.successes;
            else if (TransferStopped())
                return -1;
        }
    }
    return 0;
}

void ShowCloudUploadSummary(const cloud_transfer_count& count, bool uploadAll) {
    const QString text =
        FormatText(LangStr(QString::fromUtf8("共上传%d个，"), QStringLiteral("Upload totally %d, ")),
                   {Arg(count.attempts)}) +
        FormatText(LangStr(QString::fromUtf8("成功%d个"),
                           uploadAll ? QStringLiteral("succeed %d") : QStringLiteral("success %d")),
                   {Arg(count.successes)});
    // A notice only when every attempt succeeded; otherwise a message. `uploadAll` chooses only
    // the English wording.
    if (count.successes == count.attempts)
        ShowNotice(text);
    else
        ShowMessage(text);
}

QString CloudLocalStatus(CPatientDB& db, const cloud_patient_info& row) {
    CPatient local;
    // The local side of one cloud row for the list view. Unreadable times read as "Local newer",
    // the same way PlanDownload treats them.
    if (!FindLocal(db, row.name, local))
        return LangText(QString::fromUtf8("本地不存在"), QStringLiteral("Local don't exist"));
    switch (CloudCompareTimes(local.LastTime, row.backup_time)) {
    case CloudTimeOrder::CloudLater:
        return LangText(QString::fromUtf8("云端较新"), QStringLiteral("Cloud newer"));
    case CloudTimeOrder::Same:
        return LangText(QString::fromUtf8("同步"), QStringLiteral("Sync"));
    default:
        return LangText(QString::fromUtf8("本地较新"), QStringLiteral("Local newer"));
    }
}

CPatient CloudPatientOf(const cloud_patient_info& row) {
    // PatientID stays unset. PlanDownload fills it in from the local row when one exists.
    CPatient patient;
    patient.PatientName = row.name;
    patient.PatientBirthday = row.birth;
    patient.PatientGender = row.gender;
    patient.PatientDate = row.patient_date;
    patient.PatientDoctor = row.doctor;
    patient.PatientClinic = row.clinic;
    patient.LastTime = row.backup_time;
    return patient;
}

int CloudDownloadPatient(const QString& dbPath, CPatient record, const std::function<bool()>* askLocalNewer,
                         const CloudBeforeReplacing& beforeReplacing) {
    // The one check of names from the service, before any folder, file or row.
    if (!CloudIsAcceptedPatientName(record.PatientName)) {
        const QByteArray utf8 = record.PatientName.toUtf8();
        LangMessageBoxStr(QString::fromUtf8("名称“%s”无效，无法下载！"),
                          QStringLiteral("The name '%s' is not valid, nothing was downloaded!"),
                          CloudPrintableName(std::string(utf8.constData(), utf8.size())));
        return -1;
    }
    // The plan is made before anything is fetched, so a skip or a decline costs no transfer.
    download_plan plan;
    if (PlanDownload(dbPath, record, askLocalNewer, plan) != 0)
        return -1;
    if (plan.step == CDownloadStep::Skip)
        return kCloudDownloadSkipped;
    // What runs first may write the local patient (a view saved as it closes): decide again after.
    if (beforeReplacing) {
        if (!beforeReplacing(record.PatientName))
            return kCloudDownloadDeclined;
        // Planned again after beforeReplacing, because what it runs may have changed the local
        // row's time. A copy that became equal or newer is then skipped or asked about like any
        // other.
        if (PlanDownload(dbPath, record, askLocalNewer, plan) != 0)
            return -1;
        if (plan.step == CDownloadStep::Skip)
            return kCloudDownloadSkipped;
    }
    // Ask is planned only when askLocalNewer is non-null and set, so the call here always has a
    // function.
    if (plan.step == CDownloadStep::Ask && !(*askLocalNewer)())
        return kCloudDownloadDeclined;
    const bool exists = plan.exists;
    const bool writePatient = plan.writePatient;
    CPatientDB db;
    // Progress records and files first, into the staging folder.
    std::vector<cloud_process_record> processes;
    int total = 0;
    QString error;
    // "Nothing found" is not an error: the patient is still written, with no progresses. The
    // query's text is kept in `error` for the message at the end.
    const int listed = CloudQueryProcesses(record.PatientName, processes, total, error);
    if (listed < 0 && listed != kCloudNothingFound) {
        ShowMessage(error);
        return listed;
    }
    // Inside the data folder, so that finished files move into place by renaming.
    CJournaledChange change(GetUserDataFolder() + QLatin1String(kDownloadStagingPrefix));
    if (!change.IsValid()) {
        LangMessageBoxStr(QString::fromUtf8("文件夹'%s'创建失败！"),
                          QString::fromUtf8("Folder '%s' was created failed！"), GetUserDataFolder());
        return -1;
    }
    // Every fetched file lies under the staging folder's "content/<name>/<progress>/". That tree
    // later moves into the patient's folder whole.
    const QString stagedPatient = change.StagingPath(QStringLiteral("content/") + record.PatientName);
    for (const cloud_process_record& process : processes) {
        const QString folder = stagedPatient + QLatin1Char('/') + process.ProcessName;
        if (!CreatePrivateFolderTree(folder)) {
            LangMessageBoxStr(QString::fromUtf8("文件夹'%s'创建失败！"),
                              QString::fromUtf8("Folder '%s' was created failed！"), folder);
            return -1;
        }
        if (!StageFile(record.PatientName, process, process.ImagePath, CStagedKind::Image, folder, error) ||
            !StageFile(record.PatientName, process, process.PtPath, CStagedKind::PointFile, folder, error)) {
            ShowMessage(error);
            return -1;
        }
    }

    // Every file is here: the rows and the move go together, as one journalled change.
    if (db.OpenPatientDB(dbPath) != 0)
        return -1;
    // The message for a failed database step: update when an existing row is rewritten, insert in
    // every other case.
    const CDbMessage& failure = writePatient && exists ? DbMsg::kUpdatePatient : DbMsg::kInsertPatient;
    if (!change.BeginTransaction(db)) {
        db.ReportFailure(failure);
        return -1;
    }
    // The journal is begun inside the database transaction and before any row is written. That is
    // the order the journal's counter check relies on.
    if (!change.Begin(QStringLiteral("download"), record.GetPatientDir())) {
        LangMessageBoxStr(QString::fromUtf8("文件放置失败：%s"),
                          QStringLiteral("Placing the files failed: %s"), change.Staging());
        return -1;
    }
    if (!exists) {
        if (db.InsertPatient(&record) != 0)
            return -1;
    } else if (writePatient && db.UpdatePatient(&record) != 1) {
        return -1;
    }
    std::vector<CPatientProcess> localProcesses;
    // Local progresses are read only for an existing patient. A new one has none to match against.
    if (exists && db.GetProcesses(record.PatientID, &localProcesses) < 0)
        return -1;
    for (const cloud_process_record& cloud : processes) {
        // Cloud progresses are matched to local ones by name alone.
        const auto known =
            std::find_if(localProcesses.begin(), localProcesses.end(),
                         [&](const CPatientProcess& p) { return p.ProcessName == cloud.ProcessName; });
        if (known != localProcesses.end()) {
            // The row must name the files just downloaded, not older ones beside them; a file the
            // cloud copy lacks was not downloaded, and the row keeps its own.
            CPatientProcess named = *known;
            if (!cloud.ImagePath.isEmpty())
                named.ImagePath = cloud.ImagePath;
            if (!cloud.PtPath.isEmpty())
                named.PtPath = cloud.PtPath;
            // The row is written only when a file name actually changed, so an equal copy causes
            // no update.
            if ((named.ImagePath != known->ImagePath || named.PtPath != known->PtPath) &&
                db.UpdateProcess(&named) != 1)
                return -1;
            continue;
        }
        CPatientProcess process;
        process.ProcessType = cloud.ProcessType;
        process.ProcessName = cloud.ProcessName;
        process.ImagePath = cloud.ImagePath;
        process.PtPath = cloud.PtPath;
        process.DoctorName = cloud.DoctorName;
        process.PatientName = record.PatientName;
        if (db.InsertProcess(record.PatientID, &process) != 0)
            return -1;
        // Added to the local list so that a second cloud progress of the same name updates this
        // row instead of inserting another.
        localProcesses.push_back(process);
    }
    // The staged patient folder exists only if at least one progress was listed. With none, there
    // is nothing to move, and only the rows are committed.
    if (QFileInfo(stagedPatient).isDir() && !change.Move(stagedPatient, record.GetPatientDir())) {
        LangMessageBoxStr(QString::fromUtf8("文件放置失败：%s"),
                          QStringLiteral("Placing the files failed: %s"), change.FailedPath());
        return -1;
    }
    // The database commit and the journal's commit mark happen here. Every return above this line
    // comes before it.
    if (!change.Commit()) {
        db.ReportFailure(failure);
        return -1;
    }
    if (listed == kCloudNothingFound)
        ShowMessage(error); // the patient is kept, without progresses
    return 0;
}

bool CloudCountDownload(cloud_transfer_count& count, int result) {
    // Every result counts as an attempt. Declined and skipped count apart; any other non-zero
    // result is a failure and adds nothing more.
    ++count.attempts;
    if (result == kCloudDownloadDeclined || result == kCloudDownloadSkipped)
        ++count.skipped;
    else if (result == 0)
        ++count.successes;
    return result == 0;
}

QString CloudDownloadSummary(const cloud_transfer_count& count) {
    // Example: attempts 5, successes 3, skipped 1 gives "Total download 5, success 3, skipped 1",
    // leaving one failure to be read from the difference.
    QString text =
        FormatText(LangStr(QString::fromUtf8("共下载%d个，"), QStringLiteral("Total download %d, ")),
                   {Arg(count.attempts)}) +
        FormatText(LangStr(QString::fromUtf8("成功%d个"), QStringLiteral("success %d")),
                   {Arg(count.successes)});
    // A declined download is neither done nor failed: said apart so the numbers add up.
    if (count.skipped > 0)
        text += FormatText(LangStr(QString::fromUtf8("，跳过%d个"), QStringLiteral(", skipped %d")),
                           {Arg(count.skipped)});
    return text;
}

void ShowCloudDownloadSummary(const cloud_transfer_count& count) {
    const QString text = CloudDownloadSummary(count);
    // Skipped downloads count as settled, so the quiet notice is used when nothing failed.
    if (count.successes + count.skipped == count.attempts)
        ShowNotice(text);
    else
        ShowMessage(text);
}

int CloudDownloadAll(const QString& dbPath, cloud_transfer_count& count,
                     const CloudBeforeReplacing& beforeReplacing) {
    // Pages of kCloudPageSize rows, starting at offset 0. Each patient's result is only counted,
    // so one failed patient does not end the run.
    for (int skip = 0;; skip += kCloudPageSize) {
        std::vector<cloud_patient_info> rows;
        int total = 0;
        QString error;
        const int listed = CloudQueryPatients(nullptr, rows, total, skip, kCloudPageSize, error);
        // "Nothing found" on any page, the first included, ends the run as done.
        if (listed == kCloudNothingFound)
            return 0;
        if (listed < 0) {
            ShowMessage(error);
            return -1;
        }
        for (const cloud_patient_info& row : rows) {
            // A stop ends the run with 0 and the counts kept so far, unlike the upload, which
            // returns -1 on a stop.
            if (TransferStopped())
                return 0;
            CloudCountDownload(count,
                               CloudDownloadPatient(dbPath, CloudPatientOf(row), nullptr, beforeReplacing));
        }
        // A short page is the last one. A full page asks for the next, so a total that is an exact
        // multiple of the page size ends on an empty, nothing-found page.
        if (rows.size() < static_cast<size_t>(kCloudPageSize))
            return 0;
    }
}

QString CloudBackupTimeText(const cloud_patient_info& row) {
    return row.backup_time == QLatin1String(kMissingBackupTime) ? QString() : row.backup_time;
}

int CloudPageCount(int total) {
    // Pages are counted by rounding up, with at least one page. Example with page size P: a total
    // of 2P+1 gives 3 pages, and 0 gives 1.
    if (total <= 0)
        return 1;
    return total / kCloudPageSize + (total % kCloudPageSize ? 1 : 0);
}

int CloudLastPageOffset(int total) {
    if (total <= 0)
        return 0;
    // The offset of the last page's first row, (pages - 1) × P. Example: 2P+1 gives 2P, 2P gives
    // P, and 0 or below gives 0.
    int offset = total / kCloudPageSize * kCloudPageSize;
    if (total % kCloudPageSize == 0)
        offset -= kCloudPageSize;
    return offset;
}
