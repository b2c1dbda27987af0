// What the main window and the child frame need of a digitizing view. The view implements it on
// its widget; it adds itself to the main window's list when made (CMainFrame::AddView) and
// removes itself when destroyed (CMainFrame::RemoveView).
#pragma once

#include <QString>

#include <cstdint>
#include <list>
#include <vector>

class CPatient;
class CPatientProcess;
class CurvedObjectInfo;
struct digital_draw_setting;
struct sample_result_desc;
class QWidget;

// The editing state the ribbon shows and toggles on a view.
struct view_edit_state {
    int editMode = 0;     // landmarks and contours can be edited
    int editFinished = 0; // the tracing's values are shown
    int editTool = 0;     // the "Edit" button's state
    int handMode = 0;     // the mouse pans
    int mouseTool = 0;    // 0 points, 1 hand
    int showTracing = 1;
    int showAssistantPoints = 1;
    int addPoint = 0; // a click inserts a driven point
    bool referenceAxis = false;
};

class IPlovitanView {
public:
    virtual ~IPlovitanView() = default;

    // 0 image view, 1 superimposition view (no image), 2 image view in merge mode.
    virtual int GetViewKind() const = 0;
    virtual bool IsModified() const = 0;
    virtual void SetModified(bool modified) = 0;
    // ProcessIndex of the progress it shows; its progress record, null without one.
    virtual int GetProgressIndex() const = 0;
    virtual CPatientProcess* GetProgress() = 0;
    // The brightness and contrast the ribbon sliders show for it.
    virtual int GetBrightness() const = 0;
    virtual void SetBrightness(int value) = 0;
    virtual int GetContrast() const = 0;
    virtual void SetContrast(int value) = 0;
    virtual void SetMeasureMode(int mode) = 0; // 1 Full, 2 Simple
    virtual void SetEditMode(bool on) = 0;
    virtual void Redraw() = 0;
    // Shows or hides its floating tool windows (operation, superimposition and merge windows).
    virtual void ShowToolWindows(bool show) = 0;

    // Digitizing ("Ceph"). A view that cannot be digitized keeps these defaults.
    virtual bool HasOperationWindow() const { return false; }
    // Runs "Digitize Setup" modally on its digitizing record; true after "Start".
    virtual bool RunDigitizeSetup() { return false; }
    // Makes the tracing to digitize when there is none and gives it the record's choices; 0, or
    // -1 when there is no tracing to work on.
    virtual int CreatePointSet() { return -1; }
    // Makes, shows, titles and fills its landmark window, owned by `owner`; false when it could
    // not be made.
    virtual bool CreateOperationWindow(QWidget*) { return false; }
    virtual void SetMethodType(int) {}
    // The digitizing record (method, displayed method and sample, current tracing) and the
    // tracings; null for a view without them.
    virtual digital_draw_setting* GetDigitalSetting() { return nullptr; }
    virtual std::list<CurvedObjectInfo*>* GetPointSets() { return nullptr; }
    // Copies the norms and deviations of the sample sets into the matching tables of its tracing
    // and judges the changed rows against them.
    virtual void ApplySampleNorms(const std::vector<sample_result_desc>&) {}
    // Edit finished: the tracing's values are shown.
    virtual void SetMeasureDisplay(int) {}
    virtual view_edit_state GetEditState() const { return {}; }
    // Takes the state; the caller redraws.
    virtual void SetEditState(const view_edit_state&) {}
    // Edit mode on with the point tool, measurement display off, redrawn.
    virtual void BeginDigitizing() {}

    // Superimposition view: its rendered image and its layers' point files.
    virtual void SaveSuperimposition() = 0;
    // Superimposition view: frees its layers' tracings (read again when next drawn) and, when it
    // has a superimposition dialog, rebuilds the dialog's layer list.
    virtual void ClearLayerPointSets() = 0;
    virtual void RefreshLayerList() = 0;
    // Superimposition view: makes and shows its superimposition dialog for the patient, owned by
    // `owner`; false when the dialog's window could not be made.
    virtual bool CreateCompareDialog(CPatient& patient, QWidget* owner) = 0;

    // Head photo merge. Merge mode 0 cancelled, 1 load another picture, 2 merge.
    virtual void SetMergeMode(int mode) = 0;
    // Frees the head photo, resets its points and opacity and hides the merge dialog.
    virtual void ResetMergeState() = 0;
    virtual bool HasHeadPhoto() const = 0;
    virtual void ReleaseHeadPhoto() = 0;
    // Loads the photo and fits it to the view (scale and rectangle); false when it does not load.
    virtual bool LoadHeadPhoto(const QString& path) = 0;
    virtual bool HasMergeDialog() const = 0;
    // Makes its merge dialog owned by `owner`; false when the window could not be made.
    virtual bool CreateMergeDialog(QWidget* owner) = 0;
    // Shows the merge dialog and enters merge mode: kind 2, asking for the photo's marks.
    virtual void BeginMerge() = 0;

    // What the patient pane needs to open and save a progress image. A view without these
    // abilities keeps the defaults: nothing bound, nothing read or written.
    // Binds the view to a progress record of the open patient (null: none).
    virtual void BindProgress(int /*progressIndex*/, CPatientProcess* /*progress*/) {}
    // The analysis method chosen for digitizing; the save time its point file carried (0: none).
    virtual QString GetMethodName() const { return QString(); }
    virtual int64_t GetSaveTime() const { return 0; }
    // Reads the point file into the view's tracings and brings them to its zoom; 1 when read.
    virtual int LoadProgressPointFile(CPatientProcess& /*progress*/, const QString& /*path*/) { return 0; }
    // Writes the tracings as a point file with that save time; false after its own message.
    virtual bool SavePointFile(const QString& /*path*/, int64_t /*saveTime*/) { return false; }
    // Writes the picture as shown (image and tracing) in the format of the MIME type; the file is
    // replaced only once complete. False after its own message.
    virtual bool SaveRenderedImage(const QString& /*path*/, const QString& /*mimeType*/) { return false; }
    // Zoom, rotation and image adjustment that the ribbon drives. A view without them keeps
    // these defaults.
    virtual double GetZoom() const { return 1.0; }
    virtual void SetZoom(double) {}
    // The command id of the zoom preset last chosen.
    virtual int GetZoomPreset() const { return 0; }
    virtual void SetZoomPreset(int) {}
    // The zoom at which its image fits its window; 1.0 without an image.
    virtual double GetDocumentFitScale() const { return 1.0; }
    // Applies the stored zoom to scrolling, status bar and tracings and repaints.
    virtual void ApplyZoomScale() {}
    // 0 none, 1 FH plane alignment, 2 free angle. OnRotationModeChanged follows a stored change.
    virtual int GetRotationMode() const { return 0; }
    virtual void SetRotationMode(int) {}
    virtual void OnRotationModeChanged(int, int) {}
    virtual int GetMeasureMode() const { return 1; }
    virtual bool IsEditMode() const { return false; }
    // 0 none, 1 brightness, 2 contrast, 3 inverted.
    virtual int GetAdjustMode() const { return 0; }
    virtual void SetAdjustMode(int) {}
    // Loads the picture the adjustments start from (once); then each adjustment makes the shown
    // picture from it.
    virtual void PrepareAdjustBitmaps(const QString&) {}
    virtual void AdjustBrightness(int) {}
    virtual void AdjustContrast(int) {}
    virtual void InvertImage() {}

    // Undo of the tracing edits, newest first; a view without undo keeps these defaults.
    virtual bool HasUndo() const { return false; }
    // Takes back the newest edit and drops its record.
    virtual void UndoLastEdit() {}
    // "Import Points" and "Clear All Points" of the view's tracing.
    virtual void OnImportPoints() {}
    virtual void OnClearAllPoints() {}
    // Runs the " Edit Setting" dialog on the view.
    virtual void RunEditSetting() {}
};

// The floating view toolbar, owned by the main window once the first view has made it.
class IDrawToolBar {
public:
    virtual ~IDrawToolBar() = default;
    // The view its buttons act on.
    virtual void SetCurrentView(IPlovitanView* view) = 0;
    virtual IPlovitanView* GetCurrentView() const = 0;
    // Brings the tracked view to the zoom at which its image fits the window.
    virtual void OnFitScreen() = 0;
};
