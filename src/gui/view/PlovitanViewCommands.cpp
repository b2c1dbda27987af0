// The digitizing view's own commands: the right-click menus, "Import Points", "Clear All Points",
// the default cursor, the Edit Setting dialog with the setters of the view's point sets, and the
// export of the tracing alone as a transparent PNG.
#include "gui/view/PlovitanView.h"

#include "core/app/PlovitanApp.h"
#include "core/base/CommandIds.h"
#include "core/database/Patient.h"
#include "core/database/PatientProcess.h"
#include "core/patient/ImageViewSave.h"
#include "core/platform/FileHelpers.h"
#include "core/tracing/CurvedObjectInfo.h"
#include "core/tracing/TracingPainter.h"
#include "core/view/EditSetting.h"
#include "core/view/SuperimposeModel.h"
#include "core/view/ViewExport.h"
#include "gui/shell/IMainWindow.h"
#include "gui/shell/IPatientPane.h"
#include "gui/view/DrawSettingOptionDlg.h"

#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>

#include <cmath>

namespace {

// Menu ids of the view's commands.
constexpr int kImportPoints = 32852;
// Each id travels in its QAction's data, and the triggered handler in MakeContextMenu switches on
// it, so the ids must stay distinct from one another.
constexpr int kClearAllPoints = 32853;
constexpr int kSaveSuperimposition = 32854;
constexpr int kSaveWithoutBackground = 32868;
constexpr int kSaveSuperimpositionNoBackground = 32870;
constexpr int kMouseArrow = 32931;
constexpr int kMouseCross = 32932;

// The text follows the app's language; an action that does not apply now is greyed out rather than
// left off the menu. The menu made the action and owns it.
QAction* AddCommand(QMenu* menu, int id, const CLangText& text, bool enabled) {
    QAction* action = menu->addAction(theApp.LangStr(text));
    action->setData(id);
    action->setEnabled(enabled);
    return action;
}

} // namespace

// --- Context menus ----------------------------------------------------------------------------

QMenu* CPlovitanView::MakeContextMenu() {
    // The merge view shows no menu.
    if (m_nViewKind == 2)
        return nullptr;
    // The menu is parented to the view, and OnContextMenu frees it with deleteLater once it has
    // been shown or refused.
    auto* menu = new QMenu(this);
    // Plain view outside edit mode. CanSaveImageWithoutBackground also asks for edit mode 0, which
    // holds here, so saving is enabled exactly when the view has a point set.
    if (m_nViewKind == 0 && m_editMode == 0) {
        AddCommand(menu, kImportPoints, {"导入点", "Import Points"}, CanImportPoints());
        menu->addSeparator();
        AddCommand(menu, kSaveWithoutBackground, {"保存无背景图像", "Save Image Without Background"},
                   CanSaveImageWithoutBackground());
    } else if (m_nViewKind == 1) {
        // The superimposition view's two save commands are always enabled.
        AddCommand(menu, kSaveSuperimposition, {"重叠图像另存为...", "Superimposition Image Save as..."},
                   true);
        AddCommand(menu, kSaveSuperimpositionNoBackground,
                   {"重叠图像（无背景）另存为...", "Superimposition Image (No BackGround) Save as..."}, true);
    }
    // The cursor commands and the clearing are offered in edit mode for view kinds 0 and 1; kind 2
    // returned earlier.
    if (m_editMode != 0) {
        // A separator goes in only when items stand above it.
        if (!menu->actions().isEmpty())
            menu->addSeparator();
        // The arrow item is enabled only while m_defaultCursorSlot is 0, and the cross item only
        // while it is 1.
        AddCommand(menu, kMouseArrow, {"鼠标变为箭头", "Mouse Change to Arrow"}, m_defaultCursorSlot == 0);
        AddCommand(menu, kMouseCross, {"鼠标变为十字", "Mouse Change to Cross"}, m_defaultCursorSlot == 1);
        menu->addSeparator();
        // Edit mode is already given here, so CanClearAllPoints reduces to whether the last point
        // set holds contours.
        AddCommand(menu, kClearAllPoints, {"清除所有点", "Clear All Points"}, CanClearAllPoints());
    }
    // QMenu emits triggered while exec runs, so the chosen command runs before OnContextMenu frees
    // the menu. An action whose data matches no id does nothing.
    connect(menu, &QMenu::triggered, this, [this](QAction* action) {
        switch (action->data().toInt()) {
        case kImportPoints:
            OnImportPoints();
            break;
        case kSaveWithoutBackground:
            OnSaveImageWithoutBackground();
            break;
        case kSaveSuperimposition:
            OnSaveSuperimpositionImage();
            break;
        case kSaveSuperimpositionNoBackground:
            OnSaveSuperimpositionNoBackground();
            break;
        case kMouseArrow:
            OnMouseArrow();
            break;
        case kMouseCross:
            OnMouseCross();
            break;
        case kClearAllPoints:
            OnClearAllPoints();
            break;
        default:
            break;
        }
    });
    return menu;
}

// Without a main window the menu is shown anyway; a main window can keep it from showing by
// returning false from OnShowPopupMenu. Either way the menu is freed later.
void CPlovitanView::OnContextMenu(QPoint globalPos) {
    QMenu* menu = MakeContextMenu();
    if (!menu)
        return;
    IMainWindow* main = MainWindow();
    if (!main || main->OnShowPopupMenu(menu))
        menu->exec(globalPos);
    menu->deleteLater();
}

// Qt's context-menu event is routed to the same path as any other request, using the global
// position of the click.
void CPlovitanView::contextMenuEvent(QContextMenuEvent* event) {
    OnContextMenu(event->globalPos());
}

// --- Point commands ---------------------------------------------------------------------------

bool CPlovitanView::CanImportPoints() const {
    // Import and Clear All Points exclude each other: import needs a last point set without
    // contours, and clearing needs one with contours.
    return !LastPointSetHasContours(m_pointSets);
}

bool CPlovitanView::CanClearAllPoints() const {
    return LastPointSetHasContours(m_pointSets) && m_editMode != 0;
}

// A picker set on the view replaces the file dialog; an empty answer counts as a cancel.
void CPlovitanView::OnImportPoints() {
    if (!m_pProgress)
        return;
    const QString folder = m_pProgress->GetPatientDir();
    const QString chosen =
        m_pointFilePicker
            ? m_pointFilePicker(folder)
            : QFileDialog::getOpenFileName(nullptr, QString(), folder,
                                           theApp.LangText(QStringLiteral("病人数据文件 (*.pt)"),
                                                           QStringLiteral("Patient data file (*.pt)")));
    if (chosen.isEmpty())
        return;
    ImportPointFile(chosen);
}

// Returns true only when the file was copied, read and stored. Every failure shows the same
// message and leaves the view's modes and history untouched.
bool CPlovitanView::ImportPointFile(const QString& chosenPath) {
    if (!m_pProgress)
        return false;
    // Shows the failure message and returns false, so each failing step ends with a single return.
    const auto failed = [&] {
        theApp.LangMessageBoxStr(QStringLiteral("加载病人点文件 '%s' 失败！"),
                                 QStringLiteral("Load patient point file '%s' failed!"), chosenPath);
        return false;
    };
    // The progress only ever names a file in its own folder: the file is copied there first.
    QString target;
    // Set when CopyIntoFolder reports that it made a new copy. Only such a copy is deleted when
    // the read fails, so a file that was already in the folder is kept.
    bool copied = false;
    if (!CopyIntoFolder(chosenPath, m_pProgress->GetProcessDir(), target, copied))
        return failed();
    // The caption stays as it is until the file has been read: a failed read shows its messages
    // over the view as it was.
    const QString caption = GetFrameCaption();
    // The name is taken before the load, because the load refills m_pointSets and the old last set
    // is then gone.
    const QString replacedMethod =
        !m_pointSets.empty() && m_pointSets.back() ? m_pointSets.back()->name : QString();
    // Done before LoadPointFile touches m_pointSets.
    ForgetPointSetReferences();
    // A result of 0 counts as a failure, and so does a load that leaves no point set.
    if (m_pProgress->LoadPointFile(m_pointSets, target, this) == 0 || m_pointSets.empty()) {
        if (copied)
            DeleteFileChecked(target);
        return failed();
    }
    // The reader named the file's method after the caption it found; the method of the points it
    // replaced goes, so the caption names one method.
    const QString read = GetFrameCaption();
    // If the old caption was C and the reader left C followed by S, the new caption is
    // CaptionBeforePoints(C, replaced method) followed by S. A caption that no longer starts with
    // C is left as the reader set it.
    if (read.startsWith(caption))
        SetFrameCaption(CaptionBeforePoints(caption, replacedMethod) + read.mid(caption.size()));
    // The points just read are brought to the view's current zoom.
    ApplyZoomToPointSets();
    // Only the file name is stored: the file now lives in the progress's own folder.
    m_pProgress->PtPath = QFileInfo(target).fileName();
    StoreProgressRow(theApp.GetPatientDbPath(), *m_pProgress);
    // The import makes the view modified and puts it in edit mode with the edit button down, and
    // the hand, drag and measurement display turned off.
    m_modified = 1;
    m_handMode = 0;
    m_editMode = 1;
    m_measureDisplay = 0;
    m_editButtonState = 1;
    m_dragButtonState = 0;
    // The history starts at the import, as when a picture is opened: no undo may bring back a
    // tracing of another file than the one the progress now names.
    m_undoList.clear();
    // Cleared along with the undo list, for the same reason.
    m_windowOpenings.clear();
    // A landmark window open meanwhile lists the imported tracing's method and asks for the first
    // landmark it lacks.
    FillOperationWindow();
    viewport()->update();
    return true;
}

// Clears the contours of the hovered tracing, or of the last point set when nothing is hovered, as
// one undoable step.
void CPlovitanView::OnClearAllPoints() {
    CurvedObjectInfo* tracing = m_pHoverTracing;
    // Without a hover yet, the view's own tracing is the one meant.
    if (!tracing && !m_pointSets.empty())
        tracing = m_pointSets.back();
    if (!tracing || !m_pProgress)
        return;
    // The record keeps the zoom, the relative zoom and the measurement flag, because the clearing
    // resets the last two below.
    digital_draw_undo_def record;
    record.kind = UndoPointsCleared;
    record.zoom = m_zoom;
    record.point_file_path = tracing->filePath;
    record.finished_flag = m_measureDisplay;
    record.relative_zoom = m_relativeZoom;
    // The contours move into the record whole, so that the older records naming them are good
    // again once the clearing is taken back; the view lets go of them.
    LetGoOfContours([tracing](const CurvedObject* c) { return TracingHolds(*tracing, c); });
    // std::list::splice moves the list nodes without copying them, so every contour keeps its
    // address.
    std::list<CurvedObject> cleared;
    cleared.splice(cleared.end(), tracing->objects);
    // The copy of the tracing is made after its list was emptied, so no contour is copied; the
    // nodes are then spliced into the copy inside the record.
    record.saved_tracing.push_back(*tracing);
    record.saved_tracing.front().objects.splice(record.saved_tracing.front().objects.end(), cleared);
    PushUndo(std::move(record));
    // Keeps the hover on the emptied tracing even when it was chosen as the last point set.
    m_pHoverTracing = tracing;

    // The progress keeps naming its saved point file: the clearing is stored by saving the view,
    // and a view closed without saving leaves the stored tracing as it was.
    tracing->fileName.clear();
    // Together with the name cleared above, this leaves the tracing naming no point file.
    tracing->filePath.clear();
    m_measureDisplay = 0;
    m_relativeZoom = 0.0;
    viewport()->update();
    // The point list is refreshed after the contours are gone.
    ResyncPointList();
    m_modified = 1;
}

// --- Edit Setting -----------------------------------------------------------------------------

void CPlovitanView::RunEditSetting() {
    // OnInitDialog is called by hand before exec fills the dialog.
    CDrawSettingOptionDlg dlg(this);
    dlg.OnInitDialog();
    dlg.exec();
}

// Only the set FindPointSetByOwner returns is changed, whereas SetToothColor walks every set with
// that key.
void CPlovitanView::SetPointSetColor(std::list<CurvedObjectInfo*>& sets, int progressKey, CColorRef colour) {
    if (CurvedObjectInfo* tracing = FindPointSetByOwner(sets, progressKey))
        tracing->SetColorSetting(SlotLines, colour);
}

void CPlovitanView::SetPointSetLineWidth(std::list<CurvedObjectInfo*>& sets, int progressKey, int level) {
    if (CurvedObjectInfo* tracing = FindPointSetByOwner(sets, progressKey))
        tracing->SetLineWidthLevel(SlotLines, level);
}

// Only the first tooth of each tooth contour that has teeth is redrawn, with the view kind passed
// on.
void CPlovitanView::SetToothColor(std::list<CurvedObjectInfo*>& sets, int progressKey, CColorRef colour,
                                  int fillMode) {
    for (CurvedObjectInfo* tracing : sets) {
        if (!tracing || tracing->progressIndex != progressKey)
            continue;
        for (CurvedObject& c : tracing->objects)
            if (c.kind == ContourTooth && !c.teeth.empty())
                c.teeth.front().LoadImage(colour, m_nViewKind, fillMode);
    }
}

// A key that matches no set shows the text for width level 3.
QString CPlovitanView::GetPointSetWidthText(std::list<CurvedObjectInfo*>& sets, int progressKey) {
    const CurvedObjectInfo* tracing = FindPointSetByOwner(sets, progressKey);
    return theApp.LangStr(LineWidthText(tracing ? tracing->widths[SlotLines] : 3));
}

void CPlovitanView::UndoFHRotation() {
    // Only an FH alignment turned the tracing about its handles.
    if (m_rotationMode != 1)
        return;
    // oldMode is always 1 here; it is passed so the handler sees the change from FH alignment to
    // none.
    const int oldMode = m_rotationMode;
    m_rotationMode = 0;
    OnRotationModeChanged(oldMode, 0);
}

// --- Export of the tracing alone --------------------------------------------------------------

bool CPlovitanView::CanSaveImageWithoutBackground() const {
    return !m_pointSets.empty() && m_editMode == 0;
}

// Returns 0 on success, -1 when the canvas cannot be allocated, -3 when the region cut-out is
// empty and -4 when writing fails. The canvas is the given size times ExportScaleFactor(width, 5).
int CPlovitanView::SaveTracingImagePng(const superimpose_layer_def* layer, int width, int height,
                                       const QString& path) {
    const int factor = ExportScaleFactor(width, 5);
    QImage canvas(width * factor, height * factor, QImage::Format_ARGB32);
    if (canvas.isNull())
        return -1;
    // The transparent fill makes everything but the tracing see-through in the PNG.
    canvas.fill(Qt::transparent);
    {
        // The painter lives in its own scope, so painting has finished before the canvas is
        // copied.
        QPainter g(&canvas);
        g.setRenderHint(QPainter::Antialiasing);
        tracing_draw_options options = ShownTracingOptions();
        options.showContours = m_showTracingLines != 0;
        // A layer supplies its own tracings; without a layer the view's own point sets are drawn.
        const std::list<CurvedObjectInfo*>& tracings = layer ? layer->pointSets : m_pointSets;
        for (const CurvedObjectInfo* tracing : tracings) {
            // An unchecked progress is not part of its layer's picture, nor one the layer could
            // not align.
            if (!tracing || (layer && (!tracing->visible || !LayerShowsTracing(*layer, *tracing))))
                continue;
            // Receives the geometry as drawn, which the layer's transform handles are placed from.
            CurvedObjectInfo copy;
            // Both the zoom and the line width are multiplied by the same factor, so lines keep
            // their thickness relative to the picture.
            DrawTracingPicture(g, *tracing, factor * m_zoom, tracing->widths[SlotLines] * factor, options,
                               copy);
            if (layer)
                DrawTransformHandles(g, copy);
        }
    }
    QImage picture = canvas;
    if (layer) {
        // Only the layer's region of the pane grid is kept.
        picture = canvas.copy(RegionCutOut(layer->region, canvas.size(), m_paneRows));
        if (picture.isNull())
            return -3;
    } else {
        // The watermark goes only on the plain tracing export, drawn against its bottom-right
        // corner.
        theApp.DrawWatermark(picture, QPointF(picture.width(), picture.height()));
    }
    if (!WriteExportImage(picture, path, "png"))
        return -4;
    return 0;
}

// Returns 0 on success, -1 when the canvas cannot be allocated and -2 when writing fails.
int CPlovitanView::SaveViewImage(QRect layout, const QString& path, const QString& mimeType) {
    const int factor = ExportScaleFactor(layout.width(), 4);
    QImage canvas(layout.width() * factor, layout.height() * factor, QImage::Format_ARGB32);
    if (canvas.isNull())
        return -1;
    canvas.fill(Qt::white);
    {
        QPainter g(&canvas);
        g.setRenderHint(QPainter::Antialiasing);
        const tracing_draw_options options = ShownTracingOptions();
        // Only the first visible layer draws the legend, so each progress is listed once.
        bool firstVisible = true;
        for (const superimpose_layer_def& layer : m_layers) {
            if (!layer.visible)
                continue;
            int legendRow = 0;
            for (const CurvedObjectInfo* tracing : layer.pointSets) {
                if (!tracing || !tracing->visible)
                    continue;
                // The legend names every shown progress; its pane draws only what it aligned.
                CurvedObjectInfo copy = *tracing;
                if (LayerShowsTracing(layer, *tracing)) {
                    DrawTracingPicture(g, *tracing, factor * m_zoom, tracing->widths[SlotLines] * factor,
                                       options, copy);
                    DrawTransformHandles(g, copy);
                }
                if (firstVisible)
                    DrawProgressLegend(g, copy, 30 * factor, legendRow);
            }
            firstVisible = false;
        }
        // The grid and the pane texts are drawn last, over every tracing.
        DrawPaneGrid(g, canvas.rect());
        DrawPaneTexts(g, factor);
    }
    theApp.DrawWatermark(canvas, QPointF(canvas.width(), canvas.height()));
    const char* format = ImageFormatForMime(mimeType);
    // Anything but PNG drops the alpha channel first; JPEG cannot store it.
    const bool opaque = qstrcmp(format, "png") != 0;
    if (!WriteExportImage(opaque ? canvas.convertToFormat(QImage::Format_RGB32) : canvas, path, format))
        return -2;
    return 0;
}

// A picker set on the view replaces the dialog. A name typed without a suffix gets one, so "case1"
// becomes "case1.jpg" or "case1.png".
QString CPlovitanView::ChooseSuperimpositionFile(bool png) {
    const QString folder = m_pPatientPane ? m_pPatientPane->GetPatient().GetSuperimposeDir() : QString();
    if (m_superimposeSavePicker)
        return m_superimposeSavePicker(folder, png);
    const QString extension = png ? QStringLiteral("png") : QStringLiteral("jpg");
    QString path = QFileDialog::getSaveFileName(
        nullptr,
        theApp.LangText(QStringLiteral("重叠图像另存为"), QStringLiteral("Superimposition image save as")),
        folder, png ? QStringLiteral("PNG File(*.png)") : QStringLiteral("JPEG File(*.jpg)"));
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + extension;
    return path;
}

void CPlovitanView::OnSaveSuperimpositionImage() {
    const QString path = ChooseSuperimpositionFile(false);
    if (path.isEmpty())
        return;
    // The full view is always saved as JPEG.
    if (SaveViewImage(m_layoutRect, path, QStringLiteral("image/jpeg")) != 0)
        theApp.LangMessageBox(QStringLiteral("保存病人重叠图像文件失败！"),
                              QStringLiteral("Save patient superimposition image file failed!"));
}

void CPlovitanView::OnSaveSuperimpositionNoBackground() {
    const QString path = ChooseSuperimpositionFile(true);
    if (path.isEmpty())
        return;
    // Each visible layer is written to its own PNG, named from the chosen path and the region's
    // label. A failure is reported and the other layers are still saved.
    for (const superimpose_layer_def& layer : m_layers) {
        if (!layer.visible)
            continue;
        const int result = SaveTracingImagePng(&layer, m_layoutRect.width(), m_layoutRect.height(),
                                               RegionImagePath(path, layer.region.label));
        if (result != 0)
            theApp.LangMessageBoxInt(
                QStringLiteral("保存重叠图像（下颌）失败！错误代码 %d。"),
                QStringLiteral("Save superimposition image (Lower jaw) failed! Error code %d."), result);
    }
}

void CPlovitanView::OnSaveImageWithoutBackground() {
    if (!m_pProgress || !m_pDocImage)
        return;
    const QString folder = m_pProgress->GetProcessDir();
    QString path;
    if (m_pngSavePicker) {
        path = m_pngSavePicker(folder);
    } else {
        path = QFileDialog::getSaveFileName(
            nullptr, theApp.LangText(QStringLiteral("头影图像另存为"), QStringLiteral("Ceph image save as")),
            folder + QLatin1Char('/') + theApp.LangText(QStringLiteral("头影"), QStringLiteral("Ceph")),
            QStringLiteral("PNG File(*.png)"));
        if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".png");
    }
    if (path.isEmpty())
        return;
    // The tool bar is needed to refit the view, and the export size depends on that fit.
    IMainWindow* main = MainWindow();
    auto* toolBar = main ? dynamic_cast<IDrawToolBar*>(main->DrawToolBar()) : nullptr;
    if (!toolBar) {
        theApp.LangMessageBox(QStringLiteral("获取框架窗口失败！"),
                              QStringLiteral("Get framework window failed!"));
        return;
    }
    // The refit runs only when the zoom is not the fit scale. The size below is read afterwards,
    // so it uses whatever zoom the fit left.
    if (m_zoom != GetFitScale(m_pDocImage)) {
        toolBar->SetCurrentView(this);
        toolBar->OnFitScreen();
    }
    // A 2000 by 1500 picture at zoom 0.4 gives 800 by 600, which SaveTracingImagePng then
    // multiplies by its export factor.
    const int width = static_cast<int>(m_pDocImage->width() * m_zoom);
    const int height = static_cast<int>(m_pDocImage->height() * m_zoom);
    const int result = SaveTracingImagePng(nullptr, width, height, path);
    // The error code is the one SaveTracingImagePng returned.
    if (result != 0)
        theApp.LangMessageBoxInt(QStringLiteral("保存头影图像（无背景）失败！错误代码 %d。"),
                                 QStringLiteral("Save ceph image (no background) failed! Error code %d."),
                                 result);
}
