// Import of patient packages ("*.qmv") and progress packages ("*.qmr"). The package is unpacked
// into the work folder and checked whole; only then do its files move into the data folder and
// its rows go into the database, both or neither. A name that is already taken is settled by a
// question to the user (the confirmation dialog, or anything else that answers it).
#pragma once

#include "core/database/Patient.h"

#include <QDateTime>
#include <QString>

#include <functional>

// What is imported: the `kind` of the confirmation.
enum CImportKind { kImportKindProgress = 1, kImportKindPatient = 2 };

// The answers to a name clash.
enum CImportChoice { kImportGiveUp = 0, kImportAutoRename = 1, kImportRename = 2, kImportCover = 3 };

struct import_confirm_answer {
    int choice = kImportGiveUp;
    // kImportAutoRename: the progress name with the suffix, or for a patient the suffix alone;
    // kImportRename: the typed name.
    QString newName;
};

// Asks what to do about `takenName`. `record`: for a progress the open patient (whose progress
// names a new name must avoid), for a patient the record being imported.
using ImportConfirmStep =
    std::function<import_confirm_answer(int kind, const CPatient& record, const QString& takenName)>;

// The automatic-rename suffix for that local time: "-%Y-%m-%d-%H%M%S".
QString ImportRenameSuffix(const QDateTime& when);

// The confirmation's OK: turns the checked choice (and the typed name for kImportRename) into the
// answer. False, after the message, when the dialog has to stay open: an empty or unusable name
// ("Please input name"), a progress name the record already has ("Process already exist"), a
// patient name stored in the current patient database ("Patient already exist: %s").
bool ResolveImportChoice(int kind, const CPatient& record, const QString& takenName, int choice,
                         const QString& typedName, const QDateTime& now, import_confirm_answer& answer);

// Adds the progress of a progress package to the open patient: its folder goes into the patient
// folder, its row into the database the patient came from (`DbPath`), and the record, with a
// new ProcessIndex, to the patient's progresses. Answered Cover, its folder goes over the stored
// progress of that name and its record takes the place of the row of the same image, under that
// row's ProcessIndex (a new row when no row has that image); the other rows stay. `beforeCover` runs
// first, before anything is written, and when it returns false the import stops there without a
// message. A package whose configuration names files it does not carry, or that would leave two rows
// of the progress naming one file, is refused. False when nothing was imported (after the message; a
// name clash given up shows none).
bool ImportPatientProgress(CPatient& openPatient, const QString& packagePath,
                           const ImportConfirmStep& confirm, const std::function<bool()>& beforeCover = {});

// Stores the patient of a patient package in the current patient database and data folder.
// Answered Cover, the package takes the place of the stored patient of that name: one row, one
// folder; the stored rows of the package's images (matched within each progress) keep their
// ProcessIndex, others stay as they are; the row keeps its change time (LastTime), which a package
// does not carry. A record listed twice is taken once; a package that would leave two rows of one
// progress naming one file is refused.
// `imported` receives the record to open (DbPath set); false, with `imported` untouched, when
// nothing was imported (after the message; a name clash given up shows none). `checked` runs once
// the package has been unpacked and checked, before the database is read or anything is written;
// when it returns false the import stops there without a message.
bool ImportPatient(const QString& packagePath, const ImportConfirmStep& confirm, CPatient& imported,
                   const std::function<bool()>& checked = {});
