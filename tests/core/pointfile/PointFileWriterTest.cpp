/*
 * Checks the point-file writer by encoding tracings with EncodePointFile and reading fields back
 * at fixed offsets with the test's own decoders. In the layout the tests rely on, the header and
 * view fields take bytes 0 to 167, the one tracing's set record starts at 168, its first contour
 * record at 440 and that contour's anchor at 632. Beyond single fields, it rewrites the
 * script-made fixtures byte for byte and sends synthetic tracings through the reader and back. It
 * also checks that SavePointFile reports each failure once, keeps the previous file and leaves no
 * extra entries behind.
 */
#include "core/pointfile/PointFileWriter.h"

#include "core/app/PlovitanApp.h"
#include "core/pointfile/PointFileTestSupport.h"
#include "core/tracing/SyntheticTracing.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// Fields read back here by their own little-endian decoding, not the program's.
uint32_t U32At(const QByteArray& b, qsizetype at) {
    // Assembles the value from the highest byte (at + 3) down to the lowest, so the bytes DD CC BB
    // AA read as 0xAABBCCDD; at + 3 must lie inside the array.
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | uint8_t(b.at(at + i));
    return v;
}

// Same byte order over eight bytes; the bits are then copied into a double, since memcpy gives a
// defined reinterpretation where a pointer cast would not.
double F64At(const QByteArray& b, qsizetype at) {
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | uint8_t(b.at(at + i));
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// A status other than PointFileWritten fails the test without stopping it, and whatever was put in
// out is still returned; the defaults are an empty view record and zoom 1.0.
QByteArray Encode(const std::list<CurvedObjectInfo*>& tracings, const PointFileViewRecord& view = {},
                  double zoom = 1.0) {
    QByteArray out;
    EXPECT_EQ(EncodePointFile(tracings, view, zoom, out), PointFileWritten);
    return out;
}

// One open-curve contour of default points; each point adds 120 bytes to the file, which lets the
// tests choose a file size.
CurvedObjectInfo TracingWithCurvePoints(int count) {
    CurvedObjectInfo t;
    CurvedObject c;
    c.kind = ContourOpenCurve;
    c.points.resize(size_t(count));
    t.objects.push_back(c);
    return t;
}

} // namespace

// Sizes: 168 with no set; 440 = 168 plus the set record; 752 = 440 plus the 192-byte contour
// record plus one 120-byte anchor.
TEST(PointFileWriter, RecordSizesCountsAndOffsets) {
    CurvedObjectInfo bare;
    CurvedObjectInfo oneLandmark;
    oneLandmark.AddLandmark({10, 20}, 6, "S", GroupSkull);
    struct Case {
        const char* what;
        std::list<CurvedObjectInfo*> tracings;
        qsizetype size;
        uint32_t sets;
    };
    const Case cases[] = {
        {"no tracing", {}, 168, 0},
        {"tracing without contours", {&bare}, 440, 1},
        {"one single-landmark contour", {&oneLandmark}, 752, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray b = Encode(c.tracings);
        ASSERT_EQ(b.size(), c.size);
        EXPECT_EQ(U32At(b, 0), 0xAABBCCDDu);
        EXPECT_EQ(U32At(b, 4), 4u); // version 4, minor version 0
        EXPECT_EQ(U32At(b, 8), c.sets);
        EXPECT_EQ(U32At(b, 12), uint32_t(c.size));
        if (c.sets == 1) {
            // In the set record, offset 128 holds the contour count and 132 the offset where the
            // set ends, here the file size.
            EXPECT_EQ(U32At(b, 168 + 128), uint32_t(c.tracings.front()->objects.size()));
            EXPECT_EQ(U32At(b, 168 + 132), uint32_t(c.size)); // end offset
        }
    }
    // The contour record of the landmark: counts and the offsets of the lists that follow it.
    const QByteArray b = Encode({&oneLandmark});
    // The only contour record follows the set record at 168 + 272.
    const qsizetype contour = 440;
    EXPECT_EQ(U32At(b, contour + 0), 0u);     // kind
    // GroupSkull is stored as the mask 8.
    EXPECT_EQ(U32At(b, contour + 4), 8u);     // group mask
    EXPECT_EQ(U32At(b, contour + 16), 6u);    // landmark index
    EXPECT_EQ(U32At(b, contour + 148), 1u);   // anchor count
    EXPECT_EQ(U32At(b, contour + 152), 632u); // anchors right after the record
    EXPECT_EQ(U32At(b, contour + 156), 0u);   // curve count
    // An empty list still gets an offset, the one just past the data before it, so curve and tooth
    // lists both point at 752.
    EXPECT_EQ(U32At(b, contour + 176), 752u); // curve list would start past the anchor
    EXPECT_EQ(U32At(b, contour + 180), 0u);   // tooth count
    EXPECT_EQ(U32At(b, contour + 184), 752u);
    // The anchor begins with its zero-ended name; x and y are doubles at 72 and 80 within the
    // 120-byte anchor record.
    EXPECT_EQ(QByteArray(b.constData() + 632, 2), QByteArray("S\0", 2));
    EXPECT_EQ(F64At(b, 632 + 72), 10.0);
    EXPECT_EQ(F64At(b, 632 + 80), 20.0);
}

// The view record goes into the header: rotation mode at 16, angle at 24, save time at 32 with a
// zero high word at 36 because it fits in 32 bits, measure mode at 40.
TEST(PointFileWriter, ViewRecordAndZoomAsScale) {
    CurvedObjectInfo t;
    t.scale = 1.0;
    t.rulerLength = 42.5;
    t.spareWords = {1600, 1200};
    const PointFileViewRecord view{2, -17.25, 1546300800, 2};
    const QByteArray b = Encode({&t}, view, 2.0);
    EXPECT_EQ(U32At(b, 16), 2u);
    EXPECT_EQ(F64At(b, 24), -17.25);
    EXPECT_EQ(U32At(b, 32), 1546300800u);
    EXPECT_EQ(U32At(b, 36), 0u);
    EXPECT_EQ(U32At(b, 40), 2u);
    EXPECT_EQ(U32At(b, 168 + 84), 1600u);
    EXPECT_EQ(U32At(b, 168 + 88), 1200u);
    // The tracing's own scale of 1.0 is ignored here; the zoom passed to the encoder is what lands
    // in the set's scale field.
    EXPECT_EQ(F64At(b, 168 + 96), 2.0); // the view's zoom, not the tracing's scale
    EXPECT_EQ(F64At(b, 168 + 104), 42.5);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(U32At(b, 168 + 32 + 4 * i), t.colors[i].value);
        EXPECT_EQ(U32At(b, 168 + 52 + 4 * i), uint32_t(t.widths[i]));
    }
}

// The name field is 32 bytes at 168: at most 31 bytes of encoded text, never a split character,
// then zeros to the end.
TEST(PointFileWriter, TracingNameKeepsWholeCharactersOfAtMost31Bytes) {
    struct Case {
        QString name;
        QByteArray stored;
    };
    const QString thirtyOne(31, QLatin1Char('a'));
    // Traced: 33 single bytes cut to 31; 16 two-byte characters make 32, so 15 remain (30 bytes);
    // 15 + 9 × 2 = 33, so 8 of the wide characters remain (31 bytes).
    const Case cases[] = {
        {thirtyOne, thirtyOne.toLatin1()},
        {thirtyOne + "bc", thirtyOne.toLatin1()},
        // 16 two-byte characters: the 16th would leave no room for the ending zero.
        {QString(16, QChar(0x6D4B)), QByteArray("\xB2\xE2").repeated(15)},
        {QString(15, QLatin1Char('x')) + QString(9, QChar(0x6D4B)),
         QByteArray(15, 'x') + QByteArray("\xB2\xE2").repeated(8)},
    };
    for (const Case& c : cases) {
        CurvedObjectInfo t;
        t.name = c.name;
        const QByteArray b = Encode({&t});
        const QByteArray field = b.mid(168, 32);
        EXPECT_EQ(field.left(c.stored.size()), c.stored) << c.name.toStdString();
        EXPECT_EQ(field.mid(c.stored.size()), QByteArray(32 - c.stored.size(), '\0'));
    }
}

// The view record comes from the fixture's JSON entry; a fixture whose entry has no tracing is
// written from an empty list.
TEST(PointFileWriter, RewritesTheScriptMadeFilesByteForByte) {
    for (const char* name : {"pt_v4_full.pt", "pt_v4_empty_tracing.pt", "pt_v4_no_set.pt"}) {
        SCOPED_TRACE(name);
        const QByteArray fixture = FixtureBytes(name);
        const Json::Value& e = FixtureExpectation(name);
        const Json::Value& v = e["view"];
        const PointFileViewRecord view{v["rotationMode"].asInt(), v["rotationAngle"].asDouble(),
                                       v["saveTime"].asInt64(), v["measureMode"].asInt()};
        std::list<CurvedObjectInfo*> tracings;
        std::unique_ptr<CurvedObjectInfo> t;
        double zoom = 1.0;
        if (!e["tracing"].isNull()) {
            t = DecodeOrFail(fixture);
            ASSERT_TRUE(t);
            // The zoom is taken from the decoded scale, because the writer stores its zoom
            // argument in that field.
            zoom = t->scale;
            tracings.push_back(t.get());
        }
        EXPECT_EQ(Encode(tracings, view, zoom), fixture);
    }
}

TEST(PointFileWriter, ModelTracingsReadBackEqual) {
    struct Case {
        const char* what;
        std::function<void(CurvedObjectInfo&)> edit;
    };
    const Case cases[] = {
        {"as built", [](CurvedObjectInfo&) {}},
        {"zoomed",
         [](CurvedObjectInfo& t) {
             // Scale is set back to 1.0 before zooming, and the field is then set to the zoom so
             // that Encode writes 2.5.
             t.SetScale(1.0);
             t.Zoom(2.5);
             t.scale = 2.5;
         }},
        {"turned and moved",
         [](CurvedObjectInfo& t) {
             t.UpdateDrive();
             t.Rotate(CZevraPoint(330, 90), true);
             t.Translate(CZevraPoint(75, 55));
         }},
        {"names in CP936 and at full length",
         [](CurvedObjectInfo& t) {
             t.name = QStringLiteral("华西分析法");
             t.objects.front().landmarks.front().SetName(QStringLiteral("标尺点一"));
             // A 63-character point name checks the longest name the round trip is expected to
             // keep.
             t.objects.back().points.push_back(
                 synthetic::MakePoint(5.125, 6.75, PointDriven, QString(63, 'n')));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CurvedObjectInfo t = synthetic::MakeSyntheticTracing(1.0);
        t.spareWords = {640, 480};
        c.edit(t);
        // Polar values as the reader recomputes them, so that the bytes can be compared too.
        t.SetScale(t.scale);
        const QByteArray bytes = Encode({&t}, {}, t.scale);
        const std::unique_ptr<CurvedObjectInfo> back = DecodeOrFail(bytes);
        ASSERT_TRUE(back);
        CurvedObjectInfo expected = t;
        // The reader renames the tracing through TranslateMethodName, so the expected copy is
        // renamed the same way.
        expected.name = theApp.TranslateMethodName(t.name);
        ExpectSameTracing(expected, *back, true);
        // What was read writes out to the same bytes: nothing is lost or added on the way.
        back->name = t.name;
        EXPECT_EQ(Encode({back.get()}, {}, back->scale), bytes);
    }
}

// Two saves of the same tracing and view must match each other and the in-memory encoding exactly.
TEST(PointFileWriter, SavingTwiceGivesTheSameBytes) {
    CurvedObjectInfo t = synthetic::MakeSyntheticTracing(1.5);
    const QString folder = MakeTestFolder("save-twice");
    const PointFileViewRecord view{1, 3.5, 1700000000, 1};
    ASSERT_EQ(SavePointFile({&t}, folder + "/a.pt", view, 1.5), PointFileWritten);
    ASSERT_EQ(SavePointFile({&t}, folder + "/b.pt", view, 1.5), PointFileWritten);
    const QByteArray a = ReadFileBytes(folder + "/a.pt");
    EXPECT_FALSE(a.isEmpty());
    EXPECT_EQ(a, ReadFileBytes(folder + "/b.pt"));
    EXPECT_EQ(a, Encode({&t}, view, 1.5));
}

TEST(PointFileWriter, FailuresKeepTheOldFileAndSaySo) {
    const QString folder = MakeTestFolder("save-failures");
    const QString path = folder + "/old.pt";
    const QByteArray old("previous content");
    // Empty tracings; two of them trigger the one-set limit.
    CurvedObjectInfo a, b;
    // 632 bytes of header, view, set and contour records, then 120 per point: 17,471 points make
    // exactly 2,097,152 bytes.
    CurvedObjectInfo exactly = TracingWithCurvePoints(17471);
    CurvedObjectInfo over = TracingWithCurvePoints(17472);
    // A directory named taken.pt makes writing to that path fail.
    QDir(folder).mkpath("taken.pt");
    struct Case {
        const char* what;
        std::list<CurvedObjectInfo*> tracings;
        QString path;
        PointFileWriteStatus status;
        QString message;
    };
    const Case cases[] = {
        {"two tracings",
         {&a, &b},
         path,
         PointFileTooManySets,
         "Patient point set number can't be more than one!Save file failed!"},
        {"over 2 MB", {&over}, path, PointFileTooLarge, "Point size more than 2M Bytes!"},
        {"a folder in the way",
         {&a},
         folder + "/taken.pt",
         PointFileWriteFailed,
         "Save patient point file \"" + folder + "/taken.pt\" failed!"},
        {"missing folder",
         {&a},
         folder + "/missing/new.pt",
         PointFileWriteFailed,
         "Save patient point file \"" + folder + "/missing/new.pt\" failed!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The old file is rewritten before each case, so every failure is checked against the same
        // bytes.
        WriteFileBytes(path, old);
        Recorder().Clear();
        EXPECT_EQ(SavePointFile(c.tracings, c.path, {}, 1.0), c.status);
        EXPECT_EQ(Recorder().Messages(), QStringList{c.message});
        EXPECT_EQ(ReadFileBytes(path), old);
        // A failed save into a missing folder does not create that folder.
        EXPECT_FALSE(QFileInfo::exists(folder + "/missing"));
    }
    EXPECT_TRUE(QFileInfo(folder + "/taken.pt").isDir());

    Recorder().Clear();
    // A file of exactly the limit is written with no message.
    EXPECT_EQ(SavePointFile({&exactly}, path, {}, 1.0), PointFileWritten);
    EXPECT_TRUE(Recorder().Messages().isEmpty());
    EXPECT_EQ(QFileInfo(path).size(), 2097152);
    // Only the point file and the folder are left: no temporary file stays behind.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList({"old.pt", "taken.pt"}));
}

TEST(PointFileWriter, FullDiskKeepsTheOldFileAndReportsTheFailure) {
    CFullDisk disk("pointfile-full-disk");
    ZEVRA_REQUIRE_FULL_DISK(disk);
    const QString path = disk.Folder() + "/p.pt";
    // A small file stays in the writer's buffer until the last flush: the case that went wrong.
    CurvedObjectInfo t = TracingWithCurvePoints(100);
    ASSERT_EQ(SavePointFile({&t}, path, {}, 1.0), PointFileWritten);
    const QByteArray old = ReadFileBytes(path);
    ASSERT_GT(old.size(), 1000);
    ASSERT_LT(old.size(), 16 * 1024);

    // 150 points make 18,632 bytes, which the filled disk cannot take.
    CurvedObjectInfo bigger = TracingWithCurvePoints(150);
    disk.Fill();
    Recorder().Clear();
    EXPECT_EQ(SavePointFile({&bigger}, path, {}, 1.0), PointFileWriteFailed);
    EXPECT_EQ(Recorder().Messages(), QStringList{"Save patient point file \"" + path + "\" failed!"});
    EXPECT_EQ(ReadFileBytes(path), old);
    // After the disk is released, the folder holds only the old p.pt.
    disk.Release();
    EXPECT_EQ(QDir(disk.Folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"p.pt"});
}
