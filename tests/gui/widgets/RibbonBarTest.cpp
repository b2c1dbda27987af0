// The ribbon widgets: no context menu anywhere on the ribbon, an application button that ignores
// clicks, sliders whose code-set positions run no command, and elements that follow their command.
#include "gui/widgets/RibbonBar.h"
#include "gui/widgets/RibbonApplicationButton.h"
#include "gui/widgets/RibbonPanel.h"
#include "gui/widgets/RibbonSlider.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QSlider>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A main window that records the context menus its children let through.
class CWindow : public QMainWindow {
public:
    // Context-menu events that ribbon children leave unaccepted propagate up to the window; the
    // tests expect none.
    int menus = 0;

protected:
    // Accepted here, so each event is counted once.
    void contextMenuEvent(QContextMenuEvent* event) override {
        ++menus;
        event->accept();
    }
};

// The id goes into the action's data; the test expects FindByID(3) to return the command made with
// id 3.
QAction* Command(QObject* owner, int id, const QString& text) {
    auto* command = new QAction(text, owner);
    command->setData(id);
    return command;
}

// Builds a shown window whose ribbon has categories "Main" and "System", one panel under "Main"
// with a large menu button, a separator, a label, a check box and a slider, each made from a
// command, and an application button.
struct CRibbonFixture {
    CRibbonFixture() : ribbon(new CMyRibbonBar(&window)) {
        window.setMenuWidget(ribbon);
        // Its returned index picks the category for the panel; "System" stays empty.
        const int main = ribbon->AddCategory("Main");
        ribbon->AddCategory("System");
        panel = ribbon->AddPanel(main, "Operation");
        open = Command(&window, 1, "New Open");
        open->setMenu(new QMenu(&window));
        check = Command(&window, 2, "Original Image");
        label = Command(&window, 3, "Brightness");
        slide = Command(&window, 4, "Brightness slider");
        // Every command is registered with the ribbon before panel elements are made from it.
        for (QAction* command : {open, check, label, slide})
            ribbon->AddCommand(command);
        button = panel->AddLargeButton(open);
        panel->AddSeparator();
        text = panel->AddLabel(label, "Contrast");
        box = panel->AddCheckBox(check);
        slider = panel->AddSlider(slide, 100);
        appButton = new CMyRibbonApplicationButton;
        ribbon->SetApplicationButton(appButton);
        // Layout is recomputed once the application button is set, before the window is shown.
        ribbon->RecalcLayout();
        window.resize(900, 400);
        window.show();
    }

    // The window is the parent of the ribbon and of every command, so these pointers stay valid
    // while the fixture lives.
    CWindow window;
    CMyRibbonBar* ribbon;
    CRibbonPanel* panel;
    QAction *open, *check, *label, *slide;
    QToolButton* button;
    QLabel* text;
    QCheckBox* box;
    CRibbonSlider* slider;
    CMyRibbonApplicationButton* appButton;
};

// Sends a mouse context-menu event to each part, the tab bar included, and expects no popup and
// nothing reaching the window.
TEST(RibbonBar, RightClicksOpenNoMenuAnywhere) {
    CRibbonFixture f;
    QWidget* targets[] = {
        f.ribbon, f.ribbon->findChild<QTabBar*>(), f.panel, f.button, f.text, f.box, f.slider, f.appButton};
    for (QWidget* target : targets) {
        ASSERT_NE(target, nullptr);
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), target->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(target, &event);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << target->metaObject()->className();
    }
    EXPECT_EQ(f.window.menus, 0);
    EXPECT_FALSE(f.ribbon->OnShowRibbonContextMenu(&f.window, 0, 0, f.button));
}

// Neither a click nor a double click may emit clicked, pop up the button's menu or close the
// window.
TEST(RibbonBar, ApplicationButtonIgnoresClicks) {
    CRibbonFixture f;
    int clicks = 0;
    QObject::connect(f.appButton, &QToolButton::clicked, [&clicks] { ++clicks; });
    f.appButton->setMenu(new QMenu(f.appButton));
    f.appButton->menu()->addAction("Exit");
    QTest::mouseClick(f.appButton, Qt::LeftButton);
    QTest::mouseDClick(f.appButton, Qt::LeftButton);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(f.window.isVisible()) << "a double click does not close the window";
}

TEST(RibbonBar, ElementsFollowTheirCommands) {
    CRibbonFixture f;
    EXPECT_EQ(f.ribbon->FindByID(3), f.label);
    EXPECT_EQ(f.ribbon->FindByID(99), nullptr);
    EXPECT_EQ(f.ribbon->FindSlider(4), f.slider);
    EXPECT_EQ(f.ribbon->FindSlider(3), nullptr);
    EXPECT_EQ(f.text->text(), "Contrast") << "a label keeps its own text";
    EXPECT_EQ(f.button->popupMode(), QToolButton::MenuButtonPopup);
    EXPECT_EQ(f.ribbon->GetPanels(0), QList<CRibbonPanel*>{f.panel});
    EXPECT_TRUE(f.ribbon->GetPanels(1).isEmpty());
    // Elements come in the order they were added, so the label's command comes before the check
    // box's, and the separator adds none.
    EXPECT_EQ(f.panel->GetElementCommands(), (QList<QAction*>{f.open, f.label, f.check, f.slide}));

    for (bool on : {false, true}) {
        for (QAction* command : {f.open, f.check, f.label, f.slide})
            command->setEnabled(on);
        EXPECT_EQ(f.button->isEnabled(), on);
        EXPECT_EQ(f.text->isEnabled(), on);
        EXPECT_EQ(f.box->isEnabled(), on);
        // The enabled state is checked on the slider's inner QSlider.
        EXPECT_EQ(f.slider->findChild<QSlider*>()->isEnabled(), on);
    }
    // The check box shows the command's mark, whatever the click did.
    int toggles = 0;
    QObject::connect(f.check, &QAction::triggered, [&toggles] { ++toggles; });
    // Setting the command checked shows in the box; after one click, which triggers once, the box
    // still mirrors the command.
    f.check->setChecked(true);
    EXPECT_TRUE(f.box->isChecked());
    QTest::mouseClick(f.box, Qt::LeftButton, {}, QPoint(5, f.box->height() / 2));
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(f.box->isChecked(), f.check->isChecked());
}

// Positions set by code are clamped and run nothing; changes made through the inner QSlider or the
// zoom buttons run the command.
TEST(RibbonBar, SliderRunsItsCommandOnlyForTheUser) {
    CRibbonFixture f;
    int runs = 0;
    QObject::connect(f.slide, &QAction::triggered, [&runs] { ++runs; });
    f.slider->SetRange(-128, 128);
    f.slider->SetPos(40);
    EXPECT_EQ(f.slider->GetPos(), 40);
    EXPECT_EQ(runs, 0);
    f.slider->SetPos(500);
    // 500 is above the range's top, so the position becomes 128.
    EXPECT_EQ(f.slider->GetPos(), 128) << "kept in range";

    auto* slider = f.slider->findChild<QSlider*>();
    // Changing the inner QSlider counts as the user's own change, so the command runs once.
    slider->setValue(10); // as a drag does
    EXPECT_EQ(runs, 1);
    f.slider->SetZoomIncrement(5);
    const QList<QToolButton*> zoom = f.slider->findChildren<QToolButton*>();
    ASSERT_EQ(zoom.size(), 2);
    // Each zoom click moves the position by 5: 10 to 15, then 15 to 10 to 5, which makes 1 + 3 = 4
    // runs.
    QTest::mouseClick(zoom[1], Qt::LeftButton);
    EXPECT_EQ(f.slider->GetPos(), 15);
    QTest::mouseClick(zoom[0], Qt::LeftButton);
    QTest::mouseClick(zoom[0], Qt::LeftButton);
    EXPECT_EQ(f.slider->GetPos(), 5);
    EXPECT_EQ(runs, 4);

    // A drag runs the command for every step and once more when let go; a press that moves
    // nothing runs it not at all.
    EXPECT_FALSE(f.slider->IsDragged());
    std::vector<bool> dragged;
    QObject::connect(f.slide, &QAction::triggered, [&] { dragged.push_back(f.slider->IsDragged()); });
    slider->setSliderDown(true);
    slider->setValue(20);
    slider->setValue(30);
    slider->setSliderDown(false);
    // Two changes while the slider is down run the command with IsDragged true, and the release
    // runs it once more with false; 4 + 3 = 7 runs.
    EXPECT_EQ(dragged, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(f.slider->GetPos(), 30);
    slider->setSliderDown(true);
    // A press and release without moving leaves the count at 7.
    slider->setSliderDown(false);
    EXPECT_EQ(runs, 7);
}

TEST(RibbonBar, TabsChooseTheCategoryPage) {
    CRibbonFixture f;
    EXPECT_EQ(f.ribbon->GetCategoryCount(), 2);
    EXPECT_EQ(f.ribbon->GetCategoryName(1), "System");
    EXPECT_TRUE(f.panel->isVisible());
    // Choosing tab 1 makes category 1 active and hides the panel of category 0.
    f.ribbon->findChild<QTabBar*>()->setCurrentIndex(1);
    EXPECT_EQ(f.ribbon->GetActiveCategory(), 1);
    EXPECT_FALSE(f.panel->isVisible());
}

} // namespace

// Recreates the state a menu command leaves behind: the button is down and marked under the mouse
// while the cursor is far away; aboutToHide must clear both.
TEST(RibbonBar, AButtonWithAMenuIsNotLeftPressedOnceItsMenuIsGone) {
    CMyRibbonBar ribbon;
    CRibbonPanel* panel =
        ribbon.AddPanel(ribbon.AddCategory(QStringLiteral("Main")), QStringLiteral("Result"));
    QAction merge(QStringLiteral("Merge"));
    QMenu menu;
    menu.addAction(QStringLiteral("Cancel Merge"));
    merge.setMenu(&menu);
    QToolButton* button = panel->AddLargeButton(&merge);
    ribbon.resize(400, 130);
    ribbon.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ribbon));
    // (-200,-200) from the ribbon's corner is outside the button.
    QCursor::setPos(ribbon.mapToGlobal(QPoint(-200, -200)));

    // As the menu's command leaves it: down, and believed under the mouse that went elsewhere.
    button->setDown(true);
    button->setAttribute(Qt::WA_UnderMouse, true);
    emit menu.aboutToHide();
    // Lets any queued handling of aboutToHide run before the checks.
    QCoreApplication::processEvents();
    EXPECT_FALSE(button->isDown());
    // Checked only when the cursor really is outside the button, in case QCursor::setPos could not
    // move it.
    if (!button->rect().contains(button->mapFromGlobal(QCursor::pos())))
        EXPECT_FALSE(button->underMouse());
}
