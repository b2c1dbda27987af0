/*
 * Tests for CPlovitanView, each opening views through the fixture's frame, rendering them to
 * images and counting pixel colours in chosen rectangles. The first group covers how a view is set
 * up: its kind and background from the document, how it takes a method's point set, how it frees
 * point sets and where sample norms land. The rest covers cursor slots, the modified mark in the
 * caption, loading a point file, and drawing by measure and edit mode, the latter on the
 * PlovitanViewDrawTest fixture's prepared view. Tests that hand the view a pointer to a local
 * object clear it before returning, so the view never keeps it past the object's life.
 */
#include "ViewTestSupport.h"

#include "core/database/Patient.h"
#include "core/database/PatientProcess.h"
#include "core/tracing/CurvedObjectInfo.h"
#include "core/view/ViewZoom.h"
#include "gui/shell/ChildFrame.h"

#include <QCoreApplication>
#include <QImage>
#include <QMdiArea>
#include <QPainter>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <memory>

// An image document gives view kind 0 with a mid-grey background, fitted to its window. An empty
// path gives kind 1, which draws only a light background and the red pane grid. Opening either
// kind hides the frame's draw tool bar.
TEST_F(PlovitanViewTest, DocumentDecidesKindAndBackground) {
    auto* toolBar = new QWidget(nullptr, Qt::Tool); // the main window deletes it
    // Handing the frame its draw tool bar lets the test see whether each Open hides it.
    m_frame->m_pDrawToolBar = toolBar;
    toolBar->show();
    CPlovitanView* image = Open(MakeImage("kind.png", 300, 200, Qt::black));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetViewKind(), 0);
    EXPECT_EQ(image->m_bkColor, CColorRef(0x969696));
    // Fitted to its window.
    EXPECT_EQ(image->GetScrollSize(), ZoomedImageSize(QSize(300, 200), image->m_zoom));
    EXPECT_EQ(image->m_pEngine, &m_frame->m_cephEngine);
    EXPECT_EQ(image->m_pPatientPane, m_frame->m_pPatientPane);
    EXPECT_FALSE(toolBar->isVisible());
    // Shown again so that the second Open's hiding is observed on its own.
    toolBar->show();

    CPlovitanView* layers = Open(QString());
    ASSERT_NE(layers, nullptr);
    EXPECT_EQ(layers->GetViewKind(), 1);
    EXPECT_EQ(layers->m_bkColor, CColorRef(0xFAFAFA));
    // Nothing but the background and the red lines between the panes.
    const QImage out = Render(*layers);
    int background = 0, grid = 0;
    // Every pixel must be either the exact background or a red-dominant grey with equal green and
    // blue, as anti-aliased red lines give. For example, qRgb(255,120,120) counts because 255 >
    // 120 + 60.
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = out.pixel(x, y);
            if (p == 0xfffafafa)
                ++background;
            else if (qRed(p) > qGreen(p) + 60 && qGreen(p) == qBlue(p))
                ++grid;
        }
    EXPECT_GT(grid, 0);
    // The two counts adding up to the whole image proves nothing else was drawn.
    EXPECT_EQ(background + grid, out.width() * out.height());
    EXPECT_FALSE(toolBar->isVisible());

    ASSERT_EQ(m_frame->m_viewList.size(), 2u);
    m_frame->CloseAllViews();
    // Closing may only schedule the views' deletion, so deferred deletes are run before the list
    // is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(m_frame->m_viewList.empty());
}

// A tracing whose name matches an engine method takes that method's point count and point list. An
// unknown name keeps the previous points but resets the method and result names, the sample to
// "Default", the ruler length, the next point index, the accepted flag and the current tracing.
TEST_F(PlovitanViewTest, AttachPointSetTakesTheMethodWhenKnown) {
    CPlovitanView* view = Open(MakeImage("attach.png", 100, 100, Qt::black));
    ASSERT_NE(view, nullptr);
    ceph_method_def method;
    method.MethodName = QStringLiteral("Two Points");
    method.methPoint = {{6, 1}, {7, 3}};
    m_frame->m_cephEngine.m_methods.push_back(method);

    CurvedObjectInfo known;
    known.name = QStringLiteral("Two Points");
    known.rulerLength = 30;
    view->m_setting.NextPointIndex = 5;
    view->m_setting.MethodAccepted = 1;
    view->AttachPointSet(&known);
    EXPECT_EQ(view->m_setting.PointCount, 2);
    EXPECT_EQ(view->m_setting.methPoint, method.methPoint);

    CurvedObjectInfo unknown;
    unknown.name = QStringLiteral("No Such Method");
    unknown.rulerLength = 12.5;
    view->m_setting.NextPointIndex = 1;
    view->m_setting.SampleName = QStringLiteral("Asian");
    view->AttachPointSet(&unknown);
    const digital_draw_setting& s = view->m_setting;
    EXPECT_EQ(s.PointCount, 2);
    EXPECT_EQ(s.methPoint, method.methPoint);
    EXPECT_EQ(s.MethodName, QStringLiteral("No Such Method"));
    EXPECT_EQ(s.ResultMethodName, QStringLiteral("No Such Method"));
    EXPECT_EQ(s.SampleName, QStringLiteral("Default"));
    EXPECT_DOUBLE_EQ(s.RulerLength, 12.5);
    EXPECT_EQ(s.NextPointIndex, 0);
    EXPECT_EQ(s.MethodAccepted, 0);
    EXPECT_EQ(s.pCurrentTracing, &unknown);
    // Cleared because `unknown` lives on the stack and would dangle after the test.
    view->m_setting.pCurrentTracing = nullptr;
}

// FreePointSets empties the list and clears every pointer into the freed tracings: the current
// tracing, the progress's loaded tracing, the hover object and tracing, and the selection.
TEST_F(PlovitanViewTest, FreePointSetsLeavesNoPointerBehind) {
    CPlovitanView* view = Open(MakeImage("free.png", 100, 100, Qt::black));
    ASSERT_NE(view, nullptr);
    CPatientProcess progress;
    view->m_pProgress = &progress;
    auto* tracing = new CurvedObjectInfo;
    tracing->AddLandmark(CZevraPoint(5, 5), 6, QStringLiteral("S"), GroupSkull);
    auto* other = new CurvedObjectInfo;
    view->m_pointSets = {tracing, other};
    view->m_setting.pCurrentTracing = tracing;
    progress.LoadedTracing = tracing;
    view->m_pHoverObject = &tracing->objects.front();
    view->m_pHoverTracing = tracing;
    view->m_selectedObjects = {&tracing->objects.front()};

    view->FreePointSets(view->m_pointSets);
    EXPECT_TRUE(view->m_pointSets.empty());
    EXPECT_EQ(view->m_setting.pCurrentTracing, nullptr);
    EXPECT_EQ(progress.LoadedTracing, nullptr);
    EXPECT_EQ(view->m_pHoverObject, nullptr);
    EXPECT_EQ(view->m_pHoverTracing, nullptr);
    EXPECT_TRUE(view->m_selectedObjects.empty());

    // Another progress's tracing is not the view's to forget.
    CurvedObjectInfo kept;
    // This tracing is not in the list being freed, so the progress must keep pointing at it.
    progress.LoadedTracing = &kept;
    view->m_pointSets = {new CurvedObjectInfo};
    view->FreePointSets(view->m_pointSets);
    EXPECT_EQ(progress.LoadedTracing, &kept);
    // The progress is local, so the view must not keep it.
    view->m_pProgress = nullptr;
}

// Norms go only into tables named like the sample, and only into the norm cells 2 and 3. The
// measured value in cell 1 stays, and of two identical rows only the first takes the norm.
TEST_F(PlovitanViewTest, SampleNormsReachOnlyTheCurrentTracingsTables) {
    CPlovitanView* view = Open(MakeImage("norms.png", 100, 100, Qt::black));
    ASSERT_NE(view, nullptr);
    sample_result_format row;
    row.MeasureIdx = 3;
    row.cells = {QStringLiteral("SNA"), QString(), QStringLiteral("82.0"), QStringLiteral("3.5")};
    sample_result_desc sample;
    sample.Name = QStringLiteral("Default");
    sample.Rows = {row};
    // With no current tracing this call must be a harmless no-op.
    view->ApplySampleNorms({sample}); // no current tracing: nothing to do, nothing breaks

    CurvedObjectInfo tracing;
    ceph_method_result result;
    result.MethodName = QStringLiteral("Steiner");
    sample_result_desc table;
    table.Name = QStringLiteral("Default");
    sample_result_format first = row;
    first.cells = {QStringLiteral("SNA"), QStringLiteral("80.1"), QStringLiteral("0"), QStringLiteral("0")};
    table.Rows = {first, first};
    result.Tables = {table};
    tracing.results = {result};
    view->m_setting.pCurrentTracing = &tracing;

    sample_result_desc otherSample = sample;
    otherSample.Name = QStringLiteral("Nordic");
    // "Nordic" matches no table name, so nothing changes.
    view->ApplySampleNorms({otherSample});
    EXPECT_EQ(tracing.results[0].Tables[0].Rows[0].cells[2], QStringLiteral("0"));

    view->ApplySampleNorms({sample});
    const auto& rows = tracing.results[0].Tables[0].Rows;
    EXPECT_EQ(rows[0].cells[2], QStringLiteral("82.0"));
    EXPECT_EQ(rows[0].cells[3], QStringLiteral("3.5"));
    EXPECT_EQ(rows[0].cells[1], QStringLiteral("80.1"));
    EXPECT_EQ(rows[1].cells[2], QStringLiteral("0"));
    view->m_setting.pCurrentTracing = nullptr;
}

// Slots 0 to 9 come preloaded; 10 and above start empty. SetCursorSlot loads only into 0 to 254
// and only for a known id: 255, -1, 256 and id 9999 all fail.
TEST_F(PlovitanViewTest, CursorSlots) {
    CPlovitanView* view = Open(MakeImage("cursor.png", 100, 100, Qt::black));
    ASSERT_NE(view, nullptr);
    for (int slot = 0; slot <= 9; ++slot)
        EXPECT_NE(view->CursorInSlot(slot), nullptr) << slot;
    EXPECT_EQ(view->CursorInSlot(0)->shape(), Qt::CrossCursor);
    EXPECT_EQ(view->CursorInSlot(1)->shape(), Qt::ArrowCursor);
    EXPECT_EQ(view->CursorInSlot(10), nullptr);
    EXPECT_EQ(view->CursorInSlot(255), nullptr);

    struct Case {
        int slot;
        int id;
        bool loaded;
    } cases[] = {{3, 0, false},     {255, 450, false}, {12, 450, true},
                 {12, 9999, false}, {-1, 450, false},  {256, 450, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(view->SetCursorSlot(c.slot, c.id), c.loaded) << c.slot << " " << c.id;
        // Slots outside 0 to 255 cannot be queried, so only in-range slots are checked.
        if (c.slot >= 0 && c.slot <= 255) {
            EXPECT_EQ(view->CursorInSlot(c.slot) != nullptr, c.loaded) << c.slot << " " << c.id;
        }
    }

    QCursor chosen;
    // (196, 200) falls on axis handle 1, which selects cursor slot 9. A miss at (100, 100) resets
    // the current slot to 255.
    EXPECT_TRUE(view->HitTestAxis(&chosen, QPoint(196, 200)));
    EXPECT_EQ(view->m_currentCursorSlot, 9);
    EXPECT_EQ(view->m_draggedAxisHandle, 1);
    EXPECT_EQ(chosen.shape(), view->CursorInSlot(9)->shape());
    EXPECT_FALSE(view->HitTestAxis(&chosen, QPoint(100, 100)));
    EXPECT_EQ(view->m_currentCursorSlot, 255);
}

// A modified view appends " *" to its caption exactly once: an existing " *" is not doubled, and
// an unmodified caption stays as given.
TEST_F(PlovitanViewTest, ModifiedViewMarksItsCaptionOnce) {
    struct Case {
        const char* title;
        bool modified;
        const char* after;
    } cases[] = {{"Initial", true, "Initial *"}, {"Initial *", true, "Initial *"}, {"Final", false, "Final"}};
    for (const Case& c : cases) {
        CPlovitanView* view = Open(MakeImage("caption.png", 50, 50, Qt::black), QString::fromUtf8(c.title));
        ASSERT_NE(view, nullptr);
        view->SetModified(c.modified);
        // The caption is checked after a render, which is when the mark appears.
        Render(*view);
        EXPECT_EQ(view->GetFrameCaption(), QString::fromUtf8(c.after));
    }
}

// Rendering the layer view must neither save through the pane nor clear the modified flags of the
// image view or its progress.
TEST_F(PlovitanViewTest, ImagelessViewDrawingSavesNothing) {
    // An image view's unsaved edits reach the superimposition through Save and Save All only.
    CPlovitanView* edited = Open(MakeImage("edited.png", 60, 60, Qt::black));
    CPlovitanView* layers = Open(QString());
    ASSERT_TRUE(edited && layers);
    ASSERT_NE(m_pane, nullptr);
    CPatientProcess editedProgress;
    editedProgress.SetModified();
    edited->m_pProgress = &editedProgress;
    edited->SetModified(true);

    Render(*layers);
    EXPECT_TRUE(m_pane->saved.empty());
    EXPECT_TRUE(editedProgress.IsModified());
    EXPECT_TRUE(edited->IsModified());
    // Cleared because the progress is local.
    edited->m_pProgress = nullptr;
}

TEST_F(PlovitanViewTest, PointFileShowsItsTracing) {
    // The point file sets the rotation, save time, measure mode, tooth fill and colour, and
    // appends the method name to the caption. Its points are divided by the file's scale of 1.5.
    CPlovitanView* view = Open(MakeImage("pt.png", 600, 500, Qt::black), QStringLiteral("Initial"));
    ASSERT_NE(view, nullptr);
    CPatientProcess progress;
    progress.ProcessIndex = 4;
    view->m_pProgress = &progress;
    view->m_progressIndex = 4;
    view->m_zoom = 1.0; // the file's points at the image's own size
    view->ApplyZoomScale();
    ASSERT_EQ(progress.LoadPointFile(view->m_pointSets, FixturePath("pt_v4_full.pt"), view), 1);
    ASSERT_EQ(view->m_pointSets.size(), 1u);
    CurvedObjectInfo* tracing = view->m_pointSets.front();
    EXPECT_EQ(view->m_setting.pCurrentTracing, tracing);
    // The loaded tracing becomes the view's current tracing, not the progress's.
    EXPECT_EQ(progress.LoadedTracing, nullptr);
    const PointFileViewRecord record = view->GetViewRecord();
    EXPECT_EQ(record.rotationMode, 2);
    EXPECT_DOUBLE_EQ(record.rotationAngle, 30.0);
    EXPECT_EQ(record.saveTime, 1546300800);
    EXPECT_EQ(record.measureMode, 2);
    EXPECT_EQ(view->m_toothFillMode, 1);
    EXPECT_EQ(view->m_lineToothColor, CColorRef(0x0066FF));
    EXPECT_EQ(view->GetFrameCaption(), QStringLiteral("Initial-(测试分析法)"));
    // Written at scale 1.5, shown at zoom 1.
    const AnchorPoint* sella = tracing->FindPointByIndex(6, 2);
    ASSERT_NE(sella, nullptr);
    // 100 / 1.5 ≈ 66.67 and 120 / 1.5 = 80, so the marker box (63, 77, 8, 8) used below, spanning
    // 63–70 by 77–84, holds Sella.
    EXPECT_NEAR(sella->pt.x, 100 / 1.5, 1e-6);
    EXPECT_NEAR(sella->pt.y, 120 / 1.5, 1e-6);

    // The X-ray turned by the file's angle must not hide the tracing: draw it unturned here.
    view->m_rotationMode = 0;
    // CColorRef reads as 0xBBGGRR while QRgb is 0xAARRGGBB, hence the byte swap: 0x123456 becomes
    // 0xff563412.
    const QRgb line = 0xffff6600;   // slot 3, 0x0066FF
    const QRgb marker = 0xffff0000; // slot 0, 0x0000FF
    const QRgb handle = 0xff563412; // slot 2, 0x123456
    const QImage simple = Render(*view);
    // Simple mode: only the contours of both modes, with their markers.
    EXPECT_EQ(CountColour(simple, line), 0);
    EXPECT_GT(CountColour(simple, marker, QRect(63, 77, 8, 8)), 4);
    EXPECT_GT(CountColour(simple, handle, QRect(37, 37, 8, 8)), 20);
    EXPECT_GT(CountColour(simple, handle, QRect(224, 37, 8, 8)), 20);

    // In full mode the tracing lines appear, and the simple mode's Sella marker and handles
    // disappear.
    view->SetMeasureMode(1);
    const QImage full = Render(*view);
    EXPECT_GT(CountColour(full, line), 200);
    EXPECT_EQ(CountColour(full, marker, QRect(63, 77, 8, 8)), 0);
    EXPECT_EQ(CountColour(full, handle), 0);
}

// Each case sets the mode, edit flag, shown groups, contour and assistant switches, then checks
// five regions. Groups 8 instead of 15 drop the soft-tissue group, and blue must never appear.
TEST_F(PlovitanViewDrawTest, FiltersAndMarkersByMode) {
    const QRgb white = 0xffffffff, red = 0xffff0000, green = 0xff00ff00, blue = 0xff0000ff;
    const QRect lineArea(120, 18, 40, 5), driven(98, 18, 5, 5), anchorDriven(58, 18, 5, 5);
    const QRect sella(37, 97, 6, 6), nasion(157, 97, 6, 6);
    struct Case {
        const char* what;
        int mode;
        int edit;
        int groups;
        int contours;
        int assistant;
        bool line, curveMarkers, sellaMarker, nasionMarker, drivenMarker;
    } cases[] = {
        {"full, not editing", 1, 0, 15, 1, 1, true, false, false, false, false},
        {"full, editing", 1, 1, 15, 1, 1, true, true, true, true, true},
        {"simple", 2, 0, 15, 1, 1, false, false, true, false, false},
        {"soft tissue hidden", 1, 1, 8, 1, 1, false, false, true, true, false},
        {"contours hidden", 1, 1, 15, 0, 1, false, true, true, true, true},
        {"assistant points hidden", 1, 1, 15, 1, 0, true, true, true, true, false},
    };
    for (const Case& c : cases) {
        m_view->m_setting.MeasureMode = c.mode;
        m_view->m_editMode = c.edit;
        m_view->m_shownGroups = c.groups;
        m_view->m_showContours = c.contours;
        m_view->m_showAssistantPoints = c.assistant;
        const QImage out = Render(*m_view);
        EXPECT_EQ(CountColour(out, white, lineArea) > 20, c.line) << c.what;
        EXPECT_EQ(CountColour(out, red, sella) > 4, c.sellaMarker) << c.what;
        EXPECT_EQ(CountColour(out, red, nasion) > 4, c.nasionMarker) << c.what;
        EXPECT_EQ(CountColour(out, green, driven) > 4, c.drivenMarker) << c.what;
        // A driven point among the anchors is a marker of slot 0 and never hidden as assistant.
        EXPECT_EQ(CountColour(out, red, anchorDriven) > 4, c.curveMarkers) << c.what;
        EXPECT_EQ(CountColour(out, blue), 0) << c.what;
    }

    // With tracing lines off, the whole render stays black even while editing in full mode.
    m_view->m_showTracingLines = 0;
    m_view->m_editMode = 1;
    m_view->m_setting.MeasureMode = 1;
    const QImage none = Render(*m_view);
    EXPECT_EQ(CountColour(none, 0xff000000), none.width() * none.height());
}

// After scrolling to the far corner, client (0, 0) maps to the image size minus the client size.
// For example, a 400×300 client gives (200, 100).
TEST_F(PlovitanViewDrawTest, BackgroundCoversTheScrolledImageArea) {
    // A picture with transparent pixels leaves the background to be seen through it.
    auto image = std::make_unique<QImage>(600, 400, QImage::Format_ARGB32);
    image->fill(Qt::transparent);
    m_document.m_pImage = std::move(image);
    m_view->FreePointSets(m_view->m_pointSets);
    m_view->OnUpdate();
    QCoreApplication::processEvents();
    const QSize client = m_view->viewport()->size();
    m_view->horizontalScrollBar()->setValue(m_view->horizontalScrollBar()->maximum());
    m_view->verticalScrollBar()->setValue(m_view->verticalScrollBar()->maximum());
    ASSERT_EQ(m_view->ClientToLogical(QPoint(0, 0)), QPoint(600 - client.width(), 400 - client.height()));
    const QImage out = Render(*m_view);
    // Every client pixel shows the grey background through the transparent image.
    EXPECT_EQ(CountColour(out, kGrey), client.width() * client.height());
    // The window's own paint shows the same.
    const QImage shown = m_view->viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(shown.pixel(client.width() - 1, client.height() - 1), kGrey);
}

// A merge prompt whose tip would cross the right edge moves the stored mouse point 32 pixels in
// from the edge, e.g. width 400 takes x 395 to 368. The yellowish prompt text then stays within
// the rightmost 16 columns.
TEST_F(PlovitanViewDrawTest, CursorTipKeepsClearOfTheRightEdge) {
    const int width = m_view->viewport()->width();
    m_view->m_mergeCommand = 2;
    m_view->m_mergePrompt = QStringLiteral("WWWW");
    m_view->m_lastMousePoint = QPoint(width - 5, 60);
    const QImage out = Render(*m_view);
    EXPECT_EQ(m_view->m_lastMousePoint, QPoint(width - 32, 60));
    const QRgb text = 0xffffff32;
    EXPECT_GT(CountColour(out, text, QRect(width - 16, 50, 16, 30)), 0);
    EXPECT_EQ(CountColour(out, text, QRect(0, 0, width - 16, 150)), 0);
}

// Axis and rotation markers are drawn only in edit mode with a tracing, and they vanish once the
// point sets are freed.
TEST_F(PlovitanViewDrawTest, AxisAndRotationMarkersOnlyWithATracingInEditMode) {
    m_view->m_axisShown = true;
    m_view->m_rotationMode = 2;
    m_tracing->AddLandmark(CZevraPoint(150, 60), 13, QStringLiteral("Sn"), GroupSoftTissue);
    const QImage notEditing = Render(*m_view);
    m_view->m_editMode = 1;
    const QImage editing = Render(*m_view);
    m_view->FreePointSets(m_view->m_pointSets);
    const QImage withoutTracing = Render(*m_view);

    auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) < 40 && std::abs(qGreen(a) - qGreen(b)) < 40 &&
               std::abs(qBlue(a) - qBlue(b)) < 40;
    };
    // On black, the half-transparent markers show as darker shades of their colours.
    const QRgb onBlack = qRgb(200 * 225 / 255, 180 * 225 / 255, 0);
    // The vertical axis line at x 10, below the handles.
    auto axisPixels = [&](const QImage& image) {
        int n = 0;
        // Rows 110–149 of column 10 lie on the vertical axis line, below the handles.
        for (int y = 110; y < 150; ++y)
            n += near(image.pixel(10, y), onBlack);
        return n;
    };
    EXPECT_EQ(axisPixels(notEditing), 0);
    EXPECT_GT(axisPixels(editing), 10);
    EXPECT_EQ(axisPixels(withoutTracing), 0);
    // Full yellow at alpha 225 on black gives 225 in red and green.
    const QRgb yellow = qRgb(225, 225, 0);
    EXPECT_TRUE(near(editing.pixel(100, 75), yellow)); // the image centre
    EXPECT_TRUE(near(editing.pixel(150, 60), yellow)); // Subnasale
    EXPECT_FALSE(near(notEditing.pixel(100, 75), yellow));
    EXPECT_FALSE(near(withoutTracing.pixel(100, 75), yellow));
}

// DrawTransformHandles draws nothing with only a translation handle. Adding a rotation handle
// brings both red markers.
TEST_F(PlovitanViewDrawTest, TransformHandlesNeedBothHandles) {
    const QRgb red = 0xffff0000;
    for (bool withRotation : {false, true}) {
        CurvedObjectInfo tracing;
        tracing.AddLandmark(CZevraPoint(50, 50), 70, QStringLiteral("T"), GroupSkull);
        tracing.objects.back().landmarks[0].type = PointTranslation;
        if (withRotation) {
            tracing.AddLandmark(CZevraPoint(150, 50), 71, QStringLiteral("R"), GroupSkull);
            tracing.objects.back().landmarks[0].type = PointRotation;
        }
        QImage out(200, 100, QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::black);
        QPainter g(&out);
        m_view->DrawTransformHandles(g, tracing);
        g.end();
        EXPECT_EQ(CountColour(out, red, QRect(48, 48, 5, 5)) > 4, withRotation);
        EXPECT_EQ(CountColour(out, red, QRect(148, 48, 5, 5)) > 4, withRotation);
    }
}

// One row puts a red line through the middle at y 50, while two rows put it at y 20. Ricketts 5
// adds blue lines, seen at (20, 150).
TEST_F(PlovitanViewDrawTest, PaneGridByRowCount) {
    const QRgb red = 0xffff0000, blue = 0xff0000ff;
    struct Case {
        int rows;
        bool ricketts5;
        QPoint onRed;
        bool blueLines;
    } cases[] = {{1, false, {100, 50}, false}, {2, false, {100, 20}, false}, {1, true, {100, 50}, true}};
    for (const Case& c : cases) {
        m_view->m_paneRows = c.rows;
        m_view->m_ricketts5 = c.ricketts5;
        // The image is 201 pixels high so that the bottom line at y 200 (200 / 1 rows) falls
        // inside it.
        QImage out(201, 201, QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::black);
        QPainter g(&out);
        m_view->DrawPaneGrid(g, QRect(0, 0, 200, 200));
        g.end();
        EXPECT_EQ(out.pixel(c.onRed), red) << c.rows;
        if (!c.ricketts5) { // the row's bottom line, which the blue frame covers otherwise
            EXPECT_EQ(out.pixel(100, 200 / c.rows), red) << c.rows;
        }
        EXPECT_EQ(out.pixel(20, 150) == blue, c.blueLines) << c.rows;
    }
}
