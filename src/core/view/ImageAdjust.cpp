// Image adjustment by one lookup table per rule: every channel follows the same rule, so 256
// entries serve the whole picture.
#include "core/view/ImageAdjust.h"

#include <QImageReader>

#include <algorithm>
#include <array>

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
    return std::clamp(v, 0, 255);
}

namespace {

bool IsArgb32(const QImage& image) {
    return !image.isNull() && image.format() == QImage::Format_ARGB32;
}

} // namespace

bool AdjustImage(const QImage& source, QImage& display, ImageAdjustRule rule, int amount) {
    if (!IsArgb32(source) || !IsArgb32(display))
        return false;
    std::array<QRgb, 256> table{};
    for (int v = 0; v < 256; ++v)
        table[v] = static_cast<QRgb>(AdjustChannel(rule, amount, v));
    const int width = std::min(source.width(), display.width());
    const int height = std::min(source.height(), display.height());
    for (int y = 0; y < height; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(display.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb p = in[x];
            out[x] = (p & 0xFF000000u) | table[(p >> 16) & 0xFF] << 16 | table[(p >> 8) & 0xFF] << 8 |
                     table[p & 0xFF];
        }
    }
    return true;
}

QImage LoadAdjustSource(const QString& path) {
    QImageReader reader(path);
    reader.setAutoTransform(false);
    // A format conversion never applies the embedded profile: the pixels stay as stored.
    const QImage image = reader.read();
    return image.isNull() ? image : image.convertToFormat(QImage::Format_ARGB32);
}
