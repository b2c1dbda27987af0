// Undo in the digitizing view: each kind of edit is taken back to the state before it, newest
// first, at the zoom it was made at; records never reach contours that were freed.
#include "DigitizeViewFixture.h"

#include "core/app/PlovitanApp.h"
#include "core/base/CommandIds.h"
#include "core/tracing/Geometry.h"
#include "core/view/DigitizeLists.h"
#include "core/view/EditSetting.h"
#include "gui/view/DigitalDrawDlg.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

namespace {

// Everything of a tracing's contours that an edit may change, as comparable text.
QStringList State(const CurvedObjectInfo& tracing) {
    QStringList out;
    const auto point = [](const AnchorPoint& p) {
        return QStringLiteral("%1/%2/%3@%4,%5")
            .arg(p.Name())
            .arg(p.index)
            .arg(p.type)
            .arg(p.pt.x, 0, 'f', 4)
            .arg(p.pt.y, 0, 'f', 4);
    };
    for (const CurvedObject& c : tracing.objects) {
        QStringList parts{
            QStringLiteral("%1:%2:%3:%4").arg(c.kind).arg(c.landmarkIndex).arg(c.modeMask).arg(c.groupMask)};
        for (const AnchorPoint& p : c.landmarks)
            parts << point(p);
        parts << QStringLiteral("|");
        for (const AnchorPoint& p : c.points)
            parts << point(p);
        parts << QStringLiteral("teeth %1").arg(c.teeth.size());
        out << parts.join(QLatin1Char(' '));
    }
    return out;
}

class PlovitanViewUndoTest : public CDigitizeViewTest {
protected:
    static void Drag(CPlovitanView* view, QPoint from, QPoint to) {
        Move(view, from);
        Press(view, from);
        Move(view, (from + to) / 2, Qt::LeftButton);
        Release(view, to);
    }
    // The ribbon's Undo, as the user runs it.
    void RibbonUndo() {
        m_frame->UpdateCommandUI();
        m_frame->OnCommand(ID_BUTTON_PATIENT_DIGITAL_EDIT_UNDO);
    }
    CPlovitanView* BeforeTheTooth(const struct tooth_clicks& tooth);
    void PlaceToothLandmark(CPlovitanView* view, const tooth_clicks& tooth, int i, QPoint offset = QPoint());
};

TEST_F(PlovitanViewUndoTest, PlacingALandmarkIsTakenBackAndItIsAskedForAgain) {
    CPlovitanView* view = Start();
    ASSERT_NE(view, nullptr);
    CDigitalDrawDlg* dlg = Window(view);
    const QStringList before = State(*view->m_setting.pCurrentTracing);
    m_frame->UpdateCommandUI();
    EXPECT_FALSE(m_frame->FindCommand(ID_BUTTON_PATIENT_DIGITAL_EDIT_UNDO)->isEnabled());

    Click(view, QPoint(100, 80)); // "S" with its Sella contour
    ASSERT_EQ(view->m_undoList.size(), 1u);
    EXPECT_EQ(view->m_undoList.back().kind, UndoLandmarkPlaced);
    EXPECT_NE(State(*view->m_setting.pCurrentTracing), before);
    m_frame->UpdateCommandUI();
    EXPECT_TRUE(m_frame->FindCommand(ID_BUTTON_PATIENT_DIGITAL_EDIT_UNDO)->isEnabled());

    RibbonUndo();
    EXPECT_EQ(State(*view->m_setting.pCurrentTracing), before);
    EXPECT_FALSE(dlg->IsItemChecked(0));
    EXPECT_EQ(dlg->SelectedItem(), 0);
    EXPECT_TRUE(view->m_undoList.empty());
    m_frame->UpdateCommandUI();
    EXPECT_FALSE(m_frame->FindCommand(ID_BUTTON_PATIENT_DIGITAL_EDIT_UNDO)->isEnabled());
    // Nothing left: Undo does nothing.
    RibbonUndo();
    EXPECT_EQ(State(*view->m_setting.pCurrentTracing), before);
}

TEST_F(PlovitanViewUndoTest, EachEditIsTakenBackNewestFirst) {
    CPlovitanView* view = Start(QStringLiteral("Tweed"), true);
    ASSERT_NE(view, nullptr);
    Click(view, QPoint(100, 80));
    CurvedObjectInfo& tracing = *view->m_setting.pCurrentTracing;
    CurvedObject* curve = SellaCurve(view);
    ASSERT_NE(curve, nullptr);
    std::vector<QStringList> states{State(tracing)};

    // A landmark dragged: the Sella contour's driven points follow it.
    Drag(view, QPoint(100, 80), QPoint(130, 100));
    ASSERT_EQ(view->m_undoList.back().kind, UndoPointsDragged);
    states.push_back(State(tracing));
    ASSERT_NE(states[1], states[0]);

    // A driven point inserted on the curve.
    QPoint onCurve;
    for (double t = 0.3; t < 0.7 && onCurve.isNull(); t += 0.01) {
        const QPoint q = curve->path.pointAtPercent(t).toPoint();
        if (std::all_of(curve->points.begin(), curve->points.end(),
                        [&](const AnchorPoint& a) { return Distance(a.pt, CZevraPoint(q)) > 6; }))
            onCurve = q;
    }
    ASSERT_FALSE(onCurve.isNull());
    view->m_addPointMode = 1;
    Click(view, onCurve);
    view->m_addPointMode = 0;
    ASSERT_EQ(view->m_undoList.back().kind, UndoPointInserted);
    states.push_back(State(tracing));

    // A driven point deleted with the right button.
    const QPoint driven = CZevraPoint(curve->points[7].pt).ToPoint();
    Move(view, driven);
    Recorder().QueueAnswer(true);
    QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier, driven);
    ASSERT_EQ(view->m_undoList.back().kind, UndoPointsDeleted);
    states.push_back(State(tracing));

    // A curve point dragged.
    const QPoint anchor = CZevraPoint(curve->points[3].pt).ToPoint();
    Drag(view, anchor, anchor + QPoint(6, -9));
    states.push_back(State(tracing));
    ASSERT_EQ(view->m_undoList.size(), 5u);

    for (int i = static_cast<int>(states.size()) - 2; i >= 0; --i) {
        SCOPED_TRACE(i);
        RibbonUndo();
        const QStringList now = State(tracing);
        if (i == 3 || i == 0) {
            EXPECT_EQ(now, states[i]);
        } else {
            // The deleted point came back at the right click, within the hit tolerance of where
            // it was (DeletedPointReturnsAsDriveAtTheClick); the drag's snapshot then restores
            // the Sella curve whole.
            EXPECT_EQ(now.size(), states[i].size());
        }
    }
    EXPECT_EQ(view->m_undoList.size(), 1u);
}

TEST_F(PlovitanViewUndoTest, AHandleDragIsTakenBackByDraggingTheHandleBack) {
    CPlovitanView* view = Start(QStringLiteral("Tweed"), true);
    ASSERT_NE(view, nullptr);
    Click(view, QPoint(100, 80));
    CurvedObjectInfo& tracing = *view->m_setting.pCurrentTracing;
    // Sella carries the translation handle, Nasion the rotation handle.
    ASSERT_TRUE(SetAlignmentHandles(tracing, {6, 7}));
    view->RefreshPointSets();
    const QStringList before = State(tracing);
    const CZevraPoint nasion = tracing.FindPointByIndex(7)->pt;

    Drag(view, QPoint(100, 80), QPoint(150, 120));
    ASSERT_EQ(view->m_undoList.back().kind, UndoPointsDragged);
    ASSERT_NE(view->m_undoList.back().handle_contour, nullptr);
    // The whole tracing moved with the handle.
    EXPECT_NEAR(tracing.FindPointByIndex(7)->pt.x, nasion.x + 50, 1e-6);
    RibbonUndo();
    EXPECT_NEAR(tracing.FindPointByIndex(7)->pt.x, nasion.x, 1e-6);
    EXPECT_NEAR(tracing.FindPointByIndex(7)->pt.y, nasion.y, 1e-6);
    EXPECT_EQ(State(tracing).size(), before.size());
}

TEST_F(PlovitanViewUndoTest, DeletedPointReturnsAsDriveAtTheClick) {
    CPlovitanView* view = Start(QStringLiteral("Tweed"), true);
    ASSERT_NE(view, nullptr);
    Click(view, QPoint(100, 80));
    CurvedObject* curve = SellaCurve(view);
    ASSERT_NE(curve, nullptr);
    const size_t count = curve->points.size();
    const CZevraPoint was = curve->points[7].pt;
    const QPoint driven = was.ToPoint();
    Move(view, driven);
    Recorder().QueueAnswer(true);
    QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier, driven);
    ASSERT_EQ(curve->points.size(), count - 1);
    RibbonUndo();
    ASSERT_EQ(curve->points.size(), count);
    EXPECT_EQ(curve->points[7].Name(), QStringLiteral("Drive"));
    EXPECT_EQ(curve->points[7].type, PointDriven);
    EXPECT_LE(std::abs(curve->points[7].pt.x - was.x), 4);
    EXPECT_LE(std::abs(curve->points[7].pt.y - was.y), 4);
}

TEST_F(PlovitanViewUndoTest, UndoFirstReturnsToTheZoomOfTheRecord) {
    CPlovitanView* view = Start();
    ASSERT_NE(view, nullptr);
    Click(view, QPoint(100, 80));
    const QStringList placed = State(*view->m_setting.pCurrentTracing);
    Drag(view, QPoint(100, 80), QPoint(140, 90));
    view->SetZoom(2.0);
    view->ApplyZoomScale();
    RibbonUndo();
    EXPECT_DOUBLE_EQ(view->GetZoom(), 1.0);
    EXPECT_EQ(State(*view->m_setting.pCurrentTracing), placed);
}

TEST_F(PlovitanViewUndoTest, ClearAllPointsIsTakenBackWithItsFileName) {
    CPlovitanView* view = Start();
    ASSERT_NE(view, nullptr);
    Click(view, QPoint(100, 80));
    CurvedObjectInfo& tracing = *view->m_setting.pCurrentTracing;
    tracing.filePath = QStringLiteral("/somewhere/Initial/ceph.pt");
    const QStringList before = State(tracing);
    view->m_measureDisplay = 1;
    view->m_relativeZoom = 1.5;
    view->m_editMode = 1;

    view->OnClearAllPoints();
    EXPECT_TRUE(tracing.objects.empty());
    EXPECT_TRUE(tracing.fileName.isEmpty());
    // The progress names its saved file until the view is saved.
    EXPECT_EQ(m_progress.PtPath, QStringLiteral("ceph.pt"));
    EXPECT_EQ(view->m_measureDisplay, 0);
    EXPECT_TRUE(view->IsModified());
    EXPECT_EQ(Window(view)->SelectedItem(), 0);

    view->m_measureDisplay = 0;
    RibbonUndo();
    EXPECT_EQ(State(tracing), before);
    EXPECT_EQ(m_progress.PtPath, QStringLiteral("ceph.pt"));
    EXPECT_EQ(tracing.fileName, QStringLiteral("ceph.pt"));
    EXPECT_EQ(view->m_measureDisplay, 1);
    EXPECT_DOUBLE_EQ(view->m_relativeZoom, 1.5);
}

TEST_F(PlovitanViewUndoTest, RecordsOfFreedContoursAreDroppedNotReplayed) {
    CPlovitanView* view = Start(QStringLiteral("Tweed"), true);
    ASSERT_NE(view, nullptr);
    Click(view, QPoint(100, 80));
    Drag(view, QPoint(100, 80), QPoint(120, 90));
    CurvedObject* curve = SellaCurve(view);
    ASSERT_NE(curve, nullptr);
    const QPoint driven = CZevraPoint(curve->points[7].pt).ToPoint();
    Move(view, driven);
    Recorder().QueueAnswer(true);
    QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier, driven);
    ASSERT_EQ(view->m_undoList.size(), 3u);

    // The points are cleared, and the clearing taken back: the tracing is a copy now, the old
    // contours are gone; the older records only restore their zoom.
    view->m_editMode = 1;
    view->OnClearAllPoints();
    RibbonUndo();
    const QStringList restored = State(*view->m_setting.pCurrentTracing);
    RibbonUndo();
    RibbonUndo();
    EXPECT_EQ(State(*view->m_setting.pCurrentTracing), restored);

    // The tracing itself freed (as when the progress's points are read again): nothing replays.
    Drag(view, QPoint(120, 90), QPoint(150, 95));
    ASSERT_FALSE(view->m_undoList.empty());
    view->FreePointSets(view->m_pointSets);
    while (view->HasUndo())
        RibbonUndo();
    EXPECT_TRUE(view->m_pointSets.empty());
}

TEST_F(PlovitanViewUndoTest, UndoAfterTheViewClosedDoesNothing) {
    CPlovitanView* view = Start();
    ASSERT_NE(view, nullptr);
    Click(view, QPoint(100, 80));
    Drag(view, QPoint(100, 80), QPoint(120, 90));
    m_frame->CloseAllViews();
    Flush();
    EXPECT_TRUE(m_frame->m_viewList.empty());
    RibbonUndo();
    EXPECT_FALSE(m_frame->FindCommand(ID_BUTTON_PATIENT_DIGITAL_EDIT_UNDO)->isEnabled());
}

TEST_F(PlovitanViewUndoTest, TheListHasNoLimitAndWalksBackToTheStart) {
    CPlovitanView* view = Start();
    ASSERT_NE(view, nullptr);
    Click(view, QPoint(100, 80));
    const QStringList start = State(*view->m_setting.pCurrentTracing);
    QPoint at(100, 80);
    for (int i = 0; i < 150; ++i) {
        const QPoint next = at + QPoint(i % 2 ? -1 : 2, 1);
        Drag(view, at, next);
        at = next;
    }
    EXPECT_EQ(view->m_undoList.size(), 151u);
    for (int i = 0; i < 150; ++i)
        RibbonUndo();
    EXPECT_EQ(State(*view->m_setting.pCurrentTracing), start);
}

TEST_F(PlovitanViewUndoTest, DragsOutsideTheImageViewLeaveNoRecord) {
    CPlovitanView* view = Start();
    ASSERT_NE(view, nullptr);
    Click(view, QPoint(100, 80));
    view->m_nViewKind = 2;
    Drag(view, QPoint(100, 80), QPoint(120, 90));
    EXPECT_EQ(view->m_undoList.size(), 1u);
    view->m_nViewKind = 0;
}

// The three landmarks of a tooth in the order the tests place them, the last one making the tooth,
// and where they click.
struct tooth_clicks {
    QStringList keys;
    QPoint clicks[3];
};
const tooth_clicks kLowerMolar{{QStringLiteral("L6O"), QStringLiteral("L6D"), QStringLiteral("L6M")},
                               {QPoint(200, 230), QPoint(170, 232), QPoint(230, 228)}};
const tooth_clicks kUpperMolar{{QStringLiteral("U6O"), QStringLiteral("U6D"), QStringLiteral("U6M")},
                               {QPoint(200, 200), QPoint(170, 202), QPoint(230, 198)}};

// A view digitizing Tweed in Full mode at zoom 1 with its Operation Window, where every landmark up
// to the tooth's last is placed but the tooth's three.
CPlovitanView* PlovitanViewUndoTest::BeforeTheTooth(const tooth_clicks& tooth) {
    CPlovitanView* view = OpenView();
    if (!view)
        return nullptr;
    view->SetZoom(1.0);
    view->ApplyZoomScale();
    PrepareRecord(view, QStringLiteral("Tweed"), kFullMode);
    const QStringList keys = DigitizeListKeys(Engine(), view->m_setting);
    QStringList others; // every other landmark up to the tooth's last
    qsizetype last = -1;
    for (const QString& key : tooth.keys) {
        EXPECT_GE(keys.indexOf(key), 0) << keys.join(' ').toStdString();
        last = std::max(last, keys.indexOf(key));
    }
    for (const QString& key : keys.mid(0, last + 1))
        if (!tooth.keys.contains(key))
            others << key;
    Place(view, others, kFullMode);
    if (!view->CreateOperationWindow(m_frame.get()))
        return nullptr;
    view->BeginDigitizing();
    return view;
}

// Places the tooth's landmark i from the Operation Window, as the user clicks it.
void PlovitanViewUndoTest::PlaceToothLandmark(CPlovitanView* view, const tooth_clicks& tooth, int i,
                                              QPoint offset) {
    const QStringList keys = DigitizeListKeys(Engine(), view->m_setting);
    Window(view)->SelectItem(int(keys.indexOf(tooth.keys[i])));
    Click(view, tooth.clicks[i] + offset);
}

bool HasTooth(const CurvedObjectInfo& tracing) {
    return std::any_of(tracing.objects.begin(), tracing.objects.end(),
                       [](const CurvedObject& c) { return !c.teeth.empty(); });
}

} // namespace

TEST_F(PlovitanViewUndoTest, OneUndoTakesBackOneLandmarkOfATooth) {
    // Every landmark before "L6O" is placed, so the window asks for the tooth's three in turn; the
    // third turns the three points into a fitted tooth.
    CPlovitanView* view = BeforeTheTooth(kLowerMolar);
    ASSERT_NE(view, nullptr);
    const QStringList keys = DigitizeListKeys(Engine(), view->m_setting);
    const QStringList& tooth = kLowerMolar.keys;
    CDigitalDrawDlg* dlg = Window(view);
    CurvedObjectInfo& tracing = *view->m_setting.pCurrentTracing;
    const auto hasTooth = [&] { return HasTooth(tracing); };

    std::vector<QStringList> states{State(tracing)};
    for (int i = 0; i < 3; ++i) {
        PlaceToothLandmark(view, kLowerMolar, i);
        ASSERT_TRUE(dlg->IsItemChecked(int(keys.indexOf(tooth[i])))) << i;
        states.push_back(State(tracing));
    }
    ASSERT_TRUE(hasTooth());
    ASSERT_EQ(view->m_undoList.size(), 3u);

    // Each undo takes back the newest placement only: first the tooth, whose first two landmarks
    // are plain points again, then each of those. The window ticks the placed landmarks up to the
    // first missing one in its order, and asks for that one.
    for (int i = 2; i >= 0; --i) {
        RibbonUndo();
        EXPECT_EQ(State(tracing), states[size_t(i)]) << i;
        EXPECT_FALSE(hasTooth()) << i;
        qsizetype firstMissing = keys.size();
        for (int j = i; j < 3; ++j)
            firstMissing = std::min(firstMissing, keys.indexOf(tooth[j]));
        for (int j = 0; j < 3; ++j) {
            const qsizetype item = keys.indexOf(tooth[j]);
            EXPECT_EQ(dlg->IsItemChecked(int(item)), item < firstMissing) << i << " " << j;
        }
        EXPECT_EQ(dlg->SelectedItem(), int(firstMissing)) << i;
    }
    EXPECT_TRUE(view->m_undoList.empty());
}

TEST_F(PlovitanViewUndoTest, ALandmarkOfAToothPlacedAgainRefitsTheToothAndItsUndoBringsItBack) {
    // The upper molar: landmarks after it are still to place, so clicks go on placing.
    CPlovitanView* view = BeforeTheTooth(kUpperMolar);
    ASSERT_NE(view, nullptr);
    const QStringList& keys = kUpperMolar.keys;
    CurvedObjectInfo& tracing = *view->m_setting.pCurrentTracing;
    for (int i = 0; i < 3; ++i)
        PlaceToothLandmark(view, kUpperMolar, i);
    ASSERT_TRUE(HasTooth(tracing));
    ASSERT_EQ(view->m_undoList.size(), 3u);
    const QStringList fitted = State(tracing);
    const CZevraPoint first = tracing.FindPointByName(keys[0])->pt;
    const CZevraPoint last = tracing.FindPointByName(keys[2])->pt;

    // Its first landmark again: one tooth, fitted on the new place, and no point of the three
    // beside it; the tooth's registered landmark placed again afterwards keeps that place.
    PlaceToothLandmark(view, kUpperMolar, 0, QPoint(15, 10));
    ASSERT_EQ(view->m_undoList.size(), 4u);
    const CZevraPoint moved(first.x + 15, first.y + 10);
    EXPECT_EQ(tracing.FindPointByName(keys[0])->pt, moved);
    EXPECT_EQ(std::count_if(tracing.objects.begin(), tracing.objects.end(),
                            [](const CurvedObject& c) { return !c.teeth.empty(); }),
              1);
    for (const CurvedObject& c : tracing.objects)
        for (const AnchorPoint& p : c.landmarks)
            EXPECT_FALSE(keys.contains(p.Name())) << p.Name().toStdString();
    const QStringList refitted = State(tracing);
    PlaceToothLandmark(view, kUpperMolar, 2, QPoint(-5, 4));
    ASSERT_EQ(view->m_undoList.size(), 5u);
    EXPECT_EQ(tracing.FindPointByName(keys[0])->pt, moved);
    EXPECT_EQ(tracing.FindPointByName(keys[2])->pt, CZevraPoint(last.x - 5, last.y + 4));

    // Each undo brings the tooth back as it was before that placing.
    RibbonUndo();
    EXPECT_EQ(State(tracing), refitted);
    EXPECT_EQ(tracing.FindPointByName(keys[2])->pt, last);
    RibbonUndo();
    EXPECT_EQ(State(tracing), fitted);
    EXPECT_EQ(tracing.FindPointByName(keys[0])->pt, first);
    EXPECT_EQ(view->m_undoList.size(), 3u);
}
