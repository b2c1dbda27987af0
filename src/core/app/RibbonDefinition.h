// The content of the main window's ribbon as data: its categories, panels and elements with their
// command ids and images, the tab-row elements and the application menu. The window builds its
// ribbon from this table; nothing else lists the commands.
#pragma once

#include <vector>

enum class CRibbonElementKind {
    LargeButton,
    Separator,
    Label,    // a small text element
    CheckBox, // a small check box
    Slider,   // a slider with zoom buttons
};

struct CRibbonMenuItemDef {
    int id;
    const char* text;
};

struct CRibbonElementDef {
    CRibbonElementKind kind = CRibbonElementKind::LargeButton;
    int id = 0;
    const char* text = "";
    int image = -1; // index of the large image in the category's strip
    std::vector<CRibbonMenuItemDef> menu;
    // Sliders: range, position and width in pixels as the definition gives them.
    int sliderMin = 0;
    int sliderMax = 0;
    int sliderPos = 0;
    int sliderWidth = 0;
};

struct CRibbonPanelDef {
    const char* name;
    std::vector<CRibbonElementDef> elements;
};

struct CRibbonCategoryDef {
    const char* name;
    int imageStrip; // picture id of the strip of 32 x 32 images
    std::vector<CRibbonPanelDef> panels;
};

struct CRibbonDefinition {
    std::vector<CRibbonCategoryDef> categories;
    // Right of the tabs: the Login button and the Style menu.
    CRibbonElementDef loginButton;
    const char* styleMenuText;
    std::vector<CRibbonMenuItemDef> styleMenu;
    // The application button: its picture and its menu (never opened: clicks do nothing).
    int applicationImage;
    std::vector<CRibbonMenuItemDef> applicationMenu;
    const char* recentFilesText;
};

const CRibbonDefinition& RibbonDefinition();

// Every command the ribbon carries, its elements' and its menus', in order of appearance; an id
// that several elements share appears once.
std::vector<int> RibbonCommandIds();

// False for the commands that stay available while nobody is signed in.
bool CommandNeedsSignIn(int id);

// The size of one large image in a category's strip.
constexpr int kRibbonLargeImageSize = 32;
