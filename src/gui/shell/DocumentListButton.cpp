// The document list of the tab area: a drop-down of the open windows placed over the tab bar's
// right end.
#include "gui/shell/DocumentListButton.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTabBar>

CDocumentListButton::CDocumentListButton(QMdiArea* area, QAction* windowsCommand)
    : QToolButton(area), m_area(area),
      m_tabBar(area->findChild<QTabBar*>(QString(), Qt::FindDirectChildrenOnly)),
      m_windowsCommand(windowsCommand), m_menu(new QMenu(this)) {
    setObjectName(QStringLiteral("DocumentListButton"));
    setToolTip(QStringLiteral("Open Windows"));
    setAutoRaise(true);
    setArrowType(Qt::DownArrow);
    setPopupMode(QToolButton::InstantPopup);
    // The arrow says it all; a second, smaller menu arrow beside it would only crowd the button.
    setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
    setMenu(m_menu);
    connect(m_menu, &QMenu::aboutToShow, this, &CDocumentListButton::FillMenu);
    m_area->installEventFilter(this);
    if (m_tabBar)
        m_tabBar->installEventFilter(this);
    Place();
}

void CDocumentListButton::FillMenu() {
    m_menu->clear();
    const QMdiSubWindow* current = m_area->currentSubWindow();
    for (QMdiSubWindow* window : m_area->subWindowList(QMdiArea::CreationOrder)) {
        // A title is the user's text: an ampersand in it is no shortcut mark.
        QString text = window->windowTitle();
        text.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* entry = m_menu->addAction(text);
        entry->setCheckable(true);
        entry->setChecked(window == current);
        connect(entry, &QAction::triggered, m_area,
                [area = m_area, target = QPointer<QMdiSubWindow>(window)] {
                    if (target)
                        area->setActiveSubWindow(target);
                });
    }
    if (!m_menu->isEmpty())
        m_menu->addSeparator();
    if (m_windowsCommand)
        m_menu->addAction(m_windowsCommand);
}

bool CDocumentListButton::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::Hide:
        if (watched == m_tabBar || watched == m_area)
            Place();
        break;
    default:
        break;
    }
    return QToolButton::eventFilter(watched, event);
}

void CDocumentListButton::Place() {
    if (!m_tabBar || m_tabBar->isHidden()) {
        hide();
        return;
    }
    const QRect bar = m_tabBar->geometry();
    const int width = qMax(sizeHint().width(), bar.height() * 3 / 4);
    const int left = m_area->contentsRect().right() - width + 1;
    setGeometry(left, bar.top(), width, bar.height());
    // The area lays its tab bar over the whole width again whenever it sizes it; the bar's resize
    // brings us back here, and the second time there is nothing left to narrow.
    if (bar.right() >= left)
        m_tabBar->resize(qMax(0, left - bar.left()), bar.height());
    show();
    raise();
}
