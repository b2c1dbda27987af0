// Change journal: one JSON object a line. The head is written whole with QSaveFile; moves and the
// commit mark are appended and synced, so a line without its newline is one that never happened.
#include "core/patient/ChangeJournal.h"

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

struct CJournalMove {
    QString source;
    QString target;
    QString replaced;
};

// Plays a journal back: a committed change loses its staging folder, any other has its moves
// undone in reverse order first. A move is undone only as far as it got: the content goes back
// only when its source is free, the set-aside file only when its place is free.
bool Recover(const QString& journalPath, const QString& parent, const QString& prefix) {
    QFile file(journalPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = file.readAll().split('\n');
    file.close();
    // The last piece is what followed the last newline: an append cut short, never acted on.
    const QJsonObject head = QJsonDocument::fromJson(lines.front()).object();
    const QString staging = head.value(QStringLiteral("staging")).toString();
    // A damaged head cannot name the folder to delete; the stray pass below removes it.
    const bool ownStaging = QFileInfo(staging).path() == parent &&
                            QFileInfo(staging).fileName().startsWith(prefix) &&
                            ChangeJournalPath(staging) == journalPath;
    bool committed = false;
    std::vector<CJournalMove> moves;
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
        const QJsonObject entry = QJsonDocument::fromJson(lines[i]).object();
        if (entry.value(QStringLiteral("phase")).toString() == QLatin1String(kCommitted))
            committed = true;
        const QJsonArray move = entry.value(QStringLiteral("move")).toArray();
        if (move.size() == 3)
            moves.push_back({move[0].toString(), move[1].toString(), move[2].toString()});
    }
    bool ok = true;
    if (ownStaging && !committed) {
        for (auto it = moves.rbegin(); it != moves.rend(); ++it) {
            if (!PathExists(it->source) && PathExists(it->target) && !RenamePath(it->target, it->source))
                ok = false;
            if (!it->replaced.isEmpty() && PathExists(it->replaced) && !PathExists(it->target) &&
                !RenamePath(it->replaced, it->target))
                ok = false;
        }
    }
    if (!ok)
        return false; // keep the journal and the staging folder for the next start
    if (ownStaging && QFileInfo(staging).isDir() && !DeleteFolder(staging, parent))
        return false;
    QFile::remove(journalPath);
    SyncFolder(parent);
    return true;
}

} // namespace

CChangeJournal::~CChangeJournal() {
    Finish();
}

bool CChangeJournal::Begin(const QString& path, const QString& kind, const QString& staging,
                           const QString& replaced, const QString& target) {
    ChangeCrashPoint();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QJsonObject head{{QStringLiteral("kind"), kind},
                           {QStringLiteral("staging"), staging},
                           {QStringLiteral("replaced"), replaced},
                           {QStringLiteral("target"), target},
                           {QStringLiteral("phase"), QStringLiteral("moving")}};
    file.write(Line(head));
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
    QFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    return file.write(line) == line.size() && file.flush() && ::fsync(file.handle()) == 0;
}

QString ChangeJournalPath(const QString& staging) {
    return staging + QLatin1String(kJournalSuffix);
}

QString RestoreStagingPrefix(const QString& topName) {
    return QLatin1Char('.') + topName + QStringLiteral("-restore-");
}

bool RecoverInterruptedChanges(const QString& dataFolder) {
    if (dataFolder.isEmpty())
        return true;
    const QFileInfo given(QDir::cleanPath(QFileInfo(dataFolder).absoluteFilePath()));
    if (given.fileName().isEmpty())
        return true;
    // The restore works beside the real folder of a linked data folder.
    const QString target = given.exists() ? given.canonicalFilePath() : given.filePath();
    const QString parent = QFileInfo(target).path();
    const QString prefix = RestoreStagingPrefix(given.fileName());
    const QDir folder(parent);
    bool ok = true;
    for (const QFileInfo& journal :
         folder.entryInfoList({prefix + QLatin1Char('*') + QLatin1String(kJournalSuffix)},
                              QDir::Files | QDir::Hidden | QDir::System)) {
        ok = Recover(journal.filePath(), parent, prefix) && ok;
    }
    for (const QFileInfo& stray : folder.entryInfoList({prefix + QLatin1Char('*')},
                                                       QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (stray.isSymLink() || PathExists(ChangeJournalPath(stray.filePath())))
            continue;
        ok = DeleteFolder(stray.filePath(), parent) && ok;
    }
    if (ok)
        SyncFolder(parent);
    return ok;
}

void ChangeCrashPoint() {
    static int reached = 0;
    const char* at = std::getenv("ZEVRA_CRASH_AT");
    if (!at || ++reached != std::atoi(at))
        return;
    ::kill(::getpid(), SIGKILL);
}
