// Journalled change: staging folder, journal, placement and the database's transaction together.
#include "core/patient/JournaledChange.h"

#include "core/database/PatientDB.h"
#include "core/database/SqlTransaction.h"
#include "core/platform/FileHelpers.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Name of the subfolder inside the staging folder that the placement gets as its replaced folder
// (the journal's `replaced` entry).
constexpr char kReplacedFolder[] = "replaced";

} // namespace

CJournaledChange::CJournaledChange(const QString& stagingPrefix) {
    // On any failure here `m_staging` stays empty: IsValid is false, Begin refuses, and the
    // destructor does nothing.
    QTemporaryDir staging(stagingPrefix + QStringLiteral("XXXXXX"));
    if (!staging.isValid())
        return;
    // Without this the folder would vanish when `staging` goes out of scope at the end of the
    // constructor; the destructor deletes it instead.
    staging.setAutoRemove(false);
    m_staging = staging.path();
}

CJournaledChange::~CJournaledChange() {
    if (m_staging.isEmpty())
        return;
    if (!m_committed) {
        // No placement means nothing was moved, which counts as undone. Files are put back before
        // the rows are rolled back.
        const bool undone = !m_placement || m_placement->Undo();
        if (m_transaction)
            m_transaction->Rollback();
        if (!undone || !m_journal.MarkUndone()) {
            m_journal.Keep(); // the next start puts back what could not be put back here
            return;
        }
    }
    // The placement's replaced folder lies inside the staging folder deleted next.
    m_placement.reset();
    DeleteFolder(m_staging, QFileInfo(m_staging).path());
    m_journal.Finish();
}

QString CJournaledChange::StagingPath(const QString& name) const {
    return m_staging + QLatin1Char('/') + name;
}

bool CJournaledChange::BeginTransaction(CPatientDB& db) {
    auto transaction = std::make_unique<CSqlTransaction>(db, true);
    if (!transaction->Begin())
        return false;
    const char* path = db.GetConnection() ? sqlite3_db_filename(db.GetConnection(), "main") : nullptr;
    // The counter read here goes into the journal head, so BeginTransaction must come before Begin
    // for the journal to name the database.
    if (!path || !*path || !ReadChangeCounter(path, m_counter)) {
        db.SetErrorText("the database file cannot be read");
        return false;
    }
    m_database = QFile::decodeName(path);
    m_transaction = std::move(transaction);
    return true;
}

bool CJournaledChange::Begin(const QString& kind, const QString& target, const QString& work,
                             const QString& made) {
    if (m_staging.isEmpty())
        return false;
    change_journal_head head;
    head.kind = kind;
    head.staging = m_staging;
    head.replaced = StagingPath(QLatin1String(kReplacedFolder));
    head.target = target;
    head.database = m_database;
    head.counter = m_counter;
    head.work = work;
    head.made = made;
    if (!m_journal.Begin(ChangeJournalPath(m_staging), head))
        return false;
    // The placement exists only once the journal is written, so Move and Commit fail before a
    // successful Begin.
    m_placement = std::make_unique<CPackagePlacement>(head.replaced, &m_journal);
    return true;
}

bool CJournaledChange::Move(const QString& source, const QString& target) {
    return m_placement && m_placement->Move(source, target);
}

QString CJournaledChange::FailedPath() const {
    return m_placement ? m_placement->FailedPath() : m_staging;
}

bool CJournaledChange::Commit() {
    if (!m_placement)
        return false;
    // With a transaction, a failed journal mark is ignored: the database's moved counter already
    // marks the change as committed.
    if (m_transaction) {
        if (!m_transaction->Commit())
            return false;
        // A crash before this mark still counts as committed: the database's counter moved.
        m_journal.MarkCommitted();
    } else if (!m_journal.MarkCommitted()) {
        return false;
    }
    // Set before the placement's commit so the destructor no longer undoes anything.
    m_committed = true;
    m_placement->Commit();
    return true;
}
