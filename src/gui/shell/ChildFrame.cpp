// The document window: the save question on close (whose Cancel calls the close off) and the
// hand-over of the floating windows and sliders on activation.
#include "gui/shell/ChildFrame.h"

#include "core/app/PlovitanApp.h"
#include "core/app/PlovitanDoc.h"
#include "core/platform/Messages.h"
#include "core/view/IPlovitanView.h"
#include "core/view/ViewGeometry.h"
#include "gui/shell/MainFrame.h"
#include "gui/widgets/RibbonSlider.h"

#include <QCloseEvent>

#include <algorithm>

CChildFrame::CChildFrame(std::unique_ptr<CPlovitanDoc> document, QWidget* parent)
    : QMdiSubWindow(parent), m_document(std::move(document)) {
    setAttribute(Qt::WA_DeleteOnClose);
}

CChildFrame::~CChildFrame() {
    // The view goes before the document it shows.
    if (QWidget* view = widget()) {
        if (theApp.m_pMainFrame)
            theApp.m_pMainFrame->RemoveView(GetView());
        setWidget(nullptr);
        delete view;
    }
}

void CChildFrame::SetView(QWidget* view) {
    setWidget(view);
}

IPlovitanView* CChildFrame::GetView() const {
    return dynamic_cast<IPlovitanView*>(widget());
}

bool CChildFrame::OnClose() {
    return close();
}

bool CChildFrame::AskToSave() {
    IPlovitanView* view = GetView();
    if (!view || !view->IsModified())
        return true;
    const CYesNoCancel answer =
        theApp.LangAskYesNoCancelStr(QStringLiteral("是否保存窗口'%s'的数据？"),
                                     QStringLiteral("Save window '%s' data?"), DocumentTitle());
    if (answer == CYesNoCancel::No)
        return true;
    if (answer == CYesNoCancel::Cancel)
        return false;
    CMainFrame* main = theApp.m_pMainFrame;
    // A save that did not happen (its dialog cancelled, a refused path, a failed write) keeps the
    // window and its work; a refusal or a failure has been shown already.
    return (main && main->SaveView(view) == 1) || !view->IsModified();
}

QString CChildFrame::DocumentTitle() const {
    return CutModifiedMark(windowTitle());
}

void CChildFrame::closeEvent(QCloseEvent* event) {
    if (!AskToSave()) {
        event->ignore();
        return;
    }
    CMainFrame* main = theApp.m_pMainFrame;
    IPlovitanView* view = GetView();
    QMdiSubWindow::closeEvent(event);
    if (!event->isAccepted() || !main)
        return;
    const auto& views = main->m_viewList;
    const bool last = views.size() == 1 && std::find(views.begin(), views.end(), view) != views.end();
    if (last && main->m_pDrawToolBar)
        main->m_pDrawToolBar->hide();
    // Its tool windows leave the screen with it: the view that deletes them goes only when its
    // events are done, which a closing command's own dialogs (an import) can put off a long time.
    if (view)
        view->ShowToolWindows(false);
    // Out of the list at once: the window itself goes when its events are done.
    main->RemoveView(view);
}

void CChildFrame::OnChildActivate() {
    CMainFrame* main = theApp.m_pMainFrame;
    if (!main)
        return;
    for (IPlovitanView* view : main->m_viewList)
        view->ShowToolWindows(false);
    IPlovitanView* view = main->GetActiveView();
    if (!view)
        return;
    view->ShowToolWindows(true);
    if (view->GetViewKind() == 1) {
        // The superimposition view has no image to adjust.
        main->ResetAdjustSliders(*view);
        if (main->m_pDrawToolBar)
            main->m_pDrawToolBar->hide();
    } else {
        if (main->m_pDrawToolBar)
            main->m_pDrawToolBar->hide();
        if (main->m_pBrightnessSlider)
            main->m_pBrightnessSlider->SetPos(view->GetBrightness());
        if (main->m_pContrastSlider)
            main->m_pContrastSlider->SetPos(view->GetContrast());
    }
    if (auto* toolBar = dynamic_cast<IDrawToolBar*>(main->m_pDrawToolBar))
        toolBar->SetCurrentView(view);
}
