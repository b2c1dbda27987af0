// The digitizing view's own commands: the right-click menus by view state, "Import Points" into the
// progress folder, "Clear All Points", the cursor commands, the Edit Setting dialog acting on the
// drawing, the transparent PNG of the tracing alone and the finished picture of the view.
#include "DigitizeViewFixture.h"

#include "core/app/PlovitanApp.h"
#include "core/app/PlovitanDoc.h"
#include "core/base/CommandIds.h"
#include "core/pointfile/PointFileWriter.h"
#include "core/tracing/TracingPainter.h"
#include "gui/view/DrawSettingOptionDlg.h"
#include "gui/view/DrawToolBarDlg.h"
#include "gui/widgets/ColorPickerCB.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QRadioButton>

#include <algorithm>
#include <memory>

namespace {

// Collects the menu's action texts in menu order, leaving out separators and, with `enabledOnly`,
// every disabled action. The tests compare the result as a whole QStringList, so both order and
// count matter.
QStringList Texts(QMenu* menu, bool enabledOnly = false) {
    QStringList out;
    for (QAction* a : menu->actions())
        if (!a->isSeparator() && (!enabledOnly || a->isEnabled()))
            out << a->text();
    return out;
}

// An open curve between two anchors.
CurvedObject Curve(CZevraPoint from, CZevraPoint to) {
    // Builds a two-anchor open contour by value. The path is rebuilt only after both anchors are
    // assigned, so the path the painter draws comes from these two points.
    CurvedObject line;
    line.kind = ContourOpenCurve;
    AnchorPoint a, b;
    a.type = b.type = PointAnchor;
    a.pt = from;
    b.pt = to;
    line.points = {a, b};
    line.RebuildPath();
    return line;
}

// Pixels that differ, or every pixel when the sizes differ.
qint64 DifferingPixels(const QImage& a, const QImage& b) {
    // A size mismatch counts as the larger width times the larger height. For example, 400×300
    // against 2000×1500 gives 3,000,000, so any mismatch fails a check for zero.
    if (a.size() != b.size())
        return qint64(std::max(a.width(), b.width())) * std::max(a.height(), b.height());
    // Compares the full QRgb of each pixel, so a difference in alpha alone is counted too.
    qint64 n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

// A pixel of the markers' pure blue, whatever its coverage; the lines are red.
bool IsMarkerBlue(QRgb p) {
    // Any alpha above zero counts, so faint anti-aliased edges of a marker are caught as well as
    // its solid core.
    return qAlpha(p) > 0 && qBlue(p) > 150 && qRed(p) < 80 && qGreen(p) < 80;
}

// Used two ways: to prove on screen that markers can be seen and detected (more than 20 pixels),
// then to show that saved tracing PNGs hold none.
qint64 MarkerPixels(const QImage& image) {
    qint64 n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += IsMarkerBlue(image.pixel(x, y));
    return n;
}

class PlovitanViewCommandsTest : public CDigitizeViewTest {
protected:
    // Returns nullptr when no view opens, and every caller asserts on that. Otherwise it gives a
    // zoom-1 view bound to the fixture's progress, holding a Tweed Full tracing with all of its
    // Full-mode landmarks placed.
    CPlovitanView* Traced() {
        CPlovitanView* view = OpenView();
        if (!view)
            return nullptr;
        // Each zoom change in these tests is a SetZoom followed by ApplyZoomScale.
        view->SetZoom(1.0);
        view->ApplyZoomScale();
        view->BindProgress(m_progress.ProcessIndex, &m_progress);
        PrepareRecord(view, QStringLiteral("Tweed"), kFullMode);
        Place(view, MethodKeys(QStringLiteral("Tweed"), kFullMode), kFullMode);
        // Run after Place, so m_pointSets reflects the placed contours. The menu test depends on
        // that to see import disabled.
        view->RefreshPointSets();
        return view;
    }
    // The progress's folders under the test data folder.
    void MakeProgressFolder() {
        // The name is set before the folder path is asked for. ASSERT_TRUE here returns only from
        // this helper, and the calling test goes on.
        m_progress.PatientName = QStringLiteral("Patient-Commands");
        ASSERT_TRUE(QDir().mkpath(m_progress.GetProcessDir()));
    }
};

TEST_F(PlovitanViewCommandsTest, TheMenuFollowsTheViewsState) {
    CPlovitanView* view = Traced();
    ASSERT_NE(view, nullptr);
    // Edit mode 0 gives the import/export menu, and edit mode 1 gives the cursor and clearing
    // menu.
    view->m_editMode = 0;
    // The caller owns the menu MakeContextMenu returns, so it is held in a unique_ptr and replaced
    // through reset.
    std::unique_ptr<QMenu> menu(view->MakeContextMenu());
    ASSERT_TRUE(menu);
    EXPECT_EQ(Texts(menu.get()), (QStringList{QStringLiteral("Import Points"),
                                              QStringLiteral("Save Image Without Background")}));
    // The tracing holds contours: import is off, export on.
    EXPECT_EQ(Texts(menu.get(), true), QStringList{QStringLiteral("Save Image Without Background")});

    // Each menu reflects the view's state when it was built, so a fresh menu is made after every
    // change of state.
    view->m_editMode = 1;
    menu.reset(view->MakeContextMenu());
    EXPECT_EQ(Texts(menu.get()),
              (QStringList{QStringLiteral("Mouse Change to Arrow"), QStringLiteral("Mouse Change to Cross"),
                           QStringLiteral("Clear All Points")}));
    EXPECT_EQ(Texts(menu.get(), true),
              (QStringList{QStringLiteral("Mouse Change to Cross"), QStringLiteral("Clear All Points")}));
    // Choosing the cross swaps which cursor command is offered.
    menu->actions().at(1)->trigger();
    // Triggering "Mouse Change to Cross" (index 1 in the list above) leaves slot 0 as the default
    // cursor. The rebuilt menu then disables the cross and enables the arrow.
    EXPECT_EQ(view->m_defaultCursorSlot, 0);
    menu.reset(view->MakeContextMenu());
    EXPECT_EQ(Texts(menu.get(), true),
              (QStringList{QStringLiteral("Mouse Change to Arrow"), QStringLiteral("Clear All Points")}));

    // Clearing the points: import comes back.
    menu->actions().back()->trigger();
    // The last action is "Clear All Points". After it, the tracing holds no contours at all.
    EXPECT_TRUE(view->m_setting.pCurrentTracing->objects.empty());
    view->m_editMode = 0;
    menu.reset(view->MakeContextMenu());
    EXPECT_EQ(Texts(menu.get(), true), (QStringList{QStringLiteral("Import Points"),
                                                    QStringLiteral("Save Image Without Background")}));

    view->m_nViewKind = 2;
    // With view kind 2 there is no context menu. The kind is put back to 0 before the test ends.
    EXPECT_EQ(view->MakeContextMenu(), nullptr);
    view->m_nViewKind = 0;
}

TEST_F(PlovitanViewCommandsTest, ImportedPointsAreCopiedIntoTheProgressFolder) {
    MakeProgressFolder();
    // A point file written elsewhere.
    CPlovitanView* source = Traced();
    ASSERT_NE(source, nullptr);
    // The file is written in a folder apart from the progress folder, so that the copy made on
    // import can be told apart from the source.
    const QString outside = MakeTestFolder(QStringLiteral("points-outside")) + QStringLiteral("/other.pt");
    // The contour count is kept so the imported point set can be checked against it.
    ASSERT_TRUE(source->SavePointFile(outside, 1));
    const size_t contours = source->m_setting.pCurrentTracing->objects.size();

    CPlovitanView* view = OpenView();
    ASSERT_NE(view, nullptr);
    // Cancelled: nothing.
    view->m_pointFilePicker = [](const QString&) { return QString(); };
    // A cancelled pick loads no point set.
    view->OnImportPoints();
    EXPECT_TRUE(view->m_pointSets.empty());

    // A damaged file: the message, no copy left, the progress unchanged.
    const QString damaged = MakeTestFolder(QStringLiteral("points-damaged")) + QStringLiteral("/bad.pt");
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Arbitrary bytes that the point-file reader must reject.
        f.write("not a point file at all");
    }
    view->m_pointFilePicker = [&](const QString&) { return damaged; };
    view->OnImportPoints();
    EXPECT_TRUE(
        Recorder().Messages().contains(QStringLiteral("Load patient point file '%1' failed!").arg(damaged)));
    EXPECT_FALSE(QFileInfo::exists(m_progress.GetProcessDir() + QStringLiteral("/bad.pt")));
    // PtPath keeps its earlier value, ceph.pt, after the failed load.
    EXPECT_EQ(m_progress.PtPath, QStringLiteral("ceph.pt"));

    view->m_pointFilePicker = [&](const QString& folder) {
        // The picker is offered the patient folder, not the process folder it copies into.
        EXPECT_EQ(folder, m_progress.GetPatientDir());
        return outside;
    };
    view->OnImportPoints();
    ASSERT_EQ(view->m_pointSets.size(), 1u);
    EXPECT_EQ(view->m_pointSets.front()->objects.size(), contours);
    // After a good import, PtPath holds only the file name. The file itself is copied into the
    // process folder.
    EXPECT_EQ(m_progress.PtPath, QStringLiteral("other.pt"));
    EXPECT_TRUE(QFileInfo::exists(m_progress.GetProcessDir() + QStringLiteral("/other.pt")));
    // Importing switches the view to edit mode 1 and marks it modified.
    EXPECT_EQ(view->m_editMode, 1);
    EXPECT_TRUE(view->IsModified());
}

TEST_F(PlovitanViewCommandsTest, EditSettingColourAndWidthShowInTheDrawing) {
    CPlovitanView* view = Traced();
    ASSERT_NE(view, nullptr);
    CurvedObjectInfo& tracing = *view->m_setting.pCurrentTracing;
    // A horizontal line across the middle of a canvas, drawn as the view draws its tracing.
    tracing.objects.clear();
    // Only this line is left in the tracing, so every pixel drawn belongs to it.
    tracing.objects.push_back(Curve(CZevraPoint(10, 50), CZevraPoint(190, 50)));
    // Draws with default tracing_draw_options onto a 200×100 transparent image. The painter is
    // ended before the image is returned, so every stroke is in it.
    const auto render = [&] {
        QImage image(200, 100, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter g(&image);
        tracing_draw_options options;
        DrawTracing(g, tracing, options);
        g.end();
        return image;
    };

    CDrawSettingOptionDlg dlg(view);
    // OnInitDialog fills the dialog's controls from the view.
    ASSERT_TRUE(dlg.OnInitDialog());
    // Cleared here so the modified checks that follow measure only what the dialog does.
    view->SetModified(false);
    const QImage plain = render();
    // Closing without a change changes nothing.
    dlg.reject();
    // Rejecting the dialog leaves both the modified flag and the drawing as they were.
    EXPECT_FALSE(view->IsModified());
    EXPECT_EQ(render(), plain);

    // Green, then "Thick++".
    const int green = dlg.m_colorCombo->findText(QStringLiteral("Green"));
    // Setting the combo's index does not run the handler here, so OnSelchangeColor is called by
    // hand.
    ASSERT_GE(green, 0);
    dlg.m_colorCombo->setCurrentIndex(green);
    dlg.OnSelchangeColor();
    EXPECT_TRUE(view->IsModified());
    // (100, 50) is the middle of the line. Green must dominate there, with red kept low.
    const QColor mid = render().pixelColor(100, 50);
    EXPECT_GT(mid.green(), 100);
    EXPECT_LT(mid.red(), 60);
    // The chosen colour also reaches the view's m_lineToothColor.
    EXPECT_EQ(view->m_lineToothColor, CColorRef(0x00FF00));

    // Before the width change, the pixel 4 below the line is transparent. With width 6 centred on
    // y 50 the stroke covers about 47 to 53, so y 52 becomes covered.
    EXPECT_EQ(render().pixelColor(100, 54).alpha(), 0);
    dlg.m_widthCombo->setCurrentIndex(5);
    dlg.OnSelchangeLineWidth();
    EXPECT_EQ(tracing.widths[SlotLines], 6);
    EXPECT_GT(render().pixelColor(100, 52).alpha(), 0);
    // The width text is read from the point sets at the view's progress index.
    EXPECT_EQ(CPlovitanView::GetPointSetWidthText(view->m_pointSets, view->m_progressIndex),
              QStringLiteral("Thick++"));
}

TEST_F(PlovitanViewCommandsTest, EditSettingHandlesMoveAllOrNothing) {
    CPlovitanView* view = Traced();
    ASSERT_NE(view, nullptr);
    CurvedObjectInfo& tracing = *view->m_setting.pCurrentTracing;
    // The groups shown and the display options come from the view.
    view->m_shownGroups = 15;
    CDrawSettingOptionDlg dlg(view);
    ASSERT_TRUE(dlg.OnInitDialog());
    EXPECT_TRUE(dlg.m_groups[0]->isChecked());
    EXPECT_TRUE(dlg.m_groups[3]->isChecked());
    EXPECT_FALSE(dlg.m_groups[4]->isChecked());
    EXPECT_EQ(dlg.m_alignKind, 0);

    // The keys at engine indexes 6 and 7. OnBnClickedSNPlane makes the first the translation
    // handle and the second the rotation handle.
    const QString sKey = Engine().GetPointNameByIndex(6);
    const QString nKey = Engine().GetPointNameByIndex(7);
    ASSERT_NE(tracing.FindPointByName(sKey), nullptr);
    dlg.OnBnClickedSNPlane();
    EXPECT_EQ(tracing.FindPointByName(sKey)->type, PointTranslation);
    EXPECT_EQ(tracing.FindPointByName(nKey)->type, PointRotation);
    // The translation edit box shows the translation key.
    EXPECT_EQ(dlg.m_translationEdit->text(), sKey);

    // A pair with a landmark the tracing lacks: the message, and the SN handles stay.
    const QString key2 = Engine().GetPointNameByIndex(2);
    const QString key3 = Engine().GetPointNameByIndex(3);
    // Index 3 is removed both as a contour and as an anchor in every contour, so key3 is missing
    // everywhere in the tracing.
    tracing.objects.remove_if([](const CurvedObject& c) { return c.landmarkIndex == 3; });
    for (CurvedObject& c : tracing.objects)
        std::erase_if(c.points, [](const AnchorPoint& p) { return p.index == 3; });
    // Cleared so the check below can require exactly one message.
    Recorder().Clear();
    dlg.OnBnClickedFHPlane();
    ASSERT_EQ(Recorder().Messages().size(), 1);
    EXPECT_TRUE(Recorder().Messages().front().startsWith(
        QStringLiteral("Translation point '%1' or Rotation point '%2' doesn't exist in file ")
            .arg(key2, key3)));
    // All or nothing: the SN translation handle is kept, and key2 does not become a translation
    // handle.
    EXPECT_EQ(tracing.FindPointByName(sKey)->type, PointTranslation);
    // key2 may or may not still be in the tracing, so it is checked only when found.
    if (const AnchorPoint* p2 = tracing.FindPointByName(key2)) {
        EXPECT_NE(p2->type, PointTranslation);
    }
    EXPECT_TRUE(tracing.visible);

    // Groups toggle bits at once.
    dlg.m_groups[4]->setChecked(true);
    // Checking the box does not toggle the group by itself; ToggleGroup does. Adding GroupLines'
    // bit to 15 gives 31.
    dlg.ToggleGroup(dlg.m_groups[4], GroupLines);
    EXPECT_EQ(view->m_shownGroups, 31);
}

TEST_F(PlovitanViewCommandsTest, TracingAloneIsATransparentPngAtTheFittingZoom) {
    MakeProgressFolder();
    CPlovitanView* view = Traced();
    ASSERT_NE(view, nullptr);
    // The draw toolbar is a CDrawToolBarDlg and stays hidden throughout.
    ASSERT_TRUE(dynamic_cast<CDrawToolBarDlg*>(m_frame->DrawToolBar()));
    EXPECT_FALSE(m_frame->DrawToolBar()->isVisible());
    // Landmarks alone draw nothing here (markers are for editing): one curve to see.
    view->m_setting.pCurrentTracing->objects.push_back(Curve(CZevraPoint(10, 150), CZevraPoint(390, 150)));
    view->RefreshPointSets();
    // Zoom 2 is set before saving, and afterwards the view must be back at the document's fit
    // scale.
    view->SetZoom(2.0);
    view->ApplyZoomScale();
    const QString path = m_progress.GetProcessDir() + QStringLiteral("/Ceph.png");
    // The PNG picker is offered the process folder.
    view->m_pngSavePicker = [&](const QString& folder) {
        EXPECT_EQ(folder, m_progress.GetProcessDir());
        return path;
    };
    view->OnSaveImageWithoutBackground();
    EXPECT_DOUBLE_EQ(view->GetZoom(), view->GetDocumentFitScale());
    QImage png(path);
    ASSERT_FALSE(png.isNull());
    EXPECT_TRUE(png.hasAlphaChannel());
    // The PNG is five times the view at the fit zoom. Its width is 400 times the zoom, truncated
    // to an int, then times 5; at zoom 1 that is 2000.
    const int factor = 5;
    EXPECT_EQ(png.width(), static_cast<int>(400 * view->GetZoom()) * factor);
    // The corner holds no drawing, so it stays fully transparent.
    EXPECT_EQ(png.pixelColor(1, 1).alpha(), 0);
    bool drawn = false;
    // Every third pixel in each direction is sampled, stopping at the first one that is not
    // transparent.
    for (int y = 0; y < png.height() && !drawn; y += 3)
        for (int x = 0; x < png.width() && !drawn; x += 3)
            drawn = png.pixelColor(x, y).alpha() > 0;
    EXPECT_TRUE(drawn);

    // A path that cannot be written: the message and no success.
    Recorder().Clear();
    // Called with null, 100×100 and a path in a folder that does not exist. The call returns -4
    // and leaves exactly this one message.
    EXPECT_EQ(view->SaveTracingImagePng(nullptr, 100, 100, QStringLiteral("/nonexistent-dir/x.png")), -4);
    EXPECT_EQ(Recorder().Messages(),
              QStringList{QStringLiteral("Failed to save image in '/nonexistent-dir/x.png' file!")});
}

TEST_F(PlovitanViewCommandsTest, TracingAloneHoldsLinesAndNoMarkersInSimpleModeOrEditing) {
    CPlovitanView* view = OpenView();
    ASSERT_NE(view, nullptr);
    view->SetZoom(1.0);
    view->ApplyZoomScale();
    PrepareRecord(view, QStringLiteral("Tweed"), kFullMode);
    CurvedObjectInfo* tracing = view->m_setting.pCurrentTracing;
    ASSERT_NE(tracing, nullptr);
    // A curve and a landmark shown in both modes: red lines, blue markers of every kind.
    tracing->objects.push_back(Curve(CZevraPoint(20, 150), CZevraPoint(380, 150)));
    // A landmark contour with one landmark point, so that markers have something to draw.
    CurvedObject landmark;
    landmark.kind = ContourLandmark;
    AnchorPoint mark;
    mark.type = PointLandmark;
    mark.pt = CZevraPoint(200, 60);
    landmark.landmarks = {mark};
    tracing->objects.push_back(landmark);
    for (CurvedObject& c : tracing->objects)
        c.modeMask = kFullMode | kSimpleMode;
    tracing->SetColorSetting(SlotLines, CColorRef(0x0000FF));
    // Markers, driven points and handles share one colour at width 4, so any of them that appears
    // in a saved picture is thick and easy to find.
    for (unsigned slot : {SlotMarkers, SlotDrivenPoints, SlotHandles}) {
        tracing->SetColorSetting(slot, CColorRef(0xFF0000));
        tracing->widths[slot] = 4;
    }
    view->RefreshPointSets();

    // Where markers are shown on screen, they are blue pixels.
    {
        // On screen in Simple mode the markers do appear. That makes the zero counts in the saved
        // PNGs meaningful.
        QImage screen(400, 300, QImage::Format_ARGB32);
        screen.fill(Qt::transparent);
        QPainter g(&screen);
        tracing_draw_options simple;
        simple.measureMode = kSimpleMode;
        DrawTracing(g, *tracing, simple);
        g.end();
        ASSERT_GT(MarkerPixels(screen), 20);
    }

    const QString folder = MakeTestFolder(QStringLiteral("tracing-alone-no-markers"));
    const auto saved = [&](const QString& name) {
        const QString path = folder + QLatin1Char('/') + name;
        // SaveTracingImagePng returns 0 on success. The image is reread as ARGB32 so pixels
        // compare as plain QRgb.
        EXPECT_EQ(view->SaveTracingImagePng(nullptr, 400, 300, path), 0);
        return QImage(path).convertToFormat(QImage::Format_ARGB32);
    };
    view->m_setting.MeasureMode = kFullMode;
    view->m_editMode = 0;
    const QImage reference = saved(QStringLiteral("full.png"));
    // The picture is 400×300 enlarged five times, which is 2000×1500.
    ASSERT_EQ(reference.size(), QSize(400 * 5, 300 * 5));
    EXPECT_EQ(MarkerPixels(reference), 0);
    // The line, five times enlarged, across the picture at y 750.
    int lineColumns = 0;
    // The line at y 150 lands at 750 once enlarged. Columns 150 to 1800 in steps of 50 make 34
    // samples, all inside the enlarged span of 100 to 1900, and each must find red within 20 rows
    // of 750.
    for (int x = 150; x < 1850; x += 50) {
        bool red = false;
        for (int y = 730; y <= 770 && !red; ++y) {
            const QRgb p = reference.pixel(x, y);
            red = qAlpha(p) > 200 && qRed(p) > 200 && qBlue(p) < 60;
        }
        lineColumns += red;
    }
    EXPECT_EQ(lineColumns, 34);

    struct Case {
        const char* what;
        int measureMode;
        int editMode;
    };
    for (const Case& c : {Case{"Simple mode", kSimpleMode, 0}, Case{"Simple mode, editing", kSimpleMode, 1},
                          Case{"editing", kFullMode, 1}}) {
        // Every mode and edit combination must give the same picture as Full mode with no editing,
        // pixel for pixel.
        SCOPED_TRACE(c.what);
        view->m_setting.MeasureMode = c.measureMode;
        view->m_editMode = c.editMode;
        const QImage picture = saved(QStringLiteral("mode%1-edit%2.png").arg(c.measureMode).arg(c.editMode));
        EXPECT_EQ(MarkerPixels(picture), 0);
        EXPECT_EQ(DifferingPixels(picture, reference), 0);
    }
    view->m_editMode = 0;
}

TEST_F(PlovitanViewCommandsTest, TheRenderedImageShowsTheAdjustedPicture) {
    CPlovitanView* view = OpenView();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->m_pDocImage, nullptr);
    const QString path = MakeTestFolder(QStringLiteral("rendered-adjusted")) + QStringLiteral("/r.jpg");
    ASSERT_TRUE(view->SaveRenderedImage(path, QStringLiteral("image/jpeg")));
    const int plain = qGray(QImage(path).pixel(20, 20));
    // Inverted on the screen: the saved picture is inverted too, at the X-ray's own size.
    view->PrepareAdjustBitmaps(view->GetDocument()->m_strImagePath);
    // The adjust bitmaps are prepared from the document's image path before InvertImage is called,
    // and adjust mode 3 is then selected.
    view->InvertImage();
    view->SetAdjustMode(3);
    ASSERT_TRUE(view->SaveRenderedImage(path, QStringLiteral("image/jpeg")));
    const QImage inverted(path);
    // The picture is saved at the X-ray's own size, whatever the view shows.
    EXPECT_EQ(inverted.size(), view->m_pDocImage->size());
    // Allows 8 levels either way for JPEG loss.
    EXPECT_NEAR(qGray(inverted.pixel(20, 20)), 255 - plain, 8);
}

TEST_F(PlovitanViewCommandsTest, TheRenderedImageIsTheSameAtEveryZoomInEveryModeAndBehindOtherTabs) {
    CPlovitanView* view = OpenView();
    ASSERT_NE(view, nullptr);
    view->SetZoom(1.0);
    view->ApplyZoomScale();
    PrepareRecord(view, QStringLiteral("Tweed"), kFullMode);
    // Landmarks of both modes, so that Simple mode shows the same lines (and its markers).
    Place(view, MethodKeys(QStringLiteral("Tweed"), kFullMode), kFullMode | kSimpleMode);
    // The extra line is placed last, at y 290, near the bottom of a 300-row X-ray.
    CurvedObjectInfo* tracing = view->m_setting.pCurrentTracing;
    ASSERT_NE(tracing, nullptr);
    tracing->objects.push_back(Curve(CZevraPoint(20, 290), CZevraPoint(380, 290)));
    tracing->objects.back().modeMask = kFullMode | kSimpleMode;
    tracing->SetColorSetting(SlotLines, CColorRef(0xFFFFFF));
    // Width level 1 is what the picture's line width is drawn from, while the screen's width
    // differs.
    tracing->SetLineWidthLevel(SlotLines, 1); // the screen's width is not the picture's
    view->RefreshPointSets();
    // A block of one-pixel checkerboard in the X-ray.
    QImage* xray = view->GetDocument()->GetImage();
    ASSERT_NE(xray, nullptr);
    // A 40×30 rectangle at (8, 8). QRect's right() and bottom() are 47 and 37, so the inclusive
    // loops cover all 1200 pixels.
    const QRect checker(8, 8, 40, 30);
    for (int y = checker.top(); y <= checker.bottom(); ++y)
        for (int x = checker.left(); x <= checker.right(); ++x)
            xray->setPixelColor(x, y, (x + y) % 2 ? Qt::white : Qt::black);
    // The X-ray's grey at a point away from the checkerboard and the lines, used as the baseline
    // for the line coverage.
    const int background = qGray(xray->pixel(200, 200));

    const QString path = MakeTestFolder(QStringLiteral("rendered-every-zoom")) + QStringLiteral("/r.png");
    const auto saved = [&](CPlovitanView* v) {
        EXPECT_TRUE(v->SaveRenderedImage(path, QStringLiteral("image/png")));
        return QImage(path).convertToFormat(QImage::Format_RGB32);
    };
    const QImage reference = saved(view);
    ASSERT_EQ(reference.size(), xray->size());
    for (int y = checker.top(); y <= checker.bottom(); ++y)
        for (int x = checker.left(); x <= checker.right(); ++x)
            ASSERT_EQ(qGray(reference.pixel(x, y)), (x + y) % 2 ? 255 : 0) << x << "," << y;
    // Each row from 280 to 299 adds its brightness above background as a share of white. With
    // background 100, a row at 255 adds 1 and a row at 177.5 adds 0.5. About 3 means the line is
    // drawn three pixels wide.
    double coverage = 0; // of the line at y 290, in one column
    for (int y = 280; y <= 299; ++y)
        coverage += double(qGray(reference.pixel(200, y)) - background) / (255 - background);
    EXPECT_NEAR(coverage, 3.0, 0.2);

    struct Case {
        const char* what;
        double zoom;
        int editMode;
        int measureMode;
    };
    // Zooms both below and above 1, edit mode with the reference axis shown, and Simple mode.
    const Case cases[] = {
        {"zoom 0.25", 0.25, 0, kFullMode},
        {"zoom 4", 4.0, 0, kFullMode},
        {"editing with the reference axis at 0.25", 0.25, 1, kFullMode},
        {"editing with the reference axis at 4", 4.0, 1, kFullMode},
        {"Simple mode", 1.0, 0, kSimpleMode},
        {"Simple mode, editing at 0.25", 0.25, 1, kSimpleMode},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view->m_editMode = c.editMode;
        // The axis is shown exactly when editing, so the picture must hold neither the axis nor
        // any edit-only drawing.
        view->m_axisShown = c.editMode == 1;
        view->m_setting.MeasureMode = c.measureMode;
        view->SetZoom(c.zoom);
        view->ApplyZoomScale();
        EXPECT_EQ(DifferingPixels(saved(view), reference), 0);
    }

    // Saved while another tab is in front, as at quitting.
    view->m_editMode = 0;
    // The earlier view is set back to Full mode, no editing and zoom 0.25 before another tab is
    // put in front.
    view->m_axisShown = false;
    view->m_setting.MeasureMode = kFullMode;
    view->SetZoom(0.25);
    view->ApplyZoomScale();
    // A second view is opened, made active and zoomed to 4, so the first view is saved from behind
    // it.
    CPlovitanView* front = OpenView();
    ASSERT_NE(front, nullptr);
    m_frame->ActivateView(front);
    front->SetZoom(4.0);
    front->ApplyZoomScale();
    // Pending events run before saving, so activating and zooming the front view have fully taken
    // effect.
    QCoreApplication::processEvents();
    EXPECT_EQ(DifferingPixels(saved(view), reference), 0);
}

TEST_F(PlovitanViewCommandsTest, TheToolBarFollowsTheActiveView) {
    CPlovitanView* first = OpenView();
    CPlovitanView* second = OpenView();
    ASSERT_TRUE(first && second);
    // The draw toolbar is reached through IDrawToolBar, which tracks the current view.
    auto* bar = dynamic_cast<IDrawToolBar*>(m_frame->DrawToolBar());
    ASSERT_NE(bar, nullptr);
    m_frame->ActivateView(first);
    EXPECT_EQ(bar->GetCurrentView(), first);
    m_frame->ActivateView(second);
    EXPECT_EQ(bar->GetCurrentView(), second);
    // Only SetZoom is called here. OnFitScreen then acts on the active view, not on the first one.
    second->SetZoom(3.0);
    bar->OnFitScreen();
    EXPECT_DOUBLE_EQ(second->GetZoom(), second->GetDocumentFitScale());
    EXPECT_FALSE(m_frame->DrawToolBar()->isVisible());
}

} // namespace
