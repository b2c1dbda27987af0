// The main window's "Ceph" command: "Digitize Setup" on the active view, then the view's tracing
// and its landmark window, and the view put into edit mode.
#include "gui/shell/MainFrame.h"

#include "core/app/PlovitanApp.h"
#include "core/base/CommandIds.h"
#include "core/database/PatientProcess.h"
#include "core/platform/Format.h"
#include "core/view/IPlovitanView.h"
#include "core/view/ViewGeometry.h"
#include "gui/shell/ChildFrame.h"

void CMainFrame::RegisterDigitizeCommands() {
    SetCommandHandler(
        ID_BUTTON_PATIENT_DIGITAL_DLG_START, [this] { OnDigitalDlgStart(); },
        [this](CCmdUI& cmdUI) { OnUpdateDigitalDlgStart(cmdUI); });
}

void CMainFrame::OnDigitalDlgStart() {
    // The message appears only when no view is open at all; an active view that cannot be
    // digitized ends the command silently.
    if (m_viewList.empty()) {
        theApp.LangMessageBox(QStringLiteral("请先打开病人图像！"),
                              QStringLiteral("Please open patient image firstly!"));
        return;
    }
    IPlovitanView* view = GetActiveView();
    // Kind 1 views are skipped, and so is a view that already has its operation window, which
    // keeps a second press from making a second window.
    if (!view || view->GetViewKind() == 1 || view->HasOperationWindow())
        return;
    // Each step ends the command when it fails; CreatePointSet signals success with 0.
    if (!view->RunDigitizeSetup())
        return;
    if (view->CreatePointSet() != 0)
        return;
    if (!view->CreateOperationWindow(this)) {
        theApp.LangMessageBox(QStringLiteral("创建编辑测量窗口失败！"),
                              QStringLiteral("Create edit measurement window failed!"));
        return;
    }
    const QString method = view->GetMethodName();
    // The method type is set from the engine even when the method name is empty; only the title
    // depends on it.
    view->SetMethodType(m_cephEngine.GetMethodType(method));
    if (!method.isEmpty()) {
        QString title;
        if (const CPatientProcess* progress = view->GetProgress())
            title = FormatText(QStringLiteral("%s-%s-(%s)"),
                               {progress->ProcessName, progress->ImagePath, method});
        else
            title = FormatText(QStringLiteral("Zevra-(%s)"), {method});
        if (view->IsModified())
            title = MarkModifiedCaption(title);
        if (CChildFrame* frame = FindFrame(view))
            frame->setWindowTitle(title);
    }
    // Digitizing begins only after the window, the method and the title are in place.
    view->BeginDigitizing();
}

void CMainFrame::OnUpdateDigitalDlgStart(CCmdUI& cmdUI) const {
    // Enabled only when the active view is a kind 0 view.
    cmdUI.Enable(ActiveDigitizingView() != nullptr);
}
