// The pictures of the landmark window: a reference picture with its landmark marker, shrunk to fit
// its frame, and the magnified square around the cursor.
#pragma once

#include "core/tracing/ZevraPoint.h"

#include <QImage>
#include <QPoint>
#include <QSize>

// The grey that an empty picture frame shows.
inline constexpr QRgb kPictureFrameGrey = 0xffc8c8c8;

// A frame of `frame` size: grey, the bitmap from the top-left corner shrunk to fit (never grown)
// and, unless the marker is (0,0) or not given, a red X of width 2 centred on the scaled marker
// (at least 2 pixels in from the corner).
QImage RenderReferencePicture(QSize frame, const QImage& bitmap, CZevraPoint marker, bool hasMarker);

// The magnifier's picture of side `side`: the square of side 2 * (side / (2 * factor)) around the
// point (clamped to the client area) of the view's client picture, with the cursor picture drawn
// into it with its hot spot at the centre, stretched over the whole square.
QImage RenderMagnifier(const QImage& client, QPoint point, int side, int factor,
                       const QImage& cursor = QImage(), QPoint hotSpot = QPoint());

// The cursor drawn into the magnifier when the cursor has no picture of its own (the system's
// shapes): a cross-hair, dark with a light core so that it shows on bone and on air alike.
QImage MagnifierCrossHair(QPoint* hotSpot);
