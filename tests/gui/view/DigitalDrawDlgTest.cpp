// The landmark window of a view: the landmarks of the method in the mode, ticks of the placed
// ones, the next one selected with its meaning and markers, the magnifier, and the end of
// digitizing.
#include "gui/view/DigitalDrawDlg.h"

#include "DigitizeViewFixture.h"

#include "core/engine/DigitalDrawSetting.h"
#include "core/view/DigitizePictures.h"
#include "gui/view/PictureFrame.h"
#include "gui/widgets/MyMFCButton.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QListWidget>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <cmath>

namespace {

// Fixture whose helpers open a digitizing view with its landmark window and read that window's
// ticks and pictures.
class DigitalDrawDlgTest : public CDigitizeViewTest {
protected:
    // A view digitizing the method in the mode, with its landmark window open.
    CPlovitanView* Start(const QString& method, int mode, const QStringList& placed = {},
                         int placedMask = 3) {
        // Null when the view cannot be opened or its landmark window cannot be made.
        CPlovitanView* view = OpenView();
        if (!view)
            return nullptr;
        // The record is prepared and the given landmarks placed before the window is made and
        // digitizing begins, so both see them.
        PrepareRecord(view, method, mode);
        Place(view, placed, placedMask);
        if (!view->CreateOperationWindow(m_frame.get()))
            return nullptr;
        view->BeginDigitizing();
        return view;
    }

    static CDigitalDrawDlg* Window(CPlovitanView* view) {
        // Null when the view has no landmark window of this type.
        return qobject_cast<CDigitalDrawDlg*>(view->m_pDigitalDrawDlg);
    }

    // Indexes of the checked rows, in list order.
    std::vector<int> Ticked(CDigitalDrawDlg* dlg) {
        std::vector<int> out;
        for (int i = 0; i < dlg->m_pointList->count(); ++i)
            if (dlg->IsItemChecked(i))
                out.push_back(i);
        return out;
    }

    // Whether the picture shows the red marker at the landmark's scaled position.
    static bool MarkerAt(const QImage& picture, CZevraPoint position, QSize bitmap) {
        // The picture is the bitmap scaled down to fit, never up: when the width gives the smaller
        // ratio, a 401-pixel-wide picture of the 803-wide bitmap gives about 0.4994, so x = 100
        // lands at 49.
        const double scale = std::min({1.0, static_cast<double>(picture.width()) / bitmap.width(),
                                       static_cast<double>(picture.height()) / bitmap.height()});
        // Positions are truncated, then kept at least two pixels in from the top and left edges.
        const int x = std::max(static_cast<int>(position.x * scale), 2);
        const int y = std::max(static_cast<int>(position.y * scale), 2);
        return picture.pixel(x, y) == qRgb(255, 0, 0);
    }
};

// Indexes from `from` up to but not including `to`: Range(0, 2) is {0, 1}.
std::vector<int> Range(int from, int to) {
    std::vector<int> out;
    for (int i = from; i < to; ++i)
        out.push_back(i);
    return out;
}

} // namespace

TEST_F(DigitalDrawDlgTest, ListsTheModesLandmarksAndSelectsTheFirstUnplaced) {
    // Each mode in turn, with its first two landmarks placed in that same mode.
    for (int mode : {kFullMode, kSimpleMode}) {
        SCOPED_TRACE(mode);
        const QStringList keys = MethodKeys(QStringLiteral("Downs"), mode);
        ASSERT_GT(keys.size(), 3);
        CPlovitanView* view = Start(QStringLiteral("Downs"), mode, keys.mid(0, 2), mode);
        ASSERT_NE(view, nullptr);
        CDigitalDrawDlg* dlg = Window(view);
        ASSERT_NE(dlg, nullptr);
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Edit Measurement Window - Downs"));
        EXPECT_EQ(dlg->ItemKeys(), keys);
        EXPECT_EQ(Ticked(dlg), Range(0, 2));
        // Two are placed, so the first unplaced is index 2, and the view's next-point index
        // agrees.
        EXPECT_EQ(dlg->SelectedItem(), 2);
        EXPECT_EQ(view->m_setting.PointCount, keys.size());
        EXPECT_EQ(view->m_setting.NextPointIndex, 2);
        const QString next = keys[2];
        EXPECT_EQ(dlg->Description(), Engine().GetPointDescription(next));
        // The view's prompt is the key, a dash and the landmark's display name.
        EXPECT_EQ(view->m_nextPointPrompt, next + " - " + Engine().GetPointDisplayName(next));
        // The red marker sits at the next landmark's position on each of the two pictures, scaled
        // from the bitmap size given.
        EXPECT_TRUE(MarkerAt(dlg->m_leftPicture->Picture(), Engine().GetPointLeftPos(next), QSize(803, 728)));
        EXPECT_TRUE(
            MarkerAt(dlg->m_rightPicture->Picture(), Engine().GetPointRightPos(next), QSize(661, 657)));

        // Clicks on the list never move the selection; placing the next one does.
        QTest::mouseClick(dlg->m_pointList->viewport(), Qt::LeftButton, {},
                          dlg->m_pointList->visualItemRect(dlg->m_pointList->item(0)).center());
        // A click on row 0 leaves the selection on row 2.
        EXPECT_EQ(dlg->SelectedItem(), 2);
        Place(view, {next}, mode);
        // After the landmark is placed, the sync re-ticks the list and moves the selection and
        // next index on to 3.
        view->SyncPointList(&view->m_setting, 2, static_cast<int>(keys.size()));
        EXPECT_EQ(Ticked(dlg), Range(0, 3));
        EXPECT_EQ(dlg->SelectedItem(), 3);
        EXPECT_EQ(view->m_setting.NextPointIndex, 3);
        // All views are closed and their deletion flushed, so the next mode starts from a fresh
        // view.
        m_frame->CloseAllViews();
        Flush();
    }
}

// Only the program moves the landmark to place: no button, double click, drag, key or typed text on
// the list changes it, nor its description and prompt, and the next click in the view places it.
TEST_F(DigitalDrawDlgTest, NoInputOnTheListChangesTheLandmarkToPlace) {
    const QStringList keys = MethodKeys(QStringLiteral("Downs"), kFullMode);
    // More than six landmarks, since rows 5 and 0 are used as targets.
    ASSERT_GT(keys.size(), 6);
    CPlovitanView* view = Start(QStringLiteral("Downs"), kFullMode, keys.mid(0, 2), kFullMode);
    ASSERT_NE(view, nullptr);
    CDigitalDrawDlg* dlg = Window(view);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg));
    QListWidget* list = dlg->m_pointList;
    QWidget* viewport = list->viewport();
    const QString next = keys[2];
    const QString prompt = view->m_nextPointPrompt;
    ASSERT_EQ(dlg->SelectedItem(), 2);
    ASSERT_EQ(prompt, next + " - " + Engine().GetPointDisplayName(next));
    // Row 5 and row 0 must be on screen so the events below land on items.
    const QPoint other = list->visualItemRect(list->item(5)).center();
    const QPoint first = list->visualItemRect(list->item(0)).center();
    ASSERT_TRUE(viewport->rect().contains(other) && viewport->rect().contains(first));

    // Sends a mouse event straight to the list's viewport with the held buttons as given, so
    // press, move, release and double click can be put in any order.
    const auto mouse = [viewport](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
                                  Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QMouseEvent event(type, QPointF(at), QPointF(viewport->mapToGlobal(at)), button, held, modifiers);
        QApplication::sendEvent(viewport, &event);
    };
    // Row 2 stays selected and current, alone, with its description and the view's prompt
    // unchanged.
    const auto expectUnchanged = [&](const char* what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(dlg->SelectedItem(), 2);
        EXPECT_EQ(list->currentRow(), 2);
        EXPECT_EQ(list->selectedItems().size(), 1);
        EXPECT_EQ(dlg->Description(), Engine().GetPointDescription(next));
        EXPECT_EQ(view->m_nextPointPrompt, prompt);
    };

    // Every button, and for the single click also with Ctrl and Shift held.
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton, Qt::BackButton,
                                   Qt::ForwardButton, Qt::TaskButton, Qt::ExtraButton4}) {
        SCOPED_TRACE(static_cast<int>(button));
        for (Qt::KeyboardModifiers modifiers :
             {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ControlModifier),
              Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
            mouse(QEvent::MouseButtonPress, other, button, button, modifiers);
            mouse(QEvent::MouseButtonRelease, other, button, Qt::NoButton, modifiers);
            expectUnchanged("click");
        }
        mouse(QEvent::MouseButtonPress, other, button, button);
        mouse(QEvent::MouseButtonRelease, other, button, Qt::NoButton);
        mouse(QEvent::MouseButtonDblClick, other, button, button);
        mouse(QEvent::MouseButtonRelease, other, button, Qt::NoButton);
        expectUnchanged("double click");
        // A drag from one item over others, and a release on an item whose press went elsewhere.
        mouse(QEvent::MouseButtonPress, first, button, button);
        mouse(QEvent::MouseMove, other, Qt::NoButton, button);
        mouse(QEvent::MouseMove, first, Qt::NoButton, button);
        mouse(QEvent::MouseButtonRelease, other, button, Qt::NoButton);
        expectUnchanged("drag");
    }

    // Keys, even with the focus put on the list, and text typed through an input method.
    list->setFocus();
    // Each key goes both to the list and to the window itself.
    for (const QKeySequence& sequence :
         {QKeySequence(Qt::Key_Down), QKeySequence(Qt::Key_Up), QKeySequence(Qt::Key_Home),
          QKeySequence(Qt::Key_End), QKeySequence(Qt::Key_PageDown), QKeySequence(Qt::Key_PageUp),
          QKeySequence(Qt::Key_Space), QKeySequence(Qt::Key_Tab), QKeySequence(QKeySequence::SelectAll)}) {
        QTest::keySequence(list, sequence);
        QTest::keySequence(dlg, sequence);
        expectUnchanged(qPrintable(sequence.toString()));
    }
    // Type-ahead by row 5's whole key, then by row 0's first letter.
    QTest::keyClicks(list, keys[5]);
    QTest::keyClicks(list, keys[0].left(1));
    expectUnchanged("type-ahead");
    // An input method commit of row 5's key.
    QInputMethodEvent typed;
    typed.setCommitString(keys[5]);
    QApplication::sendEvent(list, &typed);
    expectUnchanged("input method");

    // The window's refresh keeps it, and the next click in the view places it where clicked.
    Flush();
    expectUnchanged("refresh");
    // The next click in the view places row 2's landmark, not row 5's, at the clicked point.
    Click(view, QPoint(120, 90));
    const AnchorPoint* placed = view->m_setting.pCurrentTracing->FindPointByName(next, kFullMode);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->pt, CZevraPoint(120, 90));
    EXPECT_EQ(view->m_setting.pCurrentTracing->FindPointByName(keys[5], kFullMode), nullptr);
    // Placing it moves the selection and current row on to 3.
    EXPECT_EQ(dlg->SelectedItem(), 3);
    EXPECT_EQ(list->currentRow(), 3);
}

TEST_F(DigitalDrawDlgTest, AllPlacedSelectsTheLastAndEmptiesThePrompt) {
    // Every Tweed landmark is placed before the window opens.
    const QStringList keys = MethodKeys(QStringLiteral("Tweed"), kFullMode);
    CPlovitanView* view = Start(QStringLiteral("Tweed"), kFullMode, keys, kFullMode);
    ASSERT_NE(view, nullptr);
    CDigitalDrawDlg* dlg = Window(view);
    EXPECT_EQ(Ticked(dlg), Range(0, static_cast<int>(keys.size())));
    // With none left, the last row is selected while the next index is one past it, equal to the
    // count.
    EXPECT_EQ(dlg->SelectedItem(), keys.size() - 1);
    EXPECT_EQ(view->m_setting.NextPointIndex, keys.size());
    EXPECT_TRUE(view->m_nextPointPrompt.isEmpty());
    EXPECT_EQ(dlg->Description(), Engine().GetPointDescription(keys.back()));

    // A repaint re-ticks from the tracing and keeps the last one selected.
    dlg->m_pointList->clearSelection();
    // The selection and a tick are cleared by hand; OnPaint rebuilds the ticks from the tracing.
    dlg->SetItemChecked(0, false);
    dlg->OnPaint();
    EXPECT_EQ(Ticked(dlg), Range(0, static_cast<int>(keys.size())));
}

TEST_F(DigitalDrawDlgTest, LandmarksOfTheOtherModeArePlacedAgainInThisOne) {
    const QStringList keys = MethodKeys(QStringLiteral("Downs"), kFullMode);
    // The first three landmarks are placed in the simple mode while the view digitizes the full
    // mode.
    CPlovitanView* view = Start(QStringLiteral("Downs"), kFullMode, keys.mid(0, 3), kSimpleMode);
    ASSERT_NE(view, nullptr);
    CDigitalDrawDlg* dlg = Window(view);
    CurvedObjectInfo* tracing = view->m_setting.pCurrentTracing;
    EXPECT_EQ(Ticked(dlg), Range(0, 3));
    EXPECT_EQ(dlg->SelectedItem(), 3);
    // Each of them now has a full-mode point too, at the same position as its simple-mode one.
    for (const QString& key : keys.mid(0, 3)) {
        const AnchorPoint* full = tracing->FindPointByName(key, kFullMode);
        const AnchorPoint* simple = tracing->FindPointByName(key, kSimpleMode);
        ASSERT_NE(full, nullptr) << key.toStdString();
        ASSERT_NE(simple, nullptr);
        EXPECT_EQ(full->pt, simple->pt) << key.toStdString();
    }
}

TEST_F(DigitalDrawDlgTest, ZoomChoiceSetsTheFactorAndRedrawsTheMagnifier) {
    CPlovitanView* view = Start(QStringLiteral("Downs"), kFullMode);
    ASSERT_NE(view, nullptr);
    CDigitalDrawDlg* dlg = Window(view);
    // x2 is the starting factor.
    EXPECT_EQ(dlg->m_magnifierFactor, 2);
    EXPECT_EQ(dlg->m_zoomCombo->currentText(), QStringLiteral("x2"));
    // Drawing the magnifier records the point it was drawn for.
    view->DrawMagnifier(50, 40);
    EXPECT_EQ(dlg->m_lastMagnifierPos, QPoint(50, 40));
    // The picture is emptied, so a new one can only come from the redraw that the zoom change
    // makes.
    dlg->m_magnifier->SetPicture(QImage());

    // Choosing x5 sets the factor and redraws at the last recorded point.
    dlg->m_zoomCombo->setCurrentIndex(dlg->m_zoomCombo->findText(QStringLiteral("x5")));
    EXPECT_EQ(dlg->m_magnifierFactor, 5);
    const QImage magnified = dlg->m_magnifier->Picture();
    ASSERT_FALSE(magnified.isNull());
    const int side = std::min(dlg->m_magnifier->width(), dlg->m_magnifier->height());
    EXPECT_EQ(magnified.size(), QSize(side, side));
    // The film around the point, with the cursor's cross-hair through the centre.
    const QImage film = RenderMagnifier(view->viewport()->grab().toImage(), QPoint(50, 40), side, 5);
    // Away from the centre lines the pixels match the reference.
    EXPECT_EQ(magnified.pixel(side / 4, side / 4), film.pixel(side / 4, side / 4));
    EXPECT_EQ(magnified.pixel(3 * side / 4, side / 4), film.pixel(3 * side / 4, side / 4));
    bool crossed = false;
    // Within five pixels of the centre column some pixel differs: the cross-hair's vertical line.
    for (int d = -5; d <= 5; ++d)
        crossed = crossed || magnified.pixel(side / 2 + d, side / 4) != film.pixel(side / 2 + d, side / 4);
    EXPECT_TRUE(crossed);

    // No choice, index -1, keeps the last factor.
    dlg->m_zoomCombo->setCurrentIndex(-1);
    EXPECT_EQ(dlg->m_magnifierFactor, 5);
}

TEST_F(DigitalDrawDlgTest, KeysNeverCloseTheWindow) {
    CPlovitanView* view = Start(QStringLiteral("Downs"), kFullMode);
    ASSERT_NE(view, nullptr);
    QPointer<CDigitalDrawDlg> dlg = Window(view);
    // None of these keys closes the window, whether sent to it or to its list, and Down does not
    // move the selection off row 0.
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Down}) {
        QTest::keyClick(dlg.data(), key);
        QTest::keyClick(dlg->m_pointList, key);
    }
    Flush();
    ASSERT_FALSE(dlg.isNull());
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->SelectedItem(), 0);
}

TEST_F(DigitalDrawDlgTest, OkAndExitComputeTheResultsAndClose) {
    struct Case {
        const char* name;
        bool exitButton;
        bool complete;
    };
    // OK and Exit with every landmark placed, and OK with only two placed.
    for (const Case& c : {Case{"ok, all placed", false, true}, Case{"exit, all placed", true, true},
                          Case{"ok, some missing", false, false}}) {
        SCOPED_TRACE(c.name);
        Recorder().Clear();
        const QStringList keys = MethodKeys(QStringLiteral("Downs"), kFullMode);
        CPlovitanView* view = Start(QStringLiteral("Downs"), kFullMode, c.complete ? keys : keys.mid(0, 2));
        ASSERT_NE(view, nullptr);
        QPointer<CDigitalDrawDlg> dlg = Window(view);
        // Digitizing has the view in edit mode 1.
        ASSERT_EQ(view->m_editMode, 1);
        (c.exitButton ? dlg->m_exitButton : dlg->m_okButton)->click();

        // Either button ends edit mode and turns the measurement display on.
        EXPECT_EQ(view->m_editMode, 0);
        EXPECT_EQ(view->m_measureDisplay, 1);
        // The view lets go of the window at once; the window itself is deleted only when deferred
        // deletions run.
        EXPECT_EQ(view->m_pDigitalDrawDlg, nullptr);
        Flush();
        EXPECT_TRUE(dlg.isNull());
        const auto& results = view->m_setting.pCurrentTracing->results;
        // All placed: the results hold a Downs entry and no message is shown.
        if (c.complete) {
            EXPECT_TRUE(Recorder().Messages().isEmpty());
            EXPECT_TRUE(std::any_of(results.begin(), results.end(),
                                    [](const ceph_method_result& r) { return r.MethodName == "Downs"; }));
        } else {
            // Some missing: one message, and no results.
            EXPECT_EQ(
                Recorder().Messages(),
                QStringList{QStringLiteral("The ceph method 'Downs' wasn't supported, or measurement points "
                                           "of this method haven't been finished!")});
            EXPECT_TRUE(results.empty());
        }
        m_frame->CloseAllViews();
        Flush();
    }
}

TEST_F(DigitalDrawDlgTest, ScrollingTheListByTheWheelStaysThroughTheWindowsRepaints) {
    CPlovitanView* view = Start(QStringLiteral("Downs"), kFullMode);
    ASSERT_NE(view, nullptr);
    CDigitalDrawDlg* dlg = Window(view);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg));
    QListWidget* list = dlg->m_pointList;
    ASSERT_EQ(dlg->SelectedItem(), 0);
    QScrollBar* bar = list->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the list must be longer than the window shows";

    const QPoint at = list->viewport()->rect().center();
    // One wheel notch downward, an angle of -120.
    QWheelEvent wheel(QPointF(at), QPointF(list->viewport()->mapToGlobal(at)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list->viewport(), &wheel);
    const int scrolled = bar->value();
    ASSERT_GT(scrolled, 0);

    // The window repaints (the scroll bar's own repaint paints the window behind it): the list stays
    // where the wheel put it, its first row shown is the one the bar says, the selection is kept.
    dlg->repaint();
    // Each repaint is followed by event processing, so any queued paint runs before the checks.
    QCoreApplication::processEvents();
    dlg->repaint();
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), scrolled);
    // The row at the viewport's top-left is the bar's value, so the bar counts rows here.
    EXPECT_EQ(list->indexAt(QPoint(2, 2)).row(), scrolled);
    EXPECT_EQ(dlg->SelectedItem(), 0);

    // Placing the landmark moves the selection on and brings it into sight.
    Click(view, QPoint(60, 60));
    EXPECT_EQ(dlg->SelectedItem(), 1);
    // The new selection's row overlaps the visible area.
    EXPECT_TRUE(list->viewport()->rect().intersects(list->visualItemRect(list->item(1))));
}

TEST_F(DigitalDrawDlgTest, ClosingTheViewTakesItsToolWindowsOffTheScreenAtOnce) {
    CPlovitanView* view = Start(QStringLiteral("Downs"), kFullMode);
    ASSERT_NE(view, nullptr);
    QPointer<CDigitalDrawDlg> dlg = Window(view);
    ASSERT_TRUE(dlg && dlg->isVisible());
    // A command that closes the views (an import) goes on with dialogs of its own before the
    // closed window is deleted: its tool windows must not wait for that.
    ASSERT_TRUE(m_frame->CloseAllViews());
    // Closing the views hides the window at once but does not delete it yet.
    ASSERT_TRUE(dlg);
    EXPECT_FALSE(dlg->isVisible());
    Flush();
    // After Flush the window is gone.
    EXPECT_FALSE(dlg);
}
