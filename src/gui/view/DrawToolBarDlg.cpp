// The hidden view toolbar and its fit-to-window operation.
#include "gui/view/DrawToolBarDlg.h"

#include "core/app/PlovitanApp.h"

#include <QHBoxLayout>
#include <QToolButton>

// A frameless tool window owned by `parent`, so the main window deletes it; it starts hidden and
// appears only when something calls show on it.
CDrawToolBarDlg::CDrawToolBarDlg(IPlovitanView* view, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* fit = new QToolButton(this);
    fit->setText(theApp.LangText(QStringLiteral("适合屏幕"), QStringLiteral("Fit Screen")));
    connect(fit, &QToolButton::clicked, this, &CDrawToolBarDlg::OnFitScreen);
    layout->addWidget(fit);
    SetCurrentView(view);
    hide();
}

void CDrawToolBarDlg::SetCurrentView(IPlovitanView* view) {
    m_pView = view;
    // The cast lets the QPointer watch the view's destruction; a view that is not a QObject leaves
    // it null, and GetCurrentView then returns null.
    m_viewObject = dynamic_cast<QObject*>(view);
}

IPlovitanView* CDrawToolBarDlg::GetCurrentView() const {
    // m_pView alone would dangle once the view is deleted; the QPointer turns null at that moment,
    // so the check guards every later call.
    return m_viewObject ? m_pView : nullptr;
}

void CDrawToolBarDlg::OnFitScreen() {
    IPlovitanView* view = GetCurrentView();
    if (!view)
        return;
    // SetZoom only stores the fit scale; ApplyZoomScale then brings scroll size, tracings and
    // repaint in line with it.
    view->SetZoom(view->GetDocumentFitScale());
    view->ApplyZoomScale();
}
