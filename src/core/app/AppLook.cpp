// The table of application looks and their colours.
#include "core/app/AppLook.h"

#include "core/base/CommandIds.h"
#include "core/platform/Settings.h"

namespace {

// One row per look: its command id, the name of a built-in widget style, and eight RGB colours.
// MakePalette turns the first five colours into a palette, and AppLookFor copies the last three as
// the ribbon colours.
struct CLookRow {
    int id;
    const char* style;
    QRgb window, base, button, text, highlight, ribbonTop, ribbonBottom, ribbonBorder;
};

// Each look has its own colours; "Windows" styles draw the classic bevelled controls.
constexpr CLookRow kLooks[] = {
    {ID_VIEW_APPLOOK_WIN_2000, "Windows", 0xD4D0C8, 0xFFFFFF, 0xD4D0C8, 0x000000, 0x0A246A, 0xD4D0C8,
     0xC0BCB4, 0x808080},
    {ID_VIEW_APPLOOK_OFF_XP, "Fusion", 0xF0EEE8, 0xFFFFFF, 0xEAE8E2, 0x000000, 0x316AC5, 0xF7F6F3, 0xE2DFD8,
     0x9D9D92},
    {ID_VIEW_APPLOOK_WIN_XP, "Windows", 0xECE9D8, 0xFFFFFF, 0xECE9D8, 0x000000, 0x316AC5, 0xF4F3EB, 0xDCD8C2,
     0x7F9DB9},
    {ID_VIEW_APPLOOK_OFF_2003, "Fusion", 0xC4DAFA, 0xFFFFFF, 0xD6E6FC, 0x000000, 0x3169C6, 0xE3EFFF, 0x9EBEF5,
     0x3B619C},
    {ID_VIEW_APPLOOK_VS_2005, "Fusion", 0xEEEDE5, 0xFFFFFF, 0xE5E3D8, 0x000000, 0x316AC5, 0xFBFAF6, 0xD8D5C5,
     0xA0A08C},
    {ID_VIEW_APPLOOK_VS_2008, "Fusion", 0xE9ECF2, 0xFFFFFF, 0xDDE3EE, 0x000000, 0x3399FF, 0xF5F7FB, 0xC9D3E6,
     0x8E9BBC},
    {ID_VIEW_APPLOOK_OFF_2007_BLUE, "Fusion", 0xBFDBFF, 0xFFFFFF, 0xD5E6FB, 0x15428B, 0xFFBD69, 0xE3EEFD,
     0xB1CDF3, 0x8DB2E3},
    {ID_VIEW_APPLOOK_OFF_2007_BLACK, "Fusion", 0x535353, 0x2F2F2F, 0x6A6A6A, 0xFFFFFF, 0xFFBD69, 0x6E6E6E,
     0x3B3B3B, 0x1E1E1E},
    {ID_VIEW_APPLOOK_OFF_2007_SILVER, "Fusion", 0xD0D4DD, 0xFFFFFF, 0xE6E9EE, 0x000000, 0xFFBD69, 0xF2F3F6,
     0xCDD2DB, 0xA5ACB5},
    {ID_VIEW_APPLOOK_OFF_2007_AQUA, "Fusion", 0xC9D9EA, 0xFFFFFF, 0xDCE7F2, 0x1F3A5F, 0x7FC6E8, 0xE9F1F8,
     0xB4CCE3, 0x87A9CB},
    {ID_VIEW_APPLOOK_WINDOWS_7, "Windows", 0xF0F0F0, 0xFFFFFF, 0xF5F6F7, 0x1E395B, 0x3399FF, 0xFDFEFF,
     0xDAE4F1, 0xB9C9DA},
};

// Linear search by command id. Returns null when no row matches, and AppLookFor then falls back to
// another row.
const CLookRow* FindLook(int id) {
    for (const CLookRow& row : kLooks)
        if (row.id == id)
            return &row;
    return nullptr;
}

QPalette MakePalette(const CLookRow& row) {
    const QColor window(row.window), base(row.base), button(row.button), text(row.text);
    // QPalette(button, window) derives the remaining roles, such as light, dark, mid and shadow,
    // from these two colours; the lines below override only the roles each look sets itself.
    QPalette palette(button, window);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window.lighter(104));
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::ButtonText, text);
    // Text colour follows the base's lightness, not the row's text colour: the Office 2007 Black
    // base 0x2F2F2F has lightness 47, below 128, so its text is white.
    palette.setColor(QPalette::Text, base.lightness() < 128 ? QColor(Qt::white) : QColor(Qt::black));
    palette.setColor(QPalette::Highlight, QColor(row.highlight));
    // The orange 0xFFBD69 has lightness (255+105)/2 = 180, above 160, so it gets black text;
    // 0x316AC5 gives (197+49)/2 = 123, so it gets white.
    palette.setColor(QPalette::HighlightedText,
                     QColor(row.highlight).lightness() > 160 ? Qt::black : Qt::white);
    palette.setColor(QPalette::ToolTipBase, QColor(0xFFFFE1));
    palette.setColor(QPalette::ToolTipText, Qt::black);
    // Disabled text is lightened on dark windows and darkened on light ones, so it always stands
    // apart from the window colour.
    const QColor disabled = window.lightness() < 128 ? window.lighter(160) : window.darker(150);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(QPalette::Disabled, role, disabled);
    return palette;
}

} // namespace

bool IsOfficeLook(int id) {
    // Range test: it holds only while the four Office 2007 ids are consecutive from BLUE to AQUA.
    return id >= ID_VIEW_APPLOOK_OFF_2007_BLUE && id <= ID_VIEW_APPLOOK_OFF_2007_AQUA;
}

CAppLook AppLookFor(int id, int currentOfficeLook) {
    const CLookRow* row = FindLook(id);
    if (!row)
        row = FindLook(IsOfficeLook(currentOfficeLook) ? currentOfficeLook : ID_VIEW_APPLOOK_OFF_2007_BLUE);
    CAppLook look;
    look.id = id;
    // id keeps the requested value while paletteId names the row actually used, so a caller can
    // tell when a fallback happened.
    look.paletteId = row->id;
    look.styleName = QString::fromLatin1(row->style);
    look.palette = MakePalette(*row);
    look.ribbonTop = QColor(row->ribbonTop);
    look.ribbonBottom = QColor(row->ribbonBottom);
    look.ribbonBorder = QColor(row->ribbonBorder);
    return look;
}

int ReadAppLook() {
    bool ok = false;
    const int id = OpenProfile()->value(QLatin1String(kAppLookKey), kDefaultAppLook).toInt(&ok);
    // A stored value that isn't a number gives the default. A numeric id with no row is returned
    // unchanged, and AppLookFor resolves it.
    return ok ? id : kDefaultAppLook;
}

void WriteAppLook(int id) {
    OpenProfile()->setValue(QLatin1String(kAppLookKey), id);
}
