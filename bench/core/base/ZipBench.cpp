// Zipping a data folder of X-ray pictures (200 MB of JPEG-like files, generated once into a
// temporary folder) against plainly copying it: pictures are stored, so the two should be close.
#include "core/base/ZipHelper.h"
#include "core/platform/FileHelpers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr int kPatients = 10;
constexpr int kImagesPerPatient = 10;
constexpr int kImageBytes = 2 << 20; // 10 x 10 x 2 MiB = 200 MiB

// The generated folder, made on first use and removed at exit.
const QTemporaryDir& DataFolder() {
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/zevra-bench-XXXXXX"));
    static bool made = false;
    if (!made) {
        made = true;
        // A fixed seed, so every run writes the same bytes.
        std::mt19937 random(7);
        // One buffer serves every file and is refilled for each one, so no two pictures have the
        // same contents.
        QByteArray bytes(kImageBytes, '\0');
        for (int p = 0; p < kPatients; ++p) {
            // Each patient folder name carries non-ASCII characters, so zipping, copying and
            // unzipping all go through non-ASCII paths laid out as LocalUser/<name><p>/Initial.
            const QString folder = dir.path() + QStringLiteral("/LocalUser/患者%1/Initial").arg(p);
            QDir().mkpath(folder);
            for (int i = 0; i < kImagesPerPatient; ++i) {
                auto* words = reinterpret_cast<uint32_t*>(bytes.data());
                // Filled as 32-bit words: 2 MiB divides by 4, so kImageBytes / 4 words cover the
                // whole buffer.
                for (int w = 0; w < kImageBytes / 4; ++w)
                    words[w] = random();
                // The first four bytes are set to a JPEG file's leading markers so each file
                // starts like a picture; the random rest leaves nothing for compression to gain.
                bytes[0] = '\xFF';
                bytes[1] = '\xD8';
                bytes[2] = '\xFF';
                bytes[3] = '\xE0';
                QFile file(folder + QStringLiteral("/image%1.jpg").arg(i));
                if (file.open(QIODevice::WriteOnly))
                    file.write(bytes);
            }
        }
    }
    return dir;
}

void BM_ZipFolder(benchmark::State& state) {
    const QString root = DataFolder().path();
    for (auto _ : state) {
        CZipHelper zip;
        if (!zip.ZipFolder(root + QStringLiteral("/LocalUser"), root + QStringLiteral("/backup.zip")))
            state.SkipWithError("zip failed");
    }
    // Counts only the picture bytes, not the archive's own headers, so the zip, copy and unzip
    // rows report throughput on the same figure.
    state.SetBytesProcessed(state.iterations() * int64_t(kPatients) * kImagesPerPatient * kImageBytes);
    // The archive is removed once, after the last iteration.
    QFile::remove(root + QStringLiteral("/backup.zip"));
}

void BM_CopyFolder(benchmark::State& state) {
    const QString root = DataFolder().path();
    for (auto _ : state) {
        // Deleting the previous copy is left out of the timing, so each timed copy writes into a
        // folder that is not there yet.
        state.PauseTiming();
        QDir(root + QStringLiteral("/copy")).removeRecursively();
        state.ResumeTiming();
        if (!CopyFolder(root + QStringLiteral("/LocalUser"), root + QStringLiteral("/copy")))
            state.SkipWithError("copy failed");
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kPatients) * kImagesPerPatient * kImageBytes);
    QDir(root + QStringLiteral("/copy")).removeRecursively();
}

void BM_UnzipToFolder(benchmark::State& state) {
    const QString root = DataFolder().path();
    CZipHelper zip;
    // The archive is made once, before the loop and outside the timing, so only the unzip is
    // measured.
    if (!zip.ZipFolder(root + QStringLiteral("/LocalUser"), root + QStringLiteral("/restore.zip"))) {
        state.SkipWithError("zip failed");
        return;
    }
    for (auto _ : state) {
        if (!zip.UnzipToFolder(root + QStringLiteral("/restore.zip"), root + QStringLiteral("/restored")))
            state.SkipWithError("unzip failed");
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kPatients) * kImagesPerPatient * kImageBytes);
    QFile::remove(root + QStringLiteral("/restore.zip"));
    QDir(root + QStringLiteral("/restored")).removeRecursively();
}

} // namespace

// Wall-clock time, so time spent waiting on the disk counts, which CPU time would leave out.
BENCHMARK(BM_ZipFolder)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyFolder)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnzipToFolder)->Unit(benchmark::kMillisecond)->UseRealTime();
