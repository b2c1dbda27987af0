/*
 * Tests the superimposition pipeline: the region table, which contours each region keeps, region
 * files written and read back, derived landmarks, ruler scaling, plane alignment, pane layout and
 * fit, and Ricketts plane reporting. The tracings come from FaceTracing under known similarity
 * transforms. A correct alignment must undo the transform, so every point of every face has to
 * land on the reference face. The tests call ScaleToCommonRuler before AlignOnPlane or
 * SuperimposeLayerTracings, and the failure cases check that a step which fails moves no point.
 */
#include "core/pointfile/PointFileReader.h"
#include "core/pointfile/PointFileWriter.h"
#include "core/tracing/Geometry.h"
#include "core/view/SuperimposeAlign.h"
#include "core/view/SuperimposeModel.h"

#include "SuperimposeTestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTransform>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

// Each pair is {translation landmark, rotation landmark}. Regions 3 and 4 share landmarks 7 and 8
// but differ in group mask, and so do regions 1 and 5 with 42 and 41.
TEST(SuperimposeRegions, TableHoldsTheEightRegions) {
    const auto& r = SuperimposeRegions();
    const int landmarks[8][2] = {{6, 7}, {42, 41}, {29, 28}, {7, 8}, {7, 8}, {42, 41}, {39, 55}, {49, 50}};
    const uint32_t groups[8] = {15, 1, 2, 6, 21, 1, 2, 20};
    for (int i = 0; i < kSuperimposeRegionCount; ++i) {
        EXPECT_EQ(r[i].index, i);
        EXPECT_EQ(r[i].translationLandmark, landmarks[i][0]);
        EXPECT_EQ(r[i].rotationLandmark, landmarks[i][1]);
        EXPECT_EQ(r[i].groupMask, groups[i]);
    }
    EXPECT_EQ(r[6].suffix, QStringLiteral("_R4.pt"));
    EXPECT_EQ(r[0].label, QStringLiteral("-Full"));
    // EXPECT_EQ on doubles, so the table must hold exactly 1.0/3.0 and 2.0/3.0.
    EXPECT_EQ(r[4].left, 1.0 / 3.0);
    EXPECT_EQ(r[4].right, 2.0 / 3.0);
}

// Each row builds a contour with one named point. Region 0 must take every contour; regions 1 to 7
// must take it exactly when they appear in the row's set.
TEST(SuperimposeRegions, FilterTakesTheRegionsContours) {
    struct row {
        const char* what;
        int kind, group, landmark;
        const char* firstName;
        std::set<int> regions; // of 1 to 7
    };
    // The ruler rows show that a landmark whose name matches a ruler point, or the engine's
    // R1pt/R2pt key, goes into every region whatever its group or index. A polyline starting at a
    // ruler-point name goes nowhere. A closed curve 11 goes into regions 3 and 4 while an open
    // curve 11 does not, so the contour kind matters as well as the index.
    const row rows[] = {
        {"ruler point", ContourLandmark, 0, 0, "Ruler Point 1", {1, 2, 3, 4, 5, 6, 7}},
        {"ruler name only counts", ContourLandmark, 0, 77, "Ruler Point 2", {1, 2, 3, 4, 5, 6, 7}},
        // As the program digitizes them: named by the engine's key.
        {"digitized ruler point", ContourLandmark, GroupSkull, 1, "R2pt", {1, 2, 3, 4, 5, 6, 7}},
        {"curve from ruler point", ContourPolyline, GroupSkull, 0, "R1pt", {}},
        // Each region keeps its own plane's landmarks, whatever their group.
        {"nasion", ContourLandmark, GroupSkull, 7, "N", {3, 4}},
        {"sella", ContourLandmark, GroupSkull, 6, "S", {}},
        {"pm", ContourLandmark, 0, 55, "Pm", {6}},
        {"upper jaw", ContourOpenCurve, GroupUpperJaw, kNoLandmark, "", {1, 4, 5}},
        {"lower jaw", ContourOpenCurve, GroupLowerJaw, kNoLandmark, "", {2, 3, 6}},
        {"soft tissue", ContourOpenCurve, GroupSoftTissue, kNoLandmark, "", {7}},
        {"skull curve", ContourOpenCurve, GroupSkull, kNoLandmark, "", {}},
        {"closed 11", ContourClosedCurve, GroupSkull, 11, "", {3, 4}},
        {"open 11", ContourOpenCurve, GroupSkull, 11, "", {}},
        {"basion", ContourLandmark, GroupSkull, 8, "Basion", {3, 4}},
        {"polyline 8", ContourPolyline, GroupSkull, 8, "", {}},
        {"polyline 40", ContourPolyline, GroupSkull, 40, "", {4}},
        {"xi", ContourLandmark, 0, 39, "Xi", {6}},
        {"op_u", ContourLandmark, 0, 49, "OP_U", {7}},
        {"op_l", ContourOpenCurve, 0, 50, "", {7}},
        {"polyline 23", ContourPolyline, GroupSkull, 23, "", {7}},
        {"landmark 23", ContourLandmark, GroupSkull, 23, "", {}},
    };
    for (const row& r : rows) {
        CurvedObject c;
        c.kind = r.kind;
        c.groupMask = r.group;
        c.landmarkIndex = r.landmark;
        AnchorPoint p;
        p.SetName(QString::fromLatin1(r.firstName));
        (r.kind == ContourLandmark ? c.landmarks : c.points).push_back(p);
        EXPECT_TRUE(RegionTakesContour(0, c)) << r.what;
        for (int region = 1; region < kSuperimposeRegionCount; ++region)
            EXPECT_EQ(RegionTakesContour(region, c), r.regions.count(region) == 1)
                << r.what << " region " << region;
    }
    // A contour with no points and no group is not taken by region 1.
    CurvedObject empty;
    empty.groupMask = 0;
    EXPECT_FALSE(RegionTakesContour(1, empty));
}

// Index 0 of the expected table is left empty because the loop starts at region 1; region 0 is
// checked by object count at the end. The derived landmarks 49, 50 (occlusal plane) and 39 (Xi)
// appear where a region needs them, and ruler points 0 and 1 appear in every region.
TEST(SuperimposeRegions, RegionTracingKeepsExactlyItsLandmarks) {
    const CurvedObjectInfo full = FaceTracing(7, Identity);
    // Landmark contours (kind 0) each region keeps, derived landmarks included.
    const std::set<int> expected[8] = {
        {},
        {0, 1, 41, 42, 43, 58},
        {0, 1, 28, 29, 31, 32, 33, 34, 39, 44, 52, 55},
        {0, 1, 7, 8, 28, 29, 31, 32, 33, 34, 39, 44, 52, 55},
        {0, 1, 7, 8, 41, 42, 43, 58},
        {0, 1, 41, 42, 43, 58},
        {0, 1, 28, 29, 31, 32, 33, 34, 39, 44, 52, 55},
        {0, 1, 49, 50},
    };
    for (int region = 1; region < kSuperimposeRegionCount; ++region) {
        const CurvedObjectInfo part = MakeRegionTracing(full, region);
        std::set<int> kept;
        for (const CurvedObject& c : part.objects)
            if (c.kind == ContourLandmark)
                kept.insert(c.landmarkIndex);
        EXPECT_EQ(kept, expected[region]) << region;
        // A region tracing keeps the source's progressIndex and rulerLength, so it can still be
        // ranked and scaled to the common ruler.
        EXPECT_EQ(part.progressIndex, 7);
        EXPECT_EQ(part.rulerLength, full.rulerLength);
    }
    // Region 0 is the full tracing, so it keeps every contour.
    EXPECT_EQ(MakeRegionTracing(full, 0).objects.size(), full.objects.size());
}

TEST(SuperimposeRegions, RegionFilesReadBackEqual) {
    // RegionFilePaths appends a per-region suffix to the base path, "_left.pt" for index 0 and
    // "_R4.pt" for index 6.
    const auto paths = RegionFilePaths(QStringLiteral("/p/Superimposition/Initial_7_ceph/ceph"));
    EXPECT_EQ(paths[0], QStringLiteral("/p/Superimposition/Initial_7_ceph/ceph_left.pt"));
    EXPECT_EQ(paths[6], QStringLiteral("/p/Superimposition/Initial_7_ceph/ceph_R4.pt"));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto files = RegionFilePaths(dir.filePath(QStringLiteral("ceph")));
    // The transform gives non-integer coordinates, so the exact position check below also proves
    // that nothing is rounded on the way through the file.
    CurvedObjectInfo full = FaceTracing(7, Similarity(17, 1.3, 55, -20));
    for (int region = 0; region < kSuperimposeRegionCount; ++region) {
        CurvedObjectInfo part = MakeRegionTracing(full, region);
        const std::string where = files[region].toStdString();
        ASSERT_EQ(SavePointFile({&part}, files[region], PointFileViewRecord{}, 1.0), PointFileWritten)
            << where;
        QFile file(files[region]);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << where;
        const QByteArray bytes = file.readAll();
        point_file_content read;
        ASSERT_EQ(
            DecodePointFile(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), read),
            PointFileReadOk)
            << where;
        ASSERT_TRUE(read.tracing) << where;
        ASSERT_EQ(read.tracing->objects.size(), part.objects.size()) << where;
        // The sizes were asserted equal above, so the two lists can be walked in step.
        auto a = part.objects.begin();
        for (const CurvedObject& b : read.tracing->objects) {
            EXPECT_EQ(b.kind, a->kind);
            EXPECT_EQ(b.groupMask, a->groupMask);
            EXPECT_EQ(b.landmarkIndex, a->landmarkIndex);
            ++a;
        }
        // The comparison is exact: a written and re-read tracing must not move by any amount.
        EXPECT_EQ(MaxShift(Positions(*read.tracing), Positions(part)), 0.0) << where;
        EXPECT_EQ(read.tracing->rulerLength, part.rulerLength);
    }
}

// AddOcclusalPlanePoints needs landmarks 43, 44, 58 and 52. Without 52 it returns false and adds
// nothing. OP_U (49) is the midpoint of 43 and 44, (105, 210); OP_L (50) is the midpoint of 58 and
// 52, (302, 265). Both are expected in the soft-tissue group.
TEST(SuperimposeRegions, DerivedLandmarks) {
    CurvedObjectInfo t;
    t.AddLandmark(CZevraPoint(100, 200), 43, QStringLiteral("U6 Occlusal"), 1);
    t.AddLandmark(CZevraPoint(110, 220), 44, QStringLiteral("L6 Occlusal"), 2);
    t.AddLandmark(CZevraPoint(300, 260), 58, QStringLiteral("U1 Tip"), 1);
    CurvedObjectInfo missing = t;
    EXPECT_FALSE(AddOcclusalPlanePoints(missing));
    EXPECT_EQ(missing.objects.size(), 3u);
    t.AddLandmark(CZevraPoint(304, 270), 52, QStringLiteral("L1 Tip"), 2);
    CurvedObjectInfo kept = t;
    ASSERT_TRUE(AddOcclusalPlanePoints(t));
    EXPECT_EQ(At(t, 49).x, 105);
    EXPECT_EQ(At(t, 49).y, 210);
    EXPECT_EQ(At(t, 50).x, 302);
    EXPECT_EQ(At(t, 50).y, 265);
    EXPECT_EQ(t.objects.back().groupMask, GroupSoftTissue);
    // An existing landmark 49 is kept as it is. Only 50 is added, so the count goes from 5 to 6
    // and 49 stays at x = 1.
    kept.AddLandmark(CZevraPoint(1, 2), 49, QStringLiteral("OP_U"), 4);
    ASSERT_TRUE(AddOcclusalPlanePoints(kept));
    EXPECT_EQ(kept.objects.size(), 6u);
    EXPECT_EQ(At(kept, 49).x, 1);

    CurvedObjectInfo x;
    // Porion and Orbitale lie on a horizontal line here. The expected Xi, (40, 55), is x halfway
    // between R1 and R2 and y halfway between R3 and R4.
    const std::pair<int, CZevraPoint> xi[] = {{2, {0, 0}},    {3, {100, 0}},  {31, {60, 50}},
                                              {32, {20, 55}}, {33, {30, 20}}, {34, {45, 90}}};
    // Every strict prefix of the six landmarks must fail, so each one is required.
    for (const auto& [index, pt] : xi) {
        CurvedObjectInfo partial = x;
        EXPECT_FALSE(AddXiPoint(partial));
        x.AddLandmark(pt, index, QString(), 2);
    }
    ASSERT_TRUE(AddXiPoint(x));
    EXPECT_NEAR(At(x, 39).x, 40, 1e-9);
    EXPECT_NEAR(At(x, 39).y, 55, 1e-9);
    const size_t count = x.objects.size();
    // A second call succeeds without adding another Xi.
    EXPECT_TRUE(AddXiPoint(x));
    EXPECT_EQ(x.objects.size(), count);
}

// For two and three faces and every region, the ruler step makes the first tracing the selected
// reference, and then the plane alignment must bring every face onto it. Because each face differs
// from the reference by an exact similarity, matching the two plane landmarks makes every point
// coincide. A second pass of both steps must move nothing.
TEST(SuperimposeAlign, EveryPlaneBringsTheLandmarksTogether) {
    const std::vector<Transform> moves = {Identity, Similarity(17, 1.3, 55, -20),
                                          Similarity(-8, 0.8, -30, 40)};
    for (size_t n : {2u, 3u}) {
        for (int region = 0; region < kSuperimposeRegionCount; ++region) {
            const superimpose_region_def& r = SuperimposeRegions()[region];
            std::vector<CurvedObjectInfo> faces;
            for (size_t i = 0; i < n; ++i)
                faces.push_back(FaceTracing(static_cast<int>(i + 1), moves[i]));
            std::vector<CurvedObjectInfo*> list;
            for (CurvedObjectInfo& f : faces)
                list.push_back(&f);
            const superimpose_step_result ruler = ScaleToCommonRuler(list, 1.0);
            ASSERT_EQ(ruler.status, superimpose_status::Ok);
            EXPECT_TRUE(ruler.leftOut.empty());
            EXPECT_EQ(ruler.reference, list[0]);
            EXPECT_TRUE(faces[0].selected);
            EXPECT_FALSE(faces[1].selected);
            for (const CurvedObjectInfo& f : faces)
                EXPECT_NEAR(Distance(At(f, 0), At(f, 1)), Distance(At(faces[0], 0), At(faces[0], 1)), 1e-9);

            const superimpose_step_result aligned =
                AlignOnPlane(list, r.translationLandmark, r.rotationLandmark, 1.0);
            ASSERT_EQ(aligned.status, superimpose_status::Ok) << r.name.toStdString();
            EXPECT_EQ(aligned.aligned.size(), n);
            for (size_t i = 1; i < n; ++i) {
                EXPECT_LT(Distance(At(faces[i], r.translationLandmark), At(faces[0], r.translationLandmark)),
                          1e-6)
                    << r.name.toStdString() << " progress " << i;
                EXPECT_LT(Distance(At(faces[i], r.rotationLandmark), At(faces[0], r.rotationLandmark)), 1e-6)
                    << r.name.toStdString() << " progress " << i;
                // A similarity undone: every point of the face coincides.
                EXPECT_LT(MaxShift(Positions(faces[i]), Positions(faces[0])), 1e-6) << r.name.toStdString();
            }
            // After alignment, the first Type16 point of an aligned tracing is the plane's
            // translation landmark and the first Type8 point is its rotation landmark.
            EXPECT_EQ(faces[1].FindFirstType16Point()->index, r.translationLandmark);
            EXPECT_EQ(faces[1].FindFirstType8Point()->index, r.rotationLandmark);

            // Aligning again changes nothing.
            std::vector<std::vector<CZevraPoint>> before;
            for (const CurvedObjectInfo& f : faces)
                before.push_back(Positions(f));
            ASSERT_EQ(ScaleToCommonRuler(list, 1.0).status, superimpose_status::Ok);
            ASSERT_EQ(AlignOnPlane(list, r.translationLandmark, r.rotationLandmark, 1.0).status,
                      superimpose_status::Ok);
            for (size_t i = 0; i < n; ++i)
                EXPECT_LT(MaxShift(Positions(faces[i]), before[i]), 1e-6) << r.name.toStdString();
        }
    }
}

// Runs the whole layer step on region tracings in a 1600 x 1000 layout with one pane row, for
// regions 0 to 2. The layer must be aligned, then scaled and placed inside its pane. Repeating the
// ruler and layer steps twice more must leave every point where it was.
TEST(SuperimposeAlign, LayerOfRegionTracingsIsAlignedFittedAndPlaced) {
    const std::vector<Transform> moves = {Identity, Similarity(17, 1.3, 55, -20),
                                          Similarity(-8, 0.8, -30, 40)};
    const QSize layout(1600, 1000);
    for (int region = 0; region < 3; ++region) {
        const superimpose_region_def& r = SuperimposeRegions()[region];
        std::vector<CurvedObjectInfo> parts;
        for (size_t i = 0; i < moves.size(); ++i)
            parts.push_back(MakeRegionTracing(FaceTracing(static_cast<int>(i + 1), moves[i]), region));
        std::vector<CurvedObjectInfo*> list;
        for (CurvedObjectInfo& p : parts)
            list.push_back(&p);
        ASSERT_EQ(ScaleToCommonRuler(list, 1.0).status, superimpose_status::Ok);
        const superimpose_layer_result result = SuperimposeLayerTracings(list, r, layout, 1, 1.0);
        ASSERT_TRUE(result.Succeeded()) << r.name.toStdString();
        for (size_t i = 1; i < parts.size(); ++i) {
            EXPECT_LT(Distance(At(parts[i], r.translationLandmark), At(parts[0], r.translationLandmark)),
                      1e-6);
            EXPECT_LT(Distance(At(parts[i], r.rotationLandmark), At(parts[0], r.rotationLandmark)), 1e-6);
        }
        // The union sits inside the pane's margin, touching it in the tight direction.
        const QRectF placed = *PointSetsBounds(std::list<CurvedObjectInfo*>(list.begin(), list.end()));
        const QRect pane = SuperimposePane(r, layout, 1);
        const int m = SuperimposeMargin(r, pane);
        EXPECT_GE(placed.left(), pane.left() + m - 1e-6);
        EXPECT_GE(placed.top(), pane.top() + m - 1e-6);
        EXPECT_LE(placed.right(), pane.left() + pane.width() - m + 1e-6);
        EXPECT_LE(placed.bottom(), pane.top() + pane.height() - m + 1e-6);
        // The fit scales uniformly, so only the tighter direction fills the inner pane exactly.
        EXPECT_TRUE(std::abs(placed.width() - (pane.width() - 2 * m)) < 1e-6 ||
                    std::abs(placed.height() - (pane.height() - 2 * m)) < 1e-6);

        std::vector<std::vector<CZevraPoint>> before;
        for (const CurvedObjectInfo& p : parts)
            before.push_back(Positions(p));
        ASSERT_EQ(ScaleToCommonRuler(list, 1.0).status, superimpose_status::Ok);
        ASSERT_TRUE(SuperimposeLayerTracings(list, r, layout, 1, 1.0).Succeeded());
        ASSERT_EQ(ScaleToCommonRuler(list, 1.0).status, superimpose_status::Ok);
        ASSERT_TRUE(SuperimposeLayerTracings(list, r, layout, 1, 1.0).Succeeded());
        for (size_t i = 0; i < parts.size(); ++i)
            EXPECT_LT(MaxShift(Positions(parts[i]), before[i]), 1e-6) << r.name.toStdString();
    }
}

// Each row spoils a fresh set of faces and then runs one step: the ruler step when ruler is set,
// else the Sella-Nasion alignment (landmarks 6 and 7). The expected status and left-out list are
// checked, and every face must keep its points and stay visible.
TEST(SuperimposeAlign, FailuresChangeNothing) {
    struct row {
        const char* what;
        size_t count;
        std::function<void(std::vector<CurvedObjectInfo>&)> spoil;
        bool ruler; // the ruler step, else the S-N alignment
        superimpose_status status;
        std::vector<size_t> leftOut;
    };
    auto dropLandmark = [](CurvedObjectInfo& t, int index) {
        t.objects.remove_if([&](const CurvedObject& c) { return c.landmarkIndex == index; });
    };
    auto moveLandmark = [](CurvedObjectInfo& t, int index, CZevraPoint to) {
        for (CurvedObject& c : t.objects)
            for (AnchorPoint& p : c.landmarks)
                if (p.index == index)
                    p.pt = to;
    };
    // A spoiled reference, face 0, fails the whole step with DegenerateReference. When no face has
    // the landmark, the status is NoReference and every face is reported as left out.
    const row rows[] = {
        {"one progress, ruler", 1, [](auto&) {}, true, superimpose_status::TooFewTracings, {}},
        {"one progress, plane", 1, [](auto&) {}, false, superimpose_status::TooFewTracings, {}},
        {"zero ruler length",
         2,
         [](auto& f) { f[0].rulerLength = 0; },
         true,
         superimpose_status::DegenerateReference,
         {}},
        {"coincident ruler points",
         2,
         [&](auto& f) { moveLandmark(f[0], 1, At(f[0], 0)); },
         true,
         superimpose_status::DegenerateReference,
         {}},
        {"no ruler points anywhere",
         2,
         [&](auto& f) {
             for (auto& t : f)
                 dropLandmark(t, 0);
         },
         true,
         superimpose_status::NoReference,
         {0, 1}},
        {"coincident Sella and Nasion",
         3,
         [&](auto& f) { moveLandmark(f[0], 7, At(f[0], 6)); },
         false,
         superimpose_status::DegenerateReference,
         {}},
        {"no Sella anywhere",
         2,
         [&](auto& f) {
             for (auto& t : f)
                 dropLandmark(t, 6);
         },
         false,
         superimpose_status::NoReference,
         {0, 1}},
    };
    for (const row& r : rows) {
        std::vector<CurvedObjectInfo> faces;
        for (size_t i = 0; i < r.count; ++i)
            faces.push_back(
                FaceTracing(static_cast<int>(i), Similarity(10.0 * i, 1.0 + 0.1 * i, 5.0 * i, 0)));
        r.spoil(faces);
        std::vector<CurvedObjectInfo*> list;
        std::vector<std::vector<CZevraPoint>> before;
        for (CurvedObjectInfo& f : faces) {
            list.push_back(&f);
            before.push_back(Positions(f));
        }
        const superimpose_step_result result =
            r.ruler ? ScaleToCommonRuler(list, 1.0) : AlignOnPlane(list, 6, 7, 1.0);
        EXPECT_EQ(result.status, r.status) << r.what;
        std::vector<CurvedObjectInfo*> leftOut;
        for (size_t i : r.leftOut)
            leftOut.push_back(list[i]);
        EXPECT_EQ(result.leftOut, leftOut) << r.what;
        for (size_t i = 0; i < faces.size(); ++i) {
            EXPECT_EQ(MaxShift(Positions(faces[i]), before[i]), 0.0) << r.what;
            EXPECT_TRUE(faces[i].visible) << r.what;
        }
    }
}

// Face 1 loses ruler point 0 and Pm (55), and face 2 gets a zero ruler length. The ruler step
// still succeeds on the others and reports both faces untouched.
TEST(SuperimposeAlign, TracingsWithoutTheLandmarksAreLeftOutAndReported) {
    std::vector<CurvedObjectInfo> faces;
    for (int i = 0; i < 3; ++i)
        faces.push_back(FaceTracing(i, Similarity(12.0 * i, 1.0 + 0.2 * i, 8.0 * i, 3.0 * i)));
    faces[1].objects.remove_if(
        [](const CurvedObject& c) { return c.landmarkIndex == 55 || c.landmarkIndex == 0; });
    faces[2].rulerLength = 0;
    std::vector<CurvedObjectInfo*> list{&faces[0], &faces[1], &faces[2]};
    const std::vector<CZevraPoint> second = Positions(faces[1]);
    const std::vector<CZevraPoint> third = Positions(faces[2]);

    const superimpose_step_result ruler = ScaleToCommonRuler(list, 1.0);
    EXPECT_EQ(ruler.status, superimpose_status::Ok);
    EXPECT_EQ(ruler.leftOut, (std::vector<CurvedObjectInfo*>{&faces[1], &faces[2]}));
    EXPECT_EQ(MaxShift(Positions(faces[1]), second), 0.0);
    EXPECT_EQ(MaxShift(Positions(faces[2]), third), 0.0);

    const superimpose_region_def& pmXi = SuperimposeRegions()[6];
    // In the Pm-Xi layer, face 1 is left out because it has no Pm. Face 2 is aligned even though
    // the ruler step skipped it.
    const superimpose_layer_result layer = SuperimposeLayerTracings(list, pmXi, QSize(1600, 2000), 2, 1.0);
    EXPECT_TRUE(layer.Succeeded());
    EXPECT_EQ(layer.alignment.leftOut, (std::vector<CurvedObjectInfo*>{&faces[1]}));
    EXPECT_EQ(MaxShift(Positions(faces[1]), second), 0.0);
    EXPECT_LT(Distance(At(faces[2], 39), At(faces[0], 39)), 1e-6);

    // Coincident plane landmarks in a tracing that is not the reference leave it out as well.
    for (CurvedObject& c : faces[1].objects)
        for (AnchorPoint& p : c.landmarks)
            if (p.index == 7)
                p.pt = At(faces[1], 6);
    // With Nasion moved onto Sella, face 1 has no usable plane. Unlike a spoiled reference, this
    // only leaves face 1 out, and faces 0 and 2 are still aligned.
    const std::vector<CZevraPoint> pinched = Positions(faces[1]);
    const superimpose_step_result sn = AlignOnPlane(list, 6, 7, 1.0);
    EXPECT_EQ(sn.status, superimpose_status::Ok);
    EXPECT_EQ(sn.leftOut, (std::vector<CurvedObjectInfo*>{&faces[1]}));
    EXPECT_EQ(sn.aligned, (std::vector<CurvedObjectInfo*>{&faces[0], &faces[2]}));
    EXPECT_EQ(MaxShift(Positions(faces[1]), pinched), 0.0);
}

TEST(SuperimposeLayout, PanesAndFit) {
    // Standard and Ricketts-5 panes of a 1200 x 800 client area.
    const QRect standard[3] = {QRect(0, 0, 600, 800), QRect(600, 0, 600, 400), QRect(600, 400, 600, 400)};
    for (int i = 0; i < 3; ++i) {
        // With one pane row, region 0 takes the left half at full height and regions 1 and 2 stack
        // in the right half. With two rows of a 1200 x 1600 layout, the first row has the same
        // panes.
        EXPECT_EQ(SuperimposePane(SuperimposeRegions()[i], QSize(1200, 800), 1), standard[i]);
        EXPECT_EQ(SuperimposePane(SuperimposeRegions()[i], QSize(1200, 1600), 2), standard[i]);
    }
    // In the second row, regions 3 and 6 get 400 x 400 panes and region 7 a 400 x 800 pane at the
    // right.
    EXPECT_EQ(SuperimposePane(SuperimposeRegions()[3], QSize(1200, 1600), 2), QRect(0, 800, 400, 400));
    EXPECT_EQ(SuperimposePane(SuperimposeRegions()[6], QSize(1200, 1600), 2), QRect(400, 1200, 400, 400));
    EXPECT_EQ(SuperimposePane(SuperimposeRegions()[7], QSize(1200, 1600), 2), QRect(800, 800, 400, 800));
    // Region 1's pane here is 400 x 300 and gets margin 75, while region 2 gets 20 for the same
    // size, so the margin depends on the region.
    EXPECT_EQ(SuperimposeMargin(SuperimposeRegions()[1],
                                SuperimposePane(SuperimposeRegions()[1], QSize(800, 600), 1)),
              75);
    EXPECT_EQ(SuperimposeMargin(SuperimposeRegions()[2], QRect(0, 0, 400, 300)), 20);

    // A pane of 400 x 300, margin 20, and a union of 180 x 65: factor 2, the union 360 x 130 on
    // the inner left edge, 65 below the inner top.
    CurvedObjectInfo a, b;
    // The union runs from (10, 10) to (190, 75), 180 x 65, in the 400 x 300 pane of region 0. The
    // inner area is 360 x 260, so the factor is min(360/180, 260/65) = 2. The scaled height of 130
    // is centred, with (260 - 130) / 2 = 65 above it, which puts the top at 20 + 65 = 85.
    a.AddLandmark(CZevraPoint(10, 10), 6, QStringLiteral("Sella"), 8);
    a.AddLandmark(CZevraPoint(190, 75), 7, QStringLiteral("Nasion"), 8);
    b = a;
    std::vector<CurvedObjectInfo*> list{&a, &b};
    const superimpose_layer_result r =
        SuperimposeLayerTracings(list, SuperimposeRegions()[0], QSize(800, 300), 1, 1.0);
    ASSERT_TRUE(r.Succeeded());
    EXPECT_DOUBLE_EQ(r.fit.factor, 2.0);
    const QRectF placed = *PointSetsBounds({&a, &b});
    EXPECT_NEAR(placed.left(), 20, 1e-9);
    EXPECT_NEAR(placed.top(), 85, 1e-9);
    EXPECT_NEAR(placed.width(), 360, 1e-9);
    EXPECT_NEAR(placed.height(), 130, 1e-9);

    // Too small a pane, and a union with no height, change nothing.
    CurvedObjectInfo c = a, d = a;
    std::vector<CurvedObjectInfo*> small{&c, &d};
    const auto cBefore = Positions(c);
    // Region 0's pane in an 80-wide layout is 40 wide, which the fit rejects as PaneTooSmall.
    EXPECT_EQ(FitToPane(small, SuperimposeRegions()[0], QSize(80, 300), 1).status,
              superimpose_status::PaneTooSmall);
    // An empty tracing list has no bounds to fit.
    EXPECT_EQ(FitToPane({}, SuperimposeRegions()[0], QSize(800, 300), 1).status,
              superimpose_status::DegenerateBounds);
    CurvedObjectInfo flat, flat2;
    flat.AddLandmark(CZevraPoint(10, 50), 6, QStringLiteral("Sella"), 8);
    flat.AddLandmark(CZevraPoint(190, 50), 7, QStringLiteral("Nasion"), 8);
    flat2 = flat;
    std::vector<CurvedObjectInfo*> flats{&flat, &flat2};
    const auto flatBefore = Positions(flat);
    // Two identical flat tracings align with status Ok, but a union of zero height makes the fit
    // report DegenerateBounds, and no point moves.
    const superimpose_layer_result f =
        SuperimposeLayerTracings(flats, SuperimposeRegions()[0], QSize(800, 300), 1, 1.0);
    EXPECT_EQ(f.alignment.status, superimpose_status::Ok);
    EXPECT_EQ(f.fit.status, superimpose_status::DegenerateBounds);
    EXPECT_EQ(MaxShift(Positions(flat), flatBefore), 0.0);
    EXPECT_EQ(MaxShift(Positions(c), cBefore), 0.0);
}

TEST(SuperimposeLayout, RicketsModeHidesAndReportsUnsupportedPlanes) {
    std::array<std::vector<QString>, kSuperimposeRegionCount> unsupported;
    unsupported[6] = {QStringLiteral("Initial")};
    // Without Ricketts mode there is one row, only regions 0 to 2 are visible, and no message is
    // given even though region 6 has an unsupported progress.
    const superimpose_plane_state standard = ApplySuperimposePlane(false, unsupported);
    EXPECT_EQ(standard.paneRowCount, 1);
    EXPECT_TRUE(standard.messages.empty());
    EXPECT_EQ(standard.visible, (std::array<bool, 8>{true, true, true, false, false, false, false, false}));

    // In Ricketts mode there are two rows, and every region is visible except the one with an
    // unsupported progress, region 6. Its message names the plane and the progress.
    const superimpose_plane_state one = ApplySuperimposePlane(true, unsupported);
    EXPECT_EQ(one.paneRowCount, 2);
    ASSERT_EQ(one.messages.size(), 1u);
    EXPECT_EQ(one.messages[0],
              QStringLiteral(" Superimposition plane 'Pm-Xi' in progress 'Initial' was not supported!"));
    EXPECT_EQ(one.visible, (std::array<bool, 8>{true, true, true, true, true, true, false, true}));

    unsupported[6].push_back(QStringLiteral("Final"));
    // Several unsupported progresses of one plane are joined with ", " in a single message.
    EXPECT_EQ(
        ApplySuperimposePlane(true, unsupported).messages[0],
        QStringLiteral(" Superimposition plane 'Pm-Xi' in progress 'Initial, Final' was not supported!"));

    // Every plane left out goes into one text, a line each, in table order.
    unsupported[1] = {QStringLiteral("T0"), QStringLiteral("T1")};
    unsupported[5] = {QStringLiteral("T0")};
    EXPECT_EQ(
        ApplySuperimposePlane(true, unsupported).Message(),
        QStringLiteral(" Superimposition plane 'ANS-PNS' in progress 'T0, T1' was not supported!\n"
                       " Superimposition plane 'ANS-PNS(R3)' in progress 'T0' was not supported!\n"
                       " Superimposition plane 'Pm-Xi' in progress 'Initial, Final' was not supported!"));
    // In standard mode only visible planes are reported, so only the ANS-PNS line remains.
    EXPECT_EQ(ApplySuperimposePlane(false, unsupported).Message(),
              QStringLiteral(" Superimposition plane 'ANS-PNS' in progress 'T0, T1' was not supported!"));
}

TEST(SuperimposeLayout, TheFitMakesRoomForTheToothPictures) {
    // A lower jaw of two landmarks and a lower incisor whose picture reaches right of and above
    // every landmark, as the incisor of a real lower jaw does.
    const auto jaw = [](double dx) {
        // Gonion and Menton are region 2's plane landmarks, so the two jaws are aligned on them.
        CurvedObjectInfo t;
        t.AddLandmark(CZevraPoint(100 + dx, 100), 29, QStringLiteral("Go"), GroupLowerJaw);
        t.AddLandmark(CZevraPoint(300 + dx, 180), 28, QStringLiteral("Me"), GroupLowerJaw);
        CurvedObject incisor;
        incisor.kind = ContourTooth;
        incisor.groupMask = GroupLowerJaw;
        incisor.landmarkIndex = 52;
        CToothObj tooth;
        // The three anchor points are {position, index, name}: labial gingival border, tip and
        // root of the lower incisor. The picture they produce reaches past the landmarks, so a fit
        // on landmarks alone would push it out of the pane.
        tooth.Fit({{305 + dx, 135}, 51, "L1 Labial Gingival Border"}, {{330 + dx, 110}, 52, "L1 Tip"},
                  {{280 + dx, 210}, 53, "L1 Root"}, ToothLowerIncisor, 1.0);
        incisor.teeth.push_back(tooth);
        t.objects.push_back(incisor);
        return t;
    };
    // The second jaw is shifted 15 to the right, so it has to be aligned before it is fitted.
    CurvedObjectInfo a = jaw(0), b = jaw(15);
    std::vector<CurvedObjectInfo*> list{&a, &b};
    const superimpose_region_def& lower = SuperimposeRegions()[2];
    const QSize layout(1200, 800);
    ASSERT_TRUE(SuperimposeLayerTracings(list, lower, layout, 1, 1.0).Succeeded());
    const QRect pane = SuperimposePane(lower, layout, 1);
    const int m = SuperimposeMargin(lower, pane);
    const QRectF inner = QRectF(pane).adjusted(m, m, -m, -m);
    for (const CurvedObjectInfo* t : list) {
        const CToothObj& tooth = t->objects.back().teeth.front();
        // The tooth is drawn as a width x height rectangle at points[2], turned by angle degrees
        // about points[0]. Its bounds are rebuilt the same way here.
        QTransform turn;
        turn.translate(tooth.points[0].pt.x, tooth.points[0].pt.y);
        turn.rotate(tooth.angle);
        turn.translate(-tooth.points[0].pt.x, -tooth.points[0].pt.y);
        const QRectF picture =
            turn.mapRect(QRectF(tooth.points[2].pt.ToPointF(), QSizeF(tooth.width, tooth.height)));
        // Within the pane's margin, give or take the pixels the tooth's size and angle are cut to.
        EXPECT_GE(picture.left(), inner.left() - 2);
        EXPECT_GE(picture.top(), inner.top() - 2);
        EXPECT_LE(picture.right(), inner.right() + 2);
        EXPECT_LE(picture.bottom(), inner.bottom() + 2);
    }
}
