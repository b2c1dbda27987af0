// The main window's commands on the active view's saving and editing state: Save, Save.All, Edit,
// Edit Option, Undo, Add Point, the point-line display filters, Reference Axis and Drag, with the rules by
// which the ribbon enables and marks them.
#include "gui/shell/MainFrame.h"

#include "core/base/CommandIds.h"
#include "core/database/PatientProcess.h"
#include "core/engine/CephCatalogue.h"
#include "core/view/IPlovitanView.h"
#include "gui/shell/ChildFrame.h"
#include "gui/shell/IPatientPane.h"

#include <algorithm>

namespace {

bool IsModifiedOrLayers(const IPlovitanView* view) {
    // A kind 1 view always counts as needing a save, so Save stays enabled for it whether modified
    // or not.
    return view->GetViewKind() == 1 || view->IsModified();
}

// The state of the tracing filters a display command leaves.
struct display_filter {
    int id;
    int showTracing;
    int showAssistantPoints;
};
// Each filter sets both flags; for example Hide Curve leaves showTracing 0 and showAssistantPoints
// 1, and Hide None shows both.
constexpr display_filter kDisplayFilters[] = {
    {ID_BUTTON_PATIENT_DIGITAL_EDIT_HIDE_CURVE, 0, 1},
    {ID_BUTTON_PATIENT_DIGITAL_EDIT_HIDE_WHITE_POINT, 1, 0},
    {ID_BUTTON_PATIENT_DIGITAL_EDIT_HIDE_CURVE_AND_WHITE_POINT, 0, 0},
    {ID_BUTTON_PATIENT_DIGITAL_EDIT_HIDE_NONE, 1, 1},
};

} // namespace

void CMainFrame::RegisterEditCommands() {
    // An image view (not the superimposition) in Full mode and in edit mode.
    auto fullEditView = [this]() -> IPlovitanView* {
        // Requires a kind 0 view, unlike imageView, which also accepts kind 2; handlers built on
        // imageView can therefore act on views their update handlers disable.
        IPlovitanView* view = ActiveDigitizingView();
        return view && view->GetMeasureMode() == kFullMode && view->GetEditState().editMode ? view : nullptr;
    };
    auto imageView = [this]() -> IPlovitanView* {
        IPlovitanView* view = GetActiveView();
        return view && view->GetViewKind() != 1 ? view : nullptr;
    };

    SetCommandHandler(
        ID_BUTTON_PATIENT_SAVE_ONE,
        [this] {
            if (IPlovitanView* view = GetActiveView())
                SaveView(view);
        },
        [this](CCmdUI& cmdUI) {
            const IPlovitanView* view = GetActiveView();
            cmdUI.Enable(view && IsModifiedOrLayers(view));
        });
    SetCommandHandler(
        ID_BUTTON_PATIENT_SAVE_ALL, [this] { OnSaveAll(); },
        [this](CCmdUI& cmdUI) {
            // Needs an active view, but checks every open view: one kind 1 or modified view is
            // enough.
            cmdUI.Enable(GetActiveView() &&
                         std::any_of(m_viewList.begin(), m_viewList.end(), IsModifiedOrLayers));
        });

    SetCommandHandler(
        ID_BUTTON_PATIENT_DIGITAL_EDIT,
        [this] {
            IPlovitanView* view = GetActiveView();
            if (!view)
                return;
            view_edit_state state = view->GetEditState();
            // Coming from Drag always enters edit mode; otherwise edit mode toggles, and leaving
            // it sets editFinished and shows the tracing again. With editMode 1 and handMode 0:
            // editMode 0, editFinished 1, showTracing 1.
            if (state.handMode) {
                state.mouseTool = 0;
                state.editMode = 1;
                state.editFinished = 0;
            } else {
                const int wasEditing = state.editMode;
                state.editMode = wasEditing ? 0 : 1;
                state.editFinished = wasEditing;
                if (wasEditing)
                    state.showTracing = 1;
            }
            // Both paths select the edit tool and end hand mode.
            state.editTool = 1;
            state.handMode = 0;
            view->SetEditState(state);
            view->Redraw();
        },
        [this](CCmdUI& cmdUI) {
            const IPlovitanView* view = GetActiveView();
            const bool image = view && (view->GetViewKind() == 0 || view->GetViewKind() == 2);
            cmdUI.Enable(image);
            if (image)
                cmdUI.SetCheck(view->GetEditState().editMode && view->GetEditState().editTool);
        });

    SetCommandHandler(
        ID_BUTTON_PATIENT_DIGITAL_EDIT_OPTION,
        [this] {
            if (IPlovitanView* view = GetActiveView())
                view->RunEditSetting();
        },
        [this](CCmdUI& cmdUI) {
            const IPlovitanView* view = GetActiveView();
            cmdUI.Enable(view && (view->GetViewKind() == 0 || view->GetViewKind() == 2) &&
                         view->GetMeasureMode() == kFullMode);
        });
    SetCommandHandler(
        ID_BUTTON_PATIENT_DIGITAL_EDIT_UNDO,
        [this] {
            IPlovitanView* view = GetActiveView();
            // The handler checks kind and undo itself; the update handler is stricter and also
            // requires a kind 0 view in edit mode.
            if (view && view->GetViewKind() != 1 && view->HasUndo())
                view->UndoLastEdit();
        },
        [this](CCmdUI& cmdUI) {
            const IPlovitanView* view = ActiveDigitizingView();
            cmdUI.Enable(view && view->HasUndo() && view->GetEditState().editMode);
        });

    SetCommandHandler(
        ID_BUTTON_PATIENT_DIGITAL_EDIT_ADD_POINT,
        [imageView] {
            if (IPlovitanView* view = imageView()) {
                view_edit_state state = view->GetEditState();
                // Toggles adding points on the view whether or not the command's enabling
                // conditions hold.
                state.addPoint = state.addPoint ? 0 : 1;
                view->SetEditState(state);
            }
        },
        [this, fullEditView](CCmdUI& cmdUI) {
            IPlovitanView* view = fullEditView();
            const view_edit_state state = view ? view->GetEditState() : view_edit_state{};
            // Adding points is offered only in Full edit mode with tracing and assistant points
            // both shown and rotation mode not 2, while the check follows any active view.
            cmdUI.Enable(view && state.showTracing && state.showAssistantPoints &&
                         view->GetRotationMode() != 2);
            const IPlovitanView* active = GetActiveView();
            cmdUI.SetCheck(active && active->GetEditState().addPoint != 0);
        });
    // "Point-Line" only opens its menu of display filters.
    SetCommandHandler(
        ID_BUTTON_PATIENT_DIGITAL_EDIT_LINE_POINT, [] {},
        [this, fullEditView](CCmdUI& cmdUI) {
            cmdUI.Enable(fullEditView() != nullptr);
            const IPlovitanView* view = GetActiveView();
            const view_edit_state state = view ? view->GetEditState() : view_edit_state{};
            // Checked while editing with at least one of the two layers hidden.
            cmdUI.SetCheck(view && state.editMode && !(state.showTracing && state.showAssistantPoints));
        });
    for (const display_filter& filter : kDisplayFilters)
        SetCommandHandler(
            filter.id,
            [imageView, filter] {
                IPlovitanView* view = imageView();
                if (!view)
                    return;
                view_edit_state state = view->GetEditState();
                state.showTracing = filter.showTracing;
                state.showAssistantPoints = filter.showAssistantPoints;
                // Hiding either layer turns adding points off, matching the rule that enables Add
                // Point.
                if (!state.showTracing || !state.showAssistantPoints)
                    state.addPoint = 0;
                view->SetEditState(state);
                view->Redraw();
            },
            [fullEditView, filter](CCmdUI& cmdUI) {
                IPlovitanView* view = fullEditView();
                cmdUI.Enable(view != nullptr);
                if (view) {
                    const view_edit_state state = view->GetEditState();
                    // The radio marks the filter whose flags equal the view's; showTracing 1 with
                    // showAssistantPoints 0 marks Hide White Point.
                    cmdUI.SetRadio(state.showTracing == filter.showTracing &&
                                   state.showAssistantPoints == filter.showAssistantPoints);
                }
            });

    SetCommandHandler(
        ID_BUTTON_PATIENT_DIGITAL_EDIT_BASE_LINE,
        [imageView] {
            if (IPlovitanView* view = imageView()) {
                view_edit_state state = view->GetEditState();
                // Toggles the axis and redraws; the enabling rule is the same as for the display
                // filters.
                state.referenceAxis = !state.referenceAxis;
                view->SetEditState(state);
                view->Redraw();
            }
        },
        [fullEditView](CCmdUI& cmdUI) {
            IPlovitanView* view = fullEditView();
            cmdUI.Enable(view != nullptr);
            if (view)
                cmdUI.SetCheck(view->GetEditState().referenceAxis);
        });

    SetCommandHandler(
        ID_BUTTON_PATIENT_DIGITAL_HAND,
        [imageView] {
            if (IPlovitanView* view = imageView()) {
                view_edit_state state = view->GetEditState();
                // Drag turns the edit tool off and hand mode on but leaves editMode as it was; the
                // next Edit press then forces edit mode on.
                state.mouseTool = 1;
                state.editTool = 0;
                state.handMode = 1;
                view->SetEditState(state);
            }
        },
        [this](CCmdUI& cmdUI) {
            const IPlovitanView* view = ActiveDigitizingView();
            cmdUI.Enable(view != nullptr);
            if (view)
                cmdUI.SetCheck(view->GetEditState().handMode != 0);
        });
}

void CMainFrame::OnSaveAll() {
    bool saved = false;
    IPlovitanView* layers = nullptr;
    // The loop runs over a copy, so changes to m_viewList while views are saved do not disturb it.
    const std::vector<IPlovitanView*> views = m_viewList;
    for (IPlovitanView* view : views) {
        const int kind = view->GetViewKind();
        if (kind == 1) {
            // Kind 1 views are saved last; with several, only the last one in the list is kept.
            layers = view;
            continue;
        }
        if (!view->IsModified())
            continue;
        // Each modified view is activated before the patient pane saves it, and its progress's
        // superimposition is deleted afterwards.
        ActivateFrame(FindFrame(view));
        if (m_pPatientPane)
            m_pPatientPane->SaveImageView(view);
        if (const CPatientProcess* progress = view->GetProgress())
            DeleteProgressSuperimposition(progress);
        saved = true;
    }
    // Without a kind 1 view the command ends after the image views.
    if (!layers)
        return;
    ActivateFrame(FindFrame(layers));
    // When any image view was saved, the layers' point sets are cleared and the list refreshed
    // first; the superimposition is saved in either case.
    if (saved) {
        layers->ClearLayerPointSets();
        layers->RefreshLayerList();
    }
    layers->SaveSuperimposition();
}
