// A journal for a change made of many renames (a backup restore, a package import, a cloud
// download), so that a change cut short by a crash is finished or undone at the next start
// instead of left mixed.
#pragma once

#include "core/base/DataNames.h"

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
// The staging folders of restores, package imports and cloud downloads lie inside the data folder,
// so every move is a rename on one file system even when the data folder is a mount point of its
// own; their prefixes are the data folder's reserved names (core/base/DataNames.h).

// Why a change cut short could not be settled.
enum class CRecoveryProblem {
    None,
    Undecided,   // the journal, or the database that holds its commit, could not be read
    Unplaceable, // its journal names a place outside the data folder and the change's staging folder
                 // (the data folder was moved, or the journal is not one of this folder's)
    NotPutBack,  // something could not be put back
};

// A change that stays unsettled: its journal and staging folder are kept as they are.
struct change_recovery_failure {
    CRecoveryProblem problem = CRecoveryProblem::None;
    QString journal;
    // What could not be read or placed: a database, a path, the folder the change was made in.
    QString named;
};

// Finds the journals of changes to `dataFolder`, finishes each committed change and undoes each
// other one, then removes their staging folders and any staging folder left without a journal.
// Call before anything opens the data folder. False when a change could not be settled: the data
// folder may then hold part of it, and must not be opened; nothing of that change was deleted, and
// `failure` (when given) says which one and why. A leftover that could not be removed is tried
// again at the next start and does not count.
bool RecoverInterruptedChanges(const QString& dataFolder, change_recovery_failure* failure = nullptr);

// True when a journal of a change to `dataFolder` is waiting to be settled: the folder may hold
// part of that change until RecoverInterruptedChanges has run.
bool HasInterruptedChanges(const QString& dataFolder);

// The message for a change that could not be settled in `dataFolder`.
QString UnsettledChangeText(const QString& dataFolder, const change_recovery_failure& failure);

// A point where a test may kill the program: with ZEVRA_CRASH_AT=N in the environment, the N-th
// call kills the process as kill -9 would. Without it, nothing happens.
void ChangeCrashPoint();
