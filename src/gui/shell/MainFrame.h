// The main window: an MDI frame with the ribbon, tabbed document windows, a status bar of six
// panes and the docking patient pane. It owns the list of open views and the floating windows
// made for them, runs the ribbon's commands and offers the services that views, the patient pane
// and the account code use (saving and closing views, superimposition and merge windows, sign-out).
#pragma once

#include "core/app/AppWindow.h"
#include "core/app/UserToolbars.h"
#include "core/engine/CephEngine.h"
#include "gui/shell/CmdUI.h"
#include "gui/shell/IMainWindow.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <map>
#include <vector>

class CChildFrame;
class CDocumentListButton;
class CMyRibbonApplicationButton;
class CMyRibbonBar;
class CPatientProcess;
class CRibbonSlider;
class CToolbarCustomizeDlg;
class IPatientPane;
class IPlovitanView;
class QAction;
class QDockWidget;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QStatusBar;
class QTimer;
class QToolBar;

// The quick user manual, beside the program file.
QString HelpManualPath();

class CMainFrame : public QMainWindow, public IAppWindow, public IMainWindow {
    Q_OBJECT

public:
    CMainFrame();
    ~CMainFrame() override;

    // Builds the window's contents; false (after any message of its own) when a part is missing.
    bool LoadFrame();
    bool CreateDockingWindows();
    void SetDockingWindowIcons(bool hiColor);

    // The look (visual style) of the application: 205 to 219, stored in the profile.
    void OnApplicationLook(int id);
    void OnUpdateApplicationLook(CCmdUI& cmdUI) const;
    int GetAppLook() const { return m_nAppLook; }

    void SetLoginButtonText(const QString& text) override;
    void SwitchAccount() override;
    bool OpenDocumentFile(const QString& path) override;

    // Commands. A ribbon command is enabled only with a handler, only when its update handler
    // (if any) enables it, and, for most commands, only while a user is signed in.
    void SetCommandHandler(int id, CommandHandler handler, UpdateHandler update = {}) override;
    void OnCommand(int id);
    void UpdateCommandUI();
    QAction* FindCommand(int id) const;
    bool HasCommandHandler(int id) const;

    // "Ceph": digitizing on the active view (Digitize Setup, then the landmark window).
    void RegisterDigitizeCommands();
    // "Report" and "Result Comparision": the measurement result dialog on the active view or on
    // every progress of the open patient.
    void RegisterReportCommands();
    // Save, Save.All and the editing state of the active view (Edit, Add Point, display filters,
    // Reference Axis, Drag).
    void RegisterEditCommands();
    void OnSaveAll();
    // Help, Update, Login, Option, Restore and the About alias.
    void RegisterSystemCommands();
    // After the Option dialog took another data folder (its views were closed before): the pane's
    // patient closes and the engine's measurement database follows the new folder.
    void OnDataFolderChanged();
    void OnHelp();
    // Login: signed out the sign-in dialog; signed in the account panel, made once, under the element.
    void OnUserLogin();
    QRect LoginButtonRect() const;
    void OnDigitalReport();
    void OnDigitalResultCmp();
    // "Superimpose": saves every view, then opens the superimposition window.
    void OnDigitalCompare();
    void OnDigitalDlgStart();
    void OnUpdateDigitalDlgStart(CCmdUI& cmdUI) const;

    // Command 126: the toolbar customize dialog, modeless, one at a time.
    void OnViewCustomize();
    // Command 131: the windows dialog, modal.
    void OnWindowManager();

    // The user's toolbars (indexes 0 to 9), kept in the profile at every change. Each is a
    // toolbar of the window whose last button is command 126.
    const CUserToolbars& UserToolbars() const { return m_userToolbars; }
    QToolBar* FindUserToolbar(int index) const;
    // A new, empty user toolbar; null when there are ten already.
    QToolBar* OnToolbarCreateNew(const QString& name);
    bool RenameUserToolbar(int index, const QString& name);
    bool DeleteUserToolbar(int index);
    bool AddUserToolbarCommand(int index, int id);
    bool RemoveUserToolbarCommand(int index, int id);

    // FALSE when the menu must not show: nobody signed in, or nothing left in it.
    bool OnShowPopupMenu(QMenu* menu) const override;

    // The open views, in the order they were made.
    void AddView(IPlovitanView* view) override;
    void RemoveView(IPlovitanView* view) override;
    IPlovitanView* GetActiveView() const override;
    // The active view when it is an image view being digitized (kind 0), else null.
    IPlovitanView* ActiveDigitizingView() const;
    // Puts the brightness and contrast sliders back to their defaults and gives the view their values.
    void ResetAdjustSliders(IPlovitanView& view);
    CChildFrame* GetActiveFrame() const;
    CChildFrame* FindFrame(const IPlovitanView* view) const;
    void ActivateFrame(CChildFrame* frame);
    void ActivateView(const IPlovitanView* view) override;
    QMdiSubWindow* FindViewWindow(const IPlovitanView* view) const override;
    // A new document window for the image (an empty path: no image); null when it does not load.
    CChildFrame* CreateDocumentWindow(const QString& path);

    // Services for views, the patient pane and the account code. OnClose closes the window: all
    // views (each modified one asks), the keep-alive stops, the program ends; a view kept open
    // keeps the window and the program. OnSwitchAccount does nothing (-1) while a view stays open.
    void OnClose() override;
    int OnSwitchAccount();
    int SaveView(IPlovitanView* view) override;
    bool AskToSaveView(IPlovitanView* view) override;
    bool CloseAllViews() override;
    void ClosePatientViews(int progressIndex) override;
    void CloseSuperimpositionWindows() override;
    void OpenSuperimpositionWindow();
    void DeleteProgressSuperimposition(const CPatientProcess* process) override;
    void OpenMergeWindow(int mode);
    void EndModalDialogs();

    // The patient database of the current user data folder, which the views' point commands open.
    QString GetPatientDbPath() const;

    // Status bar panes 0 to 5; pane 0 shows the idle text.
    void SetPaneText(int pane, const QString& text) override;
    QString GetPaneText(int pane) const;

    QWidget* Window() override { return this; }
    CCephEngine& Engine() override { return m_cephEngine; }
    IPatientPane* PatientPane() const override { return m_pPatientPane; }
    const std::vector<IPlovitanView*>& Views() const override { return m_viewList; }
    void HideDrawToolBar() override;
    QWidget* DrawToolBar() const override { return m_pDrawToolBar; }
    void SetDrawToolBar(QWidget* toolBar) override;

    CMyRibbonBar* m_wndRibbonBar = nullptr;
    CMyRibbonApplicationButton* m_MainButton = nullptr;
    QStatusBar* m_wndStatusBar = nullptr;
    std::vector<IPlovitanView*> m_viewList;
    QDockWidget* m_wndPatientView = nullptr;
    IPatientPane* m_pPatientPane = nullptr; // the dock's content; null without a patient pane
    QWidget* m_pDrawToolBar = nullptr;      // owned: made by the first view, implements IDrawToolBar
    QWidget* m_pUserPanel = nullptr;        // owned: made by the Login command
    QAction* m_pLoginButton = nullptr;
    // The one analysis engine, alive as long as this window; its measurement database is the one
    // of the data folder when the window was made.
    CCephEngine m_cephEngine;
    CRibbonSlider* m_pBrightnessSlider = nullptr;
    CRibbonSlider* m_pContrastSlider = nullptr;
    QMdiArea* m_mdiArea = nullptr;
    // Commands no ribbon element carries: 126 on the user toolbars, 131 in the document list.
    QAction* m_pCustomizeCommand = nullptr;
    QAction* m_pWindowsCommand = nullptr;
    CDocumentListButton* m_pDocumentList = nullptr; // at the right end of the document tabs
    QPointer<CToolbarCustomizeDlg> m_pCustomizeDlg;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    QMenu* createPopupMenu() override;

private:
    struct CCommand {
        CommandHandler handler;
        UpdateHandler update;
    };

    bool OnCreate();
    void BuildRibbon();
    // Zoom, rotation and image adjustment of the active view.
    void RegisterViewCommands();
    // Commands 126 and 131 and the document list of the tabs.
    void CreateWindowCommands();
    void LoadUserToolbars();
    void SaveUserToolbars() const;
    // Puts the toolbar's buttons as the set says: its commands, then the customize button.
    void BuildUserToolbar(int index);
    // After a change of the set: false when nothing changed, else the toolbar rebuilt and stored.
    bool UserToolbarChanged(int index, bool changed);
    QAction* MakeCommand(int id, const QString& text);
    void UpdateTitle();
    void OnChildActivated(QMdiSubWindow* window);
    QString PickHeadPhoto(const QString& folder);

    std::map<int, CCommand> m_commands;
    CUserToolbars m_userToolbars;
    QList<QLabel*> m_statusPanes;
    QTimer* m_updateTimer = nullptr;
    int m_nAppLook = 0;
    int m_nOfficeLook = 0; // the last "Office 2007" look, kept by looks without colours of their own
};
