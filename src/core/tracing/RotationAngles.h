// Angle helpers of the view's image rotation.
#pragma once

#include "core/tracing/ZevraPoint.h"

// The rotation angle turned the other way within one turn: r = |a| less its whole turns (cut
// toward zero); 360 - r for a >= 0 and -r for a < 0. 30 gives 330, 0 gives 360, 400 gives 320,
// -30 gives -30, -400 gives -40. Older point files keep their angle in this opposite sense.
double ReverseAngle(double angle);

// An angle brought into [0, 360]: r = |a| less its whole turns; r for a >= 0, else 360 - r. 370
// gives 10, -10 gives 350, -360 gives 360.
double NormalizeAngle360(double angle);

// The direction from `from` to `to` in degrees with the y axis turned upwards, in (-180, 180].
double VectorAngle(CZevraPoint from, CZevraPoint to);
