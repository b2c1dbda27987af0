/*
 * Builds the data the superimposition tests share: point transforms, a synthetic face tracing
 * built from a fixed landmark table plus five curves, and helpers that flatten and compare point
 * positions. FaceTracing passes every point through the same transform, so two faces made with
 * different similarities differ by exactly that similarity, which the alignment tests depend on.
 * Positions and MaxShift compare tracings point by point in list order, so both tracings must have
 * the same structure.
 */
#include "SuperimposeTestSupport.h"

#include "core/tracing/Geometry.h"
#include "core/view/SuperimposeModel.h"

#include <gtest/gtest.h>

#include <cmath>

CZevraPoint Identity(CZevraPoint p) {
    return p;
}

// Turns about the origin by degrees, scales, then translates; Similarity(90, 2, 0, 0) maps (1, 0)
// to (0, 2).
Transform Similarity(double degrees, double scale, double tx, double ty) {
    const double r = degrees / 180.0 * M_PI;
    return [=](CZevraPoint p) {
        return CZevraPoint(scale * (std::cos(r) * p.x - std::sin(r) * p.y) + tx,
                           scale * (std::sin(r) * p.x + std::cos(r) * p.y) + ty);
    };
}

namespace {

// One row of the face table: landmark index, name, untransformed position and group mask.
struct fixture_landmark {
    int index;
    const char* name;
    double x, y;
    int group;
};

// A lateral face with the landmarks the regions and the derived landmarks use.
constexpr fixture_landmark kFace[] = {
    {0, "Ruler Point 1", 40, 40, 0},  {1, "Ruler Point 2", 140, 45, 0},
    {2, "Porion", 100, 170, 8},       {3, "Orbitale", 260, 175, 8},
    {6, "Sella", 150, 150, 8},        {7, "Nasion", 300, 130, 8},
    {8, "Basion", 120, 260, 8},       {28, "Menton", 260, 380, 2},
    {29, "Gonion", 160, 330, 2},      {31, "Mid Ramus [R1]", 180, 270, 2},
    {32, "R2", 130, 265, 2},          {33, "Sigmoid Notch [R3]", 150, 240, 2},
    {34, "R4", 160, 320, 2},          {41, "ANS", 290, 225, 1},
    {42, "PNS", 170, 230, 1},         {43, "U6 Occlusal", 250, 250, 1},
    {44, "L6 Occlusal", 252, 262, 2}, {52, "L1 Tip", 296, 280, 2},
    {55, "Pm", 240, 350, 2},          {58, "U1 Tip", 300, 270, 1},
};

// Builds a contour of the given kind whose points are passed through f.
CurvedObject Curve(int kind, int group, int landmark, std::initializer_list<CZevraPoint> pts,
                   const Transform& f) {
    CurvedObject c;
    c.kind = kind;
    c.groupMask = group;
    c.landmarkIndex = landmark;
    c.modeMask = 1;
    // Anchors at the ends, driven points between, which carry index 0 as the engine makes them.
    size_t i = 0;
    for (CZevraPoint p : pts) {
        AnchorPoint a;
        a.pt = f(p);
        // A single point is both first and last, so it becomes an anchor.
        const bool end = i == 0 || i + 1 == pts.size();
        a.type = end ? PointAnchor : PointDriven;
        a.index = end ? kNoLandmark : 0;
        c.points.push_back(a);
        ++i;
    }
    return c;
}

} // namespace

CurvedObjectInfo FaceTracing(int progress, const Transform& f) {
    CurvedObjectInfo t;
    // Settings are initialised before any landmark is added.
    t.InitSettings();
    t.progressIndex = progress;
    t.progressName = QStringLiteral("Progress %1").arg(progress);
    // Landmarks are added first, in table order, with their positions passed through f.
    for (const fixture_landmark& l : kFace)
        t.AddLandmark(f(CZevraPoint(l.x, l.y)), l.index, QString::fromLatin1(l.name), l.group);
    t.objects.push_back(
        Curve(ContourOpenCurve, GroupLowerJaw, kNoLandmark, {{160, 330}, {200, 370}, {260, 380}}, f));
    // The nasal bone starts at Nasion: the point the Na-Ba regions, which hold no Nasion landmark,
    // align on.
    t.objects.push_back(
        Curve(ContourClosedCurve, GroupSkull, 11, {{300, 130}, {310, 120}, {330, 140}, {315, 150}}, f));
    // Curve gave the nasal bone's first point kNoLandmark; setting index 7 marks it as Nasion.
    t.objects.back().points.front().index = 7;
    t.objects.push_back(Curve(ContourPolyline, GroupSkull, 40, {{280, 235}, {285, 245}}, f));
    t.objects.push_back(Curve(ContourOpenCurve, GroupSoftTissue, kNoLandmark, {{320, 140}, {340, 260}}, f));
    t.objects.push_back(Curve(ContourPolyline, GroupSkull, 23, {{250, 360}, {230, 390}}, f));
    // The derived landmarks are added last, from the transformed points. A failure here is
    // recorded against the calling test.
    EXPECT_TRUE(AddOcclusalPlanePoints(t));
    EXPECT_TRUE(AddXiPoint(t));
    return t;
}

// Collects each contour's landmarks, then its points, in list order.
std::vector<CZevraPoint> Positions(const CurvedObjectInfo& t) {
    std::vector<CZevraPoint> out;
    for (const CurvedObject& c : t.objects)
        for (const auto* list : {&c.landmarks, &c.points})
            for (const AnchorPoint& p : *list)
                out.push_back(p.pt);
    return out;
}

// A size mismatch is recorded as a failure, and only the common prefix is compared. Two empty
// lists give 0.
double MaxShift(const std::vector<CZevraPoint>& a, const std::vector<CZevraPoint>& b) {
    EXPECT_EQ(a.size(), b.size());
    double worst = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        worst = std::max(worst, Distance(a[i], b[i]));
    return worst;
}

// A missing landmark records a failure and yields a default-constructed point, so the calling test
// can go on.
CZevraPoint At(const CurvedObjectInfo& t, int index) {
    const AnchorPoint* p = FindLandmarkPoint(t, index);
    EXPECT_NE(p, nullptr) << index;
    return p ? p->pt : CZevraPoint();
}
