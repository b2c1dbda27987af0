// Picture file checks. The reader reports a picture over its allocation limit only as unreadable
// data, so the size is compared with the limit here, the way the reader computes it.
#include "core/base/ImageFileCheck.h"

#include "core/base/Lang.h"
#include "core/base/LangText.h"
#include "core/platform/Format.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSettings>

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
    check.size = reader.size();
    if (!check.size.isValid() || check.size.isEmpty()) {
        check.size = QSize();
        check.problem = ProblemOfReader(reader, CImageProblem::Damaged);
        check.readerError = reader.errorString();
        return;
    }
    check.bytesNeeded = PixelBytes(check.size, reader.imageFormat());
    if (check.limitMB > 0 && check.bytesNeeded > check.limitMB * kMegabyte)
        check.problem = CImageProblem::TooLarge;
}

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
    if (check.problem != CImageProblem::None)
        return check;
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        check.problem = ProblemOfReader(reader, CImageProblem::Damaged);
        check.readerError = reader.errorString();
    }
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
