// A named point of a contour: its position and the two records from which the tracing transforms
// put it back (relative to a reference point for rotation, polar about the origin for zoom).
#pragma once

#include "core/tracing/ZevraPoint.h"

#include <QString>

#include <array>

// Values of AnchorPoint::type; the tooth values are also hit-test results.
enum AnchorPointType : int {
    PointUnset = 0,
    PointAnchor = 1,            // fixed anchor of a curve, moved only by the user
    PointDriven = 2,            // driven curve point, follows the anchors of its curve
    PointLandmark = 4,          // landmark placed by the user
    PointRotation = 8,          // rotation handle of the tracing
    PointTranslation = 16,      // translation handle (rotation centre) of the tracing
    PointToothRotation = 32,    // template point [6] of a tooth
    PointToothTranslation = 64, // template point [0] of a tooth
    PointToothLandmark1 = 128,  // template point [7]
    PointToothLandmark2 = 256,  // template point [8]
    PointToothLandmark3 = 512,  // template point [9]
};

class AnchorPoint {
public:
    static constexpr int kNameSize = 64;

    // The name as text (the stored bytes are CP936, as the point file keeps them).
    QString Name() const;
    // Stores the name in the field: whole characters only, always zero-ended, the rest zeroed.
    void SetName(const QString& text);
    // Name() == text, exactly and case-sensitively, without decoding plain ASCII names.
    bool HasName(const QString& text) const;

    // Fills the whole point: pt = origin + distance * (cos, sin) of the angle in degrees, then the
    // polar record with the given scale. A name over 64 characters is reported and stored cut.
    void Set(CZevraPoint origin, int pointType, double angle, double distance, int landmarkIndex,
             const QString& text, double scale);

    // Relative record about ref: direction and distance / refLength (a zero refLength records the
    // distance itself).
    void SetRelative(CZevraPoint ref, double refLength);
    // pt = centre + relDist * factor in the direction relAngle + deltaAngle.
    void ApplyRelative(CZevraPoint centre, double deltaAngle, double factor);
    // Polar record about the origin: direction and distance * factor.
    void SetPolar(double factor);
    // pt = the origin + polarDist * factor in the direction polarAngle.
    void ApplyPolar(double factor);

    // `type` when ToPoint of this point lies in [c - 4, c + 4) around the rounded click c, else 0.
    int HitTest(CZevraPoint click) const;

    std::array<char, kNameSize> name{};
    int index = 0;
    int type = PointUnset;
    CZevraPoint pt;
    double relAngle = 0;
    double relDist = 0;
    double polarAngle = 0;
    double polarDist = 0;
};

// The square test of the hit tests: ToPoint of the point in the half-open square around ToPoint
// of the click.
bool IsPointAtClick(CZevraPoint point, CZevraPoint click);
