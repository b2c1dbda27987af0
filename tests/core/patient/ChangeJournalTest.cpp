// The recovery plays back only what a journal may touch: every path it names must lie in the data
// folder or in the change's own staging folder. A journal that names anything else is kept whole,
// with its staging folder, and the folder is reported unsettled.
#include "core/patient/ChangeJournal.h"

#include "core/base/ZipTestSupport.h"
#include "core/database/PatientDB.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct CJournalScene {
    QString root;    // holds the data folder and the rest of the user's files
    QString data;    // with its trailing "/"
    QString outside; // the user's other files
    QString staging; // the journal's staging folder, in the data folder

    QString Journal() const { return ChangeJournalPath(staging); }
};

CJournalScene MakeScene(const QString& name) {
    CJournalScene scene;
    scene.root = MakeTestFolder(name);
    scene.data = scene.root + QStringLiteral("/data/");
    scene.outside = scene.root + QStringLiteral("/outside");
    scene.staging = scene.data + QLatin1String(kImportStagingPrefix) + QStringLiteral("Xy12Zw");
    {
        EXPECT_TRUE(QDir().mkpath(scene.data));
        CPatientDB db;
        EXPECT_EQ(db.OpenPatientDB(scene.data + QStringLiteral("patients.db")), 0);
    }
    WriteFileBytes(scene.data + QStringLiteral("Ann/Initial/a.pt"), "placed points");
    WriteFileBytes(scene.staging + QStringLiteral("/replaced/0"), "old points");
    WriteFileBytes(scene.outside + QStringLiteral("/victim/letter.txt"), "letter");
    WriteFileBytes(scene.outside + QStringLiteral("/orig.pt"), "outside points");
    return scene;
}

struct CMove {
    QString source;
    QString target;
    QString replaced;
};

// Writes a journal as a change cut short leaves it: head and moves, no commit.
void WriteJournal(const QString& path, const change_journal_head& head, const std::vector<CMove>& moves) {
    CChangeJournal journal;
    ASSERT_TRUE(journal.Begin(path, head));
    for (const CMove& move : moves)
        ASSERT_TRUE(journal.RecordMove(move.source, move.target, move.replaced));
    journal.Keep();
}

change_journal_head Head(const CJournalScene& scene) {
    change_journal_head head;
    head.kind = QStringLiteral("import");
    head.staging = scene.staging;
    head.replaced = scene.staging + QStringLiteral("/replaced");
    head.target = scene.data + QStringLiteral("Ann");
    return head;
}

} // namespace

TEST(ChangeJournal, TheRecoveryActsOnlyInsideTheDataFolderAndItsStaging) {
    struct Case {
        const char* what;
        // Makes the journal (and anything else the case needs) in the scene.
        std::function<void(const CJournalScene&)> write;
        bool settled;
    };
    const auto moves = [](std::vector<CMove> list) {
        return [list](const CJournalScene& s) {
            std::vector<CMove> resolved;
            for (const CMove& move : list) {
                const auto place = [&s](QString path) {
                    return path.replace(QStringLiteral("{data}"), s.data)
                        .replace(QStringLiteral("{staging}"), s.staging)
                        .replace(QStringLiteral("{outside}"), s.outside);
                };
                resolved.push_back({place(move.source), place(move.target), place(move.replaced)});
            }
            WriteJournal(s.Journal(), Head(s), resolved);
        };
    };
    const Case cases[] = {
        {"a folder outside is taken into the staging folder",
         moves({{"{staging}/content/x", "{outside}/victim", ""}}), false},
        {"an outside file is pulled into a patient folder",
         moves({{"{staging}/content/a.pt", "{data}Ann/Initial/a.pt", "{outside}/orig.pt"}}), false},
        {"a patient's file is sent outside", moves({{"{outside}/sent.pt", "{data}Ann/Initial/a.pt", ""}}),
         false},
        {"a path climbs out of the data folder",
         moves({{"{staging}/content/x", "{data}../outside/victim", ""}}), false},
        {"a link in the data folder leads outside",
         [&](const CJournalScene& s) {
             ASSERT_TRUE(QFile::link(s.outside, s.data + QStringLiteral("escape")));
             moves({{"{staging}/content/x", "{data}escape/victim", ""}})(s);
         },
         false},
        {"its database lies outside",
         [&](const CJournalScene& s) {
             {
                 CPatientDB db;
                 ASSERT_EQ(db.OpenPatientDB(s.outside + QStringLiteral("/other.db")), 0);
             }
             change_journal_head head = Head(s);
             head.database = s.outside + QStringLiteral("/other.db");
             head.counter = 12345;
             WriteJournal(
                 s.Journal(), head,
                 {{s.staging + QStringLiteral("/content/a.pt"), s.data + QStringLiteral("Ann/Initial/a.pt"),
                   s.staging + QStringLiteral("/replaced/0")}});
         },
         false},
        {"it names a staging folder elsewhere",
         [&](const CJournalScene& s) {
             change_journal_head head = Head(s);
             head.staging = s.outside + QStringLiteral("/victim");
             WriteJournal(s.Journal(), head, {});
         },
         false},
        // The change of this folder's own is undone: the file set aside goes back.
        {"a change of its own",
         moves({{"{staging}/content/a.pt", "{data}Ann/Initial/a.pt", "{staging}/replaced/0"}}), true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CJournalScene scene = MakeScene(QStringLiteral("journal-confined-%1").arg(++n));
        c.write(scene);
        const QMap<QString, QByteArray> before = Snapshot(scene.root);
        change_recovery_failure failure;
        EXPECT_EQ(RecoverInterruptedChanges(scene.data, &failure), c.settled);
        if (c.settled) {
            EXPECT_EQ(ReadFileBytes(scene.data + QStringLiteral("Ann/Initial/a.pt")), "old points");
            EXPECT_FALSE(QFileInfo::exists(scene.Journal()));
            EXPECT_FALSE(QFileInfo::exists(scene.staging));
            continue;
        }
        EXPECT_EQ(failure.problem, CRecoveryProblem::Unplaceable);
        EXPECT_EQ(failure.journal, scene.Journal());
        // Nothing moved, nothing deleted: not the user's files, not the journal or what it staged.
        EXPECT_EQ(Snapshot(scene.root), before);
    }
}
