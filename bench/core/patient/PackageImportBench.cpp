// Import of a patient package of 20,000 entries, the most a package may hold (the top folder, its
// configuration file, one progress folder and 19,997 files of 1 KiB; made once into a temporary
// folder) into a fresh data folder: extraction with its sync, the journalled placement and the
// database rows. Timed against `unzip` extracting the same package followed by `sync` of the file
// system, in the same loop. Goal: at most 2 times the reference. Both are read back: every file of
// the imported patient's folder and the patient's row, and the tool's files.
#include "core/app/PlovitanApp.h"
#include "core/base/ZipHelper.h"
#include "core/database/PatientDB.h"
#include "core/patient/PackageImport.h"
#include "core/patient/PatientPackage.h"

#include "BenchSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kFiles = static_cast<int>(kMaxPackageEntries) - 3;
constexpr int kFileBytes = 1 << 10;

const QTemporaryDir& BenchFolder() {
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/zevra-import-bench-XXXXXX"));
    return dir;
}

// The package, made on first use.
const QString& Package() {
    static const QString path = [] {
        const QString work = BenchFolder().path() + QStringLiteral("/source/temp");
        QDir().mkpath(work + QStringLiteral("/Initial"));
        QFile config(work + QStringLiteral("/config.conf"));
        if (!config.open(QIODevice::WriteOnly))
            std::abort();
        config.write(R"({"type":1,"PatientName":"Bench","PatientBirthday":"2000-01-01","PatientAge":"1",)"
                     R"("PatientGender":"0","PatientDate":"","PatientDoctor":""})"
                     "\r\n");
        config.close();
        QByteArray bytes(kFileBytes, 'b');
        for (int i = 0; i < kFiles; ++i) {
            bytes[0] = char(i);
            QFile file(work + QStringLiteral("/Initial/file%1.txt").arg(i, 5, 10, QLatin1Char('0')));
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                std::abort();
        }
        const QString archive = BenchFolder().path() + QStringLiteral("/bench.qmv");
        CZipHelper zip;
        if (!zip.ZipFolder(work, archive))
            std::abort();
        return archive;
    }();
    return path;
}

int FilesBelow(const QString& folder) {
    int count = 0;
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext(); it.next())
        ++count;
    return count;
}

// A fresh data folder with its database.
void FreshDataFolder(const QString& data) {
    QDir(data).removeRecursively();
    QDir().mkpath(data + QStringLiteral("/measurement"));
    theApp.SetUserDataFolder(data);
    CPatientDB db;
    if (db.OpenPatientDB(theApp.GetPatientDbPath()) != 0)
        std::abort();
}

void BM_ImportLargestPackage(benchmark::State& state) {
    const QString package = Package();
    const QString data = BenchFolder().path() + QStringLiteral("/data");
    const QString unzipped = BenchFolder().path() + QStringLiteral("/unzipped");
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    const QString sync = QStandardPaths::findExecutable(QStringLiteral("sync"));
    if (unzip.isEmpty() || sync.isEmpty()) {
        bench::Fail(state, QStringLiteral("unzip or sync is not installed"));
        return;
    }
    const ImportConfirmStep never = [](int, const CPatient&, const QString&) {
        return import_confirm_answer();
    };
    double best = 1e9, bestReference = 1e9;
    for (auto _ : state) {
        FreshDataFolder(data);
        CPatient imported;
        bool done = false;
        const double ms = bench::Milliseconds([&] { done = ImportPatient(package, never, imported); });
        state.SetIterationTime(ms / 1000);
        best = std::min(best, ms);
        const int files = FilesBelow(data + QStringLiteral("/Bench"));
        std::vector<CPatient> rows;
        CPatientDB db;
        if (!done || files != kFiles || db.OpenPatientDB(theApp.GetPatientDbPath()) != 0 ||
            db.FindPatientsByName(QStringLiteral("Bench"), &rows) != 1) {
            bench::Fail(state,
                        QStringLiteral("the import placed %1 files and %2 rows").arg(files).arg(rows.size()));
            return;
        }

        QDir(unzipped).removeRecursively();
        QDir().mkpath(unzipped);
        bool unpacked = false;
        bestReference = std::min(
            bestReference, bench::Milliseconds([&] {
                unpacked =
                    !bench::RunTool(unzip, {QStringLiteral("-q"), package, QStringLiteral("-d"), unzipped})
                         .isNull() &&
                    !bench::RunTool(sync, {QStringLiteral("-f"), unzipped}).isNull();
            }));
        // The configuration file besides the progress's files.
        if (!unpacked || FilesBelow(unzipped) != kFiles + 1) {
            bench::Fail(state, QStringLiteral("unzip extracted %1 files").arg(FilesBelow(unzipped)));
            return;
        }
    }
    state.counters["import_ms"] = best;
    state.counters["unzip_sync_ms"] = bestReference;
    bench::CheckGoal(state, QStringLiteral("package import against unzip and sync"), best / bestReference,
                     2.0);
}

} // namespace

BENCHMARK(BM_ImportLargestPackage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

int main(int argc, char** argv) {
    return bench::Main(argc, argv);
}
