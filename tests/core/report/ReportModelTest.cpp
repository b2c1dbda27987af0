/*
 * Tests the report model, which gathers result tables from a patient's progresses in two ways.
 * Single mode is built from one view and its tracing; comparison mode is built from a patient
 * alone and reads its own copy of each progress's point file. Each test builds a CReportFixture
 * and calls Init before reading anything. It then checks the method and sample lists, the table
 * chosen for display, changes of selection and display mode, wheel scrolling, default output paths
 * and damaged point files. Tables are reached through TableOf and compared by pointer.
 */
#include "core/report/ReportModel.h"

#include "ReportTestSupport.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QFile>

#include <gtest/gtest.h>

#include <list>
#include <memory>

TEST(ReportModel, SingleModeListsTheTracingsMethodsAndTheViewMethodsSamples) {
    CReportFixture f("report-model-single");
    f.view.setting.MethodName = QStringLiteral("downs"); // matched without regard to case
    CReportModel model(f.engine, &f.view, &f.patient);
    ASSERT_TRUE(model.Init());
    EXPECT_EQ(model.CurrentMethod(), QStringLiteral("Downs"));
    // The fixture's engine holds "Default" norms plus rows of kSecondSample for Downs, so the
    // view's method has two samples, in that order.
    ASSERT_EQ(model.Samples().size(), 2u);
    EXPECT_EQ(model.Samples()[0].name, QStringLiteral("Default"));
    EXPECT_EQ(model.Samples()[1].name, kSecondSample);
    ASSERT_TRUE(model.ShownTable());
    EXPECT_EQ(model.ShownTable()->Name, QStringLiteral("Default"));
    // Init writes the resolved method name back into the view's setting and sets the view's method
    // type from the engine.
    EXPECT_EQ(f.view.setting.ResultMethodName, QStringLiteral("Downs"));
    EXPECT_EQ(f.view.methodType, f.engine.GetMethodType(QStringLiteral("Downs")));
}

namespace {

const QString kDowns = QStringLiteral("Downs");
const QString kDefault = QStringLiteral("Default");

// Null when the tracing is null; otherwise FindResultGroup's answer for that method's results and
// sample name.
sample_result_desc* TableOf(CurvedObjectInfo* tracing, const QString& method, const QString& sample) {
    return tracing ? FindResultGroup(tracing->FindMethodResults(method), sample) : nullptr;
}

} // namespace

TEST(ReportModel, ComparisonListsEachNameOnceWithHowOftenItWasMet) {
    CReportFixture f("report-model-compare-lists");
    // Constructing from the patient alone, with no view, selects comparison mode.
    CReportModel model(f.engine, f.patient);
    ASSERT_TRUE(model.Init());
    EXPECT_EQ(model.DisplayMode(), kReportCompare);

    // Both progresses hold the same face, so they allow the methods of the view's tracing, in its
    // order, each with a "Default" and an "S2" table.
    const std::vector<ceph_method_result>& methods = f.tracing->results;
    // Each method is listed once, and its count is the number of progresses whose copy holds it.
    ASSERT_EQ(model.Methods().size(), methods.size());
    for (size_t i = 0; i < methods.size(); ++i) {
        EXPECT_EQ(model.Methods()[i].name, methods[i].MethodName);
        EXPECT_EQ(model.Methods()[i].count, 2);
    }
    ASSERT_EQ(model.Samples().size(), 2u);
    EXPECT_EQ(model.Samples()[0].name, kDefault);
    EXPECT_EQ(model.Samples()[1].name, kSecondSample);
    // A sample is counted per table, not per progress: each of N methods in each of two progresses
    // has both samples, so each sample is met 2 × N times.
    for (const report_name_count& sample : model.Samples())
        EXPECT_EQ(sample.count, int(2 * methods.size()));
    EXPECT_EQ(model.CurrentMethod(), kDowns);
    EXPECT_EQ(model.CurrentSample(), kDefault);
    // Both selections start at index 0, so the shown table is the first progress's Downs table for
    // "Default".
    EXPECT_EQ(model.MethodSelection(), 0);
    EXPECT_EQ(model.SampleSelection(), 0);
    ASSERT_TRUE(model.ShownTable());
    // The shown table lives in the model's patient copy, not in the fixture's own tracing.
    EXPECT_EQ(model.ShownTable(), TableOf(model.PatientCopy().Processes[0].LoadedTracing, kDowns, kDefault));

    // Names that differ in case are different names.
    model.PatientCopy().Processes[1].LoadedTracing->results[0].MethodName = QStringLiteral("DOWNS");
    // Init is run again to rebuild the lists from the edited copy. The renamed method in the
    // second progress becomes a separate entry at the end, and both it and "Downs" now count 1.
    ASSERT_TRUE(model.Init());
    ASSERT_EQ(model.Methods().size(), methods.size() + 1);
    EXPECT_EQ(model.Methods().front().name, kDowns);
    EXPECT_EQ(model.Methods().front().count, 1);
    EXPECT_EQ(model.Methods().back().name, QStringLiteral("DOWNS"));
    EXPECT_EQ(model.Methods().back().count, 1);
}

TEST(ReportModel, ComparisonRefusesTablesOfAnotherColumnCount) {
    CReportFixture f("report-model-columns");
    CReportModel model(f.engine, f.patient);
    ASSERT_TRUE(model.Init());
    const sample_result_desc* shown = model.ShownTable();
    ASSERT_TRUE(shown);
    const QString tweed = QStringLiteral("Tweed");
    sample_result_desc* initialTweed =
        TableOf(model.PatientCopy().Processes[0].LoadedTracing, tweed, kDefault);
    sample_result_desc* finalTweed = TableOf(model.PatientCopy().Processes[1].LoadedTracing, tweed, kDefault);
    ASSERT_TRUE(initialTweed && finalTweed);

    // Once the second progress's Tweed table has a different column count, the change of selection
    // is refused and the previously shown table stays.
    finalTweed->ColumnCount = 5;
    EXPECT_FALSE(model.UpdateSelection(&tweed, &kDefault));
    EXPECT_EQ(model.ShownTable(), shown);

    // With the column counts equal again, ReloadResults shows the first progress's Tweed table,
    // the one the refused call had chosen.
    finalTweed->ColumnCount = initialTweed->ColumnCount;
    EXPECT_TRUE(model.ReloadResults());
    EXPECT_EQ(model.ShownTable(), initialTweed);
}

TEST(ReportModel, SelectionReloadsOnlyWhenBothBoxesChoseAndSomethingChanged) {
    const QString downs = kDowns, s2 = kSecondSample, nope = QStringLiteral("Nope"),
                  tweed = QStringLiteral("Tweed");
    // Each case gives the method and sample passed (null means nothing chosen in that box), the
    // expected return, whether a reload happened, and the table then shown.
    const struct {
        const char* what;
        const QString* method;
        const QString* sample;
        bool result;
        bool reloaded;
        const char* shownMethod; // null: no table shown
        const QString* shownSample;
    } cases[] = {
        {"no method", nullptr, &s2, false, false, "Downs", &kDefault},
        {"no sample", &downs, nullptr, false, false, "Downs", &kDefault},
        {"unchanged", &downs, &kDefault, false, false, "Downs", &kDefault},
        {"other sample", &downs, &s2, true, true, "Downs", &s2},
        {"other method", &tweed, &kDefault, true, true, "Tweed", &kDefault},
        {"unknown sample", &downs, &nope, false, true, nullptr, nullptr},
    };
    // One fixture serves every case, but each case starts from a new model whose Init selects
    // Downs with "Default".
    CReportFixture f("report-model-selection");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CReportModel model(f.engine, &f.view, &f.patient);
        ASSERT_TRUE(model.Init());
        f.view.methodType = -1; // set again by every reload
        EXPECT_EQ(model.UpdateSelection(c.method, c.sample), c.result);
        // A reload is seen only through methodType leaving -1. The unknown-sample case reloads yet
        // returns false and leaves no table shown.
        EXPECT_EQ(f.view.methodType != -1, c.reloaded);
        if (!c.shownMethod) {
            EXPECT_FALSE(model.ShownTable());
            continue;
        }
        // The shown table and the view's method and sample names must all follow the new
        // selection.
        EXPECT_EQ(model.ShownTable(), TableOf(f.tracing, QString::fromLatin1(c.shownMethod), *c.shownSample));
        EXPECT_EQ(f.view.setting.ResultMethodName, QString::fromLatin1(c.shownMethod));
        EXPECT_EQ(f.view.setting.SampleName, *c.shownSample);
    }
}

TEST(ReportModel, DisplayModeAsksForNewFontSizeOnlyIntoOrOutOfBoth) {
    const struct {
        int from, to;
        bool recompute;
    } cases[] = {
        {kReportStandard, kReportGraph, false}, {kReportGraph, kReportStandard, false},
        {kReportStandard, kReportBoth, true},   {kReportBoth, kReportGraph, true},
        {kReportGraph, kReportBoth, true},      {kReportBoth, kReportBoth, false},
    };
    CReportFixture f("report-model-mode");
    CReportModel model(f.engine, &f.view, &f.patient);
    ASSERT_TRUE(model.Init());
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        // Each case first moves to the start mode, so only the change to the target mode is
        // measured. It returns true only when entering or leaving kReportBoth.
        model.SetDisplayMode(c.from);
        // Row 4 is set first to show that every mode change, even to the same mode, scrolls back
        // to row 0.
        model.SetFirstRow(4);
        EXPECT_EQ(model.SetDisplayMode(c.to), c.recompute);
        EXPECT_EQ(model.DisplayMode(), c.to);
        EXPECT_EQ(model.FirstRow(), 0);
    }
}

TEST(ReportModel, WheelScrollsOnlyATableTallerThanTheArea) {
    CReportFixture f("report-model-wheel");
    CReportModel idle(f.engine, &f.view, &f.patient); // no table yet
    // The arguments are the wheel delta, the height of the area and the height of one row.
    EXPECT_FALSE(idle.OnWheel(-120, 100, 20));

    CReportModel model(f.engine, &f.view, &f.patient);
    ASSERT_TRUE(model.Init());
    const int rows = static_cast<int>(model.ShownTable()->Rows.size());
    ASSERT_GT(rows, 5);
    const int row = 20;
    // The table fits while the area less one row holds all its rows.
    for (double fits : {1000.0, double(rows + 1) * row}) {
        // With exactly rows + 1 row heights, the area less one row equals the table's height, so
        // it still fits; e.g. 8 rows of 20 give an area of 180, and 180 − 20 = 160 = 8 × 20.
        EXPECT_FALSE(model.OnWheel(-120, fits, row)) << fits;
        EXPECT_EQ(model.FirstRow(), 0);
    }

    // One unit less no longer fits, so each downward notch (delta -120) moves the first row on by
    // one.
    const double area = double(rows + 1) * row - 1;
    for (int expected = 1; expected <= rows; ++expected) {
        ASSERT_TRUE(model.OnWheel(-120, area, row));
        EXPECT_EQ(model.FirstRow(), expected);
    }
    ASSERT_TRUE(model.OnWheel(-120, area, row)); // past the last row it starts again at row 1
    EXPECT_EQ(model.FirstRow(), 1);

    // Upward notches step back one row at a time and stop at 0 without wrapping; their return
    // value is not checked here.
    model.SetFirstRow(2);
    for (int expected : {1, 0, 0}) {
        model.OnWheel(120, area, row);
        EXPECT_EQ(model.FirstRow(), expected);
    }

    model.SetFirstRow(3);
    // Only a single notch of ±120 scrolls. Zero, half notches and double notches all return false
    // and leave the first row alone.
    for (int delta : {0, 60, -60, 240, -240}) {
        EXPECT_FALSE(model.OnWheel(delta, area, row)) << delta;
        EXPECT_EQ(model.FirstRow(), 3);
    }
}

TEST(ReportModel, DefaultPathsFollowTheProgressOrTheComparisonFolder) {
    CReportFixture f("report-model-paths");
    // A fixed time makes the timestamp in the PDF name predictable.
    const QDateTime now(QDate(2026, 1, 2), QTime(3, 4, 5));

    CReportModel single(f.engine, &f.view, &f.patient);
    ASSERT_TRUE(single.Init());
    // Single-mode names start from the view's progress folder plus "/ceph". The bitmap and
    // workbook names carry no time, and the PDF name adds the time as yyyyMMddHHmmss digits.
    const QString base = f.patient.Processes[0].GetProcessDir() + QStringLiteral("/ceph");
    report_output_paths paths = single.DefaultPaths(now);
    EXPECT_EQ(paths.image, base + QStringLiteral("_result.bmp"));
    EXPECT_EQ(paths.workbook, base + QStringLiteral("_result.xls"));
    EXPECT_EQ(paths.pdf, base + QStringLiteral("_result_20260102030405.pdf"));

    CReportModel compare(f.engine, f.patient);
    ASSERT_TRUE(compare.Init());
    // The comparison folder ends with a slash, so file names are appended to it directly.
    const QString folder = f.patient.GetResultCompareDir();
    EXPECT_TRUE(folder.endsWith(QStringLiteral("/ResultCompare/")));
    EXPECT_EQ(compare.CompareFolder(), folder);
    paths = compare.DefaultPaths(now);
    EXPECT_EQ(paths.image, folder + QStringLiteral("result_compare.bmp"));
    EXPECT_EQ(paths.workbook, folder + QStringLiteral("result_compare.xls"));
    EXPECT_EQ(paths.pdf, folder + QStringLiteral("result_compare_20260102030405.pdf"));

    // Once the view has no progress, the single-mode model gives three empty paths rather than
    // failing.
    f.view.progress = nullptr;
    paths = single.DefaultPaths(now);
    EXPECT_TRUE(paths.image.isEmpty() && paths.workbook.isEmpty() && paths.pdf.isEmpty());
}

TEST(ReportModel, ResultFileTitleKeepsTheNameBeforeItsLastDot) {
    const struct {
        const char* path;
        const char* title;
    } cases[] = {{"a\\b.c.jpg", "b.c"}, {"x/y.png", "y"}, {"noext", "noext"}, {"", ""}, {"dir\\.hidden", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(ResultFileTitle(QString::fromLatin1(c.path)), QString::fromLatin1(c.title)) << c.path;
}

TEST(ReportModel, ComparisonLeavesOutAProgressWhosePointFileCannotBeRead) {
    const struct {
        const char* what;
        int damage; // 0 removed, 1 not a point file, 2 cut short
    } cases[] = {{"missing", 0}, {"not a point file", 1}, {"cut short", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own data folder, so one case's damage cannot reach the next.
        CReportFixture f(QStringLiteral("report-model-damaged-%1").arg(c.damage));
        const QString path = f.patient.Processes[1].GetPointFilePath();
        const QByteArray bytes = ReadFileBytes(path);
        if (c.damage == 0) {
            ASSERT_TRUE(QFile::remove(path));
        } else {
            // Damage 1 replaces the file with plain text; damage 2 keeps only its first half.
            WriteFileBytes(path,
                           c.damage == 1 ? QByteArray("not a point file") : bytes.left(bytes.size() / 2));
        }

        CReportModel model(f.engine, f.patient);
        ASSERT_TRUE(model.Init());
        // The unreadable progress stays in the copy but has no tracing. So every method is met
        // once, and only the "Initial" progress gives a comparison column.
        const CPatientProcess& left = model.PatientCopy().Processes[1];
        EXPECT_FALSE(left.LoadedTracing);
        EXPECT_TRUE(left.Tracings.empty());
        ASSERT_FALSE(model.Methods().empty());
        for (const report_name_count& method : model.Methods())
            EXPECT_EQ(method.count, 1) << method.name.toStdString();
        const std::vector<report_compare_column> columns = model.CompareColumns(kDowns, kDefault);
        ASSERT_EQ(columns.size(), 1u);
        EXPECT_EQ(columns[0].progressName, QStringLiteral("Initial"));
        Recorder().Clear();
    }
}

TEST(ReportModel, ComparisonCopyReadsAndFreesItsOwnTracings) {
    CReportFixture f("report-model-copy");
    // The pane has a tracing of its own for "Initial"; the copy neither uses nor frees it.
    auto paneTracing = std::make_unique<CurvedObjectInfo>(*f.tracing);
    const size_t objects = paneTracing->objects.size();
    const size_t results = paneTracing->results.size();
    ASSERT_GT(objects, 0u);
    CPatientProcess& pane = f.patient.Processes[0];
    // The pane only points at paneTracing, which keeps ownership; the pointers are cleared at the
    // end so none outlives the object.
    pane.Tracings = {paneTracing.get()};
    pane.LoadedTracing = paneTracing.get();
    {
        // The model has its own scope, so it is destroyed, freeing its copy's tracings, before the
        // pane is checked.
        CReportModel model(f.engine, f.patient);
        ASSERT_TRUE(model.Init());
        for (const CPatientProcess& copy : model.PatientCopy().Processes) {
            ASSERT_TRUE(copy.LoadedTracing);
            EXPECT_NE(copy.LoadedTracing, paneTracing.get());
            // Each copied progress holds exactly one tracing, the one read from its point file,
            // and that one is also its loaded tracing.
            EXPECT_EQ(copy.Tracings, std::list<CurvedObjectInfo*>{copy.LoadedTracing});
        }
        // HeaderPatient keeps the pane's own pointers, unlike PatientCopy.
        EXPECT_EQ(model.HeaderPatient().Processes[0].LoadedTracing, paneTracing.get());
    }
    EXPECT_EQ(pane.LoadedTracing, paneTracing.get());
    EXPECT_EQ(pane.Tracings, std::list<CurvedObjectInfo*>{paneTracing.get()});
    // Unchanged object and result counts show that the model neither altered nor freed the pane's
    // tracing.
    EXPECT_EQ(paneTracing->objects.size(), objects);
    EXPECT_EQ(paneTracing->results.size(), results);
    pane.Tracings.clear();
    pane.LoadedTracing = nullptr;
}
