// One change of files, and of the patient database when it has rows to write, that a crash
// leaves wholly old or wholly new after the next start: the files go into place through a
// journalled placement inside the database's outermost transaction, whose commit is the change's.
#pragma once

#include "core/patient/ChangeJournal.h"
#include "core/patient/PackagePlacement.h"

#include <QString>

#include <cstdint>
#include <memory>

class CPatientDB;
class CSqlTransaction;

class CJournaledChange {
public:
    // Makes the staging folder: `stagingPrefix` (a path) followed by a random part.
    explicit CJournaledChange(const QString& stagingPrefix);
    // Undoes whatever was not committed and clears the staging folder; what cannot be put back
    // stays journalled for the next start.
    ~CJournaledChange();
    CJournaledChange(const CJournaledChange&) = delete;
    CJournaledChange& operator=(const CJournaledChange&) = delete;

    bool IsValid() const { return !m_staging.isEmpty(); }
    const QString& Staging() const { return m_staging; }
    QString StagingPath(const QString& name) const;

    // Begins `db`'s outermost transaction: rows written from here on commit with the files.
    // False with the database's error text.
    bool BeginTransaction(CPatientDB& db);
    // Writes the journal; before the first move. `work`: a work folder emptied once the change
    // is settled; `made`: a folder the change makes, removed again on undo when it is empty.
    bool Begin(const QString& kind, const QString& target, const QString& work = QString(),
               const QString& made = QString());
    // CPackagePlacement::Move, journalled.
    bool Move(const QString& source, const QString& target);
    QString FailedPath() const;
    // The database's commit (without a database step, the journal's mark) keeps the new content,
    // then the leftovers go. False when nothing was committed: the scope's end undoes it.
    bool Commit();

private:
    QString m_staging;
    CChangeJournal m_journal;
    std::unique_ptr<CSqlTransaction> m_transaction;
    QString m_database;
    uint32_t m_counter = 0;
    std::unique_ptr<CPackagePlacement> m_placement;
    bool m_committed = false;
};
