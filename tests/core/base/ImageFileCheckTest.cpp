// The reader's allocation limit from the profile, and the reason given for a picture that can't
// be opened or imported.
#include "core/base/ImageFileCheck.h"

#include "core/platform/Settings.h"
#include "support/TestSupport.h"

#include <QImage>
#include <QImageReader>
#include <QVariant>

#include <gtest/gtest.h>

namespace {

// Puts the profile's limit and the reader's limit back as they were.
class CLimitGuard {
public:
    CLimitGuard() : m_readerLimit(QImageReader::allocationLimit()) {
        OpenProfile()->remove(QLatin1String(kImageAllocationLimitKey));
    }
    ~CLimitGuard() {
        OpenProfile()->remove(QLatin1String(kImageAllocationLimitKey));
        QImageReader::setAllocationLimit(m_readerLimit);
    }

private:
    int m_readerLimit;
};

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
    const Case cases[] = {
        {"no value", QVariant(), kDefaultImageAllocationLimitMB},
        {"a number", QVariant(300), 300},
        {"a number as text", QVariant(QStringLiteral("2048")), 2048},
        {"zero would lift the limit", QVariant(0), kDefaultImageAllocationLimitMB},
        {"negative", QVariant(-5), kDefaultImageAllocationLimitMB},
        {"not a number", QVariant(QStringLiteral("lots")), kDefaultImageAllocationLimitMB},
    };
    for (const Case& c : cases) {
        const auto profile = OpenProfile();
        if (c.stored.isValid())
            profile->setValue(QLatin1String(kImageAllocationLimitKey), c.stored);
        else
            profile->remove(QLatin1String(kImageAllocationLimitKey));
        EXPECT_EQ(ImageAllocationLimitMB(*profile), c.limit) << c.what;
        ApplyImageAllocationLimit(*profile);
        EXPECT_EQ(QImageReader::allocationLimit(), c.limit) << c.what;
    }
}

TEST(ImageFileCheck, ReasonFollowsTheFailureWhenAPictureCannotBeOpenedOrImported) {
    CLimitGuard guard;
    const QString folder = MakeTestFolder(QStringLiteral("reasons"));
    const QByteArray jpeg = JpegBytes(1000, 600);
    struct Case {
        const char* file;
        QByteArray bytes; // null: no file
        int limitMB;
        QString reason; // empty: the picture is good
    };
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
    };
    for (const Case& c : cases) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(c.file);
        if (!c.bytes.isNull())
            WriteFileBytes(path, c.bytes);
        QImageReader::setAllocationLimit(c.limitMB);
        const QString opened = QStringLiteral("Open image file: %1 failed!").arg(path);
        const QString imported = QStringLiteral("Import image file: %1 failed!").arg(path);
        if (c.reason.isEmpty()) {
            EXPECT_EQ(CheckImageFile(path).problem, CImageProblem::None) << c.file;
            EXPECT_EQ(ImageOpenFailedText(path), opened) << c.file;
            EXPECT_EQ(ImageImportRefusedText(path), QString()) << c.file;
        } else {
            EXPECT_EQ(ImageOpenFailedText(path), opened + QLatin1Char(' ') + c.reason) << c.file;
            EXPECT_EQ(ImageImportRefusedText(path), imported + QLatin1Char(' ') + c.reason) << c.file;
        }
    }
}

} // namespace
