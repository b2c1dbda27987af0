// Command identifiers of the main window: the ribbon's commands, the visual styles and the
// framework commands the ribbon refers to. Stored values (the profile's look) use these numbers.
#pragma once

// Visual styles.
constexpr int ID_VIEW_APPLOOK_WIN_2000 = 205;
// Each style id is distinct. The profile's look stores these numbers, so renumbering one would
// make a saved look select another style or none.
constexpr int ID_VIEW_APPLOOK_OFF_XP = 206;
constexpr int ID_VIEW_APPLOOK_WIN_XP = 207;
constexpr int ID_VIEW_APPLOOK_OFF_2003 = 208;
constexpr int ID_VIEW_APPLOOK_VS_2005 = 209;
constexpr int ID_VIEW_APPLOOK_VS_2008 = 210;
// The numbering jumps from 210 to 215 here. Only the values matter, so a new style should take an
// unused number rather than shift these.
constexpr int ID_VIEW_APPLOOK_OFF_2007_BLUE = 215;
constexpr int ID_VIEW_APPLOOK_OFF_2007_BLACK = 216;
constexpr int ID_VIEW_APPLOOK_OFF_2007_SILVER = 217;
constexpr int ID_VIEW_APPLOOK_OFF_2007_AQUA = 218;
constexpr int ID_VIEW_APPLOOK_WINDOWS_7 = 219;

// Ribbon commands.
constexpr int ID_BUTTON_PATIENT_OPEN_NEW = 32871;
// Ribbon command ids must stay distinct from one another. ToolbarCommandIds and the saved toolbar
// entries identify a command by this number alone. When toolbars load, any saved id the ribbon no
// longer carries is dropped.
constexpr int ID_BUTTON_PATIENT_SAVE_ONE = 32872;
constexpr int ID_BUTTON_PATIENT_SAVE_ALL = 32873;
constexpr int ID_BUTTON_PATIENT_DIGITAL_EDIT = 32874;
constexpr int ID_BUTTON_PATIENT_DIGITAL_COMPARE = 32875;
constexpr int ID_BUTTON_PATIENT_DIGITAL_REPORT = 32876;
constexpr int ID_BUTTON_PATIENT_DIGITAL_HAND = 32881;
constexpr int ID_BUTTON_PATIENT_DIGITAL_ZOOM_IN = 32882;
constexpr int ID_BUTTON_PATIENT_DIGITAL_ZOOM_OUT = 32883;
constexpr int ID_BUTTON_PATIENT_DIGITAL_ORIG_SIZE = 32884;
constexpr int ID_BUTTON_PATIENT_DIGITAL_SCREEN_SIZE = 32885;
constexpr int ID_BUTTON_SYSTEM_SETTING = 32890;
constexpr int ID_BUTTON_SYSTEM_CUSTOM_METHOD = 32891;
constexpr int ID_BUTTON_SYSTEM_UPDATE_SAMPLE = 32892;
constexpr int ID_BUTTON_PATIENT_DIGITAL_EDIT_OPTION = 32893;
constexpr int ID_BUTTON_IMAGE_PROC_LABEL = 32894;
constexpr int ID_BUTTON_PATIENT_DIGITAL_DLG_START = 32895;
constexpr int ID_BUTTON_PATIENT_DIGITAL_ZOOM_SCALE = 32896;
// These nine ids run consecutively from 32899 to 32907. Inserting one among them would mean
// renumbering the rest, and toolbars saved with the old numbers would then load different commands
// or lose them.
constexpr int ID_BUTTON_ZOOM_SCALE_50 = 32899;
constexpr int ID_BUTTON_ZOOM_SCALE_75 = 32900;
constexpr int ID_BUTTON_ZOOM_SCALE_100 = 32901;
constexpr int ID_BUTTON_ZOOM_SCALE_120 = 32902;
constexpr int ID_BUTTON_ZOOM_SCALE_150 = 32903;
constexpr int ID_BUTTON_ZOOM_SCALE_200 = 32904;
constexpr int ID_BUTTON_ZOOM_SCALE_300 = 32905;
constexpr int ID_BUTTON_ZOOM_SCALE_400 = 32906;
constexpr int ID_BUTTON_ZOOM_SCALE_500 = 32907;
constexpr int ID_BUTTON_IMAGE_PROC_BRIGHTNESS = 32916;
constexpr int ID_BUTTON_IMAGE_PROC_CONTRAST = 32917;
constexpr int ID_CHECK_IMAGE_PROC_ORIG = 32918;
constexpr int ID_BUTTON_PATIENT_DIGITAL_EDIT_ADD_POINT = 32919;
constexpr int ID_BUTTON_PATIENT_DIGITAL_EDIT_LINE_POINT = 32920;
constexpr int ID_BUTTON_PATIENT_DIGITAL_EDIT_UNDO = 32921;
constexpr int ID_BUTTON_SYS_BACKUP_SET = 32922;
constexpr int ID_BUTTON_SYS_RESTORE = 32923;
constexpr int ID_BUTTON_PATIENT_IMPORT = 32925;
constexpr int ID_BUTTON_SYS_ABOUT = 32927;
constexpr int ID_BUTTON_SYS_UPDATE = 32928;
constexpr int ID_BUTTON_SYS_HELP = 32929;
constexpr int ID_BUTTON_PATIENT_DIGITAL_RESULT_CMP = 32930;
constexpr int ID_BUTTON_PATIENT_DIGITAL_EDIT_BASE_LINE = 32933;
constexpr int ID_BUTTON_PATIENT_DIGITAL_ROATING_PIC_CURVE = 32942;
constexpr int ID_BUTTON_PATIENT_DIGITAL_ROATING_PIC_CURVE_DO_FH = 32943;
constexpr int ID_BUTTON_PATIENT_DIGITAL_ROATING_PIC_CURVE_DO_ANY = 32944;
constexpr int ID_BUTTON_PATIENT_DIGITAL_ROATING_PIC_CURVE_DO_NOT = 32945;
constexpr int ID_BUTTON_PATIENT_DIGITAL_ROATING_PIC_CURVE_SPLIT_LINE = 32946;
constexpr int ID_BUTTON_PATIENT_DIGITAL_EDIT_HIDE_CURVE = 32947;
constexpr int ID_BUTTON_PATIENT_DIGITAL_EDIT_HIDE_WHITE_POINT = 32948;
constexpr int ID_BUTTON_PATIENT_DIGITAL_EDIT_HIDE_CURVE_AND_WHITE_POINT = 32949;
constexpr int ID_BUTTON_PATIENT_DIGITAL_EDIT_HIDE_NONE = 32950;
constexpr int ID_BUTTON_USER_LOGIN = 32951;
constexpr int ID_BUTTON_PATIENT_DIGITAL_THREE_LAYERS = 32954;
constexpr int ID_BUTTON_MERGE_IMPORT_ANOTHER_HEAD = 32956;
constexpr int ID_BUTTON_MERGE_CANCEL = 32957;
constexpr int ID_BUTTON_CLOUD_PATIENT = 32962;

// Commands no ribbon element carries: the toolbar customize dialog, the last button of every
// user toolbar, and the windows dialog, the last entry of the tabs' document list.
constexpr int ID_VIEW_CUSTOMIZE = 126;
// These two ids lie outside both ranges above, so they cannot collide with a style or a ribbon
// command.
constexpr int ID_WINDOW_MANAGER = 131;
// These are plain char strings holding only the English text, so the caller converts them to
// QString itself.
constexpr char kCustomizeText[] = "Customize...";
constexpr char kWindowManagerText[] = "Windows...";

// The application menu's "Exit".
constexpr int ID_APP_EXIT = 57665;
