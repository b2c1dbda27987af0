// The head picture: the default picture, its place in the frame, the capture's crop frame and wheel,
// the saved crop and its move into the user's folder.
#include "core/cloud/HeadPicture.h"
#include "core/app/PlovitanApp.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include <gtest/gtest.h>

namespace {

class HeadPicture : public ::testing::Test {
protected:
    void SetUp() override {
        QDir(theApp.GetConfigRoot()).removeRecursively();
        theApp.m_config = CAppConfig();
        theApp.m_config.usrName = QStringLiteral("13800138000");
        ASSERT_TRUE(theApp.CreateConfigFolders());
        ASSERT_TRUE(QDir().mkpath(theApp.GetCurrentUserFolder()));
        Recorder().Clear();
    }

    static QString Picture(const QString& name, int w, int h) {
        const QString path = MakeTestFolder(QStringLiteral("head-") + name) + QLatin1Char('/') + name;
        QImage image(w, h, QImage::Format_RGB32);
        // Each pixel tells its place, so a crop shows where it was cut.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 16 + y / 256));
        EXPECT_TRUE(image.save(path, "BMP"));
        return path;
    }
};

TEST_F(HeadPicture, TheDefaultPictureStandsInUntilTheUserHasOne) {
    QImage shown = LoadHeadPicture();
    EXPECT_EQ(shown.size(), QSize(512, 512));
    EXPECT_EQ(HeadPictureRect(shown.size(), QRect(5, 7, 128, 128)), QRect(5, 7, 128, 128));
    // A small picture is drawn at its own size in the frame's top-left corner; a wide one shrinks.
    EXPECT_EQ(HeadPictureRect(QSize(64, 64), QRect(5, 7, 128, 128)), QRect(5, 7, 64, 64));
    EXPECT_EQ(HeadPictureRect(QSize(300, 150), QRect(0, 0, 128, 128)), QRect(0, 0, 128, 64));

    // A file that is no picture shows the default one; a real one shows itself.
    WriteFileBytes(theApp.GetUserHeadImagePath(), "not a bitmap");
    EXPECT_EQ(LoadHeadPicture().size(), QSize(512, 512));
    ASSERT_TRUE(QFile::remove(theApp.GetUserHeadImagePath()));
    ASSERT_TRUE(QFile::copy(Picture(QStringLiteral("own.bmp"), 64, 64), theApp.GetUserHeadImagePath()));
    EXPECT_EQ(LoadHeadPicture().size(), QSize(64, 64));
}

TEST_F(HeadPicture, TheFrameFollowsTheMouseInsideThePicture) {
    CHeadCropFrame crop;
    // A picture smaller than the area: at its own size, centred.
    crop.Layout(QSize(800, 600), QSize(400, 300));
    EXPECT_EQ(crop.Shown(), QRect(200, 150, 400, 300));
    EXPECT_DOUBLE_EQ(crop.Scale(), 1.0);
    EXPECT_FALSE(crop.PlaceFrame(QPoint(199, 300))); // off the picture: no frame
    EXPECT_FALSE(crop.HasFrame());

    ASSERT_TRUE(crop.PlaceFrame(QPoint(400, 300)));
    EXPECT_EQ(crop.Frame(), QRect(336, 236, 128, 128));
    EXPECT_EQ(crop.Crop(), QRect(136, 86, 128, 128));
    // Near the left and top edges the frame stops at them; near the right edge the crop ends there.
    ASSERT_TRUE(crop.PlaceFrame(QPoint(210, 160)));
    EXPECT_EQ(crop.Crop(), QRect(0, 0, 128, 128));
    ASSERT_TRUE(crop.PlaceFrame(QPoint(595, 445)));
    EXPECT_EQ(crop.Crop(), QRect(400 - 128, 300 - 128, 128, 128));
    EXPECT_EQ(crop.Frame(), QRect(600 - 128, 450 - 128, 128, 128));

    // A 100 x 100 picture: the first frame (128) covers all of it.
    crop.Layout(QSize(800, 600), QSize(100, 100));
    ASSERT_TRUE(crop.PlaceFrame(QPoint(400, 300)));
    EXPECT_EQ(crop.Crop(), QRect(0, 0, 100, 100));
    EXPECT_EQ(crop.Frame(), crop.Shown());
}

TEST_F(HeadPicture, TheWheelStepsBy64BetweenTheFirstSideAndThePicture) {
    CHeadCropFrame crop;
    // Shrunk to half: the frame shows at half size, the crop stays in picture pixels.
    crop.Layout(QSize(500, 400), QSize(1000, 800));
    EXPECT_DOUBLE_EQ(crop.Scale(), 0.5);
    crop.Wheel(-120);
    EXPECT_EQ(crop.Side(), 128); // never below the first side
    for (int i = 0; i < 20; ++i)
        crop.Wheel(120);
    EXPECT_EQ(crop.Side(), 768); // 832 x 0.5 would no longer fit the 400 shown rows
    ASSERT_TRUE(crop.PlaceFrame(QPoint(250, 200)));
    EXPECT_EQ(crop.Frame().size(), QSize(384, 384));
    EXPECT_EQ(crop.Crop().size(), QSize(768, 768));
    EXPECT_LE(crop.Crop().bottom(), 799);
    crop.Wheel(-1);
    EXPECT_EQ(crop.Side(), 704);
}

TEST_F(HeadPicture, TheCropIsSavedAndMovedIntoTheUsersFolder) {
    const QString source = Picture(QStringLiteral("photo.bmp"), 300, 200);
    ASSERT_TRUE(SaveCapturedHeadPicture(source, QRect(100, 50, 128, 128)));
    const QString captured = theApp.GetTempHeadImagePath();
    QImage saved;
    ASSERT_TRUE(saved.load(captured, "BMP"));
    EXPECT_EQ(saved.size(), QSize(128, 128));
    EXPECT_EQ(QColor(saved.pixel(0, 0)), QColor(100, 50, 0));

    // The user's old picture is replaced and the temporary one goes.
    WriteFileBytes(theApp.GetUserHeadImagePath(), "old");
    StoreCapturedHeadPicture();
    EXPECT_FALSE(QFileInfo::exists(captured));
    EXPECT_EQ(QImageReader(theApp.GetUserHeadImagePath()).size(), QSize(128, 128));

    // A file that is no picture saves nothing and says nothing; nothing is then moved.
    const QString head = QString::fromLatin1(ReadFileBytes(theApp.GetUserHeadImagePath()).toBase64());
    WriteFileBytes(source, "no picture");
    EXPECT_FALSE(SaveCapturedHeadPicture(source, QRect(0, 0, 128, 128)));
    EXPECT_FALSE(QFileInfo::exists(captured));
    EXPECT_TRUE(Recorder().Messages().isEmpty());
    StoreCapturedHeadPicture();
    EXPECT_EQ(QString::fromLatin1(ReadFileBytes(theApp.GetUserHeadImagePath()).toBase64()), head);

    // A temporary folder that cannot take the file: the message names it.
    QDir(theApp.GetTempFolder()).removeRecursively();
    WriteFileBytes(theApp.GetTempFolder(), "a file where the folder was");
    EXPECT_FALSE(
        SaveCapturedHeadPicture(Picture(QStringLiteral("again.bmp"), 200, 200), QRect(0, 0, 128, 128)));
    ASSERT_EQ(Recorder().Messages().size(), 1);
    EXPECT_TRUE(Recorder().Messages()[0].startsWith(QStringLiteral("Failed to save head image in '") +
                                                    captured + QStringLiteral("' file!")));
    QFile::remove(theApp.GetTempFolder());
}

} // namespace
