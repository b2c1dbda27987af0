// Puts the finished content of an import into the data folder so that either all of it lands or,
// after Undo, every file and folder there is as it was. Content is moved, never copied, so each
// file appears complete at once; a file it replaces is kept aside until Commit.
#pragma once

#include <QString>

#include <vector>

class CChangeJournal;

class CPackagePlacement {
public:
    // `spareFolder`: a folder on the same file system (the work folder) for the replaced files.
    // With a `journal`, each move is recorded there before it happens, so that a crash midway can
    // be undone at the next start.
    explicit CPackagePlacement(QString spareFolder, CChangeJournal* journal = nullptr);
    // Undoes whatever was not committed.
    ~CPackagePlacement();
    CPackagePlacement(const CPackagePlacement&) = delete;
    CPackagePlacement& operator=(const CPackagePlacement&) = delete;

    // Moves the file or folder `source` to `target`. A folder that already exists there receives
    // the content (files of the same name replaced, other files kept); a missing one is moved as a
    // whole. Before anything moves, a folder meeting a file (or the reverse) refuses the move.
    // False after a failure; what moved so far stays until Undo.
    bool Move(const QString& source, const QString& target);
    // Puts every moved file back where it came from and the replaced files back in place. False
    // when something could not be put back.
    bool Undo();
    // Keeps the new content and deletes the replaced files.
    void Commit();
    // The path a failed Move stopped at.
    QString FailedPath() const { return m_failedPath; }

private:
    struct CStep {
        QString source;
        QString target;
        QString replaced; // where the file that was at `target` waits; empty when there was none
    };

    bool Check(const QString& source, const QString& target);
    bool MoveEntry(const QString& source, const QString& target);
    bool Fail(const QString& path);

    QString m_spareFolder;
    CChangeJournal* m_journal = nullptr;
    std::vector<CStep> m_steps;
    int m_spareCount = 0;
    QString m_failedPath;
};
