/*
 * Checks the view helpers against hand-worked cases: rectangle scaling, the modified mark on a
 * caption, where the cursor tip is placed and drawn, the background extent, the axis hit test,
 * norm rows written into a tracing's result tables, and the zoomed-picture cache. Row and Table
 * build the result tables that the norm tests change. The cell order is a placeholder, the value
 * "1.0", the norm and the deviation, so a test can see which cells change. Each case table runs in
 * a loop that streams its input into the failure message.
 */
#include "core/view/ViewGeometry.h"
#include "core/view/XrayImageCache.h"

#include "core/tracing/CurvedObjectInfo.h"
#include "core/tracing/MethodResult.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// The norm and deviation land in cells 2 and 3, which ApplyNormRow rewrites; cell 1 is the value
// it leaves alone.
sample_result_format Row(int index, const QString& norm, const QString& sd) {
    sample_result_format row;
    row.MeasureIdx = index;
    row.cells = {QStringLiteral("m"), QStringLiteral("1.0"), norm, sd};
    return row;
}

// The name is the sample that ApplyNormRow matches, so tables with another name keep their rows.
sample_result_desc Table(const QString& name, std::vector<sample_result_format> rows) {
    sample_result_desc table;
    table.Name = name;
    table.Rows = std::move(rows);
    return table;
}

} // namespace

TEST(ViewGeometry, ScaleRectKeepsProportionsAboutTheOrigin) {
    struct Case {
        int_rect in;
        double factor;
        int_rect out;
    } cases[] = {
        {{10, 10, 30, 50}, 2.0, {20, 20, 60, 100}},
        {{10, 10, 30, 50}, 1.0, {10, 10, 30, 50}},
        {{0, 0, 5, 5}, 0.5, {0, 0, 2, 2}},         // 2.5 truncated
        {{-10, -10, 0, 0}, 1.5, {-15, -15, 0, 0}}, // truncated toward zero
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScaleRectBy(c.in, c.factor), c.out) << c.factor;
}

// An asterisk anywhere in the caption, as in A*B, counts as a mark, so the mark is added at most
// once.
TEST(ViewGeometry, CaptionGetsOneModifiedMark) {
    EXPECT_EQ(MarkModifiedCaption(QStringLiteral("Patient")), QStringLiteral("Patient *"));
    EXPECT_EQ(MarkModifiedCaption(QStringLiteral("Patient *")), QStringLiteral("Patient *"));
    EXPECT_EQ(MarkModifiedCaption(QStringLiteral("A*B")), QStringLiteral("A*B"));
}

// Marking and cutting must round-trip on every save. Cutting removes only a trailing " *", so
// "Name  *" loses one space and keeps the other.
TEST(ViewGeometry, SavingAgainAndAgainKeepsTheCaption) {
    const QString caption = QStringLiteral("Progress I-x2.jpg-(WalkMethod)");
    QString shown = caption;
    for (int save = 0; save < 3; ++save) {
        shown = MarkModifiedCaption(shown);
        EXPECT_EQ(shown, caption + QStringLiteral(" *"));
        shown = CutModifiedMark(shown);
        EXPECT_EQ(shown, caption);
    }
    EXPECT_EQ(CutModifiedMark(QStringLiteral("Name ")), QStringLiteral("Name ")) << "no mark, no cut";
    EXPECT_EQ(CutModifiedMark(QStringLiteral("Name  *")), QStringLiteral("Name "))
        << "only the space the mark put";
}

// With a client 400 wide, a mouse x past 368 is pulled back to 368 and a y of 3 is pushed down to
// 8. Points already inside stay where they are.
TEST(ViewGeometry, CursorTipStaysInsideTheClient) {
    struct Case {
        QPoint mouse;
        QPoint placed;
    } cases[] = {
        {{100, 100}, {100, 100}}, {{390, 100}, {368, 100}}, // 2 x 16 from the right edge of 400
        {{369, 100}, {368, 100}}, {{368, 100}, {368, 100}}, {{50, 3}, {50, 8}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaceCursorTip(c.mouse, 400), c.placed) << c.mouse.x() << "," << c.mouse.y();
    // For a tip at (368,100) in 400 x 300, the rectangle starts at 384 = 368 + 16 and 92 = 100 -
    // 8. Its width 32 = 400 - 368 and height 208 = 300 - 92 are each shrunk by 0.99.
    const QRectF r = CursorTipRect({368, 100}, {400, 300});
    EXPECT_DOUBLE_EQ(r.x(), 384);
    EXPECT_DOUBLE_EQ(r.y(), 92);
    EXPECT_DOUBLE_EQ(r.width(), 32 * 0.99);
    EXPECT_DOUBLE_EQ(r.height(), 208 * 0.99);
}

TEST(ViewGeometry, BackgroundCoversTheZoomedImage) {
    const QImage image(1000, 500, QImage::Format_RGB32);
    EXPECT_EQ(BackgroundExtent({400, 300}, nullptr, 2.0), QSize(400, 300));
    EXPECT_EQ(BackgroundExtent({400, 300}, &image, 1.0), QSize(1000, 500));
    EXPECT_EQ(BackgroundExtent({400, 300}, &image, 0.5), QSize(500, 300));
    EXPECT_EQ(BackgroundExtent({400, 300}, &image, 0.25), QSize(400, 300));
}

// Lines through (10,10) catch points within 3 pixels on either side, x 7 to 12 for the vertical
// one, which is slot 7. Slot 8 is the horizontal line, and slot 9 a point handle, with handle 0 or
// 1 telling which point. The handle edges are not a plain distance: (16,23) hits the first point
// while (24,20) misses.
TEST(ViewGeometry, AxisHitTestOrder) {
    const CZevraPoint first(20, 20), second(200.4, 199.6);
    struct Case {
        QPoint q;
        int slot;
        int handle;
    } cases[] = {
        {{10, 300}, 7, 0},
        {{12, 300}, 7, 0},
        {{13, 300}, 0, 0},
        {{7, 300}, 7, 0},
        {{6, 300}, 0, 0},
        {{300, 12}, 8, 0},
        {{10, 10}, 7, 0}, // the vertical line wins where both lines
                          // meet
        {{16, 23}, 9, 0},
        {{24, 20}, 0, 0},
        {{196, 196}, 9, 1},
        {{203, 203}, 9, 1},
        {{204, 200}, 0, 0},
        {{100, 100}, 0, 0},
    };
    for (const Case& c : cases) {
        const axis_hit hit = HitTestAxisAt(10, 10, first, second, c.q);
        EXPECT_EQ(hit.slot, c.slot) << c.q.x() << "," << c.q.y();
        // handle only means something for a handle hit, so it is checked for slot 9 alone.
        if (c.slot == 9) {
            EXPECT_EQ(hit.handle, c.handle) << c.q.x() << "," << c.q.y();
        }
    }
}

// A norm row for index 5 rewrites the norm and deviation of the first row with that index, in the
// Default table of every method. Values, later rows with the same index and other samples are left
// alone.
TEST(ViewGeometry, NormRowChangesTheFirstRowOfEachTableOfTheSample) {
    CurvedObjectInfo tracing;
    ceph_method_result steiner;
    steiner.MethodName = QStringLiteral("Steiner");
    steiner.Tables = {
        Table(QStringLiteral("Default"), {Row(5, "82", "2"), Row(5, "82", "2"), Row(6, "1", "1")}),
        Table(QStringLiteral("Asian"), {Row(5, "80", "3")})};
    ceph_method_result downs;
    downs.MethodName = QStringLiteral("Downs");
    downs.Tables = {Table(QStringLiteral("Default"), {Row(7, "0", "0"), Row(5, "81", "2")})};
    tracing.results = {steiner, downs};

    EXPECT_TRUE(ApplyNormRow(tracing, QStringLiteral("Default"), Row(5, "90", "4")));
    const auto& t = tracing.results[0].Tables[0].Rows;
    EXPECT_EQ(t[0].cells[2], "90");
    EXPECT_EQ(t[0].cells[3], "4");
    EXPECT_EQ(t[0].cells[1], "1.0"); // the value stays
    EXPECT_EQ(t[1].cells[2], "82");  // only the first row of the index
    EXPECT_EQ(t[2].cells[2], "1");
    EXPECT_EQ(tracing.results[0].Tables[1].Rows[0].cells[2], "80"); // another sample
    EXPECT_EQ(tracing.results[1].Tables[0].Rows[1].cells[2], "90"); // every method's table

    // Same values again, an unknown sample, and a row without norm cells change nothing.
    EXPECT_FALSE(ApplyNormRow(tracing, QStringLiteral("Default"), Row(5, "90", "4")));
    EXPECT_FALSE(ApplyNormRow(tracing, QStringLiteral("Nordic"), Row(5, "1", "1")));
    sample_result_format shortRow;
    shortRow.MeasureIdx = 5;
    shortRow.cells = {QStringLiteral("m")};
    // One cell means there is no norm or deviation to copy.
    EXPECT_FALSE(ApplyNormRow(tracing, QStringLiteral("Default"), shortRow));
}

TEST(ViewGeometry, ANewNormJudgesTheValueAgain) {
    // 79.3 shown against the norm it had, then against each new one.
    sample_result_format computed = Row(5, "85.0", "4.0");
    computed.cells[kValueCell] = QStringLiteral("79.3");
    computed.result.value = 79.3;
    computed.result.color = CColorRef(0xFF0000); // below 85.0 +- 4.0
    sample_result_format missing = Row(6, "1.0", "1.0");
    missing.result.hasValue = false;
    CurvedObjectInfo tracing;
    ceph_method_result result;
    result.MethodName = QStringLiteral("Downs");
    result.Tables = {Table(QStringLiteral("Clinic"), {computed, missing})};
    tracing.results = {result};
    const std::vector<sample_result_format>& rows = tracing.results[0].Tables[0].Rows;

    struct Case {
        int index;
        const char* norm;
        const char* deviation;
        uint32_t colour;
    };
    // A value within norm ± deviation is black: 80 ± 4 spans 76 to 84 and holds 79.3. 70 ± 4 ends
    // at 74, so the value is above; 90 ± 4 starts at 86, so it is below. A deviation of 0 with the
    // norm equal to the value still counts as within.
    const Case cases[] = {
        {5, "70.0", "4.0", 0x0000FF}, // above: red
        {5, "80.0", "4.0", 0x000000}, // within
        {5, "90.0", "4.0", 0xFF0000}, // below: blue
        {5, "79.3", "0", 0x000000},   // on the norm
        {5, "norm", "sd", 0x0000FF},  // texts that are no number read as 0
        {6, "0.0", "0.1", 0x000000},  // a row without a value has no norm colour
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.norm);
        EXPECT_TRUE(ApplyNormRow(tracing, QStringLiteral("Clinic"), Row(c.index, c.norm, c.deviation)));
        // Only the row with the case's index changes: index 5 is the first row and 6 the second.
        const sample_result_format& row = rows[c.index == 5 ? 0 : 1];
        EXPECT_EQ(row.result.color.value, c.colour);
        EXPECT_EQ(row.cells[kValueCell], c.index == 5 ? QStringLiteral("79.3") : QStringLiteral("1.0"));
    }
}

// Builds counts scalings. A repeat at the same zoom costs none, while a new zoom or a changed
// pixel costs one more. At 0.333, 133.2 and 99.9 are truncated to 133 x 99. A null picture gives a
// null one, and an indexed picture comes back as RGB32 in its palette colour.
TEST(XrayImageCache, ScalesOncePerZoomAndPicture) {
    QImage source(400, 300, QImage::Format_RGB32);
    source.fill(Qt::white);
    CXrayImageCache cache;
    EXPECT_EQ(cache.Get(source, 0.5).size(), QSize(200, 150));
    EXPECT_EQ(cache.Get(source, 0.5).size(), QSize(200, 150));
    EXPECT_EQ(cache.Builds(), 1);
    EXPECT_EQ(cache.Get(source, 1.0).size(), QSize(400, 300));
    EXPECT_EQ(cache.Builds(), 2);
    source.setPixel(0, 0, 0xff000000); // a changed picture is scaled again
    EXPECT_EQ(cache.Get(source, 1.0).pixel(0, 0), 0xff000000u);
    EXPECT_EQ(cache.Builds(), 3);
    EXPECT_EQ(cache.Get(source, 0.333).size(), QSize(133, 99));
    EXPECT_TRUE(cache.Get(QImage(), 1.0).isNull());
    QImage indexed(10, 10, QImage::Format_Indexed8);
    indexed.setColorTable({0xff102030u});
    indexed.fill(0);
    const QImage& painted = cache.Get(indexed, 1.0);
    EXPECT_EQ(painted.format(), QImage::Format_RGB32);
    EXPECT_EQ(painted.pixel(3, 3), 0xff102030u);
}
