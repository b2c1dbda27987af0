// Reading an X-ray into its narrowest format.
#include "core/view/XrayImage.h"

#include <QColorSpace>
#include <QFile>
#include <QImageReader>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <jpeglib.h>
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

// --- JPEG stored in colour -------------------------------------------------------------------
// A grey X-ray saved as a colour JPEG decodes to three equal channels. Decoded by Qt it would first
// take four bytes a pixel and only then shrink to one; read here row by row it goes straight into
// 8-bit grey, and into 32-bit RGB from the first row that has colour. The library's settings are
// Qt's own (accurate DCT, smooth upsampling), so the pixels are the ones Qt decodes.

struct jpeg_failure : jpeg_error_mgr {
    std::jmp_buf jump;
};

[[noreturn]] void JpegFailed(j_common_ptr info) {
    std::longjmp(static_cast<jpeg_failure*>(info->err)->jump, 1);
}

// A damaged file's warnings: the decoder goes on as Qt's does, quietly.
void JpegMessage(j_common_ptr) {}

struct jpeg_read_state {
    jpeg_decompress_struct info{};
    jpeg_failure failure{};
    FILE* file = nullptr;
    QImage picture;
    std::vector<uchar> row;
    ~jpeg_read_state() {
        jpeg_destroy_decompress(&info);
        if (file)
            std::fclose(file);
    }
};

bool IsGreyRow(const uchar* bgrx, int width) {
    const auto* pixels = reinterpret_cast<const quint32*>(bgrx);
    for (int x = 0; x < width; ++x) {
        const quint32 p = pixels[x];
        if (((p >> 16) & 0xFF) != (p & 0xFF) || ((p >> 8) & 0xFF) != (p & 0xFF))
            return false;
    }
    return true;
}

bool FitsLimit(QSize size, QImage::Format format) {
    const qint64 rowBytes =
        (qint64(size.width()) * QImage::toPixelFormat(format).bitsPerPixel() + 31) / 32 * 4;
    const qint64 limit = qint64(QImageReader::allocationLimit()) << 20;
    return limit <= 0 || rowBytes * size.height() <= limit;
}

// The picture of a three-channel JPEG in the format of ToXrayFormat; `handled` false (and a null
// image) when the file is not one, so that the general reader takes it.
QImage ReadColourJpeg(const QString& path, bool* handled) {
    *handled = false;
    // The state lives on the heap and is reached through a pointer set before the jump point, so
    // that nothing the decoder changed is lost when a failure jumps back.
    const auto state = std::make_unique<jpeg_read_state>();
    jpeg_read_state* const s = state.get();
    s->info.err = jpeg_std_error(&s->failure);
    s->failure.error_exit = JpegFailed;
    s->failure.output_message = JpegMessage;
    jpeg_create_decompress(&s->info);
    s->file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!s->file)
        return QImage();
    if (setjmp(s->failure.jump)) {
        // Damaged past what the decoder can stand in for: refused, as by the general reader.
        *handled = true;
        return QImage();
    }
    jpeg_stdio_src(&s->info, s->file);
    jpeg_read_header(&s->info, TRUE);
    if (s->info.num_components != 3 || s->info.jpeg_color_space != JCS_YCbCr)
        return QImage();
    *handled = true;
    s->info.out_color_space = JCS_EXT_BGRX;
    s->info.dct_method = JDCT_ISLOW;
    s->info.do_fancy_upsampling = TRUE;
    jpeg_start_decompress(&s->info);
    const QSize size(int(s->info.output_width), int(s->info.output_height));
    // The limit holds for the colour picture the file announces, as for every other reader and
    // the open's message, even when it turns out grey.
    if (size.isEmpty() || !FitsLimit(size, QImage::Format_RGB32))
        return QImage();
    const int width = size.width();
    s->row.resize(size_t(width) * 4);
    QImage::Format format = QImage::Format_Grayscale8;
    for (int y = 0; y < size.height(); ++y) {
        if (format == QImage::Format_RGB32) {
            JSAMPROW line = s->picture.scanLine(y);
            jpeg_read_scanlines(&s->info, &line, 1);
            continue;
        }
        JSAMPROW line = s->row.data();
        jpeg_read_scanlines(&s->info, &line, 1);
        if (IsGreyRow(s->row.data(), width)) {
            if (s->picture.isNull())
                s->picture = NewPicture(size, QImage::Format_Grayscale8);
            if (s->picture.isNull())
                return QImage();
            uchar* out = s->picture.scanLine(y);
            for (int x = 0; x < width; ++x)
                out[x] = s->row[size_t(x) * 4];
            continue;
        }
        // Colour from this row on: the grey rows so far widened, this row as decoded.
        QImage colour = NewPicture(size, QImage::Format_RGB32);
        if (colour.isNull())
            return QImage();
        for (int r = 0; r < y; ++r) {
            const uchar* grey = s->picture.constScanLine(r);
            auto* out = reinterpret_cast<QRgb*>(colour.scanLine(r));
            for (int x = 0; x < width; ++x)
                out[x] = qRgb(grey[x], grey[x], grey[x]);
        }
        std::memcpy(colour.scanLine(y), s->row.data(), s->row.size());
        s->picture = std::move(colour);
        format = QImage::Format_RGB32;
    }
    jpeg_finish_decompress(&s->info);
    return std::move(s->picture);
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
    if (reader.format() == "jpeg") {
        bool handled = false;
        QImage picture = ReadColourJpeg(path, &handled);
        if (handled)
            return picture;
    }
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
        const qint64 rowBytes =
            (qint64(size.width()) * QImage::toPixelFormat(format).bitsPerPixel() + 31) / 32 * 4;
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
