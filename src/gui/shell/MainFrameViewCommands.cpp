// The main window's commands on the active digitizing view's zoom, rotation and image adjustment,
// with the rules by which the ribbon enables and marks them.
#include "gui/shell/MainFrame.h"

#include "core/base/CommandIds.h"
#include "core/database/PatientProcess.h"
#include "core/view/IPlovitanView.h"
#include "core/view/ViewZoom.h"
#include "gui/widgets/RibbonSlider.h"

namespace {

constexpr int kDefaultBrightness = 0;
constexpr int kDefaultContrast = 100;
// Shows the X-ray inverted; no ribbon element carries it.
constexpr int kInvertImageCommand = 32955;

} // namespace

void CMainFrame::ResetAdjustSliders(IPlovitanView& view) {
    if (m_pBrightnessSlider) {
        m_pBrightnessSlider->SetPos(kDefaultBrightness);
        view.SetBrightness(m_pBrightnessSlider->GetPos());
    }
    if (m_pContrastSlider) {
        m_pContrastSlider->SetPos(kDefaultContrast);
        view.SetContrast(m_pContrastSlider->GetPos());
    }
}

IPlovitanView* CMainFrame::ActiveDigitizingView() const {
    IPlovitanView* view = GetActiveView();
    return view && view->GetViewKind() == 0 ? view : nullptr;
}

void CMainFrame::RegisterViewCommands() {
    // The active view unless it is the superimposition view, which has no image to zoom or turn.
    auto imageView = [this]() -> IPlovitanView* {
        IPlovitanView* view = GetActiveView();
        return view && view->GetViewKind() != 1 ? view : nullptr;
    };
    auto enableForKind0 = [this](CCmdUI& cmdUI) { cmdUI.Enable(ActiveDigitizingView() != nullptr); };
    auto enableForImage = [this](CCmdUI& cmdUI) {
        const IPlovitanView* view = GetActiveView();
        cmdUI.Enable(view && (view->GetViewKind() == 0 || view->GetViewKind() == 2));
    };
    auto zoomTo = [imageView](auto zoomOf) {
        return [imageView, zoomOf] {
            if (IPlovitanView* view = imageView()) {
                view->SetZoom(zoomOf(*view));
                view->ApplyZoomScale();
            }
        };
    };

    SetCommandHandler(ID_BUTTON_PATIENT_DIGITAL_ZOOM_IN,
                      zoomTo([](const IPlovitanView& v) { return ZoomInStep(v.GetZoom()); }), enableForKind0);
    SetCommandHandler(ID_BUTTON_PATIENT_DIGITAL_ZOOM_OUT,
                      zoomTo([](const IPlovitanView& v) { return ZoomOutStep(v.GetZoom()); }),
                      enableForKind0);
    SetCommandHandler(ID_BUTTON_PATIENT_DIGITAL_ORIG_SIZE, zoomTo([](const IPlovitanView&) { return 1.0; }),
                      enableForKind0);
    SetCommandHandler(ID_BUTTON_PATIENT_DIGITAL_SCREEN_SIZE,
                      zoomTo([](const IPlovitanView& v) { return v.GetDocumentFitScale(); }), enableForKind0);
    // The "Zoom" button only opens its menu of presets.
    SetCommandHandler(
        ID_BUTTON_PATIENT_DIGITAL_ZOOM_SCALE, [] {}, enableForKind0);
    for (int id = ID_BUTTON_ZOOM_SCALE_50; id <= ID_BUTTON_ZOOM_SCALE_500; ++id) {
        SetCommandHandler(
            id,
            [imageView, id] {
                if (IPlovitanView* view = imageView()) {
                    view->SetZoom(ZoomPresetValue(id));
                    view->SetZoomPreset(id);
                    view->ApplyZoomScale();
                }
            },
            [this, id](CCmdUI& cmdUI) {
                const IPlovitanView* view = ActiveDigitizingView();
                cmdUI.Enable(view != nullptr);
                if (view)
                    cmdUI.SetRadio(view->GetZoomPreset() == id);
            });
    }

    // Rotation: the "Rotation" button opens its menu; its entries set the mode.
    auto canRotate = [](const IPlovitanView* view) {
        return view && view->GetViewKind() == 0 && view->GetMeasureMode() == 1 && view->IsEditMode();
    };
    SetCommandHandler(
        ID_BUTTON_PATIENT_DIGITAL_ROATING_PIC_CURVE, [] {},
        [this, canRotate](CCmdUI& cmdUI) {
            const IPlovitanView* view = GetActiveView();
            cmdUI.Enable(canRotate(view));
            cmdUI.SetCheck(view && view->IsEditMode() &&
                           (view->GetRotationMode() == 1 || view->GetRotationMode() == 2));
        });
    const struct {
        int id;
        int mode;
    } rotations[] = {{ID_BUTTON_PATIENT_DIGITAL_ROATING_PIC_CURVE_DO_FH, 1},
                     {ID_BUTTON_PATIENT_DIGITAL_ROATING_PIC_CURVE_DO_ANY, 2},
                     {ID_BUTTON_PATIENT_DIGITAL_ROATING_PIC_CURVE_DO_NOT, 0}};
    for (const auto& rotation : rotations) {
        SetCommandHandler(
            rotation.id,
            [imageView, mode = rotation.mode] {
                IPlovitanView* view = imageView();
                if (!view)
                    return;
                const int oldMode = view->GetRotationMode();
                view->SetRotationMode(mode);
                if (oldMode != mode)
                    view->OnRotationModeChanged(oldMode, mode);
            },
            [this, canRotate, mode = rotation.mode](CCmdUI& cmdUI) {
                const IPlovitanView* view = GetActiveView();
                cmdUI.Enable(canRotate(view));
                if (!view)
                    return;
                const int shown = view->GetRotationMode();
                cmdUI.SetRadio(mode == 0 ? shown != 1 && shown != 2 : shown == mode);
            });
    }

    // Image adjustment. Each adjustment starts again from the image file's pixels.
    auto resetSliders = [this](IPlovitanView& view) { ResetAdjustSliders(view); };
    SetCommandHandler(
        ID_BUTTON_IMAGE_PROC_LABEL, [] {}, enableForImage);
    // A slider move: the view takes the slider's value and shows it afresh from the source pixels,
    // so adjustments never add up. A drag step, the release, a click or a key step all show the
    // new frame from the scaled piece in view at once.
    auto adjustFromSlider = [this, imageView](bool brightness) {
        IPlovitanView* view = imageView();
        CRibbonSlider* slider = brightness ? m_pBrightnessSlider : m_pContrastSlider;
        if (!view || !slider || !view->GetProgress())
            return;
        view->PrepareAdjustBitmaps(view->GetProgress()->GetImageFilePath());
        if (brightness) {
            view->SetBrightness(slider->GetPos());
            view->AdjustBrightness(view->GetBrightness());
        } else {
            view->SetContrast(slider->GetPos());
            view->AdjustContrast(view->GetContrast());
        }
        view->SetAdjustMode(brightness ? 1 : 2);
        view->Redraw();
    };
    SetCommandHandler(
        ID_BUTTON_IMAGE_PROC_BRIGHTNESS, [adjustFromSlider] { adjustFromSlider(true); }, enableForImage);
    SetCommandHandler(
        ID_BUTTON_IMAGE_PROC_CONTRAST, [adjustFromSlider] { adjustFromSlider(false); }, enableForImage);
    SetCommandHandler(
        ID_CHECK_IMAGE_PROC_ORIG,
        [imageView, resetSliders] {
            IPlovitanView* view = imageView();
            if (!view)
                return;
            view->SetAdjustMode(0);
            view->Redraw();
            resetSliders(*view);
        },
        [this, enableForImage](CCmdUI& cmdUI) {
            enableForImage(cmdUI);
            const IPlovitanView* view = GetActiveView();
            if (!view)
                return;
            cmdUI.Enable(cmdUI.enabled && view->GetAdjustMode() != 0);
            cmdUI.SetCheck(view->GetAdjustMode() == 0);
        });
    SetCommandHandler(
        kInvertImageCommand,
        [imageView, resetSliders] {
            IPlovitanView* view = imageView();
            if (!view || !view->GetProgress())
                return;
            view->PrepareAdjustBitmaps(view->GetProgress()->GetImageFilePath());
            view->InvertImage();
            view->SetAdjustMode(3);
            view->Redraw();
            resetSliders(*view);
        },
        [this, enableForImage](CCmdUI& cmdUI) {
            enableForImage(cmdUI);
            const IPlovitanView* view = GetActiveView();
            if (!view)
                return;
            cmdUI.Enable(cmdUI.enabled && view->GetAdjustMode() != 3);
            cmdUI.SetCheck(view->GetAdjustMode() == 3);
        });

    // Head photo merge: "Merge" on any image view, the menu's two on a view that is not the
    // superimposition (which the enable rule already excludes).
    SetCommandHandler(
        ID_BUTTON_PATIENT_DIGITAL_THREE_LAYERS, [this] { OpenMergeWindow(2); }, enableForImage);
    SetCommandHandler(
        ID_BUTTON_MERGE_IMPORT_ANOTHER_HEAD,
        [this, imageView] {
            if (imageView())
                OpenMergeWindow(1);
        },
        enableForImage);
    SetCommandHandler(
        ID_BUTTON_MERGE_CANCEL,
        [this, imageView] {
            if (imageView())
                OpenMergeWindow(0);
        },
        enableForImage);
}
