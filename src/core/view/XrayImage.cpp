// Reading an X-ray into its narrowest format.
#include "core/view/XrayImage.h"

#include <QColorSpace>
#include <QImageReader>

#include <sys/mman.h>

namespace {

constexpr qsizetype kMappedPicture = qsizetype(1) << 20;

struct mapping {
    void* address;
    size_t length;
};

void Unmap(void* info) {
    auto* m = static_cast<mapping*>(info);
    munmap(m->address, m->length);
    delete m;
}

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

QImage NewPicture(QSize size, QImage::Format format) {
    if (size.isEmpty() || format == QImage::Format_Invalid)
        return QImage();
    // Rows padded to 32 bits, as QImage pads its own.
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    const qsizetype stride = (qsizetype(size.width()) * depth + 31) / 32 * 4;
    const qsizetype length = stride * size.height();
    if (length < kMappedPicture)
        return QImage(size, format);
    void* address = mmap(nullptr, size_t(length), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (address == MAP_FAILED)
        return QImage(size, format);
        // Both are hints: a system without them gives plain pages, one at a time as they are written.
#ifdef MADV_HUGEPAGE
    madvise(address, size_t(length), MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
    madvise(address, size_t(length), MADV_POPULATE_WRITE);
#endif
    return QImage(static_cast<uchar*>(address), size.width(), size.height(), stride, format, Unmap,
                  new mapping{address, size_t(length)});
}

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
    // The decoders write into a picture of the size and format they announce when they are given
    // one: give them a mapped one.
    // A picture over the reader's allocation limit is left to the reader, which refuses it: a header
    // must not make us map memory the limit forbids.
    QImage image;
    const QSize size = reader.size();
    const QImage::Format format = reader.imageFormat();
    if (size.isValid() && format != QImage::Format_Invalid) {
        const qint64 rowBytes = (qint64(size.width()) * QImage::toPixelFormat(format).bitsPerPixel() + 31) / 32 * 4;
        const qint64 limit = qint64(QImageReader::allocationLimit()) << 20;
        if (limit <= 0 || rowBytes * size.height() <= limit)
            image = NewPicture(size, format);
    }
    if (!reader.read(&image) || image.isNull())
        return QImage();
    // The colours stand as stored; no embedded profile is applied.
    image.setColorSpace(QColorSpace());
    return ToXrayFormat(std::move(image));
}
