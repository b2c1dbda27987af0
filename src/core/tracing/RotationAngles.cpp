// Angle helpers of the view's image rotation.
#include "core/tracing/RotationAngles.h"

#include "core/tracing/Geometry.h"

#include <cmath>

namespace {

// |a| less its whole turns, cut toward zero.
double WithinOneTurn(double angle) {
    const double a = std::fabs(angle);
    return a - 360.0 * std::trunc(a / 360.0);
}

} // namespace

double ReverseAngle(double angle) {
    const double r = WithinOneTurn(angle);
    return angle >= 0 ? 360.0 - r : -r;
}

double NormalizeAngle360(double angle) {
    const double r = WithinOneTurn(angle);
    return angle >= 0 ? r : 360.0 - r;
}

double VectorAngle(CZevraPoint from, CZevraPoint to) {
    // from.y - to.y rather than -(to.y - from.y): a level leftward vector gives +180, never -180.
    return RadiansToDegrees(std::atan2(from.y - to.y, to.x - from.x));
}
