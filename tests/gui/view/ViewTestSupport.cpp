/*
 * Helpers for the digitizing view's tests: paths to fixtures and to solid-colour images written on
 * demand, one offscreen paint of a view, an exact-colour pixel count and a builder for named
 * anchor points.
 */
#include "ViewTestSupport.h"

#include <QPainter>

QString FixturePath(const char* name) {
    return QStringLiteral(ZEVRA_FIXTURES_DIR "/") + QLatin1String(name);
}

QString MakeImage(const QString& name, int width, int height, QColor fill) {
    // The folder is made once, on the first call, and every later image is written into it.
    static const QString folder = MakeTestFolder(QStringLiteral("view-images"));
    const QString path = folder + QLatin1Char('/') + name;
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(fill);
    image.save(path);
    return path;
}

QImage Render(CPlovitanView& view) {
    QImage out(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::magenta);
    QPainter painter(&out);
    painter.setBackground(QColor(Qt::magenta));
    // The logical point at the client origin is the scroll offset. Translating by its negative
    // lets OnDraw paint in logical coordinates while the picture stays in client coordinates:
    // scrolled to (30, 40), logical (30, 40) lands at pixel (0, 0).
    const QPoint scroll = view.ClientToLogical(QPoint(0, 0));
    painter.translate(-scroll.x(), -scroll.y());
    view.OnDraw(&painter);
    painter.end();
    return out;
}

int CountColour(const QImage& image, QRgb colour, QRect area) {
    // A null rect (the default) means the whole image. Bottom and right are inclusive, as QRect
    // defines them.
    if (area.isNull())
        area = image.rect();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += image.pixel(x, y) == colour;
    return n;
}

AnchorPoint Point(const char* name, int type, double x, double y, int landmark) {
    AnchorPoint p;
    p.SetName(QString::fromLatin1(name));
    p.type = type;
    p.pt = CZevraPoint(x, y);
    p.index = landmark;
    return p;
}
