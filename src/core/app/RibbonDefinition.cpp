// The ribbon's content: the one table of the main window's commands.
#include "core/app/RibbonDefinition.h"

#include "core/base/CommandIds.h"

#include <algorithm>

namespace {

using K = CRibbonElementKind;

// A large button with an image index; the optional drop-down menu is moved into the element rather
// than copied.
CRibbonElementDef Button(int id, const char* text, int image, std::vector<CRibbonMenuItemDef> menu = {}) {
    CRibbonElementDef element;
    element.kind = K::LargeButton;
    element.id = id;
    element.text = text;
    element.image = image;
    element.menu = std::move(menu);
    return element;
}

// An element of the given kind with only an id and a text, no image or menu. It is used for the
// labels, the check box and the login button.
CRibbonElementDef Small(K kind, int id, const char* text) {
    CRibbonElementDef element;
    element.kind = kind;
    element.id = id;
    element.text = text;
    return element;
}

// Carries no id of its own; RibbonCommandIds skips any id of 0.
CRibbonElementDef Separator() {
    CRibbonElementDef element;
    element.kind = K::Separator;
    return element;
}

// Every slider runs 0 to 100, starts at the middle (50) and is 100 wide.
CRibbonElementDef Slider(int id) {
    CRibbonElementDef element;
    element.kind = K::Slider;
    element.id = id;
    element.sliderMin = 0;
    element.sliderMax = 100;
    element.sliderPos = 50;
    element.sliderWidth = 100;
    return element;
}

// Builds the whole table once, as categories holding panels holding elements, plus the login
// button, the style menu and the application menu.
CRibbonDefinition MakeDefinition() {
    CRibbonDefinition ribbon;
    // Two categories, "Main" and "System". The two Label elements share
    // ID_BUTTON_IMAGE_PROC_LABEL, so one id appears twice in the table.
    ribbon.categories = {
        {"Main",
         549,
         {
             {"Patient",
              {
                  Button(ID_BUTTON_PATIENT_OPEN_NEW, "New Open", 0),
                  Button(ID_BUTTON_PATIENT_IMPORT, "Import Patient", 22),
                  Button(ID_BUTTON_PATIENT_SAVE_ONE, "Save", 1),
                  Button(ID_BUTTON_PATIENT_SAVE_ALL, "Save.All", 2),
              }},
             {"Operation",
              {
                  Button(ID_BUTTON_PATIENT_DIGITAL_DLG_START, "Ceph", 3),
                  Button(ID_BUTTON_PATIENT_DIGITAL_EDIT, "Edit", 4),
                  Button(ID_BUTTON_PATIENT_DIGITAL_EDIT_ADD_POINT, "Add Point", 5),
                  Button(ID_BUTTON_PATIENT_DIGITAL_EDIT_LINE_POINT, "Point-Line", 6,
                         {
                             {ID_BUTTON_PATIENT_DIGITAL_EDIT_HIDE_CURVE, "Hide Tracing"},
                             {ID_BUTTON_PATIENT_DIGITAL_EDIT_HIDE_WHITE_POINT, "Hide  Assistant Points"},
                             {ID_BUTTON_PATIENT_DIGITAL_EDIT_HIDE_CURVE_AND_WHITE_POINT,
                              "Hide Tracing and Assistant Points"},
                             {ID_BUTTON_PATIENT_DIGITAL_EDIT_HIDE_NONE, "Display All"},
                         }),
                  Button(ID_BUTTON_PATIENT_DIGITAL_EDIT_BASE_LINE, "Reference Axis", 7),
                  Button(ID_BUTTON_PATIENT_DIGITAL_ROATING_PIC_CURVE, "Rotation", 23,
                         {
                             {ID_BUTTON_PATIENT_DIGITAL_ROATING_PIC_CURVE_DO_FH, "FH Plane Alignment"},
                             {ID_BUTTON_PATIENT_DIGITAL_ROATING_PIC_CURVE_DO_ANY, "Rotate Any Angle"},
                             {ID_BUTTON_PATIENT_DIGITAL_ROATING_PIC_CURVE_SPLIT_LINE, "——————————"},
                             {ID_BUTTON_PATIENT_DIGITAL_ROATING_PIC_CURVE_DO_NOT, "No Rotation"},
                         }),
                  Button(ID_BUTTON_PATIENT_DIGITAL_EDIT_OPTION, "Edit Option", 8),
                  Button(ID_BUTTON_PATIENT_DIGITAL_EDIT_UNDO, "Undo", 9),
                  Separator(),
                  Button(ID_BUTTON_PATIENT_DIGITAL_HAND, "Drag", 10),
                  Button(ID_BUTTON_PATIENT_DIGITAL_ZOOM_IN, "Zoom In", 11),
                  Button(ID_BUTTON_PATIENT_DIGITAL_ZOOM_OUT, "Zoom Out", 12),
                  Button(ID_BUTTON_PATIENT_DIGITAL_ZOOM_SCALE, "Zoom", 13,
                         {
                             {ID_BUTTON_ZOOM_SCALE_50, "50%"},
                             {ID_BUTTON_ZOOM_SCALE_75, "75%"},
                             {ID_BUTTON_ZOOM_SCALE_100, "100%"},
                             {ID_BUTTON_ZOOM_SCALE_120, "120%"},
                             {ID_BUTTON_ZOOM_SCALE_150, "150%"},
                             {ID_BUTTON_ZOOM_SCALE_200, "200%"},
                             {ID_BUTTON_ZOOM_SCALE_300, "300%"},
                             {ID_BUTTON_ZOOM_SCALE_400, "400%"},
                             {ID_BUTTON_ZOOM_SCALE_500, "500%"},
                         }),
                  Button(ID_BUTTON_PATIENT_DIGITAL_ORIG_SIZE, "Picture Size", 14),
                  Button(ID_BUTTON_PATIENT_DIGITAL_SCREEN_SIZE, "Screen Size", 15),
                  Separator(),
                  Small(K::Label, ID_BUTTON_IMAGE_PROC_LABEL, "Brightness"),
                  Small(K::Label, ID_BUTTON_IMAGE_PROC_LABEL, "Contrast"),
                  Small(K::CheckBox, ID_CHECK_IMAGE_PROC_ORIG, "Original Image"),
                  Slider(ID_BUTTON_IMAGE_PROC_BRIGHTNESS),
                  Slider(ID_BUTTON_IMAGE_PROC_CONTRAST),
              }},
             {"Result",
              {
                  Button(ID_BUTTON_PATIENT_DIGITAL_REPORT, "Report", 16),
                  Button(ID_BUTTON_PATIENT_DIGITAL_RESULT_CMP, "Result Comparision", 17),
                  Button(ID_BUTTON_PATIENT_DIGITAL_COMPARE, "Superimpose", 18),
                  Button(ID_BUTTON_PATIENT_DIGITAL_THREE_LAYERS, "Merge", 24,
                         {
                             {ID_BUTTON_MERGE_IMPORT_ANOTHER_HEAD, "Load Picture"},
                             {ID_BUTTON_MERGE_CANCEL, "Cancel Merge"},
                         }),
              }},
             {"Setting",
              {
                  Button(ID_BUTTON_SYSTEM_CUSTOM_METHOD, "Customize", 19),
                  Button(ID_BUTTON_SYSTEM_UPDATE_SAMPLE, "Parameter", 20),
                  Button(ID_BUTTON_SYSTEM_SETTING, "Option", 21),
              }},
         }},
        {"System",
         551,
         {
             {"Local Backup",
              {
                  Button(ID_BUTTON_SYS_BACKUP_SET, "Backup Setting", 1),
                  Button(ID_BUTTON_SYS_RESTORE, "Restore", 4),
              }},
             {"Cloud", {Button(ID_BUTTON_CLOUD_PATIENT, "Cloud Patients", 2)}},
             {"System",
              {
                  Button(ID_BUTTON_SYS_HELP, "Help", 3),
                  Button(ID_BUTTON_SYS_UPDATE, "Update", 5),
                  Button(ID_BUTTON_SYS_ABOUT, "About", 0),
              }},
         }},
    };
    // Made with Small though its kind is LargeButton, so it has no image index and no menu.
    ribbon.loginButton = Small(K::LargeButton, ID_BUTTON_USER_LOGIN, "Login");
    ribbon.styleMenuText = "Style";
    // These five ids are also in kAvailable, so the styles stay usable before sign-in.
    ribbon.styleMenu = {
        {ID_VIEW_APPLOOK_OFF_2007_BLUE, "Blue Style"},     {ID_VIEW_APPLOOK_OFF_2007_BLACK, "Black Style"},
        {ID_VIEW_APPLOOK_OFF_2007_SILVER, "Silver Style"}, {ID_VIEW_APPLOOK_OFF_2007_AQUA, "Aqua Style"},
        {ID_VIEW_APPLOOK_WINDOWS_7, "Windows 7"},
    };
    ribbon.applicationImage = 550;
    // The application menu holds Exit only; the recent files are listed under their own text.
    ribbon.applicationMenu = {{ID_APP_EXIT, "Exit"}};
    ribbon.recentFilesText = "Recent Files";
    return ribbon;
}

} // namespace

// A function-local static, built on the first call (initialisation is thread-safe in C++11). Every
// later call returns the same object, so the table is never rebuilt.
const CRibbonDefinition& RibbonDefinition() {
    static const CRibbonDefinition ribbon = MakeDefinition();
    return ribbon;
}

// Lists each command id once, in this order: application menu, login button, style menu, then
// every element of every panel, each followed by its menu items. For example, the label id shared
// by Brightness and Contrast is listed only at its first place.
std::vector<int> RibbonCommandIds() {
    std::vector<int> ids;
    auto add = [&ids](int id) {
        // The linear find keeps the first occurrence, so the table's order decides the list's
        // order.
        if (id != 0 && std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    };
    const CRibbonDefinition& ribbon = RibbonDefinition();
    for (const CRibbonMenuItemDef& item : ribbon.applicationMenu)
        add(item.id);
    add(ribbon.loginButton.id);
    for (const CRibbonMenuItemDef& item : ribbon.styleMenu)
        add(item.id);
    for (const CRibbonCategoryDef& category : ribbon.categories)
        for (const CRibbonPanelDef& panel : category.panels)
            for (const CRibbonElementDef& element : panel.elements) {
                add(element.id);
                for (const CRibbonMenuItemDef& item : element.menu)
                    add(item.id);
            }
    return ids;
}

// True for every id not listed below, including ids that are not in the ribbon at all. For
// example, ID_BUTTON_SYS_HELP gives false and ID_BUTTON_PATIENT_SAVE_ONE gives true.
bool CommandNeedsSignIn(int id) {
    // Signing in, backup and restore, cloud patients, help, update, about and the styles, and the
    // display filters whose own rule asks for an open view only.
    constexpr int kAvailable[] = {
        ID_BUTTON_USER_LOGIN,
        ID_BUTTON_SYS_BACKUP_SET,
        ID_BUTTON_SYS_RESTORE,
        ID_BUTTON_CLOUD_PATIENT,
        ID_BUTTON_SYS_HELP,
        ID_BUTTON_SYS_UPDATE,
        ID_BUTTON_SYS_ABOUT,
        ID_VIEW_APPLOOK_OFF_2007_BLUE,
        ID_VIEW_APPLOOK_OFF_2007_BLACK,
        ID_VIEW_APPLOOK_OFF_2007_SILVER,
        ID_VIEW_APPLOOK_OFF_2007_AQUA,
        ID_VIEW_APPLOOK_WINDOWS_7,
        ID_APP_EXIT,
        ID_BUTTON_PATIENT_DIGITAL_EDIT_HIDE_CURVE,
        ID_BUTTON_PATIENT_DIGITAL_EDIT_HIDE_WHITE_POINT,
        ID_BUTTON_PATIENT_DIGITAL_EDIT_HIDE_CURVE_AND_WHITE_POINT,
        ID_BUTTON_PATIENT_DIGITAL_EDIT_HIDE_NONE,
    };
    // A linear search of the short fixed list; the answer is true when the search reaches the end.
    return std::find(std::begin(kAvailable), std::end(kAvailable), id) == std::end(kAvailable);
}
