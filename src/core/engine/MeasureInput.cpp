/*
 * Gathers the landmarks and the ruler scale of one measurement behind a single validity flag that
 * any missing landmark, degenerate line or bad scale clears. At and Placed look each index up once
 * and cache the point; At clears the flag when the landmark is missing, Placed only reports it.
 * The geometry wrappers check that a line's two points lie apart before calling the Geometry
 * helpers, and Write keeps the value only if the flag survived and the number is finite.
 */
#include "core/engine/MeasureInput.h"

#include "core/engine/CephEngine.h"
#include "core/tracing/CurvedObjectInfo.h"
#include "core/tracing/Geometry.h"

#include <cmath>

namespace {

// Points closer than the geometry floor give no direction: the helpers would floor the length
// and answer with a made-up angle or foot.
bool Coincide(CZevraPoint a, CZevraPoint b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    // Written as a negated >= so a NaN coordinate also counts as coinciding and clears the flag.
    return !(dx * dx + dy * dy >= kGeometryFloor);
}

} // namespace

MeasureInput::MeasureInput(CCephEngine& engine, CurvedObjectInfo* tracing)
    : m_engine(engine), m_tracing(tracing) {
    // With no tracing every lookup reports nothing placed, and the flag is already clear.
    if (!m_tracing)
        m_hasValue = false;
}

CZevraPoint MeasureInput::At(int index) {
    if (index < 0 || index >= static_cast<int>(m_points.size())) {
        m_hasValue = false;
        return CZevraPoint();
    }
    // At uses FindPointEntry and Placed uses FindPlacedPoint; a Placed read sets only m_looked, so
    // a later At of that index looks it up again and overwrites the cached point.
    if (!m_fetched[index]) {
        m_fetched[index] = true;
        m_looked[index] = true;
        const AnchorPoint* point = m_tracing ? m_engine.FindPointEntry(m_tracing, index) : nullptr;
        m_placed[index] = point != nullptr;
        if (point)
            m_points[index] = point->pt;
    }
    if (!m_placed[index])
        m_hasValue = false;
    return m_points[index];
}

bool MeasureInput::Placed(int index, CZevraPoint& point) {
    if (index < 0 || index >= static_cast<int>(m_points.size()))
        return false;
    if (!m_looked[index]) {
        m_looked[index] = true;
        const AnchorPoint* entry = m_tracing ? m_engine.FindPlacedPoint(m_tracing, index) : nullptr;
        m_placed[index] = entry != nullptr;
        if (entry)
            m_points[index] = entry->pt;
    }
    point = m_points[index];
    return m_placed[index];
}

double MeasureInput::PixelsPerMm() {
    // The ruler first, before any landmark of the measurement.
    const CZevraPoint second = At(kRulerPoint2);
    const CZevraPoint first = At(kRulerPoint1);
    const double length = m_tracing ? m_tracing->rulerLength : 0.0;
    // Returning 1.0 keeps the caller's division finite while the cleared flag drops the result;
    // the negated length test also rejects NaN.
    if (Coincide(first, second) || !(length > 0) || !std::isfinite(length)) {
        m_hasValue = false;
        return 1.0;
    }
    return Distance(first, second) / length;
}

double MeasureInput::Angle(CZevraPoint a, CZevraPoint b, CZevraPoint c, CZevraPoint d) {
    RequireApart(a, b);
    RequireApart(c, d);
    return AngleBetweenLines(a, b, c, d);
}

double MeasureInput::LineDistance(CZevraPoint p, CZevraPoint a, CZevraPoint b) {
    RequireApart(a, b);
    return PointToLineDistance(p, a, b);
}

CZevraPoint MeasureInput::Foot(CZevraPoint p, CZevraPoint a, CZevraPoint b) {
    RequireApart(a, b);
    return PerpendicularFoot(p, a, b);
}

double MeasureInput::Quotient(double numerator, double denominator) {
    // A NaN denominator fails this test too.
    if (!(std::fabs(denominator) >= kGeometryFloor)) {
        m_hasValue = false;
        return 0.0;
    }
    return numerator / denominator;
}

void MeasureInput::RequireApart(CZevraPoint a, CZevraPoint b) {
    if (Coincide(a, b))
        m_hasValue = false;
}

void MeasureInput::Write(measure_result* result, double value) const {
    if (!result)
        return;
    result->labelPos = CZevraPoint();
    result->showLabel = 0;
    if (m_hasValue && std::isfinite(value)) {
        result->hasValue = true;
        result->value = value + 0.0; // a negative zero reads "-0.0"
    } else {
        result->hasValue = false;
        result->value = 0.0;
    }
}
