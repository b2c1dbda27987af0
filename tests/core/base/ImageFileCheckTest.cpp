// The reader's allocation limit from the profile, the reason given for a picture that can't be
// opened or imported, and whether a picture file is whole.
#include "core/base/ImageFileCheck.h"

#include "FlatProgressiveJpeg.h"
#include "core/platform/Settings.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QVariant>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <random>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace {

// Puts the profile's limit and the reader's limit back as they were.
class CLimitGuard {
public:
    // Records the reader's limit so the destructor can restore it, and clears any stored profile
    // limit so each test starts from the fallback. The guard never sets the reader limit itself;
    // each test sets it.
    CLimitGuard() : m_readerLimit(QImageReader::allocationLimit()) {
        OpenProfile()->remove(QLatin1String(kImageAllocationLimitKey));
    }
    ~CLimitGuard() {
        // Cases write the profile key, so it is removed again here; otherwise later tests would
        // read a lowered or odd stored limit.
        OpenProfile()->remove(QLatin1String(kImageAllocationLimitKey));
        // QImageReader's limit is process-wide, so a lowered value left behind would make
        // unrelated pictures fail as too large.
        QImageReader::setAllocationLimit(m_readerLimit);
    }

private:
    // In megabytes, as QImageReader::allocationLimit reports it.
    int m_readerLimit;
};

// Saves a flat-coloured RGB32 picture with Qt's JPEG writer and reads the file back. A failed save
// is recorded, but whatever bytes were read are still returned.
QByteArray JpegBytes(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(90, 120, 150));
    const QString path = MakeTestFolder(QStringLiteral("jpeg-source")) + QStringLiteral("/source.jpg");
    EXPECT_TRUE(image.save(path, "JPEG"));
    return ReadFileBytes(path);
}

TEST(ImageFileCheck, LimitComesFromTheProfileOrFallsBackToTheDefault) {
    CLimitGuard guard;
    struct Case {
        const char* what;
        QVariant stored; // invalid: no value in the profile
        int limit;
    };
    // Zero, negative and non-numeric stored values must all give the default rather than being
    // taken as a limit. Text that parses as a number is accepted as one.
    const Case cases[] = {
        {"no value", QVariant(), kDefaultImageAllocationLimitMB},
        {"a number", QVariant(300), 300},
        {"a number as text", QVariant(QStringLiteral("2048")), 2048},
        {"zero would lift the limit", QVariant(0), kDefaultImageAllocationLimitMB},
        {"negative", QVariant(-5), kDefaultImageAllocationLimitMB},
        {"not a number", QVariant(QStringLiteral("lots")), kDefaultImageAllocationLimitMB},
    };
    for (const Case& c : cases) {
        // Each case sets or clears the key and then checks two things: the value
        // ImageAllocationLimitMB derives, and that ApplyImageAllocationLimit pushes that same
        // value into QImageReader.
        const auto profile = OpenProfile();
        if (c.stored.isValid())
            profile->setValue(QLatin1String(kImageAllocationLimitKey), c.stored);
        else
            profile->remove(QLatin1String(kImageAllocationLimitKey));
        EXPECT_EQ(ImageAllocationLimitMB(*profile), c.limit) << c.what;
        ApplyImageAllocationLimit(*profile);
        // Even rejected values must reach the reader as the default, not as what was stored.
        EXPECT_EQ(QImageReader::allocationLimit(), c.limit) << c.what;
    }
}

// X-ray systems write JPEGs of 12-bit samples and lossless ones: the baseline file given, with the
// frame marker and sample precision of such a file.
QByteArray WithFrame(const QByteArray& jpeg, int marker, int precision) {
    // Works on a copy, so the caller's bytes stay baseline.
    QByteArray out = jpeg;
    // Only the first baseline frame marker is changed. A file without one is returned unchanged
    // after the expectation fails.
    const qsizetype frame = out.indexOf(QByteArray("\xFF\xC0", 2));
    EXPECT_GT(frame, 0);
    // Offset 0 holds the start-of-image marker, so a found frame is always past 0, and indexOf's
    // -1 for no frame is excluded too.
    if (frame > 0) {
        // After the marker's code byte at frame + 1 come two length bytes (frame + 2 and frame +
        // 3), so the precision byte sits at frame + 4.
        out[frame + 1] = char(marker);
        out[frame + 4] = char(precision);
    }
    return out;
}

TEST(ImageFileCheck, ReasonFollowsTheFailureWhenAPictureCannotBeOpenedOrImported) {
    CLimitGuard guard;
    const QString folder = MakeTestFolder(QStringLiteral("reasons"));
    const QByteArray jpeg = JpegBytes(1000, 600);
    QByteArray bmp;
    {
        QImage image(1000, 600, QImage::Format_RGB32);
        image.fill(qRgb(90, 120, 150));
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(image.save(&buffer, "BMP"));
    }
    // Derived from the BMP written just above.
    const QByteArray topDown = TopDownBmp(bmp);
    // A height of -2^31 has no positive counterpart: no reader takes it.
    QByteArray lowest = topDown;
    // Offset 22 is the height field: 14 bytes of file header, 4 of info-header size and 4 of width
    // come before it.
    qToLittleEndian<qint32>(std::numeric_limits<qint32>::min(), lowest.data() + 22);
    // 0xC1 is the extended sequential frame, here with 12-bit samples. 0xC3 is the lossless frame
    // and 0xF7 the JPEG-LS frame, both kept at 8 bits.
    const QByteArray twelveBit = WithFrame(jpeg, 0xC1, 12);
    const QByteArray lossless = WithFrame(jpeg, 0xC3, 8);
    const QByteArray jpegLs = WithFrame(jpeg, 0xF7, 8);
    struct Case {
        const char* file;
        QByteArray bytes; // null: no file
        int limitMB;
        QString reason; // empty: the picture is good
    };
    // "large.jpg" and "fits.jpg" hold the same bytes and differ only in the limit, so the
    // too-large reason depends only on the reader limit set for the case.
    const Case cases[] = {
        {"good.jpg", jpeg, 64, {}},
        {"missing.jpg", QByteArray(), 64, "The file does not exist."},
        {"notes.jpg", "Patient notes, not a picture.\n", 64, "The file is not an image of a known format."},
        {"empty.jpg", "", 64, "The file is not an image of a known format."},
        {"header-cut.jpg", jpeg.left(200), 64, "The image is damaged or incomplete."},
        // 1000 x 600 pixels read as 32-bit: 2 400 000 bytes, 3 MB rounded up.
        {"large.jpg", jpeg, 2,
         "The image of 1000 x 600 pixels needs 3 MB, more than the image memory limit of 2 MB "
         "(Image/AllocationLimitMB)."},
        {"fits.jpg", jpeg, 3, {}},
        {"top-down.bmp", topDown, 64, {}},
        {"top-down-large.bmp", topDown, 2,
         "The image of 1000 x 600 pixels needs 3 MB, more than the image memory limit of 2 MB "
         "(Image/AllocationLimitMB)."},
        {"lowest-height.bmp", lowest, 64, "The image is damaged or incomplete."},
        {"twelve-bit.jpg", twelveBit, 64,
         "The image is a 12-bit JPEG, a kind of picture the program can't open."},
        {"lossless.jpg", lossless, 64,
         "The image is a lossless JPEG, a kind of picture the program can't open."},
        {"jpeg-ls.jpg", jpegLs, 64, "The image is a JPEG-LS file, a kind of picture the program can't open."},
    };
    for (const Case& c : cases) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(c.file);
        // A null QByteArray means no file is written, giving the does-not-exist reason. The ""
        // case is empty but not null, so it writes a zero-byte file and gets the unknown-format
        // reason instead.
        if (!c.bytes.isNull())
            WriteFileBytes(path, c.bytes);
        // Set directly on the reader, so these cases test how the texts read the reader's limit,
        // not the profile's.
        QImageReader::setAllocationLimit(c.limitMB);
        const QString opened = QStringLiteral("Open image file: %1 failed!").arg(path);
        const QString imported = QStringLiteral("Import image file: %1 failed!").arg(path);
        // For a good picture the open-failure text is the bare message and the import text is
        // empty, which is how a caller tells the import may go ahead.
        if (c.reason.isEmpty()) {
            EXPECT_EQ(CheckImageFile(path).problem, CImageProblem::None) << c.file;
            EXPECT_EQ(ImageOpenFailedText(path), opened) << c.file;
            EXPECT_EQ(ImageImportRefusedText(path), QString()) << c.file;
        } else {
            // Both texts must append the same reason after exactly one space.
            EXPECT_EQ(ImageOpenFailedText(path), opened + QLatin1Char(' ') + c.reason) << c.file;
            EXPECT_EQ(ImageImportRefusedText(path), imported + QLatin1Char(' ') + c.reason) << c.file;
        }
    }
}

// Grey noise over a gradient, as an X-ray compresses: no long run of equal bytes for a cut to
// fall into unnoticed.
QImage XrayPicture(int width, int height, QImage::Format format, unsigned seed = 1) {
    // Drawn in RGB32 and converted at the end, so one generator serves grey, 16-bit grey and
    // colour cases. For example, at x = 200 of 400 and y = 150 of 300 the grey is 80 + 30 plus
    // noise of 0 to 35, so 110 to 145.
    QImage image(width, height, QImage::Format_RGB32);
    // A fixed seed makes the noise, and so the encoded bytes and the offsets cut into them, the
    // same on every run.
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int grey = (x * 160 / width + y * 60 / height + int(random() % 36)) & 0xFF;
            line[x] = qRgb(grey, (grey + x) & 0xFF, (grey + y) & 0xFF);
        }
    }
    return image.convertToFormat(format);
}

// Encodes into memory. The progressive flag only affects writers that honour progressive scans,
// such as JPEG.
QByteArray Encoded(const QImage& image, const char* format, bool progressive = false) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    EXPECT_TRUE(writer.write(image)) << format << " " << writer.errorString().toStdString();
    return bytes;
}

// The reader takes CMYK JPEGs (as some scanners write them); the writer does not make them.
QByteArray CmykJpeg(int width, int height) {
    // libpjeg is driven directly because Qt's writer cannot produce four-component CMYK output.
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // jpeg_mem_dest allocates the output buffer itself and reports its final address and size
    // through out and size.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    // One row of interleaved C, M, Y, K samples, four bytes per pixel.
    std::vector<JSAMPLE> row(size_t(width) * 4);
    while (info.next_scanline < info.image_height) {
        // Each sample mixes column, channel, row and x * 7919 % 13, so values vary within and
        // across rows. The & 0xFF keeps each one in byte range.
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c)
                row[size_t(x) * 4 + c] =
                    JSAMPLE((x * (c + 1) + info.next_scanline * 3 + (x * 7919 % 13)) & 0xFF);
        JSAMPROW line = row.data();
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    // The compressed bytes are copied out before the library state is destroyed and its buffer
    // freed.
    const QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
    jpeg_destroy_compress(&info);
    // The memory destination's buffer belongs to the caller and is released with free.
    std::free(out);
    return bytes;
}

// Nor does it write interlaced PNGs.
QByteArray InterlacedPng(const QImage& grey8) {
    QByteArray bytes;
    // No error callbacks are given, so libpng uses its defaults.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // The write callback appends every block libpng produces to the QByteArray passed as the io
    // pointer. No flush callback is given.
    png_set_write_fn(
        png, &bytes,
        [](png_structp p, png_bytep data, size_t length) {
            static_cast<QByteArray*>(png_get_io_ptr(p))
                ->append(reinterpret_cast<const char*>(data), qsizetype(length));
        },
        nullptr);
    // Declares 8-bit grey, so grey8 must be Format_Grayscale8, one byte per pixel, for its
    // scanlines to match.
    png_set_IHDR(png, info, png_uint_32(grey8.width()), png_uint_32(grey8.height()), 8, PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_bytep> rows;
    for (int y = 0; y < grey8.height(); ++y)
        rows.push_back(const_cast<png_bytep>(grey8.constScanLine(y)));
    png_write_info(png, info);
    // png_write_image runs the Adam7 passes itself over the full rows.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

// Nor GIFs: a grey picture whose codes are all literals, the table cleared before its codes grow
// past nine bits (a valid stream any decoder reads).
QByteArray GreyGif(int width, int height) {
    QByteArray gif("GIF89a");
    const auto le16 = [&gif](int value) {
        gif.append(char(value & 0xFF));
        gif.append(char(value >> 8));
    };
    // The logical screen width and height are stored little-endian, as every 16-bit GIF field is.
    le16(width);
    le16(height);
    gif.append("\xF7\0\0", 3); // a global table of 256 colours
    for (int i = 0; i < 256; ++i)
        gif.append(QByteArray(3, char(i)));
    gif.append(',');
    // The image descriptor: left and top at 0, then the same width and height as the screen.
    le16(0);
    le16(0);
    le16(width);
    le16(height);
    // With a minimum code size of 8, codes start at 9 bits. 256 is the clear code and 257 the end
    // code.
    gif.append("\0\x08", 2); // no local table; 8-bit codes
    QByteArray data;
    quint32 bits = 0;
    int count = 0;
    // Packs each 9-bit code least significant bit first and drains whole bytes at once. At most 7
    // bits wait between calls, so code << count fits in 16 bits.
    const auto put = [&](int code) {
        bits |= quint32(code) << count;
        for (count += 9; count >= 8; count -= 8, bits >>= 8)
            data.append(char(bits & 0xFF));
    };
    std::mt19937 random(3);
    for (int i = 0; i < width * height; ++i) {
        // A clear code every 250 pixels keeps the table short: 249 new entries after a clear end
        // at code 507, below the 512 that would force 10-bit codes.
        if (i % 250 == 0)
            put(256);
        // The values stay literals below 256. For example, column 150 of 300 gives 100 plus noise
        // of 0 to 49, and the largest value is 199 + 49 = 248.
        put(int((i % width) * 200 / width + random() % 50));
    }
    put(257);
    // Flushes the final partial byte; its unused high bits are zero.
    if (count > 0)
        data.append(char(bits & 0xFF));
    // Image data travels in sub-blocks of at most 255 bytes, each preceded by its length.
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        gif.append(char(block.size()));
        gif.append(block);
    }
    // A zero-length block ends the image data, and ';' is the trailer.
    gif.append("\0;", 2);
    return gif;
}

QByteArray Cut(const QByteArray& bytes, qsizetype size) {
    return bytes.left(size);
}

QByteArray Half(const QByteArray& bytes) {
    // Rounds down, so odd sizes lose the extra byte.
    return bytes.left(bytes.size() / 2);
}

QByteArray Flipped(QByteArray bytes, qsizetype at) {
    // XOR with a non-zero value always changes the byte. The bytes are taken by value, so the
    // caller's copy stays whole.
    bytes[at] = char(bytes[at] ^ 0x55);
    return bytes;
}

// The PNG without its last chunk of image data: every checksum right, the image short.
QByteArray WithoutLastIdat(const QByteArray& png) {
    // Finds the type field of the last image data chunk. Its 4-byte big-endian length sits just
    // before it.
    const qsizetype type = png.lastIndexOf("IDAT");
    const qsizetype length = qFromBigEndian<quint32>(png.constData() + type - 4);
    // Drops length, type, data and CRC: 4 + 4 + length + 4 bytes starting at type - 4, keeping the
    // closing chunk. For example, type at 5000 with length 300 removes bytes 4996 to 5307.
    return png.left(type - 4) + png.mid(type + 4 + length + 4);
}

TEST(ImageFileCheck, APictureIsWholeOnlyWhenEveryByteOfItsDataIsThere) {
    CLimitGuard guard;
    // The guard only restores the limit, so the default is set here for the encoding and the first
    // cases.
    QImageReader::setAllocationLimit(kDefaultImageAllocationLimitMB);
    const QString folder = MakeTestFolder(QStringLiteral("whole"));
    const QImage grey = XrayPicture(400, 300, QImage::Format_Grayscale8);
    const QImage colour = XrayPicture(400, 300, QImage::Format_RGB32);
    const QByteArray jpeg = Encoded(grey, "jpeg");
    const QByteArray progressive = Encoded(colour, "jpeg", true);
    const QByteArray cmyk = CmykJpeg(320, 240);
    const QByteArray png = Encoded(grey, "png");
    const QByteArray png16 = Encoded(XrayPicture(400, 300, QImage::Format_Grayscale16), "png");
    const QByteArray interlaced = InterlacedPng(grey);
    QImage described = colour;
    // The text-checksum case searches for this comment's bytes, so it relies on the writer storing
    // them as plain text.
    described.setText(QStringLiteral("Comment"), QStringLiteral("Lateral ceph, 2019"));
    const QByteArray pngText = Encoded(described, "png");
    const QByteArray bmp = Encoded(colour, "bmp");
    const QByteArray topDownBmp = TopDownBmp(bmp);
    const QByteArray gif = GreyGif(300, 200);
    const QByteArray tiff = Encoded(colour, "tiff");
    const QByteArray webp = Encoded(colour, "webp");
    const QByteArray pgm = Encoded(grey, "pgm");
    // A 63 Mpixel colour X-ray: within the default limit, over a lower one.
    QByteArray large;
    {
        QImage picture(9000, 7000, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x)
                line[x] = qRgb(x * 255 / 9000, y * 255 / 7000, (x + y) & 0xFF);
        }
        large = Encoded(picture, "jpeg");
    }
    // The PNG needs several image data chunks so that removing the last one still leaves some
    // image data behind.
    ASSERT_GT(png.count("IDAT"), 2);

    struct Case {
        const char* what;
        const char* suffix;
        QByteArray bytes;
        CImageProblem problem;
        // Cases that name no limit get the default.
        int limitMB = kDefaultImageAllocationLimitMB;
    };
    const CImageProblem whole = CImageProblem::None;
    const CImageProblem damaged = CImageProblem::Damaged;
    // Cutting 12 bytes drops exactly the closing chunk: length, type and CRC, with no data.
    // Flipping 40 bytes past the first "IDAT" lands inside that chunk's data and breaks its
    // checksum.
    const Case cases[] = {
        {"grey JPEG", "jpg", jpeg, whole},
        {"progressive colour JPEG", "jpg", progressive, whole},
        {"CMYK JPEG", "jpg", cmyk, whole},
        {"9000 x 7000 colour JPEG", "jpg", large, whole},
        {"8-bit PNG", "png", png, whole},
        {"16-bit PNG", "png", png16, whole},
        {"interlaced PNG", "png", interlaced, whole},
        {"PNG with a text chunk", "png", pngText, whole},
        {"BMP", "bmp", bmp, whole},
        {"top-down BMP", "bmp", topDownBmp, whole},
        {"GIF", "gif", gif, whole},
        {"TIFF", "tif", tiff, whole},
        {"WebP", "webp", webp, whole},
        {"PGM", "pgm", pgm, whole},

        {"JPEG cut in half", "jpg", Half(jpeg), damaged},
        {"JPEG cut to 700 bytes", "jpg", Cut(jpeg, 700), damaged},
        {"JPEG without its end marker", "jpg", Cut(jpeg, jpeg.size() - 2), damaged},
        {"progressive JPEG cut in half", "jpg", Half(progressive), damaged},
        {"CMYK JPEG cut in half", "jpg", Half(cmyk), damaged},
        {"PNG cut in half", "png", Half(png), damaged},
        {"PNG without its closing chunk", "png", Cut(png, png.size() - 12), damaged},
        {"PNG without its last image data chunk", "png", WithoutLastIdat(png), damaged},
        {"PNG with a wrong image data checksum", "png", Flipped(png, png.indexOf("IDAT") + 40), damaged},
        {"PNG with a wrong text checksum", "png", Flipped(pngText, pngText.indexOf("Lateral")), damaged},
        {"16-bit PNG cut in half", "png", Half(png16), damaged},
        {"interlaced PNG cut in half", "png", Half(interlaced), damaged},
        {"BMP cut in half", "bmp", Half(bmp), damaged},
        {"BMP one byte short", "bmp", Cut(bmp, bmp.size() - 1), damaged},
        {"top-down BMP cut in half", "bmp", Half(topDownBmp), damaged},
        {"top-down BMP one byte short", "bmp", Cut(topDownBmp, topDownBmp.size() - 1), damaged},
        {"GIF cut in half", "gif", Half(gif), damaged},
        {"GIF without its trailer", "gif", Cut(gif, gif.size() - 1), damaged},
        {"TIFF cut in half", "tif", Half(tiff), damaged},
        {"WebP cut in half", "webp", Half(webp), damaged},
        {"PGM cut in half", "pgm", Half(pgm), damaged},

        // 9000 x 7000 x 4 bytes: 241 MB, checked before anything is decoded.
        {"9000 x 7000 colour JPEG over the limit", "jpg", large, CImageProblem::TooLarge, 200},

        // What the header names is no picture the decoder takes, whole or not.
        {"12-bit JPEG", "jpg", WithFrame(jpeg, 0xC1, 12), CImageProblem::UnsupportedKind},
        {"12-bit progressive JPEG cut in half", "jpg", Half(WithFrame(jpeg, 0xC2, 12)),
         CImageProblem::UnsupportedKind},
        {"lossless JPEG", "jpg", WithFrame(jpeg, 0xC3, 8), CImageProblem::UnsupportedKind},
        {"JPEG-LS cut in half", "jpg", Half(WithFrame(jpeg, 0xF7, 8)), CImageProblem::UnsupportedKind},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A running number gives every case its own file, so no case reads bytes left by another.
        const QString path = folder + QStringLiteral("/%1.%2").arg(++n).arg(QLatin1String(c.suffix));
        WriteFileBytes(path, c.bytes);
        QImageReader::setAllocationLimit(c.limitMB);
        const image_file_check check = CheckImageWhole(path);
        EXPECT_EQ(check.problem, c.problem) << c.what;
        // Only damaged verdicts have their text checked. The other verdicts' texts are covered by
        // the reasons test.
        if (c.problem == damaged) {
            EXPECT_EQ(ImageProblemText(check), QStringLiteral("The image is damaged or incomplete."))
                << c.what;
        }
    }
}

TEST(ImageFileCheck, ACheckHoldsNoMoreThanTheLimitAndAPictureOverItIsTooLargeNeverDamaged) {
    CLimitGuard guard;
    const QString folder = MakeTestFolder(QStringLiteral("limit"));
    // 30000 x 30000 progressive grey: 858 MB of pixels, within the default limit, but a decoder
    // keeps 1717 MB of coefficients until its last scan.
    const QByteArray huge = flatjpeg::FlatProgressiveGreyJpeg(30000, 30000);
    // 2000 x 2000: 3.8 MB of pixels, 7.6 MB of coefficients.
    const QByteArray flat = flatjpeg::FlatProgressiveGreyJpeg(2000, 2000);
    // 5472 x 3648 x 4 bytes is 79 847 424 bytes, about 76 MB of pixels, well within the default
    // limit.
    QImage twenty(5472, 3648, QImage::Format_RGB32);
    for (int y = 0; y < twenty.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(twenty.scanLine(y));
        for (int x = 0; x < twenty.width(); ++x)
            line[x] = qRgb(x & 0xFF, y & 0xFF, (x + y) / 40 & 0xFF);
    }
    const QByteArray progressive = Encoded(twenty, "jpeg", true);
    // 5.7 MB of grey pixels; 23 MB when every pixel counts four bytes.
    const QByteArray greyTiff = Encoded(XrayPicture(3000, 2000, QImage::Format_Grayscale8), "tiff");

    struct Case {
        const char* what;
        const char* suffix;
        QByteArray bytes;
        int limitMB;
        // Every check counts what opening the picture needs: its pixels and, for a JPEG, the
        // coefficients its decoder may keep. The header check (that of every import) decides
        // without decoding; CheckImageWhole and CheckImageFile then decode within the limit.
        CImageProblem problem;
    };
    const CImageProblem fine = CImageProblem::None;
    const CImageProblem tooLarge = CImageProblem::TooLarge;
    // The flat 2000 x 2000 JPEG needs 3.8 + 7.6 = 11.4 MB. A 6 MB limit is passed by its
    // coefficients alone. At 9 MB each part fits alone but not the two together, and 12 MB holds
    // both. The grey TIFF's 5.7 MB fits in 8 and not in 5.
    const Case cases[] = {
        {"30000 x 30000 progressive grey JPEG", "jpg", huge, kDefaultImageAllocationLimitMB, tooLarge},
        {"2000 x 2000 progressive grey JPEG", "jpg", flat, kDefaultImageAllocationLimitMB, fine},
        {"progressive JPEG whose coefficients pass the limit", "jpg", flat, 6, tooLarge},
        {"progressive JPEG whose coefficients and pixels pass it together", "jpg", flat, 9, tooLarge},
        {"progressive JPEG within the limit with its pixels", "jpg", flat, 12, fine},
        {"20 Mpixel progressive colour JPEG", "jpg", progressive, kDefaultImageAllocationLimitMB, fine},
        {"grey TIFF within the limit by its own depth", "tif", greyTiff, 8, fine},
        {"grey TIFF over the limit", "tif", greyTiff, 5, tooLarge},
    };
    const std::string damaged = "The image is damaged or incomplete.";
    int n = 0;
    for (const Case& c : cases) {
        const QString path = folder + QStringLiteral("/%1.%2").arg(++n).arg(QLatin1String(c.suffix));
        WriteFileBytes(path, c.bytes);
        QImageReader::setAllocationLimit(c.limitMB);
        // All three checks run on each file and must agree. None may call a picture refused for
        // its size damaged.
        for (const image_file_check& check :
             {CheckImageHeader(path), CheckImageWhole(path), CheckImageFile(path)}) {
            EXPECT_EQ(check.problem, c.problem) << c.what;
            EXPECT_NE(ImageProblemText(check).toStdString(), damaged) << c.what;
        }
    }
    // Reset to the default so the message below states the 1024 MB limit.
    QImageReader::setAllocationLimit(kDefaultImageAllocationLimitMB);
    // The first case's file, the 30000 x 30000 JPEG: 858.3 MB of pixels plus 1716.6 MB of
    // coefficients is 2574.9 MB, reported rounded up as 2575.
    const QString path = folder + QStringLiteral("/1.jpg");
    EXPECT_EQ(ImageProblemText(CheckImageWhole(path)).toStdString(),
              "The image of 30000 x 30000 pixels needs 2575 MB, more than the image memory limit of 1024 MB "
              "(Image/AllocationLimitMB).");
    // A non-empty import text is what refuses the import.
    EXPECT_FALSE(ImageImportRefusedText(path).isEmpty());
}

} // namespace
