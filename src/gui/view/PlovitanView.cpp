// The digitizing view's state and life: construction and destruction, the update from its
// document, the tracing list, sample norms, cursors, scrolling and what the main window and the
// point-file reader ask of it.
#include "gui/view/PlovitanView.h"

#include "core/app/PlovitanApp.h"
#include "core/app/PlovitanDoc.h"
#include "core/database/PatientProcess.h"
#include "core/engine/CephEngine.h"
#include "core/platform/FileHelpers.h"
#include "core/pointfile/PointFileWriter.h"
#include "core/tracing/CurvedObjectInfo.h"
#include "core/tracing/MethodResult.h"
#include "core/view/FinishedImage.h"
#include "core/view/ViewExport.h"
#include "core/view/ViewZoom.h"
#include "gui/shell/FrameLinks.h"
#include "gui/shell/IMainWindow.h"
#include "gui/view/DrawToolBarDlg.h"

#include <QMdiSubWindow>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

// Background for a view with a document image (kind 0) and for the image-less superimposition view
// (kind 1); OnUpdate picks one.
constexpr CColorRef kImageViewBackground(0x969696);
constexpr CColorRef kLayerViewBackground(0xFAFAFA);

// The view's cursors by resource id, as standard shapes of the window system.
struct cursor_resource {
    int id;
    Qt::CursorShape shape;
};
// An id missing from this table leaves its slot empty in SetCursorSlot; ids 451 and 457 share one
// shape.
constexpr cursor_resource kCursorResources[] = {
    {450, Qt::CrossCursor},        // digitizing cross
    {561, Qt::ArrowCursor},        // arrow
    {451, Qt::SizeAllCursor},      // moving a contour or point
    {452, Qt::SizeBDiagCursor},    // rotating a tracing
    {458, Qt::PointingHandCursor}, // inserting a point
    {453, Qt::ClosedHandCursor},   // hand while dragging
    {454, Qt::OpenHandCursor},     // hand ready to drag
    {455, Qt::SizeHorCursor},      // over the vertical axis line
    {456, Qt::SizeVerCursor},      // over the horizontal axis line
    {457, Qt::SizeAllCursor},      // over an axis handle
};

// Slot and resource, in the order the view loads them.
struct cursor_slot {
    int slot;
    int id;
};
// Slot numbers are what the view's code asks for (HitTestAxis reports slot 9 for an axis handle);
// each slot is loaded on its own, so the listing order has no effect.
constexpr cursor_slot kCursorSlots[] = {{0, 450}, {1, 561}, {2, 451}, {4, 458}, {3, 452},
                                        {5, 453}, {6, 454}, {7, 455}, {8, 456}, {9, 457}};

} // namespace

// Without a main window the view joins no view list and has no engine, and AttachPointSet then
// does nothing.
CPlovitanView::CPlovitanView(CPlovitanDoc* document, QWidget* parent)
    : QAbstractScrollArea(parent), m_pDocument(document) {
    if (IMainWindow* main = MainWindow()) {
        main->AddView(this);
        m_pEngine = &main->Engine();
    }
    m_setting.RulerLength = 20.0;
    m_setting.pCurrentTracing = nullptr;
    m_pointSets.clear();
    for (const cursor_slot& c : kCursorSlots)
        SetCursorSlot(c.slot, c.id);
    // Slot 255 is only ever emptied here; SetCursorSlot returns false for it.
    SetCursorSlot(kNoCursorSlot, 0);
    m_axisHandles = {CZevraPoint(20, 20), CZevraPoint(200, 200)};
    m_draggedAxisHandle = 0;
    InitSuperimposeLayers();
    // The X-ray is painted whole by the view; nothing of the window system's own needs erasing.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
}

// The selection is dropped and every tracing freed (which clears hover and undo references) before
// the view leaves the main window's list; the three tool windows and the head photo are owned and
// deleted here.
CPlovitanView::~CPlovitanView() {
    m_selectedObjects.clear();
    FreePointSets(m_pointSets);
    FreeSuperimposeLayers();
    if (IMainWindow* main = MainWindow())
        main->RemoveView(this);
    delete m_pDigitalDrawDlg;
    m_pDigitalDrawDlg = nullptr;
    delete m_pCompareDlg;
    m_pCompareDlg = nullptr;
    delete m_pMergeDlg;
    m_pMergeDlg = nullptr;
    m_pHeadPhoto.reset();
}

// The view kind follows the document's image: with one it is an image view on the grey background,
// without one the superimposition view on the light one; sender and hint are ignored.
void CPlovitanView::OnUpdate(CPlovitanView*, int) {
    IMainWindow* main = MainWindow();
    m_pDocImage = m_pDocument ? m_pDocument->GetImage() : nullptr;
    if (m_pDocImage) {
        m_nViewKind = 0;
        m_bkColor = kImageViewBackground;
    } else {
        m_nViewKind = 1;
        m_bkColor = kLayerViewBackground;
    }
    // The cached scaled X-ray may belong to a picture the document no longer has.
    m_xrayCache.Clear();
    if (main) {
        // The first view makes the main window's view toolbar; every update hides it.
        if (!main->DrawToolBar())
            main->SetDrawToolBar(new CDrawToolBarDlg(this, main->Window()));
        main->HideDrawToolBar();
    }
    m_pPatientPane = main ? main->PatientPane() : nullptr;
    if (m_pDocImage) {
        // The scroll area spans the image at the present zoom, e.g. 1000x800 at zoom 0.5 gives
        // 500x400.
        SetScrollSizes(ZoomedImageSize(m_pDocImage->size(), m_zoom));
        OnSize(); // a view sized before it had its image still fits it to the window
    }
    viewport()->update();
}

// --- Tracings and norms ---------------------------------------------------------------------

void CPlovitanView::AttachPointSet(CurvedObjectInfo* tracing) {
    // Needs both the engine and a tracing; the method, result method and sample names are reset,
    // digitizing restarts at landmark 0 and the method is not yet accepted.
    if (!m_pEngine || !tracing)
        return;
    m_setting.MethodName = tracing->name;
    m_setting.ResultMethodName = tracing->name;
    m_setting.SampleName = QStringLiteral("Default");
    // An unknown method keeps the landmark list of the last one.
    if (const std::vector<ceph_method_point>* points = m_pEngine->GetMethodPoints(tracing->name)) {
        m_setting.PointCount = static_cast<int>(points->size());
        m_setting.methPoint = *points;
    }
    m_setting.RulerLength = tracing->rulerLength;
    m_setting.NextPointIndex = 0;
    m_setting.pCurrentTracing = tracing;
    m_setting.MethodAccepted = 0;
}

// Before a tracing is deleted every pointer the view keeps into it is cleared: hover, handle and
// selection, undo records, the current tracing and the progress's loaded tracing; without this
// they would point at freed memory. Null entries are skipped and the list is emptied at the end.
void CPlovitanView::FreePointSets(std::list<CurvedObjectInfo*>& tracings) {
    for (CurvedObjectInfo* tracing : tracings) {
        if (!tracing)
            continue;
        // Whatever the view still holds of the tracing goes with it.
        if (m_pHoverTracing == tracing || TracingHolds(*tracing, m_pHoverObject)) {
            m_pHoverTracing = nullptr;
            m_pHoverObject = nullptr;
        }
        LetGoOfContours([tracing](const CurvedObject* c) { return TracingHolds(*tracing, c); });
        ForgetTracingContours(m_undoList, *tracing);
        tracing->Clear();
        if (m_setting.pCurrentTracing == tracing)
            m_setting.pCurrentTracing = nullptr;
        if (m_pProgress && m_pProgress->LoadedTracing == tracing)
            m_pProgress->LoadedTracing = nullptr;
        delete tracing;
    }
    tracings.clear();
}

// Same clearing as FreePointSets, but the tracings stay in the list and are neither cleared nor
// deleted.
void CPlovitanView::ForgetPointSetReferences() {
    for (CurvedObjectInfo* tracing : m_pointSets) {
        if (!tracing)
            continue;
        LetGoOfContours([tracing](const CurvedObject* c) { return TracingHolds(*tracing, c); });
        ForgetTracingContours(m_undoList, *tracing);
    }
}

// Without a current tracing the norm row is dropped.
void CPlovitanView::UpdateMeasurementNorm(const QString& sampleName, const sample_result_format& row) {
    if (m_setting.pCurrentTracing)
        ApplyNormRow(*m_setting.pCurrentTracing, sampleName, row);
}

// Every row of every sample table goes to the current tracing, named by its table.
void CPlovitanView::ApplySampleNorms(const std::vector<sample_result_desc>& samples) {
    for (const sample_result_desc& table : samples)
        for (const sample_result_format& row : table.Rows)
            UpdateMeasurementNorm(table.Name, row);
}

// The layers' tracings are deleted first; clearing the layer vector first would drop the only
// lists holding them.
void CPlovitanView::FreeSuperimposeLayers() {
    ClearLayerPointSets();
    m_layers.clear();
}

void CPlovitanView::ClearLayerPointSets() {
    for (superimpose_layer_def& layer : m_layers)
        FreePointSets(layer.pointSets);
}

// --- Coordinates and cursors ----------------------------------------------------------------

QPoint CPlovitanView::ClientToLogical(QPoint point) const {
    // The scroll bars' values are the logical offset of the viewport's top left: with the bars at
    // (100, 50), client point (10, 10) becomes (110, 60).
    return point + QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

int_rect CPlovitanView::ScaleRect(const int_rect& rect, double factor) {
    return ScaleRectBy(rect, factor);
}

// A slot outside 0 to 255 is left untouched and gives false; otherwise the slot is emptied before
// any load, so an id of 0 or an unknown id leaves it empty.
bool CPlovitanView::SetCursorSlot(int slot, int cursorId) {
    if (slot < 0 || slot > kNoCursorSlot)
        return false;
    m_cursors[slot].reset();
    if (slot == kNoCursorSlot || cursorId == 0)
        return false;
    for (const cursor_resource& r : kCursorResources) {
        if (r.id == cursorId) {
            m_cursors[slot] = QCursor(r.shape);
            return true;
        }
    }
    return false;
}

// Null for a slot out of range or an empty slot; the pointer refers into m_cursors and stays valid
// until that slot is set again.
const QCursor* CPlovitanView::CursorInSlot(int slot) const {
    if (slot < 0 || slot > kNoCursorSlot || !m_cursors[slot])
        return nullptr;
    return &*m_cursors[slot];
}

// The current slot is reset first, so a miss leaves no axis cursor recorded; a hit slot of 0 means
// the point is off the axis.
bool CPlovitanView::HitTestAxis(QCursor* cursor, QPoint logical) {
    m_currentCursorSlot = kNoCursorSlot;
    const axis_hit hit = HitTestAxisAt(m_axisX, m_axisY, m_axisHandles[0], m_axisHandles[1], logical);
    if (hit.slot == 0)
        return false;
    // Slot 9 is an axis handle: which of the two handles was hit is kept for a following drag.
    if (hit.slot == 9)
        m_draggedAxisHandle = hit.handle;
    m_currentCursorSlot = hit.slot;
    // A hit whose slot holds no cursor still returns true, with the cursor unchanged.
    if (const QCursor* shape = CursorInSlot(hit.slot)) {
        viewport()->setCursor(*shape);
        if (cursor)
            *cursor = *shape;
    }
    return true;
}

// --- Scrolling --------------------------------------------------------------------------------

void CPlovitanView::SetScrollSizes(QSize size) {
    // Negative sizes become zero so the scroll ranges never go below zero.
    m_scrollSize = size.expandedTo(QSize(0, 0));
    UpdateScrollBars();
    viewport()->update();
}

// Range is content size minus page size, at least 0; a single step is a tenth of the page, at
// least 1. For content 1200 wide in an 800 wide viewport: range 0 to 400, page step 800, single
// step 80.
void CPlovitanView::UpdateScrollBars() {
    const QSize page = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, m_scrollSize.width() - page.width()));
    horizontalScrollBar()->setPageStep(std::max(1, page.width()));
    horizontalScrollBar()->setSingleStep(std::max(1, page.width() / 10));
    verticalScrollBar()->setRange(0, std::max(0, m_scrollSize.height() - page.height()));
    verticalScrollBar()->setPageStep(std::max(1, page.height()));
    verticalScrollBar()->setSingleStep(std::max(1, page.height() / 10));
}

// The scroll bars are recomputed for the new page size before OnSize refits the image or lays out
// the panes.
void CPlovitanView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
    OnSize();
}

// The painter is shifted by minus the scroll offset, so OnDraw draws in logical coordinates: with
// the bars at (100, 50) logical point (110, 60) lands on client point (10, 10).
void CPlovitanView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    painter.setClipRect(event->rect());
    painter.setBackground(m_bkColor.ToQColor());
    const QPoint scroll = ClientToLogical(QPoint(0, 0));
    painter.translate(-scroll.x(), -scroll.y());
    OnDraw(&painter);
}

// --- Zoom -------------------------------------------------------------------------------------

void CPlovitanView::ApplyZoomToPointSets() {
    // Tracings with a scale of 0 are skipped, which also avoids dividing by zero; at zoom 2.0 a
    // tracing of scale 0.5 gives ratio 4.
    for (CurvedObjectInfo* tracing : m_pointSets) {
        if (!tracing || tracing->scale == 0)
            continue;
        const double ratio = m_zoom / tracing->scale;
        // m_relativeZoom holds the last ratio applied and is shared by all tracings; a tracing is
        // rescaled only when ZoomRatioChanged reports a change against it.
        if (ZoomRatioChanged(ratio, m_relativeZoom)) {
            m_relativeZoom = ratio;
            tracing->Zoom(m_zoom);
        }
    }
}

void CPlovitanView::UpdateDrivenPoints(std::list<CurvedObjectInfo*>& tracings) {
    for (CurvedObjectInfo* tracing : tracings)
        if (tracing)
            tracing->UpdateDrive();
}

// --- Main window and tool windows -------------------------------------------------------------

void CPlovitanView::Redraw() {
    viewport()->update();
}

// The erase flag is ignored: the viewport paints opaque and covers everything itself.
void CPlovitanView::Redraw(bool) {
    viewport()->update();
}

// Only the windows the view has created are shown or hidden.
void CPlovitanView::ShowToolWindows(bool show) {
    for (QWidget* window : {m_pDigitalDrawDlg, m_pCompareDlg, m_pMergeDlg})
        if (window)
            window->setVisible(show);
}

// --- Point file ---------------------------------------------------------------------------------

PointFileViewRecord CPlovitanView::GetViewRecord() const {
    // The view's rotation, save time and measure mode, as stored in a point file and read back by
    // SetViewRecord.
    PointFileViewRecord record;
    record.rotationMode = m_rotationMode;
    record.rotationAngle = m_rotationAngle;
    record.saveTime = m_saveTime;
    record.measureMode = m_setting.MeasureMode;
    return record;
}

void CPlovitanView::SetViewRecord(const PointFileViewRecord& record) {
    m_rotationMode = record.rotationMode;
    m_rotationAngle = record.rotationAngle;
    m_saveTime = record.saveTime;
    m_setting.MeasureMode = record.measureMode;
}

// The nearest enclosing MDI sub-window; null when the view is not inside one, and the callers then
// use the top-level window.
QMdiSubWindow* CPlovitanView::Frame() const {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* frame = qobject_cast<QMdiSubWindow*>(w))
            return frame;
    return nullptr;
}

QString CPlovitanView::GetFrameCaption() const {
    if (QMdiSubWindow* frame = Frame())
        return frame->windowTitle();
    return window()->windowTitle();
}

void CPlovitanView::SetFrameCaption(const QString& caption) {
    if (QMdiSubWindow* frame = Frame())
        frame->setWindowTitle(caption);
    else
        window()->setWindowTitle(caption);
}

void CPlovitanView::CloseFrame() {
    if (QMdiSubWindow* frame = Frame())
        frame->close();
    else
        window()->close();
}

void CPlovitanView::BindProgress(int progressIndex, CPatientProcess* progress) {
    m_progressIndex = progressIndex;
    m_pProgress = progress;
}

// References are dropped before the load because it replaces the tracings' contours; the loaded
// tracings then take the view's zoom.
int CPlovitanView::LoadProgressPointFile(CPatientProcess& progress, const QString& path) {
    // A tracing in the list is refilled in place: its contours are replaced.
    ForgetPointSetReferences();
    const int result = progress.LoadPointFile(m_pointSets, path, this);
    ApplyZoomToPointSets();
    viewport()->update();
    return result;
}

bool CPlovitanView::SavePointFile(const QString& path, int64_t saveTime) {
    PointFileViewRecord record = GetViewRecord();
    record.saveTime = saveTime;
    // The record carries the new save time; m_saveTime and the tracings' file paths change only
    // when the file was written.
    if (::SavePointFile(m_pointSets, path, record, m_zoom) != PointFileWritten)
        return false;
    m_saveTime = saveTime;
    // The tracings now live in that file: a later record of them names it.
    for (CurvedObjectInfo* tracing : m_pointSets)
        if (tracing)
            tracing->SetFilePath(path);
    return true;
}

bool CPlovitanView::SaveRenderedImage(const QString& path, const QString& mimeType) {
    // The finished picture shows the X-ray as adjusted on the screen, at the X-ray's own scale.
    finished_image_source source;
    source.xray = GetAdjustedImage();
    source.xrayOpacity = m_xrayOpacity;
    // The turn is applied only while a rotation mode is on and an adjusted X-ray exists.
    if (m_rotationMode != 0 && !source.xray.isNull()) {
        source.turned = true;
        source.turnAngle = m_rotationAngle;
        // A free turn is about the picture's middle; the screen's centre is that of the zoomed
        // size in whole pixels, which is no point of the X-ray's own scale.
        source.turnCentre = m_rotationMode == 2
                                ? QPointF(source.xray.width() / 2.0, source.xray.height() / 2.0)
                                : m_rotationCenter.ToPointF() / (m_zoom > 0 ? m_zoom : 1.0);
    }
    // The head photo goes into the picture only in a merge with a photo loaded.
    if (m_mergeCommand != 0 && m_pHeadPhoto) {
        source.headPhoto = m_pHeadPhoto.get();
        source.photo = m_photo;
        source.photoZoom = m_photoZoom;
        source.photoOpacity = m_photoOpacity;
    }
    source.tracingLines = m_showTracingLines != 0;
    source.tracings = &m_pointSets;
    source.shown = ShownTracingOptions();
    QImage picture = RenderFinishedImage(source);
    // A null picture and a failed write both count as failure and are reported with the path.
    bool saved = false;
    if (!picture.isNull()) {
        theApp.DrawWatermark(picture, QPointF(picture.width(), picture.height()));
        saved = WriteImageFile(picture, path, ImageFormatForMime(mimeType));
    }
    if (!saved)
        ReportImageSaveFailed(path);
    return saved;
}

// Each new view is updated at once, so its kind, background, scroll size and the main window's
// view toolbar are set before it is first shown.
void RegisterDigitizingView() {
    FrameLinks().createView = [](CPlovitanDoc* document, QWidget* parent) -> QWidget* {
        auto* view = new CPlovitanView(document, parent);
        view->OnUpdate();
        return view;
    };
}
