// A journal beside the data folder for a change made of many renames (a backup restore), so that
// a change cut short by a crash is finished or undone at the next start instead of left mixed.
#pragma once

#include <QString>

// The journal of one change. Begin writes its head (kind, staging, replaced and target folders)
// whole and synced before the first move; each move is appended and synced before it happens;
// MarkCommitted is the point after which the new content is the truth; Finish removes it once
// the leftovers are gone. Destroyed unfinished, it removes its file too: a change that failed
// without a crash has already been undone in process.
class CChangeJournal {
public:
    CChangeJournal() = default;
    ~CChangeJournal();
    CChangeJournal(const CChangeJournal&) = delete;
    CChangeJournal& operator=(const CChangeJournal&) = delete;

    bool Begin(const QString& path, const QString& kind, const QString& staging, const QString& replaced,
               const QString& target);
    // `replaced`: where the file at `target` is set aside; empty when there is none.
    bool RecordMove(const QString& source, const QString& target, const QString& replaced);
    bool MarkCommitted();
    void Finish();

private:
    bool Append(const QByteArray& line);

    QString m_path;
};

// The journal of a change that uses `staging` as its staging folder.
QString ChangeJournalPath(const QString& staging);

// How the staging folders of restores into a data folder named `topName` begin; they lie beside
// the data folder, so every move is a rename on one file system.
QString RestoreStagingPrefix(const QString& topName);

// Finds the journals of restores into `dataFolder`, finishes each committed change and undoes each
// other one, then removes their staging folders and any staging folder left without a journal.
// Call before anything opens the data folder. False when something could not be put back.
bool RecoverInterruptedChanges(const QString& dataFolder);

// A point where a test may kill the program: with ZEVRA_CRASH_AT=N in the environment, the N-th
// call kills the process as kill -9 would. Without it, nothing happens.
void ChangeCrashPoint();
