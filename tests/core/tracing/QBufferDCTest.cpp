/*
 * Tests QBufferDC, which gives drawing code a painter onto a shared off-screen bitmap and, when it
 * goes out of scope, copies the result onto the target painter within the target's clip and
 * transform. The buffered area starts filled with the target's background colour. A buffer with no
 * target has no painter, and a second buffer opened while the first is alive draws straight onto
 * its own target. Images start filled with kWindow so untouched pixels stand out.
 */
#include "core/tracing/QBufferDC.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

const QColor kWindow(10, 20, 30);
const QColor kBackground(0, 200, 0);

QImage Window() {
    QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(kWindow);
    return image;
}

} // namespace

// The bitmap grows to exactly the requested size once either side exceeds it, so w + 1 by 3
// replaces w by h even though the height shrinks. A request that fits reuses it with the same
// cacheKey, and a zero width fails.
TEST(QBufferDC, SharedBitmapOnlyGrowsWhenItMust) {
    // The bitmap is shared across the process, so sizes are taken relative to whatever an earlier
    // test left.
    const QSize start = SharedBufferBitmap().size();
    const int w = start.width() + 10, h = start.height() + 10;
    ASSERT_TRUE(EnsureBufferBitmap(w, h));
    EXPECT_EQ(SharedBufferBitmap().size(), QSize(w, h));
    const qint64 key = SharedBufferBitmap().cacheKey();
    ASSERT_TRUE(EnsureBufferBitmap(w - 5, h));
    EXPECT_EQ(SharedBufferBitmap().cacheKey(), key) << "a smaller paint reuses the bitmap";
    ASSERT_TRUE(EnsureBufferBitmap(w + 1, 3));
    EXPECT_EQ(SharedBufferBitmap().size(), QSize(w + 1, 3)) << "a larger one gets exactly its size";
    EXPECT_FALSE(EnsureBufferBitmap(0, 5));
}

TEST(QBufferDC, PictureReachesTheTargetWithinItsClipAndTransform) {
    QImage window = Window();
    {
        QPainter target(&window);
        target.setBackground(kBackground);
        target.translate(40, 10);
        target.scale(2, 2);
        target.setClipRect(QRectF(0, 0, 40, 30)); // device (40,10)-(120,70)
        QBufferDC dc(&target);
        ASSERT_TRUE(dc.IsBuffered());
        QPainter* g = dc.Painter();
        ASSERT_NE(g, nullptr);
        EXPECT_NE(g, &target);
        g->fillRect(QRectF(5, 5, 10, 10), Qt::red);  // device (50,20)-(70,40)
        g->fillRect(QRectF(-20, 0, 5, 5), Qt::blue); // outside the clip
        // Until the buffer ends the window shows nothing new.
        EXPECT_EQ(window.pixelColor(55, 25), kWindow);
    }
    struct Probe {
        int x, y;
        QColor colour;
    };
    // The clip covers device x 40 to 119 and y 10 to 69, so (119, 69) shows the background while
    // (120, 50) and (60, 70) keep the window colour. The red square ends before (70, 40).
    const Probe probes[] = {
        {50, 20, Qt::red},      {69, 39, Qt::red},     {45, 15, kBackground},
        {119, 69, kBackground}, {70, 40, kBackground}, {39, 10, kWindow},
        {120, 50, kWindow},     {60, 70, kWindow},     {5, 10, kWindow},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(window.pixelColor(p.x, p.y), p.colour) << p.x << "," << p.y;
}

TEST(QBufferDC, DirectDrawingWhenNoBufferCanServe) {
    // Without a target there is nothing to draw on.
    {
        QBufferDC none(nullptr);
        EXPECT_EQ(none.Painter(), nullptr);
        EXPECT_FALSE(none.IsBuffered());
    }
    // A second buffer while the first is open draws straight onto its own target.
    QImage first = Window(), second = Window();
    {
        QPainter p1(&first), p2(&second);
        QBufferDC outer(&p1);
        QBufferDC inner(&p2);
        EXPECT_TRUE(outer.IsBuffered());
        EXPECT_FALSE(inner.IsBuffered());
        EXPECT_EQ(inner.Painter(), &p2);
        inner.Painter()->fillRect(QRect(0, 0, 10, 10), Qt::red);
        outer.Painter()->fillRect(QRect(0, 0, 10, 10), Qt::blue);
    }
    EXPECT_EQ(second.pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(first.pixelColor(5, 5), QColor(Qt::blue));
    // The target's state comes back as it was.
    QPainter p(&second);
    p.translate(3, 4);
    {
        QBufferDC dc(&p);
        dc.Painter()->scale(5, 5);
    }
    // Scaling the buffer's painter must not leak: after the buffer ends, the target has only its
    // own translation.
    EXPECT_EQ(p.worldTransform(), QTransform::fromTranslate(3, 4));
}
