/*
 * Takes a patient's progress rows from the database, drops any whose folder is missing, and checks
 * every row for an image file before returning it. A row whose name is an old Chinese phase is
 * first moved to its translated name. Its folder is copied, not moved, so the old folder stays,
 * and the row is then updated in the database. The copy goes through CopyWithoutOverwrite. It
 * walks the whole tree with HasClash before CopyFolder writes anything, so a clash stops the copy
 * before any file changes. SameContent lets an identical file already at the target count as no
 * clash.
 */
#include "core/patient/ProgressFolderPass.h"

#include "core/base/Lang.h"
#include "core/base/StoredNames.h"
#include "core/database/PatientDB.h"
#include "core/platform/FileHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

bool SameContent(const QString& a, const QString& b) {
    QFile first(a);
    QFile second(b);
    // Sizes are compared before anything is read, so files of different lengths are settled at
    // once. A file that cannot be opened counts as different.
    if (first.size() != second.size() || !first.open(QIODevice::ReadOnly) ||
        !second.open(QIODevice::ReadOnly))
        return false;
    constexpr qint64 kChunk = 1 << 16;
    // Both files are read in 64 KiB steps. The closing second.atEnd() makes any bytes left over in
    // the second file count as a difference.
    while (!first.atEnd()) {
        if (first.read(kChunk) != second.read(kChunk))
            return false;
    }
    return second.atEnd();
}

// True when copying `source` into `target` would replace or mix with anything that differs.
bool HasClash(const QString& source, const QString& target) {
    const QFileInfo targetInfo(target);
    // A link at the target is a clash whatever it points at.
    if (targetInfo.isSymLink())
        return true;
    // A missing target holds nothing to mix with; CopyFolder will create it.
    if (!targetInfo.exists())
        return false;
    // A file standing where the folder should go is a clash.
    if (!targetInfo.isDir())
        return true;
    const QFileInfoList entries =
        QDir(source).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // EntryKindOf uses lstat, so a link in the source is Other and is skipped, just as
        // CopyFolder skips it.
        const FileEntryKind kind = EntryKindOf(entry.absoluteFilePath());
        const QString to = target + QLatin1Char('/') + entry.fileName();
        if (kind == FileEntryKind::Folder) {
            if (HasClash(entry.absoluteFilePath(), to))
                return true;
            continue;
        }
        if (kind != FileEntryKind::File)
            continue; // what CopyFolder passes by (links, pipes, devices) meets nothing there
        const QFileInfo there(to);
        if (there.isSymLink())
            return true;
        // An existing regular file with the same bytes is not a clash: CopyFolder will overwrite
        // it with identical content. For example, a target holding an identical a.png passes, but
        // a differing b.txt makes the whole copy a clash.
        if (there.exists() && (!there.isFile() || !SameContent(entry.absoluteFilePath(), to)))
            return true;
    }
    return false;
}

} // namespace

CProgressFolderPass::CopyResult CProgressFolderPass::CopyWithoutOverwrite(const QString& source,
                                                                          const QString& target) {
    // A source that is not a folder reports Failed rather than Clash, so Run shows its
    // import-failed message.
    if (!QFileInfo(source).isDir())
        return CopyResult::Failed;
    if (HasClash(source, target))
        return CopyResult::Clash;
    // Every file that CopyFolder could replace now holds the same bytes.
    return CopyFolder(source, target) ? CopyResult::Copied : CopyResult::Failed;
}

std::vector<CPatientProcess> CProgressFolderPass::Run(CPatientDB& db, const CPatient& patient,
                                                      QString* summary) {
    std::vector<CPatientProcess> stored;
    // Rows come from the database, not from patient.Processes, and the result keeps the order
    // GetProcesses gives.
    db.GetProcesses(patient.PatientID, &stored);
    std::vector<CPatientProcess> kept;
    for (const CPatientProcess& row : stored) {
        // The stored rows stay untouched; the copy takes the open patient's name.
        CPatientProcess process = row;
        process.PatientName = patient.PatientName;
        const QString folder = process.GetProcessDir();
        // A progress with a missing folder is left out of the result, but its database row is not
        // changed.
        if (!QFileInfo(folder).isDir()) {
            LangMessageBoxStr(
                QString::fromUtf8("患者进度 '%s' 文件夹不存在，请检查患者数据是否有效。"),
                QStringLiteral(
                    "Patient progress '%s' folder  is not exist, please check the patient data is valid."),
                folder);
            continue;
        }
        if (IsChinesePhaseName(process.ProcessName)) {
            const QString newName = TranslatePhaseName(process.ProcessName);
            const QString newFolder = process.GetPatientDir() + QLatin1Char('/') + newName;
            // The copy leaves the old folder on disk, so a failure here loses nothing.
            const CopyResult copied = CopyWithoutOverwrite(folder, newFolder);
            if (copied == CopyResult::Clash) {
                LangMessageBoxStr(
                    QString::fromUtf8("文件夹 '%s' 中已有同名的其他文件，此进度不会被加载！"),
                    QStringLiteral("Folder '%s' already holds other files of the same names! This progress "
                                   "will not be loaded!"),
                    newFolder);
                // On a clash or a failed copy, the row keeps its old name in the database and is
                // left out of the result.
                continue;
            }
            if (copied == CopyResult::Failed) {
                LangMessageBoxStr(
                    QString::fromUtf8("导入进度 %s 失败！此进度将不会被加载！"),
                    QStringLiteral("Import progress %s failed! This progress will not be loaded!"), newName);
                continue;
            }
            // Once the row takes the new name, the image and point paths are checked against the
            // new folder. A path that does not exist there is cleared before the row is written.
            process.ProcessName = newName;
            if (!QFileInfo::exists(process.GetImageFilePath()))
                process.ImagePath.clear();
            if (!QFileInfo::exists(process.GetPointFilePath()))
                process.PtPath.clear();
            db.UpdateProcess(&process);
            // Each migrated progress adds one two-part line to the summary; a null summary is
            // allowed and skipped.
            if (summary)
                *summary += LangFormatStr(QString::fromUtf8("进度 '%s' 数据"),
                                          QStringLiteral("Progress '%s' data "), folder) +
                            LangFormatStr(QString::fromUtf8("已更新到文件夹 '%s'。\n"),
                                          QStringLiteral("has been updated to folder '%s'.\n"), newFolder);
        }
        // This applies to every row, migrated or not: a row whose image path is not a regular file
        // is left out of the result.
        if (QFileInfo(process.GetImageFilePath()).isFile())
            kept.push_back(process);
    }
    return kept;
}
