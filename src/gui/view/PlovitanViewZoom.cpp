// The digitizing view's zoom and rotation: fitting the image to the window, applying a zoom to
// scrolling, status bar and tracings, and the rotation modes with their entry and exit steps.
#include "gui/view/PlovitanView.h"

#include "core/tracing/AnchorPoint.h"
#include "core/tracing/CurvedObjectInfo.h"
#include "core/view/ViewRotation.h"
#include "core/view/ViewZoom.h"
#include "gui/shell/IMainWindow.h"

#include <QScrollBar>

// Gathers the view's rotation mode, centre, reference point, third point and angle into one value
// for the rotation helpers called below: AlignTracingToFH, CancelTracingFHAlignment and
// RevertTracingFreeRotation.
rotation_state_ref CPlovitanView::RotationState() {
    return rotation_state_ref{m_rotationMode, m_rotationCenter, m_rotationRefPoint, m_rotationThirdPoint,
                              m_rotationAngle};
}

// With a document image, the zoom is refitted only when the usable area really changes. Without
// one, the view lays out m_paneRows panes, each as tall as the viewport. For example, an 800x600
// viewport with 2 pane rows scrolls over a height of 1200, and the layout rectangle is 1200 high.
void CPlovitanView::OnSize() {
    // The window's area as it is without scroll bars, so that bars coming and going do not count.
    const QRect client(QPoint(0, 0), maximumViewportSize());
    if (m_pDocImage) {
        // An unchanged area keeps the current zoom; any other size resets it to the fitted scale.
        if (client == m_clientRect)
            return;
        m_clientRect = client;
        m_zoom = GetFitScale(m_pDocImage);
        ApplyZoomScale();
        return;
    }
    const QSize viewportSize = viewport()->size();
    SetScrollSizes(QSize(0, viewportSize.height() * m_paneRows));
    // viewport() shrinks while the vertical bar shows, so adding the bar's width back gives the
    // layout the full width.
    const int barWidth = verticalScrollBar()->isVisible() ? verticalScrollBar()->width() : 0;
    const QRect layout(0, 0, viewportSize.width() + barWidth, viewportSize.height() * m_paneRows);
    const bool resized = layout.size() != m_layoutRect.size();
    m_layoutRect = layout;
    // Each relayout starts scrolled to the top-left corner.
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    // The tracings follow their panes as they lie; their alignment stays.
    if (resized)
        RefitLayers();
}

// A null image gives a scale of 1.0.
double CPlovitanView::GetFitScale(const QImage* image) const {
    if (!image)
        return 1.0;
    return FitZoom(maximumViewportSize(), image->size());
}

// The order is: scroll sizes from the zoomed image, then the status bar text, then the tracings'
// scale, then the driven points, then the head photo. The rotation centre comes last. In mode 1 it
// is the current tracing's Porion, and it stays unchanged if there is no tracing or no Porion
// point. In mode 2 it is the middle of the zoomed image: 1000x800 at zoom 0.5 gives 500x400, so
// the centre is (250, 200).
void CPlovitanView::ApplyZoomScale() {
    if (!m_pDocImage)
        return;
    const QSize size = ZoomedImageSize(m_pDocImage->size(), m_zoom);
    SetScrollSizes(size);
    if (IMainWindow* main = MainWindow())
        main->SetPaneText(kViewZoomPane, ZoomStatusText(m_zoom));
    ApplyZoomToPointSets();
    UpdateDrivenPoints(m_pointSets);
    FollowZoomWithHeadPhoto();
    if (m_rotationMode == 1) {
        if (CurvedObjectInfo* tracing = m_setting.pCurrentTracing)
            if (const AnchorPoint* porion = tracing->FindPointByIndex(kPorionIndex))
                m_rotationCenter = porion->pt;
    } else if (m_rotationMode == 2) {
        m_rotationCenter = CZevraPoint(size.width() / 2, size.height() / 2);
    }
    viewport()->update();
}

// Null entries in the list are skipped.
void CPlovitanView::SetPointSetsScale(std::list<CurvedObjectInfo*>& tracings, double scale) {
    for (CurvedObjectInfo* tracing : tracings)
        if (tracing)
            tracing->SetScale(scale);
}

// Driven points are updated before the scale is set here, the reverse of the order in
// ApplyZoomScale.
void CPlovitanView::RefreshPointSets() {
    UpdateDrivenPoints(m_pointSets);
    SetPointSetsScale(m_pointSets, m_zoom);
}

// The centre of the image at the current zoom, or (0, 0) without an image. For example, 1000x800
// at zoom 1.5 gives (750, 600).
CZevraPoint CPlovitanView::ImageCentre() const {
    const QSize image = m_pDocImage ? m_pDocImage->size() : QSize(0, 0);
    return CZevraPoint(image.width() * m_zoom / 2, image.height() * m_zoom / 2);
}

// m_rotationMode already holds the new mode when this runs. The old mode's changes are undone
// first, then the new mode is entered. Without an image, the view is only repainted.
void CPlovitanView::OnRotationModeChanged(int oldMode, int) {
    if (!m_pDocImage) {
        viewport()->update();
        return;
    }
    RevertRotationMode(oldMode);
    if (m_rotationMode == 2) {
        m_rotationCenter = ImageCentre();
        if (CurvedObjectInfo* tracing = m_setting.pCurrentTracing) {
            tracing->ResetPointTypes(PointTranslation);
            tracing->ResetPointTypes(PointRotation);
        }
    } else if (m_rotationMode == 1) {
        AlignToFHPlane();
        // A tracing without Porion or Orbitale ends in mode 0 with nothing changed to save.
        if (m_rotationMode == 1)
            m_modified = 1;
    }
    viewport()->update();
}

// Mode 2 undoes a free rotation about the image centre, and mode 1 cancels the FH alignment. Any
// other old mode leaves the tracing as it is.
void CPlovitanView::RevertRotationMode(int oldMode) {
    if (oldMode == 2) {
        RevertTracingFreeRotation(m_setting.pCurrentTracing, RotationState(), ImageCentre(), m_zoom,
                                  m_zoomWhileRotating);
    } else if (oldMode == 1) {
        CancelFHAlignment();
    }
}

// Needs both the engine and a current tracing. A Missing result only repaints, Turned marks the
// document modified, and any other result changes nothing here.
void CPlovitanView::AlignToFHPlane() {
    CurvedObjectInfo* tracing = m_setting.pCurrentTracing;
    if (!m_pEngine || !tracing)
        return;
    const rotation_step step = AlignTracingToFH(*tracing, RotationState(), m_zoom, m_zoomWhileRotating);
    if (step == rotation_step::Missing)
        viewport()->update();
    else if (step == rotation_step::Turned)
        m_modified = 1;
}

// Has the same preconditions and result handling as AlignToFHPlane; only this step is handed the
// engine itself.
void CPlovitanView::CancelFHAlignment() {
    CurvedObjectInfo* tracing = m_setting.pCurrentTracing;
    if (!m_pEngine || !tracing)
        return;
    const rotation_step step =
        CancelTracingFHAlignment(*m_pEngine, *tracing, RotationState(), m_zoom, m_zoomWhileRotating);
    if (step == rotation_step::Missing)
        viewport()->update();
    else if (step == rotation_step::Turned)
        m_modified = 1;
}
