/*
 * Checks the zoom helpers: steps of a tenth clamped between 0.3 and 5, the preset commands, the
 * fit-to-window zoom, the truncated percentage in the status text, and the test for a changed
 * ratio.
 */
#include "core/view/ViewZoom.h"

#include "core/base/CommandIds.h"

#include <gtest/gtest.h>

TEST(ViewZoom, StepsStopAtTheLimits) {
    // 4.95 + 0.1 passes 5 and is clamped to 5, and 0.35 - 0.1 falls below 0.3 and is raised to
    // 0.3.
    EXPECT_DOUBLE_EQ(ZoomInStep(4.95), 5.0);
    EXPECT_DOUBLE_EQ(ZoomInStep(1.0), 1.1);
    EXPECT_DOUBLE_EQ(ZoomOutStep(0.35), 0.3);
    EXPECT_DOUBLE_EQ(ZoomOutStep(0.3), 0.3);
    EXPECT_DOUBLE_EQ(ZoomOutStep(1.0), 0.9);

    // Forty tenths added in double precision fall just short of 5; the next step clamps.
    double zoom = 1.0;
    for (int i = 0; i < 40; ++i)
        zoom = ZoomInStep(zoom);
    EXPECT_LT(zoom, 5.0);
    // The percentage is truncated, so a zoom just under 5 shows 499 rather than 500.
    EXPECT_EQ(ZoomPercent(zoom), 499);
    EXPECT_EQ(ZoomStatusText(zoom), QStringLiteral("Zoom Scale: 499%"));
    EXPECT_EQ(ZoomInStep(zoom), 5.0);
}

TEST(ViewZoom, Presets) {
    struct Case {
        int id;
        double zoom;
    } cases[] = {
        {ID_BUTTON_ZOOM_SCALE_50, 0.5},  {ID_BUTTON_ZOOM_SCALE_75, 0.75}, {ID_BUTTON_ZOOM_SCALE_100, 1.0},
        {ID_BUTTON_ZOOM_SCALE_150, 1.5}, {ID_BUTTON_ZOOM_SCALE_200, 2.0}, {ID_BUTTON_ZOOM_SCALE_300, 3.0},
        {ID_BUTTON_ZOOM_SCALE_400, 4.0}, {ID_BUTTON_ZOOM_SCALE_500, 5.0}, {ID_BUTTON_ZOOM_SCALE_50 - 1, 1.0}};
    // An id outside the presets, here one below the first, gives 1.0.
    for (const Case& c : cases)
        EXPECT_EQ(ZoomPresetValue(c.id), c.zoom) << c.id;
    // "120%" is the single-precision 1.2.
    EXPECT_EQ(ZoomPresetValue(ID_BUTTON_ZOOM_SCALE_120), 1.2000000476837158);
    EXPECT_TRUE(IsZoomPresetCommand(ID_BUTTON_ZOOM_SCALE_500));
    EXPECT_FALSE(IsZoomPresetCommand(ID_BUTTON_ZOOM_SCALE_500 + 1));
}

TEST(ViewZoom, FitZoomTakesTheSmallerRatio) {
    struct Case {
        QSize area, image;
        double zoom;
    } cases[] = {
        {{1000, 1000}, {2000, 1500}, 0.5}, {{1000, 1000}, {1500, 2000}, 0.5}, {{800, 600}, {400, 300}, 2.0},
        {{300, 300}, {0, 100}, 1.0},       {{300, 300}, {100, 0}, 1.0},
    };
    // The zoom is the smaller of the width and height ratios: 1000/2000 = 0.5 beats 1000/1500. An
    // image with a zero side falls back to 1.0.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(FitZoom(c.area, c.image), c.zoom) << c.image.width() << "x" << c.image.height();
}

TEST(ViewZoom, StatusTextTruncates) {
    struct Case {
        double zoom;
        const char* text;
    } cases[] = {{0.333, "Zoom Scale: 33%"},
                 {0.5, "Zoom Scale: 50%"},
                 {1.2f, "Zoom Scale: 120%"},
                 {5.0, "Zoom Scale: 500%"},
                 {0.999, "Zoom Scale: 99%"}};
    // 0.999 shows 99 and 0.333 shows 33 because the percentage is truncated, while the
    // single-precision 1.2 still shows 120.
    for (const Case& c : cases)
        EXPECT_EQ(ZoomStatusText(c.zoom), QString::fromLatin1(c.text)) << c.zoom;
}

TEST(ViewZoom, RatioChangeBeyondOneMillionth) {
    // Ratios count as changed only when they differ by more than a millionth, so 1e-7 apart is the
    // same ratio.
    EXPECT_FALSE(ZoomRatioChanged(1.0, 1.0));
    EXPECT_FALSE(ZoomRatioChanged(1.0 + 1e-7, 1.0));
    EXPECT_TRUE(ZoomRatioChanged(1.0 + 2e-6, 1.0));
    EXPECT_TRUE(ZoomRatioChanged(0.5, 0.0));
}
