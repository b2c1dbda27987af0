// The view toolbar: one small hidden window per main window that follows the active digitizing
// view and fits it to the window, which the export of the tracing alone asks for before it renders.
#pragma once

#include "core/view/IPlovitanView.h"

#include <QDialog>
#include <QPointer>

class CDrawToolBarDlg : public QDialog, public IDrawToolBar {
    Q_OBJECT

public:
    // `view` is the first view tracked; the window belongs to `parent` (the main window), so that
    // it outlives the views it follows.
    CDrawToolBarDlg(IPlovitanView* view, QWidget* parent);

    void SetCurrentView(IPlovitanView* view) override;
    // Null once the tracked view is gone.
    IPlovitanView* GetCurrentView() const override;
    void OnFitScreen() override;

private:
    QPointer<QObject> m_viewObject; // follows the view's life
    IPlovitanView* m_pView = nullptr;
};
