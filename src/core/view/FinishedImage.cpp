// Drawing the finished picture of an image view at the X-ray's own scale.
#include "core/view/FinishedImage.h"

#include "core/tracing/CurvedObjectInfo.h"
#include "core/view/XrayImage.h"

#include <QPainter>
#include <QTransform>

#include <cstring>

namespace {

// The X-ray widened or copied into a new opaque colour picture, pixel for pixel; null for a
// picture with transparency, which lies on white, or when the memory cannot be had.
QImage OpaqueColourCopy(const QImage& xray) {
    if (xray.hasAlphaChannel())
        return QImage();
    if (xray.format() != QImage::Format_Grayscale8 && xray.format() != QImage::Format_RGB32)
        return xray.convertToFormat(QImage::Format_RGB32);
    QImage picture = NewPicture(xray.size(), QImage::Format_RGB32);
    if (picture.isNull())
        return picture;
    const int width = xray.width();
    for (int y = 0; y < xray.height(); ++y) {
        auto* out = reinterpret_cast<QRgb*>(picture.scanLine(y));
        const uchar* in = xray.constScanLine(y);
        if (xray.format() == QImage::Format_RGB32) {
            std::memcpy(out, in, size_t(width) * sizeof(QRgb));
            continue;
        }
        for (int x = 0; x < width; ++x)
            out[x] = 0xFF000000u | in[x] * 0x010101u;
    }
    return picture;
}

} // namespace

QImage RenderFinishedImage(const finished_image_source& source) {
    if (source.xray.isNull())
        return QImage();
    // Pixel for pixel (unturned, unfaded, opaque): the X-ray itself is the start of the picture,
    // without a fill and a draw through the painter's blending.
    const bool plain = !source.turned && source.xrayOpacity >= 1.0 && !source.xray.hasAlphaChannel();
    // Opaque: the picture is written as JPEG, and a faded X-ray lies on white as on paper.
    QImage picture = plain ? OpaqueColourCopy(source.xray) : QImage(source.xray.size(), QImage::Format_RGB32);
    if (picture.isNull())
        return QImage();
    if (!plain)
        picture.fill(Qt::white);

    QTransform turn;
    if (source.turned) {
        turn.translate(source.turnCentre.x(), source.turnCentre.y());
        turn.rotate(source.turnAngle);
        turn.translate(-source.turnCentre.x(), -source.turnCentre.y());
    }
    QPainter g(&picture);
    g.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);

    if (!plain) {
        g.save();
        g.setTransform(turn);
        g.setOpacity(source.xrayOpacity);
        g.drawImage(QPointF(0, 0), source.xray);
        g.restore();
    }

    if (source.headPhoto && !source.headPhoto->isNull()) {
        // The placement lies in the X-ray's frame at the photo's zoom and turns with the X-ray.
        const double toScale1 = source.photoZoom > 0 ? 1.0 / source.photoZoom : 1.0;
        g.save();
        g.setTransform(HeadPhotoTransform(source.photo, QSizeF(source.headPhoto->size())) *
                       QTransform::fromScale(toScale1, toScale1) * turn);
        g.setOpacity(source.photoOpacity);
        g.drawImage(QPointF(0, 0), *source.headPhoto);
        g.restore();
    }

    if (source.tracingLines && source.tracings) {
        // Lines and teeth at the X-ray's scale, whatever the tracing's own width.
        tracing_draw_options options = source.shown;
        options.showContours = true;
        CurvedObjectInfo copy;
        for (const CurvedObjectInfo* tracing : *source.tracings)
            if (tracing)
                DrawTracingPicture(g, *tracing, 1.0, kFinishedImagePenWidth, options, copy);
    }
    return picture;
}
