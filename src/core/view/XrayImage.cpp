// Reading an X-ray into its narrowest format.
#include "core/view/XrayImage.h"

#include <QColorSpace>
#include <QImageReader>

namespace {

bool IsOpaque(const QImage& argb32) {
    for (int y = 0; y < argb32.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb32.constScanLine(y));
        for (int x = 0; x < argb32.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return false;
    }
    return true;
}

// Whether every pixel of an opaque 32-bit picture has red = green = blue; stops at the first
// coloured pixel, so a colour picture costs only its first few pixels.
bool IsGreyRgb32(const QImage& rgb32) {
    for (int y = 0; y < rgb32.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb32.constScanLine(y));
        for (int x = 0; x < rgb32.width(); ++x) {
            const QRgb p = line[x];
            if (((p >> 16) & 0xFF) != (p & 0xFF) || ((p >> 8) & 0xFF) != (p & 0xFF))
                return false;
        }
    }
    return true;
}

} // namespace

QImage ToXrayFormat(QImage image) {
    if (image.isNull())
        return image;
    switch (image.format()) {
    case QImage::Format_Grayscale8:
        return image;
    case QImage::Format_Grayscale16:
        return image.convertToFormat(QImage::Format_Grayscale8);
    default:
        break;
    }
    // Grey palettes (1-bit and 8-bit) without transparency.
    if (!image.hasAlphaChannel() && image.isGrayscale())
        return image.convertToFormat(QImage::Format_Grayscale8);
    if (image.hasAlphaChannel()) {
        if (image.format() != QImage::Format_ARGB32)
            image = image.convertToFormat(QImage::Format_ARGB32);
        if (!IsOpaque(image))
            return image;
        // Same bytes with alpha 255 everywhere: 32-bit RGB without copying.
        image.reinterpretAsFormat(QImage::Format_RGB32);
    } else if (image.format() != QImage::Format_RGB32) {
        image = image.convertToFormat(QImage::Format_RGB32);
    }
    // A grey X-ray saved as colour.
    if (IsGreyRgb32(image))
        return image.convertToFormat(QImage::Format_Grayscale8);
    return image;
}

QImage ReadXrayImage(const QString& path) {
    QImageReader reader(path);
    // Pixels as stored: landmarks in point files are image pixels of the untransformed picture.
    reader.setAutoTransform(false);
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return QImage();
    // The colours stand as stored; no embedded profile is applied.
    image.setColorSpace(QColorSpace());
    return ToXrayFormat(std::move(image));
}
