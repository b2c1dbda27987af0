// Helpers of the package tests: data folders with a patient database, stored patients with files,
// snapshots of everything an import may change, and scripted answers to the name-clash question.
#pragma once

#include "core/database/Patient.h"
#include "core/patient/PackageImport.h"
#include "support/TestSupport.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

// Makes a fresh data folder (with an empty "patients.db") under the test's own folder and makes
// it the user data folder. Returns it with its trailing "/".
QString UseNewDataFolder(const QString& name);

// A small JPEG picture whose pixels depend on `seed`.
QByteArray ProgressImageBytes(unsigned seed);
// A point file holding one landmark whose place depends on `seed`.
QByteArray ProgressPointBytes(unsigned seed);

// Stores a patient with one progress per name in the current data folder and database, each
// with an image and a point file whose bytes depend on `seed` (seed + the progress's position),
// plus "Superimposition", "ResultCompare" and a loose file in the patient folder.
CPatient StorePatient(const QString& name, const QStringList& progressNames, unsigned seed);

// The database file's bytes and every file and folder of the data folder except the work folder.
struct CDataState {
    QByteArray database;
    QMap<QString, QByteArray> tree;
    bool operator==(const CDataState& other) const = default;
};
CDataState CaptureDataState();

// A confirmation that records each question and gives the same answer every time.
struct CScriptedAnswer {
    import_confirm_answer answer;
    QStringList questions; // "<kind>:<taken name>"
    ImportConfirmStep Step();
};

// Rows as the sqlite3 program prints them.
QString PatientRows(const QString& dbPath);
QString ProcessRows(const QString& dbPath);

// The picture and point files the patient database of `data` lists that are not there.
QStringList MissingListedFiles(const QString& data);

// Runs `change` in a child process that is killed at its `crashAt`-th crash point (0: never).
// True when the child was killed there, false when it finished first (and then succeeded).
bool ChangeKilledAt(int crashAt, const std::function<bool()>& change);

// Runs `change` over fresh copies of one data folder, killed at each crash point in turn until it
// gets through. After the next start's recovery every copy must hold the folder's old or new
// state, with every listed file there and no staging folder left. `fresh(label)` makes a copy,
// makes it the user data folder and returns it. Returns the number of crash points met.
int ExpectEveryCrashEndsWholly(const std::function<QString(const QString&)>& fresh,
                               const std::function<bool()>& change);
