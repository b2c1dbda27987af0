// Change journal: one JSON object a line. The head is written whole with QSaveFile; moves and the
// commit mark are appended and synced, so a line without its newline is one that never happened.
#include "core/patient/ChangeJournal.h"

#include "core/base/Lang.h"
#include "core/database/SqlTransaction.h"
#include "core/platform/FileHelpers.h"
#include "core/platform/Format.h"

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

// The absolute `path` as the file system reaches it: its nearest existing folder resolved through
// links, the rest as written (a rename acts on the entry itself, never on what a link there points
// at). Empty for a relative path.
QString ResolvedPath(const QString& path) {
    if (path.isEmpty() || QDir::isRelativePath(path))
        return QString();
    const QFileInfo info(QDir::cleanPath(path));
    if (info.fileName().isEmpty())
        return QString();
    QStringList tail{info.fileName()};
    QString folder = info.path();
    while (!QFileInfo(folder).isDir()) {
        const QFileInfo level(folder);
        if (level.fileName().isEmpty())
            return QString();
        tail.prepend(level.fileName());
        folder = level.path();
    }
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QString() : canonical + QLatin1Char('/') + tail.join(QLatin1Char('/'));
}

// Where a journal may act: the data folder (the folder itself included, which a restore into a
// missing folder moves whole) and the change's own staging folder.
struct CJournalRoots {
    QString data;
    QString staging;

    bool Hold(const QString& path) const {
        const QString resolved = ResolvedPath(path);
        const auto inside = [&resolved](const QString& root) {
            return !root.isEmpty() && resolved.startsWith(root + QLatin1Char('/'));
        };
        return !resolved.isEmpty() && (resolved == data || inside(data) || inside(staging));
    }
};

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
// only when its source is free, the set-aside file only when its place is free. A journal that
// cannot be played back whole is kept with its staging folder, and `named` receives what it
// names that could not be placed. Once the change is settled, a leftover that cannot be removed
// keeps the journal for the next start without counting as a problem.
CRecoveryProblem Recover(const QString& journalPath, const CJournalPlace& place, const QString& dataFolder,
                         QString& named) {
    QFile file(journalPath);
    if (!file.open(QIODevice::ReadOnly)) {
        named = journalPath;
        return CRecoveryProblem::Undecided;
    }
    const QList<QByteArray> lines = file.readAll().split('\n');
    file.close();
    // The last piece is what followed the last newline: an append cut short, never acted on.
    const QJsonObject head = QJsonDocument::fromJson(lines.front()).object();
    named = head.value(QStringLiteral("target")).toString();
    // A journal that does not name its own staging folder here was written for a folder that lies
    // elsewhere now (or by something else): nothing of it can be placed.
    const QString staging = InFolder(head.value(QStringLiteral("staging")).toString(), place.parent);
    if (staging.isEmpty() || !QFileInfo(staging).fileName().startsWith(place.prefix) ||
        ChangeJournalPath(staging) != journalPath)
        return CRecoveryProblem::Unplaceable;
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
    const CJournalRoots roots{ResolvedPath(dataFolder), ResolvedPath(staging)};
    for (const CJournalMove& move : moves) {
        for (const QString& path : {move.source, move.target, move.replaced}) {
            if (!path.isEmpty() && !roots.Hold(path)) {
                named = path;
                return CRecoveryProblem::Unplaceable;
            }
        }
    }
    const QString namedDatabase = head.value(QStringLiteral("database")).toString();
    const QString database = InFolder(namedDatabase, dataFolder);
    if (!namedDatabase.isEmpty() && database.isEmpty()) {
        named = namedDatabase;
        return CRecoveryProblem::Unplaceable;
    }
    bool committed = phase == QLatin1String(kCommitted);
    if (!committed && phase != QLatin1String(kUndone) && !database.isEmpty()) {
        // The database's commit is the change's: the counter tells whether it happened.
        uint32_t counter = 0;
        if (!ReadChangeCounter(QFile::encodeName(database).constData(), counter)) {
            named = database;
            return CRecoveryProblem::Undecided;
        }
        committed = counter != static_cast<uint32_t>(head.value(QStringLiteral("counter")).toDouble(-1));
    }
    const bool undo = !committed && phase != QLatin1String(kUndone);
    // Taken back: a crash while the staging folder is cleared must not replay the moves.
    if (undo && (!UndoMoves(moves) ||
                 !AppendSynced(journalPath, Line({{QStringLiteral("phase"), QLatin1String(kUndone)}}))))
        return CRecoveryProblem::NotPutBack;
    if (!committed) {
        const QString made = InFolder(head.value(QStringLiteral("made")).toString(), dataFolder);
        if (!made.isEmpty())
            QDir(dataFolder).rmdir(QFileInfo(made).fileName());
    }
    if (QFileInfo(staging).isDir() && !DeleteFolder(staging, place.parent))
        return CRecoveryProblem::None;
    const QString work = InFolder(head.value(QStringLiteral("work")).toString(), dataFolder);
    if (!work.isEmpty() && !DeleteFolder(work, dataFolder))
        return CRecoveryProblem::None;
    SyncFolder(place.parent);
    QFile::remove(journalPath);
    SyncFolder(place.parent);
    return CRecoveryProblem::None;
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

namespace {

// The data folder as recovery acts on it, and where the journals of changes to it lie; no places
// for a folder without a name.
std::vector<CJournalPlace> JournalPlaces(const QString& dataFolder, QString& target) {
    if (dataFolder.isEmpty())
        return {};
    const QFileInfo given(QDir::cleanPath(QFileInfo(dataFolder).absoluteFilePath()));
    if (given.fileName().isEmpty())
        return {};
    // Restores of earlier versions worked beside the real folder of a linked data folder.
    target = given.exists() ? given.canonicalFilePath() : given.filePath();
    return {
        {QFileInfo(target).path(), RestoreStagingPrefix(given.fileName())},
        {target, QLatin1String(kRestoreStagingPrefix)},
        {target, QLatin1String(kImportStagingPrefix)},
        {target, QLatin1String(kDownloadStagingPrefix)},
    };
}

QFileInfoList JournalsIn(const CJournalPlace& place) {
    return QDir(place.parent)
        .entryInfoList({place.prefix + QLatin1Char('*') + QLatin1String(kJournalSuffix)},
                       QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

bool HasInterruptedChanges(const QString& dataFolder) {
    QString target;
    for (const CJournalPlace& place : JournalPlaces(dataFolder, target)) {
        if (!JournalsIn(place).isEmpty())
            return true;
    }
    return false;
}

bool RecoverInterruptedChanges(const QString& dataFolder, change_recovery_failure* failure) {
    QString target;
    bool settled = true;
    for (const CJournalPlace& place : JournalPlaces(dataFolder, target)) {
        const QDir folder(place.parent);
        if (!folder.exists())
            continue;
        for (const QFileInfo& journal : JournalsIn(place)) {
            QString named;
            const CRecoveryProblem problem = Recover(journal.filePath(), place, target, named);
            if (problem == CRecoveryProblem::None)
                continue;
            if (settled && failure)
                *failure = {problem, journal.filePath(), named};
            settled = false;
        }
        // Without a journal a staging folder holds only staged content: no move had begun.
        for (const QFileInfo& stray : folder.entryInfoList(
                 {place.prefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
            if (!stray.isSymLink() && !PathExists(ChangeJournalPath(stray.filePath())))
                DeleteFolder(stray.filePath(), place.parent);
        }
        SyncFolder(place.parent);
    }
    return settled;
}

QString UnsettledChangeText(const QString& dataFolder, const change_recovery_failure& failure) {
    QString reason;
    switch (failure.problem) {
    case CRecoveryProblem::Undecided:
        reason = FormatText(
            LangStr(QString::fromUtf8("无法读取'%s'，不能判断它是否已完成（可能有其他程序正在使用）。"),
                    QStringLiteral("whether it was completed cannot be told, as '%s' cannot be "
                                   "read (another program may be using it).")),
            {Arg(failure.named)});
        break;
    case CRecoveryProblem::Unplaceable:
        reason = FormatText(
            LangStr(QString::fromUtf8(
                        "它的日志指向此文件夹以外的'%s'（文件夹是否被移动过？请移回原处后再启动）。"),
                    QStringLiteral("its journal names '%s', outside this folder (was the folder "
                                   "moved? Move it back there and start again).")),
            {Arg(failure.named)});
        break;
    default:
        reason = LangStr(QString::fromUtf8("部分文件无法放回原处。"),
                         QStringLiteral("some of its files could not be put back."));
        break;
    }
    return FormatText(
        LangStr(QString::fromUtf8("数据文件夹'%s'中一次被中断的更改无法完成：%s\n其内容均未删除：日志'%s'"
                                  "及其暂存的文件都已保留。在此更改完成之前，Zevra不会打开此文件夹。"),
                QStringLiteral("A change to the data folder '%s' that was cut short cannot be settled: %s\n"
                               "Nothing of it was deleted: its journal '%s' and the files it set aside are "
                               "kept. Zevra does not open this folder until the change is settled.")),
        {Arg(dataFolder), Arg(reason), Arg(failure.journal)});
}

void ChangeCrashPoint() {
    static int reached = 0;
    const char* at = std::getenv("ZEVRA_CRASH_AT");
    if (!at || ++reached != std::atoi(at))
        return;
    ::kill(::getpid(), SIGKILL);
}
