// "Digitize Setup" on a view of a main window: the lists of the chosen method and mode, and what
// "Start" writes into the view's digitizing record.
#include "gui/view/DigitalInitDlg.h"

#include "DigitizeViewFixture.h"

#include "core/engine/DigitalDrawSetting.h"
#include "support/TestSupport.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Selected texts, sorted: the list keeps the catalogue's order, the method its own.
QStringList SelectedTexts(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            out << list->item(i)->text();
    out.sort();
    return out;
}

// Builds the expected measure selection for a method: the names of its measure indices, skipping
// the title and blank entries and any index whose name lookup fails, sorted so it compares
// directly with SelectedTexts.
QStringList NamedMeasures(CCephEngine& engine, const QString& method) {
    QStringList names;
    // The method must be one the engine knows, since the returned list is dereferenced directly.
    for (int index : *engine.GetMethodMeasures(method)) {
        QString name;
        if (index != kTitleMeasureIndex && index != kBlankMeasureIndex && engine.GetMeasureName(index, name))
            names << name;
    }
    names.sort();
    return names;
}

// Clicks at the centre of the row's visual rectangle on the viewport, where list items take their
// mouse events; with twice set it sends one double click instead of a single click.
void ClickRow(QListWidget* list, int row, bool twice = false) {
    const QPoint at = list->visualItemRect(list->item(row)).center();
    if (twice)
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    else
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
}

// A custom method whose Full and Simple landmark lists differ, added to the engine.
QString AddMixedMethod(CCephEngine& engine) {
    // Starts from a copy of Tweed, so the new method keeps Tweed's measures and only its name,
    // type and landmark list change.
    ceph_method_def mixed = *engine.FindMethod(QStringLiteral("Tweed"));
    mixed.MethodName = QStringLiteral("Mixed");
    mixed.MethodType = kCustomMethodType;
    // Each pair is a point index and its measure type; the Full and Simple entries name different
    // points, so switching mode must change the selected landmarks.
    mixed.methPoint = {{6, kFullMode}, {7, 3}, {3, kSimpleMode}, {2, kFullMode}, {4, kSimpleMode}};
    // Appended to the engine's method list, so the dialog lists it beside the canonical methods.
    engine.m_methods.push_back(mixed);
    return mixed.MethodName;
}

// Adds nothing: the view, the engine and the message recorder all come from CDigitizeViewTest.
class DigitalInitDlgTest : public CDigitizeViewTest {};

} // namespace

TEST_F(DigitalInitDlgTest, EmptyMethodOpensOnDownsInFullModeWithTheDefaultRuler) {
    CPlovitanView* view = OpenView();
    ASSERT_NE(view, nullptr);
    // Clearing the method, the mode and the ruler at once checks all three fallbacks together.
    view->m_setting.MethodName.clear();
    view->m_setting.MeasureMode = 0;
    view->m_setting.RulerLength = 0.0;
    CDigitalInitDlg dlg(&view->m_setting);
    ASSERT_TRUE(dlg.OnInitDialog());

    // An empty method falls back without a message, unlike the unknown name in the next test.
    EXPECT_TRUE(Recorder().Messages().isEmpty());
    EXPECT_EQ(dlg.m_analysisList->count(), static_cast<int>(Engine().m_methods.size()));
    EXPECT_EQ(SelectedTexts(dlg.m_analysisList), QStringList{QStringLiteral("Downs")});
    EXPECT_TRUE(dlg.m_fullMode->isChecked());
    EXPECT_FALSE(dlg.m_simpleMode->isChecked());
    EXPECT_EQ(dlg.m_rulerEdit->text(), QStringLiteral("20.0"));
    // OnInitDialog writes the fallbacks into the record straight away, before any "Start".
    EXPECT_EQ(view->m_setting.MethodName, QStringLiteral("Downs"));
    EXPECT_EQ(view->m_setting.MeasureMode, 1);
    EXPECT_DOUBLE_EQ(view->m_setting.RulerLength, 20.0);
    // The landmark list shows every engine point, and only the method's Full-mode landmarks are
    // selected, so the selection count is compared rather than the texts.
    EXPECT_EQ(dlg.m_pointList->count(), static_cast<int>(Engine().m_points.size()));
    EXPECT_EQ(SelectedTexts(dlg.m_pointList).size(), MethodKeys(QStringLiteral("Downs"), kFullMode).size());
    EXPECT_EQ(SelectedTexts(dlg.m_measureList), NamedMeasures(Engine(), QStringLiteral("Downs")));
}

TEST_F(DigitalInitDlgTest, UnknownMethodIsReplacedByDownsEvenWhenCancelled) {
    CPlovitanView* view = OpenView();
    ASSERT_NE(view, nullptr);
    view->m_setting.MethodName = QStringLiteral("Deleted Method");
    view->m_setting.MeasureMode = 2;
    view->m_setting.RulerLength = 35.0;
    {
        CDigitalInitDlg dlg(&view->m_setting);
        ASSERT_TRUE(dlg.OnInitDialog());
        dlg.m_cancelButton->click();
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
    }
    EXPECT_EQ(Recorder().Messages(),
              QStringList{QStringLiteral(
                  "The Ceph method 'Deleted Method' isn't supported, using 'Downs' defaultly!")});
    // The unknown name is replaced during OnInitDialog, so Cancel cannot undo it; mode 2 is reset
    // to 1 as well.
    EXPECT_EQ(view->m_setting.MethodName, QStringLiteral("Downs"));
    EXPECT_EQ(view->m_setting.MeasureMode, 1);
    // A nonzero ruler survives the fallback unchanged.
    EXPECT_DOUBLE_EQ(view->m_setting.RulerLength, 35.0);
    // Rewriting the record alone does not mark the view modified.
    EXPECT_FALSE(view->IsModified());
}

TEST_F(DigitalInitDlgTest, ModeChangesTheLandmarksOnlyAndTheListsIgnoreClicks) {
    const QString method = AddMixedMethod(Engine());
    CPlovitanView* view = OpenView();
    ASSERT_NE(view, nullptr);
    view->m_setting.MethodName = method;
    view->m_setting.MeasureMode = kFullMode;
    CDigitalInitDlg dlg(&view->m_setting);
    ASSERT_TRUE(dlg.OnInitDialog());
    // The dialog is shown so that the mouse clicks below reach visible widgets.
    dlg.show();
    EXPECT_EQ(SelectedTexts(dlg.m_analysisList), QStringList{method});
    const QStringList measures = SelectedTexts(dlg.m_measureList);
    const QStringList fullPoints = SelectedTexts(dlg.m_pointList);
    ASSERT_EQ(fullPoints.size(), MethodKeys(method, kFullMode).size());

    // Simple mode reselects landmarks from the Mixed method's Simple entries, while the measure
    // selection stays the same.
    QTest::mouseClick(dlg.m_simpleMode, Qt::LeftButton);
    EXPECT_EQ(dlg.m_mode, kSimpleMode);
    EXPECT_EQ(SelectedTexts(dlg.m_pointList).size(), MethodKeys(method, kSimpleMode).size());
    EXPECT_NE(SelectedTexts(dlg.m_pointList), fullPoints);
    EXPECT_EQ(SelectedTexts(dlg.m_measureList), measures);

    // Clicks on the two display lists change nothing; the analysis list reacts.
    const QStringList simplePoints = SelectedTexts(dlg.m_pointList);
    ClickRow(dlg.m_pointList, 0);
    // Row 1 is double-clicked, so neither kind of click may change a display list.
    ClickRow(dlg.m_pointList, 1, true);
    ClickRow(dlg.m_measureList, 0);
    EXPECT_EQ(SelectedTexts(dlg.m_pointList), simplePoints);
    EXPECT_EQ(SelectedTexts(dlg.m_measureList), measures);
    // Finds the Downs row by its exact text; front() takes the only match.
    const int downs = dlg.m_analysisList->row(
        dlg.m_analysisList->findItems(QStringLiteral("Downs"), Qt::MatchExactly).front());
    // A click on the analysis list switches the dialog's method and refills both display lists,
    // keeping Simple mode.
    ClickRow(dlg.m_analysisList, downs);
    EXPECT_EQ(dlg.m_methodName, QStringLiteral("Downs"));
    EXPECT_EQ(SelectedTexts(dlg.m_measureList), NamedMeasures(Engine(), QStringLiteral("Downs")));
    EXPECT_EQ(SelectedTexts(dlg.m_pointList).size(), MethodKeys(QStringLiteral("Downs"), kSimpleMode).size());
    // Nothing reaches the record before "Start".
    EXPECT_EQ(view->m_setting.MethodName, method);
    EXPECT_EQ(view->m_setting.MeasureMode, kFullMode);
    EXPECT_TRUE(Recorder().Messages().isEmpty());
}

TEST_F(DigitalInitDlgTest, StartStoresTheChoicesAndMarksOnlyRealChanges) {
    struct Case {
        const char* name;
        QString method; // selected before "Start"; empty: unchanged
        QString ruler;  // typed; empty: unchanged
        int mode;       // 0: unchanged
        bool modified;
        double storedRuler;
        bool placed = true; // the tracing holds a landmark
    };
    // Worked case: "abc" is not a number, so the ruler is stored as 0.0, which differs from 25.0
    // and marks the view. A new method alone marks nothing, and with no landmark placed even a new
    // ruler and mode mark nothing.
    const Case cases[] = {
        {"same choices", QString(), QString(), 0, false, 25.0},
        {"ruler not a number", QString(), QStringLiteral("abc"), 0, true, 0.0},
        // Another method asks for other landmarks; nothing of the tracing has changed yet.
        {"other method", QStringLiteral("Tweed"), QString(), 0, false, 25.0},
        {"other method and ruler", QStringLiteral("Tweed"), QStringLiteral("30"), 0, true, 30.0},
        {"other mode", QString(), QString(), kSimpleMode, true, 25.0},
        // Before the first landmark a save would write nothing of them: no mark.
        {"other method, nothing placed", QStringLiteral("Tweed"), QString(), 0, false, 25.0, false},
        {"other everything, nothing placed", QStringLiteral("Tweed"), QStringLiteral("30"), kSimpleMode,
         false, 30.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPlovitanView* view = OpenView();
        ASSERT_NE(view, nullptr);
        view->m_setting.MethodName = QStringLiteral("Downs");
        view->m_setting.MeasureMode = kFullMode;
        view->m_setting.RulerLength = 25.0;
        // NextPointIndex 7 and two results are set up so that Start's reset to 0 and to an empty
        // results list can be seen.
        view->m_setting.NextPointIndex = 7;
        ASSERT_EQ(view->CreatePointSet(), 0);
        if (c.placed)
            Place(view, {QStringLiteral("N")}, kFullMode);
        view->m_setting.pCurrentTracing->results.resize(2);
        // Clears the flag so that only "Start" can set it.
        view->SetModified(false);

        CDigitalInitDlg dlg(&view->m_setting);
        ASSERT_TRUE(dlg.OnInitDialog());
        // setCurrentItem selects the method without a mouse click; front() expects the method to
        // be listed.
        if (!c.method.isEmpty())
            dlg.m_analysisList->setCurrentItem(
                dlg.m_analysisList->findItems(c.method, Qt::MatchExactly).front());
        if (!c.ruler.isEmpty())
            dlg.m_rulerEdit->setText(c.ruler);
        if (c.mode == kSimpleMode)
            dlg.m_simpleMode->click();
        dlg.m_startButton->click();

        // With no method chosen, the record keeps Downs.
        const QString method = c.method.isEmpty() ? QStringLiteral("Downs") : c.method;
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(view->IsModified(), c.modified);
        EXPECT_EQ(view->m_setting.MethodName, method);
        EXPECT_DOUBLE_EQ(view->m_setting.RulerLength, c.storedRuler);
        EXPECT_EQ(view->m_setting.MeasureMode, c.mode ? c.mode : kFullMode);
        // Start copies the method's landmark list into the record and sets PointCount from it,
        // even when the method has not changed.
        EXPECT_EQ(view->m_setting.methPoint, *Engine().GetMethodPoints(method));
        EXPECT_EQ(view->m_setting.PointCount, static_cast<int>(view->m_setting.methPoint.size()));
        EXPECT_EQ(view->m_setting.NextPointIndex, 0);
        EXPECT_TRUE(view->m_setting.pCurrentTracing->results.empty());
        // Closing the views and flushing deferred deletions lets each case start with a single new
        // view.
        m_frame->CloseAllViews();
        Flush();
    }
    // No case posts a message, not even the non-numeric ruler.
    EXPECT_TRUE(Recorder().Messages().isEmpty());
}

TEST_F(DigitalInitDlgTest, StartWithoutAModeAsksForOneAndStaysOpen) {
    CPlovitanView* view = OpenView();
    ASSERT_NE(view, nullptr);
    view->m_setting.MethodName = QStringLiteral("Downs");
    view->m_setting.MeasureMode = 0; // neither button checked
    CDigitalInitDlg dlg(&view->m_setting);
    ASSERT_TRUE(dlg.OnInitDialog());
    dlg.show();
    dlg.m_rulerEdit->setText(QStringLiteral("30"));
    // Start stores the typed ruler first, then finds neither mode checked, posts the prompt and
    // leaves the dialog open.
    dlg.m_startButton->click();
    EXPECT_EQ(Recorder().Messages(), QStringList{QStringLiteral("Please choose mode: Full / Simple")});
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_DOUBLE_EQ(view->m_setting.RulerLength, 30.0); // stored before the mode was asked for
    EXPECT_FALSE(view->IsModified());                    // no tracing yet: nothing a save would change

    // Without an active view "Start" does nothing at all.
    Recorder().Clear();
    // Closing every view and flushing deletions leaves the frame with no active view.
    m_frame->CloseAllViews();
    Flush();
    // A default record that belongs to no view, so the dialog can be built without one.
    digital_draw_setting orphan;
    CDigitalInitDlg alone(&orphan);
    ASSERT_TRUE(alone.OnInitDialog());
    alone.show();
    alone.m_startButton->click();
    EXPECT_TRUE(alone.isVisible());
    EXPECT_TRUE(Recorder().Messages().isEmpty());
}
