// The main window's ribbon, built from the ribbon definition, and its commands: handlers, update
// handlers and the enabling rule.
#include "gui/shell/MainFrame.h"

#include "gui/shell/BackupSettingOption.h"

#include "core/app/PlovitanApp.h"
#include "core/app/RibbonDefinition.h"
#include "core/base/CommandIds.h"
#include "gui/widgets/RibbonBar.h"
#include "gui/widgets/RibbonPanel.h"
#include "gui/widgets/RibbonSlider.h"

#include <QAction>
#include <QImage>
#include <QMenu>

namespace {

// The large image of an element: a square of the category's strip.
QIcon StripIcon(const QImage& strip, int index) {
    // Element images are squares of kRibbonLargeImageSize side by side, so index i covers x from
    // i*size to (i+1)*size; a null strip, a negative index or a square running past the strip's
    // right edge gives an empty icon.
    const int size = kRibbonLargeImageSize;
    if (strip.isNull() || index < 0 || (index + 1) * size > strip.width())
        return QIcon();
    return QIcon(QPixmap::fromImage(strip.copy(index * size, 0, size, size)));
}

} // namespace

QAction* CMainFrame::MakeCommand(int id, const QString& text) {
    // An id the ribbon already knows returns its existing action, so an id used in several places
    // shares one QAction and one enabled and checked state; the text passed for later uses is
    // ignored.
    if (QAction* known = m_wndRibbonBar->FindByID(id))
        return known;
    auto* command = new QAction(text, this);
    command->setData(id);
    command->setObjectName(QStringLiteral("Command%1").arg(id));
    // New commands start disabled; UpdateCommandUI enables them once a handler exists.
    command->setEnabled(false);
    // Every trigger goes through OnCommand, which refreshes the state of all commands after the
    // handler runs.
    connect(command, &QAction::triggered, this, [this, id] { OnCommand(id); });
    // Registering with the ribbon is what lets FindByID and GetCommands, and so UpdateCommandUI,
    // see this action.
    m_wndRibbonBar->AddCommand(command);
    return command;
}

void CMainFrame::BuildRibbon() {
    const CRibbonDefinition& ribbon = RibbonDefinition();
    // Menu items are made through MakeCommand too, so they follow the same enabling rule as panel
    // elements.
    auto addMenu = [this](QAction* owner, const std::vector<CRibbonMenuItemDef>& items) {
        auto* menu = new QMenu(this);
        for (const CRibbonMenuItemDef& item : items)
            menu->addAction(MakeCommand(item.id, QString::fromUtf8(item.text)));
        owner->setMenu(menu);
    };

    // The application menu is kept with its commands although the button never opens it.
    auto* applicationMenu = new QMenu(this);
    for (const CRibbonMenuItemDef& item : ribbon.applicationMenu)
        applicationMenu->addAction(MakeCommand(item.id, QString::fromUtf8(item.text)));
    applicationMenu->addSection(QString::fromUtf8(ribbon.recentFilesText));

    for (const CRibbonCategoryDef& category : ribbon.categories) {
        // The index returned here is the one the category's panels are added under.
        const int index = m_wndRibbonBar->AddCategory(QString::fromUtf8(category.name));
        QImage strip;
        // If the strip stays null, StripIcon gives every large button of this category an empty
        // icon.
        theApp.LoadResourceImage(category.imageStrip, QStringLiteral("PNG"), strip);
        for (const CRibbonPanelDef& panelDef : category.panels) {
            CRibbonPanel* panel = m_wndRibbonBar->AddPanel(index, QString::fromUtf8(panelDef.name));
            for (const CRibbonElementDef& element : panelDef.elements) {
                // Separators carry no command and are handled before MakeCommand, so they create
                // no action.
                if (element.kind == CRibbonElementKind::Separator) {
                    panel->AddSeparator();
                    continue;
                }
                QAction* command = MakeCommand(element.id, QString::fromUtf8(element.text));
                switch (element.kind) {
                case CRibbonElementKind::LargeButton:
                    command->setIcon(StripIcon(strip, element.image));
                    if (!element.menu.empty())
                        addMenu(command, element.menu);
                    panel->AddLargeButton(command);
                    break;
                case CRibbonElementKind::Label:
                    panel->AddLabel(command, QString::fromUtf8(element.text));
                    break;
                case CRibbonElementKind::CheckBox:
                    panel->AddCheckBox(command);
                    break;
                case CRibbonElementKind::Slider: {
                    // Width, range and starting position all come from the element's definition.
                    CRibbonSlider* slider = panel->AddSlider(command, element.sliderWidth);
                    slider->SetRange(element.sliderMin, element.sliderMax);
                    slider->SetPos(element.sliderPos);
                    break;
                }
                // Unreachable because separators continue above; the case only completes the
                // switch over the element kinds.
                case CRibbonElementKind::Separator:
                    break;
                }
            }
        }
    }
    m_wndRibbonBar->SetActiveCategory(0);
    m_wndRibbonBar->RecalcLayout();

    // The Login text is replaced once the account is known (SetLoginButtonText).
    m_wndRibbonBar->AddTabElement(
        MakeCommand(ribbon.loginButton.id, QString::fromUtf8(ribbon.loginButton.text)));
    // The style action is not made through MakeCommand, so it has no id in the ribbon and
    // UpdateCommandUI never changes it; only its menu items are commands.
    auto* style = new QAction(QString::fromUtf8(ribbon.styleMenuText), this);
    addMenu(style, ribbon.styleMenu);
    m_wndRibbonBar->AddTabElement(style);

    // Every look item shares one update handler, which tells the items apart by cmdUI.id.
    for (const CRibbonMenuItemDef& item : ribbon.styleMenu)
        SetCommandHandler(
            item.id, [this, id = item.id] { OnApplicationLook(id); },
            [this](CCmdUI& cmdUI) { OnUpdateApplicationLook(cmdUI); });

    // Commands whose dialogs exist; the others get their handlers with the parts they drive.
    SetCommandHandler(ID_BUTTON_SYS_BACKUP_SET, [this] {
        // Modal: the handler returns only when the dialog closes, and OnCommand then refreshes the
        // commands.
        CBackupSettingOption dlg(this);
        dlg.exec();
    });
    SetCommandHandler(ID_BUTTON_SYS_ABOUT, [] { theApp.OnAppAbout(); });
    // Each of these calls SetCommandHandler, and because the ribbon now exists each registration
    // also re-runs UpdateCommandUI.
    RegisterDigitizeCommands();
    RegisterReportCommands();
    RegisterEditCommands();
    RegisterSystemCommands();
    RegisterViewCommands();
}

void CMainFrame::SetCommandHandler(int id, CommandHandler handler, UpdateHandler update) {
    // A later registration for the same id replaces the earlier one; an empty handler leaves the
    // command disabled.
    m_commands[id] = CCommand{std::move(handler), std::move(update)};
    // Before the ribbon exists the handler is only stored; the state is applied by the first
    // update after the ribbon is built.
    if (m_wndRibbonBar)
        UpdateCommandUI();
}

void CMainFrame::OnCommand(int id) {
    const auto found = m_commands.find(id);
    // An unknown id or an empty handler does nothing, yet the refresh below still runs.
    if (found != m_commands.end() && found->second.handler)
        found->second.handler();
    UpdateCommandUI();
}

bool CMainFrame::HasCommandHandler(int id) const {
    const auto found = m_commands.find(id);
    return found != m_commands.end() && found->second.handler;
}

QAction* CMainFrame::FindCommand(int id) const {
    // Null before the ribbon is created.
    return m_wndRibbonBar ? m_wndRibbonBar->FindByID(id) : nullptr;
}

void CMainFrame::UpdateCommandUI() {
    if (!m_wndRibbonBar)
        return;
    // Only login state 3 counts as signed in.
    const bool signedIn = theApp.m_loginInfo.state == 3;
    for (QAction* command : m_wndRibbonBar->GetCommands()) {
        // The id is the data MakeCommand stored; an action without that data reads as 0.
        const int id = command->data().toInt();
        const auto found = m_commands.find(id);
        CCmdUI cmdUI;
        cmdUI.id = id;
        // A command without a handler stays disabled, as the ribbon shows a command nobody serves.
        cmdUI.enabled = found != m_commands.end() && found->second.handler;
        // The update handler runs only for commands that have a handler, and may disable the
        // command or set its check.
        if (cmdUI.enabled && found->second.update)
            found->second.update(cmdUI);
        // Applied after the update handler, so no update handler can enable a sign-in command
        // while nobody is signed in.
        if (CommandNeedsSignIn(id) && !signedIn)
            cmdUI.enabled = false;
        // Comparing first leaves the action untouched when its state already matches.
        if (command->isEnabled() != cmdUI.enabled)
            command->setEnabled(cmdUI.enabled);
        // Only commands whose update handler set a check become checkable; once checkable they
        // stay so.
        if (cmdUI.checkSet) {
            command->setCheckable(true);
            if (command->isChecked() != cmdUI.checked)
                command->setChecked(cmdUI.checked);
        }
    }
}
