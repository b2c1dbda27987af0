// Moves with an undo journal: every rename is recorded, and undone in reverse order.
#include "core/patient/PackagePlacement.h"

#include "core/patient/ChangeJournal.h"
#include "core/platform/FileHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

namespace {

// A link to a folder counts as a file, so it is moved or replaced as one entry and never entered.
bool IsFolder(const QFileInfo& info) {
    return info.isDir() && !info.isSymLink();
}

// Every rename is a point where a test may stop the process.
bool Rename(const QString& from, const QString& to) {
    ChangeCrashPoint();
    return RenamePath(from, to);
}

// Hidden and system entries are included, sorted by name, so that Check and MoveEntry walk the
// same order.
QFileInfoList Entries(const QString& folder) {
    return QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Name);
}

} // namespace

CPackagePlacement::CPackagePlacement(QString spareFolder, CChangeJournal* journal)
    : m_spareFolder(std::move(spareFolder)), m_journal(journal) {}

// After Commit there are no steps left, so nothing moves here.
CPackagePlacement::~CPackagePlacement() {
    Undo();
}

bool CPackagePlacement::Fail(const QString& path) {
    m_failedPath = path;
    return false;
}

// Check walks the whole tree first, so a folder meeting a file is found before anything moves.
bool CPackagePlacement::Move(const QString& source, const QString& target) {
    m_failedPath.clear();
    return Check(source, target) && MoveEntry(source, target);
}

// A missing target needs no deeper look, because the source moves there as a whole; only a folder
// meeting a folder is entered.
bool CPackagePlacement::Check(const QString& source, const QString& target) {
    const QFileInfo from(source);
    const QFileInfo to(target);
    if (!PathExists(source))
        return Fail(source);
    if (!PathExists(target))
        return true;
    if (IsFolder(from) != IsFolder(to))
        return Fail(target);
    if (!IsFolder(from))
        return true;
    for (const QFileInfo& entry : Entries(source)) {
        if (!Check(entry.filePath(), target + QLatin1Char('/') + entry.fileName()))
            return false;
    }
    return true;
}

bool CPackagePlacement::MoveEntry(const QString& source, const QString& target) {
    const QFileInfo to(target);
    if (!PathExists(target)) {
        // The journal gets the move before the rename happens; a failure of either fails at
        // `target`.
        if ((m_journal && !m_journal->RecordMove(source, target, QString())) || !Rename(source, target))
            return Fail(target);
        m_steps.push_back({source, target, QString()});
        return true;
    }
    // Only the entries move into the existing folder, so the source folder itself stays where it
    // is.
    if (IsFolder(to)) {
        for (const QFileInfo& entry : Entries(source)) {
            if (!MoveEntry(entry.filePath(), target + QLatin1Char('/') + entry.fileName()))
                return false;
        }
        return true;
    }
    if (!QFileInfo(m_spareFolder).isDir() && !QDir().mkpath(m_spareFolder))
        return Fail(m_spareFolder);
    // Spare names are 0, 1, 2 and so on, so two replaced files never meet; Commit sets the count
    // back to 0.
    const QString spare = m_spareFolder + QLatin1Char('/') + QString::number(m_spareCount++);
    if (m_journal && !m_journal->RecordMove(source, target, spare))
        return Fail(target);
    if (!Rename(target, spare))
        return Fail(target);
    // The target is already aside: when this rename fails, the spare is put back and no step is
    // recorded.
    if (!Rename(source, target)) {
        Rename(spare, target);
        return Fail(target);
    }
    m_steps.push_back({source, target, spare});
    return true;
}

// Steps are undone last first; for a step with a spare, its file goes back to its source and then
// the replaced file returns to the target.
bool CPackagePlacement::Undo() {
    bool ok = true;
    while (!m_steps.empty()) {
        const CStep step = m_steps.back();
        m_steps.pop_back();
        // The rename comes before "&& ok", so it still runs after an earlier failure.
        ok = Rename(step.target, step.source) && ok;
        if (!step.replaced.isEmpty())
            ok = Rename(step.replaced, step.target) && ok;
    }
    return ok;
}

void CPackagePlacement::Commit() {
    ChangeCrashPoint();
    // Clearing the steps before deleting the spares keeps a later Undo from looking for them.
    m_steps.clear();
    if (QFileInfo(m_spareFolder).isDir())
        DeleteFolder(m_spareFolder, QFileInfo(m_spareFolder).path());
    m_spareCount = 0;
}
