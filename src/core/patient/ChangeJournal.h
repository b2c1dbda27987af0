// A journal for a change made of many renames (a backup restore, a package import, a cloud
// download), so that a change cut short by a crash is finished or undone at the next start
// instead of left mixed.
#pragma once

#include <QString>

#include <cstdint>

// What a journal names before the first move.
struct change_journal_head {
    QString kind;
    // The change's own hidden folder: staged content and the files set aside.
    QString staging;
    QString replaced;
    QString target;
    // With a database step: the database file and its change counter read inside the change's
    // transaction before any write. A counter that differs later means the transaction committed.
    QString database;
    uint32_t counter = 0;
    // A work folder that only served this change, emptied once the change is settled.
    QString work;
    // A folder made for the change, removed again when the change is undone and it is empty.
    QString made;
};

// The journal of one change. Begin writes its head whole and synced before the first move; each
// move is appended and synced before it happens; MarkCommitted is the point after which the new
// content is the truth (with a database step, the database's commit is); MarkUndone says every
// move was taken back, so that clearing the staging folder can no longer be mistaken for moves
// to undo; Finish removes it once the leftovers are gone. Destroyed unfinished, it removes its
// file too, unless Keep was called: a change then waits for the next start.
class CChangeJournal {
public:
    CChangeJournal() = default;
    ~CChangeJournal();
    CChangeJournal(const CChangeJournal&) = delete;
    CChangeJournal& operator=(const CChangeJournal&) = delete;

    bool Begin(const QString& path, const change_journal_head& head);
    // `replaced`: where the file at `target` is set aside; empty when there is none.
    bool RecordMove(const QString& source, const QString& target, const QString& replaced);
    bool MarkCommitted();
    bool MarkUndone();
    void Finish();
    // Leaves the journal for the next start's recovery.
    void Keep() { m_path.clear(); }

private:
    bool Append(const QByteArray& line);

    QString m_path;
};

// The journal of a change that uses `staging` as its staging folder.
QString ChangeJournalPath(const QString& staging);

// How the staging folders of restores into a data folder named `topName` began in earlier
// versions, beside the data folder; a journal left there is still recovered.
QString RestoreStagingPrefix(const QString& topName);
// How the staging folders of restores, package imports and cloud downloads begin; they lie inside
// the data folder, so every move is a rename on one file system even when the data folder is a
// mount point of its own. A name from outside that begins so is never a patient's.
inline constexpr char kRestoreStagingPrefix[] = ".data-restore-";
inline constexpr char kImportStagingPrefix[] = ".package-import-";
inline constexpr char kDownloadStagingPrefix[] = ".cloud-download-";
bool IsStagingName(const QString& name);

// Finds the journals of changes to `dataFolder`, finishes each committed change and undoes each
// other one, then removes their staging folders and any staging folder left without a journal.
// Call before anything opens the data folder. False when something could not be put back.
bool RecoverInterruptedChanges(const QString& dataFolder);

// A point where a test may kill the program: with ZEVRA_CRASH_AT=N in the environment, the N-th
// call kills the process as kill -9 would. Without it, nothing happens.
void ChangeCrashPoint();
