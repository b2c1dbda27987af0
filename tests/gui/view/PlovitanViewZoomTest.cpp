// Zoom, rotation and image adjustment of the digitizing view through the main window's commands.
#include "ViewTestSupport.h"

#include "core/base/CommandIds.h"
#include "core/database/PatientProcess.h"
#include "core/tracing/Geometry.h"
#include "core/tracing/RotationAngles.h"
#include "core/view/ViewZoom.h"
#include "gui/widgets/RibbonSlider.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <array>
#include <utility>

namespace {

// Looks up the landmark whose index matches, in the tracing's objects, and records a test failure
// if it is absent. It then returns a shared default-built point instead of dereferencing null, so
// the calling test can keep running and report every mismatch.
const AnchorPoint& Landmark(CurvedObjectInfo& tracing, int index) {
    const AnchorPoint* p = tracing.FindPointByIndex(index, 1);
    EXPECT_NE(p, nullptr) << index;
    static const AnchorPoint none;
    return p ? *p : none;
}

// The 200-per-channel threshold accepts the white square's pixels even after a rotated or scaled
// drawing has blended them a little. Black background pixels stay far below it.
bool IsWhite(QRgb p) {
    return qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200;
}

} // namespace

// The zoom commands go through the main window to its active view and update the status pane.
// Presets check their own button, while the step commands leave that mark alone. Once the account
// state changes, the commands are disabled. The superimposition view ignores them entirely.
TEST_F(PlovitanViewTest, ZoomCommandsActOnTheActiveImageView) {
    SignedIn signedIn;
    CPlovitanView* view = Open(MakeImage("zoom.png", 2000, 1500, Qt::black));
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(m_frame->GetActiveView(), view);
    // Its first size message fitted it to the window.
    EXPECT_DOUBLE_EQ(view->m_zoom, FitZoom(view->maximumViewportSize(), QSize(2000, 1500)));
    EXPECT_EQ(m_frame->GetPaneText(3), ZoomStatusText(view->m_zoom));

    // A preset sets the zoom exactly. The scroll size is the image size scaled by it: 2000×1500 at
    // 0.5 gives 1000×750.
    m_frame->OnCommand(ID_BUTTON_ZOOM_SCALE_50);
    EXPECT_EQ(view->m_zoom, 0.5);
    EXPECT_EQ(view->GetScrollSize(), QSize(1000, 750));
    EXPECT_EQ(m_frame->GetPaneText(3), QStringLiteral("Zoom Scale: 50%"));
    EXPECT_TRUE(m_frame->FindCommand(ID_BUTTON_ZOOM_SCALE_50)->isChecked());
    EXPECT_FALSE(m_frame->FindCommand(ID_BUTTON_ZOOM_SCALE_75)->isChecked());

    // Each case puts a starting zoom on the view by hand and runs one command on it. The 4.95 case
    // expects 5.0 rather than 5.05, and the 0.35 case expects 0.3 rather than 0.25. The steps
    // therefore stop at those two values.
    struct Case {
        int command;
        double before, after;
    } cases[] = {{ID_BUTTON_PATIENT_DIGITAL_ZOOM_IN, 4.95, 5.0},
                 {ID_BUTTON_PATIENT_DIGITAL_ZOOM_IN, 1.0, 1.1},
                 {ID_BUTTON_PATIENT_DIGITAL_ZOOM_OUT, 0.35, 0.3},
                 {ID_BUTTON_PATIENT_DIGITAL_ORIG_SIZE, 3.0, 1.0}};
    for (const Case& c : cases) {
        view->m_zoom = c.before;
        m_frame->OnCommand(c.command);
        EXPECT_DOUBLE_EQ(view->m_zoom, c.after) << c.command;
        // The scroll area follows every step, not only the presets.
        EXPECT_EQ(view->GetScrollSize(), ZoomedImageSize(QSize(2000, 1500), c.after)) << c.command;
    }
    // The steps leave the preset's mark alone.
    EXPECT_TRUE(m_frame->FindCommand(ID_BUTTON_ZOOM_SCALE_50)->isChecked());

    m_frame->OnCommand(ID_BUTTON_ZOOM_SCALE_120);
    // This is an exact comparison with 1.2f widened to double, which is not the same number as the
    // double 1.2. The preset value must therefore reach the zoom through a float.
    EXPECT_EQ(view->m_zoom, double(1.2f));
    EXPECT_EQ(m_frame->GetPaneText(3), QStringLiteral("Zoom Scale: 120%"));
    EXPECT_TRUE(m_frame->FindCommand(ID_BUTTON_ZOOM_SCALE_120)->isChecked());
    m_frame->OnCommand(ID_BUTTON_PATIENT_DIGITAL_SCREEN_SIZE);
    EXPECT_DOUBLE_EQ(view->m_zoom, view->GetFitScale(view->m_pDocImage));
    // A zoom that fits the window leaves at most one scroll bar showing.
    EXPECT_FALSE(view->horizontalScrollBar()->isVisible() && view->verticalScrollBar()->isVisible());

    EXPECT_TRUE(m_frame->FindCommand(ID_BUTTON_PATIENT_DIGITAL_ZOOM_IN)->isEnabled());
    // Changing the login state and refreshing the command UI disables the zoom step. The state is
    // put back to 3 afterwards so later code sees the signed-in value again.
    theApp.m_loginInfo.state = 2;
    m_frame->UpdateCommandUI();
    EXPECT_FALSE(m_frame->FindCommand(ID_BUTTON_PATIENT_DIGITAL_ZOOM_IN)->isEnabled());
    theApp.m_loginInfo.state = 3;

    // The superimposition view has nothing to zoom.
    CPlovitanView* layers = Open(QString());
    ASSERT_EQ(m_frame->GetActiveView(), layers);
    m_frame->OnCommand(ID_BUTTON_PATIENT_DIGITAL_ZOOM_IN);
    m_frame->OnCommand(ID_BUTTON_ZOOM_SCALE_200);
    // Neither the step nor the preset reaches this view: its zoom stays 1 and its preset stays 0.
    EXPECT_EQ(layers->m_zoom, 1.0);
    EXPECT_EQ(layers->m_zoomPreset, 0);
    EXPECT_FALSE(m_frame->FindCommand(ID_BUTTON_PATIENT_DIGITAL_ZOOM_IN)->isEnabled());
}

// A real resize of the frame refits the image to the window. The viewport that scroll bars take
// away after a zoom does not count as a resize.
TEST_F(PlovitanViewTest, ResizeRefitsTheImage) {
    SignedIn signedIn;
    CPlovitanView* view = Open(MakeImage("resize.png", 2000, 1500, Qt::black));
    ASSERT_NE(view, nullptr);
    m_frame->OnCommand(ID_BUTTON_ZOOM_SCALE_200);
    // Events are processed so the 4000×3000 scroll area can make its scroll bars appear.
    ASSERT_EQ(view->m_zoom, 2.0);
    QCoreApplication::processEvents();
    // Scroll bars came with the zoom; the area they take back counts as unchanged.
    EXPECT_TRUE(view->horizontalScrollBar()->isVisible());
    // The size handler is called directly while the scroll bars are showing. It must keep the 2.0
    // zoom rather than refitting.
    view->OnSize();
    EXPECT_EQ(view->m_zoom, 2.0);

    QWidget* frame = view->parentWidget();
    // Growing the frame by 120×60 is a real size change, so the view refits. The 2000×1500 image
    // is larger than the viewport, so the fitted zoom ends up below 1.
    frame->resize(frame->width() + 120, frame->height() + 60);
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(view->m_zoom, FitZoom(view->maximumViewportSize(), QSize(2000, 1500)));
    EXPECT_LT(view->m_zoom, 1.0);
    EXPECT_EQ(m_frame->GetPaneText(3), ZoomStatusText(view->m_zoom));
}

// ApplyZoomScale rescales the tracing only when the zoom ratio differs from the last one applied
// by more than 1e-6.
TEST_F(PlovitanViewDrawTest, TracingIsReplacedOncePerZoomRatio) {
    // The point sets are first put at scale 1. Sella's stored (160, 100) is then the unzoomed
    // position that later zooms scale from.
    m_view->SetPointSetsScale(m_view->m_pointSets, 1.0);
    AnchorPoint& sella = m_tracing->objects.back().landmarks.front();
    ASSERT_EQ(sella.pt, CZevraPoint(160, 100));
    m_view->m_zoom = 2.0;
    m_view->ApplyZoomScale();
    // A scroll size of 400×300 at zoom 2 shows that the drawing image is 200×150.
    EXPECT_EQ(m_view->GetScrollSize(), QSize(400, 300));
    // At zoom 2, (160, 100) becomes (320, 200).
    EXPECT_NEAR(sella.pt.x, 320, 1e-9);
    EXPECT_NEAR(sella.pt.y, 200, 1e-9);

    // Moved by hand: a zoom of the same ratio, or one within 1e-6 of it, leaves it there.
    sella.pt = CZevraPoint(1, 1);
    // The ratio 2.0 is already applied, and 2.0 + 1e-7 lies inside the 1e-6 tolerance. Neither
    // value moves the hand-placed point.
    for (double zoom : {2.0, 2.0 + 1e-7}) {
        m_view->m_zoom = zoom;
        m_view->ApplyZoomScale();
        EXPECT_EQ(sella.pt, CZevraPoint(1, 1)) << zoom;
    }
    m_view->m_zoom = 0.5;
    m_view->ApplyZoomScale();
    // A new ratio of 0.5 gives (80, 50), which is half of (160, 100), not a quarter of the
    // hand-placed (1, 1). The rescale works from the scale-1 positions, not from where the point
    // currently sits.
    EXPECT_NEAR(sella.pt.x, 80, 1e-9);
    EXPECT_NEAR(sella.pt.y, 50, 1e-9);
}

// An image view at zoom 1 whose X-ray shows a white square where Orbitale lies, and a tracing of
// Porion, Orbitale (unless left out) and Sella.
class PlovitanViewRotationTest : public PlovitanViewTest {
protected:
    // Opens the view and shows it maximized, so the viewport is at least 400×300. It then returns
    // to zoom 1 so image and tracing coordinates coincide. It also gives the catalogue names for
    // landmarks 2, 3 and 6 and builds the tracing from them.
    void Prepare(bool withOrbitale) {
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Qt::black);
        // The 11×11 square spans x 195–205 and y 145–155, so it is centred on (200, 150),
        // Orbitale's position.
        QPainter(&image).fillRect(QRect(195, 145, 11, 11), Qt::white);
        // The folder is static, so it is made once and shared by every test of this fixture.
        static const QString folder = MakeTestFolder(QStringLiteral("view-rotation"));
        const QString path = folder + QStringLiteral("/rotation.png");
        image.save(path);
        m_view = Open(path);
        ASSERT_NE(m_view, nullptr);
        m_view->parentWidget()->showMaximized();
        QCoreApplication::processEvents();
        m_frame->OnCommand(ID_BUTTON_PATIENT_DIGITAL_ORIG_SIZE);
        ASSERT_EQ(m_view->m_zoom, 1.0);
        ASSERT_GE(m_view->viewport()->width(), 400);
        ASSERT_GE(m_view->viewport()->height(), 300);

        // The catalogue's names, which the signed-in account's definitions bring.
        CCephEngine& engine = m_frame->m_cephEngine;
        for (ceph_point_def& point : engine.m_points)
            if (point.index == 2 || point.index == 3 || point.index == 6)
                point.point_name = QStringLiteral("P%1").arg(point.index);
        m_tracing = new CurvedObjectInfo;
        m_tracing->AddLandmark(CZevraPoint(100, 100), 2, engine.GetPointNameByIndex(2), GroupSkull);
        if (withOrbitale)
            m_tracing->AddLandmark(CZevraPoint(200, 150), 3, engine.GetPointNameByIndex(3), GroupSkull);
        m_tracing->AddLandmark(CZevraPoint(150, 250), 6, engine.GetPointNameByIndex(6), GroupSkull);
        m_view->m_pointSets = {m_tracing};
        m_view->m_setting.pCurrentTracing = m_tracing;
        // Scale 1 first, then ApplyZoomScale, so the stored positions and the current zoom of 1
        // agree before any rotation.
        m_view->SetPointSetsScale(m_view->m_pointSets, 1.0);
        m_view->ApplyZoomScale();
        m_view->SetEditMode(true);
        m_view->SetMeasureMode(1);
        // The command UI is refreshed so the rotation commands reflect the new tracing and edit
        // mode before a test reads their states.
        m_frame->UpdateCommandUI();
    }

    CPlovitanView* m_view = nullptr;
    CurvedObjectInfo* m_tracing = nullptr;
};

TEST_F(PlovitanViewRotationTest, FHAlignmentTurnsTracingAndImageAlikeAndBack) {
    SignedIn signedIn;
    Prepare(true);
    QAction* fh = m_frame->FindCommand(ID_BUTTON_PATIENT_DIGITAL_ROATING_PIC_CURVE_DO_FH);
    EXPECT_TRUE(fh->isEnabled());
    EXPECT_TRUE(m_frame->FindCommand(ID_BUTTON_PATIENT_DIGITAL_ROATING_PIC_CURVE_DO_NOT)->isChecked());
    const CZevraPoint porion(100, 100), orbitale(200, 150), sella(150, 250);
    // The FH command turns everything about Porion so the Porion–Orbitale line becomes horizontal.
    // The expected angle is minus that line's angle to the horizontal.
    const double a = -LineAngleToHorizontal(porion, orbitale);

    m_frame->OnCommand(ID_BUTTON_PATIENT_DIGITAL_ROATING_PIC_CURVE_DO_FH);
    EXPECT_EQ(m_view->m_rotationMode, 1);
    EXPECT_TRUE(m_view->IsModified());
    EXPECT_DOUBLE_EQ(m_view->m_rotationAngle, NormalizeAngle360(a));
    EXPECT_NEAR(Distance(m_view->m_rotationCenter, porion), 0, 1e-9);
    const CZevraPoint level = Landmark(*m_tracing, 3).pt;
    EXPECT_NEAR(level.y, 100, 1e-9);
    // Orbitale lies about 111.8 (the square root of 100² + 50²) from Porion. After the turn it
    // sits at that distance to the right of Porion, at Porion's y of 100.
    EXPECT_NEAR(level.x, 100 + Distance(porion, orbitale), 1e-9);
    // Sella is turned about Porion by the same angle as Orbitale, so the whole tracing keeps its
    // shape.
    const CZevraPoint turnedSella = RotatePoint(sella, porion, a);
    EXPECT_NEAR(Landmark(*m_tracing, 6).pt.x, turnedSella.x, 1e-9);
    EXPECT_NEAR(Landmark(*m_tracing, 6).pt.y, turnedSella.y, 1e-9);
    EXPECT_TRUE(fh->isChecked());
    EXPECT_TRUE(m_frame->FindCommand(ID_BUTTON_PATIENT_DIGITAL_ROATING_PIC_CURVE)->isChecked());
    // The X-ray's square went with Orbitale.
    m_view->m_editMode = 0; // no markers over the picture
    QImage out = Render(*m_view);
    // The white square is now drawn at Orbitale's turned position, and its old place at (200, 150)
    // has gone dark.
    EXPECT_TRUE(IsWhite(out.pixel(int(level.x + 0.5), int(level.y + 0.5))));
    EXPECT_FALSE(IsWhite(out.pixel(200, 150)));
    // A zoom keeps the image turned about Porion where the tracing has it.
    m_frame->OnCommand(ID_BUTTON_ZOOM_SCALE_150);
    // At 150%, the rotation centre moves with the tracing: Porion's x of 100 becomes 150, and
    // Orbitale's turned x is scaled by 1.5 too.
    EXPECT_NEAR(m_view->m_rotationCenter.x, 150, 1e-9);
    EXPECT_NEAR(Landmark(*m_tracing, 3).pt.x, level.x * 1.5, 1e-6);
    m_frame->OnCommand(ID_BUTTON_PATIENT_DIGITAL_ORIG_SIZE);

    m_view->m_editMode = 1;
    // Edit mode is restored before undoing the turn. The undo puts each landmark back within 1e-6,
    // sets the angle to 0 and draws the square at (200, 150) again, all without any message.
    m_frame->OnCommand(ID_BUTTON_PATIENT_DIGITAL_ROATING_PIC_CURVE_DO_NOT);
    EXPECT_EQ(m_view->m_rotationMode, 0);
    EXPECT_EQ(m_view->m_rotationAngle, 0.0);
    for (auto [index, where] : {std::pair{2, porion}, std::pair{3, orbitale}, std::pair{6, sella}}) {
        EXPECT_NEAR(Landmark(*m_tracing, index).pt.x, where.x, 1e-6) << index;
        EXPECT_NEAR(Landmark(*m_tracing, index).pt.y, where.y, 1e-6) << index;
    }
    m_view->m_editMode = 0;
    out = Render(*m_view);
    EXPECT_TRUE(IsWhite(out.pixel(200, 150)));
    EXPECT_TRUE(Recorder().Messages().isEmpty());
}

// Without Orbitale, FH alignment has no line to level. The view stays unrotated and unmodified,
// the tracing keeps its points and types, and no message is recorded.
TEST_F(PlovitanViewRotationTest, FHAlignmentWithoutOrbitaleChangesNothing) {
    SignedIn signedIn;
    Prepare(false);
    const CZevraPoint porion = Landmark(*m_tracing, 2).pt, sella = Landmark(*m_tracing, 6).pt;
    m_frame->OnCommand(ID_BUTTON_PATIENT_DIGITAL_ROATING_PIC_CURVE_DO_FH);
    EXPECT_EQ(m_view->m_rotationMode, 0);
    EXPECT_FALSE(m_view->IsModified());
    EXPECT_EQ(m_view->m_rotationAngle, 0.0);
    EXPECT_TRUE(m_tracing->visible);
    EXPECT_EQ(Landmark(*m_tracing, 2).pt, porion);
    EXPECT_EQ(Landmark(*m_tracing, 2).type, PointLandmark);
    EXPECT_EQ(Landmark(*m_tracing, 6).pt, sella);
    EXPECT_TRUE(m_frame->FindCommand(ID_BUTTON_PATIENT_DIGITAL_ROATING_PIC_CURVE_DO_NOT)->isChecked());
    EXPECT_TRUE(Recorder().Messages().isEmpty());
}

// Free rotation turns about the image centre, (200, 150) for the 400×300 image. This test
// simulates a drag by calling the tracing's transform methods directly and setting the view's
// angle by hand.
TEST_F(PlovitanViewRotationTest, FreeRotationIsTakenBackByNoRotation) {
    SignedIn signedIn;
    Prepare(true);
    m_frame->OnCommand(ID_BUTTON_PATIENT_DIGITAL_ROATING_PIC_CURVE_DO_ANY);
    EXPECT_EQ(m_view->m_rotationMode, 2);
    const CZevraPoint centre(200, 150);
    EXPECT_EQ(m_view->m_rotationCenter, centre);
    // A drag turns the tracing about the image centre by 30 degrees, the image with it.
    m_tracing->SetTransformPoints(centre, CZevraPoint(210, 150));
    m_tracing->UpdateDrive();
    // Rotating the drag point to 10 units from the centre at 30 degrees turns the tracing by 30
    // degrees. SetScale(1.0) then keeps its size unchanged.
    m_tracing->Rotate(PolarPoint(centre, 30, 10), true);
    m_tracing->SetScale(1.0);
    m_view->m_rotationAngle = 30;
    m_view->m_editMode = 0; // no markers over the picture
    const CZevraPoint turned = RotatePoint(CZevraPoint(100, 100), centre, 30);
    EXPECT_NEAR(Landmark(*m_tracing, 2).pt.x, turned.x, 1e-9);
    const QImage during = Render(*m_view);
    // The centre pixel lies inside the square, so it stays white under any turn about it.
    EXPECT_TRUE(IsWhite(during.pixel(200, 150))); // the centre stays
    // The square's corner region, turned by 30 degrees about the centre, should still be drawn
    // white.
    const CZevraPoint corner = RotatePoint(CZevraPoint(203, 153), centre, 30);
    EXPECT_TRUE(IsWhite(during.pixel(int(corner.x + 0.5), int(corner.y + 0.5))));

    m_frame->OnCommand(ID_BUTTON_PATIENT_DIGITAL_ROATING_PIC_CURVE_DO_NOT);
    EXPECT_EQ(m_view->m_rotationMode, 0);
    EXPECT_EQ(m_view->m_rotationAngle, 0.0);
    for (auto [index, where] : {std::pair{2, CZevraPoint(100, 100)}, std::pair{3, CZevraPoint(200, 150)}}) {
        EXPECT_NEAR(Landmark(*m_tracing, index).pt.x, where.x, 1e-6) << index;
        EXPECT_NEAR(Landmark(*m_tracing, index).pt.y, where.y, 1e-6) << index;
    }
    const QImage after = Render(*m_view);
    // Once the turn is undone, (204, 154) lies inside the unturned square. A pixel 3 units past
    // the turned corner falls outside its 195–205 by 145–155 span.
    EXPECT_TRUE(IsWhite(after.pixel(204, 154)));
    EXPECT_FALSE(IsWhite(after.pixel(int(corner.x + 3.5), int(corner.y + 3.5))));
}

// The brightness, contrast and third adjustment all start from the image file loaded through the
// progress record. None of them builds on the previous adjustment, and the original-image command
// puts the file's pixels back.
TEST_F(PlovitanViewTest, AdjustmentCommandsChangeTheDrawnPixels) {
    SignedIn signedIn;
    CPatientProcess progress;
    progress.PatientName = QStringLiteral("Adjusted");
    progress.ProcessName = QStringLiteral("Initial");
    progress.ImagePath = QStringLiteral("xray.png");
    ASSERT_TRUE(QDir().mkpath(progress.GetProcessDir()));
    QImage image(80, 60, QImage::Format_RGB32);
    image.fill(qRgb(200, 10, 100));
    ASSERT_TRUE(image.save(progress.GetImageFilePath()));
    CPlovitanView* view = Open(progress.GetImageFilePath());
    ASSERT_NE(view, nullptr);
    // The lambda renders the view and returns the channels of one pixel. The image is filled with
    // a single colour, so any pixel stands for the whole picture.
    auto drawn = [view] {
        const QRgb p = Render(*view).pixel(2, 2);
        return std::array<int, 3>{qRed(p), qGreen(p), qBlue(p)};
    };
    using rgb = std::array<int, 3>;

    // Without a progress record there is no file to start from.
    m_frame->m_pBrightnessSlider->SetPos(128);
    // With no progress record attached, the command does nothing and the adjust mode stays 0.
    m_frame->OnCommand(ID_BUTTON_IMAGE_PROC_BRIGHTNESS);
    EXPECT_EQ(view->m_adjustMode, 0);
    view->m_pProgress = &progress;

    m_frame->OnCommand(ID_BUTTON_IMAGE_PROC_BRIGHTNESS);
    EXPECT_EQ(view->m_adjustMode, 1);
    EXPECT_EQ(view->m_brightness, 128);
    // Brightness 128 adds 128 to each channel and clamps at 255: 200 becomes 255, 10 becomes 138
    // and 100 becomes 228.
    EXPECT_EQ(drawn(), (rgb{255, 138, 228}));
    EXPECT_TRUE(m_frame->FindCommand(ID_CHECK_IMAGE_PROC_ORIG)->isEnabled());
    EXPECT_FALSE(m_frame->FindCommand(ID_CHECK_IMAGE_PROC_ORIG)->isChecked());

    // Contrast starts from the file's pixels, not from the brighter picture.
    m_frame->m_pContrastSlider->SetPos(200);
    m_frame->OnCommand(ID_BUTTON_IMAGE_PROC_CONTRAST);
    EXPECT_EQ(view->m_adjustMode, 2);
    EXPECT_EQ(view->m_contrast, 200);
    // Contrast 200 on the file's pixels matches (v − 128) × 2 + 128, clamped to 0–255: 200 gives
    // 255, 10 gives 0 and 100 gives 72. Applied to the brightened pixels instead, 138 would not
    // give 0.
    EXPECT_EQ(drawn(), (rgb{255, 0, 72}));

    // The expected pixel is each channel of the file's colour subtracted from 255. Running the
    // command a second time gives the same pixel, which shows it starts from the file again. It
    // also resets both sliders and the view's values to 0 and 100.
    for (int twice = 0; twice < 2; ++twice) {
        m_frame->OnCommand(32955);
        EXPECT_EQ(view->m_adjustMode, 3);
        EXPECT_EQ(drawn(), (rgb{55, 245, 155}));
    }
    EXPECT_EQ(m_frame->m_pBrightnessSlider->GetPos(), 0);
    EXPECT_EQ(m_frame->m_pContrastSlider->GetPos(), 100);
    EXPECT_EQ(view->m_brightness, 0);
    EXPECT_EQ(view->m_contrast, 100);

    m_frame->m_pBrightnessSlider->SetPos(-128);
    m_frame->OnCommand(ID_BUTTON_IMAGE_PROC_BRIGHTNESS);
    // Brightness −128 starts from the file again: 200 becomes 72, while 10 and 100 clamp to 0.
    EXPECT_EQ(drawn(), (rgb{72, 0, 0}));
    m_frame->OnCommand(ID_CHECK_IMAGE_PROC_ORIG);
    EXPECT_EQ(view->m_adjustMode, 0);
    // The original command draws the file's colour, resets brightness to 0, and leaves its own
    // button checked but disabled.
    EXPECT_EQ(drawn(), (rgb{200, 10, 100}));
    EXPECT_EQ(m_frame->m_pBrightnessSlider->GetPos(), 0);
    EXPECT_EQ(view->m_brightness, 0);
    EXPECT_FALSE(m_frame->FindCommand(ID_CHECK_IMAGE_PROC_ORIG)->isEnabled());
    EXPECT_TRUE(m_frame->FindCommand(ID_CHECK_IMAGE_PROC_ORIG)->isChecked());

    // The source stays the picture first loaded, even when the file changes afterwards.
    image.fill(qRgb(0, 0, 0));
    ASSERT_TRUE(image.save(progress.GetImageFilePath()));
    m_frame->m_pContrastSlider->SetPos(100);
    m_frame->OnCommand(ID_BUTTON_IMAGE_PROC_CONTRAST);
    // Contrast 100 leaves the pixels as they are. The drawing still shows the first-loaded colour
    // rather than the black now saved in the file.
    EXPECT_EQ(drawn(), (rgb{200, 10, 100}));
    // The record is a local of this test, so the view's pointer to it is cleared before the record
    // goes out of scope.
    view->m_pProgress = nullptr;
}

TEST_F(PlovitanViewRotationTest, TakingBackWithoutLandmarkNamesLeavesTheTracingWhole) {
    SignedIn signedIn;
    Prepare(true);
    m_frame->OnCommand(ID_BUTTON_PATIENT_DIGITAL_ROATING_PIC_CURVE_DO_FH);
    ASSERT_EQ(m_view->m_rotationMode, 1);
    // These are the positions after the FH turn. The undo below must leave them there.
    const CZevraPoint orbitale = Landmark(*m_tracing, 3).pt, sella = Landmark(*m_tracing, 6).pt;
    // A catalogue without names finds neither landmark; nothing may fold onto an unnamed point.
    for (ceph_point_def& point : m_frame->m_cephEngine.m_points)
        point.point_name.clear();
    // With every catalogue name cleared, the undo still resets the rotation mode to 0. It moves
    // neither Orbitale nor Sella.
    m_frame->OnCommand(ID_BUTTON_PATIENT_DIGITAL_ROATING_PIC_CURVE_DO_NOT);
    EXPECT_EQ(m_view->m_rotationMode, 0);
    EXPECT_EQ(Landmark(*m_tracing, 3).pt, orbitale);
    EXPECT_EQ(Landmark(*m_tracing, 6).pt, sella);
}
