// Tooth templates on screen: the picture choice, the turned picture, its handles and the
// construction lines of the occlusal plane and the incisor axes.
#include "core/tracing/ToothObj.h"

#include "core/base/ResourceImage.h"
#include "core/tracing/Geometry.h"
#include "core/tracing/ToothPictures.h"

#include <QPainter>
#include <QPen>
#include <QTransform>

#include <cmath>

namespace {

// Both construction lines: opaque red, one unit wide.
QPen ConstructionPen() {
    QPen pen(QColor(255, 0, 0), 1.0);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

void FillCircle(QPainter& g, CZevraPoint centre, double r) {
    const QPointF c = centre.ToPointF();
    g.drawEllipse(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r));
}

} // namespace

bool occlusal_points::IsComplete() const {
    return found[ToothUpperMolar] && found[ToothLowerMolar] && found[ToothUpperIncisor] &&
           found[ToothLowerIncisor];
}

void occlusal_points::Draw(QPainter& g) const {
    if (!IsComplete())
        return;
    const CZevraPoint m = MidPoint(pt[ToothUpperMolar], pt[ToothLowerMolar]);
    const CZevraPoint i = MidPoint(pt[ToothLowerIncisor], pt[ToothUpperIncisor]);
    CZevraPoint e1, e2;
    ExtendLine(m, &e1, 0.4, i, &e2, 0.3);
    const QPointF line[] = {e1.ToPointF(), m.ToPointF(), i.ToPointF(), e2.ToPointF()};
    g.save();
    g.setPen(ConstructionPen());
    g.setBrush(Qt::NoBrush);
    g.drawPolyline(line, 4);
    g.restore();
}

bool CToothObj::LoadImage(CColorRef colour, int viewKind, int fillStyle) {
    if (kind < 0 || kind >= kToothKinds)
        return false;
    resourceId = kToothPictureIds[ToothPictureTable(viewKind, fillStyle)][kind][ToothColourColumn(colour)];
    QImage picture;
    if (!LoadResourceImage(resourceId, QStringLiteral("PNG"), picture))
        return false;
    image = picture;
    return true;
}

void CToothObj::Draw(QPainter& g) const {
    if (image.isNull())
        return;
    const QPointF pivot = points[0].pt.ToPointF();
    const QRectF place(points[2].pt.ToPointF(), QSizeF(width, height));
    QTransform turn;
    turn.translate(pivot.x(), pivot.y());
    turn.rotate(angle);
    turn.translate(-pivot.x(), -pivot.y());
    g.save();
    // The picture's own pixels are smooth and its border is transparent: edge anti-aliasing would
    // only double the cost of the turned picture.
    g.setRenderHint(QPainter::Antialiasing, false);
    // On a painter that only moves (the screen, the exports), the picture is scaled and turned once
    // and kept: each paint is then a plain copy. A picture zoomed far past its own pixels is drawn
    // directly rather than kept that large; so is every picture on a scaling painter (printing).
    constexpr int kLargestKept = 2048;
    const QSize pixels(qRound(place.width()), qRound(place.height()));
    if (g.worldTransform().type() <= QTransform::TxTranslate && !pixels.isEmpty() &&
        pixels.width() <= kLargestKept && pixels.height() <= kLargestKept) {
        if (m_drawnSize != pixels || m_drawnAngle != angle || m_drawnSource != image.cacheKey()) {
            const QImage scaled = image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            // Kept premultiplied, as the paint buffers are, so that a paint converts nothing.
            m_drawn = (angle == 0 ? scaled
                                  : scaled.transformed(QTransform().rotate(angle), Qt::SmoothTransformation))
                          .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            m_drawnSize = pixels;
            m_drawnAngle = angle;
            m_drawnSource = image.cacheKey();
        }
        g.drawImage(turn.mapRect(place).topLeft().toPoint(), m_drawn);
    } else {
        g.setWorldTransform(turn, true);
        g.drawImage(place, image);
    }
    g.restore();
}

void CToothObj::DrawHandles(QPainter& g, const QColor& colour, int radius) const {
    g.save();
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(0, 0, 255));
    FillCircle(g, points[0].pt, 4);
    FillCircle(g, points[6].pt, 4);
    if (radius > 0) {
        g.setBrush(colour);
        for (int i = 7; i <= 9; ++i)
            FillCircle(g, points[i].pt, radius);
    }
    g.restore();
}

void CToothObj::DrawOcclusalLine(QPainter& g, occlusal_points& occlusal) const {
    if (kind < 0 || kind >= kToothKinds)
        return;
    const bool molar = kind == ToothUpperMolar || kind == ToothLowerMolar;
    occlusal.pt[kind] = molar ? points[7].pt : points[8].pt;
    occlusal.found[kind] = true;
    if (molar)
        return;
    // The axis from the tip through the root, drawn to twice its length.
    CZevraPoint end;
    ExtendLine(points[8].pt, nullptr, 0, points[9].pt, &end, 1.0);
    const QPointF axis[] = {points[8].pt.ToPointF(), points[9].pt.ToPointF(), end.ToPointF()};
    g.save();
    g.setPen(ConstructionPen());
    g.setBrush(Qt::NoBrush);
    g.drawPolyline(axis, 3);
    g.restore();
}
