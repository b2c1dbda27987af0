// The ribbon bar: tabs, pages of panels, tab-row elements and the commands they show.
#include "gui/widgets/RibbonBar.h"

#include "gui/widgets/RibbonApplicationButton.h"
#include "gui/widgets/RibbonPanel.h"
#include "gui/widgets/RibbonSlider.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>

#include <algorithm>

// The grid holds the application button at row 0, column 0, the tab row beside it, and the pages
// across both columns under them. Tab index, page index and m_panelRows index stay equal because
// AddCategory extends all three together.
CMyRibbonBar::CMyRibbonBar(QWidget* parent)
    : QWidget(parent), m_tabRow(new QHBoxLayout), m_tabs(new QTabBar(this)),
      m_pages(new QStackedWidget(this)) {
    setObjectName(QStringLiteral("RibbonBar"));
    setAutoFillBackground(false);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setHorizontalSpacing(4);
    layout->setVerticalSpacing(0);
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    m_tabs->setFocusPolicy(Qt::NoFocus);
    m_tabRow->setContentsMargins(0, 0, 0, 0);
    m_tabRow->setSpacing(2);
    m_tabRow->addWidget(m_tabs, 0, Qt::AlignBottom);
    // Tab elements are appended after this stretch, so they gather at the right end of the tab
    // row.
    m_tabRow->addStretch(1);
    layout->addLayout(m_tabRow, 0, 1);
    layout->addWidget(m_pages, 1, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    connect(m_tabs, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);
}

CMyRibbonBar::~CMyRibbonBar() = default;

// A page scrolls only sideways; RecalcLayout gives every page the height of the tallest panel
// instead.
int CMyRibbonBar::AddCategory(const QString& name) {
    auto* scroll = new QScrollArea(m_pages);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    content->setObjectName(name);
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(2, 3, 2, 3);
    row->setSpacing(3);
    // AddPanel inserts before this trailing stretch, so panels pack to the left in the order they
    // were added.
    row->addStretch(1);
    scroll->setWidget(content);
    m_pages->addWidget(scroll);
    m_panelRows << row;
    return m_tabs->addTab(name);
}

// An invalid category gives nullptr. With two panels the row holds panel, panel, stretch (count
// 3), so the next panel goes in at 2. It is not measured until RecalcLayout runs again.
CRibbonPanel* CMyRibbonBar::AddPanel(int category, const QString& name) {
    if (category < 0 || category >= m_panelRows.size())
        return nullptr;
    QHBoxLayout* row = m_panelRows[category];
    auto* panel = new CRibbonPanel(name, row->parentWidget());
    panel->SetBorderColor(m_border);
    row->insertWidget(row->count() - 1, panel);
    return panel;
}

int CMyRibbonBar::GetCategoryCount() const {
    return m_tabs->count();
}

QString CMyRibbonBar::GetCategoryName(int category) const {
    return m_tabs->tabText(category);
}

// The trailing stretch has no widget, so the cast drops it; panels come back left to right, the
// order FitPanels pairs with m_pageWidths.
QList<CRibbonPanel*> CMyRibbonBar::GetPanels(int category) const {
    QList<CRibbonPanel*> panels;
    if (category < 0 || category >= m_panelRows.size())
        return panels;
    QHBoxLayout* row = m_panelRows[category];
    for (int i = 0; i < row->count(); ++i)
        if (auto* panel = qobject_cast<CRibbonPanel*>(row->itemAt(i)->widget()))
            panels << panel;
    return panels;
}

void CMyRibbonBar::SetActiveCategory(int category) {
    m_tabs->setCurrentIndex(category);
}

int CMyRibbonBar::GetActiveCategory() const {
    return m_tabs->currentIndex();
}

QToolButton* CMyRibbonBar::AddTabElement(QAction* command) {
    auto* button = new QToolButton(this);
    button->setDefaultAction(command);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    if (command->menu())
        button->setPopupMode(QToolButton::InstantPopup);
    m_tabRow->addWidget(button, 0, Qt::AlignBottom);
    m_tabElements << button;
    return button;
}

void CMyRibbonBar::SetApplicationButton(CMyRibbonApplicationButton* button) {
    auto* grid = static_cast<QGridLayout*>(layout());
    // The former button leaves the layout but stays a child of the bar and is not deleted.
    if (m_applicationButton)
        grid->removeWidget(m_applicationButton);
    m_applicationButton = button;
    if (button) {
        button->setParent(this);
        grid->addWidget(button, 0, 0, Qt::AlignLeft | Qt::AlignTop);
        // Changing the parent hides a widget, so it is shown again.
        button->show();
    }
}

// A later command with an id already known replaces the earlier one for FindByID, but GetCommands
// keeps listing the first one at its first position.
void CMyRibbonBar::AddCommand(QAction* command) {
    const int id = command->data().toInt();
    if (!m_commands.contains(id))
        m_commandOrder << command;
    m_commands.insert(id, command);
}

QAction* CMyRibbonBar::FindByID(int id) const {
    return m_commands.value(id, nullptr);
}

CRibbonSlider* CMyRibbonBar::FindSlider(int id) const {
    // Searches every descendant, not only direct children, and returns the first slider with the
    // id.
    for (CRibbonSlider* slider : findChildren<CRibbonSlider*>())
        if (slider->GetID() == id)
            return slider;
    return nullptr;
}

void CMyRibbonBar::SetColors(const QColor& top, const QColor& bottom, const QColor& border) {
    m_top = top;
    m_bottom = bottom;
    m_border = border;
    for (int i = 0; i < GetCategoryCount(); ++i)
        for (CRibbonPanel* panel : GetPanels(i))
            panel->SetBorderColor(border);
    // Remeasuring picks up any size change of the panels' new colours and border.
    RecalcLayout();
    update();
}

void CMyRibbonBar::FitPanels() {
    const int room = m_pages->width();
    // The width available is that of the page stack, not of the whole bar.
    for (int i = 0; i < m_pages->count() && i < m_pageWidths.size(); ++i) {
        const QList<CRibbonPanel*> panels = GetPanels(i);
        const PageWidths& widths = m_pageWidths[i];
        // A page that gained panels since its last measuring keeps its current forms until
        // RecalcLayout.
        if (widths.large.size() != panels.size())
            continue;
        // The panels at the right go small first, as far as the window needs it; a page still too
        // wide then scrolls. A panel that is no narrower small stays large.
        int total = widths.rest;
        for (int width : widths.large)
            total += width;
        int firstSmall = panels.size();
        // For example, with room 500, rest 20, large widths {200,200,200} and small {120,150,200},
        // the total is 620. Panel 2 saves nothing and panel 1 saves 50 (570), then panel 0 saves
        // 80 (490), which fits. Panels 0 and 1 go small; panel 2 stays large.
        while (firstSmall > 0 && total > room) {
            --firstSmall;
            total -= std::max(0, widths.large[firstSmall] - widths.small[firstSmall]);
        }
        for (int p = 0; p < panels.size(); ++p)
            panels[p]->SetSmall(p >= firstSmall && widths.small[p] < widths.large[p]);
    }
}

void CMyRibbonBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A resize only chooses between the stored widths; it measures nothing.
    FitPanels();
}

void CMyRibbonBar::RecalcLayout() {
    // Each panel is measured both ways once; resizing the window then only chooses between them.
    // The page is as tall as its tallest panel in either form, so that neither is cut.
    int height = 0;
    int scrollBar = 0;
    m_pageWidths.clear();
    for (int i = 0; i < m_pages->count(); ++i) {
        auto* scroll = static_cast<QScrollArea*>(m_pages->widget(i));
        QWidget* content = scroll->widget();
        PageWidths widths;
        const QList<CRibbonPanel*> panels = GetPanels(i);
        // The large form is measured last, so every panel is left large and rest below is taken
        // from the large row.
        for (bool small : {true, false}) {
            for (CRibbonPanel* panel : panels)
                panel->SetSmall(small);
            // Without invalidating, the content would report the size it cached for the previous
            // form.
            content->layout()->invalidate();
            height = std::max(height, content->sizeHint().height());
            for (CRibbonPanel* panel : panels)
                (small ? widths.small : widths.large) << panel->sizeHint().width();
        }
        // Margins and gaps of the row: what the large panels leave of its width.
        widths.rest = content->layout()->sizeHint().width();
        for (int width : widths.large)
            widths.rest -= width;
        m_pageWidths << widths;
        scrollBar = std::max(scrollBar, scroll->horizontalScrollBar()->sizeHint().height());
    }
    // Every page gets the same height, the largest found on any page.
    m_pages->setFixedHeight(height + scrollBar);
    FitPanels();
}

bool CMyRibbonBar::OnShowRibbonContextMenu(QWidget*, int, int, QWidget*) {
    // Always declines, so no menu is shown.
    return false;
}

void CMyRibbonBar::contextMenuEvent(QContextMenuEvent* event) {
    OnShowRibbonContextMenu(window(), event->globalPos().x(), event->globalPos().y(), childAt(event->pos()));
    // Accepting stops the event here, so the parent widgets get no context menu either.
    event->accept();
}

void CMyRibbonBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The gradient runs from the bar's top to its bottom, and a one-pixel border line closes the
    // bottom row.
    QLinearGradient background(0, 0, 0, height());
    background.setColorAt(0, m_top);
    background.setColorAt(1, m_bottom);
    painter.fillRect(rect(), background);
    painter.setPen(m_border);
    painter.drawLine(0, height() - 1, width(), height() - 1);
}
