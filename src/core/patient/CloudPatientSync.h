// Copies patients between the local patient database with its data folder and the account's
// cloud service: the uploads of the patient browser and the downloads of the cloud patient dialog.
// An upload counts as done only when the service confirmed the patient, every progress and every
// file. A download gathers every file in a staging folder first; only when all of them arrived
// whole are the database rows written and the files moved into place, together, so that a failed
// or cancelled download leaves the local patient as it was.
#pragma once

#include "core/cloud/CloudPatient.h"
#include "core/database/Patient.h"

#include <QString>

#include <functional>
#include <vector>

class CPatientDB;

// How the cloud copy's backup time stands against the local change time (empty times count as
// the first day the service kept backups).
enum class CloudTimeOrder { CloudEarlier, Same, CloudLater, Unreadable };
CloudTimeOrder CloudCompareTimes(const QString& localTime, const QString& cloudTime);

cloud_patient_record CloudRecordOf(const CPatient& patient);
// The progress as sent, with the full paths of its files.
cloud_process_record CloudRecordOf(const CPatientProcess& process);

// What "Upload selected" does with a patient after looking it up (`lookup`: the lookup's result,
// `cloudTime`: the backup time of its first row).
enum class CloudUploadStep { Upload, Ask, Skip };
CloudUploadStep CloudDecideAskingUpload(int lookup, const QString& cloudTime, const QString& localTime);
// What "Upload all" does with a patient given its status entry (null: the reply had none).
// A time that can't be read skips the patient: its cloud copy may be the newer one.
CloudUploadStep CloudDecideQuietUpload(const cloud_patient_info* status, const QString& localTime);

constexpr int kCloudUploadDeclined = -20;

// Sends the patient record, then each progress record followed by its image and point file
// (those that exist). Stops at the first failure: negative, with `error` naming the patient and
// the progress or file.
int CloudUploadPatientData(const CPatient& patient, const std::vector<CPatientProcess>& processes,
                           QString& error);

// "Upload selected" for one patient: the progress pass of opening, the lookup, the question when
// the cloud copy is newer (`askOverwrite`), the upload. Messages are shown here.
int CloudUploadAsking(CPatientDB& db, CPatient patient, const std::function<bool()>& askOverwrite);
// The silent upload of one database record with its progresses as stored.
int CloudUploadQuiet(CPatientDB& db, CPatient patient, QString& error);

struct cloud_transfer_count {
    int attempts = 0;
    int successes = 0;
    int skipped = 0; // downloads declined by the user or left out as not newer
};
// "Upload all": the patients in pairs, one status query a pair, uploading the missing and older
// ones. -1 (counts so far kept) when a status query failed or the transfer was cancelled.
int CloudUploadAll(CPatientDB& db, const std::vector<CPatient>& patients, cloud_transfer_count& count);
// Shows "Upload totally %d, success %d" ("succeed %d" after "Upload all"): a notice when every
// upload went well, a warning otherwise.
void ShowCloudUploadSummary(const cloud_transfer_count& count, bool uploadAll);

// The status column of the cloud patient dialog for one row: "Local don't exist", "Cloud newer",
// "Sync" or "Local newer".
QString CloudLocalStatus(CPatientDB& db, const cloud_patient_info& row);

// The "Backup Time" cell of a cloud row: empty for the stand-in of a missing time, which the
// upload sends for a patient never saved from a view; the row keeps its text for comparisons.
QString CloudBackupTimeText(const cloud_patient_info& row);

// The record of a cloud row ("Download all" takes the gender code as received).
CPatient CloudPatientOf(const cloud_patient_info& row);

// Runs once a download has decided to replace the local patient of that name (its files or rows),
// before anything is fetched or asked; false leaves the local patient as it is.
using CloudBeforeReplacing = std::function<bool(const QString& patientName)>;

// Downloads one cloud patient into the database at `dbPath` and the data folder. `askLocalNewer`
// null means "ask off" (Download all). 0 when done, kCloudDownloadDeclined when the user chose to
// keep the newer local copy (or `beforeReplacing` refused), kCloudDownloadSkipped when "ask off"
// leaves a local copy that is as new or newer, -1 after a message. What `beforeReplacing` writes
// counts: the local copy is looked at again after it. A progress the local patient has already
// takes the names of the files downloaded for it.
constexpr int kCloudDownloadDeclined = -21;
constexpr int kCloudDownloadSkipped = -22;
int CloudDownloadPatient(const QString& dbPath, CPatient record, const std::function<bool()>* askLocalNewer,
                         const CloudBeforeReplacing& beforeReplacing = {});

// Counts one download of the cloud patient dialog by CloudDownloadPatient's result (a declined or
// skipped one as skipped); true when the local patient now matches the cloud copy.
bool CloudCountDownload(cloud_transfer_count& count, int result);
// "Total download %d, success %d", and the skipped ones (declined or not newer) when there are any.
QString CloudDownloadSummary(const cloud_transfer_count& count);

// Shows that summary: a notice when no download failed, a warning otherwise.
void ShowCloudDownloadSummary(const cloud_transfer_count& count);

// "Download all": every cloud patient, page after page of 30, each through CloudDownloadPatient.
// -1 after showing why a page could not be listed (the downloads so far stay counted); "nothing
// found" is an empty list.
int CloudDownloadAll(const QString& dbPath, cloud_transfer_count& count,
                     const CloudBeforeReplacing& beforeReplacing = {});

// Page arithmetic of the cloud patient dialog (30 rows a page).
constexpr int kCloudPageSize = 30;
int CloudPageCount(int total);
int CloudLastPageOffset(int total);
