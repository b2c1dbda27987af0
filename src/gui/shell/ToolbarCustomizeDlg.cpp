// The toolbar customize dialog: lists of toolbars, ribbon commands and the chosen toolbar's
// buttons; the main window does the changes.
#include "gui/shell/ToolbarCustomizeDlg.h"

#include "core/app/UserToolbars.h"
#include "gui/shell/MainFrame.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// A command the frame cannot find is still listed, with no icon and its number as its text. Either
// way the number is stored in the item, and ChosenIds reads it back from there.
QListWidgetItem* CommandItem(const QAction* command, int id, QListWidget* list) {
    auto* item = new QListWidgetItem(command ? command->icon() : QIcon(),
                                     command ? command->text() : QString::number(id), list);
    item->setData(Qt::UserRole, id);
    return item;
}

// Collects the numbers in the list's row order, not in the order the user selected the rows, so
// added commands keep the list's order.
QList<int> ChosenIds(const QListWidget* list) {
    QList<int> ids;
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->isSelected())
            ids << list->item(row)->data(Qt::UserRole).toInt();
    return ids;
}

} // namespace

// Parented to the main window and left modeless, so the user can keep working in the program while
// the dialog stays open.
CToolbarCustomizeDlg::CToolbarCustomizeDlg(CMainFrame* frame) : QDialog(frame), m_frame(frame) {
    setWindowTitle(QStringLiteral("Customize"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(false);

    m_toolbarList = new QListWidget(this);
    m_toolbarList->setObjectName(QStringLiteral("ToolbarList"));
    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setObjectName(QStringLiteral("ToolbarName"));
    // Caps the toolbar name at 64 characters, for New and for Rename alike.
    m_nameEdit->setMaxLength(64);
    m_new = new QPushButton(QStringLiteral("&New"), this);
    m_new->setObjectName(QStringLiteral("NewToolbar"));
    m_rename = new QPushButton(QStringLiteral("&Rename"), this);
    m_rename->setObjectName(QStringLiteral("RenameToolbar"));
    m_delete = new QPushButton(QStringLiteral("&Delete"), this);
    m_delete->setObjectName(QStringLiteral("DeleteToolbar"));

    m_commandList = new QListWidget(this);
    m_commandList->setObjectName(QStringLiteral("CommandList"));
    m_commandList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The left list holds every command that can go on a toolbar, in the order ToolbarCommandIds
    // returns them.
    for (int id : ToolbarCommandIds())
        CommandItem(m_frame->FindCommand(id), id, m_commandList);
    m_buttonList = new QListWidget(this);
    m_buttonList->setObjectName(QStringLiteral("ButtonList"));
    m_buttonList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Both command lists as wide as the longest command name, so that no name is cut.
    for (QListWidget* list : {m_commandList, m_buttonList}) {
        list->setIconSize(QSize(16, 16));
        // The button list is still empty at this point, so the command list's widest entry sizes
        // both lists. For example, a column hint of 200, frames of 1, a scroll bar of 16 and the
        // margin of 8 give 200 + 2 + 16 + 8 = 226 pixels.
        list->setMinimumWidth(m_commandList->sizeHintForColumn(0) + 2 * list->frameWidth() +
                              list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8);
    }
    m_add = new QPushButton(QStringLiteral("&Add >>"), this);
    m_add->setObjectName(QStringLiteral("AddCommand"));
    m_remove = new QPushButton(QStringLiteral("<< Re&move"), this);
    m_remove->setObjectName(QStringLiteral("RemoveCommand"));
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);

    auto* toolbarButtons = new QVBoxLayout;
    toolbarButtons->addWidget(new QLabel(QStringLiteral("Name:"), this));
    toolbarButtons->addWidget(m_nameEdit);
    toolbarButtons->addWidget(m_new);
    toolbarButtons->addWidget(m_rename);
    toolbarButtons->addWidget(m_delete);
    toolbarButtons->addStretch();
    auto* moveButtons = new QVBoxLayout;
    moveButtons->addStretch();
    moveButtons->addWidget(m_add);
    moveButtons->addWidget(m_remove);
    moveButtons->addStretch();

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Toolbars:"), this), 0, 0);
    grid->addWidget(m_toolbarList, 1, 0);
    grid->addLayout(toolbarButtons, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Commands:"), this), 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("Toolbar buttons:"), this), 2, 2);
    grid->addWidget(m_commandList, 3, 0);
    grid->addLayout(moveButtons, 3, 1);
    grid->addWidget(m_buttonList, 3, 2);
    grid->setRowStretch(3, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(close);

    connect(m_new, &QPushButton::clicked, this, &CToolbarCustomizeDlg::OnNewToolbar);
    connect(m_rename, &QPushButton::clicked, this, &CToolbarCustomizeDlg::OnRenameToolbar);
    connect(m_delete, &QPushButton::clicked, this, &CToolbarCustomizeDlg::OnDeleteToolbar);
    connect(m_add, &QPushButton::clicked, this, &CToolbarCustomizeDlg::OnAddCommand);
    connect(m_remove, &QPushButton::clicked, this, &CToolbarCustomizeDlg::OnRemoveCommand);
    connect(m_commandList, &QListWidget::itemDoubleClicked, this, &CToolbarCustomizeDlg::OnAddCommand);
    connect(m_buttonList, &QListWidget::itemDoubleClicked, this, &CToolbarCustomizeDlg::OnRemoveCommand);
    // When the current toolbar changes, the name field shows its name (or nothing when no toolbar
    // is chosen) and the right list is rebuilt for it.
    connect(m_toolbarList, &QListWidget::currentRowChanged, this, [this] {
        const CUserToolbar* toolbar = m_frame->UserToolbars().Find(SelectedToolbar());
        m_nameEdit->setText(toolbar ? toolbar->name : QString());
        FillButtons();
    });
    // Any change of selection or of the name field re-checks which buttons can act.
    connect(m_commandList, &QListWidget::itemSelectionChanged, this, &CToolbarCustomizeDlg::EnableButtons);
    connect(m_buttonList, &QListWidget::itemSelectionChanged, this, &CToolbarCustomizeDlg::EnableButtons);
    connect(m_nameEdit, &QLineEdit::textChanged, this, &CToolbarCustomizeDlg::EnableButtons);
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::close);

    const std::vector<CUserToolbar>& toolbars = m_frame->UserToolbars().Toolbars();
    // The dialog opens on the first toolbar, or on none (-1) when the user has no toolbars.
    FillToolbars(toolbars.empty() ? -1 : toolbars.front().index);
}

int CToolbarCustomizeDlg::SelectedToolbar() const {
    const QListWidgetItem* item = m_toolbarList->currentItem();
    // Returns -1 when the list has no current row, for example when it is empty.
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

// When no row carries the given index, the list keeps no current row. When several rows match, the
// last one becomes current.
void CToolbarCustomizeDlg::SelectToolbar(int index) {
    for (int row = 0; row < m_toolbarList->count(); ++row)
        if (m_toolbarList->item(row)->data(Qt::UserRole).toInt() == index)
            m_toolbarList->setCurrentRow(row);
}

void CToolbarCustomizeDlg::FillToolbars(int select) {
    {
        // Signals are blocked while the list is rebuilt, so the row-change handler does not run
        // for rows that are about to be removed.
        const QSignalBlocker quiet(m_toolbarList);
        m_toolbarList->clear();
        for (const CUserToolbar& toolbar : m_frame->UserToolbars().Toolbars()) {
            auto* item = new QListWidgetItem(toolbar.name, m_toolbarList);
            item->setData(Qt::UserRole, toolbar.index);
        }
    }
    m_toolbarList->setCurrentRow(-1);
    SelectToolbar(select);
    // When no row was selected, no row-change signal fires to clear the name field and the
    // buttons, so they are cleared here.
    if (SelectedToolbar() < 0) {
        m_nameEdit->clear();
        FillButtons();
    }
}

// Rebuilt from the toolbar as the frame stores it. The right list therefore shows whatever the
// frame actually did with each add or remove.
void CToolbarCustomizeDlg::FillButtons() {
    m_buttonList->clear();
    if (const CUserToolbar* toolbar = m_frame->UserToolbars().Find(SelectedToolbar()))
        for (int id : toolbar->commands)
            CommandItem(m_frame->FindCommand(id), id, m_buttonList);
    EnableButtons();
}

void CToolbarCustomizeDlg::EnableButtons() {
    const bool chosen = SelectedToolbar() >= 0;
    const bool named = !m_nameEdit->text().trimmed().isEmpty();
    // New depends only on the frame having a free index, not on the name field. Rename also needs
    // a name that is not blank: a name of only spaces counts as blank.
    m_new->setEnabled(m_frame->UserToolbars().FreeIndex() >= 0);
    m_rename->setEnabled(chosen && named);
    m_delete->setEnabled(chosen);
    m_add->setEnabled(chosen && !m_commandList->selectedItems().isEmpty());
    m_remove->setEnabled(chosen && !m_buttonList->selectedItems().isEmpty());
}

void CToolbarCustomizeDlg::OnNewToolbar() {
    // The free index is read before the frame creates the toolbar, and the list then selects that
    // index as the new toolbar's.
    const int created = m_frame->UserToolbars().FreeIndex();
    if (m_frame->OnToolbarCreateNew(m_nameEdit->text()))
        FillToolbars(created);
}

void CToolbarCustomizeDlg::OnRenameToolbar() {
    const int index = SelectedToolbar();
    if (m_frame->RenameUserToolbar(index, m_nameEdit->text()))
        FillToolbars(index);
}

void CToolbarCustomizeDlg::OnDeleteToolbar() {
    if (m_frame->DeleteUserToolbar(SelectedToolbar())) {
        const std::vector<CUserToolbar>& toolbars = m_frame->UserToolbars().Toolbars();
        // After a deletion the first remaining toolbar is selected, or none when no toolbar is
        // left.
        FillToolbars(toolbars.empty() ? -1 : toolbars.front().index);
    }
}

void CToolbarCustomizeDlg::OnAddCommand() {
    const int index = SelectedToolbar();
    // Each chosen command is added to the current toolbar in the left list's row order.
    for (int id : ChosenIds(m_commandList))
        m_frame->AddUserToolbarCommand(index, id);
    FillButtons();
}

void CToolbarCustomizeDlg::OnRemoveCommand() {
    const int index = SelectedToolbar();
    // Each chosen button is removed through the frame. The right list is then rebuilt from the
    // frame's stored toolbar.
    for (int id : ChosenIds(m_buttonList))
        m_frame->RemoveUserToolbarCommand(index, id);
    FillButtons();
}
