// Picture file checks. The reader reports a picture over its allocation limit only as unreadable
// data, so what a check would hold is compared with the limit here first: the pixels in the
// format's own depth and, for a JPEG, the coefficients its decoder keeps. Whether a file is whole
// is decided per format: the reader fills a JPEG that ends early with grey and reads a cut BMP or
// GIF without a word, so those formats are walked or decoded here.
#include "core/base/ImageFileCheck.h"

#include "core/base/Lang.h"
#include "core/base/LangText.h"
#include "core/platform/Format.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSettings>
#include <QtEndian>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>
#include <png.h>

namespace {

struct CProblemText {
    CImageProblem problem;
    CLangText text;
};

constexpr CProblemText kProblemTexts[] = {
    {CImageProblem::Missing, {"文件不存在。", "The file does not exist."}},
    {CImageProblem::UnknownFormat,
     {"文件不是可识别格式的图像。", "The file is not an image of a known format."}},
    {CImageProblem::TooLarge,
     {"%d x %d 像素的图像需要 %d MB 内存，超过图像内存上限 %d MB（%s）。",
      "The image of %d x %d pixels needs %d MB, more than the image memory limit of %d MB (%s)."}},
    {CImageProblem::Damaged, {"图像已损坏或不完整。", "The image is damaged or incomplete."}},
    {CImageProblem::Unreadable, {"文件无法读取（%s）。", "The file can't be read (%s)."}},
    {CImageProblem::UnsupportedKind,
     {"图像是%s，本程序无法打开这类图像。", "The image is a %s, a kind of picture the program can't open."}},
};

constexpr qint64 kMegabyte = qint64(1) << 20;

// Rows padded to 4 bytes, as the reader allocates them; a format the header leaves open counts as
// 32-bit pixels, the widest the reader gives an ordinary picture.
qint64 PixelBytes(const QSize& size, QImage::Format format) {
    const bool known = format > QImage::Format_Invalid && format < QImage::NImageFormats;
    const qint64 depth = known ? QImage::toPixelFormat(format).bitsPerPixel() : 32;
    const qint64 rowBytes = ((size.width() * depth + 31) >> 5) << 2;
    return rowBytes * size.height();
}

// The reader names no error for an empty file and after a header it could not parse.
CImageProblem ProblemOfReader(const QImageReader& reader, CImageProblem unnamed) {
    switch (reader.error()) {
    case QImageReader::FileNotFoundError:
        return CImageProblem::Missing;
    case QImageReader::UnsupportedFormatError:
        return CImageProblem::UnknownFormat;
    case QImageReader::DeviceError:
        return CImageProblem::Unreadable;
    case QImageReader::InvalidDataError:
        return CImageProblem::Damaged;
    default:
        return unnamed;
    }
}

// False, with `check` naming the picture too large and what it would need, when a check holding
// `bytes` would pass the limit.
bool WithinLimit(image_file_check& check, qint64 bytes) {
    if (check.limitMB <= 0 || bytes <= check.limitMB * kMegabyte)
        return true;
    check.problem = CImageProblem::TooLarge;
    check.bytesNeeded = bytes;
    return false;
}

qint64 JpegCoefficientBytes(const QString& path);
QString UnsupportedJpegKind(const QString& path);

// Reads the header into `check`; the reader is left ready to read the pixels.
void CheckHeader(QImageReader& reader, image_file_check& check) {
    check.limitMB = QImageReader::allocationLimit();
    if (!QFileInfo(reader.fileName()).isFile()) {
        check.problem = CImageProblem::Missing;
        return;
    }
    if (!reader.canRead()) {
        check.problem = ProblemOfReader(reader, CImageProblem::UnknownFormat);
        check.readerError = reader.errorString();
        return;
    }
    // The reader fails on a JPEG whose samples are not 8-bit or that is coded losslessly, as
    // X-ray systems write them, as it fails on damaged data: the header says which it is.
    if (reader.format() == "jpeg") {
        check.kind = UnsupportedJpegKind(reader.fileName());
        if (!check.kind.isEmpty()) {
            check.problem = CImageProblem::UnsupportedKind;
            return;
        }
    }
    check.size = reader.size();
    // A BMP whose rows are stored top-down (as some scanners write it) gives its height negative;
    // the reader opens it all the same. The lowest height has no positive counterpart.
    if (reader.format() == "bmp" && check.size.height() < 0 &&
        check.size.height() != std::numeric_limits<int>::min())
        check.size.setHeight(-check.size.height());
    if (!check.size.isValid() || check.size.isEmpty()) {
        check.size = QSize();
        check.problem = ProblemOfReader(reader, CImageProblem::Damaged);
        check.readerError = reader.errorString();
        return;
    }
    check.bytesNeeded = PixelBytes(check.size, reader.imageFormat());
    // Beside the picture, a JPEG decoder may keep every coefficient of it: opening the picture
    // needs both.
    if (reader.format() == "jpeg")
        check.bytesNeeded += JpegCoefficientBytes(reader.fileName());
    WithinLimit(check, check.bytesNeeded);
}

// A full read by the reader; its failure goes into `check`. The reader counts four bytes a pixel
// against its limit whatever the format, and would refuse a grey picture of over a quarter of the
// limit as unreadable data; given a picture of the size and format it announces, it decodes into
// that one, so the count made here with the format's own depth is the one that holds.
void ReadPixels(QImageReader& reader, image_file_check& check) {
    QImage image;
    const QImage::Format format = reader.imageFormat();
    if (format > QImage::Format_Invalid && format < QImage::NImageFormats)
        image = QImage(check.size, format);
    if (!reader.read(&image) || image.isNull()) {
        check.problem = ProblemOfReader(reader, CImageProblem::Damaged);
        check.readerError = reader.errorString();
    }
}

struct file_closer {
    void operator()(FILE* file) const { std::fclose(file); }
};
using file_ptr = std::unique_ptr<FILE, file_closer>;

file_ptr OpenForReading(const QString& path) {
    return file_ptr(std::fopen(QFile::encodeName(path).constData(), "rb"));
}

// --- JPEG: the entropy-coded data decoded to the end-of-image marker. Decoded at an eighth of the
// size: every coefficient is still read, but rows are tiny and the inverse transform almost free.

// Warnings on which the decoder makes up pixels: the data ran out or don't decode.
constexpr int kJpegDataWarnings[] = {JWRN_JPEG_EOF, JWRN_HIT_MARKER, JWRN_MUST_RESYNC, JWRN_HUFF_BAD_CODE,
                                     JWRN_ARITH_BAD_CODE};

struct jpeg_check_failure : jpeg_error_mgr {
    std::jmp_buf jump;
};

[[noreturn]] void JpegCheckFailed(j_common_ptr info) {
    std::longjmp(static_cast<jpeg_check_failure*>(info->err)->jump, 1);
}

// Other warnings (an unknown JFIF revision, extra bytes before a marker) leave the pixels whole.
void JpegCheckMessage(j_common_ptr info, int level) {
    if (level < 0 && std::ranges::find(kJpegDataWarnings, info->err->msg_code) != std::end(kJpegDataWarnings))
        JpegCheckFailed(info);
}

// On the heap and reached through a pointer set before the jump point, so nothing the decoder
// changed is lost when a failure jumps back.
struct jpeg_check_state {
    jpeg_decompress_struct info{};
    jpeg_check_failure failure{};
    file_ptr file;
    std::vector<JSAMPLE> row;
    ~jpeg_check_state() { jpeg_destroy_decompress(&info); }
};

// Failures and data warnings jump back to the caller's jump point, set once the file is open.
void StartJpegCheck(jpeg_check_state* s, const QString& path) {
    s->info.err = jpeg_std_error(&s->failure);
    s->failure.error_exit = JpegCheckFailed;
    s->failure.emit_message = JpegCheckMessage;
    jpeg_create_decompress(&s->info);
    s->file = OpenForReading(path);
}

// Every coefficient of the picture, as a decoder keeps them when no block is final before the last
// scan (a progressive file, or one whose components come in scans of their own): a block of 64 for
// each 8 x 8 pixels of each component, padded to whole MCUs as the decoder pads them. 0 for a file
// of one scan, whose decoder holds a row of blocks at a time, and when its header can't be read
// (the decoding then fails on its own).
qint64 JpegCoefficientBytes(const QString& path) {
    const auto state = std::make_unique<jpeg_check_state>();
    jpeg_check_state* const s = state.get();
    StartJpegCheck(s, path);
    if (!s->file || setjmp(s->failure.jump))
        return 0;
    jpeg_stdio_src(&s->info, s->file.get());
    jpeg_read_header(&s->info, TRUE);
    if (!jpeg_has_multiple_scans(&s->info))
        return 0;
    const auto roundUp = [](qint64 count, qint64 step) { return (count + step - 1) / step * step; };
    qint64 bytes = 0;
    for (int c = 0; c < s->info.num_components; ++c) {
        const jpeg_component_info& component = s->info.comp_info[c];
        bytes += roundUp(component.width_in_blocks, component.h_samp_factor) *
                 roundUp(component.height_in_blocks, component.v_samp_factor) * qint64(sizeof(JBLOCK));
    }
    return bytes;
}

// What a JPEG is, from its start-of-frame marker, when the decoder can't take it: samples of
// other than 8 bits, the lossless and hierarchical processes, and JPEG-LS. Empty for a frame it takes, and
// for a file whose markers can't be walked up to one (the decoding then tells what is wrong).
QString UnsupportedJpegKind(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const auto byteAt = [&file](qint64 at) {
        char c = 0;
        return file.seek(at) && file.getChar(&c) ? int(uchar(c)) : -1;
    };
    if (byteAt(0) != 0xFF || byteAt(1) != 0xD8)
        return {};
    qint64 at = 2;
    for (;;) {
        if (byteAt(at) != 0xFF)
            return {};
        int marker = byteAt(++at);
        while (marker == 0xFF) // fill bytes before the marker
            marker = byteAt(++at);
        ++at;
        if (marker < 0 || marker == 0xD9 || marker == 0xDA)
            return {}; // no frame before the data: not ours to judge
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // markers without a segment
        const int high = byteAt(at);
        const int low = byteAt(at + 1);
        if (high < 0 || low < 0 || ((high << 8) | low) < 2)
            return {};
        // JPEG-LS has a frame marker of its own, outside the others' range.
        if (marker == 0xF7)
            return LangText(QString::fromUtf8("JPEG-LS 文件"), QStringLiteral("JPEG-LS file"));
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (!frame) {
            at += (high << 8) | low;
            continue;
        }
        const int type = marker & 0x0F;
        if (type == 3 || type == 7 || type == 11 || type == 15)
            return LangText(QString::fromUtf8("无损 JPEG"), QStringLiteral("lossless JPEG"));
        if (type == 5 || type == 6 || type == 13 || type == 14)
            return LangText(QString::fromUtf8("分层 JPEG"), QStringLiteral("hierarchical JPEG"));
        const int precision = byteAt(at + 2);
        if (precision >= 0 && precision != 8)
            return LangFormatInt(QString::fromUtf8("%d 位 JPEG"), QStringLiteral("%d-bit JPEG"), precision);
        return {};
    }
}

void JpegCheckWhole(const QString& path, image_file_check& check) {
    const auto state = std::make_unique<jpeg_check_state>();
    jpeg_check_state* const s = state.get();
    StartJpegCheck(s, path);
    if (!s->file) {
        check.problem = CImageProblem::Damaged;
        return;
    }
    if (setjmp(s->failure.jump)) {
        // The decoder's own bound refused its arrays: its tables took the count past the limit.
        if (s->failure.msg_code == JERR_NO_BACKING_STORE)
            WithinLimit(check, check.limitMB * kMegabyte + 1);
        else
            check.problem = CImageProblem::Damaged;
        return;
    }
    jpeg_stdio_src(&s->info, s->file.get());
    jpeg_read_header(&s->info, TRUE);
    s->info.scale_num = 1;
    s->info.scale_denom = 8;
    s->info.dct_method = JDCT_IFAST;
    s->info.do_fancy_upsampling = FALSE;
    // The header check counted the coefficients against the limit already; the decoder is bound by
    // it all the same.
    if (check.limitMB > 0)
        s->info.mem->max_memory_to_use = long(check.limitMB * kMegabyte);
    jpeg_start_decompress(&s->info);
    s->row.resize(size_t(s->info.output_width) * size_t(s->info.output_components));
    JSAMPROW line = s->row.data();
    while (s->info.output_scanline < s->info.output_height)
        jpeg_read_scanlines(&s->info, &line, 1);
    // Reads on to the end-of-image marker; a file without one warns that it ended early.
    jpeg_finish_decompress(&s->info);
}

// --- PNG: every chunk's checksum, the image data to their last row and the closing chunk.

[[noreturn]] void PngCheckFailed(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void PngCheckWarning(png_structp, png_const_charp) {}

struct png_check_state {
    png_structp png = nullptr;
    png_infop info = nullptr;
    file_ptr file;
    std::vector<png_byte> row;
    ~png_check_state() { png_destroy_read_struct(&png, &info, nullptr); }
};

bool PngIsWhole(const QString& path) {
    const auto state = std::make_unique<png_check_state>();
    png_check_state* const s = state.get();
    s->file = OpenForReading(path);
    s->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngCheckFailed, PngCheckWarning);
    if (!s->file || !s->png)
        return false;
    s->info = png_create_info_struct(s->png);
    if (!s->info)
        return false;
    if (setjmp(png_jmpbuf(s->png)))
        return false;
    png_init_io(s->png, s->file.get());
    // A wrong checksum anywhere means other bytes than were written, ancillary chunks included.
    png_set_crc_action(s->png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
    png_read_info(s->png, s->info);
    const int passes = png_set_interlace_handling(s->png);
    png_read_update_info(s->png, s->info);
    s->row.resize(png_get_rowbytes(s->png, s->info));
    const png_uint_32 height = png_get_image_height(s->png, s->info);
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(s->png, s->row.data(), nullptr);
    png_read_end(s->png, nullptr);
    return true;
}

// --- BMP: the file as long as its header says, and long enough for the pixels it announces.

bool BmpIsWhole(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(34 + 4);
    if (header.size() < 26)
        return false;
    const auto u16 = [&header](int at) {
        return qint64(qFromLittleEndian<quint16>(header.constData() + at));
    };
    const auto u32 = [&header](int at) {
        return qint64(qFromLittleEndian<quint32>(header.constData() + at));
    };
    const qint64 fileSize = u32(2);
    const qint64 pixelsAt = u32(10);
    qint64 pixelBytes = 0;
    if (u32(14) == 12) { // the old core header: 16-bit sizes, never compressed
        pixelBytes = (u16(18) * u16(24) + 31) / 32 * 4 * u16(20);
    } else {
        if (header.size() < 38)
            return false;
        const qint64 width = qFromLittleEndian<qint32>(header.constData() + 18);
        const qint64 height = qAbs(qint64(qFromLittleEndian<qint32>(header.constData() + 22)));
        const qint64 compression = u32(30);
        // Uncompressed rows (plain, or with channel masks) have their size; packed data say theirs.
        const bool rows = compression == 0 || compression == 3 || compression == 6;
        pixelBytes = rows ? (qAbs(width) * u16(28) + 31) / 32 * 4 * height : u32(34);
    }
    return file.size() >= std::max(fileSize, pixelsAt + pixelBytes);
}

// --- GIF: every block present, up to the closing trailer.

bool GifIsWhole(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    const auto byteAt = [&file](qint64 at) {
        char c = 0;
        return file.seek(at) && file.getChar(&c) ? int(uchar(c)) : -1;
    };
    const auto colourTable = [](int flags) { return flags & 0x80 ? 3 * (qint64(2) << (flags & 7)) : 0; };
    // Sub-blocks up to their empty terminator; the position after it, or -1.
    const auto skipBlocks = [&](qint64 at) {
        for (int length = byteAt(at); length > 0; length = byteAt(at))
            at += 1 + length;
        return byteAt(at) == 0 ? at + 1 : -1;
    };
    qint64 at = 13 + colourTable(byteAt(10));
    bool picture = false;
    while (at >= 0 && at < size) {
        switch (byteAt(at)) {
        case 0x3B:
            return picture;
        case 0x21: // extension: its label, then its data
            at = skipBlocks(at + 2);
            break;
        case 0x2C: // image: descriptor, local colours, code size, then the data
            at = skipBlocks(at + 10 + colourTable(byteAt(at + 9)) + 1);
            picture = true;
            break;
        default:
            return false;
        }
    }
    return false;
}

// What a check that only walks the file decides: whole or damaged.
template <bool (*IsWhole)(const QString&)> void WalkWhole(const QString& path, image_file_check& check) {
    if (!IsWhole(path))
        check.problem = CImageProblem::Damaged;
}

// The formats whose reader would open a picture that is not whole; every other format is read.
struct CWholeCheck {
    const char* format;
    // Sets the problem found: Damaged, or TooLarge for what the check would hold.
    void (*check)(const QString& path, image_file_check& check);
};

constexpr CWholeCheck kWholeChecks[] = {
    {"jpeg", JpegCheckWhole},
    {"png", WalkWhole<PngIsWhole>},
    {"bmp", WalkWhole<BmpIsWhole>},
    {"gif", WalkWhole<GifIsWhole>},
};

} // namespace

int ImageAllocationLimitMB(const QSettings& profile) {
    bool ok = false;
    const int mb = profile.value(QLatin1String(kImageAllocationLimitKey)).toInt(&ok);
    return ok && mb > 0 ? mb : kDefaultImageAllocationLimitMB;
}

void ApplyImageAllocationLimit(const QSettings& profile) {
    QImageReader::setAllocationLimit(ImageAllocationLimitMB(profile));
}

image_file_check CheckImageHeader(const QString& path) {
    image_file_check check;
    QImageReader reader(path);
    CheckHeader(reader, check);
    return check;
}

image_file_check CheckImageFile(const QString& path) {
    image_file_check check;
    QImageReader reader(path);
    reader.setAutoTransform(false);
    CheckHeader(reader, check);
    if (check.problem == CImageProblem::None)
        ReadPixels(reader, check);
    return check;
}

image_file_check CheckImageWhole(const QString& path) {
    image_file_check check;
    QImageReader reader(path);
    reader.setAutoTransform(false);
    CheckHeader(reader, check);
    if (check.problem != CImageProblem::None)
        return check;
    const QByteArray format = reader.format();
    for (const CWholeCheck& whole : kWholeChecks) {
        if (format == whole.format) {
            whole.check(path, check);
            return check;
        }
    }
    ReadPixels(reader, check);
    return check;
}

QString ImageProblemText(const image_file_check& check) {
    for (const CProblemText& text : kProblemTexts) {
        if (text.problem != check.problem)
            continue;
        const QString format = LangStr(text.text);
        if (check.problem == CImageProblem::TooLarge)
            return FormatText(format, {Arg(check.size.width()), Arg(check.size.height()),
                                       Arg(static_cast<int>((check.bytesNeeded + kMegabyte - 1) / kMegabyte)),
                                       Arg(check.limitMB), Arg(QLatin1String(kImageAllocationLimitKey))});
        if (check.problem == CImageProblem::UnsupportedKind)
            return FormatText(format, {Arg(check.kind)});
        return FormatText(format, {Arg(check.readerError)});
    }
    return {};
}

QString ImageOpenFailedText(const QString& path) {
    const QString failed = LangFormatStr(QString::fromUtf8("打开图像文件：%s 失败！"),
                                         QStringLiteral("Open image file: %s failed!"), path);
    const QString reason = ImageProblemText(CheckImageFile(path));
    return reason.isEmpty() ? failed : failed + QLatin1Char(' ') + reason;
}

QString ImageImportRefusedText(const QString& path) {
    const image_file_check check = CheckImageHeader(path);
    if (check.problem == CImageProblem::None)
        return {};
    return LangFormatStr(QString::fromUtf8("导入图像文件：%s 失败！"),
                         QStringLiteral("Import image file: %s failed!"), path) +
           QLatin1Char(' ') + ImageProblemText(check);
}
