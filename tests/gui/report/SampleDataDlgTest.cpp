// The norm sample editor: its two modes, edits stored when the set changes and at "Save & Exit",
// new and deleted sets, the workbook buttons, and the name dialog.
#include "gui/report/SampleDataDlg.h"

#include "core/app/PlovitanApp.h"
#include "core/report/SampleSets.h"
#include "core/report/excel/BasicExcelWorkbook.h"
#include "gui/report/EditListCtrl.h"
#include "gui/widgets/MyMFCButton.h"

#include "core/database/DatabaseTestSupport.h"
#include "core/report/ReportTestSupport.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// Reads the stored norm and standard deviation, joined by "|", for the measure named in column 1
// of the given list row. The output is trimmed; it is empty when the set has no stored row for
// that measure.
QString Stored(const QString& sample, int row, const CSampleDataDlg& dlg) {
    const QString measure = dlg.m_list->GetItemText(row, 1);
    return SqliteCli(
               theApp.GetMeasurementDbPath(),
               QStringLiteral("SELECT Normal||'|'||Standard FROM MeasureSample WHERE SampleName='%1' AND "
                              "MeasureName='%2';")
                   .arg(sample, measure))
        .trimmed();
}

QStringList ComboTexts(const QComboBox* combo) {
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// Sets the combo, then calls the change handler directly, as the dialog tests do.
void Choose(CSampleDataDlg& dlg, const QString& name) {
    dlg.m_sampleCombo->setCurrentIndex(dlg.m_sampleCombo->findText(name));
    dlg.OnCbnSelchangeSample();
}

} // namespace

TEST(SampleDataDlg, ModesListsAndTheSetShownFirst) {
    CReportFixture f("sample-dlg-modes");
    std::vector<sample_result_desc> sets;
    // The reduced mode is asked for "s2" and shows kSecondSample, so the name is matched without
    // regard to case. The dialog fills the passed vector with one set for each combo entry.
    CSampleDataDlg reduced(f.engine, &sets, QStringLiteral("s2"), false);
    reduced.show();
    // The set is found ignoring case; the reduced mode has no Delete, New sample and Import.
    EXPECT_EQ(reduced.CurrentName(), kSecondSample);
    EXPECT_EQ(reduced.m_sampleCombo->currentText(), kSecondSample);
    EXPECT_EQ(int(sets.size()), reduced.m_sampleCombo->count());
    EXPECT_FALSE(reduced.m_btnDelete->isVisible());
    EXPECT_FALSE(reduced.m_btnNew->isVisible());
    EXPECT_FALSE(reduced.m_btnImport->isVisible());
    EXPECT_TRUE(reduced.m_btnExport->isVisible());
    EXPECT_EQ(reduced.m_folderEdit->text(), theApp.GetMeasurementFolder());
    EXPECT_FALSE(reduced.m_folderEdit->isEnabled());
    // Five columns: an index shown with a leading space, the measure name, a third column that is
    // empty in row 2, the norm, and the standard deviation.
    ASSERT_EQ(reduced.m_list->columnCount(), 5);
    ASSERT_GT(reduced.m_list->GetItemCount(), 3);
    EXPECT_EQ(reduced.m_list->GetItemText(0, 0), QStringLiteral(" 0"));
    EXPECT_EQ(reduced.m_list->GetItemText(2, 2), QString());
    // The second sample's own norm, then the rows of "Default" below its three.
    EXPECT_EQ(reduced.m_list->GetItemText(0, 3) + "|" + reduced.m_list->GetItemText(0, 4),
              QStringLiteral("85.0|4.0"));

    std::vector<sample_result_desc> other;
    // With true, the full mode shows Delete, New sample and Import.
    CSampleDataDlg full(f.engine, &other, QStringLiteral("Default"), true);
    full.show();
    EXPECT_TRUE(full.m_btnDelete->isVisible());
    EXPECT_TRUE(full.m_btnNew->isVisible());
    EXPECT_TRUE(full.m_btnImport->isVisible());
    EXPECT_EQ(full.CurrentName(), QStringLiteral("Default"));
}

TEST(SampleDataDlg, EditsAreStoredForTheSetLeftAndAtSaveButNeverForDefault) {
    CReportFixture f("sample-dlg-edits");
    // The whole database dump is compared as text, so any write at all would show.
    const QString before = SqliteCli(theApp.GetMeasurementDbPath(), QStringLiteral(".dump"));
    std::vector<sample_result_desc> sets;
    CSampleDataDlg dlg(f.engine, &sets, QStringLiteral("Default"), true);
    const QString defaultNorm = dlg.m_list->GetItemText(1, 3);
    dlg.m_list->SetItemText(1, 3, QStringLiteral("1.25"));
    dlg.m_list->m_bEdited = true;
    // Leaving "Default" with an edit pending clears m_bEdited. Coming back shows the old norm, and
    // the database is unchanged, so edits to "Default" are thrown away.
    Choose(dlg, kSecondSample);
    EXPECT_FALSE(dlg.m_list->m_bEdited);
    Choose(dlg, QStringLiteral("Default"));
    EXPECT_EQ(dlg.m_list->GetItemText(1, 3), defaultNorm);
    EXPECT_EQ(SqliteCli(theApp.GetMeasurementDbPath(), QStringLiteral(".dump")), before);

    // A new set copies the shown one and is stored once a value of it changes.
    dlg.m_askName = [](QString& name) {
        name = QStringLiteral("Clinic");
        return true;
    };
    Recorder().Clear();
    dlg.OnBnClickedNewSample();
    EXPECT_EQ(Recorder().Messages(),
              QStringList{QStringLiteral(
                  "To make sample data be valid, please modify sample data to a different value!")});
    EXPECT_EQ(dlg.CurrentName(), QStringLiteral("Clinic"));
    EXPECT_EQ(dlg.m_sampleCombo->currentText(), QStringLiteral("Clinic"));
    EXPECT_EQ(Stored(QStringLiteral("Clinic"), 0, dlg), QString());
    // The same name again, in another case, is refused.
    Recorder().Clear();
    // "CLINIC" matches the existing "Clinic" ignoring case, so it is refused and no combo entry is
    // added.
    dlg.m_askName = [](QString& name) {
        name = QStringLiteral("CLINIC");
        return true;
    };
    dlg.OnBnClickedNewSample();
    EXPECT_EQ(Recorder().Messages(),
              QStringList{QStringLiteral("New sample name has existed, please input a new name!")});
    EXPECT_EQ(dlg.m_sampleCombo->count(), int(sets.size()));

    dlg.m_list->SetItemText(0, 3, QStringLiteral("90.5"));
    dlg.m_list->SetItemText(0, 4, QStringLiteral("2.25"));
    dlg.m_list->m_bEdited = true;
    // OK stores both edited cells of the current set, "90.5|2.25". It also updates the set in the
    // passed vector.
    dlg.OnBnClickedOk();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(Stored(QStringLiteral("Clinic"), 0, dlg), QStringLiteral("90.5|2.25"));
    const sample_result_desc& clinic = sets[size_t(FindSampleSet(sets, QStringLiteral("Clinic")))];
    EXPECT_EQ(clinic.Rows[0].cells[2], QStringLiteral("90.5"));

    // Opened again, the set is there with its value.
    std::vector<sample_result_desc> again;
    // A second dialog on a fresh vector reads the stored set back from the database.
    CSampleDataDlg second(f.engine, &again, QStringLiteral("Clinic"), true);
    EXPECT_EQ(second.CurrentName(), QStringLiteral("Clinic"));
    EXPECT_EQ(second.m_list->GetItemText(0, 3), QStringLiteral("90.5"));
}

TEST(SampleDataDlg, DeleteRefusesDefaultAndRemovesOtherSetsAfterAsking) {
    CReportFixture f("sample-dlg-delete");
    std::vector<sample_result_desc> sets;
    CSampleDataDlg dlg(f.engine, &sets, QStringLiteral("Default"), true);
    Recorder().Clear();
    // "Default" is refused with a message and never asked about.
    dlg.OnBnClickedDelete();
    EXPECT_EQ(Recorder().Messages(), QStringList{QStringLiteral("Default sample data can't be deleted!")});
    EXPECT_TRUE(ComboTexts(dlg.m_sampleCombo).contains(QStringLiteral("Default")));

    Choose(dlg, kSecondSample);
    Recorder().Clear();
    // With no answer queued, the recorder answers No, so the set stays.
    dlg.OnBnClickedDelete(); // answered No
    EXPECT_EQ(Recorder().Questions(),
              QStringList{QStringLiteral("Are you sure to delete sample data 'S2' ?")});
    EXPECT_TRUE(ComboTexts(dlg.m_sampleCombo).contains(kSecondSample));
    Recorder().QueueAnswer(true);
    // A queued yes removes the set from the combo, from the vector and from the database. The
    // combo then goes to its first entry.
    dlg.OnBnClickedDelete();
    EXPECT_FALSE(ComboTexts(dlg.m_sampleCombo).contains(kSecondSample));
    EXPECT_EQ(FindSampleSet(sets, kSecondSample), -1);
    EXPECT_EQ(dlg.m_sampleCombo->currentIndex(), 0);
    EXPECT_EQ(dlg.CurrentName(), sets.front().Name);
    EXPECT_EQ(SqliteCli(theApp.GetMeasurementDbPath(),
                        QStringLiteral("SELECT count(*) FROM MeasureSample WHERE SampleName='S2';"))
                  .trimmed(),
              QStringLiteral("0"));
}

TEST(SampleDataDlg, WorkbookButtonsExportAndImportThroughTheChosenFiles) {
    CReportFixture f("sample-dlg-workbooks");
    std::vector<sample_result_desc> sets;
    CSampleDataDlg dlg(f.engine, &sets, QStringLiteral("Default"), true);
    QString startedIn;
    const QString path = f.dataFolder + QStringLiteral("/SampleResult.xls");
    // The export path hook receives the folder the picker would start in, and that must be the
    // measurement folder.
    dlg.m_pickExportPath = [&](const QString& folder) {
        startedIn = folder;
        return path;
    };
    // A norm typed but not saved yet goes into the workbook as the list shows it; the database
    // keeps the saved value until "Save & Exit".
    Choose(dlg, kSecondSample);
    const QString stored = SqliteCli(theApp.GetMeasurementDbPath(), QStringLiteral(".dump"));
    dlg.m_list->SetItemText(0, 3, QStringLiteral("77.5"));
    dlg.m_list->m_bEdited = true;
    Recorder().Clear();
    // The export writes what the list shows, including the unsaved 77.5, but leaves the database
    // as it was.
    dlg.OnBnClickedExportExcel();
    EXPECT_EQ(startedIn, theApp.GetMeasurementFolder());
    EXPECT_EQ(Recorder().Notices(), QStringList{QStringLiteral("Export Excel file successful!")});
    EXPECT_EQ(Recorder().Messages(), Recorder().Notices());
    EXPECT_EQ(SqliteCli(theApp.GetMeasurementDbPath(), QStringLiteral(".dump")), stored);
    {
        BasicExcelWorkbook book;
        ASSERT_TRUE(book.LoadFromFile(path));
        double exported = 0;
        for (unsigned k = 0; k < book.WorksheetCount(); ++k) {
            std::string narrow;
            QString name;
            // A sheet name may be stored narrow or wide, so the narrow form is tried first. The
            // exported norm is cell (0, 2) of the sheet named after the set.
            if (book.WorksheetAt(k)->GetNarrowName(narrow))
                name = QString::fromStdString(narrow);
            else
                book.WorksheetAt(k)->GetWideName(name);
            if (name == kSecondSample)
                exported = book.WorksheetAt(k)->Cell(0, 2)->AsDouble();
        }
        EXPECT_EQ(exported, 77.5);
    }
    Choose(dlg, QStringLiteral("Default"));

    // Cancelled: nothing happens.
    dlg.m_pickImportPath = [](const QString&) { return QString(); };
    Recorder().Clear();
    dlg.OnBnClickedImportExcel();
    EXPECT_TRUE(Recorder().Messages().isEmpty());

    dlg.m_pickImportPath = [](const QString&) { return QStringLiteral(ZEVRA_FIXTURES_DIR "/norm_xlwt.xls"); };
    // The fixture workbook adds "Clinic" and "Teens". Neither exists yet, so there is no question,
    // and one message lists both names.
    dlg.OnBnClickedImportExcel();
    EXPECT_EQ(Recorder().Messages(), QStringList{QStringLiteral("Sample data imported: Clinic, Teens")});
    EXPECT_EQ(Recorder().Notices(), Recorder().Messages());
    EXPECT_TRUE(Recorder().Questions().isEmpty());

    // The same workbook again would overwrite both sets: each is asked about; kept, nothing changes.
    const QString imported = SqliteCli(theApp.GetMeasurementDbPath(), QStringLiteral(".dump"));
    Recorder().Clear();
    // With both sets now present, each one is asked about. With no answers queued both are kept,
    // one message says nothing was imported, and the database dump is unchanged.
    dlg.OnBnClickedImportExcel();
    EXPECT_EQ(Recorder().Questions(),
              (QStringList{QStringLiteral("Sample data 'Clinic' already exists. Replace it with the sheet of "
                                          "the same name in the Excel file?"),
                           QStringLiteral("Sample data 'Teens' already exists. Replace it with the sheet of "
                                          "the same name in the Excel file?")}));
    EXPECT_EQ(Recorder().Messages(), QStringList{QStringLiteral("No sample data was imported.")});
    EXPECT_EQ(SqliteCli(theApp.GetMeasurementDbPath(), QStringLiteral(".dump")), imported);
    // Replacing one of them says which.
    Recorder().Clear();
    // Answers are used in the order of the questions: no for "Clinic", yes for "Teens".
    Recorder().QueueAnswer(false);
    Recorder().QueueAnswer(true);
    dlg.OnBnClickedImportExcel();
    EXPECT_EQ(Recorder().Messages(), QStringList{QStringLiteral("Sample data imported: Teens")});
    const QStringList names = ComboTexts(dlg.m_sampleCombo);
    EXPECT_TRUE(names.contains(QStringLiteral("Clinic")));
    EXPECT_TRUE(names.contains(QStringLiteral("Teens")));
    EXPECT_EQ(names.size(), int(sets.size()));
    // The set shown before the import stays current.
    EXPECT_EQ(dlg.CurrentName(), QStringLiteral("Default"));
    EXPECT_EQ(dlg.m_sampleCombo->currentText(), QStringLiteral("Default"));
    Choose(dlg, QStringLiteral("Teens"));
    EXPECT_GT(dlg.m_list->GetItemCount(), 2);
}

TEST(SampleDataDlg, WorkbookWithTextInANormIsRefusedWhole) {
    CReportFixture f("sample-dlg-text");
    std::vector<sample_result_desc> sets;
    CSampleDataDlg dlg(f.engine, &sets, QStringLiteral("Default"), true);
    dlg.show();
    const QString path = f.dataFolder + QStringLiteral("/text.xls");
    {
        BasicExcelWorkbook book;
        // Builds a one-sheet workbook named "Teens", with one row per measure: name in column 0,
        // norm in column 2 and standard deviation in column 3. Row 0's norm and row 1's deviation
        // are text.
        book.CreateEmpty(1);
        ASSERT_TRUE(book.RenameSheet(0, "Teens"));
        YExcel::BasicExcelWorksheet* sheet = book.WorksheetAt(0);
        sheet->CellAt(0, 0)->PutWideText(dlg.m_list->GetItemText(0, 1));
        sheet->CellAt(0, 2)->PutWideText(QStringLiteral("eighty"));
        sheet->CellAt(0, 3)->PutDouble(2.5);
        sheet->CellAt(1, 0)->PutWideText(dlg.m_list->GetItemText(1, 1));
        sheet->CellAt(1, 2)->PutDouble(80.0);
        sheet->CellAt(1, 3)->PutWideText(QStringLiteral("wide"));
        ASSERT_TRUE(book.SaveToFile(path));
    }
    const QStringList namesBefore = ComboTexts(dlg.m_sampleCombo);
    const QByteArray dbBefore = ReadFileBytes(theApp.GetMeasurementDbPath());
    dlg.m_pickImportPath = [&](const QString&) { return path; };
    Recorder().Clear();
    dlg.OnBnClickedImportExcel();
    // Bad cells are named by column letter and 1-based row, so CellAt(0, 2) is Teens!C1 and
    // CellAt(1, 3) is Teens!D2. One bad cell refuses the whole file.
    EXPECT_EQ(Recorder().Messages(),
              QStringList{QStringLiteral("Excel file %1: these norm or standard deviation cells are not "
                                         "numbers, nothing was imported: Teens!C1, Teens!D2")
                              .arg(path)});
    EXPECT_EQ(ComboTexts(dlg.m_sampleCombo), namesBefore);
    EXPECT_EQ(int(sets.size()), namesBefore.size());
    // The database file is compared byte for byte, so not even a partial import slips through.
    EXPECT_EQ(ReadFileBytes(theApp.GetMeasurementDbPath()), dbBefore);
    EXPECT_EQ(dlg.CurrentName(), QStringLiteral("Default"));
}

TEST(SampleDataDlg, NameDialogRefusesAnEmptyNameAndTrimsTheRest) {
    QString name;
    CSampleDataNewInputDlg dlg(&name);
    dlg.show();
    // A name of only spaces is refused. The dialog stays open and its field is cleared.
    dlg.m_edit->setText(QStringLiteral("   "));
    Recorder().Clear();
    dlg.OnBnClickedOk();
    EXPECT_EQ(Recorder().Messages(), QStringList{QStringLiteral("New sample name can't be null!")});
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(dlg.m_edit->text().isEmpty());
    // Surrounding spaces are trimmed, so "  Teens  " is accepted as "Teens".
    dlg.m_edit->setText(QStringLiteral("  Teens  "));
    dlg.OnBnClickedOk();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(name, QStringLiteral("Teens"));
}
