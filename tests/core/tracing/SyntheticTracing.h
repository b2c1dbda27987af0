// A complete tracing made up for the drawing tests and the drawing benchmark: every contour kind,
// the tracing's handles, reference lines for several methods, curves with anchors and driven
// points, and the four teeth fitted on their landmarks with their real pictures. Coordinates are
// those of a 400 by 400 design, multiplied by `scale`.
#pragma once

#include "core/tracing/CurvedObjectInfo.h"
#include "core/tracing/ToothPictures.h"

#include <QString>

#include <initializer_list>
#include <utility>

namespace synthetic {

struct point_def {
    double x, y;
    int type;
    const char* name;
};

inline AnchorPoint MakePoint(double x, double y, int type, const QString& name = QString(), int index = 0) {
    AnchorPoint p;
    p.pt = CZevraPoint(x, y);
    p.type = type;
    p.index = index;
    p.SetName(name);
    return p;
}

inline CurvedObject& AddCurve(CurvedObjectInfo& t, int kind, int group, double scale,
                              std::initializer_list<point_def> pts, int lineId = kNoLine) {
    CurvedObject c;
    c.kind = kind;
    c.groupMask = group;
    c.lineId = lineId;
    for (const point_def& p : pts)
        c.points.push_back(MakePoint(p.x * scale, p.y * scale, p.type, QString::fromLatin1(p.name)));
    c.RebuildPath();
    t.objects.push_back(c);
    return t.objects.back();
}

inline void AddLandmarkAt(CurvedObjectInfo& t, double x, double y, int index, const char* name, int group,
                          double scale, int modeMask = 1) {
    t.AddLandmark(CZevraPoint(x * scale, y * scale), index, QString::fromLatin1(name), group);
    t.objects.back().modeMask = modeMask;
}

// Landmark positions of the four teeth in the design: first, second, third.
struct tooth_def {
    int kind;
    int group;
    double p[3][2];
    int index[3];
};

inline constexpr tooth_def kTeeth[] = {
    {ToothUpperMolar, GroupUpperJaw, {{220, 240}, {200, 230}, {240, 230}}, {43, 45, 46}},
    {ToothLowerMolar, GroupLowerJaw, {{220, 242}, {200, 250}, {240, 250}}, {44, 47, 48}},
    {ToothUpperIncisor, GroupUpperJaw, {{305, 205}, {300, 250}, {285, 175}}, {56, 58, 59}},
    {ToothLowerIncisor, GroupLowerJaw, {{300, 280}, {296, 246}, {280, 320}}, {51, 52, 53}},
};

inline CToothObj MakeTooth(const tooth_def& def, CColorRef colour, double scale) {
    CToothObj tooth;
    tooth.kind = def.kind;
    tooth.LoadImage(colour, ToothViewImage, ToothFillOutline);
    tooth_landmark l[3];
    for (int i = 0; i < 3; ++i) {
        l[i].pt = CZevraPoint(def.p[i][0] * scale, def.p[i][1] * scale);
        l[i].index = def.index[i];
        l[i].key = QStringLiteral("T%1").arg(def.index[i]);
    }
    tooth.Fit(l[0], l[1], l[2], def.kind, 1.0);
    return tooth;
}

// Probe points of the design (multiply by the scale): where each kind of thing is drawn.
inline constexpr double kSoftTissueProbe[2] = {375, 220};   // anchor of the open curve, group 4
inline constexpr double kSkullProbe[2] = {180, 150};        // point of the closed curve, group 8
inline constexpr double kEveryMethodLine[2] = {200, 380};   // reference line 1, group 16
inline constexpr double kDownsLine[2] = {200, 360};         // reference line 5 (Downs only), group 16
inline constexpr double kDownsLineExtension[2] = {85, 360}; // on its start extension
inline constexpr double kOcclusalProbe[2] = {260, 244.6};   // on the occlusal line between the teeth
inline constexpr double kNasion[2] = {300, 110};            // a landmark marker
inline constexpr double kSimpleOnly[2] = {50, 200};         // a landmark counted in Simple mode only
inline constexpr double kDrivenPoint[2] = {385, 150};       // a driven point of the soft tissue curve
inline constexpr double kTranslationHandle[2] = {60, 60};   // the tracing's translation handle

inline CurvedObjectInfo MakeSyntheticTracing(double scale = 1.0) {
    CurvedObjectInfo t;
    t.name = QStringLiteral("Synthetic");
    t.measureMode = 1;
    const double s = scale;

    AddLandmarkAt(t, 20, 20, 0, "Ruler Point 1", GroupSkull, s);
    AddLandmarkAt(t, 20, 120, 1, "Ruler Point 2", GroupSkull, s);
    AddLandmarkAt(t, kTranslationHandle[0], kTranslationHandle[1], 70, "Handle T", GroupSkull, s);
    AddLandmarkAt(t, 340, 60, 71, "Handle R", GroupSkull, s);
    t.SetPointType(70, PointTranslation);
    t.SetPointType(71, PointRotation);
    AddLandmarkAt(t, 100, 120, 6, "S", GroupSkull, s);
    AddLandmarkAt(t, kNasion[0], kNasion[1], 7, "N", GroupSkull, s);
    AddLandmarkAt(t, kSimpleOnly[0], kSimpleOnly[1], 30, "Simple", GroupSkull, s, 2);

    // Sella outline, skull outline (closed), soft tissue profile (open), reference lines.
    CurvedObject& sella = AddCurve(t, ContourOpenCurve, GroupSkull, s,
                                   {{88, 128, PointAnchor, "Sella 1"},
                                    {100, 142, PointDriven, "Drive"},
                                    {112, 128, PointAnchor, "Sella 2"}});
    sella.landmarkIndex = 6;
    AddCurve(t, ContourClosedCurve, GroupSkull, s,
             {{kSkullProbe[0], kSkullProbe[1], PointAnchor, "Or 1"},
              {165, 176, PointDriven, "Drive"},
              {135, 176, PointDriven, "Drive"},
              {120, 150, PointAnchor, "Or 2"},
              {135, 124, PointDriven, "Drive"},
              {165, 124, PointDriven, "Drive"}});
    AddCurve(t, ContourOpenCurve, GroupSoftTissue, s,
             {{370, 80, PointAnchor, "Soft 1"},
              {kDrivenPoint[0], kDrivenPoint[1], PointDriven, "Drive"},
              {kSoftTissueProbe[0], kSoftTissueProbe[1], PointAnchor, "Soft 2"},
              {390, 280, PointDriven, "Drive"},
              {360, 340, PointAnchor, "Soft 3"}});
    AddCurve(t, ContourPolyline, GroupLines, s,
             {{40, 380, PointAnchor, "L1a"}, {360, 380, PointAnchor, "L1b"}}, 1);
    CurvedObject& downs = AddCurve(t, ContourPolyline, GroupLines, s,
                                   {{80, 360, PointUnset, "E1"},
                                    {100, 360, PointAnchor, "L5a"},
                                    {300, 360, PointAnchor, "L5b"},
                                    {320, 360, PointUnset, "E2"}},
                                   5);
    downs.extStart = 0.1;
    downs.extEnd = 0.1;

    for (const tooth_def& def : kTeeth) {
        CurvedObject c;
        c.kind = ContourTooth;
        c.groupMask = def.group;
        c.modeMask = 3;
        c.landmarkIndex = def.index[2];
        c.teeth.push_back(MakeTooth(def, t.colors[SlotLines], s));
        t.objects.push_back(std::move(c));
    }
    t.UpdateDrive();
    return t;
}

} // namespace synthetic
