// Image adjustment by one lookup table per rule: every channel follows the same rule, so 256
// entries serve the whole picture.
#include "core/view/ImageAdjust.h"

#include "core/view/XrayImage.h"

#include <algorithm>

// Integer arithmetic. For contrast 150, a value of 200 gives 72 * 150 / 100 + 128 = 236, and a
// value of 20 gives -162 + 128 = -34, which is clamped to 0.
int AdjustChannel(ImageAdjustRule rule, int amount, int value) {
    int v = value;
    switch (rule) {
    case ImageAdjustRule::Brightness:
        v = value + amount;
        break;
    case ImageAdjustRule::Contrast:
        v = (value - 128) * amount / 100 + 128;
        break;
    case ImageAdjustRule::Invert:
        v = 255 - value;
        break;
    }
    // Out-of-range results are clamped; for example, brightness 20 on a value of 250 gives 270,
    // which becomes 255.
    return std::clamp(v, 0, 255);
}

adjust_table AdjustTable(ImageAdjustRule rule, int amount) {
    adjust_table table{};
    for (int v = 0; v < 256; ++v)
        table[v] = static_cast<uchar>(AdjustChannel(rule, amount, v));
    return table;
}

namespace {

// These are the formats whose rows are either one grey byte per pixel or one 32-bit QRgb per
// pixel, the two layouts the loop reads; any other format is refused.
bool Adjustable(QImage::Format format) {
    switch (format) {
    case QImage::Format_Grayscale8:
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return true;
    default:
        return false;
    }
}

QRgb LookUp(QRgb p, const adjust_table& t) {
    // Keeps the top byte (alpha) and looks up red, green and blue each through the same table.
    return (p & 0xFF000000u) | QRgb(t[(p >> 16) & 0xFF]) << 16 | QRgb(t[(p >> 8) & 0xFF]) << 8 | t[p & 0xFF];
}

} // namespace

bool ApplyAdjustTable(const QImage& source, QImage& display, const adjust_table& table) {
    // The function refuses before any pixel is written, so `display` is unchanged on false.
    if (source.isNull() || display.isNull() || source.format() != display.format() ||
        !Adjustable(source.format()))
        return false;
    // Only the area both images cover is processed, so a smaller `display` is never written past
    // its edge.
    const int width = std::min(source.width(), display.width());
    const int height = std::min(source.height(), display.height());
    // Rows by stride from one pointer each: scanLine() would check for sharing on every row.
    const uchar* in = source.constBits();
    uchar* out = display.bits();
    const qsizetype inStride = source.bytesPerLine();
    const qsizetype outStride = display.bytesPerLine();
    const uchar* t = table.data();
    for (int y = 0; y < height; ++y, in += inStride, out += outStride) {
        switch (source.format()) {
        case QImage::Format_Grayscale8:
            for (int x = 0; x < width; ++x)
                out[x] = t[in[x]];
            break;
        case QImage::Format_ARGB32_Premultiplied: {
            const auto* from = reinterpret_cast<const QRgb*>(in);
            auto* to = reinterpret_cast<QRgb*>(out);
            for (int x = 0; x < width; ++x)
                to[x] = qPremultiply(LookUp(qUnpremultiply(from[x]), table));
            break;
        }
        // Covers RGB32 and ARGB32, whose pixels are looked up as stored.
        default: {
            const auto* from = reinterpret_cast<const QRgb*>(in);
            auto* to = reinterpret_cast<QRgb*>(out);
            for (int x = 0; x < width; ++x)
                to[x] = LookUp(from[x], table);
            break;
        }
        }
    }
    return true;
}

bool AdjustImage(const QImage& source, QImage& display, ImageAdjustRule rule, int amount) {
    return ApplyAdjustTable(source, display, AdjustTable(rule, amount));
}

QImage LoadAdjustSource(const QString& path) {
    return ReadXrayImage(path);
}
