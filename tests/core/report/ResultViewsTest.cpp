#include "core/report/ResultViews.h"

#include "RecordingCanvas.h"
#include "ReportTestSupport.h"
#include "core/report/PainterReportCanvas.h"
#include "core/report/ReportFontSize.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <ostream>

namespace {

// The table font size is the row height. The recording canvas advances 0.6 of the size per
// character: 12 px at 20, so "00" is 24 px wide, "-100.0" 72 and "0" 12.
constexpr int kRow = 20;
constexpr double kChar = 12;
constexpr double kColumnStep = 6 * kChar + 2 * kChar; // w100 + w00
constexpr CColorRef kBlack(0x000000);
constexpr CColorRef kRed = CColorRef::FromRgb(255, 0, 0);
const QString kDowns = QStringLiteral("Downs");
const QString kDefault = QStringLiteral("Default");

struct line {
    double x1, y1, x2, y2;
    CColorRef colour = kBlack;
    double width = 1;
    bool operator==(const line&) const = default;
};

void PrintTo(const line& l, std::ostream* os) {
    *os << "(" << l.x1 << "," << l.y1 << ")-(" << l.x2 << "," << l.y2 << ") colour " << std::hex
        << l.colour.value << std::dec << " width " << l.width;
}

std::vector<line> LinesOf(const CRecordingCanvas& canvas) {
    std::vector<line> out;
    for (const recorded_call& c : canvas.Lines())
        out.push_back({c.x1, c.y1, c.x2, c.y2, c.colour, c.size});
    return out;
}

bool HasLine(const CRecordingCanvas& canvas, const line& wanted) {
    const std::vector<line> lines = LinesOf(canvas);
    return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

// The table texts (drawn at the row height, not the smaller tick labels) whose top is at y.
std::vector<recorded_call> TableTextsAt(const CRecordingCanvas& canvas, double y) {
    std::vector<recorded_call> out;
    for (const recorded_call& c : canvas.Texts())
        if (c.size == kRow && c.y1 == y)
            out.push_back(c);
    return out;
}

std::vector<recorded_call> TableTexts(const CRecordingCanvas& canvas) {
    std::vector<recorded_call> out;
    for (const recorded_call& c : canvas.Texts())
        if (c.size == kRow)
            out.push_back(c);
    return out;
}

// The view tracing's "Downs" table of a sample, which single mode shows.
sample_result_desc& ViewTable(CReportFixture& f, const QString& sample = kDefault) {
    sample_result_desc* table = FindResultGroup(f.tracing->FindMethodResults(kDowns), sample);
    EXPECT_TRUE(table);
    return *table;
}

void ExpectText(const recorded_call* text, double x, double y, CColorRef colour) {
    ASSERT_TRUE(text);
    SCOPED_TRACE(text->text.toStdString());
    EXPECT_DOUBLE_EQ(text->x1, x);
    EXPECT_DOUBLE_EQ(text->y1, y);
    EXPECT_EQ(text->colour, colour);
}

} // namespace

TEST(ResultViews, StandardAndBothPlaceTheValueColumnsAfterTheirDividers) {
    const struct {
        int mode;
        std::vector<double> dividers;
        double valueLeft; // 5 past the divider the values start at
        double graphLeft; // 0: no graph column
    } cases[] = {
        {kReportStandard, {300}, 305, 0},
        {kReportBoth, {200, 400}, 205, 405},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        CReportFixture f("views-columns");
        CReportModel model(f.engine, &f.view, &f.patient);
        ASSERT_TRUE(model.Init());
        model.SetDisplayMode(c.mode);
        CRecordingCanvas canvas;
        DrawReportArea(canvas, model, 600, 1000, kRow);

        for (double x : c.dividers)
            EXPECT_TRUE(HasLine(canvas, {x, 0, x, kRow})) << "divider at " << x;
        // Row 1 of the fixture: "Facial Angle (FH-NPo)", 92.7, 85.0, 4.0, above its norm (red).
        const std::vector<recorded_call> row = TableTextsAt(canvas, kRow);
        ASSERT_EQ(row.size(), 4u);
        const double xs[] = {5, c.valueLeft, c.valueLeft + kColumnStep, c.valueLeft + 2 * kColumnStep};
        const char* texts[] = {"Facial Angle (FH-NPo)", "92.7", "85.0", "4.0"};
        for (size_t j = 0; j < 4; ++j) {
            EXPECT_EQ(row[j].text, QString::fromLatin1(texts[j]));
            EXPECT_DOUBLE_EQ(row[j].x1, xs[j]);
            EXPECT_EQ(row[j].colour, CColorRef(0x0000FF));
        }
        // The title row shows all its columns; the trailing blank row nothing: 11 rows of 4.
        EXPECT_EQ(TableTextsAt(canvas, 0).size(), 4u);
        EXPECT_EQ(TableTexts(canvas).size(), 44u);
        if (c.graphLeft > 0) {
            // The title row's graph cell is neutral (no axis), the rows below have their scale.
            const double right = c.graphLeft + 200 * 4 / 5;
            EXPECT_FALSE(HasLine(canvas, {c.graphLeft, kRow, right, kRow}));
            EXPECT_TRUE(HasLine(canvas, {c.graphLeft, 2 * kRow, right, 2 * kRow}));
        }
    }
}

TEST(ResultViews, RowWithoutNormShowsOnlyItsNameAndANeutralCell) {
    const CColorRef green(0x00AA00);
    const struct {
        int mode;
        CColorRef nameColour;
        double graphLeft, graphWidth; // 0: no graph column
    } cases[] = {
        {kReportStandard, green, 0, 0},
        {kReportGraph, kBlack, 305, 240},
        {kReportBoth, green, 405, 160},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        CReportFixture f("views-no-norm");
        sample_result_format& row = ViewTable(f).Rows[2];
        row.cells[2].clear();
        row.result.color = green;
        CReportModel model(f.engine, &f.view, &f.patient);
        ASSERT_TRUE(model.Init());
        model.SetDisplayMode(c.mode);
        CRecordingCanvas canvas;
        DrawReportArea(canvas, model, 600, 1000, kRow);

        const std::vector<recorded_call> texts = TableTextsAt(canvas, 2 * kRow);
        ASSERT_EQ(texts.size(), 1u);
        ExpectText(&texts[0], 5, 2 * kRow, c.nameColour);
        EXPECT_EQ(texts[0].text, row.cells[0]);
        if (c.graphWidth > 0) {
            const double axis = 3 * kRow, centre = c.graphLeft + c.graphWidth / 2;
            EXPECT_FALSE(HasLine(canvas, {c.graphLeft, axis, c.graphLeft + c.graphWidth, axis}));
            // Band and value lines come back to the centre on this row's axis.
            EXPECT_TRUE(HasLine(canvas, {centre - kRow, 2 * kRow, centre, axis}));
            EXPECT_TRUE(HasLine(canvas, {centre + kRow, 2 * kRow, centre, axis}));
        }
    }
}

TEST(ResultViews, GraphNeverWritesTheTablesFirstRow) {
    CReportFixture f("views-graph-first");
    CReportModel model(f.engine, &f.view, &f.patient);
    ASSERT_TRUE(model.Init());
    model.SetDisplayMode(kReportGraph);
    ASSERT_FALSE(model.ShownTable()->Rows[0].cells[0].isEmpty());

    CRecordingCanvas fromTop;
    DrawReportArea(fromTop, model, 600, 1000, kRow);
    EXPECT_TRUE(TableTextsAt(fromTop, 0).empty());
    EXPECT_FALSE(HasLine(fromTop, {305, kRow, 545, kRow})); // neutral: no axis
    ExpectText(fromTop.FindText(QStringLiteral("Facial Angle (FH-NPo)")), 5, kRow, CColorRef(0x0000FF));

    // Scrolled by one, the first line holds row 1, which is written and scaled.
    model.SetFirstRow(1);
    CRecordingCanvas scrolled;
    DrawReportArea(scrolled, model, 600, 1000, kRow);
    ExpectText(scrolled.FindText(QStringLiteral("Facial Angle (FH-NPo)")), 5, 0, CColorRef(0x0000FF));
    EXPECT_TRUE(HasLine(scrolled, {305, kRow, 545, kRow}));
}

TEST(ResultViews, GraphCellsCarryTheirPointsDownTheColumn) {
    CReportFixture f("views-graph-points");
    CReportModel model(f.engine, &f.view, &f.patient);
    ASSERT_TRUE(model.Init());
    model.SetDisplayMode(kReportGraph);
    CRecordingCanvas canvas;
    DrawReportArea(canvas, model, 600, 1000, kRow);

    // Graph column: left 305, width 240, centre 425. Row 0 is neutral, row 1 (92.7 against
    // 85.0 +- 4.0) and row 2 (5.3 against 6.0 +- 4.0) have their scale of 0.2 per pixel.
    std::vector<line> values;
    for (const line& l : LinesOf(canvas))
        if (l.colour == kRed)
            values.push_back(l);
    ASSERT_EQ(values.size(), 12u); // every row taken, the blank last one too
    EXPECT_EQ(values[0], (line{425, 0, 425, 20, kRed, 2}));
    EXPECT_EQ(values[1], (line{425, 20, 463, 40, kRed, 2}));
    EXPECT_EQ(values[2], (line{463, 40, 421, 60, kRed, 2}));
    EXPECT_EQ(values[11].x2, 425);
    EXPECT_EQ(values[11].y2, 12 * kRow);
    const line band[] = {
        {425, 0, 425, 20}, {425, 20, 405, 40}, {425, 20, 445, 40}, {405, 40, 405, 60}, {445, 40, 445, 60},
    };
    for (const line& l : band)
        EXPECT_TRUE(HasLine(canvas, l)) << ::testing::PrintToString(l);
}

TEST(ResultViews, RowsStopWhenTheAreaIsFull) {
    const QString names[] = {
        QStringLiteral("Measurement"),
        QStringLiteral("Facial Angle (FH-NPo)"),
        QStringLiteral("Angle of Convexity (NA-APo)"),
        QStringLiteral("A-B Plane Angle (AB-NPo)"),
        QStringLiteral("FMA (FH-MP)"),
        QStringLiteral("Y-Axis (FH-SGn)"),
        QStringLiteral("Cant of Occlusal Plane (FH-OP)"),
        QStringLiteral("Interincisal Angle (U1-L1)"),
        QStringLiteral("L1-OP"),
        QStringLiteral("IMPA (L1-MP)"),
        QStringLiteral("U1-APo (mm)"),
    };
    const struct {
        int height, firstRow;
        int firstName, lines; // the names shown, one per line from the top
    } cases[] = {
        {100, 0, 0, 5}, // the fifth line starts at 80 = 100 - 20, the last that fits
        {99, 0, 0, 4},  {100, 3, 3, 5}, {1000, 9, 9, 2}, // the blank last row shows nothing
        {20, 0, 0, 1},  {19, 0, 0, 0},
    };
    CReportFixture f("views-rows");
    CReportModel model(f.engine, &f.view, &f.patient);
    ASSERT_TRUE(model.Init());
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << " from " << c.firstRow);
        model.SetFirstRow(c.firstRow);
        CRecordingCanvas canvas;
        DrawReportArea(canvas, model, 600, c.height, kRow);
        std::vector<recorded_call> shown;
        for (const recorded_call& t : canvas.Texts())
            if (t.x1 == 5)
                shown.push_back(t);
        ASSERT_EQ(shown.size(), size_t(c.lines));
        for (int k = 0; k < c.lines; ++k) {
            EXPECT_EQ(shown[k].text, names[c.firstName + k]);
            EXPECT_EQ(shown[k].y1, k * kRow);
        }
    }

    // A row that draws nothing still takes its line.
    ViewTable(f).Rows[2].cells[0].clear();
    model.SetFirstRow(0);
    CRecordingCanvas canvas;
    DrawReportArea(canvas, model, 600, 1000, kRow);
    EXPECT_TRUE(TableTextsAt(canvas, 2 * kRow).empty());
    ExpectText(canvas.FindText(names[3]), 5, 3 * kRow, CColorRef(0));
}

TEST(ResultViews, NothingIsDrawnWithoutAShownTable) {
    CReportFixture f("views-no-table");
    CReportModel model(f.engine, &f.view, &f.patient); // not initialised: no table
    for (int mode : {kReportStandard, kReportGraph, kReportBoth}) {
        model.SetDisplayMode(mode);
        CRecordingCanvas canvas;
        DrawReportArea(canvas, model, 600, 1000, kRow);
        EXPECT_TRUE(canvas.calls.empty()) << mode;
        EXPECT_EQ(CalcFontSize(canvas, model, 600), 20);
    }
}

TEST(ResultViews, ScaleThatCannotBeDrawnLeavesANeutralCellWithItsAxis) {
    CReportFixture f("views-bad-scale");
    CReportModel model(f.engine, &f.view, &f.patient);
    ASSERT_TRUE(model.Init());
    // Its four measurements have a norm and a deviation of 0.
    const QString method = QStringLiteral("Cervical measurement");
    ASSERT_TRUE(model.UpdateSelection(&method, &kDefault));
    model.SetDisplayMode(kReportGraph);
    CRecordingCanvas canvas;
    DrawReportArea(canvas, model, 600, 1000, kRow);

    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        const double axis = (k + 1) * kRow;
        EXPECT_TRUE(HasLine(canvas, {305, axis, 545, axis}));
        // No ticks: the only lines that end on the axis run to the centre.
        for (const line& l : LinesOf(canvas)) {
            if (l.y2 == axis && l.y1 != axis) {
                EXPECT_EQ(l.x2, 425) << ::testing::PrintToString(l);
            }
        }
    }
    for (const recorded_call& t : canvas.Texts())
        EXPECT_EQ(t.size, kRow) << "no tick label: " << t.text.toStdString();
}

TEST(ResultViews, GraphCellDrawsAxisTicksLabelsNormBandAndValue) {
    // Norm 85, deviation 4 over 20 px: 0.2 per pixel, centre 200, axis at 60.
    CRecordingCanvas canvas;
    canvas.SetFont(kReportFontFamily, kRow);
    graph_cell_points points;
    points.prevLower = {190, 40};
    points.curLower = {180, 60};
    points.prevUpper = {210, 40};
    points.curUpper = {220, 60};
    points.prevValue = {205, 40};
    canvas.calls.clear();
    DrawGraphCell(canvas, 100, 40, 200, kRow, true, 85.0, 4.0, 93.0, points);

    const std::vector<line> expected = {
        {100, 60, 300, 60},                                                                      // axis
        {225, 60, 225, 54}, {250, 60, 250, 57},          {275, 60, 275, 57}, {300, 60, 300, 54}, // 90 .. 105
        {200, 60, 200, 57}, {175, 60, 175, 54},          {150, 60, 150, 57}, {125, 60, 125, 54}, // 85 .. 70
        {100, 60, 100, 57},                                                                      // 65
        {200, 40, 200, 60},                                                                      // norm
        {190, 40, 180, 60},                                                                      // band
        {210, 40, 220, 60}, {205, 40, 240, 60, kRed, 2}, // 93 lies 40 px right of the norm
    };
    EXPECT_EQ(LinesOf(canvas), expected);

    // Labels at 16 px (row height - 4), centred on their tick, bottom 3 px above the axis; "105",
    // on the cell's right edge, would stick out of the cell and is left out.
    const struct {
        const char* text;
        double tickX;
    } labels[] = {{"70", 125}, {"80", 175}, {"90", 225}};
    ASSERT_EQ(canvas.Texts().size(), std::size(labels));
    for (const auto& l : labels) {
        const recorded_call* text = canvas.FindText(QString::fromLatin1(l.text));
        ASSERT_TRUE(text) << l.text;
        const double width = 0.6 * 16 * qstrlen(l.text);
        ExpectText(text, l.tickX - width / 2, 60 - 3 - 16, kBlack);
        EXPECT_EQ(text->size, 16);
    }
    // The table font is back for the next row.
    const auto lastFont = std::find_if(canvas.calls.rbegin(), canvas.calls.rend(),
                                       [](const recorded_call& c) { return c.kind == recorded_call::Font; });
    ASSERT_NE(lastFont, canvas.calls.rend());
    EXPECT_EQ(lastFont->size, kRow);

    EXPECT_EQ(points.prevLower, QPointF(180, 60));
    EXPECT_EQ(points.prevUpper, QPointF(220, 60));
    EXPECT_EQ(points.prevValue, QPointF(240, 60));
}

TEST(ResultViews, GraphCellWithoutUsableScaleMeetsAtTheCentre) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* what;
        bool withScale;
        double deviation;
    } cases[] = {
        {"neutral", false, 1.0}, {"zero", true, 0.0},     {"negative", true, -1.0},
        {"NaN", true, nan},      {"infinite", true, inf}, {"ticks too close", true, 1e9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CRecordingCanvas canvas;
        graph_cell_points points;
        points.prevLower = points.prevUpper = points.prevValue = {200, 40};
        points.curLower = {180, 60}; // as the view sets them for a cell with scale
        points.curUpper = {220, 60};
        DrawGraphCell(canvas, 100, 40, 200, kRow, c.withScale, c.withScale ? 85.0 : 0.0, c.deviation,
                      c.withScale ? 93.0 : 0.0, points);
        std::vector<line> expected = {
            {200, 40, 200, 60}, {200, 40, 200, 60}, {200, 40, 200, 60}, {200, 40, 200, 60, kRed, 2}};
        if (!c.withScale) // a neutral cell keeps the band points it is given
            expected[1].x2 = 180, expected[2].x2 = 220;
        if (c.withScale)
            expected.insert(expected.begin(), line{100, 60, 300, 60});
        EXPECT_EQ(LinesOf(canvas), expected);
        EXPECT_TRUE(canvas.Texts().empty());
    }
}

TEST(ResultViews, ComparisonShowsOneValueColumnPerProgress) {
    CReportFixture f("views-compare");
    CReportModel model(f.engine, f.patient);
    ASSERT_TRUE(model.Init());
    ASSERT_EQ(model.DisplayMode(), kReportCompare);
    ASSERT_EQ(model.CurrentMethod(), kDowns);
    // Each column reads its own table: give "Final" a value and colour of its own on row 1, and
    // drop the norm of row 2 in the shown table. The tables belong to the model's copy.
    const std::vector<report_compare_column> columns = model.CompareColumns(kDowns, kDefault);
    ASSERT_EQ(columns.size(), 2u);
    auto& finalRow = const_cast<sample_result_format&>(columns[1].table->Rows[1]);
    finalRow.cells[1] = QStringLiteral("99.9");
    finalRow.result.color = CColorRef(0xFF0000);
    const_cast<sample_result_desc*>(model.ShownTable())->Rows[2].cells[2].clear();

    CRecordingCanvas canvas;
    DrawReportArea(canvas, model, 600, 1000, kRow);
    EXPECT_TRUE(HasLine(canvas, {300, 0, 300, kRow}));

    // From 305: "Initial" (84 px) + 12, "Final" (60 px) + 12, then norm and deviation 72 + 12 each.
    const struct {
        int row;
        const char* texts[5];
        CColorRef colours[5];
    } rows[] = {
        {0, {"Measurement", "Initial", "Final", "Norm", "Std Dev"}, {kBlack, kBlack, kBlack, kBlack, kBlack}},
        {1,
         {"Facial Angle (FH-NPo)", "92.7", "99.9", "85.0", "4.0"},
         {kBlack, CColorRef(0x0000FF), CColorRef(0xFF0000), kBlack, kBlack}},
        {3,
         {"A-B Plane Angle (AB-NPo)", "-5.5", "-5.5", "-5.4", "2.3"},
         {kBlack, CColorRef(0), CColorRef(0), kBlack, kBlack}},
    };
    const double xs[] = {5, 305, 401, 473, 557};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        const std::vector<recorded_call> texts = TableTextsAt(canvas, r.row * kRow);
        ASSERT_EQ(texts.size(), 5u);
        for (size_t j = 0; j < 5; ++j) {
            EXPECT_EQ(texts[j].text, QString::fromLatin1(r.texts[j]));
            EXPECT_DOUBLE_EQ(texts[j].x1, xs[j]);
            EXPECT_EQ(texts[j].colour, r.colours[j]);
        }
    }
    // Row 2 without its norm: the name alone, in black.
    const std::vector<recorded_call> noNorm = TableTextsAt(canvas, 2 * kRow);
    ASSERT_EQ(noNorm.size(), 1u);
    ExpectText(&noNorm[0], 5, 2 * kRow, kBlack);
    // Ten full rows, the row without norm, the blank last row.
    EXPECT_EQ(TableTexts(canvas).size(), 10u * 5 + 1);
}

TEST(ResultViews, ComparisonColumnsAreAsWideAsTheirWidestValue) {
    CReportFixture f("views-compare-short-names");
    CReportModel model(f.engine, f.patient);
    ASSERT_TRUE(model.Init());
    // Names as short as the form accepts, and one value wider than any name or norm.
    const char* names[] = {"T0", "T1"};
    size_t n = 0;
    for (const CPatientProcess& progress : model.PatientCopy().Processes)
        progress.LoadedTracing->progressName = QString::fromLatin1(names[n++]);
    const std::vector<report_compare_column> columns = model.CompareColumns(kDowns, kDefault);
    ASSERT_EQ(columns.size(), 2u);
    const_cast<sample_result_format&>(columns[0].table->Rows[4]).cells[1] = QStringLiteral("-1234.56");
    const_cast<sample_result_desc*>(model.ShownTable())->Rows[5].cells[2] = QStringLiteral("1000.25");

    CRecordingCanvas canvas;
    DrawReportArea(canvas, model, 600, 1000, kRow);
    // Every row: each value column starts at least one "0" (12 px) past the end of the text
    // before it, and every column starts at the same x on every row.
    const double w0 = 12;
    std::vector<double> starts;
    for (int row = 0; row < 10; ++row) {
        SCOPED_TRACE(row);
        const std::vector<recorded_call> texts = TableTextsAt(canvas, row * kRow);
        if (texts.size() != 5u)
            continue; // a row without norm shows its name alone
        std::vector<double> xs;
        for (size_t j = 1; j < texts.size(); ++j) {
            xs.push_back(texts[j].x1);
            if (j + 1 < texts.size()) {
                EXPECT_GE(texts[j + 1].x1, texts[j].x1 + texts[j].text.size() * 12 + w0)
                    << texts[j].text.toStdString();
            }
        }
        if (starts.empty())
            starts = xs;
        EXPECT_EQ(xs, starts);
    }
    // "T0" as wide as "-1234.56" (96 px), "T1" as its widest value, the norm as "1000.25" (84 px).
    ASSERT_EQ(starts.size(), 4u);
    EXPECT_DOUBLE_EQ(starts[0], 305);
    EXPECT_DOUBLE_EQ(starts[1], 305 + 96 + w0);
    EXPECT_DOUBLE_EQ(starts[3] - starts[2], 84 + w0);
}

TEST(ResultViews, PatientHeaderLinesAndColumns) {
    CReportFixture f("views-header");
    const QString age = CPatient::GetAgeFromBirthday(QStringLiteral("2014-03-07"));
    // At 20 px: lines 23 px apart; columns at 0, 21 characters and 21 + 15 characters of 12 px.
    const struct {
        const char* text;
        double x;
        int line;
    } common[] = {
        {" Name: Zhang San", 0, 1},
        {" Gender: Female", 252, 1},
        {" Birthday: 2014-03-07", 0, 2},
        {" Age: %1", 252, 2},
        {" Date: 2026-12-01", 432, 2},
        {" Doctor: Dr. Li", 0, 3},
        {" Organization: Smile Clinic", 252, 3},
    };
    for (bool compare : {false, true}) {
        SCOPED_TRACE(compare ? "comparison" : "single");
        std::unique_ptr<CReportModel> model =
            compare ? std::make_unique<CReportModel>(f.engine, f.patient)
                    : std::make_unique<CReportModel>(f.engine, &f.view, &f.patient);
        ASSERT_TRUE(model->Init());
        CRecordingCanvas canvas;
        DrawPatientInfo(canvas, model->HeaderPatient(), model->ViewProgress(), 20);

        ASSERT_EQ(canvas.Texts().size(), 8u);
        for (const auto& c : common) {
            QString text = QString::fromLatin1(c.text);
            if (text.contains(QStringLiteral("%1")))
                text = text.arg(age);
            ExpectText(canvas.FindText(text), c.x, c.line * 23, CColorRef(0x960000));
        }
        const QString progress =
            compare ? QStringLiteral(" Progress number: 2") : QStringLiteral(" Progress: Initial");
        ExpectText(canvas.FindText(progress), 432, 23, CColorRef(0x960000));
    }
}

TEST(ResultViews, FontSizesFitTheWidestNameAndTheHeaderLine) {
    CReportFixture f("views-font-size");
    CReportModel model(f.engine, &f.view, &f.patient);
    ASSERT_TRUE(model.Init());
    size_t longest = 0;
    for (int i = 0; i < static_cast<int>(f.engine.m_measures.size()); ++i) {
        QString name;
        f.engine.GetMeasureName(i, name);
        longest = std::max<size_t>(longest, name.size());
    }
    ASSERT_GT(longest, 0u);
    // The largest listed size at which the longest name stays narrower than the column.
    const auto fitting = [&](double column) {
        int best = kReportFontSizes.front();
        for (int s : kReportFontSizes)
            if (longest * 0.6 * s < column)
                best = s;
        return best;
    };
    const struct {
        int mode, width;
    } cases[] = {{kReportStandard, 600}, {kReportGraph, 1500}, {kReportBoth, 600}, {kReportBoth, 3000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.width);
        model.SetDisplayMode(c.mode);
        CRecordingCanvas canvas;
        const int column = c.mode == kReportBoth ? c.width / 3 : c.width / 2;
        EXPECT_EQ(CalcFontSize(canvas, model, c.width), fitting(column));
    }

    // The sample line has 60 characters: 36 px per unit of size.
    const struct {
        int width, size;
    } headers[] = {{0, 16}, {-5, 16}, {500, 12}, {504, 12}, {505, 14}, {100, 8}, {10000, 72}};
    for (const auto& h : headers) {
        SCOPED_TRACE(h.width);
        CRecordingCanvas canvas;
        EXPECT_EQ(CalcHeaderFontSize(canvas, h.width), h.size);
    }
    EXPECT_EQ(HeaderSampleLine().size(), 60);
}

TEST(PainterReportCanvas, DrawsTextBelowAndRightOfItsTopLeft) {
    QImage image(400, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    double width = 0;
    bool fixedPitch = false;
    {
        QPainter painter(&image);
        CPainterReportCanvas canvas(painter);
        canvas.SetFont(kReportFontFamily, 20);
        width = canvas.TextWidth(QStringLiteral("Norm 85.0"));
        // The columns line up only in a fixed-pitch font, whatever stands in for Courier.
        fixedPitch = canvas.TextWidth(QStringLiteral("iiii")) == canvas.TextWidth(QStringLiteral("MMMM"));
        canvas.DrawText(10, 10, QStringLiteral("Norm 85.0"), kBlack);
        canvas.DrawLine(0, 70, 400, 70, kRed, 2);
    }
    EXPECT_GT(width, 40);
    EXPECT_TRUE(fixedPitch);

    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, 0) << "no text drawn";
    EXPECT_GE(left, 9);
    EXPECT_GE(top, 9);
    EXPECT_LE(right, 10 + width + 1);
    EXPECT_LE(bottom, 10 + 20 + 6); // within the line, descent included
    EXPECT_EQ(QColor(image.pixel(200, 70)), QColor(255, 0, 0));
}
