// The watermark stamped on exported images: the configured picture above the configured text,
// 50 pixels in from the lower right corner.
#include "core/base/Watermark.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr double kWatermarkMargin = 50;
// The text sits this much left of the centre of the block.
constexpr double kTextShift = 5;

} // namespace

QPainterPath WatermarkTextOutline(const QFont& font, const QString& text) {
    QPainterPath path;
    // Glyphs need the font database, which only exists with an application object.
    if (text.isEmpty() || !QGuiApplication::instance())
        return path;
    path.addText(0, 0, font, text);
    const QRectF bounds = path.boundingRect();
    path.translate(-bounds.topLeft());
    return path;
}

QImage ReadWatermarkPicture(const QString& path) {
    QImage picture;
    if (path.isEmpty())
        return picture;
    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (!reader.read(&picture))
        picture = QImage();
    return picture;
}

QSizeF MeasureWatermarkText(const QFont& font, const QString& text) {
    return WatermarkTextOutline(font, text).boundingRect().size();
}

void DrawWatermark(QImage& image, QPointF corner, const CAppConfig& config) {
    if (!config.AddPicWaterMark || image.isNull())
        return;
    QPainter g;
    if (!g.begin(&image))
        return;
    g.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);

    QFont font(config.fontPicWaterMark);
    font.setPixelSize(std::max(1, config.WaterMarkSize));
    const QPainterPath text = WatermarkTextOutline(font, config.WaterMarkString);
    const double w = text.boundingRect().width();
    const double h = text.boundingRect().height();

    // A missing or unreadable picture leaves the text alone.
    const QImage picture = ReadWatermarkPicture(config.WaterMarkImage);
    const double iw = picture.width();
    const double ih = picture.height();
    // Shrunk to the text's width, never enlarged.
    const double s = iw > 0 && w / iw < 1 ? w / iw : 1;
    const double dw = iw * s;
    const double dh = ih * s;
    const double block = std::max(dw, w);

    const double right = corner.x() - kWatermarkMargin;
    const double bottom = corner.y() - kWatermarkMargin;
    if (dw > 0 && dh > 0)
        g.drawImage(QRectF(right - block / 2 - dw / 2, bottom - (h + dh), dw, dh), picture);
    if (!text.isEmpty()) {
        g.translate(right - block / 2 - w / 2 - kTextShift, bottom - h);
        g.fillPath(text, config.colorWaterMark.ToQColor());
    }
}
