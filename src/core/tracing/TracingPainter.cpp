// Painting a tracing with the colours and widths of its drawing styles.
#include "core/tracing/TracingPainter.h"

#include "core/tracing/CurvedObjectInfo.h"

#include <QPainter>

#include <array>

namespace {

// Colour and width of one drawing-style slot; for markers the width is also the disc radius.
struct slot_style {
    QColor colour;
    int width = 0;
};

// A width of 0 or less switches the slot off. Width 3 gives a disc 6 wide. Only the brush is set
// here, so the caller sets the pen first.
void FillMarker(QPainter& g, const slot_style& style, CZevraPoint at) {
    if (style.width <= 0)
        return;
    const QPointF c = at.ToPointF();
    const double r = style.width;
    g.setBrush(style.colour);
    g.drawEllipse(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r));
}

bool IsHandle(int type) {
    return type == PointRotation || type == PointTranslation;
}

// Landmarks, then curve points, then tooth handles, each drawn over the previous. Unset points are
// skipped, and driven points are skipped unless assistant points are shown. The tooth's landmarks
// take the marker slot's colour and width. A width of 0 hides them, but the blue handles stay.
void DrawMarkers(QPainter& g, const CurvedObject& c, const std::array<slot_style, 4>& styles,
                 bool showAssistantPoints) {
    g.setPen(Qt::NoPen);
    for (const AnchorPoint& p : c.landmarks)
        FillMarker(g, styles[IsHandle(p.type) ? SlotHandles : SlotMarkers], p.pt);
    for (const AnchorPoint& p : c.points) {
        if (p.type == PointUnset || (p.type == PointDriven && !showAssistantPoints))
            continue;
        const int slot = p.type == PointDriven ? SlotDrivenPoints
                         : IsHandle(p.type)    ? SlotHandles
                                               : SlotMarkers;
        FillMarker(g, styles[slot], p.pt);
    }
    for (const CToothObj& t : c.teeth)
        t.DrawHandles(g, styles[SlotMarkers].colour, styles[SlotMarkers].width);
}

} // namespace

void DrawTracing(QPainter& g, const CurvedObjectInfo& tracing, const tracing_draw_options& options) {
    if (!tracing.visible)
        return;
    // Slot numbers 0 to 3 index the array, each filled from the tracing's own setting.
    std::array<slot_style, 4> styles;
    for (unsigned s = 0; s < styles.size(); ++s)
        tracing.GetColorSetting(s, styles[s].colour, styles[s].width);
    QPen line(styles[SlotLines].colour, styles[SlotLines].width);
    line.setCapStyle(Qt::FlatCap);
    line.setJoinStyle(Qt::MiterJoin);
    const bool drawLines = options.showContours && styles[SlotLines].width > 0;
    // pointMarkers vetoes everything; otherwise edit mode, or Simple mode (2) outside a
    // superimposition layer.
    const bool drawMarkers =
        options.pointMarkers && (options.editMode || (!options.layerFilter && options.measureMode == 2));
    // A layer follows its own option; a view follows the GroupLines bit of the shown groups.
    const bool constructionLines =
        options.layerFilter ? options.constructionLines : (options.shownGroups & GroupLines) != 0;

    g.save();
    g.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // Collected across all contours; each tooth overwrites the slot of its kind, so with two teeth
    // of one kind the later one counts.
    occlusal_points occlusal;
    for (const CurvedObject& c : tracing.objects) {
        if ((c.groupMask & options.shownGroups) == 0)
            continue;
        // A layer skips only contours whose modeMask is exactly 2. A view needs every bit of
        // measureMode in modeMask, so measureMode 1 shows modeMask 3 but not modeMask 2, and the
        // contour must also be shown for the method.
        if (options.layerFilter ? c.modeMask == 2
                                : (options.measureMode & c.modeMask) != options.measureMode ||
                                      !c.IsShownForMethod(options.methodType))
            continue;
        if (drawLines)
            c.DrawPath(g, line);
        // Teeth come after the outline and before the markers, so handles lie on top of the
        // picture.
        for (const CToothObj& t : c.teeth) {
            t.Draw(g);
            if (constructionLines)
                t.DrawOcclusalLine(g, occlusal);
        }
        if (drawMarkers)
            DrawMarkers(g, c, styles, options.showAssistantPoints);
    }
    // Once per tracing, from its own teeth, after all of them.
    if (constructionLines)
        occlusal.Draw(g);
    g.restore();
}

// Options arrive by value, so the caller's stay unchanged. The copy is visible whatever the
// tracing's own flag, and only the copy is zoomed and given the new line width.
void DrawTracingPicture(QPainter& g, const CurvedObjectInfo& tracing, double scale, int lineWidth,
                        tracing_draw_options options, CurvedObjectInfo& copy) {
    copy = tracing;
    copy.visible = true;
    copy.Zoom(scale);
    copy.widths[SlotLines] = lineWidth;
    options.editMode = false;
    options.layerFilter = false;
    options.pointMarkers = false;
    DrawTracing(g, copy, options);
}
