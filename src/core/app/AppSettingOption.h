// What the "Option Dialog" decides and draws: the texts of its two database fields, the check and
// store behind its OK, and the watermark preview. The dialog only gathers the texts and shows results.
#pragma once

#include <QRect>
#include <QString>

#include <functional>

class QPainter;
struct CAppConfig;

// The two read-only fields: a database file's path when the file exists, else an invalid-file text
// naming that path.
struct CDataFolderTexts {
    QString patientDb;
    QString measurementDb;
};

// For the current user data folder, as the dialog opens ("Invalid database file: %s").
CDataFolderTexts CurrentDataFolderTexts();
// For a folder just picked: "Patient database file is invalid: %s" and its measurement twin, or,
// where nothing lies at the database's path, that OK makes a new one there.
CDataFolderTexts ChosenDataFolderTexts(const QString& folder);

// TRUE when `folder` may become the user data folder: the current one again, or an existing
// writable folder that neither lies inside the current one nor contains it. Otherwise shows why
// (a folder that doesn't exist is named as such).
bool CheckNewDataFolder(const QString& folder);

// What OK needs besides the typed texts. `opened`: the settings as the dialog opened them (null:
// the record as it is at OK), which tells the settings the dialog changed from the others.
// `leaveFolder`: runs before another folder is taken and closes what belongs to the old one;
// false keeps the old folder and the dialog open.
struct COptionContext {
    const CAppConfig* opened = nullptr;
    std::function<bool()> leaveFolder;
};

// OK of the dialog: checks the folder text, makes it the user data folder, takes over the watermark
// text and image path, and writes the settings row into its "patients.db". Another folder with a
// settings row of its own keeps it: the record takes that folder's settings, with only what the
// dialog changed written over them. A folder without a database gets what the first start makes
// (the measurement folder, a new database with the settings in use); a folder whose database can't
// be opened or upgraded is refused and the folder stays as it was. A new folder is written into
// the signed-in user's "config.ini", where the next sign-in finds it. TRUE when the dialog may
// close; FALSE (after a message, unless `leaveFolder` refused) when it has to stay open.
bool ApplyOptionSettings(const QString& folder, const QString& watermarkText, const QString& watermarkImage,
                         const COptionContext& context = {});

// The preview of the watermark in `area`: nothing when it is switched off; else the area filled with
// the colour found at its pixel (1, 1), the picture (shrunk to half the area at most) standing on the
// centre line and the text hanging from it.
void DrawWatermarkPreview(QPainter& painter, QRect area, const CAppConfig& config);
