// Colours as stored by the program: 0x00BBGGRR (0xFF0000 is blue). Never hand the raw value to Qt.
#pragma once

#include <QColor>

#include <cstdint>

// Red sits in the low byte, green in the next, blue in bits 16 to 23, and the top byte is always
// zero. For example, FromRgb(255, 0, 0) gives 0x0000FF.
struct CColorRef {
    uint32_t value = 0;

    constexpr CColorRef() = default;
    // The mask drops the top byte, so 0xFF123456 becomes 0x123456 and operator== compares colour
    // only.
    constexpr explicit CColorRef(uint32_t v) : value(v & 0x00FFFFFFu) {}
    static constexpr CColorRef FromRgb(int r, int g, int b) {
        // Each channel is cut to 8 bits: 256 becomes 0 and -1 becomes 255.
        return CColorRef(static_cast<uint32_t>(r & 0xFF) | (static_cast<uint32_t>(g & 0xFF) << 8) |
                         (static_cast<uint32_t>(b & 0xFF) << 16));
    }
    static CColorRef FromQColor(const QColor& c) { return FromRgb(c.red(), c.green(), c.blue()); }

    constexpr int Red() const { return value & 0xFF; }
    constexpr int Green() const { return (value >> 8) & 0xFF; }
    constexpr int Blue() const { return (value >> 16) & 0xFF; }
    // The channels are read back out of the stored order, so Qt gets true red, green and blue.
    QColor ToQColor(int alpha = 255) const { return QColor(Red(), Green(), Blue(), alpha); }

    constexpr bool operator==(const CColorRef&) const = default;
};
