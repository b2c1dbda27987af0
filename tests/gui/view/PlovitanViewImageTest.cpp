// The X-ray as the digitizing view shows it, held to the pictures the view made when it kept every
// X-ray as 32-bit ARGB, adjusted it whole and scaled it whole: the same within a rounding step, at
// every zoom, while a slider is dragged and after. Saved, it is the X-ray pixel for pixel.
#include "ViewTestSupport.h"

#include "core/base/CommandIds.h"
#include "core/database/PatientProcess.h"
#include "core/view/ViewGeometry.h"
#include "core/view/XrayPictures.h"
#include "gui/widgets/RibbonSlider.h"

#include <QDir>
#include <QImageReader>
#include <QPainter>
#include <QScrollBar>
#include <QSlider>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The file as the view read it before.
QImage OldRead(const QString& path) {
    QImageReader reader(path);
    reader.setAutoTransform(false);
    return reader.read().convertToFormat(QImage::Format_ARGB32);
}

// The client area as the view painted it before: its background, then the whole picture scaled,
// at the view's scroll position.
QImage OldRender(const CPlovitanView& view, const QImage& picture) {
    QImage out(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(kGrey);
    QPainter painter(&out);
    const QPoint scroll = view.ClientToLogical(QPoint(0, 0));
    painter.translate(-scroll.x(), -scroll.y());
    painter.drawImage(QPoint(0, 0), xray::OldScaled(picture, ZoomedImageSize(picture.size(), view.m_zoom)));
    return out;
}

void ExpectLike(const QImage& ours, const QImage& before, const char* what) {
    const xray::difference d = xray::Compare(ours, before);
    EXPECT_LE(d.max, 2) << what;
    EXPECT_LE(d.mean, 0.5) << what;
}

// An adjustment shown through its table on the scaled picture: only pixels on edges that the
// adjustment clips come out differently from the adjusted picture scaled.
void ExpectPreviewLike(const QImage& ours, const QImage& before, const char* what) {
    const xray::difference d = xray::Compare(ours, before);
    EXPECT_LE(d.mean, 0.5) << what;
    EXPECT_LE(d.over4, 0.01) << what;
}

void ZoomTo(CPlovitanView& view, double zoom) {
    view.m_zoom = zoom;
    view.ApplyZoomScale();
    QCoreApplication::processEvents();
    view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->maximum() / 2);
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / 2);
}

} // namespace

TEST_F(PlovitanViewTest, ShowsTheXrayAsBeforeAtEveryZoomHoldingOnlyAWindowOfIt) {
    const QString folder = MakeTestFolder(QStringLiteral("view-xray"));
    for (bool colour : {false, true}) {
        const QString path = folder + (colour ? "/colour.jpg" : "/grey.jpg");
        ASSERT_TRUE(xray::MakeXray(QSize(900, 600), colour).save(path, "jpg", 90));
        CPlovitanView* view = Open(path);
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->m_pDocImage->format(), colour ? QImage::Format_RGB32 : QImage::Format_Grayscale8);
        const QImage before = OldRead(path);
        ExpectLike(Render(*view), OldRender(*view, before), "fit");
        for (double zoom : {0.25, double(1.2f), 4.0}) {
            ZoomTo(*view, zoom);
            ExpectLike(Render(*view), OldRender(*view, before), colour ? "colour" : "grey");
        }
        // At 400 % the view holds a window's worth of the zoomed picture, not the whole of it.
        const QSize client = view->viewport()->size();
        const qint64 window = qint64(client.width()) * client.height() * (colour ? 4 : 1);
        EXPECT_LE(view->m_xrayCache.HeldBytes(), window * 16 / 10);
        view->CloseFrame();
        QCoreApplication::processEvents();
    }
}

TEST_F(PlovitanViewTest, AdjustmentsShowAndGiveWhatTheyDidBefore) {
    SignedIn signedIn;
    CPatientProcess progress;
    progress.PatientName = QStringLiteral("Adjusted picture");
    progress.ProcessName = QStringLiteral("Initial");
    progress.ImagePath = QStringLiteral("xray.png");
    ASSERT_TRUE(QDir().mkpath(progress.GetProcessDir()));
    const QImage source = xray::MakeXray(QSize(700, 450), false);
    ASSERT_TRUE(source.save(progress.GetImageFilePath()));
    CPlovitanView* view = Open(progress.GetImageFilePath());
    ASSERT_NE(view, nullptr);
    view->m_pProgress = &progress;
    QSlider* brightness = m_frame->m_pBrightnessSlider->findChild<QSlider*>();
    ASSERT_NE(brightness, nullptr);
    ASSERT_TRUE(brightness->isEnabled());

    // Each step is shown on the scaled picture, during the drag and after it.
    brightness->setSliderDown(true);
    brightness->setValue(60);
    brightness->setValue(90);
    EXPECT_EQ(view->m_adjustMode, 1);
    EXPECT_EQ(view->m_brightness, 90);
    ASSERT_NE(view->m_pSourceBitmap, nullptr);
    EXPECT_EQ(view->m_pSourceBitmap->constBits(), view->m_pDocImage->constBits())
        << "shared, not decoded again";
    const QImage brighter = xray::OldAdjusted(source, ImageAdjustRule::Brightness, 90);
    ExpectPreviewLike(Render(*view), OldRender(*view, brighter), "dragged");

    // Let go: the same frame; the picture given out is the adjusted picture itself, as before.
    brightness->setSliderDown(false);
    ExpectPreviewLike(Render(*view), OldRender(*view, brighter), "released");
    EXPECT_EQ(view->GetAdjustedImage().convertToFormat(QImage::Format_ARGB32), brighter);
    ZoomTo(*view, 4.0);
    ExpectPreviewLike(Render(*view), OldRender(*view, brighter), "400 %");
    ZoomTo(*view, view->GetFitScale(view->m_pDocImage));

    // A step without a drag (a click on the bar, a key).
    m_frame->m_pContrastSlider->SetPos(170);
    m_frame->m_pContrastSlider->findChild<QSlider*>()->setValue(180);
    EXPECT_EQ(view->m_adjustMode, 2);
    const QImage contrast = xray::OldAdjusted(source, ImageAdjustRule::Contrast, 180);
    EXPECT_EQ(view->GetAdjustedImage().convertToFormat(QImage::Format_ARGB32), contrast);
    ExpectPreviewLike(Render(*view), OldRender(*view, contrast), "contrast");

    m_frame->OnCommand(32955);
    const QImage inverted = xray::OldAdjusted(source, ImageAdjustRule::Invert, 0);
    EXPECT_EQ(view->GetAdjustedImage().convertToFormat(QImage::Format_ARGB32), inverted);
    // Inverting clips nothing: scaled and then inverted is the inverted picture scaled.
    ExpectLike(Render(*view), OldRender(*view, inverted), "inverted");

    // The original picture again: the document's picture is given out.
    m_frame->OnCommand(ID_CHECK_IMAGE_PROC_ORIG);
    EXPECT_EQ(view->GetAdjustedImage().constBits(), view->m_pDocImage->constBits());
    ExpectLike(Render(*view), OldRender(*view, source), "original");
    view->m_pProgress = nullptr;
}

TEST_F(PlovitanViewTest, SavesTheAdjustedPictureExactly) {
    SignedIn signedIn;
    CPatientProcess progress;
    progress.PatientName = QStringLiteral("Saved adjusted picture");
    progress.ProcessName = QStringLiteral("Initial");
    progress.ImagePath = QStringLiteral("xray.png");
    ASSERT_TRUE(QDir().mkpath(progress.GetProcessDir()));
    const QImage source = xray::MakeXray(QSize(640, 420), false);
    ASSERT_TRUE(source.save(progress.GetImageFilePath()));
    CPlovitanView* view = Open(progress.GetImageFilePath());
    ASSERT_NE(view, nullptr);
    view->m_pProgress = &progress;
    // At zoom 1 the saved picture is the X-ray drawn as it is: nothing scales it.
    ZoomTo(*view, 1.0);
    QSlider* brightness = m_frame->m_pBrightnessSlider->findChild<QSlider*>();
    QSlider* contrast = m_frame->m_pContrastSlider->findChild<QSlider*>();
    ASSERT_TRUE(brightness && contrast);

    auto expected = [&](const QImage& adjusted) {
        QImage picture(source.size(), QImage::Format_ARGB32);
        picture.fill(Qt::white);
        QPainter(&picture).drawImage(QPoint(0, 0), adjusted);
        theApp.DrawWatermark(picture, QPointF(picture.width(), picture.height()));
        return picture.convertToFormat(QImage::Format_RGB32);
    };
    const QString saved = MakeTestFolder(QStringLiteral("view-save-adjusted")) + "/saved.png";
    struct step {
        const char* what;
        std::function<void()> make;
        QImage adjusted;
    };
    const step steps[] = {
        {"dragged and let go",
         [&] {
             brightness->setSliderDown(true);
             brightness->setValue(40);
             brightness->setValue(-70);
             brightness->setSliderDown(false);
         },
         xray::OldAdjusted(source, ImageAdjustRule::Brightness, -70)},
        {"a key step",
         [&] {
             contrast->setFocus();
             contrast->triggerAction(QAbstractSlider::SliderSingleStepAdd);
         },
         xray::OldAdjusted(source, ImageAdjustRule::Contrast, contrast->value() + contrast->singleStep())},
        {"inverted", [&] { m_frame->OnCommand(32955); },
         xray::OldAdjusted(source, ImageAdjustRule::Invert, 0)},
    };
    for (const step& s : steps) {
        s.make();
        ASSERT_TRUE(view->SaveRenderedImage(saved, QStringLiteral("image/png"))) << s.what;
        EXPECT_EQ(QImage(saved).convertToFormat(QImage::Format_RGB32), expected(s.adjusted)) << s.what;
    }
    view->m_pProgress = nullptr;
}

TEST_F(PlovitanViewTest, SavesTheXrayPixelForPixelAtAnyZoom) {
    const QString folder = MakeTestFolder(QStringLiteral("view-save"));
    const QString path = folder + "/xray.png";
    // A block of one-pixel checkerboard: any drawing below the X-ray's own scale turns it grey.
    QImage source = xray::MakeXray(QSize(1900, 1300), false);
    for (int y = 100; y < 160; ++y)
        for (int x = 100; x < 180; ++x)
            source.scanLine(y)[x] = (x + y) % 2 ? 255 : 0;
    ASSERT_TRUE(source.save(path));
    CPlovitanView* view = Open(path);
    ASSERT_NE(view, nullptr);
    ASSERT_LT(view->m_zoom, 1.0);
    QImage expected = source.convertToFormat(QImage::Format_RGB32);
    theApp.DrawWatermark(expected, QPointF(expected.width(), expected.height()));
    const QString saved = folder + "/saved.png";
    for (double zoom : {view->m_zoom, 0.25, 4.0}) {
        SCOPED_TRACE(zoom);
        view->m_zoom = zoom;
        view->ApplyZoomScale();
        ASSERT_TRUE(view->SaveRenderedImage(saved, QStringLiteral("image/png")));
        const QImage written(saved);
        ASSERT_EQ(written.size(), expected.size());
        EXPECT_EQ(xray::Compare(written, expected).max, 0);
    }
}
