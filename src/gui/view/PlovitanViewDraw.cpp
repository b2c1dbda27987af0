// Painting of the digitizing view: background, caption mark, the X-ray with its tracings, point
// markers, reference axis and rotation markers, the texts beside the cursor, and the helpers the
// superimposition drawing and the image export share with it.
#include "gui/view/PlovitanView.h"

#include "core/database/Patient.h"
#include "core/database/PatientProcess.h"
#include "core/engine/CephEngine.h"
#include "core/tracing/CurvedObjectInfo.h"
#include "core/tracing/QBufferDC.h"
#include "core/tracing/TracingPainter.h"
#include "gui/shell/IMainWindow.h"
#include "gui/shell/IPatientPane.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QScrollBar>

#include <algorithm>

namespace {

// The colours are RGBA; alpha 225 lets the picture show slightly through the axis and rotation
// markers.
const QColor kAxisLine(200, 180, 0, 225);
const QColor kAxisHandle(200, 130, 0, 225);
const QColor kRotationMarker(255, 255, 0, 225);
const QColor kCursorTipText(255, 255, 50, 255);
const QColor kHandleRed(255, 0, 0, 255);
const QColor kRicketts5Blue(0, 0, 255, 255);
const QColor kPaneLabelGrey(96, 96, 96, 255);

// Index of the landmark the rotation guide line runs through.
constexpr int kSubnasale = 13;

// A filled circle in the square from (x - r, y - r) of side 2r.
void FillCircle(QPainter& g, const QColor& colour, double x, double y, double r) {
    // save and restore keep the caller's pen and brush.
    g.save();
    g.setPen(Qt::NoPen);
    g.setBrush(colour);
    g.drawEllipse(QRectF(x - r, y - r, 2 * r, 2 * r));
    g.restore();
}

// The part of the painter's logical plane that can reach its device: the clip when there is one,
// within the device mapped back through the painter's transform (turns included).
QRect PaintableArea(const QPainter& dc) {
    const QPaintDevice* device = dc.device();
    // With no device the area is an empty rectangle.
    if (!device)
        return QRect();
    // The device rectangle is mapped through the inverted combined transform. With zoom 2 and no
    // turn, an 800 by 600 device covers a 400 by 300 logical area; a turned device gives the
    // bounding box of its turned outline.
    QRectF area = dc.combinedTransform().inverted().mapRect(QRectF(0, 0, device->width(), device->height()));
    if (dc.hasClipping())
        area &= dc.clipBoundingRect();
    return area.toAlignedRect();
}

} // namespace

// Paints everything through the buffer's painter and draws nothing if it has none. A view with a
// picture shows the X-ray, tracings and one cursor text; a view without a picture shows the
// superimposition layers.
void CPlovitanView::OnDraw(QPainter* dc) {
    QBufferDC buffer(dc);
    QPainter* g = buffer.Painter();
    if (!g)
        return;
    // An adjustment shows the source's scaled piece through the adjustment's table.
    const QImage* image = m_pDocImage;
    xray_adjustment adjust;
    // The source bitmap is only shown while adjusting, when a source bitmap exists and a table is
    // recorded. Otherwise the document image is drawn with an empty adjustment.
    if (m_adjustMode != 0 && m_pSourceBitmap && m_adjustRecorded) {
        image = m_pSourceBitmap.get();
        adjust.live = &m_adjustTable;
    }
    FillBackground(*g, m_bkColor);
    if (m_modified) {
        const QString caption = GetFrameCaption();
        const QString marked = MarkModifiedCaption(caption);
        // The caption is only rewritten when marking changed it, so repeated paints do not keep
        // resetting it.
        if (marked != caption)
            SetFrameCaption(marked);
    }
    if (image) {
        DrawImageAndTracing(*g, *image, adjust);
        // While a merge command runs, the merge prompt takes the place of the hover tip.
        if (m_mergeCommand != 0)
            DrawMergePrompt(*g);
        else
            DrawHoverTip(*g);
    } else {
        DrawSuperimposition(*g);
    }
}

void CPlovitanView::FillBackground(QPainter& dc, CColorRef colour) {
    // The document's own size counts even while an adjusted picture is shown.
    const QSize area = BackgroundExtent(viewport()->size(), m_pDocImage, m_zoom);
    dc.fillRect(QRect(QPoint(0, 0), area), colour.ToQColor());
}

void CPlovitanView::DrawImageAndTracing(QPainter& dc, const QImage& image, const xray_adjustment& adjust) {
    // m_imageRect is reset on every paint to the zoomed size at the origin; DrawRotationMarkers
    // uses its centre.
    const QSize size = ZoomedImageSize(image.size(), m_zoom);
    m_imageRect = QRect(QPoint(0, 0), size);

    dc.save();
    // The turn is about m_rotationCenter: move there, rotate, move back. Only the X-ray is inside
    // this save and restore, so everything drawn after it is unturned.
    if (m_rotationMode != 0) {
        const QPointF centre = m_rotationCenter.ToPointF();
        dc.translate(centre);
        dc.rotate(m_rotationAngle);
        dc.translate(-centre);
        dc.setRenderHint(QPainter::SmoothPixmapTransform);
    }
    dc.setOpacity(m_xrayOpacity);
    // The piece already has the target's scale: a plain copy of the exposed part.
    const xray_piece xray = m_xrayCache.Get(image, m_zoom, PaintableArea(dc), viewport()->size(), adjust);
    if (!xray.image.isNull())
        dc.drawImage(xray.origin, xray.image);
    dc.restore();

    DrawHeadPhoto(dc);
    // With tracing lines off, the head photo still shows, but no tracing, axes or markers do.
    if (m_showTracingLines == 0)
        return;
    tracing_draw_options options = ShownTracingOptions();
    options.showContours = m_showContours == 1;
    options.editMode = m_editMode == 1;
    options.showAssistantPoints = m_showAssistantPoints != 0;
    for (CurvedObjectInfo* tracing : m_pointSets) {
        if (!tracing)
            continue;
        DrawTracing(dc, *tracing, options);
        if (m_editMode == 1 && m_axisShown)
            DrawAxes(dc);
        if (m_editMode == 1 && m_rotationMode == 2)
            DrawRotationMarkers(dc, *tracing);
    }
}

// These are the options common to the picture view; callers add the edit and display flags.
tracing_draw_options CPlovitanView::ShownTracingOptions() const {
    tracing_draw_options options;
    options.measureMode = m_setting.MeasureMode;
    options.shownGroups = m_shownGroups;
    options.methodType = m_methodMask;
    return options;
}

// Draws a vertical line at m_axisX and a horizontal line at m_axisY across the visible part. Each
// handle gets a dot, and the first two handles are joined by a line, so m_axisHandles must hold at
// least two points. Handle coordinates are truncated to whole pixels.
void CPlovitanView::DrawAxes(QPainter& g) {
    // The lines run across the visible part of the picture, wherever it is scrolled.
    const QRect visible(ClientToLogical(QPoint(0, 0)), viewport()->size());
    g.save();
    g.setRenderHint(QPainter::Antialiasing);
    QPen pen(kAxisLine, 3, Qt::DashDotLine);
    g.setPen(pen);
    g.drawLine(QPointF(m_axisX, visible.top()), QPointF(m_axisX, visible.top() + visible.height()));
    g.drawLine(QPointF(visible.left(), m_axisY), QPointF(visible.left() + visible.width(), m_axisY));
    for (const CZevraPoint& handle : m_axisHandles)
        FillCircle(g, kAxisHandle, int(handle.x), int(handle.y), 4);
    g.setPen(pen);
    g.drawLine(QPointF(int(m_axisHandles[0].x), int(m_axisHandles[0].y)),
               QPointF(int(m_axisHandles[1].x), int(m_axisHandles[1].y)));
    g.restore();
}

void CPlovitanView::DrawRotationMarkers(QPainter& g, CurvedObjectInfo& tracing) {
    g.save();
    g.setRenderHint(QPainter::Antialiasing);
    // The marker sits at the centre of the zoomed image in logical coordinates: a 1200 by 900
    // image puts it at (600, 450).
    FillCircle(g, kRotationMarker, m_imageRect.width() / 2, m_imageRect.height() / 2, 8);
    // Without that landmark only the centre marker is drawn.
    if (const AnchorPoint* subnasale = tracing.FindPointByIndex(kSubnasale, 0)) {
        const int x = static_cast<int>(subnasale->pt.x);
        const int y = static_cast<int>(subnasale->pt.y);
        const QRect visible(ClientToLogical(QPoint(0, 0)), viewport()->size());
        g.setPen(QPen(kRotationMarker, 1, Qt::DashDotLine));
        g.drawLine(QPointF(x, visible.top()), QPointF(x, visible.top() + visible.height()));
        FillCircle(g, kRotationMarker, x, y, 4);
    }
    g.restore();
}

void CPlovitanView::DrawMergePrompt(QPainter& dc) {
    if (!m_mergePrompt.isEmpty() && !m_mouseOutside)
        DrawCursorTip(dc, m_mergePrompt);
}

void CPlovitanView::DrawHoverTip(QPainter& dc) {
    // The hover follows the mouse only while editing; once editing ends its label would stay
    // behind on the picture.
    if (m_pHoverObject && m_editMode == 0)
        m_pHoverObject = nullptr;
    if (m_mouseOutside)
        return;
    if (m_pHoverObject) {
        QString text;
        // Drag types 4, 128, 256 and 512 show the engine's label for the hit landmark, while 32
        // and 64 show the hit name. Any other type draws an empty tip.
        switch (m_pHoverObject->dragType) {
        case 4:
        case 128:
        case 256:
        case 512:
            if (m_pEngine)
                text = m_pEngine->GetPointLabel(m_pHoverObject->hitLandmark);
            break;
        case 32:
        case 64:
            text = m_pHoverObject->hitName;
            break;
        default:
            break;
        }
        DrawCursorTip(dc, text);
    } else if (m_pDigitalDrawDlg && (m_currentCursorSlot == 0 || m_currentCursorSlot == 1)) {
        DrawCursorTip(dc, m_nextPointPrompt);
    }
}

void CPlovitanView::DrawCursorTip(QPainter& g, const QString& text) {
    const QSize client = viewport()->size();
    // The stored mouse point is replaced by the position PlaceCursorTip returns for the client
    // width, so the stored point and the layout agree.
    m_lastMousePoint = PlaceCursorTip(m_lastMousePoint, client.width());
    const QRectF layout = CursorTipRect(m_lastMousePoint, client);
    g.save();
    // The mouse point is a client point: draw beside the cursor wherever the picture is scrolled.
    const QPoint scroll = ClientToLogical(QPoint(0, 0));
    // Moving by the scroll offset turns the client-point layout into logical coordinates.
    g.translate(scroll.x(), scroll.y());
    g.setRenderHint(QPainter::TextAntialiasing);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(kCursorTipSize);
    g.setFont(font);
    g.setPen(kCursorTipText);
    g.drawText(layout, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    g.restore();
}

// The first type-16 point is the translation handle and the first type-8 point the rotation
// handle; nothing is drawn unless both exist.
void CPlovitanView::DrawTransformHandles(QPainter& g, CurvedObjectInfo& tracing) {
    const AnchorPoint* translation = tracing.FindFirstType16Point();
    const AnchorPoint* rotation = tracing.FindFirstType8Point();
    if (!translation || !rotation)
        return;
    g.save();
    g.setRenderHint(QPainter::Antialiasing);
    for (const AnchorPoint* handle : {translation, rotation})
        FillCircle(g, kHandleRed, handle->pt.x, handle->pt.y, 4);
    QPen pen(kHandleRed, 1);
    // The pattern is counted in pen widths: a very short dash followed by a long gap gives a
    // dotted line.
    pen.setDashPattern({0.3, 3.0});
    g.setPen(pen);
    g.setBrush(Qt::NoBrush);
    for (const AnchorPoint* handle : {translation, rotation})
        g.drawRect(QRectF(handle->pt.x - 6, handle->pt.y - 6, 12, 12));
    g.drawLine(translation->pt.ToPointF(), rotation->pt.ToPointF());
    g.restore();
}

// The legend name is the patient process whose index matches the tracing's progress, or empty
// without a pane or a match. The row's top is rowCount times textSize plus 20: textSize 16 on row
// 2 gives top 52 and a sample line at y 60 from x 10 to 50. rowCount is advanced for the next
// call.
void CPlovitanView::DrawProgressLegend(QPainter& g, const CurvedObjectInfo& tracing, int textSize,
                                       int& rowCount) {
    QString name;
    if (m_pPatientPane) {
        for (const CPatientProcess& process : m_pPatientPane->GetPatient().Processes) {
            if (process.ProcessIndex == tracing.progressIndex) {
                name = process.ProcessName;
                break;
            }
        }
    }
    QColor colour;
    int width = 0;
    tracing.GetColorSetting(SlotLines, colour, width);
    const int top = rowCount * textSize + 20;
    g.save();
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(colour, width));
    g.drawLine(QPointF(10, top + textSize / 2), QPointF(50, top + textSize / 2));
    QFont font(QStringLiteral("Courier New"));
    font.setPixelSize(std::max(1, textSize));
    g.setFont(font);
    g.setPen(colour);
    // The very large box keeps the name on one line, without clipping.
    g.drawText(QRectF(60, top, 1e6, 1e6), Qt::AlignLeft | Qt::AlignTop, name);
    g.restore();
    ++rowCount;
}

// With one row on a 600 by 400 rect, the lines are a vertical at x 300 from 0 to 400, a horizontal
// at y 200 from x 300 to 600, and a full horizontal at y 400. m_paneRows below 1 counts as 1.
void CPlovitanView::DrawPaneGrid(QPainter& g, const QRect& rect) {
    const int w = rect.width();
    const int h = rect.height();
    const int r = std::max(1, m_paneRows);
    g.save();
    g.setRenderHint(QPainter::Antialiasing, false); // one crisp pixel, whatever the caller draws with
    g.setPen(QPen(kHandleRed, 1));
    g.drawLine(w / 2, 0, w / 2, h / r);
    g.drawLine(w / 2, h / (2 * r), w, h / (2 * r));
    g.drawLine(0, h / r, w, h / r);
    // When m_ricketts5 is set, blue lines split the lower half: one across the left two thirds at
    // three quarters height, verticals at one and two thirds from mid-height down, and the bottom
    // edge.
    if (m_ricketts5) {
        g.setPen(QPen(kRicketts5Blue, 1));
        g.drawLine(0, 3 * h / 4, 2 * w / 3, 3 * h / 4);
        g.drawLine(w / 3, h / 2, w / 3, h);
        g.drawLine(2 * w / 3, h / 2, 2 * w / 3, h);
        g.drawLine(0, h, w, h);
    }
    g.restore();
}

void CPlovitanView::DrawLayerTracing(QPainter& dc, superimpose_layer_def& layer) {
    // A layer whose group mask equals 15 also gets the pane grid and the progress legend.
    constexpr int kWholeTracingGroups = 15;
    const int groupMask = static_cast<int>(layer.region.groupMask);
    dc.save();
    dc.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // The height of the painter's current font sets the legend row spacing.
    const int textSize = QFontMetrics(dc.font()).height();
    if (groupMask == kWholeTracingGroups)
        DrawPaneGrid(dc, m_layoutRect);
    tracing_draw_options options;
    options.shownGroups = groupMask;
    options.layerFilter = true;
    options.constructionLines = (m_shownGroups & GroupLines) != 0;
    options.editMode = m_editMode == 1;
    int legendRow = 0;
    for (CurvedObjectInfo* tracing : layer.pointSets) {
        // Hidden tracings get neither a legend row nor a drawing.
        if (!tracing || !tracing->visible)
            continue;
        // The legend names every shown progress, drawn in this pane or not.
        if (groupMask == kWholeTracingGroups)
            DrawProgressLegend(dc, *tracing, textSize, legendRow);
        if (!LayerShowsTracing(layer, *tracing))
            continue;
        DrawTracing(dc, *tracing, options);
        // Transform handles are drawn only outside edit mode.
        if (!options.editMode)
            DrawTransformHandles(dc, *tracing);
    }
    dc.restore();
}

// factor scales the pane rectangles, the inset and the font: factor 2 gives a 26 pixel font and a
// 16 pixel inset.
void CPlovitanView::DrawPaneTexts(QPainter& g, double factor) {
    const auto landmarkName = [this](int index) {
        return m_pEngine ? m_pEngine->GetPointNameByIndex(index) : QString();
    };
    g.save();
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(std::max(1, static_cast<int>(13 * factor)));
    g.setFont(font);
    for (const superimpose_layer_def& layer : m_layers) {
        // Panes from kFirstRicketsRegion on are skipped unless m_ricketts5 is set, and so are
        // empty panes.
        if ((layer.region.index >= kFirstRicketsRegion && !m_ricketts5) || layer.pane.isEmpty())
            continue;
        const QRectF pane(layer.pane.left() * factor, layer.pane.top() * factor, layer.pane.width() * factor,
                          layer.pane.height() * factor);
        const double inset = 8 * factor;
        const QRectF inner = pane.adjusted(inset, inset, -inset, -inset);
        // Every pane says which plane it is, shown or hidden.
        g.setPen(kPaneLabelGrey);
        g.drawText(inner, Qt::AlignRight | Qt::AlignTop, layer.region.name);
        // The note gets landmark names from the engine; without an engine the names are empty
        // strings.
        const QString note = LayerLeftOutNote(layer, landmarkName);
        if (note.isEmpty())
            continue;
        g.setPen(kHandleRed);
        g.drawText(inner, Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap, note);
    }
    g.restore();
}

void CPlovitanView::DrawSuperimposition(QPainter& dc) {
    // Only draws: an image view's unsaved edits reach the superimposition through Save and Save
    // All, which reload the layers.
    for (superimpose_layer_def& layer : m_layers)
        if (layer.visible)
            DrawLayerTracing(dc, layer);
    // Pane texts are drawn at factor 1.0 for every layer, whether it is visible or not.
    DrawPaneTexts(dc, 1.0);
}
