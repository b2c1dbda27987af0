// The pictures of the landmark window.
#include "core/view/DigitizePictures.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

// Builds a frame of at least 1 by 1 pixels even for an empty or negative size, so callers always
// get a drawable image.
QImage RenderReferencePicture(QSize frame, const QImage& bitmap, CZevraPoint marker, bool hasMarker) {
    QImage out(frame.expandedTo(QSize(1, 1)), QImage::Format_ARGB32);
    out.fill(kPictureFrameGrey);
    if (bitmap.isNull())
        return out;
    // Without a marker the point becomes the origin, which the (0,0) check further down treats as
    // no marker.
    if (!hasMarker)
        marker = CZevraPoint();
    double scale = 1.0;
    const double rx = static_cast<double>(frame.width()) / bitmap.width();
    const double ry = static_cast<double>(frame.height()) / bitmap.height();
    // The scale only ever shrinks: a 400x100 bitmap in a 200x100 frame gives rx 0.5 and ry 1.0, so
    // scale 0.5 and a 200x50 drawing, while a smaller bitmap keeps scale 1 and is not enlarged.
    if (rx < 1.0 || ry < 1.0)
        scale = std::min(rx, ry);
    QPainter g(&out);
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    g.drawImage(
        QRect(0, 0, static_cast<int>(bitmap.width() * scale), static_cast<int>(bitmap.height() * scale)),
        bitmap);
    // (0,0) stands for no marker, so a landmark placed exactly at the bitmap origin shows no X.
    if (marker.x == 0 && marker.y == 0)
        return out;
    // A marker at the very corner would be cut off; its centre stays at (2, 2) at the least.
    const int x = std::max(static_cast<int>(marker.x * scale), 2);
    const int y = std::max(static_cast<int>(marker.y * scale), 2);
    g.setPen(QPen(QColor(255, 0, 0), 2));
    g.drawLine(x - 2, y - 2, x + 2, y + 2);
    g.drawLine(x + 2, y - 2, x - 2, y + 2);
    return out;
}

// The magnification comes from copying a small square and stretching it: side 150 and factor 3
// give half 25, a 50x50 square around the point, drawn over 150x150. When side is below 2 *
// factor, half is 0 and the picture stays black.
QImage RenderMagnifier(const QImage& client, QPoint point, int side, int factor, const QImage& cursor,
                       QPoint hotSpot) {
    factor = std::clamp(factor, 1, 6);
    side = std::max(side, 1);
    const int half = side / (2 * factor);
    // The point is clamped to the client area, but the square may still reach past its edges;
    // those parts keep the black fill.
    const int x = std::clamp(point.x(), 0, client.width());
    const int y = std::clamp(point.y(), 0, client.height());
    QImage out(side, side, QImage::Format_ARGB32);
    out.fill(Qt::black);
    if (half <= 0)
        return out;
    // The cursor goes into the copied square before it is stretched, so it is magnified with it.
    QImage square(2 * half, 2 * half, QImage::Format_ARGB32);
    square.fill(Qt::black);
    {
        QPainter g(&square);
        g.drawImage(QPoint(0, 0), client, QRect(x - half, y - half, 2 * half, 2 * half));
        if (!cursor.isNull())
            g.drawImage(QPoint(half - hotSpot.x(), half - hotSpot.y()), cursor);
    }
    QPainter g(&out);
    g.drawImage(QRect(0, 0, side, side), square);
    return out;
}

// A 31-pixel cross: 3-pixel black bars through centre 15, each with a 1-pixel white core stopping
// one pixel short of the edges, so black surrounds the white. The hot spot is written only when a
// pointer is given.
QImage MagnifierCrossHair(QPoint* hotSpot) {
    constexpr int kSide = 31;
    constexpr int kCentre = kSide / 2;
    QImage picture(kSide, kSide, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter g(&picture);
    g.fillRect(kCentre - 1, 0, 3, kSide, Qt::black);
    g.fillRect(0, kCentre - 1, kSide, 3, Qt::black);
    g.fillRect(kCentre, 1, 1, kSide - 2, Qt::white);
    g.fillRect(1, kCentre, kSide - 2, 1, Qt::white);
    if (hotSpot)
        *hotSpot = QPoint(kCentre, kCentre);
    return picture;
}
