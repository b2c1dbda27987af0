// Norm sample sets as the norm sample editor works on them: built from the engine's norm rows,
// their names checked, edits stored through the engine, and exchanged with Excel 97-2003 workbooks
// (one sheet per set, no header row).
#pragma once

#include "core/tracing/MethodResult.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class CCephEngine;

// Every set has these four text cells: measurement name, value, norm, standard deviation.
inline constexpr int kSampleSetColumns = 4;
// A sheet name holds at most this many characters.
inline constexpr int kMaxSampleNameLength = 31;

// One set per distinct sample name of the engine's norm rows, in the order of first appearance;
// each with one row per catalogue measurement (title and blank rows left out): the last row of
// that set, else the row of "Default"; a measurement without either gets no row.
std::vector<sample_result_desc> LoadSampleSets(CCephEngine& engine);

// Index of the first set of that exact name, or of a name equal ignoring case; -1 when none.
int FindSampleSet(const std::vector<sample_result_desc>& sets, const QString& name);
int FindSampleSetNoCase(const std::vector<sample_result_desc>& sets, const QString& name);

// Whether a new set may take the name; otherwise shows why: empty, the reserved "Default", a name
// that exists ignoring case, or one that neither a sheet nor the ANSI code page can hold (more
// than 31 characters, one of : \ / ? * [ ], a control character, a quote at either end, a
// character CP936 lacks).
bool AcceptNewSampleName(const QString& name, const std::vector<sample_result_desc>& sets);

// A copy of `from` under the name `name` (every row's SampleName too).
sample_result_desc CopySampleSet(const sample_result_desc& from, const QString& name);

// The editor's norm and standard-deviation texts of one row.
struct sample_norm_edit {
    QString norm;
    QString deviation;
};

// The set with the list's texts taken in as `name`'s edits, as they would be stored; `changed`
// counts the cells that differ. The set itself for "Default" (its rows are the built-in norms) or
// when the list's row count differs from the set's.
sample_result_desc ApplySampleEdits(const sample_result_desc& set, const QString& name,
                                    const std::vector<sample_norm_edit>& edits, int* changed = nullptr);

// Takes the list's texts into the set as `name`'s edits and stores its rows through the engine in
// one transaction, then reloads the engine's norm rows. Nothing for "Default" (its rows are the
// built-in norms) or when the list's row count differs from the set's. The number of changed
// cells, or -1 when the store failed (the file and the set stay as they were).
int SaveSampleEdits(CCephEngine& engine, sample_result_desc& set, const QString& name,
                    const std::vector<sample_norm_edit>& edits);

// Writes one sheet per set, named like it. Shows "The saving sample data set can't be null!"
// without sets; true when the file was written.
bool ExportSampleWorkbook(const std::vector<sample_result_desc>& sets, const QString& path);

// What an import did, for its messages.
struct sample_import_report {
    QStringList imported; // the sets the sheets replaced or added
    QStringList invalidSheets;
    QStringList textCells;   // "Sheet!C12": a norm or deviation that is no number; nothing imported
    QStringList unknownRows; // "Sheet!A7": names no measurement of the catalogue, so left out
    QStringList kept;        // existing sets the user chose not to replace
};

// Reads the workbook's sheets into sets (a sheet named "Default" is skipped, a sheet named like a
// set ignoring case replaces that set when `askReplace` agrees, or always without one) and stores every row
// of every set through the engine in one transaction; then reloads the engine's norm rows. Shows a message
// for an unreadable workbook, for refused sheets and for rows naming no measurement. A norm or
// standard-deviation cell that holds something other than a number refuses the whole workbook, naming every
// such cell. An empty one keeps the set's value. The number of sheets imported; 0 or -1 (unreadable, refused,
// or the store failed) leave `sets` and the database as they were.
int ImportSampleWorkbook(CCephEngine& engine, const QString& path, std::vector<sample_result_desc>& sets,
                         sample_import_report* report = nullptr,
                         const std::function<bool(const QString& name)>& askReplace = {});

// A norm text as this program writes it: "%3.1f", or more decimals where one would lose some;
// always in the C locale.
QString FormatNormNumber(double value);
