// Undo in the digitizing view: each kind of edit is taken back to the state before it, newest
// first, at the zoom it was made at; records never reach contours that were freed.
#include "DigitizeViewFixture.h"

#include "core/app/PlovitanApp.h"
#include "core/base/CommandIds.h"
#include "core/tracing/Geometry.h"
#include "core/view/DigitizeLists.h"
#include "core/view/EditSetting.h"
#include "gui/shell/ChildFrame.h"
#include "gui/view/DigitalDrawDlg.h"
#include "gui/view/DigitalInitDlg.h"
#include "gui/widgets/MyMFCButton.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QListWidget>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <map>
#include <optional>
#include <set>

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
        for (const CToothObj& t : c.teeth) {
            parts << QStringLiteral("tooth %1").arg(t.kind);
            for (const AnchorPoint& p : t.points)
                parts << point(p);
        }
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
    CPlovitanView* BeforeTheTooth(const struct tooth_clicks& tooth,
                                  const QString& method = QStringLiteral("Tweed"));
    // The first standard method that asks for the three landmarks of the tooth in every mode given.
    QString MethodWithTooth(const struct tooth_clicks& tooth, int modes);
    // Ends the digitizing of the view and starts it again in the mode, as "Ceph" with "Digitize
    // Setup" does: the tracing and the undo list stay.
    void DigitizeAgainIn(CPlovitanView* view, int mode);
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

// Three landmarks placed, the points cleared, one placed, cleared again: each Undo takes back one
// edit, newest first, down to the start, and the window asks for the first landmark missing.
TEST_F(PlovitanViewUndoTest, EachUndoTakesBackOneEditAcrossTwoClearings) {
    CPlovitanView* view = Start();
    ASSERT_NE(view, nullptr);
    CurvedObjectInfo& tracing = *view->m_setting.pCurrentTracing;
    std::vector<QStringList> states{State(tracing)};
    const std::optional<QPoint> clearAll; // a step without a click: "Clear All Points"
    for (const std::optional<QPoint> click :
         {std::optional(QPoint(60, 250)), std::optional(QPoint(160, 250)), std::optional(QPoint(260, 250)),
          clearAll, std::optional(QPoint(120, 200)), clearAll}) {
        const size_t records = view->m_undoList.size();
        if (click) {
            Click(view, *click);
            ASSERT_EQ(view->m_undoList.back().kind, UndoLandmarkPlaced);
        } else {
            view->OnClearAllPoints();
            ASSERT_TRUE(tracing.objects.empty());
        }
        ASSERT_EQ(view->m_undoList.size(), records + 1);
        states.push_back(State(tracing));
    }
    CDigitalDrawDlg* dlg = Window(view);
    const QStringList items = dlg->ItemKeys();
    for (size_t i = states.size() - 1; i-- > 0;) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(view->HasUndo());
        RibbonUndo();
        EXPECT_EQ(State(tracing), states[i]);
        int missing = 0;
        while (missing < items.size() && tracing.FindPointByName(items[missing], kFullMode))
            ++missing;
        EXPECT_EQ(dlg->SelectedItem(), std::min<int>(missing, int(items.size()) - 1));
    }
    EXPECT_FALSE(view->HasUndo());
}

TEST_F(PlovitanViewUndoTest, RecordsOfFreedContoursAreDroppedNotReplayed) {
    CPlovitanView* view = Start(QStringLiteral("Tweed"), true);
    ASSERT_NE(view, nullptr);
    Click(view, QPoint(100, 80));
    const QStringList placed = State(*view->m_setting.pCurrentTracing);
    Drag(view, QPoint(100, 80), QPoint(120, 90));
    CurvedObject* curve = SellaCurve(view);
    ASSERT_NE(curve, nullptr);
    const size_t count = curve->points.size();
    const QPoint driven = CZevraPoint(curve->points[7].pt).ToPoint();
    Move(view, driven);
    Recorder().QueueAnswer(true);
    QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier, driven);
    ASSERT_EQ(view->m_undoList.size(), 3u);
    const QStringList deleted = State(*view->m_setting.pCurrentTracing);

    // The points are cleared, and the clearing taken back: the cleared contours themselves return,
    // so the older records take back the deletion and then the drag.
    view->m_editMode = 1;
    view->OnClearAllPoints();
    RibbonUndo();
    EXPECT_EQ(State(*view->m_setting.pCurrentTracing), deleted);
    RibbonUndo();
    EXPECT_EQ(SellaCurve(view), curve);
    EXPECT_EQ(curve->points.size(), count);
    RibbonUndo();
    EXPECT_EQ(State(*view->m_setting.pCurrentTracing), placed);

    // The tracing itself freed after a clearing (as when the progress's points are read again):
    // nothing replays, neither the clearing nor the edits whose contours it held.
    Drag(view, QPoint(100, 80), QPoint(150, 95));
    ASSERT_EQ(view->m_undoList.back().kind, UndoPointsDragged);
    view->OnClearAllPoints();
    view->FreePointSets(view->m_pointSets);
    ASSERT_TRUE(view->HasUndo());
    RibbonUndo();
    EXPECT_FALSE(view->HasUndo());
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

const tooth_clicks kUpperIncisor{{QStringLiteral("U1LG"), QStringLiteral("U1T"), QStringLiteral("U1R")},
                                 {QPoint(100, 120), QPoint(106, 162), QPoint(74, 78)}};
const tooth_clicks kLowerIncisor{{QStringLiteral("L1T"), QStringLiteral("L1R"), QStringLiteral("L1LG")},
                                 {QPoint(112, 166), QPoint(80, 252), QPoint(104, 206)}};

// A view digitizing the method in Full mode at zoom 1 with its Operation Window, where every
// landmark up to the tooth's last is placed but the tooth's three.
CPlovitanView* PlovitanViewUndoTest::BeforeTheTooth(const tooth_clicks& tooth, const QString& method) {
    CPlovitanView* view = OpenView();
    if (!view)
        return nullptr;
    view->SetZoom(1.0);
    view->ApplyZoomScale();
    PrepareRecord(view, method, kFullMode);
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

QString PlovitanViewUndoTest::MethodWithTooth(const tooth_clicks& tooth, int modes) {
    for (const ceph_method_def& method : Engine().m_methods) {
        bool all = true;
        for (int mode : {kFullMode, kSimpleMode}) {
            if (!(modes & mode))
                continue;
            // Some landmark comes after the tooth's, so that clicks go on placing once it is fitted.
            const QStringList keys = MethodKeys(method.MethodName, mode);
            for (const QString& key : tooth.keys)
                all = all && keys.contains(key) && keys.indexOf(key) < keys.size() - 1;
        }
        if (all)
            return method.MethodName;
    }
    return QString();
}

void PlovitanViewUndoTest::DigitizeAgainIn(CPlovitanView* view, int mode) {
    Window(view)->m_exitButton->click();
    Flush();
    ASSERT_EQ(Window(view), nullptr);
    view->m_setting.MeasureMode = mode;
    view->m_setting.NextPointIndex = 0;
    ASSERT_EQ(view->CreatePointSet(), 0);
    ASSERT_TRUE(view->CreateOperationWindow(m_frame.get()));
    view->BeginDigitizing();
}

// Places the tooth's landmark i from the Operation Window, as the user clicks it.
void PlovitanViewUndoTest::PlaceToothLandmark(CPlovitanView* view, const tooth_clicks& tooth, int i,
                                              QPoint offset) {
    const QStringList keys = DigitizeListKeys(Engine(), view->m_setting);
    Window(view)->SelectItem(int(keys.indexOf(tooth.keys[i])));
    Click(view, tooth.clicks[i] + offset);
}

// Whether no point of the tracing lies within `margin` of the spot on either axis, so that a click
// there places rather than drags.
bool HitsNoPoint(const CurvedObjectInfo& tracing, QPoint spot, double margin) {
    const auto near = [&](const AnchorPoint& p) {
        return std::abs(p.pt.x - spot.x()) <= margin && std::abs(p.pt.y - spot.y()) <= margin;
    };
    for (const CurvedObject& c : tracing.objects) {
        for (const auto* points : {&c.landmarks, &c.points})
            if (std::any_of(points->begin(), points->end(), near))
                return false;
        for (const CToothObj& t : c.teeth)
            if (std::any_of(t.points.begin(), t.points.end(), near))
                return false;
    }
    return true;
}

// An offset from the point at which a click hits no point of the tracing.
QPoint FreeOffset(const CurvedObjectInfo& tracing, QPoint at) {
    for (const QPoint offset : {QPoint(9, 7), QPoint(-9, 8), QPoint(10, -9), QPoint(-12, -7), QPoint(16, 14),
                                QPoint(-18, 15), QPoint(20, -16)})
        if (HitsNoPoint(tracing, at + offset, 6.5))
            return offset;
    return QPoint(9, 7);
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

// A drag of one of a tooth's landmarks, then one of the three placed again: the refit, the drag
// and the placings before are each taken back in turn, whichever landmark was dragged and which
// was placed again.
TEST_F(PlovitanViewUndoTest, UndoWalksBackADragAcrossTheRefitOfItsTooth) {
    struct Case {
        const tooth_clicks* tooth;
        int dragged;
        int placedAgain;
    };
    const Case cases[] = {
        {&kUpperMolar, 0, 0},   {&kUpperMolar, 1, 2},   {&kUpperMolar, 2, 1},   {&kLowerMolar, 0, 2},
        {&kLowerMolar, 1, 1},   {&kLowerMolar, 2, 0},   {&kUpperIncisor, 0, 1}, {&kUpperIncisor, 1, 0},
        {&kUpperIncisor, 2, 2}, {&kLowerIncisor, 0, 0}, {&kLowerIncisor, 1, 2}, {&kLowerIncisor, 2, 1},
    };
    for (const Case& c : cases) {
        const QStringList& keys = c.tooth->keys;
        SCOPED_TRACE(testing::Message() << "dragged " << keys[c.dragged].toStdString() << ", placed again "
                                        << keys[c.placedAgain].toStdString());
        const QString method = MethodWithTooth(*c.tooth, kFullMode);
        ASSERT_FALSE(method.isEmpty());
        CPlovitanView* view = BeforeTheTooth(*c.tooth, method);
        ASSERT_NE(view, nullptr);
        CurvedObjectInfo& tracing = *view->m_setting.pCurrentTracing;
        const QStringList before = State(tracing);
        for (int i = 0; i < 3; ++i)
            PlaceToothLandmark(view, *c.tooth, i);
        ASSERT_TRUE(HasTooth(tracing));
        const QStringList fitted = State(tracing);

        const QPoint from = tracing.FindPointByName(keys[c.dragged])->pt.ToPoint();
        Drag(view, from, from + QPoint(6, -4));
        ASSERT_EQ(view->m_undoList.size(), 4u);
        const QStringList dragged = State(tracing);
        ASSERT_NE(dragged, fitted);
        PlaceToothLandmark(view, *c.tooth, c.placedAgain,
                           FreeOffset(tracing, c.tooth->clicks[c.placedAgain]));
        ASSERT_EQ(view->m_undoList.size(), 5u);
        ASSERT_NE(State(tracing), dragged);

        RibbonUndo();
        EXPECT_EQ(State(tracing), dragged);
        RibbonUndo();
        EXPECT_EQ(State(tracing), fitted);
        EXPECT_EQ(tracing.FindPointByName(keys[c.dragged])->pt, CZevraPoint(from));
        for (int i = 0; i < 3; ++i)
            RibbonUndo();
        EXPECT_EQ(State(tracing), before);
        EXPECT_TRUE(view->m_undoList.empty());
        m_frame->CloseAllViews();
        Flush();
    }
}

// After the tooth was fitted in Full mode, a landmark of it placed in Simple mode is a plain point,
// and its undo takes exactly that point: the template, which counts in both modes, stays.
TEST_F(PlovitanViewUndoTest, UndoOfASimplePlacingBesideATemplateTakesOnlyItsPoint) {
    const QString method = MethodWithTooth(kUpperMolar, kFullMode | kSimpleMode);
    ASSERT_FALSE(method.isEmpty());
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(kUpperMolar.keys[i].toStdString());
        CPlovitanView* view = BeforeTheTooth(kUpperMolar, method);
        ASSERT_NE(view, nullptr);
        CurvedObjectInfo& tracing = *view->m_setting.pCurrentTracing;
        for (int j = 0; j < 3; ++j)
            PlaceToothLandmark(view, kUpperMolar, j);
        // The last of the three placed again, so the template carries each landmark's index in turn.
        PlaceToothLandmark(view, kUpperMolar, i, QPoint(3, 2));
        ASSERT_TRUE(HasTooth(tracing));

        DigitizeAgainIn(view, kSimpleMode);
        const QStringList fullWork = State(tracing);
        const size_t records = view->m_undoList.size();
        PlaceToothLandmark(view, kUpperMolar, i, QPoint(-20, 30));
        ASSERT_EQ(view->m_undoList.size(), records + 1);
        ASSERT_EQ(tracing.objects.back().kind, ContourLandmark);
        ASSERT_EQ(tracing.objects.back().modeMask, kSimpleMode);
        RibbonUndo();
        EXPECT_EQ(State(tracing), fullWork);
        EXPECT_TRUE(HasTooth(tracing));
        m_frame->CloseAllViews();
        Flush();
    }
}

// A landmark of a tooth dragged while it is still a plain point, then the tooth fitted, which takes
// that point out: the undo of the fit brings the very point back, and the drag's undo then finds it.
TEST_F(PlovitanViewUndoTest, UndoWalksBackADragAcrossTheFitOfItsTooth) {
    CPlovitanView* view = BeforeTheTooth(kUpperMolar);
    ASSERT_NE(view, nullptr);
    CurvedObjectInfo& tracing = *view->m_setting.pCurrentTracing;
    const QStringList before = State(tracing);
    PlaceToothLandmark(view, kUpperMolar, 0);
    const QStringList placed = State(tracing);
    const QPoint from = kUpperMolar.clicks[0];
    Drag(view, from, from + QPoint(6, -4));
    const QStringList dragged = State(tracing);
    ASSERT_NE(dragged, placed);
    PlaceToothLandmark(view, kUpperMolar, 1);
    const QStringList two = State(tracing);
    PlaceToothLandmark(view, kUpperMolar, 2);
    ASSERT_TRUE(HasTooth(tracing));
    ASSERT_EQ(view->m_undoList.size(), 4u);

    RibbonUndo();
    EXPECT_EQ(State(tracing), two);
    RibbonUndo();
    EXPECT_EQ(State(tracing), dragged);
    RibbonUndo();
    EXPECT_EQ(State(tracing), placed);
    EXPECT_EQ(tracing.FindPointByName(kUpperMolar.keys[0])->pt, CZevraPoint(from));
    RibbonUndo();
    EXPECT_EQ(State(tracing), before);
}

// --- Undo once the landmark window has carried landmarks over into the other mode ---------------

namespace {

class PlovitanViewCarryOverUndoTest : public PlovitanViewUndoTest {
protected:
    // "Ceph" as the user runs it: "Digitize Setup" answered with the method and the mode, Start.
    void RunCeph(const QString& method, int mode) {
        QTimer::singleShot(0, [&] {
            auto* setup = qobject_cast<CDigitalInitDlg*>(QApplication::activeModalWidget());
            if (!setup)
                return;
            const QList<QListWidgetItem*> found = setup->m_analysisList->findItems(method, Qt::MatchExactly);
            if (!found.isEmpty())
                setup->m_analysisList->setCurrentItem(found.front());
            (mode == kFullMode ? setup->m_fullMode : setup->m_simpleMode)->click();
            setup->m_startButton->click();
        });
        m_frame->OnCommand(ID_BUTTON_PATIENT_DIGITAL_DLG_START);
        QCoreApplication::processEvents();
    }
    // A fresh picture at zoom 1, digitized by "Ceph" in the mode; null without its window.
    CPlovitanView* DigitizeNewView(const QString& method, int mode) {
        CPlovitanView* view = OpenView();
        if (!view)
            return nullptr;
        view->SetZoom(1.0);
        view->ApplyZoomScale();
        RunCeph(method, mode);
        return Window(view) ? view : nullptr;
    }
    void ClickOk(CPlovitanView* view) {
        Window(view)->m_okButton->click();
        Flush();
    }
    bool UndoEnabled() {
        m_frame->UpdateCommandUI();
        return m_frame->FindCommand(ID_BUTTON_PATIENT_DIGITAL_EDIT_UNDO)->isEnabled();
    }
    static size_t UserEdits(const CPlovitanView* view) {
        return std::count_if(view->m_undoList.begin(), view->m_undoList.end(),
                             [](const digital_draw_undo_def& r) { return !r.carried; });
    }
    // Clicks free spots of the picture until the window has every landmark placed.
    void PlaceTheRest(CPlovitanView* view);
    // One Undo: every landmark but the one of the edit taken back stays placed, and the view and
    // its window show what the tracing holds.
    void UndoKeepingTheOthers(CPlovitanView* view, const QStringList& keys);
};

bool Holds(CurvedObjectInfo& tracing, const QString& key) {
    return tracing.FindPointByName(key, kFullMode) || tracing.FindPointByName(key, kSimpleMode);
}

// A spot of the picture at which a click hits no point of the tracing.
QPoint FreeSpot(const CurvedObjectInfo& tracing) {
    for (int y = 20; y < 290; y += 23)
        for (int x = 20; x < 390; x += 23)
            if (HitsNoPoint(tracing, QPoint(x, y), 10))
                return QPoint(x, y);
    return QPoint();
}

void PlovitanViewCarryOverUndoTest::PlaceTheRest(CPlovitanView* view) {
    CDigitalDrawDlg* dlg = Window(view);
    ASSERT_NE(dlg, nullptr);
    const QStringList keys = dlg->ItemKeys();
    CurvedObjectInfo& tracing = *view->m_setting.pCurrentTracing;
    for (qsizetype guard = 0; guard <= keys.size(); ++guard) {
        const int item = dlg->SelectedItem();
        if (item == keys.size() - 1 && dlg->IsItemChecked(item))
            return;
        const size_t edits = UserEdits(view);
        const QPoint spot = FreeSpot(tracing);
        ASSERT_FALSE(spot.isNull());
        Click(view, spot);
        ASSERT_EQ(UserEdits(view), edits + 1) << keys.value(item).toStdString();
        const auto placing = std::find_if(view->m_undoList.rbegin(), view->m_undoList.rend(),
                                          [](const digital_draw_undo_def& r) { return !r.carried; });
        ASSERT_EQ(placing->landmark_name, keys[item]);
        ASSERT_TRUE(dlg->IsItemChecked(item)) << keys.value(item).toStdString();
    }
    FAIL() << "the window still asks for a landmark";
}

void PlovitanViewCarryOverUndoTest::UndoKeepingTheOthers(CPlovitanView* view, const QStringList& keys) {
    CurvedObjectInfo& tracing = *view->m_setting.pCurrentTracing;
    QString own;
    for (auto r = view->m_undoList.rbegin(); r != view->m_undoList.rend() && own.isEmpty(); ++r)
        if (!r->carried)
            own = r->landmark_name;
    ASSERT_FALSE(own.isEmpty());
    QStringList placed;
    for (const QString& key : keys)
        if (Holds(tracing, key))
            placed << key;
    const size_t edits = UserEdits(view);

    RibbonUndo();
    EXPECT_EQ(UserEdits(view), edits - 1) << own.toStdString();
    for (const QString& key : placed) {
        if (key != own) {
            EXPECT_TRUE(Holds(tracing, key))
                << "the undo of " << own.toStdString() << " took " << key.toStdString();
        }
    }

    // The view follows no contour but the tracing's own.
    for (const CurvedObject* c : {view->m_pHoverObject, view->m_pHandleObject})
        EXPECT_TRUE(!c || TracingHolds(tracing, c));
    for (const CurvedObject* c : view->m_selectedObjects)
        EXPECT_TRUE(TracingHolds(tracing, c));
    // The window ticks what the tracing holds in the mode up to the first landmark missing, and
    // asks for that one.
    CDigitalDrawDlg* dlg = Window(view);
    ASSERT_NE(dlg, nullptr);
    const QStringList items = dlg->ItemKeys();
    int missing = 0;
    while (missing < items.size() && tracing.FindPointByName(items[missing], view->m_setting.MeasureMode))
        ++missing;
    for (int i = 0; i < items.size(); ++i)
        EXPECT_EQ(dlg->IsItemChecked(i), i < missing) << own.toStdString() << " " << items[i].toStdString();
    EXPECT_EQ(dlg->SelectedItem(), std::min<int>(missing, int(items.size()) - 1)) << own.toStdString();
    // Drawn: under the sanitizers a contour freed behind the view's back would show here.
    EXPECT_FALSE(view->viewport()->grab().isNull());
}

} // namespace

// Every landmark placed in one mode; in the other mode the last taken back, placed, taken back and
// placed again; then the first mode again, whose window carries the landmarks over (fitting the
// teeth again in Full mode), and Undo pressed until it greys out: each press takes back one edit of
// the user's and nothing else, and at the end nothing the user placed is left.
TEST_F(PlovitanViewCarryOverUndoTest, EachUndoTakesBackOnlyItsOwnLandmarkAcrossBothModes) {
    const QString method = QStringLiteral("Downs");
    QStringList keys = MethodKeys(method, kFullMode);
    for (const QString& key : MethodKeys(method, kSimpleMode))
        if (!keys.contains(key))
            keys << key;
    for (const int first : {kFullMode, kSimpleMode}) {
        const int second = first == kFullMode ? kSimpleMode : kFullMode;
        SCOPED_TRACE(first == kFullMode ? "Full mode first" : "Simple mode first");
        CPlovitanView* view = DigitizeNewView(method, first);
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->m_setting.MeasureMode, first);
        PlaceTheRest(view);
        ClickOk(view);

        RunCeph(method, second);
        ASSERT_NE(Window(view), nullptr);
        ASSERT_EQ(view->m_setting.MeasureMode, second);
        UndoKeepingTheOthers(view, keys);
        PlaceTheRest(view);
        UndoKeepingTheOthers(view, keys);
        PlaceTheRest(view);
        ClickOk(view);

        RunCeph(method, first);
        ASSERT_NE(Window(view), nullptr);
        const size_t edits = UserEdits(view);
        size_t presses = 0;
        while (UndoEnabled() && presses <= edits) {
            ++presses;
            UndoKeepingTheOthers(view, keys);
        }
        EXPECT_EQ(presses, edits);
        CurvedObjectInfo& tracing = *view->m_setting.pCurrentTracing;
        for (const QString& key : keys)
            EXPECT_FALSE(Holds(tracing, key)) << key.toStdString();
        EXPECT_TRUE(tracing.objects.empty());
        EXPECT_EQ(Window(view)->SelectedItem(), 0);
        m_frame->CloseAllViews();
        Flush();
    }
}

// A tracing read with its landmarks placed in Simple mode only, digitized in Full mode: what the
// window carries over is no edit of the user's, so Undo stays greyed out; a landmark then placed is
// taken back alone, and the carried-over ones stay.
TEST_F(PlovitanViewCarryOverUndoTest, LandmarksCarriedOverFromAReadTracingAreNoEditToUndo) {
    const QString method = QStringLiteral("Downs");
    CPlovitanView* view = OpenView();
    ASSERT_NE(view, nullptr);
    view->SetZoom(1.0);
    view->ApplyZoomScale();
    PrepareRecord(view, method, kSimpleMode);
    const QStringList simple = MethodKeys(method, kSimpleMode);
    const QStringList full = MethodKeys(method, kFullMode);
    // Every landmark of the method but the Full mode's last, placed apart from one another.
    QStringList read;
    for (const QString& key : simple)
        if (key != full.back())
            read << key;
    CurvedObjectInfo& tracing = *view->m_setting.pCurrentTracing;
    for (qsizetype i = 0; i < read.size(); ++i)
        tracing.AddLandmark(CZevraPoint(20 + 23 * (i % 15), 20 + 40 * (i / 15)),
                            Engine().GetPointIndexByName(read[i]), read[i], GroupAll);
    for (CurvedObject& c : tracing.objects)
        c.modeMask = kSimpleMode;

    RunCeph(method, kFullMode);
    ASSERT_NE(Window(view), nullptr);
    ASSERT_FALSE(view->m_undoList.empty());
    EXPECT_EQ(UserEdits(view), 0u);
    EXPECT_FALSE(UndoEnabled());
    const QStringList carried = State(tracing);
    PlaceTheRest(view);
    ASSERT_EQ(UserEdits(view), 1u);
    ASSERT_TRUE(UndoEnabled());
    UndoKeepingTheOthers(view, full);
    EXPECT_EQ(State(tracing), carried);
    EXPECT_FALSE(UndoEnabled());
    for (const QString& key : read)
        EXPECT_TRUE(tracing.FindPointByName(key, kSimpleMode)) << key.toStdString();
}

// A landmark dragged in one mode, then carried over into the other: Undo takes back the carrying
// over with the drag beneath it, and the window carries the landmark over again from where the drag
// began, in each order of the modes.
TEST_F(PlovitanViewCarryOverUndoTest, ADragBeforeTheCarryingOverIsTakenBackWithIt) {
    const QString method = QStringLiteral("Downs");
    for (const int first : {kSimpleMode, kFullMode}) {
        const int second = first == kFullMode ? kSimpleMode : kFullMode;
        SCOPED_TRACE(first == kFullMode ? "Full mode first" : "Simple mode first");
        CPlovitanView* view = DigitizeNewView(method, first);
        ASSERT_NE(view, nullptr);
        const QString key = Window(view)->ItemKeys().value(0);
        CurvedObjectInfo& tracing = *view->m_setting.pCurrentTracing;
        const QPoint at = FreeSpot(tracing);
        Click(view, at);
        ASSERT_TRUE(tracing.FindPointByName(key, first));
        Drag(view, at, at + QPoint(30, 20));
        ASSERT_EQ(view->m_undoList.back().kind, UndoPointsDragged);
        ClickOk(view);

        RunCeph(method, second);
        ASSERT_NE(Window(view), nullptr);
        const AnchorPoint* carried = tracing.FindPointByName(key, second);
        ASSERT_NE(carried, nullptr);
        EXPECT_EQ(carried->pt, CZevraPoint(at + QPoint(30, 20)));

        RibbonUndo();
        for (const int mode : {first, second}) {
            const AnchorPoint* point = tracing.FindPointByName(key, mode);
            ASSERT_NE(point, nullptr) << mode;
            EXPECT_EQ(point->pt, CZevraPoint(at)) << mode;
        }
        EXPECT_TRUE(Window(view)->IsItemChecked(0));
        EXPECT_EQ(UserEdits(view), 1u);
        RibbonUndo();
        EXPECT_FALSE(Holds(tracing, key));
        EXPECT_FALSE(Window(view)->IsItemChecked(0));
        EXPECT_FALSE(UndoEnabled());
        m_frame->CloseAllViews();
        Flush();
    }
}

// --- Undo through several switches of the mode --------------------------------------------------

namespace {

// Where each landmark is placed, mode by mode.
using placed_map = std::map<std::pair<QString, int>, CZevraPoint>;

placed_map PlacedIn(CurvedObjectInfo& tracing, const QStringList& keys) {
    placed_map placed;
    for (const QString& key : keys)
        for (const int mode : {kFullMode, kSimpleMode})
            if (const AnchorPoint* p = tracing.FindPointByName(key, mode))
                placed[{key, mode}] = p->pt;
    return placed;
}

// Places compared to well below a pixel: taking a record back re-places the tracing for the zoom it
// was made at, which may move a point by a rounding.
bool Near(const CZevraPoint& a, const CZevraPoint& b) {
    return std::abs(a.x - b.x) < 0.01 && std::abs(a.y - b.y) < 0.01;
}

bool SamePlaces(const placed_map& a, const placed_map& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
               return x.first == y.first && Near(x.second, y.second);
           });
}

std::string Describe(const placed_map& placed) {
    QStringList out;
    for (const auto& [at, pt] : placed)
        out << QStringLiteral("%1/%2@%3,%4")
                   .arg(at.first, at.second == kFullMode ? QStringLiteral("F") : QStringLiteral("S"))
                   .arg(pt.x, 0, 'f', 3)
                   .arg(pt.y, 0, 'f', 3);
    return out.join(QLatin1Char(' ')).toStdString();
}

int TeethIn(const CurvedObjectInfo& tracing, int mode) {
    return int(std::count_if(tracing.objects.begin(), tracing.objects.end(), [mode](const CurvedObject& c) {
        return !c.teeth.empty() && (c.modeMask & mode) != 0;
    }));
}

// What the user does: "Ceph" on a method in a mode (the window of the last one closed with OK
// first), a click placing the landmark the window asks for, a drag.
struct user_action {
    enum { Switch, Click, Drag } kind;
    int mode = 0;
    QPoint from;
    QPoint to;
    QString method;
};

// The landmarks of contours that belong to one mode alone (a tooth template counts in both).
placed_map OwnPlaces(const CurvedObjectInfo& tracing, const QStringList& keys) {
    placed_map own;
    for (const CurvedObject& c : tracing.objects) {
        if (c.modeMask != kFullMode && c.modeMask != kSimpleMode)
            continue;
        for (const AnchorPoint& p : c.landmarks)
            for (const QString& key : keys)
                if (p.HasName(key))
                    own.emplace(std::pair{key, c.modeMask}, p.pt);
    }
    return own;
}

// Every landmark's places, those of each mode's own contours, and the teeth fitted in each mode.
struct digitized {
    placed_map placed;
    placed_map own;
    int fullTeeth = 0;
    int simpleTeeth = 0;
};

class PlovitanViewModeSwitchUndoTest : public PlovitanViewCarryOverUndoTest {
protected:
    void SetUp() override {
        PlovitanViewCarryOverUndoTest::SetUp();
        for (const QString& method : {QStringLiteral("Downs"), QStringLiteral("Steiner+Wits")})
            for (const int mode : {kFullMode, kSimpleMode})
                for (const QString& key : MethodKeys(method, mode))
                    if (!m_keys.contains(key))
                        m_keys << key;
    }
    CPlovitanView* NewView() {
        CPlovitanView* view = OpenView();
        if (view) {
            view->SetZoom(1.0);
            view->ApplyZoomScale();
        }
        return view;
    }
    void Apply(CPlovitanView* view, const user_action& action) {
        switch (action.kind) {
        case user_action::Switch:
            if (Window(view))
                ClickOk(view);
            RunCeph(action.method, action.mode);
            break;
        case user_action::Click:
            Click(view, action.from);
            break;
        case user_action::Drag:
            Drag(view, action.from, action.to);
            break;
        }
    }
    digitized Digitized(CPlovitanView* view) {
        CurvedObjectInfo* tracing = view->m_setting.pCurrentTracing;
        if (!tracing)
            return {};
        return {PlacedIn(*tracing, m_keys), OwnPlaces(*tracing, m_keys), TeethIn(*tracing, kFullMode),
                TeethIn(*tracing, kSimpleMode)};
    }
    // What the actions leave on a fresh picture; the view goes again.
    digitized Replayed(const std::vector<user_action>& actions) {
        CPlovitanView* view = NewView();
        if (!view)
            return {};
        for (const user_action& action : actions)
            Apply(view, action);
        const digitized out = Digitized(view);
        view->SetModified(false);
        m_frame->FindFrame(view)->close();
        Flush();
        return out;
    }

    QStringList m_keys; // of every method the sequences open
};

} // namespace

// Landmarks placed in one mode, then in the other, and so on through a table of switches (a drag
// last in one of them, a change of method between openings in others), in both orders of the
// modes, all through "Ceph", the landmark window and the ribbon. After each Undo every landmark is placed in
// every mode exactly where, and every mode holds exactly the teeth, that the same work without the edit taken
// back leaves: the user's edit goes with the copies carried from it, every other landmark stays in each mode
// it was placed or carried in, and the teeth fitted from them stay.
TEST_F(PlovitanViewModeSwitchUndoTest, EachUndoLeavesWhatTheWorkWithoutThatEditLeaves) {
    struct phase {
        bool firstMode;
        int placings;
        bool drag; // after the placings: the window's first landmark, dragged
        QString method = QStringLiteral("Downs");
    };
    struct sequence {
        const char* what;
        std::vector<phase> phases;
        // Teeth in Full mode at the end where Simple mode came first (-1: not looked at).
        int fullTeeth = 2;
    };
    const QString steiner = QStringLiteral("Steiner+Wits");
    const sequence sequences[] = {
        {"one switch", {{true, 8, false}, {false, 6, false}}},
        {"there and back", {{true, 8, false}, {false, 6, false}, {true, 4, false}}},
        {"there, back and there, a drag last",
         {{true, 8, false}, {false, 6, false}, {true, 4, false}, {false, 0, true}}},
        // The other method opened in the mode just carried into: it lacks a landmark the first
        // one placed before its own.
        {"one switch, then the other method",
         {{true, 8, false}, {false, 0, false}, {false, 1, false, steiner}},
         -1},
        {"methods changed at every opening, a drag last",
         {{true, 8, false},
          {false, 4, false, steiner},
          {false, 1, false},
          {true, 2, false, steiner},
          {true, 0, true}},
         1},
    };
    for (const sequence& s : sequences) {
        for (const int first : {kSimpleMode, kFullMode}) {
            const int second = first == kFullMode ? kSimpleMode : kFullMode;
            SCOPED_TRACE(std::string(s.what) +
                         (first == kFullMode ? ", Full mode first" : ", Simple mode first"));
            CPlovitanView* view = NewView();
            ASSERT_NE(view, nullptr);
            std::vector<user_action> actions;
            std::vector<size_t> edits; // the actions that are edits of the user's
            std::vector<QString> named;
            for (const phase& p : s.phases) {
                const int mode = p.firstMode ? first : second;
                const digitized before = Digitized(view);
                actions.push_back({user_action::Switch, mode, {}, {}, p.method});
                Apply(view, actions.back());
                ASSERT_NE(Window(view), nullptr);
                ASSERT_EQ(view->m_setting.MeasureMode, mode);
                CurvedObjectInfo& tracing = *view->m_setting.pCurrentTracing;
                // A switch carries over and takes nothing; a tooth it fits takes its landmarks into
                // the template in this mode only, and leaves the other mode's points of them.
                const digitized after = Digitized(view);
                for (const auto& [at, pt] : before.placed)
                    EXPECT_TRUE(after.placed.count(at) && Near(after.placed.at(at), pt))
                        << "the switch took " << at.first.toStdString() << "\n"
                        << Describe(after.placed);
                for (const auto& [at, pt] : before.own)
                    EXPECT_TRUE(at.second == mode || (after.own.count(at) && Near(after.own.at(at), pt)))
                        << "the switch took the point of " << at.first.toStdString() << "\n"
                        << Describe(after.own);
                CDigitalDrawDlg* dlg = Window(view);
                for (int i = 0; i < p.placings; ++i) {
                    const int item = dlg->SelectedItem();
                    ASSERT_FALSE(item == dlg->ItemKeys().size() - 1 && dlg->IsItemChecked(item));
                    named.push_back(dlg->ItemKeys().value(item));
                    const size_t made = UserEdits(view);
                    actions.push_back({user_action::Click, mode, FreeSpot(tracing), {}, {}});
                    edits.push_back(actions.size() - 1);
                    Apply(view, actions.back());
                    ASSERT_EQ(UserEdits(view), made + 1) << named.back().toStdString();
                }
                if (p.drag) {
                    const QString key = dlg->ItemKeys().value(0);
                    const AnchorPoint* point = tracing.FindPointByName(key, mode);
                    ASSERT_NE(point, nullptr);
                    const QPoint from = point->pt.ToPoint();
                    named.push_back(QStringLiteral("drag of ") + key);
                    actions.push_back({user_action::Drag, mode, from, from + QPoint(25, 18), {}});
                    edits.push_back(actions.size() - 1);
                    Apply(view, actions.back());
                    ASSERT_EQ(view->m_undoList.back().kind, UndoPointsDragged);
                }
            }
            // Where Full mode came second, it carried the incisors' landmarks over and fitted them.
            if (first == kSimpleMode && s.fullTeeth >= 0) {
                ASSERT_EQ(Digitized(view).fullTeeth, s.fullTeeth);
            }

            // What each undo must leave: the work with the edits taken back left out, its switches kept.
            std::vector<digitized> expected;
            for (size_t undone = 1; undone <= edits.size(); ++undone) {
                std::vector<user_action> kept;
                for (size_t i = 0; i < actions.size(); ++i)
                    if (actions[i].kind == user_action::Switch || i < edits[edits.size() - undone])
                        kept.push_back(actions[i]);
                expected.push_back(Replayed(kept));
            }
            m_frame->m_mdiArea->setActiveSubWindow(m_frame->FindFrame(view));
            ASSERT_EQ(m_frame->GetActiveView(), view);

            for (size_t undone = 1; undone <= edits.size(); ++undone) {
                const std::string what = "the undo of " + named[edits.size() - undone].toStdString();
                ASSERT_TRUE(UndoEnabled()) << what;
                RibbonUndo();
                const digitized now = Digitized(view);
                const digitized& want = expected[undone - 1];
                EXPECT_TRUE(SamePlaces(now.placed, want.placed)) << what << " left\n"
                                                                 << Describe(now.placed) << "\nnot\n"
                                                                 << Describe(want.placed);
                EXPECT_TRUE(SamePlaces(now.own, want.own)) << what << " left\n"
                                                           << Describe(now.own) << "\nnot\n"
                                                           << Describe(want.own);
                EXPECT_EQ(now.fullTeeth, want.fullTeeth) << what;
                EXPECT_EQ(now.simpleTeeth, want.simpleTeeth) << what;
                // The view follows no contour but the tracing's own, and paints.
                CurvedObjectInfo& tracing = *view->m_setting.pCurrentTracing;
                for (const CurvedObject* c : {view->m_pHoverObject, view->m_pHandleObject})
                    EXPECT_TRUE(!c || TracingHolds(tracing, c));
                EXPECT_FALSE(view->viewport()->grab().isNull());
            }
            EXPECT_FALSE(UndoEnabled());
            EXPECT_TRUE(view->m_setting.pCurrentTracing->objects.empty());
            m_frame->CloseAllViews();
            Flush();
        }
    }
}
