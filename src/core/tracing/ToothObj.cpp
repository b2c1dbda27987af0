// Tooth templates: fitting on three landmarks, re-fitting, size update and the landmark names.
#include "core/tracing/ToothObj.h"

#include "core/tracing/Geometry.h"
#include "core/tracing/ToothPictures.h"

#include <cmath>

namespace {

// One template landmark's display name and its landmark index.
struct tooth_names {
    const char* name;
    int index;
};

// By tooth kind, the names and landmark indexes of template points [7], [8], [9].
constexpr tooth_names kToothLandmarkNames[4][3] = {
    {{"U6", 43}, {"Distal U6", 45}, {"Mesial U6", 46}},
    {{"L6", 44}, {"Distal L6", 47}, {"Mesial L6", 48}},
    {{"SPr", 56}, {"U1", 58}, {"U1A", 59}},
    {{"ld", 51}, {"L1", 52}, {"L1A", 53}},
};

// other / (side / length), the picture's other side scaled like this one; 0 for a missing picture
// or a zero length instead of a division by zero.
double ScaledSide(double other, double side, double length) {
    if (side == 0 || length == 0)
        return 0;
    return other / (side / length);
}

// The drawn width and height and the angle from the two landmarks that span the tooth.
bool SizeAndAngle(int kind, CZevraPoint p2, CZevraPoint p3, QSizeF picture, double& w, double& h, double& a) {
    // The span between p2 and p3 becomes the width of a molar or the height of an incisor, and the
    // other side keeps the picture's proportions. A 40 by 60 molar picture with a span of 20 gives
    // w = 20 and h = 60 / (40 / 20) = 30.
    const double length = Distance(p2, p3);
    switch (kind) {
    case ToothUpperMolar:
    case ToothLowerMolar:
        w = length;
        h = ScaledSide(picture.height(), picture.width(), w);
        a = LineAngleToHorizontal(p2, p3);
        return true;
    case ToothUpperIncisor:
    case ToothLowerIncisor:
        h = length;
        w = ScaledSide(picture.width(), picture.height(), h);
        // For the lower incisor the points are swapped, which negates the angle, since asin of dx
        // flips sign with the direction.
        a = kind == ToothUpperIncisor ? LineAngleToVertical(p2, p3) : LineAngleToVertical(p3, p2);
        return true;
    default:
        return false;
    }
}

} // namespace

// Landmarks 1..3 map to table columns 0..2, that is, template points [7]..[9]. Any other kind or
// landmark gives an empty name and index 0xFFFF.
void CToothObj::GetTemplatePointNames(int landmark, QString& name, int& landmarkIndex) const {
    if (kind < 0 || kind > 3 || landmark < 1 || landmark > 3) {
        name.clear();
        landmarkIndex = 0xFFFF;
        return;
    }
    name = QString::fromLatin1(kToothLandmarkNames[kind][landmark - 1].name);
    landmarkIndex = kToothLandmarkNames[kind][landmark - 1].index;
}

QSizeF CToothObj::PictureSize() const {
    // A loaded image with both sides positive sets the size; otherwise the kind's built-in picture
    // size is used.
    if (!image.isNull() && image.width() > 0 && image.height() > 0)
        return QSizeF(image.size());
    return QSizeF(ToothPictureSize(kind));
}

// The size comes from the second and third landmarks in points[8] and points[9]. The stored width,
// height and angle are truncated, but the unrounded angle is returned. An unknown kind returns 0
// and leaves the fields unchanged.
double CToothObj::UpdateSize() {
    double w = 0, h = 0, a = 0;
    if (!SizeAndAngle(kind, points[8].pt, points[9].pt, PictureSize(), w, h, a))
        return 0;
    width = TruncateToInt(w);
    height = TruncateToInt(h);
    angle = TruncateToInt(a);
    return a;
}

bool CToothObj::Place(CZevraPoint p1, CZevraPoint p2, CZevraPoint p3, placement& out) const {
    if (!SizeAndAngle(kind, p2, p3, PictureSize(), out.w, out.h, out.a))
        return false;
    const double w = out.w, h = out.h, a = out.a;
    // d1 is p1's distance from the p2-p3 axis. Molars offset the template by m = 2h/3 - d1 and
    // incisors by h/4; for example, h = 30 and d1 = 5 give m = 15. g = +1 for upper teeth makes
    // c.y - g*m move up the screen, and g = -1 makes lower teeth move down.
    const double d1 = PointToLineDistance(p1, p2, p3);
    const CZevraPoint c = MidPoint(p2, p3);
    const bool molar = kind == ToothUpperMolar || kind == ToothLowerMolar;
    const double m = molar ? h * 2 / 3 - d1 : h / 4;
    const double g = (kind == ToothUpperMolar || kind == ToothUpperIncisor) ? 1 : -1;
    const double q = kind == ToothUpperMolar     ? 1.0 / 3
                     : kind == ToothLowerMolar   ? 2.0 / 3
                     : kind == ToothUpperIncisor ? 0.25
                                                 : 0.75;
    const double r = DegreesToRadians(a);
    out.c = c;
    // This is the point m*g from c along the tooth axis turned by a. At a = 0 it equals t[1],
    // (c.x, c.y - m*g).
    out.rotation = CZevraPoint(c.x + std::sin(r) * m * g, c.y - std::cos(r) * m * g);
    auto& t = out.template0to5;
    // The template points are laid out unturned about c. t[3] turns p1 back by -a, so it lies in
    // the same unturned frame as the others.
    t[0] = c;
    t[1] = CZevraPoint(c.x, c.y - g * m);
    t[2] = CZevraPoint(c.x - w / 2, c.y - g * m - h * q);
    t[3] = RotatePoint(p1, c, -a);
    if (kind == ToothUpperIncisor) {
        t[4] = CZevraPoint(c.x, c.y + h / 2);
        t[5] = CZevraPoint(c.x, c.y - h / 2);
    } else if (kind == ToothLowerIncisor) {
        t[4] = CZevraPoint(c.x, c.y - h / 2);
        t[5] = CZevraPoint(c.x, c.y + h / 2);
    } else {
        t[4] = CZevraPoint(c.x - w / 2, c.y);
        t[5] = CZevraPoint(c.x + w / 2, c.y);
    }
    return true;
}

void CToothObj::StoreSize(const placement& pl) {
    width = TruncateToInt(pl.w);
    height = TruncateToInt(pl.h);
    angle = TruncateToInt(pl.a);
}

void CToothObj::Fit(const tooth_landmark& first, const tooth_landmark& second, const tooth_landmark& third,
                    int toothKind, double scale) {
    kind = toothKind;
    placement pl;
    // Without a placement (an unknown kind), the template points keep their old values, but the
    // three landmarks below are still stored.
    if (Place(first.pt, second.pt, third.pt, pl)) {
        for (int i = 0; i < 6; ++i)
            points[i].pt = pl.template0to5[i];
        points[0].type = PointToothTranslation;
        points[1].type = PointToothRotation;
        points[6].Set(pl.rotation, PointToothRotation, 0, 0, 0, QString(), scale);
        StoreSize(pl);
    }
    points[7].Set(first.pt, PointToothLandmark1, 0, 0, first.index, first.key, scale);
    points[8].Set(second.pt, PointToothLandmark2, 0, 0, second.index, second.key, scale);
    points[9].Set(third.pt, PointToothLandmark3, 0, 0, third.index, third.key, scale);
    // The polar records are taken last, after every position, including the landmarks, has been
    // set.
    SetPolarAll(scale);
}

// Only positions and the stored size change here. Point types, keys and the polar records taken in
// Fit are left as they were.
void CToothObj::Refit(CZevraPoint first, CZevraPoint second, CZevraPoint third) {
    placement pl;
    if (Place(first, second, third, pl)) {
        for (int i = 0; i < 6; ++i)
            points[i].pt = pl.template0to5[i];
        points[6].pt = pl.rotation;
        StoreSize(pl);
    }
    points[7].pt = first;
    points[8].pt = second;
    points[9].pt = third;
}

void CToothObj::SetRelativeAll(CZevraPoint ref, double refLength) {
    for (AnchorPoint& p : points)
        p.SetRelative(ref, refLength);
}

void CToothObj::SetPolarAll(double factor) {
    for (AnchorPoint& p : points)
        p.SetPolar(factor);
}
