// Reads an open patient's record again from its database after a change stored it there (a package
// import, a cloud download), so that what the pane later writes back is what was stored.
#pragma once

class CPatient;

// Takes the patient's row (found by PatientID under its name) and its progress rows from the
// database at `DbPath`. What only memory holds of a progress that keeps its ProcessIndex (its
// superimposition folder, tracings and marks) stays with it, so open views lose nothing. False,
// with the record unchanged, when the row can't be read (a database failure is reported).
bool ReloadPatientRecord(CPatient& patient);
