// What the windows built apart from the main window (views, the patient pane, their dialogs, the
// sign-in link) need of it. The main window implements it; MainWindow() is the program's one, null
// before it is made and after it is gone.
#pragma once

#include "gui/shell/CmdUI.h"

#include <QString>

#include <functional>
#include <vector>

class CCephEngine;
class CPatientProcess;
class IPatientPane;
class IPlovitanView;
class QMdiSubWindow;
class QMenu;
class QWidget;

// The status bar panes a digitizing view writes: the cursor position and the zoom.
inline constexpr int kViewPositionPane = 2;
inline constexpr int kViewZoomPane = 3;

class IMainWindow {
public:
    virtual ~IMainWindow() = default;

    // The window itself, as the parent and anchor of dialogs and tool windows.
    virtual QWidget* Window() = 0;
    // The one analysis engine of the program.
    virtual CCephEngine& Engine() = 0;
    // The patient pane in the dock; null without one.
    virtual IPatientPane* PatientPane() const = 0;

    // The open views, in the order they were made. A view adds itself when made and removes
    // itself when destroyed; its window removes it at once when it closes. A view out of the list
    // is bound to no progress record.
    virtual const std::vector<IPlovitanView*>& Views() const = 0;
    virtual void AddView(IPlovitanView* view) = 0;
    virtual void RemoveView(IPlovitanView* view) = 0;
    virtual IPlovitanView* GetActiveView() const = 0;
    virtual void ActivateView(const IPlovitanView* view) = 0;
    // The document window that holds a view (its caption); null when it has none.
    virtual QMdiSubWindow* FindViewWindow(const IPlovitanView* view) const = 0;
    virtual void HideDrawToolBar() = 0;
    // The floating view toolbar (implements IDrawToolBar), null until the first view made it; the
    // main window owns what it is given.
    virtual QWidget* DrawToolBar() const = 0;
    virtual void SetDrawToolBar(QWidget* toolBar) = 0;

    // Saves a view: 1 saved, 0 nothing saved, -1 failure.
    virtual int SaveView(IPlovitanView* view) = 0;
    // Asks to save a modified view as closing it does: true when the caller may go on (saved, not
    // modified, or the user chose No); false on Cancel or when the save did not happen.
    virtual bool AskToSaveView(IPlovitanView* view) = 0;
    // Closes every view, each modified one asking to save. False, with the rest left open, as soon
    // as one stays open (the user cancelled, or its save did not happen).
    virtual bool CloseAllViews() = 0;
    virtual void ClosePatientViews(int progressIndex) = 0;
    virtual void CloseSuperimpositionWindows() = 0;
    virtual void DeleteProgressSuperimposition(const CPatientProcess* process) = 0;
    // Closes the window and so ends the program.
    virtual void OnClose() = 0;

    // A ribbon command's handler and update rule.
    using CommandHandler = std::function<void()>;
    using UpdateHandler = std::function<void(CCmdUI&)>;
    virtual void SetCommandHandler(int id, CommandHandler handler, UpdateHandler update = {}) = 0;
    // FALSE when the menu must not show: nobody signed in, or nothing left in it.
    virtual bool OnShowPopupMenu(QMenu* menu) const = 0;
    // Status bar panes 0 to 5 (a view writes kViewPositionPane and kViewZoomPane).
    virtual void SetPaneText(int pane, const QString& text) = 0;
};

IMainWindow* MainWindow();
