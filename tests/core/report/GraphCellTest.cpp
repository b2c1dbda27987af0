#include "core/report/GraphCell.h"
#include "core/report/PainterReportCanvas.h"
#include "core/report/PdfReport.h"
#include "core/report/ReportFontSize.h"
#include "core/report/ResultViews.h"

#include "RecordingCanvas.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace {

struct expected_tick {
    int value;
    double offset;
    bool labelled;
};

} // namespace

TEST(GraphCell, TicksRunRightThenLeftFromTheNormWithinHalfTheWidth) {
    // One deviation of 4 spans the row height of 20: 0.2 units per pixel, a tick every 25 px.
    const std::vector<graph_tick> ticks = GraphTicks(85.0, 4.0, 20, 200);
    const expected_tick expected[] = {
        {90, 25, true},    {95, 50, false}, {100, 75, false}, {105, 100, true}, // 110 lies beyond +100
        {85, 0, false},    {80, -25, true}, {75, -50, false}, {70, -75, true},
        {65, -100, false}, // 60 lies beyond -100
    };
    ASSERT_EQ(ticks.size(), std::size(expected));
    for (size_t i = 0; i < ticks.size(); ++i) {
        SCOPED_TRACE(expected[i].value);
        EXPECT_EQ(ticks[i].value, expected[i].value);
        EXPECT_DOUBLE_EQ(ticks[i].offset, expected[i].offset);
        EXPECT_EQ(ticks[i].labelled, expected[i].labelled);
    }
}

TEST(GraphCell, TicksCoverEveryMultipleOfTheStepInsideTheCell) {
    // Whatever the sign of the norm, every multiple of 5 within half the width is ticked once where
    // its value lies, and nothing else.
    const struct {
        double norm, deviation;
    } cases[] = {{85.0, 4.0}, {-84.0, 4.0}, {-85.0, 4.0},  {-2.0, 2.0},
                 {0.0, 1.0},  {123.4, 7.5}, {-1000.5, 3.0}};
    const double rowHeight = 20, width = 230; // no tick falls exactly on the cell's edge
    for (const auto& c : cases) {
        SCOPED_TRACE(c.norm);
        const double scale = c.deviation / rowHeight;
        std::set<int> drawn;
        for (const graph_tick& t : GraphTicks(c.norm, c.deviation, rowHeight, width)) {
            EXPECT_EQ(t.value % kGraphTickStep, 0);
            EXPECT_NEAR(t.offset, (t.value - c.norm) / scale, 1e-9);
            EXPECT_LE(std::fabs(t.offset), width / 2 + 1e-9);
            EXPECT_TRUE(drawn.insert(t.value).second) << "tick " << t.value << " twice";
        }
        std::set<int> inside;
        const double reach = width / 2 * scale;
        for (int v = -2000; v <= 2000; v += kGraphTickStep)
            if (std::fabs(v - c.norm) <= reach + 1e-9)
                inside.insert(v);
        EXPECT_EQ(drawn, inside);
    }
}

TEST(GraphCell, LabelsEveryEvenTickBelowHundredAndEveryThirdFromHundredOn) {
    const std::vector<graph_tick> ticks = GraphTicks(110.0, 10.0, 20, 400);
    ASSERT_FALSE(ticks.empty());
    for (const graph_tick& t : ticks) {
        SCOPED_TRACE(t.value);
        EXPECT_EQ(t.labelled, t.value < 100 ? t.value % 2 == 0 : t.value % 3 == 0);
    }
}

TEST(GraphCell, ScalesThatCannotBeDrawnGiveNoTicksAndNoOffset) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* what;
        double norm, deviation;
    } cases[] = {
        {"zero deviation", 85.0, 0.0},     {"negative deviation", 85.0, -1.0}, {"NaN deviation", 85.0, nan},
        {"infinite deviation", 85.0, inf}, {"ticks too close", 85.0, 1e9},     {"NaN norm", nan, 4.0},
        {"infinite norm", inf, 4.0},       {"norm too large", 1e12, 4.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(IsGraphScaleUsable(c.norm, c.deviation, 20));
        EXPECT_TRUE(GraphTicks(c.norm, c.deviation, 20, 200).empty());
        EXPECT_EQ(GraphValueOffset(c.norm, c.deviation, 93.0, 20), 0.0);
    }
}

TEST(GraphCell, ValueOffsetIsTheDistanceFromTheNormInPixels) {
    EXPECT_DOUBLE_EQ(GraphValueOffset(85.0, 4.0, 93.0, 20), 40.0);
    EXPECT_DOUBLE_EQ(GraphValueOffset(85.0, 4.0, 81.0, 20), -20.0);
    // A value far outside the cell stays within a bound, so that coordinates stay drawable.
    const double far = GraphValueOffset(0.0, 1e-6, 1e6, 20);
    EXPECT_GT(far, 1000.0);
    EXPECT_LE(far, 1e6);
    EXPECT_EQ(GraphValueOffset(85.0, 4.0, std::numeric_limits<double>::infinity(), 20), 0.0);
}

TEST(GraphCell, AValueFarFromItsNormStaysInItsCellAndIsMarkedRunningOff) {
    constexpr int left = 300, width = 160, rowHeight = 12, top = 500;
    constexpr CColorRef red = CColorRef::FromRgb(255, 0, 0);
    using Draw =
        void (*)(IReportCanvas&, int, int, int, int, bool, double, double, double, graph_cell_points&);
    const struct {
        const char* what;
        Draw draw;
    } layouts[] = {{"pdf", DrawPdfGraphCell}, {"dialog", DrawGraphCell}};
    // An FMIA of 88.8 against 55 +- 2 lies 202 row heights to the right: far past the page.
    const struct {
        double value;
        double edge; // where the line ends and the mark points; NaN: inside, no mark
    } cases[] = {
        {88.8, left + width},
        {21.2, left},
        {57.0, std::nan("")},
    };
    for (const auto& layout : layouts) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(layout.what) + " " + std::to_string(c.value));
            CRecordingCanvas canvas;
            graph_cell_points points;
            points.prevValue = QPointF(left + width / 2, top);
            layout.draw(canvas, left, top, width, rowHeight, true, 55.0, 2.0, c.value, points);
            std::vector<recorded_call> value;
            for (const recorded_call& line : canvas.Lines())
                if (line.colour == red)
                    value.push_back(line);
            for (const recorded_call& line : value) {
                EXPECT_GE(std::min(line.x1, line.x2), left);
                EXPECT_LE(std::max(line.x1, line.x2), left + width);
            }
            if (std::isnan(c.edge)) {
                EXPECT_EQ(value.size(), 1u) << "a value inside its cell has no mark";
                continue;
            }
            ASSERT_EQ(value.size(), 3u) << "the value line and the two strokes of its arrow head";
            EXPECT_EQ(value[0].x2, c.edge);
            EXPECT_EQ(points.prevValue.x(), c.edge);
            // The head's point is on the edge; its open side faces the cell's middle.
            EXPECT_EQ(value[1].x2, c.edge);
            EXPECT_EQ(value[2].x1, c.edge);
            EXPECT_LT(std::fabs(value[1].x1 - (left + width / 2)), std::fabs(c.edge - (left + width / 2)));
        }
    }
}

TEST(GraphCell, CellTextsReadAsNumbersOrZero) {
    const struct {
        const char* text;
        double value;
    } cases[] = {{"85.0", 85.0}, {" -5.4 ", -5.4}, {"", 0.0}, {"Norm", 0.0}, {"inf", 0.0}, {"nan", 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(ReadCellNumber(QString::fromLatin1(c.text)), c.value);
    }
}

TEST(GraphLabels, TheLabelNearerTheNormWinsAndNoneSticksOut) {
    // Labels 20 wide, centred on ticks 15 apart, in a cell from 0 to 100 with the norm at 50.
    std::vector<graph_label> candidates;
    for (int tick = 5; tick <= 95; tick += 15)
        candidates.push_back({QString::number(tick), tick - 10.0, 20});
    auto texts = [](const std::vector<graph_label>& labels) {
        QStringList out;
        for (const graph_label& l : labels)
            out << l.text;
        return out;
    };
    // 50 is nearest the norm; 35 and 65 crowd it; 20 and 80 keep clear of it; 5 and 95 stick out.
    EXPECT_EQ(texts(FitGraphLabels(candidates, 0, 100, 50, 2)),
              (QStringList{QStringLiteral("20"), QStringLiteral("50"), QStringLiteral("80")}));
    // Touching is not enough room: with a gap of 0 they may touch, with any gap they may not.
    const std::vector<graph_label> touching = {{QStringLiteral("a"), 0, 10}, {QStringLiteral("b"), 10, 10}};
    EXPECT_EQ(FitGraphLabels(touching, 0, 20, 0, 0).size(), 2u);
    EXPECT_EQ(texts(FitGraphLabels(touching, 0, 20, 0, 0.5)), QStringList{QStringLiteral("a")});
    // A label that is not a number of the cell at all (a runaway coordinate) is left out.
    const std::vector<graph_label> runaway = {
        {QStringLiteral("x"), std::numeric_limits<double>::quiet_NaN(), 5}};
    EXPECT_TRUE(FitGraphLabels(runaway, 0, 20, 10, 1).empty());
}

TEST(GraphLabels, WidestRowsKeepTheirLabelsApartAndInsideTheCell) {
    // The catalogue's rows with the widest spread of labels (a large deviation, three-digit or
    // negative values), in the graph cells of the dialog and of the PDF page, labels measured in
    // the fixed-pitch font that draws them.
    const struct {
        const char* what;
        double norm, deviation;
    } rows[] = {
        {"Interincisal Angle (U1-L1)", 124.0, 8.0}, {"Go-Me/S-N (%)", 100.0, 10.0},
        {"Maxillary Depth (FH-NA)", 91.0, 8.0},     {"Sum of Posterior Angles", 396.0, 6.0},
        {"Articular Angle (S-Ar-Go)", 143.0, 6.0},  {"A-B Plane Angle (AB-NPo)", -5.4, 2.3},
        {"N Perpendicular to Pog (mm)", -2.0, 2.0},
    };
    const struct {
        const char* what;
        int left, width, rowHeight, labelSize;
    } cells[] = {
        {"Graph view, 976 px area", 5 + 488, 488 * 4 / 5, 26, 22},
        {"Graph view, 1600 px area", 5 + 800, 800 * 4 / 5, 36, 32},
        {"Both view, 976 px area", 5 + 2 * 325, 325 * 4 / 5, 16, 12},
        {"PDF page", 5 + 2 * 198, 198 * 4 / 5, 10, 7},
    };
    QImage image(8, 8, QImage::Format_RGB32);
    QPainter painter(&image);
    CPainterReportCanvas canvas(painter);
    bool crowded = false;
    for (const auto& cell : cells) {
        canvas.SetFont(kReportFontFamily, cell.labelSize);
        const double gap = GraphLabelGap(canvas);
        ASSERT_GT(gap, 0);
        const double centre = cell.left + cell.width / 2;
        for (const auto& row : rows) {
            SCOPED_TRACE(testing::Message() << cell.what << ", " << row.what);
            std::vector<graph_label> candidates;
            for (const graph_tick& t : GraphTicks(row.norm, row.deviation, cell.rowHeight, cell.width))
                if (t.labelled)
                    candidates.push_back(CenteredGraphLabel(canvas, t.value, centre + t.offset));
            const std::vector<graph_label> kept =
                FitGraphLabels(candidates, cell.left, cell.width, centre, gap);
            EXPECT_GE(kept.size(), 2u);
            for (size_t i = 0; i < kept.size(); ++i) {
                EXPECT_GE(kept[i].left, cell.left) << kept[i].text.toStdString();
                EXPECT_LE(kept[i].left + kept[i].width, cell.left + cell.width) << kept[i].text.toStdString();
                EXPECT_DOUBLE_EQ(kept[i].width, canvas.TextWidth(kept[i].text));
                if (i > 0) {
                    EXPECT_GE(kept[i].left - (kept[i - 1].left + kept[i - 1].width), gap)
                        << kept[i - 1].text.toStdString() << " and " << kept[i].text.toStdString();
                }
            }
            // Nothing is left out that would have fitted.
            for (const graph_label& c : candidates) {
                const bool inside = c.left >= cell.left && c.left + c.width <= cell.left + cell.width;
                const bool clear = std::all_of(kept.begin(), kept.end(), [&](const graph_label& k) {
                    return c.left >= k.left + k.width + gap || k.left >= c.left + c.width + gap;
                });
                const bool isKept = std::any_of(kept.begin(), kept.end(),
                                                [&](const graph_label& k) { return k.text == c.text; });
                EXPECT_TRUE(isKept || !inside || !clear) << c.text.toStdString() << " left out";
            }
            // These rows do crowd: every label drawn would overlap another.
            for (size_t i = 1; i < candidates.size(); ++i)
                for (size_t j = 0; j < i; ++j)
                    crowded = crowded || (candidates[i].left < candidates[j].left + candidates[j].width &&
                                          candidates[j].left < candidates[i].left + candidates[i].width);
        }
    }
    EXPECT_TRUE(crowded);
}

TEST(ReportFontSize, ListSearchTakesTheSizeBeforeTheFirstThatReachesTheTarget) {
    // Ten units of width per unit of size.
    const auto widthAt = [](int size) { return size * 10.0; };
    const struct {
        double target;
        int size;
    } cases[] = {{125, 12}, {120, 11}, {121, 12}, {80, 8}, {10, 8}, {720, 48}, {721, 72}, {1e6, 72}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(SearchListFontSize(widthAt, c.target), c.size);
    }
}

TEST(ReportFontSize, PdfSearchStepsThroughEverySize) {
    const auto widthAt = [](int size) { return size * 10.0; };
    const struct {
        double target;
        int size;
    } cases[] = {{125, 12}, {130, 12}, {5, 1}, {10, 1}, {5990, 598}, {6000, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(SearchPdfFontSize(widthAt, c.target), c.size);
    }
}
