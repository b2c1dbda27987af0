// Drawing the finished picture of an image view at the X-ray's own scale.
#include "core/view/FinishedImage.h"

#include "core/tracing/CurvedObjectInfo.h"
#include "core/view/XrayImage.h"

#include <QPainter>
#include <QTransform>

namespace {

// The X-ray widened or repacked into a new opaque picture of three bytes a pixel, pixel for pixel:
// the JPEG writer takes such rows as they are, where it unpacks a four-byte picture pixel by pixel.
// Null for a picture with transparency, which lies on white, or when the memory cannot be had.
QImage OpaqueColourCopy(const QImage& xray) {
    if (xray.hasAlphaChannel())
        return QImage();
    if (xray.format() != QImage::Format_Grayscale8 && xray.format() != QImage::Format_RGB32)
        return xray.convertToFormat(QImage::Format_RGB32);
    QImage picture = NewPicture(xray.size(), QImage::Format_RGB888);
    if (picture.isNull())
        return picture;
    const int width = xray.width();
    const bool grey = xray.format() == QImage::Format_Grayscale8;
    for (int y = 0; y < xray.height(); ++y) {
        uchar* out = picture.scanLine(y);
        const uchar* in = xray.constScanLine(y);
        if (grey) {
            for (int x = 0; x < width; ++x)
                out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = in[x];
            continue;
        }
        const auto* rgb = reinterpret_cast<const QRgb*>(in);
        for (int x = 0; x < width; ++x) {
            out[3 * x] = uchar(qRed(rgb[x]));
            out[3 * x + 1] = uchar(qGreen(rgb[x]));
            out[3 * x + 2] = uchar(qBlue(rgb[x]));
        }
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
