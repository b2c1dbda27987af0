// The main window's result commands: "Report" on the active view's tracing and "Result
// Comparision" over every progress of the open patient, both saving modified views first; and the
// editors of what results are measured with, "Customize" (methods) and "Parameter" (norms).
#include "gui/shell/MainFrame.h"

#include "core/app/PlovitanApp.h"
#include "core/base/CommandIds.h"
#include "core/database/Patient.h"
#include "core/database/PatientProcess.h"
#include "core/engine/DigitalDrawSetting.h"
#include "core/platform/FileHelpers.h"
#include "core/view/IPlovitanView.h"
#include "gui/report/SampleDataDlg.h"
#include "gui/report/SettingCephMethodDlg.h"
#include "gui/shell/ChildFrame.h"
#include "gui/shell/FrameLinks.h"
#include "gui/shell/IPatientPane.h"

#include <QApplication>

#include <algorithm>

namespace {

// The save notice before a result command: an OK box, then the view is saved.
void AskToSave(const QString& frameTitle) {
    theApp.LangMessageBoxStr(QString::fromUtf8("请保存窗口'%s'的数据？"),
                             QStringLiteral("Please save window '%s' data?"), frameTitle);
}

} // namespace

// Each result command gets a handler and, except the two system dialogs, an enable rule over the
// active view or the open patient; those two dialogs are registered without an enable rule.
void CMainFrame::RegisterReportCommands() {
    SetCommandHandler(
        ID_BUTTON_PATIENT_DIGITAL_REPORT, [this] { OnDigitalReport(); },
        [this](CCmdUI& cmdUI) { cmdUI.Enable(ActiveDigitizingView() != nullptr); });
    SetCommandHandler(
        ID_BUTTON_PATIENT_DIGITAL_RESULT_CMP, [this] { OnDigitalResultCmp(); },
        [this](CCmdUI& cmdUI) {
            // The pane is checked first, so a missing pane is never dereferenced; a patient with
            // no progress leaves the comparison disabled.
            cmdUI.Enable(m_pPatientPane && m_pPatientPane->HasOpenPatient() &&
                         !m_pPatientPane->GetPatient().Processes.empty());
        });
    SetCommandHandler(
        ID_BUTTON_PATIENT_DIGITAL_COMPARE, [this] { OnDigitalCompare(); },
        [this](CCmdUI& cmdUI) {
            // One superimposition window at a time.
            cmdUI.Enable(m_pPatientPane && m_pPatientPane->HasOpenPatient() &&
                         !m_pPatientPane->GetPatient().Processes.empty() &&
                         std::none_of(m_viewList.begin(), m_viewList.end(),
                                      [](const IPlovitanView* v) { return v->GetViewKind() == 1; }));
        });
    SetCommandHandler(ID_BUTTON_SYSTEM_CUSTOM_METHOD, [] { RunCephMethodDialog(); });
    SetCommandHandler(ID_BUTTON_SYSTEM_UPDATE_SAMPLE, [] { RunSampleDataDialog(); });
}

void CMainFrame::OnDigitalCompare() {
    if (!m_pPatientPane || m_pPatientPane->GetPatient().Processes.empty())
        return;
    // Saving comes before the folder check, so open views are saved even when the window then
    // fails to open.
    OnSaveAll();
    // A patient folder that cannot be made ends the command before any window is created.
    if (!CreateFolderIfMissing(m_pPatientPane->GetPatient().GetPatientDir())) {
        theApp.LangMessageBox(QStringLiteral("病人文件夹不能为空！"),
                              QStringLiteral("The patient folder can't be null!"));
        return;
    }
    // The wait cursor is restored however OpenSuperimpositionWindow ends, because on failure it
    // only shows its own message and returns.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    OpenSuperimpositionWindow();
    QApplication::restoreOverrideCursor();
}

void CMainFrame::OnDigitalReport() {
    if (m_viewList.empty()) {
        theApp.LangMessageBox(QStringLiteral("请先打开病人图像！"),
                              QStringLiteral("Please open patient image firstly!"));
        return;
    }
    IPlovitanView* view = GetActiveView();
    // Kind 1 is the superimposition view, which has no tracing to report on, so the command just
    // returns.
    if (!view || view->GetViewKind() == 1)
        return;
    // An edit in progress blocks the report before anything is saved.
    if (view->IsEditMode()) {
        theApp.LangMessageBox(QString::fromUtf8("请先完成编辑操作！"),
                              QStringLiteral("Please finish edit operation!"));
        return;
    }
    if (view->IsModified()) {
        CChildFrame* frame = FindFrame(view);
        // The notice has only OK, so the save below follows whatever the user does; with no frame
        // found, the title is empty.
        AskToSave(frame ? frame->DocumentTitle() : QString());
        SaveView(view);
    }
    // A view whose progress record was released by RemoveView has nothing to measure.
    if (!view->GetProgress())
        return;
    std::list<CurvedObjectInfo*>* tracings = view->GetPointSets();
    if (!tracings)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A nonzero result means the method results could not be prepared; the cursor is restored
    // first, then the report stops without changing the display.
    const int prepared =
        CPatientProcess::PrepareMethodResults(m_cephEngine, *tracings, view->GetDigitalSetting());
    QApplication::restoreOverrideCursor();
    if (prepared != 0)
        return;
    // The measurements are switched on and redrawn before the result dialog, which receives this
    // view, is shown.
    view->SetMeasureDisplay(1);
    view->Redraw();
    // The result dialog is an optional hook; with none set, the report ends at the redraw.
    if (FrameLinks().runResultDialog)
        FrameLinks().runResultDialog(view);
}

void CMainFrame::OnDigitalResultCmp() {
    // A copy is walked so the loop does not depend on m_viewList staying the same while frames are
    // activated and saved.
    const std::vector<IPlovitanView*> views = m_viewList;
    for (IPlovitanView* view : views) {
        if (!view->IsModified())
            continue;
        CChildFrame* frame = FindFrame(view);
        AskToSave(frame ? frame->DocumentTitle() : QString());
        // Each modified view's window is brought forward before its save, so the user sees which
        // window the notice was about.
        ActivateFrame(frame);
        SaveView(view);
    }
    // The dialog reads and computes every progress under a wait cursor.
    if (FrameLinks().runResultDialog)
        FrameLinks().runResultDialog(nullptr);
}
