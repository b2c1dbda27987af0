// The custom analysis-method editor: a method made in it is offered by "Digitize Setup", computed
// on a traced progress and shown by the result dialog, comes back after a restart and is deleted
// cleanly; the name rules, the click lock, the save question and the name dialog.
#include "gui/report/SettingCephMethodDlg.h"

#include "core/app/PlovitanApp.h"
#include "core/base/CommandIds.h"
#include "core/engine/CephEngine.h"
#include "core/report/CustomMethods.h"
#include "gui/report/ReportDlg.h"
#include "gui/shell/FrameLinks.h"
#include "gui/view/DigitalInitDlg.h"
#include "gui/widgets/DragAndDropListBox.h"
#include "gui/widgets/MyMFCButton.h"

#include "core/database/DatabaseTestSupport.h"
#include "core/view/DigitizeTestSupport.h"
#include "gui/view/DigitizeViewFixture.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>

namespace {

QStringList Texts(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

void Select(QListWidget* list, const QString& text) {
    const int row = Texts(list).indexOf(text);
    ASSERT_GE(row, 0) << text.toStdString();
    list->setCurrentRow(row);
}

// Answers the name dialog from a queue; an exhausted queue cancels.
void AnswerNames(CSettingCephMethodDlg& dlg, std::deque<QString> names, QStringList* offered = nullptr) {
    dlg.m_askName = [names, offered](QString& name) mutable {
        if (offered)
            *offered << name;
        if (names.empty())
            return false;
        name = names.front();
        names.pop_front();
        return true;
    };
}

QString MethodRows(const QString& name) {
    return SqliteCli(theApp.GetMeasurementDbPath(),
                     QStringLiteral("SELECT MethodType, numOfMeasure, methMeasure FROM MeasureMethod WHERE "
                                    "MethodName='%1';")
                         .arg(name))
        .trimmed();
}

class SettingCephMethodDlgTest : public CDigitizeViewTest {};

} // namespace

TEST_F(SettingCephMethodDlgTest, MadeMethodIsOfferedComputedShownKeptAndDeletedCleanly) {
    const QString mine = QStringLiteral("Mine");
    std::vector<int> measures;
    {
        CSettingCephMethodDlg dlg(Engine());
        dlg.show();
        EXPECT_FALSE(dlg.m_btnDelete->isEnabled());
        EXPECT_TRUE(Texts(dlg.m_listStandard).contains(QStringLiteral("Downs")));
        AnswerNames(dlg, {mine});
        dlg.OnBnClickedNewCustom();
        EXPECT_EQ(Texts(dlg.m_listCustom), QStringList{mine});
        EXPECT_EQ(dlg.CurrentMethod(), mine);
        // The new method is the selected one: Delete and Rename act on it at once.
        EXPECT_TRUE(dlg.m_listCustom->currentItem()->isSelected());
        EXPECT_TRUE(dlg.m_btnDelete->isEnabled());
        EXPECT_TRUE(dlg.m_btnRename->isEnabled());
        ASSERT_TRUE(Engine().FindMethod(mine));
        EXPECT_EQ(MethodRows(mine), QStringLiteral("64|0|"));

        // Downs merged in, its first measurement taken out, one measurement added at the end.
        Select(dlg.m_listStandard, QStringLiteral("Downs"));
        dlg.OnLbnDblclkStandard();
        QStringList expected;
        ASSERT_TRUE(MethodMeasureNames(Engine(), QStringLiteral("Downs"), expected));
        EXPECT_EQ(dlg.MethodMeasurements(), expected);
        dlg.m_listMeasures->setCurrentRow(0);
        dlg.OnLbnDblclkMethodMeasurements();
        expected.removeFirst();
        const QStringList all = Texts(dlg.m_listAll);
        QString extra;
        for (const QString& name : all)
            if (!expected.contains(name)) {
                extra = name;
                break;
            }
        Select(dlg.m_listAll, extra);
        dlg.OnLbnDblclkAllMeasurements();
        expected << extra;
        EXPECT_EQ(dlg.MethodMeasurements(), expected);
        EXPECT_TRUE(dlg.IsModified());
        dlg.OnBnClickedOk();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);

        measures = *Engine().GetMethodMeasures(mine);
        ASSERT_EQ(measures.size(), size_t(expected.size() + 2));
        EXPECT_EQ(measures.front(), kTitleMeasureIndex);
        EXPECT_EQ(measures.back(), kBlankMeasureIndex);
        QStringList stored;
        ASSERT_TRUE(MethodMeasureNames(Engine(), mine, stored));
        EXPECT_EQ(stored, expected);
        EXPECT_TRUE(MethodRows(mine).startsWith(QStringLiteral("64|%1|").arg(measures.size())));
        EXPECT_FALSE(MethodKeys(mine, kFullMode).isEmpty());
    }

    // "Digitize Setup" offers it and takes it without a message.
    CPlovitanView* view = OpenView();
    ASSERT_TRUE(view);
    view->m_setting.MethodName = mine;
    {
        CDigitalInitDlg setup(&view->m_setting);
        ASSERT_TRUE(setup.OnInitDialog());
        EXPECT_TRUE(Texts(setup.m_analysisList).contains(mine));
        EXPECT_EQ(setup.m_analysisList->currentItem()->text(), mine);
        EXPECT_TRUE(Recorder().Messages().isEmpty());
    }

    // Traced with its landmarks, "Report" computes it and the result dialog shows it.
    PrepareRecord(view, mine, kFullMode);
    Place(view, MethodKeys(mine, kFullMode), 3);
    view->m_editMode = 0;
    QStringList shown;
    int rowsWithValues = 0;
    FrameLinks().runResultDialog = [&](IPlovitanView* target) {
        CReportDlg dlg(target, m_frame.get());
        shown << dlg.m_methodCombo->currentText();
        if (const sample_result_desc* table = dlg.Model().ShownTable())
            for (const sample_result_format& row : table->Rows)
                rowsWithValues += row.result.hasValue && !row.cells[1].isEmpty();
    };
    m_frame->OnCommand(ID_BUTTON_PATIENT_DIGITAL_REPORT);
    EXPECT_EQ(shown, QStringList{mine});
    // Every measurement of Downs has a value on the traced face; the one added may lack a landmark
    // that no method of the face needs.
    EXPECT_GE(rowsWithValues, int(measures.size()) - 3);
    EXPECT_TRUE(Recorder().Messages().isEmpty()) << Recorder().Messages().join("|").toStdString();

    // A restart: a fresh engine on the same file reads it back as it was saved.
    {
        CCephEngine restarted;
        ASSERT_TRUE(LoadCanonicalDefinitions(restarted));
        ASSERT_TRUE(restarted.FindMethod(mine));
        EXPECT_EQ(*restarted.GetMethodMeasures(mine), measures);
        EXPECT_EQ(restarted.FindMethod(mine)->MethodType, kCustomMethodType);
    }

    // Deleted: gone from the catalogue, the file and "Digitize Setup".
    {
        CSettingCephMethodDlg dlg(Engine());
        Select(dlg.m_listCustom, mine);
        EXPECT_TRUE(dlg.m_btnDelete->isEnabled());
        EXPECT_EQ(dlg.MethodMeasurements().size(), int(measures.size()) - 2);
        Recorder().Clear();
        Recorder().QueueAnswer(true);
        dlg.OnBnClickedDeleteCustom();
        EXPECT_EQ(Recorder().Questions(),
                  QStringList{QStringLiteral("Are you sure delete the customized method 'Mine'?")});
        EXPECT_TRUE(Texts(dlg.m_listCustom).isEmpty());
        EXPECT_EQ(dlg.m_listMeasures->count(), 0);
    }
    EXPECT_FALSE(Engine().FindMethod(mine));
    EXPECT_EQ(MethodRows(mine), QString());
    CDigitalInitDlg setup(&view->m_setting);
    setup.OnInitDialog();
    EXPECT_FALSE(Texts(setup.m_analysisList).contains(mine));
}

TEST_F(SettingCephMethodDlgTest, NamesClashingIgnoringCaseAreAskedAgainAndRenameKeepsTheList) {
    CSettingCephMethodDlg dlg(Engine());
    QStringList offered;
    AnswerNames(dlg, {QString(), QStringLiteral("downs"), QStringLiteral("First")}, &offered);
    dlg.OnBnClickedNewCustom();
    EXPECT_EQ(Recorder().Messages(),
              (QStringList{QStringLiteral("The input customized method name can't be null!"),
                           QStringLiteral("The input method name downs is conflict with standard method!")}));
    EXPECT_EQ(offered, (QStringList{QString(), QString(), QString()}));
    AnswerNames(dlg, {QStringLiteral("Second")});
    dlg.OnBnClickedNewCustom();
    EXPECT_EQ(Texts(dlg.m_listCustom), (QStringList{QStringLiteral("First"), QStringLiteral("Second")}));

    Recorder().Clear();
    dlg.m_listCustom->clearSelection();
    dlg.OnBnClickedRename();
    Select(dlg.m_listCustom, QStringLiteral("First"));
    offered.clear();
    AnswerNames(dlg, {QStringLiteral("first"), QStringLiteral("SECOND"), QStringLiteral("Third")}, &offered);
    dlg.OnBnClickedRename();
    EXPECT_EQ(
        Recorder().Messages(),
        (QStringList{QStringLiteral("Please choose customized method to be renamed!"),
                     QStringLiteral("The input method name first is conflict with customized method!"),
                     QStringLiteral("The input method name SECOND is conflict with customized method!")}));
    EXPECT_EQ(offered,
              (QStringList{QStringLiteral("First"), QStringLiteral("First"), QStringLiteral("First")}));
    EXPECT_EQ(Texts(dlg.m_listCustom), (QStringList{QStringLiteral("Third"), QStringLiteral("Second")}));
    EXPECT_EQ(dlg.CurrentMethod(), QStringLiteral("Third"));
    EXPECT_TRUE(Engine().FindMethod(QStringLiteral("Third")));
    EXPECT_FALSE(Engine().FindMethod(QStringLiteral("First")));
    EXPECT_EQ(MethodRows(QStringLiteral("First")), QString());
}

TEST_F(SettingCephMethodDlgTest, ListsIgnoreClicksUntilAMethodIsShownAndLeavingAChangedOneAsks) {
    CSettingCephMethodDlg dlg(Engine());
    dlg.resize(1000, 600);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    // Whether a click on the row reaches the list: a click that does makes the row current.
    auto clickReaches = [](QListWidget* list, int row) {
        list->setCurrentRow(-1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(row)).center(),
                          2 * QApplication::doubleClickInterval());
        return list->currentRow() == row;
    };
    EXPECT_FALSE(clickReaches(dlg.m_listAll, 1));
    EXPECT_FALSE(clickReaches(dlg.m_listStandard, 1));

    AnswerNames(dlg, {QStringLiteral("One")});
    dlg.OnBnClickedNewCustom();
    AnswerNames(dlg, {QStringLiteral("Two")});
    dlg.OnBnClickedNewCustom();
    Select(dlg.m_listCustom, QStringLiteral("One"));
    dlg.OnBnClickedReset(); // empty: not a change
    EXPECT_FALSE(dlg.IsModified());
    EXPECT_TRUE(clickReaches(dlg.m_listAll, 1));
    EXPECT_TRUE(clickReaches(dlg.m_listStandard, 1));
    Select(dlg.m_listAll, dlg.m_listAll->item(0)->text());
    dlg.OnLbnDblclkAllMeasurements();
    dlg.OnLbnDblclkAllMeasurements(); // already listed: nothing added, still a change
    EXPECT_EQ(dlg.MethodMeasurements(), QStringList{dlg.m_listAll->item(0)->text()});
    EXPECT_TRUE(dlg.IsModified());

    // Leaving it asks; No drops the change, and selecting it again shows what is stored.
    Recorder().Clear();
    Select(dlg.m_listCustom, QStringLiteral("Two"));
    EXPECT_EQ(Recorder().Questions(),
              QStringList{QString::fromUtf8("Custom method 'One' has been modified，save it?")});
    Select(dlg.m_listCustom, QStringLiteral("One"));
    EXPECT_TRUE(dlg.MethodMeasurements().isEmpty());
    // Yes stores it.
    Select(dlg.m_listAll, dlg.m_listAll->item(1)->text());
    dlg.OnLbnDblclkAllMeasurements();
    EXPECT_EQ(dlg.MethodMeasurements(), QStringList{dlg.m_listAll->item(1)->text()});
    Recorder().Clear();
    Recorder().QueueAnswer(true);
    Select(dlg.m_listCustom, QStringLiteral("Two"));
    EXPECT_EQ(Recorder().Questions().size(), 1);
    QStringList names;
    ASSERT_TRUE(MethodMeasureNames(Engine(), QStringLiteral("One"), names));
    EXPECT_EQ(names, QStringList{dlg.m_listAll->item(1)->text()});

    // Dragging in the measurement list (a move with the left button held) is a change too.
    Select(dlg.m_listCustom, QStringLiteral("One"));
    EXPECT_FALSE(dlg.IsModified());
    const QPointF at = dlg.m_listMeasures->visualItemRect(dlg.m_listMeasures->item(0)).center();
    QMouseEvent drag(QEvent::MouseMove, at, dlg.m_listMeasures->viewport()->mapToGlobal(at), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dlg.m_listMeasures->viewport(), &drag);
    EXPECT_TRUE(dlg.IsModified());
    Recorder().Clear();
    Select(dlg.m_listCustom, QStringLiteral("Two"));
    EXPECT_EQ(Recorder().Questions().size(), 1);

    // After the shown method is deleted the lists are locked again.
    Recorder().QueueAnswer(true);
    dlg.OnBnClickedDeleteCustom();
    EXPECT_EQ(dlg.CurrentMethod(), QStringLiteral("Two"));
    EXPECT_FALSE(clickReaches(dlg.m_listAll, 1));
}

TEST(SettingCephMethNewNameDlg, StartsWithTheWholeNameSelectedAndTrimsIt) {
    CSettingCephMethNewNameDlg dlg(QStringLiteral("Old name"));
    EXPECT_EQ(dlg.m_edit->text(), QStringLiteral("Old name"));
    EXPECT_EQ(dlg.m_edit->selectedText(), QStringLiteral("Old name"));
    dlg.m_edit->setText(QStringLiteral("  New name "));
    dlg.OnBnClickedOk();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_strName, QStringLiteral("New name"));
}
