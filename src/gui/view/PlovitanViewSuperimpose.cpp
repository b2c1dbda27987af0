// The image-less superimposition view's layers: building them, loading a progress into them
// through its region files, saving those files, the pane lookup, the Ricketts-5 rows and the
// per-progress setters the superimposition dialog uses.
#include "gui/view/PlovitanView.h"

#include "core/app/PlovitanApp.h"
#include "core/database/PatientProcess.h"
#include "core/platform/Messages.h"
#include "core/tracing/CurvedObjectInfo.h"
#include "core/view/SuperimposeAlign.h"
#include "core/view/ViewGeometry.h"
#include "gui/view/ProcessCompareDlg.h"

#include <QDateTime>
#include <QScrollBar>

void CPlovitanView::InitSuperimposeLayers() {
    // Starts from the regions MakeSuperimposeLayers builds, with Ricketts-5 off and a single pane
    // row.
    m_layers = MakeSuperimposeLayers();
    m_ricketts5 = false;
    m_paneRows = 1;
}

void CPlovitanView::SetLayerFilePaths(const QString& prefix) {
    ::SetLayerFilePaths(m_layers, prefix);
}

bool CPlovitanView::LoadSuperimposeLayers(CPatientProcess& progress) {
    // Reading a region file restores the file's view state into this view; the superimposition
    // keeps its own (always Full mode, no rotation).
    const PointFileViewRecord own = GetViewRecord();
    // The loader also gets the zoom, the current time and a callback that frees point sets through
    // this view.
    const bool loaded =
        ::LoadSuperimposeLayers(m_layers, progress, this, own, m_zoom, QDateTime::currentSecsSinceEpoch(),
                                [this](std::list<CurvedObjectInfo*>& tracings) { FreePointSets(tracings); });
    // Restored whatever the load returned, and no tracing is left current afterwards.
    SetViewRecord(own);
    m_setting.pCurrentTracing = nullptr;
    return loaded;
}

void CPlovitanView::SavePointFiles() {
    PointFileViewRecord record = GetViewRecord();
    // The save time is stamped on a copy of the view record, not on the view's own state.
    record.saveTime = QDateTime::currentSecsSinceEpoch();
    SaveLayerPointFiles(m_layers, record, m_zoom);
    const QString caption = GetFrameCaption();
    // The '*' marks unsaved changes in the caption; it is cut, and the modified flag cleared, only
    // when present.
    if (caption.contains(QLatin1Char('*'))) {
        SetFrameCaption(CutModifiedMark(caption));
        m_modified = 0;
    }
}

std::list<CurvedObjectInfo*>* CPlovitanView::LayerAtPoint(QPoint logical) {
    superimpose_layer_def* layer = ::LayerAtPoint(m_layers, logical);
    // Null when the point lies in no pane; mouseMoveEvent then leaves the hover as it was.
    return layer ? &layer->pointSets : nullptr;
}

void CPlovitanView::ApplySuperimposePlane() {
    std::array<std::vector<QString>, kSuperimposeRegionCount> unsupported;
    // Copies only as many regions as both arrays hold.
    for (size_t i = 0; i < m_layers.size() && i < unsupported.size(); ++i)
        unsupported[i] = m_layers[i].unsupported;
    const superimpose_plane_state state = ::ApplySuperimposePlane(m_ricketts5, unsupported);
    // The row count changes the layout, so OnSize runs before each layer's visibility is applied.
    m_paneRows = state.paneRowCount;
    OnSize();
    // Every plane left out in one box, not one box after another.
    if (!state.messages.empty())
        ShowMessage(state.Message());
    for (size_t i = 0; i < m_layers.size() && i < state.visible.size(); ++i)
        m_layers[i].visible = state.visible[i];
    viewport()->update();
}

void CPlovitanView::RefitLayers() {
    for (superimpose_layer_def& layer : m_layers)
        RefitLayer(layer, m_layoutRect.size(), m_paneRows, m_zoom);
    viewport()->update();
}

void CPlovitanView::SetPointSetBaseLayer(std::list<CurvedObjectInfo*>& sets, int progressKey, bool base) {
    // A progress with no point set among the given ones is ignored.
    if (CurvedObjectInfo* tracing = FindPointSetByOwner(sets, progressKey))
        tracing->selected = base;
}

void CPlovitanView::SetPointSetVisible(std::list<CurvedObjectInfo*>& sets, int progressKey, bool visible) {
    if (CurvedObjectInfo* tracing = FindPointSetByOwner(sets, progressKey))
        tracing->visible = visible;
}

void CPlovitanView::RefreshLayerList() {
    if (auto* dialog = qobject_cast<CProcessCompareDLg*>(m_pCompareDlg))
        dialog->RefreshLayerList();
}

void CPlovitanView::SaveSuperimposition() {
    if (m_nViewKind != 1)
        return;
    // The image is saved before the point files; other view kinds save nothing.
    OnSaveSuperimpositionImage();
    SavePointFiles();
}

bool CPlovitanView::CreateCompareDialog(CPatient& patient, QWidget* owner) {
    auto* dialog = new CProcessCompareDLg(patient, this, owner);
    // A dialog whose Create fails is deleted here, and m_pCompareDlg keeps its earlier value.
    if (!dialog->Create()) {
        delete dialog;
        return false;
    }
    m_pCompareDlg = dialog;
    dialog->show();
    return true;
}
