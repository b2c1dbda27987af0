// What the patient pane's tree shows for the open patient: one node per distinct progress name
// whose folder exists, and under it one node per progress record whose image file exists. Also
// the rule that keeps every path taken from a record inside the patient's folder.
#pragma once

#include "core/database/Patient.h"

#include <QString>

#include <vector>

struct patient_tree_image {
    QString text;     // the image's file name
    int processIndex; // of its progress record
};

struct patient_tree_progress {
    QString name;
    std::vector<patient_tree_image> images;
};

struct patient_tree {
    QString patientName;
    // False when the patient folder could not be made (its message is shown): no progress nodes.
    bool folderReady = false;
    std::vector<patient_tree_progress> progresses;
};

// Makes the patient folder when it is missing, then collects the progress and image nodes in
// the record's order. Folders or files that would lie outside the patient folder are left out.
patient_tree BuildPatientTree(const CPatient& patient);

// True when the path lies strictly inside the patient's folder, and that folder strictly inside
// the user data folder: names from records and dialogs never reach anything else.
bool IsInsidePatientFolder(const CPatient& patient, const QString& path);

// The first progress record of that ProcessIndex, or null.
CPatientProcess* FindProgressRecord(CPatient& patient, int processIndex);
