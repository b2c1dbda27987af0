/*
 * Tests the superimposition layers of one progress. The fixture writes a small full-mode tracing
 * as the progress's point file. It then builds the region layers with file paths in a
 * Superimposition stage folder. LoadSuperimposeLayers gives each layer one heap tracing: it writes
 * the region files on the first opening and reads them back on later ones. The layers hold these
 * tracings as raw pointers, so tests free them through Free. Other tests cover refusals, a damaged
 * region file, saving, pane lookup, export cut-outs and names, and the note about left-out
 * progresses.
 */
#include "core/app/PlovitanApp.h"
#include "core/database/PatientProcess.h"
#include "core/pointfile/PointFileReader.h"
#include "core/pointfile/PointFileWriter.h"
#include "core/tracing/CurvedObjectInfo.h"
#include "core/view/SuperimposeAlign.h"
#include "core/view/SuperimposeLayer.h"
#include "core/view/ViewExport.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

namespace {

// One landmark of the test face, given as index, name, position and group. Group 0 holds the two
// rulers and group 1 the points the upper jaw layer keeps.
struct landmark_row {
    int index;
    const char* name;
    double x, y;
    int group;
};

// Enough of a face for every region and the derived landmarks.
constexpr landmark_row kLandmarks[] = {
    {0, "Ruler Point 1", 40, 40, 0},   {1, "Ruler Point 2", 140, 45, 0},  {2, "Porion", 0, 0, 8},
    {3, "Orbitale", 100, 0, 8},        {6, "Sella", 150, 150, 8},         {7, "Nasion", 300, 130, 8},
    {8, "Basion", 120, 260, 8},        {28, "Menton", 260, 380, 2},       {29, "Gonion", 160, 330, 2},
    {31, "Mid Ramus [R1]", 60, 50, 2}, {32, "R2", 20, 55, 2},             {33, "Sigmoid Notch [R3]", 30, 20, 2},
    {34, "R4", 45, 90, 2},             {41, "ANS", 290, 225, 1},          {42, "PNS", 170, 230, 1},
    {43, "U6 Occlusal", 100, 200, 1},  {44, "L6 Occlusal", 110, 220, 2}, {52, "L1 Tip", 304, 270, 2},
    {55, "Pm", 240, 350, 2},           {58, "U1 Tip", 300, 260, 1},
};

// Adds one open soft-tissue curve with landmark index 20 and three anchor points after the
// landmarks, so LandmarkIndices of the whole face also includes 20.
CurvedObjectInfo Face() {
    CurvedObjectInfo t;
    t.InitSettings();
    t.name = QStringLiteral("Downs");
    for (const landmark_row& l : kLandmarks)
        t.AddLandmark(CZevraPoint(l.x, l.y), l.index, QString::fromLatin1(l.name), l.group);
    // A soft-tissue outline, seen only by the occlusal region.
    CurvedObject soft;
    soft.kind = ContourOpenCurve;
    soft.groupMask = GroupSoftTissue;
    soft.modeMask = 1;
    soft.landmarkIndex = 20;
    for (CZevraPoint p : {CZevraPoint(320, 100), CZevraPoint(340, 200), CZevraPoint(330, 300)}) {
        AnchorPoint a;
        a.pt = p;
        a.type = PointAnchor;
        soft.points.push_back(a);
    }
    t.objects.push_back(soft);
    return t;
}

class SuperimposeLayerTest : public ::testing::Test {
public:
    // Each test gets its own data folder named after it. Process index 7 is what every loaded
    // tracing must carry as progressIndex. The face is written in measure mode 1, which the
    // simple-mode case replaces with 2. Recorder is cleared last so that only the test's own
    // messages are checked.
    void SetUp() override {
        m_data = MakeTestFolder(QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        theApp.SetUserDataFolder(m_data + QLatin1Char('/'));
        m_progress.PatientName = QStringLiteral("Ann");
        m_progress.ProcessName = QStringLiteral("Initial");
        m_progress.ProcessIndex = 7;
        m_progress.ImagePath = QStringLiteral("ceph.jpg");
        m_progress.PtPath = QStringLiteral("ceph.pt");
        QDir().mkpath(m_progress.GetProcessDir());
        m_stage = m_progress.AppendStageFolder(m_progress.GetPatientDir() + QStringLiteral("/Superimposition/"));
        QDir().mkpath(m_stage);
        WriteFace(Face(), 1);
        m_layers = MakeSuperimposeLayers();
        SetLayerFilePaths(m_layers, RegionFilePrefix(m_stage, m_progress.ImagePath));
        Recorder().Clear();
    }
    void TearDown() override {
        for (superimpose_layer_def& layer : m_layers)
            Free(layer.pointSets);
    }

    // Deletes each tracing and empties the list, so a second call on the same list does nothing.
    static void Free(std::list<CurvedObjectInfo*>& tracings) {
        for (CurvedObjectInfo* t : tracings)
            delete t;
        tracings.clear();
    }

    void WriteFace(const CurvedObjectInfo& face, int measureMode) {
        CurvedObjectInfo copy = face;
        PointFileViewRecord record;
        record.measureMode = measureMode;
        ASSERT_EQ(SavePointFile({&copy}, m_progress.GetPointFilePath(), record, 1.0), PointFileWritten);
    }

    // Loads the fixture's progress at scale 1.0 and passes Free as the function that releases a
    // list of tracings.
    bool Load(std::vector<superimpose_layer_def>& layers) {
        return LoadSuperimposeLayers(layers, m_progress, nullptr, PointFileViewRecord{}, 1.0, 1700000000,
                                     [](std::list<CurvedObjectInfo*>& t) { Free(t); });
    }

    QString RegionFile(int region) const { return m_layers[static_cast<size_t>(region)].filePath; }

    static CurvedObjectInfo ReadBack(const QString& path) {
        const QByteArray bytes = ReadFileBytes(path);
        point_file_content content;
        EXPECT_EQ(DecodePointFile(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), content),
                  PointFileReadOk);
        return content.tracing ? *content.tracing : CurvedObjectInfo();
    }

    QString m_data;
    QString m_stage;
    CPatientProcess m_progress;
    std::vector<superimpose_layer_def> m_layers;
};

// Collects each object's landmark index, so tracings can be compared by which landmarks they
// carry.
std::set<int> LandmarkIndices(const CurvedObjectInfo& t) {
    std::set<int> indices;
    for (const CurvedObject& c : t.objects)
        indices.insert(c.landmarkIndex);
    return indices;
}

TEST_F(SuperimposeLayerTest, FirstOpeningWritesTheEightRegionFilesAndTheNextReadsThem) {
    ASSERT_TRUE(Load(m_layers));
    EXPECT_TRUE(Recorder().Messages().isEmpty()) << Recorder().Messages().join('\n').toStdString();
    const QStringList expected = {"ceph_left.pt", "ceph_right_up.pt", "ceph_right_down.pt", "ceph_R1.pt",
                                  "ceph_R2.pt",   "ceph_R3.pt",       "ceph_R4.pt",         "ceph_R5.pt"};
    // Both lists are sorted so that only the set of names is compared.
    QStringList written = QDir(m_stage).entryList(QDir::Files);
    QStringList sorted = expected;
    written.sort();
    sorted.sort();
    EXPECT_EQ(written, sorted);
    // Each layer holds one tracing whose path is its region file and whose progressIndex is 7, and
    // the written file must carry the same landmarks as the tracing in memory.
    for (size_t i = 0; i < m_layers.size(); ++i) {
        ASSERT_EQ(m_layers[i].pointSets.size(), 1u) << i;
        const CurvedObjectInfo* t = m_layers[i].pointSets.front();
        EXPECT_EQ(t->filePath, m_stage + expected[static_cast<int>(i)]);
        EXPECT_EQ(t->progressIndex, 7);
        EXPECT_EQ(LandmarkIndices(ReadBack(t->filePath)), LandmarkIndices(*t)) << i;
    }
    // The whole tracing carries the derived landmarks; the Part's example values.
    CurvedObjectInfo& full = *m_layers[0].pointSets.front();
    // The expected points are midpoints of the face. (105, 210) lies between U6 and L6 Occlusal at
    // (100, 200) and (110, 220). (302, 265) lies between U1 and L1 Tip at (300, 260) and (304,
    // 270). For Xi (40, 55), x is midway between R1 and R2 (60, 20) and y midway between R3 and R4
    // (20, 90).
    EXPECT_EQ(full.FindPointByIndex(kOccUpperLandmark)->pt, CZevraPoint(105, 210));
    EXPECT_EQ(full.FindPointByIndex(kOccLowerLandmark)->pt, CZevraPoint(302, 265));
    EXPECT_EQ(full.FindPointByIndex(kXiLandmark)->pt, CZevraPoint(40, 55));
    // The upper jaw keeps the rulers and group 1 only.
    EXPECT_EQ(LandmarkIndices(*m_layers[1].pointSets.front()), (std::set<int>{0, 1, 41, 42, 43, 58}));

    // Kept to show that the second opening reads the region files without writing them again.
    std::vector<QByteArray> before;
    for (const QString& name : expected)
        before.push_back(ReadFileBytes(m_stage + name));
    std::vector<superimpose_layer_def> again = MakeSuperimposeLayers();
    SetLayerFilePaths(again, RegionFilePrefix(m_stage, m_progress.ImagePath));
    // The progress's own file is gone: a second opening needs only its region files.
    QFile::remove(m_progress.GetPointFilePath());
    ASSERT_TRUE(Load(again));
    for (size_t i = 0; i < again.size(); ++i) {
        ASSERT_EQ(again[i].pointSets.size(), 1u);
        EXPECT_EQ(ReadFileBytes(m_stage + expected[static_cast<int>(i)]), before[i]) << "rewritten: " << i;
        EXPECT_EQ(LandmarkIndices(*again[i].pointSets.front()), LandmarkIndices(*m_layers[i].pointSets.front()));
        Free(again[i].pointSets);
    }
}

TEST_F(SuperimposeLayerTest, AMissingRegionIsCutFromTheSavedWholeRegionNotFromTheProgressFile) {
    ASSERT_TRUE(Load(m_layers));
    // An edit made in the superimposition and saved in the whole region's file.
    CurvedObjectInfo edited = ReadBack(RegionFile(0));
    edited.FindPointByIndex(55)->pt = CZevraPoint(250, 360);
    ASSERT_EQ(SavePointFile({&edited}, RegionFile(0), PointFileViewRecord{}, 1.0), PointFileWritten);
    ASSERT_TRUE(QFile::remove(RegionFile(6)));

    std::vector<superimpose_layer_def> again = MakeSuperimposeLayers();
    SetLayerFilePaths(again, RegionFilePrefix(m_stage, m_progress.ImagePath));
    ASSERT_TRUE(Load(again));
    EXPECT_EQ(again[6].pointSets.front()->FindPointByIndex(55)->pt, CZevraPoint(250, 360));
    EXPECT_EQ(ReadBack(RegionFile(6)).FindPointByIndex(55)->pt, CZevraPoint(250, 360));
    for (superimpose_layer_def& layer : again)
        Free(layer.pointSets);
}

TEST_F(SuperimposeLayerTest, AProgressThatCannotBeSuperimposedAddsNothingAnywhere) {
    struct refusal {
        const char* what;
        std::function<void(SuperimposeLayerTest&)> arrange;
        const char* message;
    };
    // The simple-mode case rewrites the face with measure mode 2. The other two cases leave no
    // readable progress file.
    const refusal cases[] = {
        {"simple mode", [](SuperimposeLayerTest& t) { t.WriteFace(Face(), 2); },
         "Superimposition doesn't support simple mode, please use full mode!"},
        {"no point file", [](SuperimposeLayerTest& t) { QFile::remove(t.m_progress.GetPointFilePath()); },
         "Failed to load the data of 'Initial' in the left window!"},
        {"damaged point file",
         [](SuperimposeLayerTest& t) { WriteFileBytes(t.m_progress.GetPointFilePath(), QByteArray(40, 'x')); },
         "Failed to load the data of 'Initial' in the left window!"},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp runs again for each case, so every refusal starts from a freshly written full-mode
        // face. Recorder is cleared after arranging so that only Load's messages are checked.
        SetUp();
        c.arrange(*this);
        Recorder().Clear();
        EXPECT_FALSE(Load(m_layers));
        EXPECT_TRUE(Recorder().Messages().contains(QString::fromLatin1(c.message)))
            << Recorder().Messages().join('\n').toStdString();
        for (const superimpose_layer_def& layer : m_layers)
            EXPECT_TRUE(layer.pointSets.empty());
        EXPECT_TRUE(QDir(m_stage).entryList(QDir::Files).isEmpty());
    }
}

TEST_F(SuperimposeLayerTest, AnUnreadableRegionFileCostsOnlyItsLayerAndIsLeftAsItWas) {
    const QByteArray damaged(64, 'x');
    // Region 3's file already exists, so it is read rather than written, and the read fails.
    WriteFileBytes(RegionFile(3), damaged);
    // Loading still succeeds: only layer 3 stays empty, a message names the progress, and the
    // damaged bytes stay as they were.
    EXPECT_TRUE(Load(m_layers));
    EXPECT_TRUE(Recorder().Messages().contains(QStringLiteral("Failed to load the data of 'Initial'!")));
    for (size_t i = 0; i < m_layers.size(); ++i)
        EXPECT_EQ(m_layers[i].pointSets.size(), i == 3 ? 0u : 1u) << i;
    EXPECT_EQ(ReadFileBytes(RegionFile(3)), damaged);
}

TEST_F(SuperimposeLayerTest, SavingWritesTheVisibleLayersOnly) {
    ASSERT_TRUE(Load(m_layers));
    const QByteArray hiddenBefore = ReadFileBytes(RegionFile(4));
    for (superimpose_layer_def& layer : m_layers)
        layer.pointSets.front()->Translate(CZevraPoint(1000, 1000));
    EXPECT_TRUE(SaveLayerPointFiles(m_layers, PointFileViewRecord{}, 1.0));
    for (int region : {0, 1, 2}) {
        // Ruler Point 1 starts at (40, 40) in the face, so regions 0 to 2 must have it moved.
        const CZevraPoint ruler = ReadBack(RegionFile(region)).FindPointByIndex(kRulerPoint1)->pt;
        EXPECT_NE(ruler, CZevraPoint(40, 40)) << region;
    }
    // Region 4's bytes are unchanged, so its hidden layer was not saved.
    EXPECT_EQ(ReadFileBytes(RegionFile(4)), hiddenBefore);
}

TEST(SuperimposeLayerLookup, APointFindsTheFirstPaneInTableOrder) {
    std::vector<superimpose_layer_def> layers = MakeSuperimposeLayers();
    for (superimpose_layer_def& layer : layers)
        layer.pane = SuperimposePane(layer.region, QSize(1200, 800), 1);
    struct probe {
        QPoint at;
        int layer; // -1: none
    };
    // The hidden Ricketts panes 3 and 5 lie inside the left half too; the whole tracing wins.
    for (const probe& p : {probe{{100, 500}, 0}, probe{{100, 700}, 0}, probe{{900, 100}, 1}, probe{{900, 500}, 2},
                           probe{{1300, 100}, -1}}) {
        // LayerAtPoint returns the first layer in table order whose pane holds the point, or null.
        // (1300, 100) lies beyond the 1200-wide area.
        superimpose_layer_def* found = LayerAtPoint(layers, p.at);
        EXPECT_EQ(found ? found->region.index : -1, p.layer) << p.at.x() << "," << p.at.y();
    }
    EXPECT_EQ(std::count_if(layers.begin(), layers.end(), [](const auto& l) { return l.visible; }), 3);
}

TEST(SuperimposeLayerExport, RegionCutOutsAndFileNames) {
    const auto& regions = SuperimposeRegions();
    struct cut {
        int region;
        int rows;
        QRect expected;
    };
    for (const cut& c : {cut{0, 1, QRect(0, 0, 1000, 1600)}, cut{0, 2, QRect(0, 0, 1000, 800)},
                         cut{2, 2, QRect(1000, 400, 1000, 400)}, cut{6, 2, QRect(666, 1200, 666, 400)}}) {
        // Region 0 with one row is the left half, 1000 by 1600, and with two rows its height
        // halves to 800. Region 6's width of 666 is 2000 split in three with integer division,
        // placed at y 1200 in the lower half of the second 800-pixel row.
        EXPECT_EQ(RegionCutOut(regions[static_cast<size_t>(c.region)], QSize(2000, 1600), c.rows), c.expected)
            << c.region << " rows " << c.rows;
    }
    struct name {
        const char* chosen;
        const char* label;
        const char* expected;
    };
    for (const name& n : {name{"/a.b/x.png", "-Full", "/a.b/x-Full.png"},
                          name{"/a.b/x.png", "-LowerJaw", "/a.b/x-LowerJaw.png"},
                          name{"/a.b/x", "-R1", "/a.b/x-R1"}, name{"/tmp/sup.er.png", "-R5", "/tmp/sup.er-R5.png"}}) {
        // The label goes before the last extension of the file name. Dots in folder names are
        // ignored, a name without an extension gets the label at its end, and sup.er.png becomes
        // sup.er-R5.png.
        EXPECT_EQ(RegionImagePath(QString::fromLatin1(n.chosen), QString::fromLatin1(n.label)),
                  QString::fromLatin1(n.expected));
    }
}

} // namespace

// LayerLeftOutNote builds its text from the layer's unsupported progress names, the matching
// lacking lists and the layer's visibility, and names landmarks through the given function.
TEST(SuperimposeLayerNote, SaysWhatEachLeftOutProgressLacksAndWhetherThePaneIsHidden) {
    superimpose_layer_def layer;
    layer.region = SuperimposeRegions()[6]; // "Pm-Xi": Xi onto the reference's, Pm along its line
    // The engine names Pm; Xi is the program's own.
    const auto name = [](int index) { return index == 55 ? QStringLiteral("Pm") : QString(); };
    // An empty lacking list is a progress that has both points, but on one spot, and the note says
    // so.
    const std::vector<int> noPm{55}, neither{kXiLandmark, 55}, onOnePoint{};

    struct Case {
        std::vector<QString> unsupported;
        std::vector<std::vector<int>> lacking;
        bool visible;
        const char* note;
    };
    // A visible layer says it leaves out progresses, while a hidden one says it is hidden. Several
    // progresses are joined with '; ', and a layer with no progress left out gives an empty note.
    const Case cases[] = {
        {{}, {}, false, ""},
        {{"T1"}, {noPm}, false, "Superimposition plane 'Pm-Xi' is hidden: T1 lacks 'Pm'."},
        {{"T1", "T2"},
         {noPm, neither},
         false,
         "Superimposition plane 'Pm-Xi' is hidden: T1 lacks 'Pm'; T2 lacks 'Xi' and 'Pm'."},
        {{"T2"},
         {neither},
         true,
         "Superimposition plane 'Pm-Xi' leaves out progresses: T2 lacks 'Xi' and 'Pm'."},
        {{"T3"},
         {onOnePoint},
         false,
         "Superimposition plane 'Pm-Xi' is hidden: T3 has 'Xi' and 'Pm' on one point."},
        // Without a record of what it lacked: what the plane needs.
        {{"T9"}, {}, false, "Superimposition plane 'Pm-Xi' is hidden: T9 lacks 'Xi' and 'Pm'."},
    };
    for (const Case& c : cases) {
        layer.unsupported = c.unsupported;
        layer.lacking = c.lacking;
        layer.visible = c.visible;
        EXPECT_EQ(LayerLeftOutNote(layer, name), QString::fromUtf8(c.note)) << c.note;
    }
}
