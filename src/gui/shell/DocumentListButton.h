// The button at the right edge of the document tabs: its menu lists every open document window,
// the active one checked, and ends with the windows dialog's command. It lives on the tabbed MDI
// area beside the area's own tab bar and narrows that bar so that no tab hides under it.
#pragma once

#include <QToolButton>

class QMdiArea;
class QMenu;
class QTabBar;

class CDocumentListButton : public QToolButton {
    Q_OBJECT

public:
    // The area must already show its windows as tabs.
    CDocumentListButton(QMdiArea* area, QAction* windowsCommand);

    // Rebuilds the menu from the open windows; done each time it drops down.
    void FillMenu();
    QMenu* Menu() const { return m_menu; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Beside the tab bar at the area's right edge, as high as the bar, shown with it.
    void Place();

    QMdiArea* m_area;
    QTabBar* m_tabBar;
    QAction* m_windowsCommand;
    QMenu* m_menu;
};
