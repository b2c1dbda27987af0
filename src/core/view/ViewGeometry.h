// The small computations behind the digitizing view's painting and state: rectangles, the place of
// the text beside the cursor, the caption's modified mark, the reference-axis hit test, the
// copying of a sample's norms into a tracing's result tables and whether a view holds points. No
// widgets here.
#pragma once

#include "core/tracing/ZevraPoint.h"

#include <QPoint>
#include <QRectF>
#include <QSize>
#include <QString>

#include <list>

class CurvedObjectInfo;
class QImage;
struct sample_result_format;

// An integer rectangle with exclusive right and bottom edges.
struct int_rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const int_rect&) const = default;
};

// The rectangle scaled about the origin by `factor`, keeping its proportions; each edge truncated.
int_rect ScaleRectBy(const int_rect& rect, double factor);

// Size of the picture area to fill: the client size, grown to the zoomed image when that is larger.
QSize BackgroundExtent(QSize client, const QImage* image, double zoom);

// The image drawn at that zoom: (trunc(width x zoom), trunc(height x zoom)).
QSize ZoomedImageSize(QSize image, double zoom);

// The caption with " *" appended, or unchanged when it already holds a "*".
QString MarkModifiedCaption(const QString& caption);
// A caption without its unsaved mark: the text before the first "*", less the one space the mark
// put before it; unchanged without a mark. Marking and cutting again gives the same caption.
QString CutModifiedMark(const QString& caption);
// The caption as it was before a point file of that method added "-(method)" to it, without the
// modified mark; without such an ending only the mark goes.
QString CaptionBeforePoints(const QString& caption, const QString& methodName);

// Text size of the tip beside the cursor.
inline constexpr int kCursorTipSize = 16;
// The mouse point moved so that the tip fits: never closer than 2 tip sizes to the right edge,
// never above half a tip size.
QPoint PlaceCursorTip(QPoint mouse, int clientWidth);
// The layout rectangle of the tip's text for the (placed) mouse point.
QRectF CursorTipRect(QPoint mouse, QSize client);

// What the cursor is over on the reference axis: slot 7 the vertical line, 8 the horizontal line,
// 9 a handle (handle 0 or 1); slot 0 when nothing is hit.
struct axis_hit {
    int slot = 0;
    int handle = 0;
};
axis_hit HitTestAxisAt(int axisX, int axisY, CZevraPoint first, CZevraPoint second, QPoint q);

// Copies the norm and standard deviation of `row` into the first row of the same MeasureIdx of
// every table named `sample` in the tracing's results, and judges each changed row's value
// against its new norm; true when a cell changed.
bool ApplyNormRow(CurvedObjectInfo& tracing, const QString& sample, const sample_result_format& row);

// Whether the last of a view's point sets holds a contour: a view without one takes a point file
// ("Import Points"), a view with one can be cleared ("Clear All Points"). A set that was cleared
// counts as none.
bool LastPointSetHasContours(const std::list<CurvedObjectInfo*>& sets);
