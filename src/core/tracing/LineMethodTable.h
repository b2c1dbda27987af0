// Which analysis methods show each reference line: a polyline contour with a line id is shown for
// a method when the method's type bit is in the mask of that line's row.
#pragma once

#include <array>

struct line_method_row {
    int lineId;
    int methodMask; // CephMethodType bits; 0x40 is the custom method
};

inline constexpr std::array<line_method_row, 18> kLineMethodTable = {{
    {0, 0x7FDF7F}, // every method but the two Jarabak analyses
    {1, 0x7FFFFF}, // every method
    {2, 0x4018},   // McNamara, Ricketts(s1), Ricketts(s2)
    {3, 0x4014},   // Steiner+Wits, Ricketts(s1), Ricketts(s2)
    {4, 0x401D},   // Downs, Steiner+Wits, McNamara, Ricketts(s1), Ricketts(s2)
    {5, 0x1},      // Downs
    {6, 0x4},      // Steiner+Wits
    {7, 0x7EDF79}, // every method but Tweed, Steiner+Wits, the two Jarabak and Zevra2
    {8, 0x4018},   // McNamara, Ricketts(s1), Ricketts(s2)
    {9, 0x4018},   // McNamara, Ricketts(s1), Ricketts(s2)
    {10, 0x8},     // McNamara
    {11, 0x2080},  // Jarabak, Jarabak(s)
    {12, 0x12082}, // Tweed, Jarabak, Jarabak(s), Zevra2
    {13, 0x12082}, // Tweed, Jarabak, Jarabak(s), Zevra2
    {14, 0x12082}, // Tweed, Jarabak, Jarabak(s), Zevra2
    {15, 0x12082}, // Tweed, Jarabak, Jarabak(s), Zevra2
    {16, 0x2080},  // Jarabak, Jarabak(s)
    {17, 0x5},     // Downs, Steiner+Wits
}};
