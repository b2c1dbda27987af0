// The application looks (visual styles): the command id of a look chooses a widget style, a
// palette and the ribbon's colours. The profile keeps the id as "ApplicationLook".
#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

constexpr int kDefaultAppLook = 217; // silver
constexpr const char* kAppLookKey = "ApplicationLook";

struct CAppLook {
    int id = 0;        // the look that was asked for
    int paletteId = 0; // the look whose colours are used (an unknown id keeps the current ones)
    QString styleName; // a built-in widget style
    QPalette palette;
    QColor ribbonTop; // the ribbon's background, top to bottom
    QColor ribbonBottom;
    QColor ribbonBorder; // panel frames
};

// The look for a command id. Ids without a look of their own take the last chosen of the
// "Office 2007" family (215 to 218), `currentOfficeLook`, unchanged.
CAppLook AppLookFor(int id, int currentOfficeLook);

// True for the four "Office 2007" looks, whose colours an unknown id keeps.
bool IsOfficeLook(int id);

// The profile's look, the default when it has none.
int ReadAppLook();
void WriteAppLook(int id);
