// The main window's services for views, the patient pane and the account code: the list of open
// views and their windows, saving and closing views, the superimposition and merge windows, the
// superimposition cache of a progress and the sign-out sequence.
#include "gui/shell/MainFrame.h"

#include "core/app/PlovitanApp.h"
#include "core/app/PlovitanDoc.h"
#include "core/database/Patient.h"
#include "core/platform/FileHelpers.h"
#include "core/view/IPlovitanView.h"
#include "core/view/ImageFileFilter.h"
#include "gui/shell/ChildFrame.h"
#include "gui/shell/FrameLinks.h"
#include "gui/shell/IPatientPane.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMdiArea>

#include <algorithm>

namespace {

// Ending dialogs stops after this many, should one refuse to go.
constexpr int kMaxDialogRounds = 32;

QString SuperimpositionTitle() {
    return theApp.LangText(QStringLiteral("重叠"), QStringLiteral("Superimposition"));
}

} // namespace

IMainWindow* MainWindow() {
    return theApp.m_pMainFrame;
}

CFrameLinks& FrameLinks() {
    static CFrameLinks links;
    return links;
}

void CMainFrame::AddView(IPlovitanView* view) {
    if (view && std::find(m_viewList.begin(), m_viewList.end(), view) == m_viewList.end())
        m_viewList.push_back(view);
}

void CMainFrame::RemoveView(IPlovitanView* view) {
    m_viewList.erase(std::remove(m_viewList.begin(), m_viewList.end(), view), m_viewList.end());
    // The pane keeps only listed views bound to the open patient's progress records. A closed
    // view waits for its deletion out of the list while the records may be removed or replaced
    // (another patient, another data folder): it lets go of its record now.
    if (view)
        view->BindProgress(view->GetProgressIndex(), nullptr);
    // The position and zoom panes speak of a view; with none left they say nothing.
    if (m_viewList.empty()) {
        SetPaneText(kViewPositionPane, QString());
        SetPaneText(kViewZoomPane, QString());
    }
}

CChildFrame* CMainFrame::GetActiveFrame() const {
    // The current window stays current while another top-level window has the focus.
    return m_mdiArea ? qobject_cast<CChildFrame*>(m_mdiArea->currentSubWindow()) : nullptr;
}

IPlovitanView* CMainFrame::GetActiveView() const {
    CChildFrame* frame = GetActiveFrame();
    return frame ? frame->GetView() : nullptr;
}

CChildFrame* CMainFrame::FindFrame(const IPlovitanView* view) const {
    if (!view || !m_mdiArea)
        return nullptr;
    for (QMdiSubWindow* window : m_mdiArea->subWindowList())
        if (auto* frame = qobject_cast<CChildFrame*>(window); frame && frame->GetView() == view)
            return frame;
    return nullptr;
}

void CMainFrame::ActivateFrame(CChildFrame* frame) {
    if (frame && m_mdiArea)
        m_mdiArea->setActiveSubWindow(frame);
}

void CMainFrame::ActivateView(const IPlovitanView* view) {
    ActivateFrame(FindFrame(view));
}

QMdiSubWindow* CMainFrame::FindViewWindow(const IPlovitanView* view) const {
    return FindFrame(view);
}

void CMainFrame::HideDrawToolBar() {
    if (m_pDrawToolBar)
        m_pDrawToolBar->hide();
}

void CMainFrame::SetDrawToolBar(QWidget* toolBar) {
    if (toolBar == m_pDrawToolBar)
        return;
    delete m_pDrawToolBar;
    m_pDrawToolBar = toolBar;
}

CChildFrame* CMainFrame::CreateDocumentWindow(const QString& path) {
    auto document = std::make_unique<CPlovitanDoc>();
    // A file that is not an image leaves no window and says nothing.
    if (!(path.isEmpty() ? document->OnNewDocument() : document->OnOpenDocument(path)))
        return nullptr;
    auto* frame = new CChildFrame(std::move(document));
    if (FrameLinks().createView)
        frame->SetView(FrameLinks().createView(frame->GetDocument(), frame));
    m_mdiArea->addSubWindow(frame);
    frame->setWindowIcon(windowIcon());
    connect(frame, &QWidget::windowTitleChanged, this, &CMainFrame::UpdateTitle);
    frame->show();
    m_mdiArea->setActiveSubWindow(frame);
    UpdateCommandUI();
    return frame;
}

bool CMainFrame::OpenDocumentFile(const QString& path) {
    return CreateDocumentWindow(path) != nullptr;
}

int CMainFrame::OnSwitchAccount() {
    if (m_pUserPanel)
        m_pUserPanel->hide();
    if (!CloseAllViews()) {
        // The user kept a view's work and stays signed in: the session goes on being checked, so
        // that a sign-in of the account elsewhere is never missed.
        if (theApp.m_loginInfo.state == 3)
            theApp.StartKeepAliveTimer();
        return -1;
    }
    EndModalDialogs();
    if (m_pPatientPane)
        m_pPatientPane->RefreshTree();
    m_cephEngine.ClearDefinitions();
    m_cephEngine.InitDefinitions();
    // Signing in again sets the account, the definitions, the database and the keep-alive.
    if (FrameLinks().runSignIn)
        FrameLinks().runSignIn();
    UpdateCommandUI();
    return 0;
}

int CMainFrame::SaveView(IPlovitanView* view) {
    if (!view)
        return 0;
    if (view->GetViewKind() == 1) {
        view->SaveSuperimposition();
        return 1;
    }
    const int result = m_pPatientPane ? m_pPatientPane->SaveImageView(view) : 0;
    const auto superimposition = std::find_if(m_viewList.begin(), m_viewList.end(),
                                              [](IPlovitanView* v) { return v->GetViewKind() == 1; });
    // The superimposition's region files of this progress are a cache of its tracing.
    if (const CPatientProcess* progress = view->GetProgress())
        DeleteProgressSuperimposition(progress);
    if (superimposition != m_viewList.end()) {
        IPlovitanView* layers = *superimposition;
        ActivateFrame(FindFrame(layers));
        layers->ClearLayerPointSets();
        layers->RefreshLayerList();
    }
    return result;
}

bool CMainFrame::AskToSaveView(IPlovitanView* view) {
    CChildFrame* frame = FindFrame(view);
    return !frame || frame->AskToSave();
}

bool CMainFrame::CloseAllViews() {
    // A closing view leaves the list: walk a copy.
    const std::vector<IPlovitanView*> views = m_viewList;
    for (IPlovitanView* view : views)
        if (CChildFrame* frame = FindFrame(view); frame && !frame->OnClose())
            return false;
    return true;
}

void CMainFrame::ClosePatientViews(int progressIndex) {
    const std::vector<IPlovitanView*> views = m_viewList;
    for (IPlovitanView* view : views) {
        if (view->GetProgressIndex() != progressIndex)
            continue;
        if (CChildFrame* frame = FindFrame(view)) {
            view->SetModified(false); // its progress is going: nothing to ask
            frame->OnClose();
        }
    }
}

void CMainFrame::CloseSuperimpositionWindows() {
    const QString title = SuperimpositionTitle();
    const QString modified = title + QStringLiteral(" *");
    const std::vector<IPlovitanView*> views = m_viewList;
    for (IPlovitanView* view : views)
        if (CChildFrame* frame = FindFrame(view);
            frame && (frame->windowTitle() == title || frame->windowTitle() == modified))
            frame->OnClose();
}

void CMainFrame::OpenSuperimpositionWindow() {
    CChildFrame* frame = CreateDocumentWindow(QString());
    IPlovitanView* view = GetActiveView();
    if (!frame || !view)
        return;
    view->SetMeasureMode(1);
    view->SetEditMode(true);
    static CPatient noPatient;
    CPatient& patient = m_pPatientPane ? m_pPatientPane->GetPatient() : noPatient;
    if (!view->CreateCompareDialog(patient, this)) {
        theApp.LangMessageBox(QStringLiteral("创建重叠窗口失败！"),
                              QStringLiteral("Create superimposition window failed!"));
        return;
    }
    frame->setWindowTitle(SuperimpositionTitle());
}

void CMainFrame::DeleteProgressSuperimposition(const CPatientProcess* process) {
    if (!process || !m_pPatientPane)
        return;
    const QString superimposition = m_pPatientPane->GetPatient().GetSuperimposeDir();
    // Only ever below the patient's superimposition folder; a missing folder is no error.
    DeleteFolder(process->AppendStageFolder(superimposition), superimposition);
}

void CMainFrame::OpenMergeWindow(int mode) {
    IPlovitanView* view = GetActiveView();
    if (!view || !view->GetProgress())
        return;
    view->SetMergeMode(mode);
    if (mode == 0) {
        view->ResetMergeState();
        view->Redraw();
        return;
    }
    if (mode == 1 && view->HasHeadPhoto())
        view->ReleaseHeadPhoto();
    if (!view->HasHeadPhoto()) {
        const QString file = PickHeadPhoto(view->GetProgress()->GetProcessDir());
        if (file.isEmpty() || !view->LoadHeadPhoto(file))
            return;
    }
    if (!view->HasMergeDialog()) {
        if (!view->CreateMergeDialog(this)) {
            theApp.LangMessageBox(QStringLiteral("创建合成操作窗口失败！"),
                                  QStringLiteral("Create merge operation window failed!"));
            return;
        }
        view->Redraw();
    }
    view->BeginMerge();
}

QString CMainFrame::PickHeadPhoto(const QString& folder) {
    if (FrameLinks().pickHeadPhoto)
        return FrameLinks().pickHeadPhoto(folder);
    return QFileDialog::getOpenFileName(this, QString(), folder, ImageOpenFilter());
}

void CMainFrame::EndModalDialogs() {
    // Ending a dialog activates its owner, so nested dialogs end from the top down.
    for (int round = 0; round < kMaxDialogRounds; ++round) {
        QWidget* active = QApplication::activeModalWidget();
        if (!active)
            active = QApplication::activeWindow();
        auto* dialog = qobject_cast<QDialog*>(active);
        if (!dialog || active == this)
            return;
        dialog->reject();
        if (dialog->isVisible())
            return; // it would not go: no endless loop
    }
}
