// Brings a patient's progresses into shape before the patient is opened or uploaded: a progress
// whose folder is missing is dropped with a message, a folder still named after an old Chinese
// phase is copied to its English stage name (never over different files) and the row renamed, and
// a progress without its image is dropped.
#pragma once

#include "core/database/Patient.h"

#include <QString>

#include <vector>

class CPatientDB;

class CProgressFolderPass {
public:
    enum class CopyResult { Copied, Clash, Failed };

    // The patient's progresses of `db` that can be opened, in database order. `summary` gets one
    // line per progress moved to a new folder (empty when none moved).
    static std::vector<CPatientProcess> Run(CPatientDB& db, const CPatient& patient, QString* summary);

    // Copies the folder tree into `target` (created when missing). A file already there with the
    // same content is left as it is; any other entry in the way (a different file, a folder where a
    // file goes or the reverse, a link) is a clash, and then nothing is copied at all.
    static CopyResult CopyWithoutOverwrite(const QString& source, const QString& target);
};
