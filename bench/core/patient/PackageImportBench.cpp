// Import of a patient package of 1,000 files of 16 KiB (made once into a temporary folder) into a
// fresh data folder: extraction, one sync at its end, placement and the database rows. The
// "per_file" counter is the time each file costs.
#include "core/app/PlovitanApp.h"
#include "core/base/ZipHelper.h"
#include "core/database/PatientDB.h"
#include "core/patient/PackageImport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr int kFiles = 1000;
constexpr int kFileBytes = 16 << 10;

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
            QFile file(work + QStringLiteral("/Initial/file%1.txt").arg(i, 4, 10, QLatin1Char('0')));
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

void BM_ImportThousandFilePackage(benchmark::State& state) {
    const QString package = Package();
    const QString data = BenchFolder().path() + QStringLiteral("/data");
    const ImportConfirmStep never = [](int, const CPatient&, const QString&) {
        return import_confirm_answer();
    };
    for (auto _ : state) {
        state.PauseTiming();
        QDir(data).removeRecursively();
        QDir().mkpath(data + QStringLiteral("/measurement"));
        theApp.SetUserDataFolder(data);
        {
            CPatientDB db;
            if (db.OpenPatientDB(theApp.GetPatientDbPath()) != 0)
                std::abort();
        }
        state.ResumeTiming();
        CPatient imported;
        if (!ImportPatient(package, never, imported))
            state.SkipWithError("import failed");
    }
    state.counters["per_file"] = benchmark::Counter(kFiles, benchmark::Counter::kIsIterationInvariantRate |
                                                                benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_ImportThousandFilePackage)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime() // the sync at the end is waiting, not computing
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
