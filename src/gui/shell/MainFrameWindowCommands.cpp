// The main window's commands that no ribbon element carries: the toolbar customize dialog (126)
// with the user's toolbars it makes, and the windows dialog (131) at the end of the tabs'
// document list.
#include "gui/shell/MainFrame.h"

#include "core/base/CommandIds.h"
#include "core/platform/Settings.h"
#include "gui/shell/DocumentListButton.h"
#include "gui/shell/ToolbarCustomizeDlg.h"
#include "gui/shell/WindowsDlg.h"

#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QToolBar>

namespace {

QString UserToolbarName(int index) {
    return QStringLiteral("UserToolbar%1").arg(index);
}

// A toolbar button of a ribbon command: it follows the command (text on one line, where the
// ribbon breaks it in two, picture, enabled and checked state, menu) and runs it.
QAction* MirrorCommand(QAction* command, QToolBar* bar) {
    auto* button = new QAction(bar);
    button->setData(command->data());
    auto follow = [command, button] {
        button->setText(command->text());
        button->setIconText(command->text());
        button->setIcon(command->icon());
        button->setToolTip(command->text());
        button->setEnabled(command->isEnabled());
        button->setCheckable(command->isCheckable());
        button->setChecked(command->isChecked());
        button->setMenu(command->menu());
    };
    follow();
    QObject::connect(command, &QAction::changed, button, follow);
    QObject::connect(button, &QAction::triggered, command, [command] { command->trigger(); });
    return button;
}

} // namespace

void CMainFrame::CreateWindowCommands() {
    m_pCustomizeCommand = new QAction(QString::fromLatin1(kCustomizeText), this);
    // The button shows the whole text, dots included.
    m_pCustomizeCommand->setIconText(QString::fromLatin1(kCustomizeText));
    m_pCustomizeCommand->setData(ID_VIEW_CUSTOMIZE);
    m_pCustomizeCommand->setObjectName(QStringLiteral("Command%1").arg(ID_VIEW_CUSTOMIZE));
    connect(m_pCustomizeCommand, &QAction::triggered, this, &CMainFrame::OnViewCustomize);
    m_pWindowsCommand = new QAction(QString::fromLatin1(kWindowManagerText), this);
    m_pWindowsCommand->setData(ID_WINDOW_MANAGER);
    m_pWindowsCommand->setObjectName(QStringLiteral("Command%1").arg(ID_WINDOW_MANAGER));
    connect(m_pWindowsCommand, &QAction::triggered, this, &CMainFrame::OnWindowManager);
    m_pDocumentList = new CDocumentListButton(m_mdiArea, m_pWindowsCommand);
}

void CMainFrame::OnViewCustomize() {
    if (!m_pCustomizeDlg) {
        m_pCustomizeDlg = new CToolbarCustomizeDlg(this);
        m_pCustomizeDlg->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_pCustomizeDlg->show();
    m_pCustomizeDlg->raise();
    m_pCustomizeDlg->activateWindow();
}

void CMainFrame::OnWindowManager() {
    CWindowsDlg dlg(m_mdiArea, this);
    dlg.exec();
}

QToolBar* CMainFrame::FindUserToolbar(int index) const {
    return findChild<QToolBar*>(UserToolbarName(index), Qt::FindDirectChildrenOnly);
}

QToolBar* CMainFrame::OnToolbarCreateNew(const QString& name) {
    const int index = m_userToolbars.Create(name);
    if (index < 0)
        return nullptr;
    BuildUserToolbar(index);
    SaveUserToolbars();
    return FindUserToolbar(index);
}

bool CMainFrame::UserToolbarChanged(int index, bool changed) {
    if (!changed)
        return false;
    BuildUserToolbar(index);
    SaveUserToolbars();
    return true;
}

bool CMainFrame::RenameUserToolbar(int index, const QString& name) {
    return UserToolbarChanged(index, m_userToolbars.Rename(index, name));
}

bool CMainFrame::DeleteUserToolbar(int index) {
    return UserToolbarChanged(index, m_userToolbars.Remove(index));
}

bool CMainFrame::AddUserToolbarCommand(int index, int id) {
    return UserToolbarChanged(index, m_userToolbars.AddCommand(index, id));
}

bool CMainFrame::RemoveUserToolbarCommand(int index, int id) {
    return UserToolbarChanged(index, m_userToolbars.RemoveCommand(index, id));
}

void CMainFrame::LoadUserToolbars() {
    m_userToolbars.Load(*OpenProfile());
    for (const CUserToolbar& toolbar : m_userToolbars.Toolbars())
        BuildUserToolbar(toolbar.index);
}

void CMainFrame::SaveUserToolbars() const {
    m_userToolbars.Save(*OpenProfile());
}

void CMainFrame::BuildUserToolbar(int index) {
    const CUserToolbar* toolbar = m_userToolbars.Find(index);
    QToolBar* bar = FindUserToolbar(index);
    if (!toolbar) {
        if (bar) {
            removeToolBar(bar);
            delete bar;
        }
        return;
    }
    if (!bar) {
        bar = new QToolBar(this);
        // The window's stored state finds the toolbar again by this name.
        bar->setObjectName(UserToolbarName(index));
        // Menu commands have no picture; every button says what it does.
        bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        bar->setIconSize(QSize(16, 16));
        addToolBar(Qt::TopToolBarArea, bar);
        // Shown at once, not when the window's layout gets round to it, so that a state saved
        // straight after never records it hidden: nothing lets the user show it again.
        bar->show();
    }
    bar->setWindowTitle(toolbar->name);
    // The buttons and separators made for the toolbar go with it; the customize command stays.
    const QList<QAction*> old = bar->actions();
    bar->clear();
    for (QAction* action : old)
        if (action->parent() == bar)
            delete action;
    for (int id : toolbar->commands)
        if (QAction* command = FindCommand(id))
            bar->addAction(MirrorCommand(command, bar));
    if (!toolbar->commands.empty())
        bar->addSeparator();
    bar->addAction(m_pCustomizeCommand);
}
