// What the digitizing windows list, checked on the canonical analysis definitions.
#include "core/view/DigitizeLists.h"
#include "core/view/DigitizePictures.h"

#include "core/engine/CephEngine.h"
#include "core/engine/DigitalDrawSetting.h"

#include "DigitizeTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Picks the strings at the given rows, in the order the rows are listed; each row must be a valid
// index into items.
QStringList Texts(const QStringList& items, const std::vector<int>& rows) {
    QStringList out;
    for (int row : rows)
        out << items[row];
    return out;
}

// Point names in the order of m_points, the list whose indices the selection results report as
// rows.
QStringList CatalogueKeys(const CCephEngine& engine) {
    QStringList keys;
    for (const ceph_point_def& row : engine.m_points)
        keys << row.point_name;
    return keys;
}

// All tests of the suite share one engine, loaded once, so a test that changes it has to put it
// back as it found it.
class DigitizeListsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        UseFreshDigitizeDataFolder(QStringLiteral("digitize-lists"));
        engine = new CCephEngine;
        // If loading fails, the fatal assertion ends setup here and the suite's tests fail;
        // teardown still deletes the engine.
        ASSERT_TRUE(LoadCanonicalDefinitions(*engine));
    }
    static void TearDownTestSuite() {
        delete engine;
        engine = nullptr;
    }
    static CCephEngine* engine;
};
CCephEngine* DigitizeListsTest::engine = nullptr;

} // namespace

TEST_F(DigitizeListsTest, EveryMethodSelectsItsLandmarksOfTheModeAndAllItsMeasures) {
    const QStringList points = CatalogueKeys(*engine);
    // Rejects an empty name in the measure catalogue before any per-method comparison relies on
    // the names.
    const QStringList measures = CatalogueMeasureNames(*engine);
    ASSERT_FALSE(measures.contains(QString()));
    bool modesDiffer = false;
    // The expected lists are built directly from each method's entries: a landmark belongs to a
    // mode when its measure_type has that mode's bit, so an entry with both bits lands in both
    // lists.
    for (const ceph_method_def& method : engine->m_methods) {
        QStringList full;
        QStringList simple;
        for (const ceph_method_point& p : method.methPoint) {
            const QString key = engine->GetPointNameByIndex(p.point_index);
            if (p.measure_type & kFullMode)
                full << key;
            if (p.measure_type & kSimpleMode)
                simple << key;
        }
        // rows index into points, missing names keys the method asks for that points lacks, and
        // hasMethod tells whether the method name was found.
        const setup_list_selection f = SelectMethodLandmarks(*engine, method.MethodName, kFullMode, points);
        const setup_list_selection s = SelectMethodLandmarks(*engine, method.MethodName, kSimpleMode, points);
        EXPECT_TRUE(f.hasMethod && f.missing.isEmpty()) << method.MethodName.toStdString();
        EXPECT_EQ(Texts(points, f.rows), full) << method.MethodName.toStdString();
        EXPECT_EQ(Texts(points, s.rows), simple) << method.MethodName.toStdString();
        // Remembers whether any loaded method differs between the two modes; this is checked once
        // the loop is done.
        modesDiffer = modesDiffer || full != simple;

        const setup_list_selection m = SelectMethodMeasures(*engine, method.MethodName, measures);
        EXPECT_TRUE(m.missing.isEmpty()) << method.MethodName.toStdString();
        QStringList named;
        // Expected measures skip the title and blank markers and any index the engine gives no
        // name for.
        for (int index : method.methMeasure) {
            QString name;
            if (index != kTitleMeasureIndex && index != kBlankMeasureIndex &&
                engine->GetMeasureName(index, name))
                named << name;
        }
        EXPECT_EQ(Texts(measures, m.rows), named) << method.MethodName.toStdString();
        EXPECT_FALSE(named.isEmpty()) << method.MethodName.toStdString();

        // With only methPoint and MeasureMode filled in, DigitizeListKeys must give the same keys
        // as the selection for each mode.
        digital_draw_setting setting;
        setting.methPoint = method.methPoint;
        setting.MeasureMode = kSimpleMode;
        EXPECT_EQ(DigitizeListKeys(*engine, setting), simple);
        setting.MeasureMode = kFullMode;
        EXPECT_EQ(DigitizeListKeys(*engine, setting), full);
    }
    // The standard methods ask for the same landmarks in both modes; a custom one may not.
    ceph_method_def mixed;
    mixed.MethodName = QStringLiteral("Mixed");
    // Pairs of point index and measure type: 6 is Full only, 7 has type 3 and shows in both lists,
    // 3 is Simple only, and 2 with type 0 shows in neither.
    mixed.methPoint = {{6, kFullMode}, {7, 3}, {3, kSimpleMode}, {2, 0}};
    // The method is added only for the two selections and popped before any expectation, which
    // restores the shared engine for later tests.
    engine->m_methods.push_back(mixed);
    const setup_list_selection full = SelectMethodLandmarks(*engine, mixed.MethodName, kFullMode, points);
    const setup_list_selection simple = SelectMethodLandmarks(*engine, mixed.MethodName, kSimpleMode, points);
    engine->m_methods.pop_back();
    EXPECT_EQ(Texts(points, full.rows), (QStringList{QStringLiteral("S"), QStringLiteral("N")}));
    EXPECT_EQ(Texts(points, simple.rows), (QStringList{QStringLiteral("N"), QStringLiteral("Or")}));
    EXPECT_FALSE(modesDiffer);
    // An unknown method name gives hasMethod false.
    EXPECT_FALSE(
        SelectMethodLandmarks(*engine, QStringLiteral("No Such Method"), kFullMode, points).hasMethod);
}

TEST_F(DigitizeListsTest, ListWithoutAnEntryReportsItAndFindsTheRest) {
    QStringList points = CatalogueKeys(*engine);
    // Removing this key from the list makes Downs report it as missing while its other landmarks
    // are still found.
    const QString nasion = engine->GetPointNameByIndex(7);
    points.removeAll(nasion);
    const setup_list_selection downs =
        SelectMethodLandmarks(*engine, QStringLiteral("Downs"), kFullMode, points);
    EXPECT_EQ(downs.missing, QStringList{nasion});
    EXPECT_FALSE(downs.rows.empty());
    // Found ignoring case, whole text only.
    EXPECT_EQ(FindListString({QStringLiteral("Downs"), QStringLiteral("Tweed")}, QStringLiteral("tWEED")), 1);
    EXPECT_EQ(FindListString({QStringLiteral("Downs")}, QStringLiteral("Down")), -1);
}

TEST(DigitizeScan, TicksPlacedLandmarksUpToTheFirstMissing) {
    CurvedObjectInfo tracing;
    tracing.measureMode = kFullMode;
    // Each AddLandmark call adds a one-landmark contour for the key; the back() contour is the one
    // just added.
    tracing.AddLandmark(CZevraPoint(10, 10), 6, QStringLiteral("S"), 8);
    tracing.AddLandmark(CZevraPoint(20, 20), 7, QStringLiteral("N"), 8);
    // Marks N's contour as Simple only, so a Full-mode scan does not count it as placed.
    tracing.objects.back().modeMask = kSimpleMode;
    tracing.AddLandmark(CZevraPoint(40, 40), 3, QStringLiteral("Or"), 8);
    const QStringList keys{QStringLiteral("S"), QStringLiteral("N"), QStringLiteral("Po"),
                           QStringLiteral("Or")};

    // Without re-placing, the Simple-only landmark stops the scan.
    landmark_scan scan = ScanPlacedLandmarks(tracing, keys, 0, 4, kFullMode, 4);
    EXPECT_EQ(scan.ticked, std::vector<int>{0});
    EXPECT_EQ(scan.nextIndex, 1);
    EXPECT_FALSE(scan.reachedEnd);
    EXPECT_EQ(scan.lastKey, QStringLiteral("N"));

    QStringList replaced;
    CZevraPoint replacedAt;
    // With a callback, N, which is placed only in the other mode, is handed over with its position
    // and counted; the scan then stops at Po, which has no landmark at all.
    scan = ScanPlacedLandmarks(tracing, keys, 0, 4, kFullMode, 4, [&](const QString& key, CZevraPoint at) {
        replaced << key;
        replacedAt = at;
    });
    EXPECT_EQ(replaced, QStringList{QStringLiteral("N")});
    EXPECT_EQ(replacedAt, CZevraPoint(20, 20));
    EXPECT_EQ(scan.ticked, (std::vector<int>{0, 1}));
    EXPECT_EQ(scan.nextIndex, 2);
    EXPECT_EQ(scan.lastKey, QStringLiteral("Po"));

    // From the first index on only; all found: the end.
    scan = ScanPlacedLandmarks(tracing, keys, 3, 4, kFullMode, 4);
    EXPECT_EQ(scan.ticked, std::vector<int>{3});
    EXPECT_TRUE(scan.reachedEnd);
    EXPECT_EQ(scan.nextIndex, 4);
    EXPECT_EQ(scan.lastKey, QStringLiteral("Or"));

    // Ticks go to every placed item, past the first gap too.
    EXPECT_EQ(PlacedLandmarkItems(tracing, keys), (std::vector<int>{0, 3}));
    const QStringList reordered{QStringLiteral("X"), QStringLiteral("Or"), QStringLiteral("S")};
    EXPECT_EQ(PlacedLandmarkItems(tracing, reordered), (std::vector<int>{1, 2}));

    // Mode 0 is the tracing's own.
    tracing.measureMode = kSimpleMode;
    scan = ScanPlacedLandmarks(tracing, keys, 0, 4, 0, 4);
    EXPECT_TRUE(scan.ticked.empty());
    EXPECT_EQ(scan.nextIndex, 0);
}

// Only the leading number counts: leading spaces are skipped, trailing text is ignored, a comma
// ends the number, and text with no number gives 0.
TEST(DigitizeRuler, ReadsTheNumberAtTheStart) {
    const struct {
        const char* text;
        double value;
    } cases[] = {{"20.0", 20.0}, {" 12.5mm", 12.5}, {"abc", 0.0}, {"", 0.0},
                 {"1e1", 10.0},  {".5", 0.5},       {"-3", -3.0}, {"7,5", 7.0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ParseRulerLength(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(DigitizePictures, ReferencePictureShrinksToFitAndMarksTheLandmark) {
    QImage bitmap(803, 728, QImage::Format_ARGB32);
    bitmap.fill(Qt::white);
    const QSize frame(150, 136);
    // The smaller of the two ratios keeps the aspect: about 0.1868, bound by the width, so the
    // height comes out just under 136 rows.
    const double scale = std::min(150.0 / 803, 136.0 / 728);
    const QRgb red = qRgb(255, 0, 0);

    // A default (0,0) position draws no mark even with the flag set.
    QImage out = RenderReferencePicture(frame, bitmap, CZevraPoint(), true);
    EXPECT_EQ(out.size(), frame);
    EXPECT_EQ(out.pixel(10, 10), qRgb(255, 255, 255));
    EXPECT_EQ(out.pixel(149, 135), kPictureFrameGrey); // beyond the shrunk bitmap
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            ASSERT_NE(out.pixel(x, y), red);

    out = RenderReferencePicture(frame, bitmap, CZevraPoint(400, 300), true);
    // The mark sits at the position times the scale: 400 × 0.1868 truncates to 74 and 300 × 0.1868
    // to 56.
    EXPECT_EQ(out.pixel(static_cast<int>(400 * scale), static_cast<int>(300 * scale)), red);
    // Without the flag the position is not used.
    out = RenderReferencePicture(frame, bitmap, CZevraPoint(400, 300), false);
    EXPECT_NE(out.pixel(static_cast<int>(400 * scale), static_cast<int>(300 * scale)), red);
    // Near the corner the X stays whole, centred at (2, 2).
    out = RenderReferencePicture(frame, bitmap, CZevraPoint(3, 1), true);
    EXPECT_EQ(out.pixel(2, 2), red);

    // A small picture is not grown.
    QImage small(50, 40, QImage::Format_ARGB32);
    small.fill(Qt::white);
    // A bitmap smaller than the frame is drawn at its own size, and the rest of the frame stays
    // grey.
    out = RenderReferencePicture(QSize(100, 100), small, CZevraPoint(), false);
    EXPECT_EQ(out.pixel(45, 35), qRgb(255, 255, 255));
    EXPECT_EQ(out.pixel(60, 60), kPictureFrameGrey);
}

TEST(DigitizePictures, MagnifierEnlargesTheSquareAroundThePoint) {
    QImage client(200, 100, QImage::Format_ARGB32);
    client.fill(Qt::white);
    for (int y = 0; y < 100; ++y)
        for (int x = 100; x < 200; ++x)
            client.setPixel(x, y, qRgb(0, 0, 255));
    // Factor 2 on a side of 80: the 40-pixel square around (100, 50), left half white.
    QImage out = RenderMagnifier(client, QPoint(100, 50), 80, 2);
    EXPECT_EQ(out.size(), QSize(80, 80));
    EXPECT_EQ(out.pixel(10, 40), qRgb(255, 255, 255));
    EXPECT_EQ(out.pixel(70, 40), qRgb(0, 0, 255));
    // A point far outside is clamped to the client's corner.
    out = RenderMagnifier(client, QPoint(5000, -20), 80, 4);
    EXPECT_EQ(out.pixel(5, 79), qRgb(0, 0, 255));
}

TEST(DigitizePictures, MagnifierShowsTheCursorWithItsHotSpotAtTheCentre) {
    QImage client(200, 100, QImage::Format_ARGB32);
    client.fill(Qt::white);
    QPoint hotSpot;
    const QImage cross = MagnifierCrossHair(&hotSpot);
    ASSERT_FALSE(cross.isNull());
    // The cross-hair's hot spot is at its middle.
    EXPECT_EQ(hotSpot, QPoint(cross.width() / 2, cross.height() / 2));

    // Factor 2 on a side of 120: a 60-pixel square, each of its pixels two pixels wide.
    const QImage out = RenderMagnifier(client, QPoint(100, 50), 120, 2, cross, hotSpot);
    const auto dark = [&](int x, int y) { return qGray(out.pixel(x, y)) < 64; };
    // Scans four pixels either side across a line, which tolerates the line's placement after
    // magnification.
    const auto darkNear = [&](int x, int y, bool alongX) {
        for (int d = -4; d <= 4; ++d)
            if (alongX ? dark(x + d, y) : dark(x, y + d))
                return true;
        return false;
    };
    // The cross-hair's dark edges run along both axes through the centre, on a white film, and
    // the cross-hair is magnified with the film (31 pixels become 62).
    EXPECT_TRUE(darkNear(60, 40, true));
    EXPECT_TRUE(darkNear(40, 60, false));
    // The cross-hair is 31 pixels, magnified to 62, so it reaches about 31 pixels from the centre
    // at 60: row 32 is on it and row 26 is beyond its end.
    EXPECT_TRUE(darkNear(60, 32, true));
    EXPECT_FALSE(darkNear(60, 26, true)) << "beyond the cursor's end";
    EXPECT_FALSE(dark(40, 40));
    EXPECT_FALSE(dark(100, 100));

    // A cursor picture of its own is drawn with its hot spot on the point: a red square whose
    // hot spot is its top-left corner fills the lower right quarter only.
    QImage own(40, 40, QImage::Format_ARGB32);
    own.fill(Qt::red);
    // The red picture's top-left hot spot sits on the centre (60,60), and its 40 pixels magnified
    // to 80 cover 60 to 119 on both axes, the lower right quarter.
    const QImage placed = RenderMagnifier(client, QPoint(100, 50), 120, 2, own, QPoint(0, 0));
    EXPECT_EQ(placed.pixel(90, 90), qRgb(255, 0, 0));
    EXPECT_EQ(placed.pixel(30, 30), qRgb(255, 255, 255));
    EXPECT_EQ(placed.pixel(90, 30), qRgb(255, 255, 255));
}
