// Opening pictures through the image document with the allocation limit the program applies at
// start-up: large X-rays open, and a picture over the limit fails with its reason.
#include "core/app/PlovitanDoc.h"

#include "core/base/ImageFileCheck.h"
#include "core/platform/Settings.h"
#include "support/TestSupport.h"

#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <gtest/gtest.h>

namespace {

class PlovitanDocTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_readerLimit = QImageReader::allocationLimit();
        OpenProfile()->remove(QLatin1String(kImageAllocationLimitKey));
        m_folder = MakeTestFolder(
            QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    }
    void TearDown() override {
        OpenProfile()->remove(QLatin1String(kImageAllocationLimitKey));
        QImageReader::setAllocationLimit(m_readerLimit);
    }

    // A grey picture in colour: the JPEG keeps three components and is read as 32-bit pixels.
    QString WriteGreyJpeg(const QString& name, int width, int height) const {
        const QString path = m_folder + QLatin1Char('/') + name;
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(qRgb(128, 128, 128));
        QImageWriter writer(path, "jpg");
        EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
        return path;
    }

    int m_readerLimit = 0;
    QString m_folder;
};

TEST_F(PlovitanDocTest, OpensA120MegapixelJpegWithTheDefaultLimit) {
    const QString path = WriteGreyJpeg(QStringLiteral("large.jpg"), 12000, 10000);
    ApplyImageAllocationLimit(*OpenProfile());

    CPlovitanDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    ASSERT_NE(doc.GetImage(), nullptr);
    EXPECT_EQ(doc.GetImage()->size(), QSize(12000, 10000));
    EXPECT_NEAR(qGray(doc.GetImage()->pixel(11999, 9999)), 128, 2);
    EXPECT_EQ(doc.m_strImagePath, path);
}

TEST_F(PlovitanDocTest, PictureOverTheConfiguredLimitFailsWithTheReason) {
    const QString path = WriteGreyJpeg(QStringLiteral("over.jpg"), 2000, 1500); // 12 000 000 bytes read
    OpenProfile()->setValue(QLatin1String(kImageAllocationLimitKey), 11);
    ApplyImageAllocationLimit(*OpenProfile());

    CPlovitanDoc doc;
    EXPECT_FALSE(doc.OnOpenDocument(path));
    EXPECT_EQ(doc.GetImage(), nullptr);
    EXPECT_EQ(ImageOpenFailedText(path),
              QStringLiteral("Open image file: %1 failed! The image of 2000 x 1500 pixels needs 12 MB, more "
                             "than the image memory limit of 11 MB (Image/AllocationLimitMB).")
                  .arg(path));

    // One megabyte more and the same file opens.
    OpenProfile()->setValue(QLatin1String(kImageAllocationLimitKey), 12);
    ApplyImageAllocationLimit(*OpenProfile());
    EXPECT_TRUE(doc.OnOpenDocument(path));
    EXPECT_NE(doc.GetImage(), nullptr);
}

} // namespace
