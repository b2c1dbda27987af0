// The digitizing view's mouse: a click places the selected landmark through its handler, points
// of the tracing are dragged, Escape ends a drag, and clicks outside edit mode change nothing.
#include "DigitizeViewFixture.h"
#include "ViewTestSupport.h"

#include "core/app/PlovitanApp.h"
#include "core/tracing/Geometry.h"
#include "core/view/DigitizeLists.h"
#include "core/view/ViewGeometry.h"
#include "gui/view/DigitalDrawDlg.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

#include <algorithm>

namespace {

// Adds only a landmark lookup to the digitizing fixture. Start, Window, Click, Move, Press and
// Release all come from the base.
class PlovitanViewMouseTest : public CDigitizeViewTest {
protected:
    // Where the landmark of the key sits in the view's tracing, when it is there.
    std::optional<CZevraPoint> Position(CPlovitanView* view, const QString& key) {
        // Looks up in full mode. Returns nullopt when the landmark is not yet in the tracing, so
        // tests can check that a click placed nothing.
        const AnchorPoint* point = view->m_setting.pCurrentTracing->FindPointByName(key, kFullMode);
        if (!point)
            return std::nullopt;
        return point->pt;
    }
};

// At zoom 1 the click places the selected first landmark, ticks it, selects the second and marks
// both the view and the progress as modified. The status panes show device and logical points and
// the zoom.
TEST_F(PlovitanViewMouseTest, ClickPlacesTheSelectedLandmarkAndSelectsTheNext) {
    CPlovitanView* view = Start();
    ASSERT_NE(view, nullptr);
    CDigitalDrawDlg* dlg = Window(view);
    const QStringList keys = dlg->ItemKeys();
    ASSERT_GE(keys.size(), 3);
    ASSERT_EQ(dlg->SelectedItem(), 0);

    Click(view, QPoint(100, 80));
    EXPECT_EQ(Position(view, keys[0]), CZevraPoint(100, 80));
    EXPECT_TRUE(dlg->IsItemChecked(0));
    EXPECT_FALSE(dlg->IsItemChecked(1));
    EXPECT_EQ(dlg->SelectedItem(), 1);
    EXPECT_TRUE(view->IsModified());
    EXPECT_TRUE(m_progress.IsModified());
    EXPECT_TRUE(Recorder().Messages().isEmpty());
    EXPECT_EQ(m_frame->GetPaneText(2), QStringLiteral("Device Point: X-100,Y-80, Logic Point: X-100,Y-80"));
    EXPECT_EQ(m_frame->GetPaneText(3), QStringLiteral("Zoom Scale: 100%"));

    // At another zoom, scrolled: the landmark lands at the view point under the cursor.
    view->m_zoom = 4;
    view->SetScrollSizes(ZoomedImageSize(QSize(400, 300), view->m_zoom));
    view->horizontalScrollBar()->setValue(40);
    view->verticalScrollBar()->setValue(30);
    ASSERT_EQ(view->ClientToLogical(QPoint(0, 0)), QPoint(40, 30));
    Click(view, QPoint(200, 150));
    EXPECT_EQ(Position(view, keys[1]), CZevraPoint(240, 180));
    EXPECT_DOUBLE_EQ(view->m_setting.Zoom, 4.0);
    EXPECT_TRUE(dlg->IsItemChecked(1));
    EXPECT_EQ(dlg->SelectedItem(), 2);
    EXPECT_EQ(m_frame->GetPaneText(2), QStringLiteral("Device Point: X-200,Y-150, Logic Point: X-240,Y-180"));
    EXPECT_EQ(m_frame->GetPaneText(3), QStringLiteral("Zoom Scale: 400%"));

    // With the last view closed, the panes that spoke of it are empty.
    view->SetModified(false);
    m_progress.ClearModified();
    m_frame->CloseAllViews();
    Flush();
    EXPECT_TRUE(m_frame->m_viewList.empty());
    EXPECT_EQ(m_frame->GetPaneText(2), QString());
    EXPECT_EQ(m_frame->GetPaneText(3), QString());
}

// Once a landmark is placed, a press within a pixel of it drags it. The final position is taken
// from the release, (161, 121), not the last move (151, 111). Ending the drag places no new
// landmark.
TEST_F(PlovitanViewMouseTest, DraggingALandmarkMovesItWithoutPlacingAnother) {
    CPlovitanView* view = Start();
    ASSERT_NE(view, nullptr);
    CDigitalDrawDlg* dlg = Window(view);
    const QString first = dlg->ItemKeys()[0];
    Click(view, QPoint(100, 80));
    // Flags are cleared after the placing click, so the checks below show that the drag alone set
    // them.
    view->SetModified(false);
    m_progress.ClearModified();

    // The move first makes the landmark the hover object. The press that follows starts a point
    // drag only because of that hover.
    Move(view, QPoint(101, 81));
    ASSERT_NE(view->m_pHoverObject, nullptr);
    Press(view, QPoint(101, 81));
    EXPECT_EQ(view->m_dragKind, CPlovitanView::DragPoints);
    Move(view, QPoint(120, 90), Qt::LeftButton);
    EXPECT_EQ(Position(view, first), CZevraPoint(120, 90));
    Move(view, QPoint(151, 111), Qt::LeftButton);
    Release(view, QPoint(161, 121));
    EXPECT_EQ(Position(view, first), CZevraPoint(161, 121));
    EXPECT_EQ(view->m_dragKind, CPlovitanView::DragNone);
    EXPECT_TRUE(view->IsModified());
    EXPECT_TRUE(m_progress.IsModified());
    // The release ended the drag: the next landmark is still pending.
    EXPECT_FALSE(dlg->IsItemChecked(1));
    EXPECT_EQ(dlg->SelectedItem(), 1);
}

// The landmark label under the mouse belongs to editing: once the landmark window is closed it does
// not stay on the picture.
TEST_F(PlovitanViewMouseTest, NoHoverLabelStaysAfterEditingEnds) {
    CPlovitanView* view = Start();
    ASSERT_NE(view, nullptr);
    Click(view, QPoint(100, 80));
    Move(view, QPoint(101, 81));
    ASSERT_NE(view->m_pHoverObject, nullptr);
    // Closing the landmark window ends edit mode. The hover object is checked after a repaint.
    Window(view)->OnEditFinished();
    Flush();
    EXPECT_EQ(view->m_editMode, 0);
    view->viewport()->repaint();
    EXPECT_EQ(view->m_pHoverObject, nullptr);
}

// Texts beside the cursor go with it when it leaves the picture (for the landmark window's button).
TEST_F(PlovitanViewMouseTest, NoCursorTextStaysWhenTheMouseLeavesThePicture) {
    CPlovitanView* view = Start();
    ASSERT_NE(view, nullptr);
    // Counts pixels in the yellowish colour drawn for the hover label and the next-landmark
    // prompt.
    const auto tipPixels = [view] { return CountColour(Render(*view), qRgb(255, 255, 50)); };
    Click(view, QPoint(100, 80));
    struct Case {
        const char* what;
        QPoint at; // on the landmark just placed: its label; elsewhere: the next landmark's prompt
    };
    // One position sits on the landmark just placed and one far from it. Both draw cursor text,
    // and a Leave event on the viewport removes both the hover and all text.
    for (const Case& c : {Case{"hover label", QPoint(101, 81)}, Case{"next landmark", QPoint(250, 200)}}) {
        Move(view, c.at);
        EXPECT_EQ(view->m_pHoverObject != nullptr, c.at == QPoint(101, 81)) << c.what;
        EXPECT_GT(tipPixels(), 0) << c.what;
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(view->viewport(), &leave);
        EXPECT_EQ(view->m_pHoverObject, nullptr) << c.what;
        EXPECT_EQ(tipPixels(), 0) << c.what;
    }
    // Back over the picture, the label shows again.
    Move(view, QPoint(101, 81));
    EXPECT_GT(tipPixels(), 0);
}

// Escape mid-drag leaves the point at the last move, (130, 95). Later moves with the button down,
// and the release, neither move it nor place the second landmark. The next plain click places that
// landmark.
TEST_F(PlovitanViewMouseTest, EscapeEndsADragWhereTheLastMoveLeftIt) {
    CPlovitanView* view = Start();
    ASSERT_NE(view, nullptr);
    CDigitalDrawDlg* dlg = Window(view);
    const QString first = dlg->ItemKeys()[0];
    Click(view, QPoint(100, 80));

    Move(view, QPoint(100, 80));
    Press(view, QPoint(100, 80));
    Move(view, QPoint(130, 95), Qt::LeftButton);
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_EQ(view->m_dragKind, CPlovitanView::DragNone);
    // Later moves and the release neither drag the point nor place the pending landmark.
    Move(view, QPoint(200, 150), Qt::LeftButton);
    Release(view, QPoint(200, 150));
    EXPECT_EQ(Position(view, first), CZevraPoint(130, 95));
    EXPECT_FALSE(dlg->IsItemChecked(1));
    EXPECT_FALSE(Position(view, dlg->ItemKeys()[1]).has_value());

    // The next click places as before.
    Click(view, QPoint(250, 200));
    EXPECT_EQ(Position(view, dlg->ItemKeys()[1]), CZevraPoint(250, 200));
}

// A focus-out with the button still down ends the drag like Escape. The point keeps the last
// move's (110, 90), and the later release does nothing.
TEST_F(PlovitanViewMouseTest, LosingFocusEndsADrag) {
    CPlovitanView* view = Start();
    ASSERT_NE(view, nullptr);
    CDigitalDrawDlg* dlg = Window(view);
    const QString first = dlg->ItemKeys()[0];
    Click(view, QPoint(100, 80));

    Move(view, QPoint(100, 80));
    Press(view, QPoint(100, 80));
    Move(view, QPoint(110, 90), Qt::LeftButton);
    QFocusEvent lost(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(view, &lost);
    EXPECT_EQ(view->m_dragKind, CPlovitanView::DragNone);
    Release(view, QPoint(200, 150));
    EXPECT_EQ(Position(view, first), CZevraPoint(110, 90));
    EXPECT_FALSE(dlg->IsItemChecked(1));
}

TEST_F(PlovitanViewMouseTest, ClickAfterTheLastLandmarkPlacesNothing) {
    CPlovitanView* view = OpenView();
    ASSERT_NE(view, nullptr);
    PrepareRecord(view, QStringLiteral("Tweed"), kFullMode);
    // Every Tweed landmark is placed before digitizing begins, so the selection starts on the last
    // item, already ticked.
    Place(view, MethodKeys(QStringLiteral("Tweed"), kFullMode), kFullMode);
    ASSERT_TRUE(view->CreateOperationWindow(m_frame.get()));
    view->BeginDigitizing();
    CDigitalDrawDlg* dlg = Window(view);
    const int last = static_cast<int>(dlg->ItemKeys().size()) - 1;
    ASSERT_EQ(dlg->SelectedItem(), last);
    ASSERT_TRUE(dlg->IsItemChecked(last));
    const size_t contours = view->m_setting.pCurrentTracing->objects.size();

    // With nothing left to place, the click adds no object, shows no message and leaves the view
    // unmodified.
    Click(view, QPoint(20, 280));
    EXPECT_EQ(view->m_setting.pCurrentTracing->objects.size(), contours);
    EXPECT_TRUE(Recorder().Messages().isEmpty());
    EXPECT_FALSE(view->IsModified());
}

TEST_F(PlovitanViewMouseTest, ClicksOutsideEditModeChangeNothing) {
    struct state_case {
        const char* name;
        int editMode;
        int handMode;
        int measureDisplay;
    };
    // One case with edit mode off, and one in edit mode with the hand tool on. In neither may a
    // click place, select, modify or leave the view panning.
    const state_case cases[] = {
        {"edit mode off", 0, 0, 0},
        {"hand mode", 1, 1, 0},
    };
    for (const state_case& c : cases) {
        SCOPED_TRACE(c.name);
        CPlovitanView* view = Start();
        ASSERT_NE(view, nullptr);
        CDigitalDrawDlg* dlg = Window(view);
        view->m_editMode = c.editMode;
        view->m_handMode = c.handMode;
        view->m_measureDisplay = c.measureDisplay;
        m_progress.ClearModified();
        const size_t contours = view->m_setting.pCurrentTracing->objects.size();
        Click(view, QPoint(100, 80));
        EXPECT_EQ(view->m_setting.pCurrentTracing->objects.size(), contours);
        EXPECT_FALSE(dlg->IsItemChecked(0));
        EXPECT_EQ(dlg->SelectedItem(), 0);
        EXPECT_FALSE(view->IsModified());
        EXPECT_FALSE(m_progress.IsModified());
        EXPECT_EQ(view->m_panning, 0);
        EXPECT_TRUE(Recorder().Messages().isEmpty());
    }
}

TEST_F(PlovitanViewMouseTest, RightClickDeletesADrivenPointAfterOneQuestion) {
    // Uses the Tweed method. Points[7] of the sella curve serves as the driven point under test.
    CPlovitanView* view = Start(QStringLiteral("Tweed"), true);
    ASSERT_NE(view, nullptr);
    Click(view, QPoint(100, 80));
    CurvedObject* curve = SellaCurve(view);
    ASSERT_NE(curve, nullptr);
    const size_t before = curve->points.size();
    const QPoint driven = CZevraPoint(curve->points[7].pt).ToPoint();
    view->SetModified(false);

    // Hidden driven points are not taken: no question, nothing deleted.
    view->m_showAssistantPoints = 0;
    Move(view, driven);
    EXPECT_EQ(view->viewport()->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier, driven);
    EXPECT_TRUE(Recorder().Questions().isEmpty());

    view->m_showAssistantPoints = 1;
    Move(view, driven);
    EXPECT_EQ(view->viewport()->cursor().shape(), Qt::SizeAllCursor);
    // Each answer is queued before the click that asks the question. A no keeps the point and the
    // unmodified state. A yes removes exactly one point and marks the view modified.
    Recorder().QueueAnswer(false);
    QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier, driven);
    EXPECT_EQ(Recorder().Questions(), QStringList{QStringLiteral("Delete this assistant point?")});
    EXPECT_EQ(curve->points.size(), before);
    EXPECT_FALSE(view->IsModified());

    Recorder().Clear();
    Recorder().QueueAnswer(true);
    QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier, driven);
    EXPECT_EQ(Recorder().Questions(), QStringList{QStringLiteral("Delete this assistant point?")});
    EXPECT_EQ(curve->points.size(), before - 1);
    EXPECT_TRUE(view->IsModified());
}

TEST_F(PlovitanViewMouseTest, AddPointModeInsertsADrivenPointOnTheCurve) {
    CPlovitanView* view = Start(QStringLiteral("Tweed"), true);
    ASSERT_NE(view, nullptr);
    CDigitalDrawDlg* dlg = Window(view);
    Click(view, QPoint(100, 80));
    const int next = dlg->SelectedItem();
    CurvedObject* curve = SellaCurve(view);
    ASSERT_NE(curve, nullptr);
    // A place on the outline at least 6 pixels from every point of the curve.
    QPoint onCurve;
    // Walks from 30 % to 70 % of the curve's path in steps of 1 %. It takes the first spot more
    // than 6 pixels from every curve point, so the click hits the outline and not an existing
    // point.
    for (double t = 0.3; t < 0.7 && onCurve.isNull(); t += 0.01) {
        const QPoint q = curve->path.pointAtPercent(t).toPoint();
        if (std::all_of(curve->points.begin(), curve->points.end(),
                        [&](const AnchorPoint& a) { return Distance(a.pt, CZevraPoint(q)) > 6; }))
            onCurve = q;
    }
    ASSERT_FALSE(onCurve.isNull());
    const size_t before = curve->points.size();
    view->SetModified(false);
    m_progress.ClearModified();

    // In add-point mode the click inserts one curve point and marks the view modified, but not the
    // progress. It places no landmark.
    view->m_addPointMode = 1;
    Click(view, onCurve);
    EXPECT_EQ(curve->points.size(), before + 1);
    EXPECT_TRUE(view->IsModified());
    EXPECT_FALSE(m_progress.IsModified());
    // The click inserted; it placed no landmark.
    EXPECT_FALSE(dlg->IsItemChecked(next));
}

TEST_F(PlovitanViewMouseTest, HandModePansAndTheAxisIsDragged) {
    CPlovitanView* view = Start();
    ASSERT_NE(view, nullptr);
    CDigitalDrawDlg* dlg = Window(view);
    // Zoom 4 makes the picture larger than the viewport, so there is room to scroll.
    view->m_zoom = 4;
    view->SetScrollSizes(ZoomedImageSize(QSize(400, 300), view->m_zoom));

    view->m_handMode = 1;
    Move(view, QPoint(200, 200));
    EXPECT_EQ(view->viewport()->cursor().shape(), Qt::OpenHandCursor);
    Press(view, QPoint(200, 200));
    EXPECT_EQ(view->m_panning, 1);
    // A hand drag by (-50, -30) scrolls the other way, moving the view origin from (0, 0) to (50,
    // 30).
    Move(view, QPoint(150, 170), Qt::LeftButton);
    EXPECT_EQ(view->ClientToLogical(QPoint(0, 0)), QPoint(50, 30));
    Release(view, QPoint(150, 170));
    EXPECT_EQ(view->m_panning, 0);
    view->m_handMode = 0;
    view->horizontalScrollBar()->setValue(0);
    view->verticalScrollBar()->setValue(0);

    view->m_axisShown = true;
    // Over the axis the cursor slot is 7, and a press starts an axis drag. The axis ends at the
    // release's x of 70, not the last move's 60, and the tracing is not modified.
    Move(view, QPoint(view->m_axisX, 150));
    EXPECT_EQ(view->m_currentCursorSlot, 7);
    Press(view, QPoint(view->m_axisX, 150));
    EXPECT_EQ(view->m_dragKind, CPlovitanView::DragAxis);
    Move(view, QPoint(60, 155), Qt::LeftButton);
    Release(view, QPoint(70, 155));
    EXPECT_EQ(view->m_axisX, 70);
    EXPECT_FALSE(dlg->IsItemChecked(0));
    EXPECT_FALSE(view->IsModified());
}

// In free rotation the press-to-release angle turns both image and tracing, and no landmark is
// placed.
TEST_F(PlovitanViewMouseTest, FreeRotationTurnsImageAndTracingAndPlacesNothing) {
    CPlovitanView* view = Start();
    ASSERT_NE(view, nullptr);
    CDigitalDrawDlg* dlg = Window(view);
    Click(view, QPoint(300, 150));
    const QString first = dlg->ItemKeys()[0];
    view->m_rotationMode = 2;
    view->m_zoomWhileRotating = false;
    // The repaint lays out m_imageRect, whose centre (200, 150) is the pivot.
    view->repaint(); // lays the image out
    const CZevraPoint centre(view->m_imageRect.width() / 2, view->m_imageRect.height() / 2);
    ASSERT_EQ(centre, CZevraPoint(200, 150));

    Move(view, QPoint(260, 150));
    EXPECT_EQ(view->m_pHoverObject, nullptr);
    Press(view, QPoint(260, 150));
    EXPECT_EQ(view->m_dragKind, CPlovitanView::DragRotation);
    // The press lies 60 right of the centre and the release 60 above it, giving 270. The landmark
    // at (300, 150) is offset (100, 0) from the centre and turns to (0, -100), which is (200, 50).
    Release(view, QPoint(200, 90));
    // A quarter turn against the clock on the screen.
    EXPECT_NEAR(view->m_rotationAngle, 270, 1e-9);
    const CZevraPoint turned = *Position(view, first);
    EXPECT_NEAR(turned.x, 200, 1e-6);
    EXPECT_NEAR(turned.y, 50, 1e-6);
    EXPECT_FALSE(dlg->IsItemChecked(1));
    EXPECT_TRUE(view->IsModified());
}

// A landmark at (150, 120) that drags the tracing along: pressing it starts a drag of points.
CurvedObject& AddTranslationHandle(CPlovitanView* view) {
    CurvedObjectInfo* tracing = view->m_setting.pCurrentTracing;
    // The new landmark becomes the tracing's last object. Marking its landmark as PointTranslation
    // makes pressing it drag points instead of placing a landmark.
    tracing->AddLandmark(CZevraPoint(150, 120), 3, QStringLiteral("Centre"), GroupAll);
    CurvedObject& handle = tracing->objects.back();
    handle.landmarks[0].type = PointTranslation;
    return handle;
}

TEST_F(PlovitanViewMouseTest, HandlesAreRefusedAfterPlaneAlignment) {
    CPlovitanView* view = Start();
    ASSERT_NE(view, nullptr);
    CDigitalDrawDlg* dlg = Window(view);
    CurvedObject& centre = AddTranslationHandle(view);
    // With rotation mode 1 the click on the handle gives the alignment message, moves nothing,
    // ticks nothing and leaves the view unmodified.
    view->m_rotationMode = 1;

    Click(view, QPoint(150, 120));
    EXPECT_EQ(Recorder().Messages(),
              QStringList{QStringLiteral("Translating/Rotating isn't supported after FH/SN plane aligned!\n"
                                         "Please cancel FH/SN plane alignment firstly.")});
    EXPECT_EQ(centre.landmarks[0].pt, CZevraPoint(150, 120));
    // The refused press does not turn into a landmark on release.
    EXPECT_FALSE(dlg->IsItemChecked(0));
    EXPECT_FALSE(view->IsModified());
}

// A press on the translation handle starts a point drag whose release goes to another widget.
// Either a button-up move or the next click must end that drag, and the click must place the next
// landmark while the handle stays put.
TEST_F(PlovitanViewMouseTest, ADragWhoseReleaseWentElsewhereEndsAndTheNextClickPlaces) {
    CPlovitanView* view = Start();
    ASSERT_NE(view, nullptr);
    CDigitalDrawDlg* dlg = Window(view);
    CurvedObject& centre = AddTranslationHandle(view);
    struct Case {
        const char* what;
        bool moveFirst; // the mouse moves, button up, before the next click
    } cases[] = {{"next click at once", false}, {"mouse moved first", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Move(view, QPoint(150, 120));
        Press(view, QPoint(150, 120));
        ASSERT_EQ(view->m_dragKind, CPlovitanView::DragPoints);
        // The release reaches another window, as when a message box took it.
        QWidget elsewhere;
        elsewhere.show();
        QTest::mouseRelease(&elsewhere, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        if (c.moveFirst) {
            Move(view, QPoint(320, 260));
            EXPECT_EQ(view->m_dragKind, CPlovitanView::DragNone);
        }
        // Counts the ticked items to find the next one to place. The click's y grows by 20 per
        // pass, so it avoids the landmark placed in the previous pass.
        const int placed = int(dlg->ItemKeys().size()) - 1;
        int checked = 0;
        for (int i = 0; i <= placed; ++i)
            checked += dlg->IsItemChecked(i) ? 1 : 0;
        Click(view, QPoint(300, 200 + checked * 20));
        EXPECT_EQ(view->m_dragKind, CPlovitanView::DragNone);
        EXPECT_TRUE(dlg->IsItemChecked(checked)) << "the click after it places the next landmark";
        EXPECT_EQ(centre.landmarks[0].pt, CZevraPoint(150, 120));
    }
}

// The merge state and a 200 x 300 photo at (50, 50) are set up directly, with no merge command.
TEST_F(PlovitanViewMouseTest, HeadPhotoMarksAreSetAndDragged) {
    CPlovitanView* view = OpenView();
    ASSERT_NE(view, nullptr);
    view->m_mergeCommand = 1;
    view->m_mergeEditing = 1;
    view->m_pHeadPhoto = std::make_unique<QImage>(200, 300, QImage::Format_RGB32);
    view->m_photo.rect = QRectF(50, 50, 200, 300);

    // The first click sets the glabella mark. Menton stays at (-100, -100) until the second click.
    Click(view, QPoint(100, 100));
    EXPECT_EQ(view->m_photo.glabella, CZevraPoint(100, 100));
    EXPECT_EQ(view->m_photo.menton, CZevraPoint(-100, -100));
    EXPECT_TRUE(view->IsModified());
    Click(view, QPoint(100, 200));
    EXPECT_EQ(view->m_photo.menton, CZevraPoint(100, 200));

    // The menton mark at twice the distance: twice the scale, the corner twice as far away.
    Press(view, QPoint(101, 201));
    EXPECT_EQ(view->m_dragKind, CPlovitanView::DragPhotoMark);
    Release(view, QPoint(100, 300));
    EXPECT_DOUBLE_EQ(view->m_photo.scale, 2.0);
    EXPECT_DOUBLE_EQ(view->m_photo.angle, 0.0);
    EXPECT_EQ(view->m_photo.rect, QRectF(0, 0, 400, 600));

    // The glabella mark carries the photo and the menton mark.
    Press(view, QPoint(100, 100));
    Release(view, QPoint(130, 110));
    EXPECT_EQ(view->m_photo.glabella, CZevraPoint(130, 110));
    EXPECT_EQ(view->m_photo.menton, CZevraPoint(130, 310));
    EXPECT_EQ(view->m_photo.rect, QRectF(30, 10, 400, 600));
}

} // namespace
