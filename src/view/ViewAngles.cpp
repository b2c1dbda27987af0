// Angle helpers of the view's image rotation.
#include "view/ViewAngles.h"

#include <cmath>

double ReverseAngle(double angle) {
    const double a = std::fabs(angle);
    const double r = a - 360.0 * std::trunc(a / 360.0);
    return angle >= 0 ? 360.0 - r : -r;
}
