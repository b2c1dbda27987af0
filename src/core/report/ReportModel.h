// What the measurement result dialog shows and writes, without its widgets: in single mode the
// tables of a view's current tracing, in comparison mode those of every progress of a copy of the
// open patient, whose point files it reads; the method and sample lists, the current choice, the
// shown table, the display mode, the first shown row and the default output paths.
#pragma once

#include "core/base/LangText.h"
#include "core/database/Patient.h"
#include "core/tracing/MethodResult.h"

#include <QDateTime>
#include <QString>

#include <vector>

class CCephEngine;
class CurvedObjectInfo;
class IPlovitanView;

// An entry of the method or sample list: a name and how often it was met while the list was built.
struct report_name_count {
    QString name;
    int count = 1;
};

enum ReportDisplayMode { kReportStandard = 0, kReportGraph = 1, kReportBoth = 2, kReportCompare = 3 };

// One value column of the comparison: a progress whose tracing has a table for the current
// method and sample.
struct report_compare_column {
    QString progressName; // the name the tracing carries
    const sample_result_desc* table = nullptr;
};

struct report_output_paths {
    QString image;
    QString workbook;
    QString pdf;
};

class CReportModel {
public:
    // Single mode on the view; `panePatient` is the patient pane's open record (the header's).
    CReportModel(CCephEngine& engine, IPlovitanView* view, const CPatient* panePatient);
    // Comparison mode: copies the patient, reads each progress's point file (a progress whose file
    // cannot be read is left out) and computes the results of every method its tracing allows.
    CReportModel(CCephEngine& engine, const CPatient& panePatient);
    ~CReportModel();
    CReportModel(const CReportModel&) = delete;
    CReportModel& operator=(const CReportModel&) = delete;

    bool IsCompare() const { return m_view == nullptr; }
    CCephEngine& Engine() const { return m_engine; }
    // The view of single mode; null in comparison mode.
    IPlovitanView* View() const { return m_view; }

    // Fills the method and sample lists and picks the first choice (single mode: the view's
    // digitizing method, found without regard to case). False when single mode stops early: no
    // progress, no tracing, the view's method not computed, or no tables for it.
    bool Init();

    const std::vector<report_name_count>& Methods() const { return m_methods; }
    const std::vector<report_name_count>& Samples() const { return m_samples; }
    const QString& CurrentMethod() const { return m_currentMethod; }
    const QString& CurrentSample() const { return m_currentSample; }
    // Positions of the current choice in the lists; -1 for none.
    int MethodSelection() const;
    int SampleSelection() const;

    // Looks up the table of the current method and sample (single mode: and hands the choice to
    // the view's digitizing record). Comparison: sets every loaded tracing's current table; false
    // when a table found has another column count than the first.
    bool ReloadResults();
    // The combo boxes' texts (null: no selection). False when either is missing or both equal the
    // current choice; else the new choice and the result of ReloadResults.
    bool UpdateSelection(const QString* method, const QString* sample);
    const sample_result_desc* ShownTable() const { return m_shown; }

    int DisplayMode() const { return m_displayMode; }
    // True when the table font size must be computed again (into or out of "Both").
    bool SetDisplayMode(int mode);
    int FirstRow() const { return m_firstRow; }
    void SetFirstRow(int row) { m_firstRow = row; }
    // A wheel notch over a report area of that height at that row height: +120 scrolls up, -120
    // down; only for a table taller than the area. True when the area must be redrawn.
    bool OnWheel(int delta, double areaHeight, int rowHeight);

    // The view's tracing (single mode); null in comparison mode or without one.
    CurvedObjectInfo* CurrentTracing() const;
    // The view's progress record (single mode); null without one.
    const CPatientProcess* ViewProgress() const;
    // The header's patient: the pane's open record.
    const CPatient& HeaderPatient() const { return m_headerPatient; }
    // Comparison: the copy with its loaded tracings.
    const CPatient& PatientCopy() const { return m_patient; }

    // The comparison's value columns for a method and sample, in patient order; sets each loaded
    // tracing's current table (none when it has no table).
    std::vector<report_compare_column> CompareColumns(const QString& method, const QString& sample);

    // The default output paths at that time. Single: the progress folder, the image's file title
    // and "_result.bmp", "_result.xls", "_result_<time>.pdf"; comparison: the patient's
    // "ResultCompare" folder and "result_compare.*". Empty without a progress.
    report_output_paths DefaultPaths(const QDateTime& now) const;
    // Comparison: why no table is shown, as the dialog says it and refuses to save: no progress
    // with landmark data, no analysis method complete in any progress, or no progress with results
    // for the current method and sample. Null when a table is shown (and in single mode).
    const CLangText* CompareEmptyReason() const;
    // Comparison: the "ResultCompare" folder.
    QString CompareFolder() const { return m_patient.GetResultCompareDir(); }

private:
    bool InitSingle();
    void InitCompare();
    void CollectMethodNames();
    void CollectSampleNames();

    CCephEngine& m_engine;
    IPlovitanView* m_view = nullptr;
    CPatient m_headerPatient;
    CPatient m_patient; // comparison: owns the tracings it loaded
    QString m_currentMethod;
    QString m_currentSample;
    std::vector<sample_result_desc>* m_tables = nullptr; // single: the current method's tables
    const sample_result_desc* m_shown = nullptr;
    std::vector<report_name_count> m_methods;
    std::vector<report_name_count> m_samples;
    int m_displayMode = kReportStandard;
    int m_firstRow = 0;
};

// Points every loaded tracing of the patient's progresses at its table of the method and sample
// and returns the first table found. The search stops at a table of another column count (the
// tracings after it keep the table they pointed at); `sameColumns` then says false.
const sample_result_desc* LinkCompareTables(const CPatient& patient, const QString& method,
                                            const QString& sample, bool* sameColumns);

// The file title of an image name: after the last "\" (or "/"), cut before the last ".".
QString ResultFileTitle(const QString& imagePath);
