// The windows dialog: the list of the MDI area's windows and its buttons.
#include "gui/shell/WindowsDlg.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

// The MDI area may be null, in which case the list stays empty and every action button stays
// disabled.
CWindowsDlg::CWindowsDlg(QMdiArea* area, QWidget* parent) : QDialog(parent), m_area(area) {
    setWindowTitle(QStringLiteral("Windows"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("WindowList"));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_activate = new QPushButton(QStringLiteral("&Activate"), this);
    m_activate->setObjectName(QStringLiteral("Activate"));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("Cancel"));
    m_closeWindows = new QPushButton(QStringLiteral("&Close Window(s)"), this);
    m_closeWindows->setObjectName(QStringLiteral("CloseWindows"));
    // Only OK stays a default button, so Enter in the list presses OK and not the button that last
    // had the focus.
    for (QPushButton* button : {m_activate, cancel, m_closeWindows})
        button->setAutoDefault(false);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_activate);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addSpacing(12);
    buttons->addWidget(m_closeWindows);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);

    connect(m_activate, &QPushButton::clicked, this, &CWindowsDlg::OnActivate);
    connect(ok, &QPushButton::clicked, this, &CWindowsDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_closeWindows, &QPushButton::clicked, this, &CWindowsDlg::OnCloseWindows);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &CWindowsDlg::EnableButtons);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &CWindowsDlg::OnActivate);

    FillList();
}

// A window deleted since the list was filled comes back here as a null pointer, because m_windows
// holds guarded pointers.
QList<QMdiSubWindow*> CWindowsDlg::ListedWindows() const {
    QList<QMdiSubWindow*> windows;
    for (const QPointer<QMdiSubWindow>& window : m_windows)
        windows << window.data();
    return windows;
}

// m_windows is kept parallel to the list: row n of the list shows the window at position n.
void CWindowsDlg::FillList() {
    m_list->clear();
    m_windows.clear();
    QMdiSubWindow* current = m_area ? m_area->currentSubWindow() : nullptr;
    const QList<QMdiSubWindow*> windows =
        m_area ? m_area->subWindowList(QMdiArea::CreationOrder) : QList<QMdiSubWindow*>();
    for (QMdiSubWindow* window : windows) {
        auto* item = new QListWidgetItem(window->windowIcon(), window->windowTitle(), m_list);
        m_windows << window;
        // The area's current window starts as the current row, so Enter at once activates the
        // window the user already had in front.
        if (window == current)
            m_list->setCurrentItem(item);
    }
    EnableButtons();
}

void CWindowsDlg::EnableButtons() {
    const int selected = static_cast<int>(m_list->selectedItems().size());
    // Activate needs exactly one selected row. Close needs at least one.
    m_activate->setEnabled(selected == 1);
    m_closeWindows->setEnabled(selected > 0);
}

QList<QMdiSubWindow*> CWindowsDlg::SelectedWindows() const {
    QList<QMdiSubWindow*> windows;
    for (int row = 0; row < m_list->count(); ++row)
        if (m_list->item(row)->isSelected() && m_windows[row])
            windows << m_windows[row].data();
    return windows;
}

void CWindowsDlg::OnActivate() {
    const QList<QMdiSubWindow*> selected = SelectedWindows();
    if (selected.size() != 1)
        return;
    m_area->setActiveSubWindow(selected.front());
    // The dialog is accepted only after a window has been activated. With no selection, or with
    // several rows selected, nothing happens.
    accept();
}

void CWindowsDlg::OnCloseWindows() {
    // Row by row from the end, so that the rows still to come keep their numbers.
    for (int row = m_list->count() - 1; row >= 0; --row) {
        if (!m_list->item(row)->isSelected())
            continue;
        // The pointer is copied before the window is closed, because closing may delete the
        // window. The guarded copy then turns null instead of dangling.
        QPointer<QMdiSubWindow> window = m_windows[row];
        // A window already gone, or one that agreed to close (it is deleted later), leaves the list.
        if (!window || window->close()) {
            delete m_list->takeItem(row);
            m_windows.removeAt(row);
        }
    }
    EnableButtons();
}

void CWindowsDlg::OnOK() {
    // With exactly one selected window, OK behaves like Activate. Otherwise it closes the dialog
    // without changing the active window.
    if (SelectedWindows().size() == 1)
        OnActivate();
    else
        accept();
}
