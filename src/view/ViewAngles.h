// Angle helpers of the view's image rotation.
#pragma once

// The rotation angle turned the other way within one turn: r = |a| less its whole turns (cut
// toward zero); 360 - r for a >= 0 and -r for a < 0. 30 gives 330, 0 gives 360, 400 gives 320,
// -30 gives -30, -400 gives -40. Older point files keep their angle in this opposite sense.
double ReverseAngle(double angle);
