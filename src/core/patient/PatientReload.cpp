// Reloading the open patient's record from its database.
#include "core/patient/PatientReload.h"

#include "core/database/Patient.h"
#include "core/database/PatientDB.h"
#include "core/patient/PatientTree.h"

#include <algorithm>
#include <vector>

// Builds the new record in a local copy and assigns it to `patient` only at the end, so every
// early false leaves the caller's record as it was.
bool ReloadPatientRecord(CPatient& patient) {
    if (patient.DbPath.isEmpty())
        return false;
    CPatientDB db;
    if (db.OpenPatientDB(patient.DbPath) != 0)
        return false;
    std::vector<CPatient> found;
    if (db.FindPatientsByName(patient.PatientName, &found) < 0)
        return false;
    // Several patients can share a name, so the name search may return more than one row; the ID
    // picks the one that belongs to this record.
    const auto row = std::find_if(found.begin(), found.end(),
                                  [&](const CPatient& p) { return p.PatientID == patient.PatientID; });
    if (row == found.end())
        return false;
    CPatient reloaded = *row;
    if (db.GetProcesses(reloaded.PatientID, &reloaded.Processes) < 0)
        return false;
    // The copy read from the database is given the path it was read from.
    reloaded.DbPath = patient.DbPath;
    for (CPatientProcess& process : reloaded.Processes) {
        process.PatientName = reloaded.PatientName;
        // Progresses are matched by ProcessIndex; a progress new in the database has no held match
        // and keeps only what was just read.
        if (const CPatientProcess* held = FindProgressRecord(patient, process.ProcessIndex)) {
            process.SuperimposeDir = held->SuperimposeDir;
            process.Modified = held->Modified;
            process.LoadedTracing = held->LoadedTracing;
            process.Tracings = held->Tracings;
        }
    }
    patient = std::move(reloaded);
    return true;
}
