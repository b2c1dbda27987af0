/*
 * Renders a synthetic tracing through DrawTracing onto a grey 400 by 400 canvas and checks the
 * result. It compares against a stored reference picture, and checks colours at known probe points
 * for each kind of thing drawn. It also checks the options that hide things: the group mask, edit
 * and Simple modes, the method filter, zero widths and an invisible tracing. Further checks
 * confirm that the occlusal line is gathered anew from each tracing's own teeth, and that the
 * colour slots and the line-to-method table give what the painter draws with.
 */
#include "core/tracing/TracingPainter.h"
#include "core/tracing/CurvedObjectInfo.h"
#include "core/tracing/LineMethodTable.h"

#include "SyntheticTracing.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Mid grey: a pixel exactly equal to it counts as unpainted.
const QColor kBackground(128, 128, 128);
constexpr int kSize = 400;

// Each render starts from a fresh, background-filled canvas, so nothing carries over between
// renders.
QImage Render(const CurvedObjectInfo& t, const tracing_draw_options& o) {
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(kBackground);
    QPainter g(&image);
    DrawTracing(g, t, o);
    return image;
}

// The largest difference over the three colour channels; alpha is ignored.
int ColourDistance(QColor a, QColor b) {
    return std::max(
        {std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

// Some pixel within `radius` of the point has (nearly) the colour.
bool HasColourNear(const QImage& image, const double (&p)[2], QColor colour, int radius = 1,
                   int tolerance = 40) {
    // Looks over a square of side 2 × radius + 1 around the point, truncated to whole pixels, and
    // skips pixels off the image. Radius 0 with tolerance 0 demands the exact colour at the exact
    // pixel.
    const int cx = static_cast<int>(p[0]), cy = static_cast<int>(p[1]);
    for (int y = cy - radius; y <= cy + radius; ++y)
        for (int x = cx - radius; x <= cx + radius; ++x)
            if (image.rect().contains(x, y) && ColourDistance(image.pixelColor(x, y), colour) <= tolerance)
                return true;
    return false;
}

// Nothing but the background within `radius` of the point.
bool IsBlankNear(const QImage& image, const double (&p)[2], int radius = 3) {
    // Any pixel not exactly the background fails, so even faint anti-aliasing counts as drawn.
    const int cx = static_cast<int>(p[0]), cy = static_cast<int>(p[1]);
    for (int y = cy - radius; y <= cy + radius; ++y)
        for (int x = cx - radius; x <= cx + radius; ++x)
            if (image.pixelColor(x, y) != kBackground)
                return false;
    return true;
}

bool IsBlank(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != kBackground)
                return false;
    return true;
}

const QColor kLineBlue(0, 0, 255);
const QColor kRed(255, 0, 0);

void RemoveTeeth(CurvedObjectInfo& t) {
    t.objects.remove_if([](const CurvedObject& c) { return c.kind == ContourTooth; });
}

} // namespace

TEST(TracingPainter, MatchesTheReferencePicture) {
    const CurvedObjectInfo t = synthetic::MakeSyntheticTracing();
    tracing_draw_options o;
    o.editMode = true;
    const QImage image = Render(t, o);
    const QString reference = QStringLiteral(ZEVRA_FIXTURES_DIR "/tracing-reference.png");
    // Setting ZEVRA_UPDATE_REFERENCE rewrites the reference from this render and skips the
    // comparison.
    if (std::getenv("ZEVRA_UPDATE_REFERENCE")) {
        ASSERT_TRUE(image.save(reference));
        GTEST_SKIP() << "reference written";
    }
    const QImage expected = QImage(reference).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_EQ(expected.size(), image.size());
    // Anti-aliasing may differ a little between painter versions; drawn shapes may not.
    int differing = 0;
    // A pixel differs when some channel is off by more than 64. Fewer than 400 × 400 / 200 = 800
    // such pixels, half a percent, are allowed.
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            if (ColourDistance(image.pixelColor(x, y), expected.pixelColor(x, y)) > 64)
                ++differing;
    EXPECT_LT(differing, kSize * kSize / 200) << "pixels differing from the reference";
}

TEST(TracingPainter, EachKindOfThingIsDrawnWhereItBelongs) {
    const CurvedObjectInfo t = synthetic::MakeSyntheticTracing();
    tracing_draw_options o;
    o.editMode = true;
    const QImage image = Render(t, o);
    using namespace synthetic;
    EXPECT_TRUE(HasColourNear(image, kEveryMethodLine, kLineBlue, 0, 0));
    EXPECT_TRUE(HasColourNear(image, kDownsLine, kLineBlue, 0, 0));
    EXPECT_TRUE(HasColourNear(image, kDownsLineExtension, kLineBlue, 0, 0))
        << "the extension is part of the line";
    EXPECT_TRUE(HasColourNear(image, kSoftTissueProbe, kRed)) << "anchor marker, slot 0";
    EXPECT_TRUE(HasColourNear(image, kDrivenPoint, QColor(0xF0, 0xF0, 0xF0), 1, 10))
        << "driven point, slot 1";
    EXPECT_TRUE(HasColourNear(image, kTranslationHandle, QColor(0, 0, 0), 1, 10)) << "handle, slot 2";
    EXPECT_TRUE(HasColourNear(image, kNasion, kRed, 0, 0));
    EXPECT_TRUE(HasColourNear(image, kOcclusalProbe, kRed, 1, 60)) << "occlusal line";
    EXPECT_TRUE(IsBlankNear(image, kSimpleOnly)) << "a Simple mode contour in Full mode";

    // The teeth: the outline pictures in the line colour inside the upper molar's box.
    int blue = 0;
    for (int y = 180; y < 240; ++y)
        for (int x = 200; x < 240; ++x)
            blue += ColourDistance(image.pixelColor(x, y), kLineBlue) < 60;
    EXPECT_GT(blue, 40);

    // Without edit mode no markers: the anchor shows the curve through it, the driven point too.
    o.editMode = false;
    const QImage plain = Render(t, o);
    // Red within 2 pixels of the nasion would be its marker; without edit mode there must be none.
    EXPECT_FALSE(HasColourNear(plain, kNasion, kRed, 2, 60));
    EXPECT_TRUE(HasColourNear(plain, kSoftTissueProbe, kLineBlue));
    EXPECT_FALSE(HasColourNear(plain, kDrivenPoint, QColor(0xF0, 0xF0, 0xF0), 2, 30));
    // Simple mode shows markers without edit mode, and its own contours.
    o.measureMode = 2;
    const QImage simple = Render(t, o);
    EXPECT_TRUE(HasColourNear(simple, kSimpleOnly, kRed, 0, 0));
    EXPECT_TRUE(IsBlankNear(simple, kNasion)) << "a Full mode contour in Simple mode";
    // Driven point markers can be switched off.
    o = tracing_draw_options();
    o.editMode = true;
    o.showAssistantPoints = false;
    EXPECT_FALSE(HasColourNear(Render(t, o), kDrivenPoint, QColor(0xF0, 0xF0, 0xF0), 2, 30));
}

TEST(TracingPainter, HiddenGroupsDrawNothing) {
    const CurvedObjectInfo t = synthetic::MakeSyntheticTracing();
    using namespace synthetic;
    struct Case {
        int shown;
        bool softTissue, skull, lines, occlusal;
    };
    // Each case lists which of the four probes must show something under that group mask; the
    // occlusal line needs both the lines and the teeth shown.
    const Case cases[] = {
        {GroupAll, true, true, true, true},
        {GroupAll & ~GroupSoftTissue, false, true, true, true},
        {GroupAll & ~GroupSkull, true, false, true, true},
        {GroupAll & ~GroupLines, true, true, false, false},
        {GroupLines, false, false, true, false}, // lines, but no teeth to take the occlusal line from
    };
    for (const Case& c : cases) {
        tracing_draw_options o;
        o.shownGroups = c.shown;
        const QImage image = Render(t, o);
        EXPECT_EQ(!IsBlankNear(image, kSoftTissueProbe), c.softTissue) << c.shown;
        EXPECT_EQ(!IsBlankNear(image, kSkullProbe), c.skull) << c.shown;
        EXPECT_EQ(!IsBlankNear(image, kEveryMethodLine), c.lines) << c.shown;
        EXPECT_EQ(!IsBlankNear(image, kOcclusalProbe, 1), c.occlusal) << c.shown;
    }
    // No group shown: even with edit mode on, nothing at all is drawn, markers and handles
    // included.
    tracing_draw_options none;
    none.shownGroups = 0;
    none.editMode = true;
    EXPECT_TRUE(IsBlank(Render(t, none)));
}

TEST(TracingPainter, ZeroWidthsHiddenTracingsAndUnshownLinesDrawNothing) {
    CurvedObjectInfo t = synthetic::MakeSyntheticTracing();
    // With the teeth removed, only contours remain, and zero widths in all four slots must leave
    // the canvas blank.
    RemoveTeeth(t);
    tracing_draw_options o;
    o.editMode = true;
    t.widths = {0, 0, 0, 0};
    EXPECT_TRUE(IsBlank(Render(t, o)));

    // InitSettings brings back widths that draw, so the next blank result comes from visible being
    // false alone.
    t.InitSettings();
    t.visible = false;
    EXPECT_TRUE(IsBlank(Render(t, o)));

    // Reference line 5 belongs to Downs only; line 1 to every method.
    t.visible = true;
    // With edit mode off no markers are drawn, so the probes see only the lines themselves.
    o.editMode = false;
    o.methodType = 0x2; // Tweed
    const QImage tweed = Render(t, o);
    EXPECT_TRUE(IsBlankNear(tweed, synthetic::kDownsLine));
    EXPECT_FALSE(IsBlankNear(tweed, synthetic::kEveryMethodLine));
    o.methodType = 0x1; // Downs
    EXPECT_FALSE(IsBlankNear(Render(t, o), synthetic::kDownsLine));
}

TEST(TracingPainter, OcclusalLineComesFromEachTracingsOwnTeeth) {
    const CurvedObjectInfo withTeeth = synthetic::MakeSyntheticTracing();
    CurvedObjectInfo withoutTeeth = synthetic::MakeSyntheticTracing();
    RemoveTeeth(withoutTeeth);
    CurvedObjectInfo threeTeeth = synthetic::MakeSyntheticTracing();
    threeTeeth.objects.remove_if([](const CurvedObject& c) {
        return c.kind == ContourTooth && c.teeth.front().kind == ToothLowerIncisor;
    });
    const tracing_draw_options o;

    // Both tracings on one painter, the one with teeth first: the second draws no line of its own.
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(kBackground);
    {
        QPainter g(&image);
        DrawTracing(g, withTeeth, o);
        g.fillRect(image.rect(), kBackground);
        DrawTracing(g, withoutTeeth, o);
        DrawTracing(g, threeTeeth, o);
    }
    EXPECT_TRUE(IsBlankNear(image, synthetic::kOcclusalProbe, 1));
    // The same tracing drawn alone does show the line, so the blank result above is not simply a
    // line that never appears.
    EXPECT_FALSE(IsBlankNear(Render(withTeeth, o), synthetic::kOcclusalProbe, 1));
}

TEST(TracingPainter, ColourSettingsAndTheLineTable) {
    CurvedObjectInfo t;
    // CColorRef keeps red in the low byte, so 0x0000FF reads as red, and 0x123456 as red 0x56,
    // green 0x34 and blue 0x12.
    t.colors = {CColorRef(0x0000FF), CColorRef(0x00FF00), CColorRef(0x123456), CColorRef(0xFF0000)};
    t.widths = {1, 2, 5, 7};
    struct Setting {
        unsigned slot;
        QColor colour;
        int width;
    };
    // Slot n takes colors[n] and widths[n], always fully opaque; slot 7, past the four stored
    // slots, gives slot 3's values.
    const Setting settings[] = {
        {0, QColor(255, 0, 0), 1}, {1, QColor(0, 255, 0), 2}, {2, QColor(0x56, 0x34, 0x12), 5},
        {3, QColor(0, 0, 255), 7}, {7, QColor(0, 0, 255), 7},
    };
    for (const Setting& s : settings) {
        QColor colour;
        int width = -1;
        t.GetColorSetting(s.slot, colour, width);
        EXPECT_EQ(colour, s.colour) << s.slot;
        EXPECT_EQ(colour.alpha(), 255);
        EXPECT_EQ(width, s.width) << s.slot;
    }

    struct Shown {
        int kind, lineId, method;
        bool shown;
    };
    const Shown shown[] = {
        {ContourPolyline, 5, 0x1, true},
        {ContourPolyline, 5, 0x2, false},
        {ContourPolyline, 1, 0x40, true},
        {ContourPolyline, 0, 0x80, false}, // Jarabak
        {ContourPolyline, 0, 0x2000, false},
        {ContourPolyline, 0, 0x40, true},
        {ContourPolyline, 7, 0x4, false},
        {ContourPolyline, 17, 0x4, true},
        {ContourPolyline, kNoLine, 0x7FFFFF, false},
        {ContourPolyline, 18, 0x7FFFFF, false},
        {ContourLandmark, 5, 0x2, true},
        {ContourOpenCurve, kNoLine, 0, true},
    };
    for (const Shown& s : shown) {
        CurvedObject c;
        c.kind = s.kind;
        c.lineId = s.lineId;
        EXPECT_EQ(c.IsShownForMethod(s.method), s.shown) << s.kind << "/" << s.lineId << "/" << s.method;
    }
    // The table is indexed by line id: entry i must describe line i.
    for (size_t i = 0; i < kLineMethodTable.size(); ++i)
        EXPECT_EQ(kLineMethodTable[i].lineId, static_cast<int>(i));
}
