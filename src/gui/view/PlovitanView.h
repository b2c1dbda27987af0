// The digitizing view of one image document: the X-ray with its tracing (image view, merge view)
// or the tracings of several progresses (superimposition view, no image). It holds everything the
// digitizing works on: tracings, the digitizing record the landmark handlers receive, display
// modes, zoom and rotation, image adjustment, merge and superimposition state and its cursors.
#pragma once

#include "core/engine/DigitalDrawSetting.h"
#include "core/platform/ColorRef.h"
#include "core/pointfile/PointFileReader.h"
#include "core/tracing/TracingPainter.h"
#include "core/tracing/ZevraPoint.h"
#include "core/view/DrawUndo.h"

#include "core/view/HeadPhotoPlacement.h"
#include "core/view/IPlovitanView.h"
#include "core/view/SuperimposeLayer.h"
#include "core/view/ViewGeometry.h"
#include "core/view/XrayImageCache.h"

#include <QAbstractScrollArea>
#include <QCursor>
#include <QImage>
#include <QPoint>
#include <QRect>

#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <vector>

class CCephEngine;
class CPlovitanDoc;
class CurvedObject;
class CurvedObjectInfo;
class IPatientPane;
class QMdiSubWindow;
class QMenu;
class QPainter;
struct rotation_state_ref;
struct sample_result_desc;
struct sample_result_format;

class CPlovitanView : public QAbstractScrollArea, public IPlovitanView, public IPointFileView {
    Q_OBJECT

public:
    // The cursor slot that never holds a cursor.
    static constexpr int kNoCursorSlot = 255;

    // Joins the main window's list of open views and takes its engine (none without a main window).
    explicit CPlovitanView(CPlovitanDoc* document, QWidget* parent = nullptr);
    ~CPlovitanView() override;

    CPlovitanDoc* GetDocument() const { return m_pDocument; }
    // Kind, background and patient pane from the document and the main window; hides the view
    // toolbar; redraws.
    void OnUpdate(CPlovitanView* sender = nullptr, int hint = 0);

    // --- Tracings and norms -------------------------------------------------------------------
    void AttachPointSet(CurvedObjectInfo* tracing) override;
    void FreePointSets(std::list<CurvedObjectInfo*>& tracings);
    // Lets go of every contour of the view's tracings (hover, selection, undo records) before
    // they are replaced.
    void ForgetPointSetReferences();
    void UpdateMeasurementNorm(const QString& sampleName, const sample_result_format& row);
    void ApplySampleNorms(const std::vector<sample_result_desc>& samples) override;

    // --- Coordinates and cursors --------------------------------------------------------------
    // Client point to logical point: the scroll position added.
    QPoint ClientToLogical(QPoint point) const;
    static int_rect ScaleRect(const int_rect& rect, double factor);
    // Loads the cursor of resource `cursorId` into the slot (0 to 254); any other call, or an id
    // without a cursor, empties the slot. True when a cursor was loaded.
    bool SetCursorSlot(int slot, int cursorId);
    const QCursor* CursorInSlot(int slot) const;
    // True when the logical point is on the reference axis; the axis cursor is then set and, when
    // `cursor` is given, stored there.
    bool HitTestAxis(QCursor* cursor, QPoint logical);

    // --- Drawing ------------------------------------------------------------------------------
    // Paints the view onto a painter whose transform maps logical to device coordinates for the
    // present scroll position.
    void OnDraw(QPainter* dc);
    void FillBackground(QPainter& dc, CColorRef colour);
    // Draws only the part of the X-ray the painter can reach (its clip, else its device), through
    // the scaled cache; `adjust` says how the picture is adjusted (see CXrayImageCache).
    void DrawImageAndTracing(QPainter& dc, const QImage& image, const xray_adjustment& adjust = {});
    // What the view's mode, shown groups and method let through of a tracing.
    tracing_draw_options ShownTracingOptions() const;
    void DrawAxes(QPainter& g);
    void DrawRotationMarkers(QPainter& g, CurvedObjectInfo& tracing);
    void DrawMergePrompt(QPainter& dc);
    void DrawHoverTip(QPainter& dc);
    void DrawCursorTip(QPainter& g, const QString& text);
    void DrawTransformHandles(QPainter& g, CurvedObjectInfo& tracing);
    void DrawProgressLegend(QPainter& g, const CurvedObjectInfo& tracing, int textSize, int& rowCount);
    void DrawPaneGrid(QPainter& g, const QRect& rect);
    // The head photo of a merge with its marks, in the X-ray's frame; nothing without a merge.
    void DrawHeadPhoto(QPainter& dc);
    // The shown tracings of one superimposition layer: their contours of the groups given, with
    // the point markers in edit mode and the transform handles otherwise; the pane grid and the
    // legend come with the whole-tracing region (groups 15).
    // Tracings the layer's last alignment left out are not drawn (they lie over another pane).
    void DrawLayerTracing(QPainter& dc, superimpose_layer_def& layer);
    // In every pane that may be shown: its plane's name and, when its alignment left progresses
    // out, which landmarks each of them lacks and whether the pane is hidden; `factor` scales the
    // panes and the text (picture exports).
    void DrawPaneTexts(QPainter& g, double factor);
    void FreeSuperimposeLayers();

    // --- Superimposition (the image-less view) ------------------------------------------------
    // The eight layers of the region table, the standard three visible, one pane row.
    void InitSuperimposeLayers();
    void SetLayerFilePaths(const QString& prefix);
    // Adds one tracing of the progress to every layer from its region files (made when missing);
    // false after a message when the progress cannot be superimposed.
    bool LoadSuperimposeLayers(CPatientProcess& progress);
    // Writes the region files of the visible layers and drops the caption's modification mark.
    void SavePointFiles();
    // The tracings of the first layer whose pane holds the logical point; null for none.
    std::list<CurvedObjectInfo*>* LayerAtPoint(QPoint logical);
    // The Ricketts-5 flag applied: pane rows, scroll size, layer visibility and the message about
    // progresses a shown layer could not align.
    void ApplySuperimposePlane();
    // Fits every layer's tracings into its pane again, as they lie (the panes changed size).
    void RefitLayers();
    std::vector<superimpose_layer_def>& Layers() { return m_layers; }
    QRect LayoutRect() const { return m_layoutRect; }
    int PaneRowCount() const { return m_paneRows; }

    // --- Zoom and rotation ---------------------------------------------------------------------
    // Re-fits an image view to its window whenever the window's size (scroll bars counted in)
    // changes; lays out the panes of the image-less view.
    void OnSize();
    // The zoom at which the whole image fits the window without scroll bars; 1.0 without an image.
    double GetFitScale(const QImage* image) const;
    // Scroll size, status bar text, tracings and rotation centre for the present zoom; repaints.
    void ApplyZoomScale() override;
    void ApplyZoomToPointSets() override;
    void UpdateDrivenPoints(std::list<CurvedObjectInfo*>& tracings) override;
    void SetPointSetsScale(std::list<CurvedObjectInfo*>& tracings, double scale);
    // After an edit: driven points follow, and every tracing records the view's zoom.
    void RefreshPointSets();
    // The centre of the zoomed image; (0, 0) without one.
    CZevraPoint ImageCentre() const;
    // Called once the new mode is stored: takes back the old mode's turn and enters the new one.
    void OnRotationModeChanged(int oldMode, int newMode) override;
    void RevertRotationMode(int oldMode);
    // Turns the current tracing so that Porion-Orbitale lies level; the image follows by the same
    // angle. Without either landmark the rotation mode becomes 0.
    void AlignToFHPlane() override;
    void CancelFHAlignment();
    // Sets the scroll area to the logical size (the zoomed image of an image view).
    void SetScrollSizes(QSize size);
    QSize GetScrollSize() const { return m_scrollSize; }

    // --- IPlovitanView ------------------------------------------------------------------------
    int GetViewKind() const override { return m_nViewKind; }
    bool IsModified() const override { return m_modified != 0; }
    void SetModified(bool modified) override { m_modified = modified ? 1 : 0; }
    int GetProgressIndex() const override { return m_progressIndex; }
    CPatientProcess* GetProgress() override { return m_pProgress; }
    int GetBrightness() const override { return m_brightness; }
    void SetBrightness(int value) override { m_brightness = value; }
    int GetContrast() const override { return m_contrast; }
    void SetContrast(int value) override { m_contrast = value; }
    void SetMeasureMode(int mode) override { m_setting.MeasureMode = mode; }
    void SetEditMode(bool on) override { m_editMode = on ? 1 : 0; }
    void Redraw() override;
    // The operation, superimposition and merge windows the view owns, when it has them.
    void ShowToolWindows(bool show) override;
    // Save of the superimposition view: its picture (asked for), then its region files.
    void SaveSuperimposition() override;
    void ClearLayerPointSets() override;
    // The dialog loads, scales and aligns every progress again.
    void RefreshLayerList() override;
    bool CreateCompareDialog(CPatient& patient, QWidget* owner) override;
    void SetMergeMode(int mode) override { m_mergeCommand = mode; }
    void ResetMergeState() override;
    bool HasHeadPhoto() const override { return m_pHeadPhoto != nullptr; }
    void ReleaseHeadPhoto() override { m_pHeadPhoto.reset(); }
    // Loads the photo at the fitting zoom; a file that can not be read or has no pixels gives a
    // message and leaves the view as it was.
    bool LoadHeadPhoto(const QString& path) override;
    bool HasMergeDialog() const override { return m_pMergeDlg != nullptr; }
    bool CreateMergeDialog(QWidget* owner) override;
    // Shows the merge dialog; the view becomes a merge view with the photo marks to edit.
    void BeginMerge() override;
    void BindProgress(int progressIndex, CPatientProcess* progress) override;
    QString GetMethodName() const override { return m_setting.MethodName; }
    int64_t GetSaveTime() const override { return m_saveTime; }
    int LoadProgressPointFile(CPatientProcess& progress, const QString& path) override;
    bool SavePointFile(const QString& path, int64_t saveTime) override;
    // The current picture (X-ray at the original size with the tracing) and the watermark.
    bool SaveRenderedImage(const QString& path, const QString& mimeType) override;

    // --- Digitizing: the setup dialog, the tracing digitized and the landmark window ----------
    bool HasOperationWindow() const override { return m_pDigitalDrawDlg != nullptr; }
    bool RunDigitizeSetup() override;
    int CreatePointSet() override;
    bool CreateOperationWindow(QWidget* owner) override;
    // The landmark window, if open, titled and listing the record's method in its mode, ticked
    // from the tracing (carrying over what the mode lacks); noted as an opening for undo.
    void FillOperationWindow();
    void SetMethodType(int methodType) override { m_methodMask = methodType; }
    digital_draw_setting* GetDigitalSetting() override { return &m_setting; }
    std::list<CurvedObjectInfo*>* GetPointSets() override { return &m_pointSets; }
    void SetMeasureDisplay(int display) override { m_measureDisplay = display; }
    view_edit_state GetEditState() const override;
    void SetEditState(const view_edit_state& state) override;
    void BeginDigitizing() override;
    // Ticks the landmark window's items placed from `first` on, selects the next one, shows its
    // meaning and pictures and sets the next-landmark prompt; a landmark the tracing holds only in
    // the other mode is placed again with the present mode's handler.
    void SyncPointList(digital_draw_setting* setting, int first, int end);
    // Unticks every landmark of the window and ticks again from the start what the tracing holds.
    void ResyncPointList();
    // Paints the landmark window's magnifier around the client point.
    void DrawMagnifier(int x, int y);
    double GetZoom() const override { return m_zoom; }
    void SetZoom(double zoom) override { m_zoom = zoom; }
    int GetZoomPreset() const override { return m_zoomPreset; }
    void SetZoomPreset(int commandId) override { m_zoomPreset = commandId; }
    double GetDocumentFitScale() const override { return GetFitScale(m_pDocImage); }
    int GetRotationMode() const override { return m_rotationMode; }
    void SetRotationMode(int mode) override { m_rotationMode = mode; }
    int GetMeasureMode() const override { return m_setting.MeasureMode; }
    bool IsEditMode() const override { return m_editMode == 1; }
    int GetAdjustMode() const override { return m_adjustMode; }
    // Mode 0 shows the document's picture again.
    void SetAdjustMode(int mode) override;

    // --- Image adjustment ---------------------------------------------------------------------
    // Takes the untouched source pixels once per view: the document's picture when it was read
    // from that file (shared, not copied), else the file read anew. The adjustments only record
    // their rule: every frame shows it through a table on the scaled piece in view, so a slider
    // step, its release and an inversion cost one frame whatever the picture's size. None of
    // them changes the adjust mode.
    void PrepareAdjustBitmaps(const QString& imagePath) override;
    void AdjustBrightness(int offset) override;
    void AdjustContrast(int percent) override;
    void InvertImage() override;
    // The X-ray at full resolution as the view shows it: adjusted from the source pixels while an
    // adjustment is on (made now, for this caller only), else the document's picture; null
    // without one. Export and saving take the picture from here.
    QImage GetAdjustedImage() const;

    // --- Mouse editing ------------------------------------------------------------------------
    // Rebuilds the selection and the handle contour from the hovered tracing's point hit tests.
    void SelectPointAt(CZevraPoint p);
    // Deletes the driven points under the cursor of the selected curves after one question; the
    // curves that lost a point.
    std::vector<CurvedObject*> DeleteAssistantPoint();
    // Places the landmark selected in the landmark window at the view point; nonzero when placed.
    int InputPoint(CZevraPoint p);
    // Runs the landmark's handler at the view point and records the placing for undo, with what
    // it took out of the tracing; `carried` when the landmark window carries the landmark over
    // from the other mode. The handler's result.
    int PlaceLandmarkKept(CZevraPoint p, const QString& key, bool carried);
    // Drag kinds: points of the tracing, the reference axis, the image's free rotation, a head
    // photo mark. Begin returns -2 when another widget holds the mouse; End returns the result.
    enum DragKind : int { DragNone = 0, DragPoints = 1, DragAxis = 2, DragRotation = 3, DragPhotoMark = 4 };
    int BeginPointDrag(int kind);
    int EndPointDrag(int result);
    int m_dragKind = DragNone;

    // --- Undo: one record per edit, taken back newest first --------------------------------------
    void PushUndo(digital_draw_undo_def record);
    // Restores the record's zoom, then the tracing by the record's kind.
    void Undo(digital_draw_undo_def& record);
    void UndoPlaceLandmark(digital_draw_undo_def& record);
    void UndoPointEdit(digital_draw_undo_def& record);
    void UndoInsertPoint(digital_draw_undo_def& record);
    void UndoDeletePoint(digital_draw_undo_def& record);
    void UndoClearPoints(digital_draw_undo_def& record);
    void CapturePointSnapshot(digital_draw_undo_def& record, const std::vector<CurvedObject*>& selected,
                              CurvedObjectInfo* tracing);
    void RestorePointSnapshot(digital_draw_undo_def& record, CurvedObjectInfo* tracing);
    bool HasUndo() const override { return HoldsUserEdit(m_undoList); }
    // Takes back the user's newest edit that still takes something back, with the landmarks the
    // window carried over since; each opening of the window since then carries over again what
    // its method lacks in its mode. The view is then changed from what was saved.
    void UndoLastEdit() override;
    // Notes that the landmark window opens on the present method and mode, after the edits
    // recorded so far; it carries over next.
    void NoteWindowOpened();
    // Where the landmark window opened: after the first `at` records of the undo list, listing
    // the method's landmarks in `mode`.
    struct window_opening {
        size_t at = 0;
        QString method;
        std::vector<ceph_method_point> points;
        int mode = 0;
    };
    // What the opening carried over, done again (and recorded again) with its method and mode.
    void CarryOverInto(const window_opening& opening);
    // The tracing that holds the contour, among the view's own; null when none does.
    CurvedObjectInfo* TracingOf(const CurvedObject* contour) const;
    // The hovered, handle and selected contours let go of those for which `gone` holds.
    void LetGoOfContours(const std::function<bool(const CurvedObject*)>& gone);
    std::vector<digital_draw_undo_def> m_undoList;
    std::vector<window_opening> m_windowOpenings;

    // --- View commands and context menus ------------------------------------------------------
    void OnContextMenu(QPoint globalPos);
    void OnImportPoints() override;
    void OnClearAllPoints() override;
    void OnMouseArrow() { m_defaultCursorSlot = 1; }
    void OnMouseCross() { m_defaultCursorSlot = 0; }
    bool CanImportPoints() const;
    bool CanClearAllPoints() const;
    // Loads the point file into the view's tracing and the progress row; false after a message.
    bool ImportPointFile(const QString& chosenPath);
    // The menu the view shows at a right click, its commands enabled by their rules; null for none.
    QMenu* MakeContextMenu();
    // Chooses a file to open or a file to save in the folder; empty when cancelled. Tests replace
    // them.
    std::function<QString(const QString& folder)> m_pointFilePicker;
    std::function<QString(const QString& folder)> m_pngSavePicker;
    // The superimposition exports' file (PNG or JPEG) in the folder; empty when cancelled.
    std::function<QString(const QString& folder, bool png)> m_superimposeSavePicker;
    QString ChooseSuperimpositionFile(bool png);

    // --- Edit Setting: the view's own point set -----------------------------------------------
    void RunEditSetting() override;
    static void SetPointSetColor(std::list<CurvedObjectInfo*>& sets, int progressKey, CColorRef colour);
    static void SetPointSetLineWidth(std::list<CurvedObjectInfo*>& sets, int progressKey, int level);
    // The base flag (skipped by the hover) and the shown flag of the progress's point set.
    static void SetPointSetBaseLayer(std::list<CurvedObjectInfo*>& sets, int progressKey, bool base);
    static void SetPointSetVisible(std::list<CurvedObjectInfo*>& sets, int progressKey, bool visible);
    // Reloads the teeth of the point set in the colour with the fill mode.
    void SetToothColor(std::list<CurvedObjectInfo*>& sets, int progressKey, CColorRef colour, int fillMode);
    // The width text of the point set's level; "Middle" without one or for an unknown level.
    static QString GetPointSetWidthText(std::list<CurvedObjectInfo*>& sets, int progressKey);
    // Takes the tracing's rotation about its FH handles back (the image turns back with it).
    void UndoFHRotation();

    // --- Image export -------------------------------------------------------------------------
    int SaveTracingImagePng(const superimpose_layer_def* layer, int width, int height, const QString& path);
    // The superimposition canvas (every visible layer, legend, handles, pane grid) on white.
    int SaveViewImage(QRect layout, const QString& path, const QString& mimeType);
    void OnSaveSuperimpositionImage();
    void OnSaveSuperimpositionNoBackground();
    void OnSaveImageWithoutBackground();
    bool CanSaveImageWithoutBackground() const;

    // --- Head photo merge (the placement lives in the X-ray's frame, see HeadPhotoPlacement) ----
    void SetHeadPhotoTranslation(CZevraPoint target);
    void SetHeadPhotoRotation(CZevraPoint target);
    // The merge prompts and cursors while the photo marks are edited, else the editing cursor;
    // true when a cursor was set.
    bool PromptHeadPhotoPoint(CZevraPoint p);
    // The view's rotation as the X-ray is drawn: X-ray frame to logical coordinates.
    QTransform XrayFrameTransform() const;
    CZevraPoint LogicalToXrayFrame(CZevraPoint p) const;
    // The zoom changed: the photo and its marks follow it.
    void FollowZoomWithHeadPhoto();
    QSizeF HeadPhotoSize() const;

    // --- IPointFileView -----------------------------------------------------------------------
    PointFileViewRecord GetViewRecord() const override;
    void SetViewRecord(const PointFileViewRecord& record) override;
    void SetLineToothColor(CColorRef colour) override { m_lineToothColor = colour; }
    void SetToothFillMode(int mode) override { m_toothFillMode = mode; }
    void SetMethodMask(int methodType) override { m_methodMask = methodType; }
    QString GetFrameCaption() const override;
    void SetFrameCaption(const QString& caption) override;
    void Redraw(bool eraseBackground) override;
    void CloseFrame() override;

    // --- State (read and written by the view's tools) ----------------------------------------
    CurvedObject* m_pHoverObject = nullptr; // not owned
    QPoint m_panAnchor;
    QPoint m_lastMousePoint; // device point
    QPoint m_lastLogicalPoint;
    // The mouse has left the picture: no text is drawn beside a cursor that is not there.
    bool m_mouseOutside = false;
    std::array<std::optional<QCursor>, 256> m_cursors; // slot 255 stays empty
    CCephEngine* m_pEngine = nullptr;                  // not owned
    QWidget* m_pDigitalDrawDlg = nullptr;              // owned: the operation window
    QWidget* m_pCompareDlg = nullptr;                  // owned: the superimposition dialog
    IPatientPane* m_pPatientPane = nullptr;            // not owned
    std::vector<CurvedObject*> m_selectedObjects;
    CurvedObject* m_pHandleObject = nullptr;
    int m_nViewKind = 0; // 0 image view, 1 superimposition view, 2 merge view
    CColorRef m_bkColor;
    int m_defaultCursorSlot = 1; // 1 arrow, 0 cross
    int m_editMode = 0;
    int m_measureDisplay = 0;
    int m_editButtonState = 0;
    int m_dragButtonState = 0;
    int m_handMode = 0;
    int m_panning = 0;
    double m_zoom = 1.0;
    int m_zoomPreset = 0;
    double m_relativeZoom = 0.0;
    int m_showContours = 1;
    int m_showAssistantPoints = 1;
    int m_addPointMode = 0;
    CZevraPoint m_lastClickPoint;
    const QImage* m_pDocImage = nullptr; // the document's, not owned
    std::unique_ptr<QImage> m_pSourceBitmap;
    adjust_table m_adjustTable{}; // the adjustment recorded last
    bool m_adjustRecorded = false;
    int m_adjustMode = 0; // 0 none, 1 brightness, 2 contrast, 3 inverted
    int m_brightness = 0;
    int m_contrast = 100;
    QRect m_imageRect;
    QRect m_clientRect;
    QRect m_layoutRect;
    int m_modified = 0;
    // Head photo merge.
    QWidget* m_pMergeDlg = nullptr; // owned
    int m_mergeEditing = 0;
    int m_showTracingLines = 1;
    int m_mergeCommand = 0;
    std::unique_ptr<QImage> m_pHeadPhoto;
    head_photo_placement m_photo;
    double m_photoZoom = 1.0; // the zoom the placement was made at
    QString m_mergePrompt;
    double m_xrayOpacity = 1.0;
    double m_photoOpacity = 0.5;
    int m_draggedMark = 0;
    int m_progressIndex = 0;
    CPatientProcess* m_pProgress = nullptr; // not owned
    CColorRef m_lineToothColor;
    int m_toothFillMode = 0; // tooth picture table; -1 after a point file without teeth
    digital_draw_setting m_setting;
    QString m_nextPointPrompt;
    int m_shownGroups = 15;
    int m_methodMask = 0x7FFFFF;
    int64_t m_saveTime = 0;
    int m_rotationMode = 0; // 0 none, 1 FH plane, 2 free angle
    CZevraPoint m_rotationCenter;
    CZevraPoint m_rotationRefPoint;
    CZevraPoint m_rotationThirdPoint;
    double m_rotationAngle = 0.0; // degrees
    CurvedObjectInfo* m_pHoverTracing = nullptr;
    std::list<CurvedObjectInfo*> m_pointSets; // owned
    std::vector<superimpose_layer_def> m_layers;
    bool m_ricketts5 = false;
    int m_paneRows = 1;
    bool m_zoomWhileRotating = true;
    bool m_axisShown = false;
    int m_axisX = 10;
    int m_axisY = 10;
    std::array<CZevraPoint, 2> m_axisHandles{CZevraPoint(20, 20), CZevraPoint(200, 200)};
    int m_draggedAxisHandle = 0;
    int m_currentCursorSlot = kNoCursorSlot;

    // The X-ray at the present zoom, made once per zoom, picture, adjustment or visible part.
    CXrayImageCache m_xrayCache;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // The mouse leaving the picture takes the texts beside the cursor with it.
    bool viewportEvent(QEvent* event) override;

private:
    void UpdateScrollBars();
    // Records an adjustment to show; the adjusted picture made for an earlier one is out of date.
    void RecordAdjustment(const adjust_table& table);
    // The rotation members as the rotation steps take them.
    rotation_state_ref RotationState();
    QMdiSubWindow* Frame() const;
    // The image-less view's drawing: saves the modified image views first, then the layers.
    void DrawSuperimposition(QPainter& dc);

    // Mouse editing: the cursor by hit kind, one step of a drag, the status bar, the hook where an
    // edit will leave its undo record (0 landmark placed, 1 drag, 2 point inserted, 3 deleted).
    bool ChooseEditCursor(CZevraPoint p);
    void DragStep(QPoint device);
    void WriteMousePosition(QPoint device, QPoint logical);
    // The head photo marks: the dragged one to q with the photo following; a click sets the first
    // mark not yet set.
    void DragPhotoMarkTo(CZevraPoint q);
    void PlaceMissingMark(CZevraPoint p);
    // The drag's record, made at the press and pushed when the drag ends.
    std::optional<digital_draw_undo_def> m_pendingDragUndo;
    struct drag_start {
        double rotationAngle = 0;
        head_photo_placement photo;
        // A point drag's tracing and where its points lay at the press.
        const CurvedObjectInfo* tracing = nullptr;
        std::vector<CZevraPoint> places;
    };
    drag_start m_dragStart;
    bool m_dragFirstStep = true;
    bool m_swallowRelease = false;       // a drag ended early: its button release does nothing more
    CPlovitanDoc* m_pDocument = nullptr; // not owned: the frame keeps it
    QSize m_scrollSize;
};

// Puts the view into the program: every document window the main window opens shows one.
void RegisterDigitizingView();
