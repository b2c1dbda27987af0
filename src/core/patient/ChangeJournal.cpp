// Change journal: one JSON object a line. The head is written whole with QSaveFile; moves and the
// commit mark are appended and synced, so a line without its newline is one that never happened.
#include "core/patient/ChangeJournal.h"

#include "core/database/SqlTransaction.h"
#include "core/platform/FileHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr char kJournalSuffix[] = ".journal";
constexpr char kCommitted[] = "committed";
constexpr char kUndone[] = "undone";

QByteArray Line(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

// A rename or a new file is durable only once its folder is synced.
void SyncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Appends one line and syncs it: a line is either wholly there after a crash or not acted on.
bool AppendSynced(const QString& path, const QByteArray& line) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    return file.write(line) == line.size() && file.flush() && ::fsync(file.handle()) == 0;
}

struct CJournalMove {
    QString source;
    QString target;
    QString replaced;
};

// Where journals of one kind of change lie, and how their staging folders begin.
struct CJournalPlace {
    QString parent;
    QString prefix;
};

// A path named by a journal that the recovery acts on must lie directly in `folder` (compared
// through links, as the change may have reached the data folder through one): the same entry
// spelled in `folder`, empty otherwise.
QString InFolder(const QString& path, const QString& folder) {
    const QFileInfo info(path);
    if (path.isEmpty() || info.fileName().isEmpty() ||
        QFileInfo(info.path()).canonicalFilePath() != QFileInfo(folder).canonicalFilePath())
        return QString();
    return folder + QLatin1Char('/') + info.fileName();
}

bool UndoMoves(const std::vector<CJournalMove>& moves) {
    bool ok = true;
    for (auto it = moves.rbegin(); it != moves.rend(); ++it) {
        if (!PathExists(it->source) && PathExists(it->target)) {
            QDir().mkpath(QFileInfo(it->source).path());
            if (!RenamePath(it->target, it->source))
                ok = false;
        }
        if (!it->replaced.isEmpty() && PathExists(it->replaced) && !PathExists(it->target) &&
            !RenamePath(it->replaced, it->target))
            ok = false;
    }
    return ok;
}

// Plays a journal back: a committed change loses its staging folder, any other has its moves
// undone in reverse order first. A move is undone only as far as it got: the content goes back
// only when its source is free, the set-aside file only when its place is free.
bool Recover(const QString& journalPath, const CJournalPlace& place, const QString& dataFolder) {
    QFile file(journalPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = file.readAll().split('\n');
    file.close();
    // The last piece is what followed the last newline: an append cut short, never acted on.
    const QJsonObject head = QJsonDocument::fromJson(lines.front()).object();
    const QString staging = InFolder(head.value(QStringLiteral("staging")).toString(), place.parent);
    // A damaged head cannot name the folder to delete; the stray pass removes it.
    const bool ownStaging = !staging.isEmpty() && QFileInfo(staging).fileName().startsWith(place.prefix) &&
                            ChangeJournalPath(staging) == journalPath;
    QString phase;
    std::vector<CJournalMove> moves;
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
        const QJsonObject entry = QJsonDocument::fromJson(lines[i]).object();
        if (entry.contains(QStringLiteral("phase")))
            phase = entry.value(QStringLiteral("phase")).toString();
        const QJsonArray move = entry.value(QStringLiteral("move")).toArray();
        if (move.size() == 3)
            moves.push_back({move[0].toString(), move[1].toString(), move[2].toString()});
    }
    bool committed = phase == QLatin1String(kCommitted);
    const QString database = InFolder(head.value(QStringLiteral("database")).toString(), dataFolder);
    if (!committed && phase != QLatin1String(kUndone) && !database.isEmpty()) {
        // The database's commit is the change's: the counter tells whether it happened.
        uint32_t counter = 0;
        if (!ReadChangeCounter(QFile::encodeName(database).constData(), counter))
            return false; // cannot tell: keep everything for the next start
        committed = counter != static_cast<uint32_t>(head.value(QStringLiteral("counter")).toDouble(-1));
    }
    const bool undo = ownStaging && !committed && phase != QLatin1String(kUndone);
    if (undo && !UndoMoves(moves))
        return false; // keep the journal and the staging folder for the next start
    if (undo) {
        // Taken back: a crash while the staging folder is cleared must not replay the moves.
        if (!AppendSynced(journalPath, Line({{QStringLiteral("phase"), QLatin1String(kUndone)}})))
            return false;
    }
    if (ownStaging && !committed) {
        const QString made = InFolder(head.value(QStringLiteral("made")).toString(), dataFolder);
        if (!made.isEmpty())
            QDir(dataFolder).rmdir(QFileInfo(made).fileName());
    }
    if (ownStaging && QFileInfo(staging).isDir() && !DeleteFolder(staging, place.parent))
        return false;
    const QString work = InFolder(head.value(QStringLiteral("work")).toString(), dataFolder);
    if (ownStaging && !work.isEmpty() && !DeleteFolder(work, dataFolder))
        return false;
    SyncFolder(place.parent);
    QFile::remove(journalPath);
    SyncFolder(place.parent);
    return true;
}

} // namespace

CChangeJournal::~CChangeJournal() {
    Finish();
}

bool CChangeJournal::Begin(const QString& path, const change_journal_head& head) {
    ChangeCrashPoint();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QJsonObject object{{QStringLiteral("kind"), head.kind},
                       {QStringLiteral("staging"), head.staging},
                       {QStringLiteral("replaced"), head.replaced},
                       {QStringLiteral("target"), head.target},
                       {QStringLiteral("phase"), QStringLiteral("moving")}};
    if (!head.database.isEmpty()) {
        object.insert(QStringLiteral("database"), head.database);
        object.insert(QStringLiteral("counter"), static_cast<double>(head.counter));
    }
    if (!head.work.isEmpty())
        object.insert(QStringLiteral("work"), head.work);
    if (!head.made.isEmpty())
        object.insert(QStringLiteral("made"), head.made);
    file.write(Line(object));
    // QSaveFile syncs the file before its rename; the folder is synced for the rename itself.
    if (!file.commit())
        return false;
    m_path = path;
    SyncFolder(QFileInfo(path).path());
    return true;
}

bool CChangeJournal::RecordMove(const QString& source, const QString& target, const QString& replaced) {
    return Append(Line({{QStringLiteral("move"), QJsonArray{source, target, replaced}}}));
}

bool CChangeJournal::MarkCommitted() {
    return Append(Line({{QStringLiteral("phase"), QLatin1String(kCommitted)}}));
}

bool CChangeJournal::MarkUndone() {
    return Append(Line({{QStringLiteral("phase"), QLatin1String(kUndone)}}));
}

void CChangeJournal::Finish() {
    if (m_path.isEmpty())
        return;
    ChangeCrashPoint();
    QFile::remove(m_path);
    SyncFolder(QFileInfo(m_path).path());
    m_path.clear();
}

bool CChangeJournal::Append(const QByteArray& line) {
    if (m_path.isEmpty())
        return true;
    ChangeCrashPoint();
    return AppendSynced(m_path, line);
}

QString ChangeJournalPath(const QString& staging) {
    return staging + QLatin1String(kJournalSuffix);
}

QString RestoreStagingPrefix(const QString& topName) {
    return QLatin1Char('.') + topName + QStringLiteral("-restore-");
}

bool IsStagingName(const QString& name) {
    return name.startsWith(QLatin1String(kRestoreStagingPrefix)) ||
           name.startsWith(QLatin1String(kImportStagingPrefix)) ||
           name.startsWith(QLatin1String(kDownloadStagingPrefix));
}

bool RecoverInterruptedChanges(const QString& dataFolder) {
    if (dataFolder.isEmpty())
        return true;
    const QFileInfo given(QDir::cleanPath(QFileInfo(dataFolder).absoluteFilePath()));
    if (given.fileName().isEmpty())
        return true;
    // Restores of earlier versions worked beside the real folder of a linked data folder.
    const QString target = given.exists() ? given.canonicalFilePath() : given.filePath();
    const CJournalPlace places[] = {
        {QFileInfo(target).path(), RestoreStagingPrefix(given.fileName())},
        {target, QLatin1String(kRestoreStagingPrefix)},
        {target, QLatin1String(kImportStagingPrefix)},
        {target, QLatin1String(kDownloadStagingPrefix)},
    };
    bool ok = true;
    for (const CJournalPlace& place : places) {
        const QDir folder(place.parent);
        if (!folder.exists())
            continue;
        for (const QFileInfo& journal :
             folder.entryInfoList({place.prefix + QLatin1Char('*') + QLatin1String(kJournalSuffix)},
                                  QDir::Files | QDir::Hidden | QDir::System)) {
            ok = Recover(journal.filePath(), place, target) && ok;
        }
        for (const QFileInfo& stray : folder.entryInfoList(
                 {place.prefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
            if (stray.isSymLink() || PathExists(ChangeJournalPath(stray.filePath())))
                continue;
            ok = DeleteFolder(stray.filePath(), place.parent) && ok;
        }
        SyncFolder(place.parent);
    }
    return ok;
}

void ChangeCrashPoint() {
    static int reached = 0;
    const char* at = std::getenv("ZEVRA_CRASH_AT");
    if (!at || ++reached != std::atoi(at))
        return;
    ::kill(::getpid(), SIGKILL);
}
