// The measurement result dialog on a view's tracing and on a patient's progresses, and the main
// window's "Report" and "Result Comparision" commands that open it.
#include "gui/report/ReportDlg.h"

#include "core/app/PlovitanApp.h"
#include "core/base/CommandIds.h"
#include "core/pointfile/PointFileWriter.h"
#include "core/report/ResultViews.h"
#include "core/report/SampleSets.h"
#include "gui/report/EditListCtrl.h"
#include "gui/report/SampleDataDlg.h"
#include "gui/shell/ChildFrame.h"
#include "gui/shell/FrameLinks.h"
#include "gui/widgets/MyMFCButton.h"

#include "core/report/ReportTestSupport.h"
#include "gui/view/DigitizeViewFixture.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// Returns on the first pixel whose grey level is below 128, so an all-white or empty image gives
// false. The tests use this to tell a drawn report from a blank area.
bool HasInk(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                return true;
    return false;
}

// What the `file` program says of the file's content.
QString FileKind(const QString& path) {
    // The wait is capped at 30000 ms. If the program does not finish, a fixed text comes back, so
    // the kind check fails instead of the test hanging.
    QProcess process;
    process.start(QStringLiteral("file"), {QStringLiteral("-b"), path});
    if (!process.waitForFinished(30000))
        return QStringLiteral("file did not run");
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// A file that can't be opened gives an empty array, so a missing output fails the header
// comparison instead of crashing.
QByteArray Head(const QString& path, int n) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(n) : QByteArray();
}

// Sends one vertical wheel event at the centre of the area, with the delta in the usual units of
// 120 per notch; a negative delta scrolls down. sendEvent delivers it at once, so its effect can
// be checked on the next line.
void Wheel(QWidget* area, int delta) {
    const QPoint local(area->width() / 2, area->height() / 2);
    QWheelEvent event(local, area->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(area, &event);
}

} // namespace

TEST(ReportDlg, SingleModeShowsTheViewsMethodAndWritesTheCheckedFiles) {
    CReportFixture f("report-dlg-single");
    // Given a view, the dialog shows that view's tracing. With nullptr, as in the comparison tests
    // below, it compares the patient's progresses.
    CReportDlg dlg(f.engine, &f.view, f.patient);
    dlg.resize(1000, 700);
    dlg.show();
    // Waiting for the window to be exposed makes the later grab() draw the laid-out report area.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_EQ(dlg.m_methodCombo->currentText(), QStringLiteral("Downs"));
    EXPECT_EQ(dlg.m_sampleCombo->count(), 2);
    EXPECT_TRUE(dlg.m_standard->isChecked());
    ASSERT_TRUE(dlg.Model().ShownTable());
    const QImage shown = dlg.m_reportArea->grab().toImage();
    EXPECT_TRUE(HasInk(shown));
    EXPECT_GT(dlg.TableFontSize(), 0);
    // The font size combo shows the size the table is drawn with.
    EXPECT_EQ(dlg.m_fontSizeCombo->currentText().toInt(), dlg.TableFontSize());

    // Default paths in the progress folder, all three outputs checked.
    const QString folder = f.patient.Processes.front().GetProcessDir();
    EXPECT_EQ(dlg.m_imagePath->text(), folder + "/ceph_result.bmp");
    EXPECT_EQ(dlg.m_resultPath->text(), folder + "/ceph_result.xls");
    // Only the start of the PDF name is fixed; the rest of it is not checked here.
    EXPECT_TRUE(dlg.m_pdfPath->text().startsWith(folder + "/ceph_result_"));
    EXPECT_TRUE(dlg.m_imageCheck->isChecked() && dlg.m_resultCheck->isChecked() &&
                dlg.m_pdfCheck->isChecked());

    // Another sample and the graph view; the view's record follows the choice.
    dlg.m_sampleCombo->setCurrentIndex(1);
    // setCurrentIndex alone is not taken as the user's choice here, so the handler is called
    // directly. The view's setting then carries the new sample name.
    dlg.OnCbnSelchangeSample();
    EXPECT_EQ(dlg.Model().CurrentSample(), kSecondSample);
    EXPECT_EQ(f.view.setting.SampleName, kSecondSample);
    dlg.m_graph->click();
    EXPECT_EQ(dlg.Model().DisplayMode(), kReportGraph);
    dlg.m_both->click();
    EXPECT_EQ(dlg.Model().DisplayMode(), kReportBoth);
    EXPECT_TRUE(HasInk(dlg.m_reportArea->grab().toImage()));

    // Clearing the recorder leaves only the messages of the save to compare.
    Recorder().Clear();
    dlg.OnBnClickedSave();
    EXPECT_EQ(Recorder().Messages(), QStringList{QStringLiteral("Save successful!")});
    // The picture is what its name says, by its header and by `file`.
    EXPECT_EQ(Head(dlg.m_imagePath->text(), 2), QByteArray("BM"));
    const QString kind = FileKind(dlg.m_imagePath->text());
    EXPECT_TRUE(kind.startsWith("PC bitmap")) << kind.toStdString();
    EXPECT_EQ(Head(dlg.m_resultPath->text(), 4), QByteArray("\xD0\xCF\x11\xE0", 4));
    EXPECT_EQ(Head(dlg.m_pdfPath->text(), 5), QByteArray("%PDF-"));
}

// No resize here, so the dialog sizes itself. Its frame must fill the whole height of the screen's
// work area and lie inside it. The widgets of the bottom row must also lie on the screen.
TEST(ReportDlg, TakesTheWorkAreasHeightWithItsFrameAndKeepsItsButtonsOnTheScreen) {
    CReportFixture f("report-dlg-screen");
    CReportDlg dlg(f.engine, &f.view, f.patient);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    const QRect area = dlg.screen()->availableGeometry();
    EXPECT_TRUE(area.contains(dlg.frameGeometry()));
    EXPECT_EQ(dlg.frameGeometry().height(), area.height());
    const struct {
        const char* what;
        QWidget* widget;
    } bottomRow[] = {
        {"PDF path", dlg.m_pdfPath}, {"PDF button", dlg.m_pdfButton}, {"Exit", dlg.m_exitButton}};
    for (const auto& b : bottomRow) {
        SCOPED_TRACE(b.what);
        // The widget's rectangle is taken in global coordinates so it can be compared with the
        // work area.
        EXPECT_TRUE(area.contains(QRect(b.widget->mapToGlobal(QPoint(0, 0)), b.widget->size())));
    }
}

TEST(ReportDlg, UncheckedOutputsAreNotWrittenAndTheWheelScrollsATallTable) {
    CReportFixture f("report-dlg-wheel");
    CReportDlg dlg(f.engine, &f.view, f.patient);
    dlg.resize(1000, 700);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    // Unticking an output disables its path field and browse button. The save still reports
    // success but writes none of the files.
    for (QCheckBox* box : {dlg.m_imageCheck, dlg.m_resultCheck, dlg.m_pdfCheck})
        box->setChecked(false);
    EXPECT_FALSE(dlg.m_imagePath->isEnabled());
    EXPECT_FALSE(dlg.m_resultButton->isEnabled());
    Recorder().Clear();
    dlg.OnBnClickedSave();
    EXPECT_EQ(Recorder().Messages(), QStringList{QStringLiteral("Save successful!")});
    EXPECT_FALSE(QFile::exists(dlg.m_imagePath->text()));
    EXPECT_FALSE(QFile::exists(dlg.m_resultPath->text()));

    // A large font makes the table taller than the area: a notch down moves one row.
    dlg.m_fontSizeCombo->setCurrentIndex(dlg.m_fontSizeCombo->findText("72"));
    dlg.OnCbnSelchangeFontSize();
    EXPECT_EQ(dlg.TableFontSize(), 72);
    Wheel(dlg.m_reportArea, -120);
    EXPECT_EQ(dlg.Model().FirstRow(), 1);
    Wheel(dlg.m_reportArea, 120);
    Wheel(dlg.m_reportArea, 120);
    EXPECT_EQ(dlg.Model().FirstRow(), 0);
}

TEST(ReportDlg, ComparisonShowsEveryProgressAndWritesNoPdf) {
    CReportFixture f("report-dlg-compare");
    // With no view the dialog is in comparison mode. It hides the display group and disables the
    // sample setting button, and it lays out one column for each progress, in the order Initial,
    // Final.
    CReportDlg dlg(f.engine, nullptr, f.patient);
    dlg.resize(1000, 700);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_TRUE(dlg.m_displayGroup->isHidden());
    EXPECT_FALSE(dlg.m_sampleSetting->isEnabled());
    EXPECT_EQ(dlg.m_sampleSetting->text(), QStringLiteral("Select sample"));
    EXPECT_EQ(dlg.Model().DisplayMode(), kReportCompare);
    const auto columns = dlg.Model().CompareColumns(dlg.Model().CurrentMethod(), dlg.Model().CurrentSample());
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columns[0].progressName, QStringLiteral("Initial"));
    EXPECT_EQ(columns[1].progressName, QStringLiteral("Final"));
    EXPECT_TRUE(HasInk(dlg.m_reportArea->grab().toImage()));

    // The comparison paths are the folder followed directly by the file name. Unlike the single
    // mode's "/ceph_result.bmp", no separator is added here.
    const QString folder = f.patient.GetResultCompareDir();
    EXPECT_EQ(dlg.m_imagePath->text(), folder + "result_compare.bmp");
    EXPECT_EQ(dlg.m_resultPath->text(), folder + "result_compare.xls");
    // The PDF line promises no file: unticked and disabled, and ticking it is not possible.
    EXPECT_FALSE(dlg.m_pdfCheck->isChecked());
    EXPECT_FALSE(dlg.m_pdfCheck->isEnabled());
    EXPECT_FALSE(dlg.m_pdfPath->isEnabled());
    EXPECT_FALSE(dlg.m_pdfButton->isEnabled());
    // Clicking the disabled box must not tick it, so no PDF can be asked for in comparison mode.
    QTest::mouseClick(dlg.m_pdfCheck, Qt::LeftButton);
    EXPECT_FALSE(dlg.m_pdfCheck->isChecked());
    Recorder().Clear();
    dlg.OnBnClickedSave();
    EXPECT_EQ(Recorder().Messages(), QStringList{QStringLiteral("Save successful!")});
    EXPECT_EQ(Head(folder + "result_compare.bmp", 2), QByteArray("BM"));
    EXPECT_TRUE(QFile::exists(folder + "result_compare.xls"));
    EXPECT_FALSE(QFile::exists(dlg.m_pdfPath->text()));
}

TEST(ReportDlg, ComparisonWithoutResultsSaysWhyAndWritesNothing) {
    CReportFixture f("report-dlg-compare-empty");
    // Removing every progress's point file leaves the patient with no landmark data at all.
    for (const CPatientProcess& progress : f.patient.Processes)
        ASSERT_TRUE(QFile::remove(progress.GetPointFilePath()));
    CReportDlg dlg(f.engine, nullptr, f.patient);
    dlg.resize(1000, 700);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    // Without a table the model carries a reason. Its English text is what the area draws and what
    // the save reports.
    EXPECT_EQ(dlg.Model().ShownTable(), nullptr);
    const QString why =
        QStringLiteral("No progress of this patient has landmark data, there are no results to compare!");
    ASSERT_TRUE(dlg.Model().CompareEmptyReason());
    EXPECT_EQ(QString::fromUtf8(dlg.Model().CompareEmptyReason()->en), why);
    // The area says it: not the blank white of an empty table.
    EXPECT_TRUE(HasInk(dlg.m_reportArea->grab().toImage()));

    Recorder().Clear();
    dlg.OnBnClickedSave();
    // The save shows the reason as its only message and writes no file into the comparison folder.
    EXPECT_EQ(Recorder().Messages(), QStringList{why});
    const QString folder = f.patient.GetResultCompareDir();
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());

    // Tracings whose landmarks complete no method: another reason, still nothing written.
    CReportFixture g("report-dlg-compare-incomplete");
    // A second patient, whose progresses each get a point file holding a single ruler landmark.
    // That completes no ceph method, which gives a different reason.
    for (const CPatientProcess& progress : g.patient.Processes) {
        CurvedObjectInfo ruler;
        ruler.AddLandmark(CZevraPoint(10, 10), 0, QStringLiteral("Ruler Point 1"), GroupSkull);
        const std::list<CurvedObjectInfo*> sets{&ruler};
        ASSERT_EQ(SavePointFile(sets, progress.GetPointFilePath(), PointFileViewRecord{}, 1.0),
                  PointFileWritten);
    }
    CReportDlg incomplete(g.engine, nullptr, g.patient);
    ASSERT_TRUE(incomplete.Model().CompareEmptyReason());
    EXPECT_EQ(
        QString::fromUtf8(incomplete.Model().CompareEmptyReason()->en),
        QStringLiteral("No progress has the landmarks of any ceph method complete, there are no results "
                       "to compare!"));
    Recorder().Clear();
    incomplete.OnBnClickedSave();
    // One message only, and again the comparison folder gets no file.
    EXPECT_EQ(Recorder().Messages().size(), 1);
    EXPECT_TRUE(QDir(g.patient.GetResultCompareDir()).entryList(QDir::Files).isEmpty());
}

// Uses the digitize view fixture, which supplies m_frame and OpenView.
class ReportCommandTest : public CDigitizeViewTest {};

TEST_F(ReportCommandTest, ReportPreparesTheResultsAndOpensTheDialogOnTheActiveView) {
    CPlovitanView* view = OpenView();
    ASSERT_TRUE(view);
    PrepareRecord(view, QStringLiteral("Downs"), kFullMode);
    // The Downs landmarks are placed, and edit mode 0 lets the command run; the next test shows
    // that mode 1 is refused.
    Place(view, MethodKeys(QStringLiteral("Downs"), kFullMode), 3);
    view->m_editMode = 0;
    QStringList shown;
    // Replacing runResultDialog lets the test build the dialog itself and check what it shows. It
    // also checks that the target is the active view.
    FrameLinks().runResultDialog = [&](IPlovitanView* target) {
        ASSERT_EQ(target, view);
        CReportDlg dlg(target, m_frame.get());
        shown << dlg.m_methodCombo->currentText();
        EXPECT_TRUE(dlg.Model().ShownTable());
    };
    // The command states are refreshed before the report command's enabled state is read.
    m_frame->UpdateCommandUI();
    ASSERT_TRUE(m_frame->FindCommand(ID_BUTTON_PATIENT_DIGITAL_REPORT)->isEnabled());
    m_frame->OnCommand(ID_BUTTON_PATIENT_DIGITAL_REPORT);
    EXPECT_EQ(shown, QStringList{QStringLiteral("Downs")});
    // The command itself fills the current tracing's results before the dialog opens.
    EXPECT_FALSE(view->m_setting.pCurrentTracing->results.empty());
    EXPECT_TRUE(Recorder().Messages().isEmpty()) << Recorder().Messages().join("|").toStdString();
}

// The refusals are checked in turn: no view open, a view in edit mode, then a tracing with only
// its record prepared and no landmarks placed. Each gives one message, and the dialog never opens.
TEST_F(ReportCommandTest, ReportRefusesWithoutViewsAndWhileEditing) {
    int opened = 0;
    FrameLinks().runResultDialog = [&](IPlovitanView*) { ++opened; };
    m_frame->OnCommand(ID_BUTTON_PATIENT_DIGITAL_REPORT);
    EXPECT_EQ(Recorder().Messages(), QStringList{QStringLiteral("Please open patient image firstly!")});
    CPlovitanView* view = OpenView();
    ASSERT_TRUE(view);
    view->m_editMode = 1;
    Recorder().Clear();
    m_frame->OnCommand(ID_BUTTON_PATIENT_DIGITAL_REPORT);
    EXPECT_EQ(Recorder().Messages(), QStringList{QStringLiteral("Please finish edit operation!")});
    // An unfinished tracing: the result preparation says why and nothing opens.
    view->m_editMode = 0;
    PrepareRecord(view, QStringLiteral("Downs"), kFullMode);
    Recorder().Clear();
    m_frame->OnCommand(ID_BUTTON_PATIENT_DIGITAL_REPORT);
    ASSERT_EQ(Recorder().Messages().size(), 1);
    EXPECT_TRUE(Recorder().Messages().front().startsWith("The ceph method 'Downs' wasn't supported"));
    EXPECT_EQ(opened, 0);
}

// With a modified view, the comparison command asks about saving it. It then opens the dialog
// once, with a null target, which is comparison mode.
TEST_F(ReportCommandTest, ResultComparisionAsksToSaveModifiedViewsThenOpensWithoutAView) {
    CPlovitanView* view = OpenView();
    ASSERT_TRUE(view);
    view->SetModified(true);
    // The " *" in the title marks unsaved data; the question must name the window without it.
    m_frame->FindFrame(view)->setWindowTitle(QStringLiteral("View *"));
    std::vector<IPlovitanView*> targets;
    FrameLinks().runResultDialog = [&](IPlovitanView* target) { targets.push_back(target); };
    m_frame->OnCommand(ID_BUTTON_PATIENT_DIGITAL_RESULT_CMP);
    ASSERT_FALSE(Recorder().Messages().isEmpty());
    // The window is named without its unsaved mark.
    EXPECT_EQ(Recorder().Messages().front(), "Please save window 'View' data?");
    EXPECT_EQ(targets, std::vector<IPlovitanView*>{nullptr});
}

TEST_F(ReportCommandTest, SampleSettingPutsTheEditedNormsIntoTheShownTableAndJudgesTheValuesAgain) {
    // A stored sample "Clinic", a copy of "Default".
    std::vector<sample_result_desc> stored = LoadSampleSets(Engine());
    const int base = FindSampleSet(stored, QStringLiteral("Default"));
    ASSERT_GE(base, 0);
    sample_result_desc clinic = CopySampleSet(stored[size_t(base)], QStringLiteral("Clinic"));
    std::vector<sample_norm_edit> edits;
    for (const sample_result_format& row : clinic.Rows)
        edits.push_back({row.cells[2], QStringLiteral("9.0")});
    ASSERT_GT(SaveSampleEdits(Engine(), clinic, QStringLiteral("Clinic"), edits), 0);

    CPlovitanView* view = OpenView();
    ASSERT_TRUE(view);
    PrepareRecord(view, QStringLiteral("Downs"), kFullMode);
    Place(view, MethodKeys(QStringLiteral("Downs"), kFullMode), 3);
    view->m_editMode = 0;
    QString shownNorm;
    QString measure;
    QString newNorm;
    uint32_t expectedColour = 0;
    uint32_t shownColour = 0;
    bool editorReduced = false;
    FrameLinks().runResultDialog = [&](IPlovitanView* target) {
        CReportDlg dlg(target, m_frame.get());
        EXPECT_TRUE(dlg.m_sampleSetting->isEnabled());
        dlg.m_sampleCombo->setCurrentIndex(dlg.m_sampleCombo->findText(QStringLiteral("Clinic")));
        dlg.OnCbnSelchangeSample();
        const sample_result_desc* table = dlg.Model().ShownTable();
        ASSERT_TRUE(table);
        EXPECT_EQ(table->Name, QStringLiteral("Clinic"));
        // Picks the first row whose MeasureIdx is below kTitleMeasureIndex and that has a value.
        // That row's norm is then moved.
        for (const sample_result_format& row : table->Rows)
            if (row.MeasureIdx < kTitleMeasureIndex && row.result.hasValue) {
                measure = row.cells[0];
                // A norm far on the other side of the value: the row must change its colour.
                const bool above = row.result.color.value == 0x0000FF;
                newNorm = QString::number(row.result.value + (above ? 100 : -100), 'f', 1);
                expectedColour = above ? 0xFF0000 : 0x0000FF;
                break;
            }
        // The editor hook builds the editor in its reduced mode on the chosen sample. It sets the
        // norm column (3) of the row whose measure name (column 1) matches, and sets m_bEdited so
        // that OK stores the edit.
        dlg.m_runSampleEditor = [&](std::vector<sample_result_desc>& sets, const QString& sample) {
            CSampleDataDlg editor(Engine(), &sets, sample, false, &dlg);
            editorReduced = editor.CurrentName() == QStringLiteral("Clinic") && editor.m_btnNew->isHidden();
            for (int i = 0; i < editor.m_list->GetItemCount(); ++i)
                if (editor.m_list->GetItemText(i, 1) == measure)
                    editor.m_list->SetItemText(i, 3, newNorm);
            editor.m_list->m_bEdited = true;
            editor.OnBnClickedOk();
            return editor.result() == QDialog::Accepted;
        };
        // After the editor closes, the shown table is read again. Its norm and colour must reflect
        // the edit.
        dlg.OnBnClickedSampleSetting();
        for (const sample_result_format& row : dlg.Model().ShownTable()->Rows)
            if (row.cells[0] == measure) {
                shownNorm = row.cells[2];
                shownColour = row.result.color.value;
            }
    };
    m_frame->OnCommand(ID_BUTTON_PATIENT_DIGITAL_REPORT);
    EXPECT_TRUE(editorReduced);
    EXPECT_FALSE(measure.isEmpty());
    EXPECT_EQ(shownNorm, newNorm);
    EXPECT_EQ(shownColour, expectedColour);
}
