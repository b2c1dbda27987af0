// The finished picture of an image view: the X-ray at its own size as the view shows it (adjusted,
// faded, turned), the merged head photo and the tracing's lines and teeth. It is drawn at the
// X-ray's scale from the view's state, never through the screen's painting, so that it is the same
// whatever the view's zoom, its editing mode or whether its tab is in front.
#pragma once

#include "core/tracing/TracingPainter.h"
#include "core/view/HeadPhotoPlacement.h"

#include <QImage>
#include <QPointF>

#include <list>

class CurvedObjectInfo;

// The width of the tracing's lines in the finished picture, whatever the tracing's own width.
inline constexpr int kFinishedImagePenWidth = 3;

struct finished_image_source {
    QImage xray; // full resolution; the adjusted picture while an adjustment is shown
    double xrayOpacity = 1.0;
    // The view's turn of the X-ray (rotation mode not 0), about a centre in X-ray pixels.
    bool turned = false;
    QPointF turnCentre;
    double turnAngle = 0.0; // degrees, clockwise on screen
    // The merged photo (none outside a merge) and its placement, kept at the zoom photoZoom.
    const QImage* headPhoto = nullptr;
    head_photo_placement photo;
    double photoZoom = 1.0;
    double photoOpacity = 0.5;
    // Cleared by hiding the lines of a merge: the picture then holds the X-ray and the photo only.
    bool tracingLines = true;
    // The view's tracings (at any zoom: each is drawn from a copy at scale 1) and what the view
    // shows of them: measure mode, shown groups, method.
    const std::list<CurvedObjectInfo*>* tracings = nullptr;
    tracing_draw_options shown;
};

// The picture, opaque (white below a faded X-ray), of the X-ray's size; null without an X-ray or
// when the memory for the picture cannot be had. No watermark. Three bytes a pixel (RGB888) for an
// unturned, unfaded grey or colour X-ray, else four (RGB32): the same pixels either way.
QImage RenderFinishedImage(const finished_image_source& source);
