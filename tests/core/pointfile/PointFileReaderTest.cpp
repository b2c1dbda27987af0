/*
 * Tests the point-file reader from raw bytes up to CPatientProcess::LoadPointFile. DecodePointFile
 * is run on fixtures of each version and compared with JSON expectations and with a write-and-read
 * round trip. Loads through a fake engine and view check which view fields, steps and caption each
 * version and view kind produce. Damaged or unopenable files must refuse with a message and leave
 * the caller's list as it was. Small helpers patch little-endian fields at fixed offsets in copies
 * of the fixtures and save them to one test folder.
 */
#include "core/pointfile/PointFileReader.h"

#include "core/database/PatientProcess.h"
#include "core/pointfile/PointFileTestSupport.h"
#include "core/pointfile/PointFileWriter.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace {

// One fixture per file version, plus version 4 with an empty tracing and with no point set. Each
// name also keys an entry in point_files.json.
const char* const kFixtures[] = {"pt_v1_full.pt", "pt_v2_full.pt",          "pt_v3_full.pt",
                                 "pt_v4_full.pt", "pt_v4_empty_tracing.pt", "pt_v4_no_set.pt"};

// Writes v little-endian, low byte first: 0x12345678 lands as 78 56 34 12. The caller keeps at+3
// inside the array.
void PutU32(QByteArray& b, qsizetype at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = char(v >> (8 * i));
}

// Two-byte little-endian write, used for the version field at offset 4.
void PutU16(QByteArray& b, qsizetype at, uint16_t v) {
    b[at] = char(v);
    b[at + 1] = char(v >> 8);
}

// memcpy takes the double's bit pattern as an integer so that NaN and infinity are written
// exactly, low byte first like the other fields.
void PutF64(QByteArray& b, qsizetype at, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 8; ++i)
        b[at + i] = char(bits >> (8 * i));
}

// The folder is made once, on the first call, and shared by every test here. WriteOnly truncates,
// so reusing a name replaces the earlier file.
QString WriteFile(const QString& name, const QByteArray& bytes) {
    static const QString folder = MakeTestFolder("point-files");
    const QString path = folder + "/" + name;
    // f is closed and flushed when it goes out of scope on return, so the file is complete before
    // the caller loads the path.
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// Index 7 and name "Initial" are what the loads are expected to copy into each tracing's
// progressIndex and progressName.
CPatientProcess MakeProcess() {
    CPatientProcess p;
    p.ProcessIndex = 7;
    p.ProcessName = QStringLiteral("Initial");
    return p;
}

// A tracing already in a view's list: one landmark and a name of its own.
CurvedObjectInfo* MakeHeldTracing() {
    // Heap tracing owned by whichever list holds it and freed by FreeAll. The refusal tests expect
    // it to keep exactly this one contour and this name.
    auto* t = new CurvedObjectInfo;
    t->name = QStringLiteral("held");
    t->AddLandmark({1, 2}, 6, "S", GroupSkull);
    return t;
}

// Deletes every tracing the list owns, then empties the list so no dangling pointers remain in it.
void FreeAll(std::list<CurvedObjectInfo*>& list) {
    for (CurvedObjectInfo* t : list)
        delete t;
    list.clear();
}

} // namespace

// For every fixture: decode and compare with the JSON, write again and read back, then load
// through a process without a view.
TEST(PointFileReader, ScriptMadeFilesOfEveryVersionReadAsWritten) {
    for (const char* name : kFixtures) {
        SCOPED_TRACE(name);
        const QByteArray bytes = FixtureBytes(name);
        const Json::Value& e = FixtureExpectation(name);
        point_file_content content;
        // DecodePointFile fills content and, on failure, an error text that is printed with the
        // assertion.
        ASSERT_EQ(DecodePointFile(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()),
                                  content),
                  PointFileReadOk)
            << content.error.toStdString();
        EXPECT_EQ(content.version, e["version"].asInt());
        // Whether a view record was read must agree with whether the fixture's expectation has
        // one.
        EXPECT_EQ(content.hasViewRecord, !e["view"].isNull());
        if (content.hasViewRecord) {
            EXPECT_EQ(content.view.rotationMode, e["view"]["rotationMode"].asInt());
            EXPECT_EQ(content.view.rotationAngle, e["view"]["rotationAngle"].asDouble());
            EXPECT_EQ(content.view.saveTime, e["view"]["saveTime"].asInt64());
            EXPECT_EQ(content.view.measureMode, e["view"]["measureMode"].asInt());
        }
        // Fatal, because content.tracing is dereferenced just below when the JSON expects one.
        ASSERT_EQ(content.tracing != nullptr, !e["tracing"].isNull());
        if (content.tracing) {
            ExpectTracingMatchesFixture(*content.tracing, e["tracing"], false);
            // The tooth table is returned beside the tracing in content, not inside it.
            EXPECT_EQ(content.toothTable, e["tracing"]["toothTable"].asInt());
            // Written again (as version 4, whatever it was read from) it reads back the same.
            QByteArray again;
            // EncodePointFile takes a list of tracings, the view record and the scale. Its output
            // is decoded and compared including polar values.
            ASSERT_EQ(EncodePointFile({content.tracing.get()}, content.view, content.tracing->scale, again),
                      PointFileWritten);
            const std::unique_ptr<CurvedObjectInfo> back = DecodeOrFail(again);
            ASSERT_TRUE(back);
            ExpectSameTracing(*content.tracing, *back, true);
        }

        // Loaded for a progress without a view: the same values, the polar ones recomputed.
        CPatientProcess process = MakeProcess();
        Recorder().Clear();
        // LoadPointFile returns 1 on success. With a nullptr view the tracing goes into the
        // process's own list.
        ASSERT_EQ(process.LoadPointFile(process.Tracings, WriteFile(name, bytes), nullptr), 1);
        EXPECT_TRUE(Recorder().Messages().isEmpty());
        ASSERT_EQ(process.Tracings.size(), e["tracing"].isNull() ? 0u : 1u);
        // LoadedTracing points at the list's only tracing, or stays null for a fixture without
        // one.
        EXPECT_EQ(process.LoadedTracing, e["tracing"].isNull() ? nullptr : process.Tracings.front());
        if (process.LoadedTracing)
            ExpectTracingMatchesFixture(*process.LoadedTracing, e["tracing"], true);
        // process.Tracings owns the loaded tracing, so it is freed before the next fixture.
        FreeAll(process.Tracings);
    }
}

// Each record reader takes a record version, a destination, a source and the bytes available. It
// returns the bytes consumed, or 0 when the destination or source is null or too few bytes are
// given.
TEST(PointFileReader, RecordHelpersTakeTheVersionsSizes) {
    const QByteArray v2 = FixtureBytes("pt_v2_full.pt");
    const QByteArray v4 = FixtureBytes("pt_v4_full.pt");
    // The first point record: after header, view record, set record and the first contour record.
    const auto* p2 = reinterpret_cast<const uint8_t*>(v2.constData()) + 16 + 152 + 272 + 192;
    const auto* p4 = reinterpret_cast<const uint8_t*>(v4.constData()) + 16 + 152 + 272 + 192;
    AnchorPoint point;
    CToothObj tooth;
    struct Case {
        // std::function lets each case call a different reader with its own arguments, run only
        // inside the loop.
        std::function<size_t()> read;
        size_t expected;
    };
    // Point records take 112 bytes as version 2 and 120 as version 4, so 119 is one short. The
    // tooth cases reuse the same pointers as a source of enough bytes; only the returned size is
    // checked.
    const Case cases[] = {
        {[&] { return CPatientProcess::ReadPointRecord(2, &point, p2, 112); }, 112},
        {[&] { return CPatientProcess::ReadPointRecord(4, &point, p4, 120); }, 120},
        {[&] { return CPatientProcess::ReadPointRecord(4, &point, p4, 119); }, 0},
        {[&] { return CPatientProcess::ReadPointRecord(4, nullptr, p4, 120); }, 0},
        {[&] { return CPatientProcess::ReadPointRecord(4, &point, nullptr, 120); }, 0},
        {[&] { return CPatientProcess::ReadToothRecord(1, &tooth, p2, 1144); }, 1144},
        {[&] { return CPatientProcess::ReadToothRecord(3, &tooth, p4, 1224); }, 1224},
        {[&] { return CPatientProcess::ReadToothRecord(3, &tooth, p4, 1223); }, 0},
        {[&] { return CPatientProcess::ReadToothRecord(3, nullptr, p4, 1224); }, 0},
    };
    // The index is printed because the cases have no names.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].read(), cases[i].expected) << "case " << i;
    // Integer positions of the old record become doubles.
    ASSERT_EQ(CPatientProcess::ReadPointRecord(1, &point, p2, 112), 112u);
    EXPECT_EQ(point.Name(), "Ruler Point 1");
    EXPECT_EQ(point.pt, CZevraPoint(20.0, 20.0));
    EXPECT_EQ(point.relAngle, 11.5);
}

// Loads each fixture with a fake engine and a fake view. For each case it compares the view record
// left behind, the steps the view was asked to take, its caption, fill mode and method mask.
TEST(PointFileReader, LoadRestoresTheViewByVersionAndViewKind) {
    CFakePointFileEngine engine;
    // The fake engine's GetMethodType gives 1 for "Steiner" and 0x7FFFFF for any other method.
    // That is why only the Steiner fixture expects mask 1.
    CScopedPointFileEngine registered(&engine);
    struct Case {
        const char* file;
        // A non-zero value overwrites the version field at offset 4 before the load.
        int patchVersion; // 0: as made
        int viewKind;
        PointFileViewRecord record; // the view's record afterwards
        QStringList steps;
        QString caption;
        int fillMode;
        int methodMask;
    };
    // Fields are rotationMode, rotationAngle, saveTime and measureMode, in the order checked
    // below. Values still equal to these afterwards were not overwritten by the load.
    const PointFileViewRecord before{7, 12.5, 99, 2};
    // Steps of an image view when one tracing is loaded: attach, zoom, update with a count of 1,
    // then redraw.
    const QStringList imageRead{"attach", "zoom", "update 1", "redraw-no-erase"};
    // Angles 30 and 330 sum to 360. The version 2 and 3 files read as 330 where version 4 gives
    // 30. A version field of 7 reads like version 4. View kinds 1 and 2 end with rotation mode 0
    // and the bare file name as caption.
    const Case cases[] = {
        // Version 1 only resets the rotation mode.
        {"pt_v1_full.pt", 0, 0, {0, 12.5, 99, 2}, imageRead, "ceph.jpg-(测试分析法)", 1, 0x7FFFFF},
        // Versions 2 and 3 keep the angle the other way round; mode 1 aligns on the FH plane.
        {"pt_v2_full.pt",
         0,
         0,
         {1, 330, 1546300800, 1},
         {"attach", "zoom", "align", "redraw-no-erase"},
         "ceph.jpg-(West China)",
         1,
         0x7FFFFF},
        {"pt_v3_full.pt", 0, 0, {2, 330, 1546300800, 1}, imageRead, "ceph.jpg-(测试分析法)", 1, 0x7FFFFF},
        {"pt_v4_full.pt", 0, 0, {2, 30, 1546300800, 2}, imageRead, "ceph.jpg-(测试分析法)", 1, 0x7FFFFF},
        {"pt_v4_full.pt", 7, 0, {2, 30, 1546300800, 2}, imageRead, "ceph.jpg-(测试分析法)", 1, 0x7FFFFF},
        // Only an image view takes the rotation mode, the zoom step and the caption.
        {"pt_v4_full.pt",
         0,
         1,
         {0, 30, 1546300800, 2},
         {"attach", "redraw-no-erase"},
         "ceph.jpg",
         1,
         0x7FFFFF},
        {"pt_v2_full.pt",
         0,
         2,
         {0, 330, 1546300800, 1},
         {"attach", "redraw-no-erase"},
         "ceph.jpg",
         1,
         0x7FFFFF},
        {"pt_v4_empty_tracing.pt", 0, 0, {2, 30, 1546300800, 1}, imageRead, "ceph.jpg-(Steiner)", -1, 1},
        // No point set: the view record still comes back, nothing is attached.
        {"pt_v4_no_set.pt",
         0,
         0,
         {2, -12.5, 1546300800, 1},
         {"zoom", "update 0", "redraw-no-erase"},
         "ceph.jpg",
         5,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " version " + std::to_string(c.patchVersion) + " view kind " +
                     std::to_string(c.viewKind));
        QByteArray bytes = FixtureBytes(c.file);
        // Only the two bytes of the version field change; the rest of the fixture stays as made.
        if (c.patchVersion)
            PutU16(bytes, 4, uint16_t(c.patchVersion));
        // The same name is reused, so every case overwrites view.pt and expects "view.pt" as the
        // tracing's fileName.
        const QString path = WriteFile("view.pt", bytes);
        CFakePointFileView view(c.viewKind);
        // Preset so that the checks below show which fields each load overwrote and which it left.
        view.record = before;
        CPatientProcess process = MakeProcess();
        std::list<CurvedObjectInfo*> list;
        Recorder().Clear();
        ASSERT_EQ(process.LoadPointFile(list, path, &view), 1);
        EXPECT_TRUE(Recorder().Messages().isEmpty()) << Recorder().Messages().join("|").toStdString();
        EXPECT_EQ(view.record.rotationMode, c.record.rotationMode);
        EXPECT_DOUBLE_EQ(view.record.rotationAngle, c.record.rotationAngle);
        EXPECT_EQ(view.record.saveTime, c.record.saveTime);
        EXPECT_EQ(view.record.measureMode, c.record.measureMode);
        EXPECT_EQ(view.steps, c.steps);
        EXPECT_EQ(view.caption, c.caption);
        EXPECT_EQ(view.toothFillMode, c.fillMode);
        EXPECT_EQ(view.methodMask, c.methodMask);
        // With a view given, the loaded tracing goes to the caller's list and the process's
        // LoadedTracing stays null.
        EXPECT_EQ(process.LoadedTracing, nullptr);
        // The fixture without a point set yields no tracing and leaves nothing attached. The
        // checks below need a tracing, so the case ends here.
        if (list.empty()) {
            EXPECT_EQ(view.attached, nullptr);
            continue;
        }
        ASSERT_EQ(list.size(), 1u);
        CurvedObjectInfo* t = list.front();
        EXPECT_EQ(view.attached, t);
        // The view's line colour comes from the tracing's fourth colour slot.
        EXPECT_EQ(view.lineColour, t->colors[3]);
        EXPECT_EQ(t->progressIndex, 7);
        EXPECT_EQ(t->progressName, "Initial");
        EXPECT_EQ(t->fileName, "view.pt");
        EXPECT_EQ(t->filePath, path);
        EXPECT_TRUE(t->visible);
        // Only the unpatched version-1 file leaves the tracing's measure mode at 0. Every other
        // case gives the tracing the measure mode of the resulting view record.
        EXPECT_EQ(t->measureMode,
                  c.patchVersion == 0 && std::string(c.file) == "pt_v1_full.pt" ? 0 : c.record.measureMode);
        FreeAll(list);
    }
}

// The fake engine names a curve point "K" plus its landmark index, so index 56 gives "K56". Anchor
// landmarks keep the names stored in the file.
TEST(PointFileReader, CurvePointsTakeTheEngineKeysAndAnchorsKeepTheirNames) {
    CFakePointFileEngine engine;
    CScopedPointFileEngine registered(&engine);
    const std::unique_ptr<CurvedObjectInfo> t = DecodeOrFail(FixtureBytes("pt_v4_full.pt"));
    ASSERT_TRUE(t);
    QStringList curveNames, anchorNames;
    for (const CurvedObject& c : t->objects) {
        for (const AnchorPoint& p : c.points)
            curveNames << p.Name();
        for (const AnchorPoint& p : c.landmarks)
            anchorNames << p.Name();
    }
    EXPECT_TRUE(curveNames.contains("K56"));
    EXPECT_TRUE(curveNames.contains("K51"));
    // No curve point carries the stored name containing "Latial", which is found only among the
    // anchors.
    EXPECT_FALSE(curveNames.join("|").contains("Latial"));
    EXPECT_TRUE(anchorNames.contains("L1 Latial Gingival Border"));
    // One curve point still has a stored, non-"K" name, so not every curve point takes an engine
    // key.
    EXPECT_TRUE(curveNames.contains("眶点"));
}

// Loading into process.Tracings without a view, twice, keeps one tracing and appends the file's
// contours to it.
TEST(PointFileReader, WithoutViewTheTracingIsKeptAndRefilledInPlace) {
    const QString path = WriteFile("plain.pt", FixtureBytes("pt_v4_full.pt"));
    CPatientProcess process = MakeProcess();
    Recorder().Clear();
    ASSERT_EQ(process.LoadPointFile(process.Tracings, path, nullptr), 1);
    ASSERT_EQ(process.Tracings.size(), 1u);
    CurvedObjectInfo* first = process.Tracings.front();
    EXPECT_EQ(process.LoadedTracing, first);
    // Contour count after the first load, used to expect exactly double after the second.
    const size_t contours = first->objects.size();

    // A copy of the record shares the tracings.
    const CPatientProcess copy = process;
    EXPECT_EQ(copy.LoadedTracing, first);
    EXPECT_EQ(copy.Tracings, process.Tracings);

    // Read again into the same list: the same tracing, its contours followed by the file's.
    const CurvedObject* oldFirstContour = &first->objects.front();
    ASSERT_EQ(process.LoadPointFile(process.Tracings, path, nullptr), 1);
    ASSERT_EQ(process.Tracings.size(), 1u);
    EXPECT_EQ(process.Tracings.front(), first);
    // With the same file read twice, the contour count doubles.
    EXPECT_EQ(first->objects.size(), 2 * contours);
    EXPECT_EQ(&first->objects.front(), oldFirstContour);
    EXPECT_TRUE(Recorder().Messages().isEmpty());
    FreeAll(process.Tracings);
}

// Each case damages a copy of the v4 fixture in one way. The load must return 0, report exactly
// one message, leave the held tracing untouched and attach nothing. Only the two-sets case changes
// the view record.
TEST(PointFileReader, BadFilesChangeNothingAndSayWhy) {
    const QByteArray good = FixtureBytes("pt_v4_full.pt");
    struct Case {
        const char* what;
        std::function<void(QByteArray&)> damage;
        QString message; // "%s" stands for the path
        bool viewRestored;
    };
    // 168 is where the set record begins (16 + 152), 440 the first contour record (168 + 272), and
    // 632 the first point record (440 + 192). So 588 is a field of that contour, 296 a field of
    // the set, and 704 a position in the first point. 0x200000 appended zero bytes are exactly 2
    // MiB, so the file passes that size.
    const Case cases[] = {
        {"wrong magic", [](QByteArray& b) { PutU32(b, 0, 0x12345678); },
         "Point file has wrong magic: 12345678, 4.0", false},
        {"version 0", [](QByteArray& b) { PutU16(b, 4, 0); }, "Point file has wrong version 0.0", false},
        {"two point sets", [](QByteArray& b) { PutU32(b, 8, 2); },
         "All point data set number is more than one, load failed!", true},
        {"cut inside a contour", [](QByteArray& b) { b.truncate(3000); },
         "Point file '%s' is damaged, load failed!", false},
        {"contour counts more points", [](QByteArray& b) { PutU32(b, 440 + 148, 1000); },
         "Point file '%s' is damaged, load failed!", false},
        {"set counts a huge number of contours", [](QByteArray& b) { PutU32(b, 168 + 128, 0xFFFFFFFF); },
         "Point file '%s' is damaged, load failed!", false},
        {"a position that is not a number", [](QByteArray& b) { PutF64(b, 440 + 192 + 72, NAN); },
         "Point file '%s' is damaged, load failed!", false},
        {"an infinite scale", [](QByteArray& b) { PutF64(b, 168 + 96, INFINITY); },
         "Point file '%s' is damaged, load failed!", false},
        {"more than 2 MB", [](QByteArray& b) { b.append(QByteArray(0x200000, '\0')); },
         "Point file '%s' is more than 2M Bytes, load failed!", false},
        {"empty file", [](QByteArray& b) { b.clear(); }, "Point file '%s' is damaged, load failed!", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bytes = good;
        c.damage(bytes);
        const QString path = WriteFile("bad.pt", bytes);
        CFakePointFileView view(0);
        const PointFileViewRecord before{7, 12.5, 99, 2};
        view.record = before;
        CPatientProcess process = MakeProcess();
        std::list<CurvedObjectInfo*> list{MakeHeldTracing()};
        CurvedObjectInfo* held = list.front();
        Recorder().Clear();
        EXPECT_EQ(process.LoadPointFile(list, path, &view), 0);
        // The expected text has "%s" in place of the path, so each case stays independent of the
        // test folder.
        EXPECT_EQ(Recorder().Messages(), QStringList{QString(c.message).replace("%s", path)});
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list.front(), held);
        EXPECT_EQ(held->objects.size(), 1u);
        EXPECT_EQ(held->name, "held");
        EXPECT_EQ(view.attached, nullptr);
        EXPECT_TRUE(view.steps.isEmpty());
        // With two sets, the view record has already been applied when the load stops: mode 2 and
        // angle 30, as for the intact v4 file. Every other failure leaves the preset record.
        EXPECT_EQ(view.record.rotationMode, c.viewRestored ? 2 : before.rotationMode);
        EXPECT_EQ(view.record.rotationAngle, c.viewRestored ? 30 : before.rotationAngle);
        FreeAll(list);
        // Without a view the record keeps no tracing.
        EXPECT_EQ(process.LoadPointFile(process.Tracings, path, nullptr), 0);
        EXPECT_TRUE(process.Tracings.empty());
        EXPECT_EQ(process.LoadedTracing, nullptr);
    }
}

// Each case prepares a path and a list, queues one answer and checks the result, messages,
// questions and view steps. It also checks that the list keeps its size and LoadedTracing stays
// null.
TEST(PointFileReader, FilesThatCannotBeOpened) {
    const QString folder = MakeTestFolder("point-open");
    const QString good = WriteFile("open.pt", FixtureBytes("pt_v4_full.pt"));
    // A folder exists at the path but cannot be read as a file.
    QDir(folder).mkpath("folder.pt");
    const QString unreadable = folder + "/folder.pt";
    const QString question = "Load patient data '" + unreadable + "' failed! Continue?";
    struct Case {
        const char* what;
        QString path;
        int tracingsBefore;
        bool withView;
        bool answer;
        int result;
        QStringList messages, questions, steps;
    };
    // A missing file or empty path returns 0 with no message. A list already holding two tracings
    // is refused with a message before the file is read. An unreadable file with a view asks a
    // question: yes gives 1 and a redraw, no gives 0 and a close. Without a view it returns 1 and
    // asks nothing.
    const Case cases[] = {
        {"no file", folder + "/none.pt", 0, true, false, 0, {}, {}, {}},
        {"empty path", "", 0, true, false, 0, {}, {}, {}},
        {"two tracings in the list",
         good,
         2,
         true,
         false,
         0,
         {"Patient point set number can't be more than one!Open file failed!"},
         {},
         {}},
        {"unreadable, go on", unreadable, 0, true, true, 1, {}, {question}, {"redraw"}},
        {"unreadable, stop", unreadable, 0, true, false, 0, {}, {question}, {"close"}},
        {"unreadable without a view", unreadable, 0, false, false, 1, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::list<CurvedObjectInfo*> list;
        for (int i = 0; i < c.tracingsBefore; ++i)
            list.push_back(MakeHeldTracing());
        CFakePointFileView view(0);
        CPatientProcess process = MakeProcess();
        Recorder().Clear();
        // An answer is queued in every case, but only the cases that ask a question take it.
        Recorder().QueueAnswer(c.answer);
        EXPECT_EQ(process.LoadPointFile(list, c.path, c.withView ? &view : nullptr), c.result);
        EXPECT_EQ(Recorder().Messages(), c.messages);
        EXPECT_EQ(Recorder().Questions(), c.questions);
        EXPECT_EQ(view.steps, c.steps);
        // The list keeps its size whatever the outcome, so the two held tracings survive their
        // refusal.
        EXPECT_EQ(list.size(), size_t(c.tracingsBefore));
        EXPECT_EQ(process.LoadedTracing, nullptr);
        FreeAll(list);
    }
    // Leaves the recorder empty for whatever test runs next.
    Recorder().Clear();
}

// Writes wrong values into the header's total-length field and the set's end-offset field. Each
// file must still decode to the same tracing as the intact one.
TEST(PointFileReader, WrongTotalLengthAndSetEndAreNotUsed) {
    // The records say where they end; these two fields may be stale in files of other writers.
    for (const char* name : {"pt_v1_full.pt", "pt_v2_full.pt", "pt_v3_full.pt", "pt_v4_full.pt"}) {
        SCOPED_TRACE(name);
        const QByteArray good = FixtureBytes(name);
        const std::unique_ptr<CurvedObjectInfo> expected = DecodeOrFail(good);
        ASSERT_TRUE(expected);
        // Version from bytes 4 and 5, low byte first, capped at kPointFileVersion as the reader
        // treats newer versions.
        const int version = std::min<int>(uint8_t(good[4]) | uint8_t(good[5]) << 8, kPointFileVersion);
        // With the 16-byte header and 152-byte view record of the v4 fixture, the set starts at
        // 168 and its end field sits at 300.
        const qsizetype setAt = qsizetype(kPointFileHeaderSize + PointFileViewRecordSize(version));
        // Zero, a value far too small, and one near the top of the 32-bit range.
        for (const uint32_t wrong : {0u, 3u, 0xFFFFFFF0u}) {
            QByteArray bytes = good;
            PutU32(bytes, 12, wrong);          // total length in the header
            PutU32(bytes, setAt + 132, wrong); // end offset of the set
            const std::unique_ptr<CurvedObjectInfo> read = DecodeOrFail(bytes);
            ASSERT_TRUE(read) << wrong;
            ExpectSameTracing(*expected, *read, true);
        }
    }
}
