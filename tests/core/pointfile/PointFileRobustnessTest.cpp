// The reader against broken files: every truncation of valid files, and a seeded run of mutated
// files. Nothing may crash (the sanitizer build of the fuzz target runs the same kind of input),
// a refused file must leave the caller's tracing alone, and whatever is read must write and read
// back again.
#include "core/pointfile/PointFileReader.h"

#include "core/database/PatientProcess.h"
#include "core/pointfile/PointFileTestSupport.h"
#include "core/pointfile/PointFileWriter.h"
#include "core/tracing/SyntheticTracing.h"
#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {

PointFileReadStatus Decode(const QByteArray& b, point_file_content& out) {
    return DecodePointFile(reinterpret_cast<const uint8_t*>(b.constData()), size_t(b.size()), out);
}

std::vector<QByteArray> Seeds() {
    std::vector<QByteArray> seeds;
    for (const char* name : {"pt_v1_full.pt", "pt_v2_full.pt", "pt_v3_full.pt", "pt_v4_full.pt",
                             "pt_v4_empty_tracing.pt", "pt_v4_no_set.pt"})
        seeds.push_back(FixtureBytes(name));
    // A tracing made by the model, as the writer lays it out.
    CurvedObjectInfo t = synthetic::MakeSyntheticTracing(1.0);
    QByteArray own;
    EncodePointFile({&t}, {1, 2.0, 3, 1}, 1.0, own);
    seeds.push_back(own);
    return seeds;
}

// Loads through the progress record into a list that holds a tracing; a refused file must leave
// it exactly as it was.
void ExpectLoadKeepsHeldTracingOnFailure(const QByteArray& bytes, const QString& path) {
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    CurvedObjectInfo* held = new CurvedObjectInfo;
    held->name = QStringLiteral("held");
    held->AddLandmark({1, 2}, 6, "S", GroupSkull);
    std::list<CurvedObjectInfo*> list{held};
    CFakePointFileView view(0);
    CPatientProcess process;
    const int result = process.LoadPointFile(list, path, &view);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.front(), held);
    if (result == 0) {
        EXPECT_EQ(held->objects.size(), 1u);
        EXPECT_EQ(held->name, "held");
        EXPECT_EQ(view.attached, nullptr);
    }
    delete held;
}

// Mutations that reach the reader's checks: bit flips, stray bytes, extreme counts and numbers
// written over fields, cuts, and repeated or removed stretches.
class CMutator {
public:
    explicit CMutator(uint64_t seed) : m_rng(seed) {}

    void Mutate(QByteArray& b) {
        const int edits = 1 + int(Below(4));
        for (int i = 0; i < edits; ++i)
            MutateOnce(b);
    }

private:
    uint64_t Below(uint64_t n) { return n ? m_rng() % n : 0; }

    void PutU32(QByteArray& b, qsizetype at, uint32_t v) {
        for (int i = 0; i < 4 && at + i < b.size(); ++i)
            b[at + i] = char(v >> (8 * i));
    }

    void MutateOnce(QByteArray& b) {
        static const uint32_t kNumbers[] = {0,          1,          2,      3,        4,          5,
                                            7,          0xFF,       0xFFFF, 0x10000,  0x7FFFFFFF, 0x80000000,
                                            0xFFFFFFFF, 0xFFFFFFFE, 17472,  0x200000, 0x200001};
        // Count and version fields of the header, the set record and the first contour record.
        static const qsizetype kCountFields[] = {4, 8, 12, 296, 300, 588, 596, 620};
        static const double kDoubles[] = {std::numeric_limits<double>::quiet_NaN(),
                                          std::numeric_limits<double>::infinity(),
                                          -1e308,
                                          1e308,
                                          -0.0,
                                          5e-324};
        const qsizetype size = b.size();
        switch (Below(8)) {
        case 0:
            if (size)
                b[qsizetype(Below(size))] = char(b[qsizetype(Below(size))] ^ char(1u << Below(8)));
            break;
        case 1:
            if (size)
                b[qsizetype(Below(size))] = char(Below(256));
            break;
        case 2:
            if (size)
                PutU32(b, qsizetype(Below(size)) & ~qsizetype(3), kNumbers[Below(std::size(kNumbers))]);
            break;
        case 3:
            PutU32(b, kCountFields[Below(std::size(kCountFields))], kNumbers[Below(std::size(kNumbers))]);
            break;
        case 4:
            b.truncate(qsizetype(Below(size + 1)));
            break;
        case 5:
            if (size >= 8) {
                double d = kDoubles[Below(std::size(kDoubles))];
                std::memcpy(b.data() + (qsizetype(Below(size - 7)) & ~qsizetype(7)), &d, 8);
            }
            break;
        case 6:
            if (size) {
                const qsizetype from = qsizetype(Below(size));
                b.insert(qsizetype(Below(size)), b.mid(from, qsizetype(Below(1300))));
            }
            break;
        default:
            if (size)
                b.remove(qsizetype(Below(size)), qsizetype(Below(1300)));
            break;
        }
    }

    std::mt19937_64 m_rng;
};

} // namespace

TEST(PointFileRobustness, EveryTruncationIsRefused) {
    const QString path = MakeTestFolder("truncation") + "/cut.pt";
    for (const QByteArray& seed : Seeds()) {
        for (qsizetype n = 0; n < seed.size(); ++n) {
            point_file_content content;
            const QByteArray cut = seed.left(n);
            ASSERT_NE(Decode(cut, content), PointFileReadOk) << "cut at " << n << " of " << seed.size();
            EXPECT_EQ(content.tracing, nullptr);
            if (n % 211 == 0)
                ExpectLoadKeepsHeldTracingOnFailure(cut, path);
        }
        point_file_content whole;
        EXPECT_EQ(Decode(seed, whole), PointFileReadOk) << whole.error.toStdString();
    }
    Recorder().Clear();
}

TEST(PointFileRobustness, SeededMutationsNeverBreakTheReader) {
    const std::vector<QByteArray> seeds = Seeds();
    const QString path = MakeTestFolder("mutations") + "/mutated.pt";
    CMutator mutator(20240611);
    constexpr int kRuns = 100000;
    int read = 0;
    for (int run = 0; run < kRuns; ++run) {
        QByteArray b = seeds[size_t(run) % seeds.size()];
        mutator.Mutate(b);
        point_file_content content;
        const PointFileReadStatus status = Decode(b, content);
        if (run % 1000 == 0)
            ExpectLoadKeepsHeldTracingOnFailure(b, path);
        if (status != PointFileReadOk) {
            ASSERT_EQ(content.tracing, nullptr);
            continue;
        }
        ++read;
        // What was read writes out and reads back with the same contours.
        if (!content.tracing)
            continue;
        QByteArray again;
        ASSERT_EQ(EncodePointFile({content.tracing.get()}, content.view, content.tracing->scale, again),
                  PointFileWritten)
            << "run " << run;
        point_file_content back;
        ASSERT_EQ(Decode(again, back), PointFileReadOk) << "run " << run << ": " << back.error.toStdString();
        ASSERT_EQ(back.tracing->objects.size(), content.tracing->objects.size()) << "run " << run;
    }
    // The mutations must leave enough files readable to exercise the whole reader.
    EXPECT_GT(read, kRuns / 20);
    Recorder().Clear();
}
