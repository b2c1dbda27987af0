// The ribbon bar: a row of category tabs with the application button at its left and tab-row
// elements at its right, and under it the page of the chosen category with its panels. Every
// element shows one command (a QAction whose data is the command id). It opens no context menu.
#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QWidget>

class CMyRibbonApplicationButton;
class CRibbonPanel;
class CRibbonSlider;
class QAction;
class QHBoxLayout;
class QStackedWidget;
class QTabBar;
class QToolButton;

class CMyRibbonBar : public QWidget {
    Q_OBJECT

public:
    explicit CMyRibbonBar(QWidget* parent = nullptr);
    ~CMyRibbonBar() override;

    // A category: a tab and its page of panels. Returns the category's index.
    int AddCategory(const QString& name);
    CRibbonPanel* AddPanel(int category, const QString& name);
    int GetCategoryCount() const;
    QString GetCategoryName(int category) const;
    QList<CRibbonPanel*> GetPanels(int category) const;
    void SetActiveCategory(int category);
    int GetActiveCategory() const;

    // An element right of the tabs; its command's menu drops down from it.
    QToolButton* AddTabElement(QAction* command);
    QList<QToolButton*> GetTabElements() const { return m_tabElements; }

    void SetApplicationButton(CMyRibbonApplicationButton* button);
    CMyRibbonApplicationButton* GetApplicationButton() const { return m_applicationButton; }

    // Makes the command known by its id (its data); the elements of panels and the tab row and the
    // entries of their menus are added by the code that builds the ribbon.
    void AddCommand(QAction* command);
    QAction* FindByID(int id) const;
    CRibbonSlider* FindSlider(int id) const;
    QList<QAction*> GetCommands() const { return m_commandOrder; }

    void SetColors(const QColor& top, const QColor& bottom, const QColor& border);
    // Sizes the pages to their tallest panel, with room for the scroll bar that a page wider than
    // the window shows, and measures the panels large and small for the window's width to choose
    // between. Called after the content or the style changed.
    void RecalcLayout();

    // A right click anywhere on the ribbon shows no menu.
    bool OnShowRibbonContextMenu(QWidget* window, int x, int y, QWidget* element);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Shows panels small, from the right, until each page fits the bar's width.
    void FitPanels();

    CMyRibbonApplicationButton* m_applicationButton = nullptr;
    QHBoxLayout* m_tabRow;
    QTabBar* m_tabs;
    QStackedWidget* m_pages;
    QList<QHBoxLayout*> m_panelRows; // of each category's page
    QList<QToolButton*> m_tabElements;
    // Of each category's page: its panels' widths large and small, and the rest of the row.
    struct PageWidths {
        QList<int> large;
        QList<int> small;
        int rest = 0;
    };
    QList<PageWidths> m_pageWidths;
    QHash<int, QAction*> m_commands;
    QList<QAction*> m_commandOrder;
    QColor m_top = QColor(0xF2F3F6);
    QColor m_bottom = QColor(0xCDD2DB);
    QColor m_border = QColor(0xA5ACB5);
};
