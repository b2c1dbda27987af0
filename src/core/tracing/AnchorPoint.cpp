// Named contour points: the CP936 name field, polar placement and the two re-placement records.
#include "core/tracing/AnchorPoint.h"

#include "core/base/Lang.h"
#include "core/platform/Encoding.h"
#include "core/tracing/Geometry.h"

#include <algorithm>
#include <cstring>

QString AnchorPoint::Name() const {
    return AnsiToCString(name.data(), name.size());
}

void AnchorPoint::SetName(const QString& text) {
    name.fill(0);
    CStringToAnsi(text, name.data(), name.size());
}

bool AnchorPoint::HasName(const QString& text) const {
    // Landmark keys are ASCII and lookups run for every measurement: compare bytes when both sides
    // are plain ASCII, decode only otherwise.
    const size_t len = strnlen(name.data(), name.size());
    const bool asciiField =
        std::all_of(name.begin(), name.begin() + len, [](char c) { return (c & 0x80) == 0; });
    const bool asciiText = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (!asciiField || !asciiText)
        return Name() == text;
    if (len != static_cast<size_t>(text.size()))
        return false;
    for (size_t i = 0; i < len; ++i)
        if (name[i] != static_cast<char>(text[static_cast<qsizetype>(i)].unicode()))
            return false;
    return true;
}

void AnchorPoint::Set(CZevraPoint origin, int pointType, double angle, double distance, int landmarkIndex,
                      const QString& text, double scale) {
    SetName(text);
    index = landmarkIndex;
    type = pointType;
    if (text.size() > kNameSize)
        LangMessageBox(QStringLiteral("点名称长度超过50字节！"),
                       QStringLiteral("Point name length is more than 50 bytes!"));
    pt = PolarPoint(origin, angle, distance);
    SetPolar(scale);
}

void AnchorPoint::SetRelative(CZevraPoint ref, double refLength) {
    relAngle = DirectionAngle(ref, pt);
    const double d = Distance(ref, pt);
    relDist = refLength != 0 ? d / refLength : d;
}

void AnchorPoint::ApplyRelative(CZevraPoint centre, double deltaAngle, double factor) {
    pt = PolarPoint(centre, relAngle + deltaAngle, relDist * factor);
}

void AnchorPoint::SetPolar(double factor) {
    const CZevraPoint origin;
    polarAngle = DirectionAngle(origin, pt);
    polarDist = Distance(origin, pt) * factor;
}

void AnchorPoint::ApplyPolar(double factor) {
    pt = PolarPoint(CZevraPoint(), polarAngle, polarDist * factor);
}

int AnchorPoint::HitTest(CZevraPoint click) const {
    return IsPointAtClick(pt, click) ? type : PointUnset;
}

bool IsPointAtClick(CZevraPoint point, CZevraPoint click) {
    const QPoint p = point.ToPoint();
    const QPoint c = click.ToPoint();
    // In 64 bits, so that points at the edge of the int range cannot overflow the square.
    const long long px = p.x(), py = p.y(), cx = c.x(), cy = c.y();
    return cx - 4 <= px && px < cx + 4 && cy - 4 <= py && py < cy + 4;
}
