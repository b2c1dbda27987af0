// The steps of saving an image view into its progress folder that need no window: writing the
// rendered image and the point file through the view, storing the progress and patient rows,
// dropping the progress's cached superimposition data and clearing the modified flags.
#pragma once

#include <QString>

#include <cstdint>

class CPatient;
class CPatientProcess;
class IPlovitanView;

// Where the save dialog said the files go, and the shot time it returned.
struct image_view_save_target {
    QString imageSavePath; // empty: no rendered image (the progress has none)
    QString pointSavePath;
    int64_t shotTime = 0;
};

// Writes both files and the rows. 1 when everything was stored; -1 when a file could not be
// written (the old files stay, nothing else changes, the view stays modified) or when the patient
// row update failed. Targets outside the patient's folder are refused with a message.
int StoreImageView(CPatient& patient, CPatientProcess& progress, IPlovitanView& view,
                   const image_view_save_target& target);

// Opens the patient's database, writes the progress row and the patient row with LastTime set to
// now ("yyyy-MM-dd HH:mm:ss"). 1 when the patient row was updated, -1 otherwise.
int StoreProgressRows(CPatient& patient, const CPatientProcess& progress);

// Opens the patients database at the path, writes the progress row and closes it; false when the
// database could not be opened or the row not written.
bool StoreProgressRow(const QString& dbPath, const CPatientProcess& progress);
