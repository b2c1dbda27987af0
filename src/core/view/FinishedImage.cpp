// Drawing the finished picture of an image view at the X-ray's own scale.
#include "core/view/FinishedImage.h"

#include "core/tracing/CurvedObjectInfo.h"

#include <QPainter>
#include <QTransform>

QImage RenderFinishedImage(const finished_image_source& source) {
    if (source.xray.isNull())
        return QImage();
    // Opaque: the picture is written as JPEG, and a faded X-ray lies on white as on paper.
    QImage picture(source.xray.size(), QImage::Format_RGB32);
    if (picture.isNull())
        return QImage();
    picture.fill(Qt::white);

    QTransform turn;
    if (source.turned) {
        turn.translate(source.turnCentre.x(), source.turnCentre.y());
        turn.rotate(source.turnAngle);
        turn.translate(-source.turnCentre.x(), -source.turnCentre.y());
    }
    QPainter g(&picture);
    g.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);

    // Pixel for pixel when unturned: fine detail of the X-ray stays as it is.
    g.save();
    g.setTransform(turn);
    g.setOpacity(source.xrayOpacity);
    g.drawImage(QPointF(0, 0), source.xray);
    g.restore();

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
