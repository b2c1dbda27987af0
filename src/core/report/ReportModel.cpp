// The result dialog's lists, choice, shown table and default paths.
#include "core/report/ReportModel.h"

#include "core/engine/CephEngine.h"
#include "core/engine/DigitalDrawSetting.h"
#include "core/patient/PatientTree.h"
#include "core/tracing/CurvedObjectInfo.h"
#include "core/view/IPlovitanView.h"

#include <algorithm>
#include <list>

namespace {

// One wheel notch in the delta units that OnWheel receives; any other delta is ignored there.
constexpr int kWheelNotch = 120;

constexpr CLangText kNoLandmarkData{"该病人没有可读取标志点数据的进展，没有可比较的结果！",
                                    "No progress of this patient has landmark data, there are no results "
                                    "to compare!"};
constexpr CLangText kNoCompleteMethod{"没有进展的标志点足以计算任何测量方法，没有可比较的结果！",
                                      "No progress has the landmarks of any ceph method complete, there are "
                                      "no results to compare!"};
constexpr CLangText kNoResultsForChoice{"没有进展有此测量方法和样本的结果！",
                                        "No progress has results for this ceph method and sample!"};

// Counts the name in the list or appends it.
void CountName(std::vector<report_name_count>& list, const QString& name) {
    // The search is linear and matches names exactly, case included, so the list keeps the order
    // in which names are first met across progresses.
    for (report_name_count& entry : list)
        if (entry.name == name) {
            ++entry.count;
            return;
        }
    // A new name enters with count 1; each later match adds one.
    list.push_back({name, 1});
}

// Returns the position of the first exact match, or -1; MethodSelection and SampleSelection pass
// this value on unchanged.
int FindName(const std::vector<report_name_count>& list, const QString& name) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].name == name)
            return static_cast<int>(i);
    return -1;
}

} // namespace

CReportModel::CReportModel(CCephEngine& engine, IPlovitanView* view, const CPatient* panePatient)
    : m_engine(engine), m_view(view) {
    // Without a pane patient the header patient stays default-constructed; m_patient is left
    // default-constructed in this mode.
    if (panePatient)
        m_headerPatient = *panePatient;
}

CReportModel::CReportModel(CCephEngine& engine, const CPatient& panePatient)
    : m_engine(engine), m_headerPatient(panePatient), m_patient(panePatient) {
    // m_view keeps its default null, and that is what makes IsCompare true; this assignment only
    // sets the initial display.
    m_displayMode = kReportCompare;
    for (CPatientProcess& progress : m_patient.Processes) {
        // The copy shares no tracing with the pane's record: it reads its own and frees them.
        progress.Tracings.clear();
        // LoadedTracing stays null unless loading succeeds, and every later step skips a progress
        // whose LoadedTracing is null.
        progress.LoadedTracing = nullptr;
        const QString path = progress.GetPointFilePath();
        // A progress without a point file path, or whose path lies outside the patient folder,
        // gets no tracing and is left out of every list.
        if (path.isEmpty() || !IsInsidePatientFolder(m_patient, path))
            continue;
        progress.LoadPointFile(progress.Tracings, path, nullptr);
        // A load can add tracings without setting LoadedTracing; these are freed here and the
        // progress is treated as unreadable.
        if (!progress.LoadedTracing) {
            for (CurvedObjectInfo* tracing : progress.Tracings)
                delete tracing;
            progress.Tracings.clear();
            continue;
        }
        // Computes results only for this progress's loaded tracing; they become the source of the
        // method and sample lists.
        CPatientProcess::PrepareMethodResults(m_engine, {progress.LoadedTracing}, nullptr);
    }
}

// Frees only the tracings that the comparison constructor read into the copy. The pane's record is
// untouched, because the copied pointers were cleared before loading.
CReportModel::~CReportModel() {
    for (CPatientProcess& progress : m_patient.Processes) {
        for (CurvedObjectInfo* tracing : progress.Tracings) {
            tracing->Clear();
            delete tracing;
        }
        progress.Tracings.clear();
        progress.LoadedTracing = nullptr;
    }
}

bool CReportModel::Init() {
    // A failure in single mode is passed on. Comparison always succeeds, even with empty lists,
    // and CompareEmptyReason then explains the empty table.
    if (!IsCompare())
        return InitSingle();
    InitCompare();
    return true;
}

bool CReportModel::InitSingle() {
    m_methods.clear();
    m_samples.clear();
    CurvedObjectInfo* tracing = CurrentTracing();
    if (!m_view->GetProgress() || !tracing)
        return false;
    // Each result of the view's tracing becomes one method entry, with count 1, in the tracing's
    // order.
    for (const ceph_method_result& result : tracing->results)
        m_methods.push_back({result.MethodName, 1});
    // The view's method as the list writes it.
    const QString wanted = m_view->GetMethodName();
    int found = -1;
    // The first case-insensitive match wins, and the list's own spelling becomes the current
    // method, so later exact lookups find it.
    for (size_t i = 0; i < m_methods.size() && found < 0; ++i)
        if (m_methods[i].name.compare(wanted, Qt::CaseInsensitive) == 0)
            found = static_cast<int>(i);
    if (found < 0)
        return false;
    m_currentMethod = m_methods[found].name;
    // Points into the tracing's own result vector; the model does not own it.
    m_tables = tracing->FindMethodResults(m_currentMethod);
    if (!m_tables)
        return false;
    for (const sample_result_desc& table : *m_tables)
        m_samples.push_back({table.Name, 1});
    // With no sample table there is no current sample and no shown table, yet Init still returns
    // true.
    if (!m_samples.empty()) {
        m_currentSample = m_samples.front().name;
        ReloadResults();
    }
    // Only a successful init sets standard mode; on every early false the mode stays as it was.
    m_displayMode = kReportStandard;
    return true;
}

void CReportModel::InitCompare() {
    m_displayMode = kReportCompare;
    CollectMethodNames();
    // The default choice is the first method met across the progresses, in patient order.
    m_currentMethod = m_methods.empty() ? QString() : m_methods.front().name;
    // The sample list is built from the tables of every listed method, not only the current one.
    CollectSampleNames();
    m_currentSample = m_samples.empty() ? QString() : m_samples.front().name;
    // The result is not checked. On a column-count mismatch m_shown keeps its previous value,
    // which is null on the first call.
    ReloadResults();
}

void CReportModel::CollectMethodNames() {
    // Each result with the name adds one to its count, so a name's count reflects how many times
    // it was met across the loaded tracings.
    std::vector<report_name_count> names;
    for (const CPatientProcess& progress : m_patient.Processes)
        if (progress.LoadedTracing)
            for (const ceph_method_result& result : progress.LoadedTracing->results)
                CountName(names, result.MethodName);
    m_methods = std::move(names);
}

void CReportModel::CollectSampleNames() {
    std::vector<report_name_count> names;
    for (const CPatientProcess& progress : m_patient.Processes)
        if (progress.LoadedTracing)
            for (const ceph_method_result& result : progress.LoadedTracing->results)
                if (FindName(m_methods, result.MethodName) >= 0)
                    for (const sample_result_desc& table : result.Tables)
                        CountName(names, table.Name);
    m_samples = std::move(names);
}

int CReportModel::MethodSelection() const {
    return FindName(m_methods, m_currentMethod);
}

int CReportModel::SampleSelection() const {
    return FindName(m_samples, m_currentSample);
}

CurvedObjectInfo* CReportModel::CurrentTracing() const {
    // Comparison mode has no view, so there is no current tracing.
    if (!m_view)
        return nullptr;
    digital_draw_setting* setting = m_view->GetDigitalSetting();
    return setting ? setting->pCurrentTracing : nullptr;
}

const CPatientProcess* CReportModel::ViewProgress() const {
    return m_view ? m_view->GetProgress() : nullptr;
}

bool CReportModel::ReloadResults() {
    if (!IsCompare()) {
        // The choice is written into the view's digitizing record before the view gets the method
        // type for it.
        if (digital_draw_setting* setting = m_view->GetDigitalSetting()) {
            setting->ResultMethodName = m_currentMethod;
            setting->SampleName = m_currentSample;
        }
        m_view->SetMethodType(m_engine.GetMethodType(m_currentMethod));
        CurvedObjectInfo* tracing = CurrentTracing();
        // The tables are looked up again rather than reusing m_tables, since the method may have
        // just changed.
        m_tables = tracing ? tracing->FindMethodResults(m_currentMethod) : nullptr;
        // A sample with no table, or no tables at all, gives a null shown table and false.
        m_shown = FindResultGroup(m_tables, m_currentSample);
        return m_shown != nullptr;
    }
    // Unlike single mode, a choice with no table in any progress still returns true, with m_shown
    // null.
    bool sameColumns = true;
    const sample_result_desc* first =
        LinkCompareTables(m_patient, m_currentMethod, m_currentSample, &sameColumns);
    // On a mismatch m_shown keeps the table shown before, and false tells the caller.
    if (!sameColumns)
        return false;
    m_shown = first;
    return true;
}

bool CReportModel::UpdateSelection(const QString* method, const QString* sample) {
    if (!method || !sample)
        return false;
    // Re-selecting the current choice reloads nothing and reports false.
    if (*method == m_currentMethod && *sample == m_currentSample)
        return false;
    m_currentMethod = *method;
    m_currentSample = *sample;
    return ReloadResults();
}

bool CReportModel::SetDisplayMode(int mode) {
    // Only entering or leaving Both changes the table font: Standard to Graph gives false, and
    // Graph to Both gives true.
    const bool recompute = (mode == kReportBoth) != (m_displayMode == kReportBoth);
    m_displayMode = mode;
    // Any mode change, even to the same mode, scrolls back to the first row.
    m_firstRow = 0;
    return recompute;
}

bool CReportModel::OnWheel(int delta, double areaHeight, int rowHeight) {
    if (!m_shown || m_shown->Rows.empty())
        return false;
    const int rows = static_cast<int>(m_shown->Rows.size());
    // Scrolling needs more rows than fit in the area minus one row. With an area of 300 and rows
    // of 20, 280 < rows × 20 holds only from 15 rows on, so 14 rows never scroll.
    if (!((areaHeight - rowHeight) < double(rows) * rowHeight))
        return false;
    // Scrolling up stops at row 0.
    if (delta == kWheelNotch)
        m_firstRow = std::max(0, m_firstRow - 1);
    else if (delta == -kWheelNotch)
        m_firstRow = m_firstRow % rows + 1;
    else
        return false;
    return true;
}

std::vector<report_compare_column> CReportModel::CompareColumns(const QString& method,
                                                                const QString& sample) {
    std::vector<report_compare_column> columns;
    for (CPatientProcess& progress : m_patient.Processes) {
        CurvedObjectInfo* tracing = progress.LoadedTracing;
        if (!tracing)
            continue;
        sample_result_desc* table = FindResultGroup(tracing->FindMethodResults(method), sample);
        // The current table is set even when it is null, so a tracing without this table does not
        // keep an older one.
        tracing->SetCurrentTable(table);
        if (table)
            columns.push_back({tracing->progressName, table});
    }
    return columns;
}

const CLangText* CReportModel::CompareEmptyReason() const {
    // Null in single mode, and whenever a table is shown.
    if (!IsCompare() || m_shown)
        return nullptr;
    const bool anyTracing = std::any_of(m_patient.Processes.begin(), m_patient.Processes.end(),
                                        [](const CPatientProcess& p) { return p.LoadedTracing != nullptr; });
    // The reasons are checked from the broadest to the narrowest: first no tracing loaded at all,
    // then no method computed, then no table for the current choice.
    if (!anyTracing)
        return &kNoLandmarkData;
    if (m_methods.empty())
        return &kNoCompleteMethod;
    return &kNoResultsForChoice;
}

report_output_paths CReportModel::DefaultPaths(const QDateTime& now) const {
    report_output_paths paths;
    // A fourteen-digit stamp, from the year down to the second, so successive PDFs get distinct
    // names.
    const QString stamp = now.toString(QStringLiteral("yyyyMMddHHmmss"));
    if (IsCompare()) {
        const QString folder = CompareFolder();
        // The folder is joined without a separator, so it is used just as CompareFolder returns
        // it.
        paths.image = folder + QStringLiteral("result_compare.bmp");
        paths.workbook = folder + QStringLiteral("result_compare.xls");
        // Only the PDF name carries the stamp; the image and workbook names repeat on every save.
        paths.pdf = folder + QStringLiteral("result_compare_") + stamp + QStringLiteral(".pdf");
        return paths;
    }
    const CPatientProcess* progress = ViewProgress();
    if (!progress)
        return paths;
    // For an ImagePath of "C:\img\scan.jpg" the base is "<process dir>/scan", giving "<process
    // dir>/scan_result.bmp".
    const QString base =
        progress->GetProcessDir() + QStringLiteral("/") + ResultFileTitle(progress->ImagePath);
    paths.image = base + QStringLiteral("_result.bmp");
    paths.workbook = base + QStringLiteral("_result.xls");
    paths.pdf = base + QStringLiteral("_result_") + stamp + QStringLiteral(".pdf");
    return paths;
}

const sample_result_desc* LinkCompareTables(const CPatient& patient, const QString& method,
                                            const QString& sample, bool* sameColumns) {
    // Starts true, so a caller sees true when no table differs or none is found.
    if (sameColumns)
        *sameColumns = true;
    const sample_result_desc* first = nullptr;
    for (const CPatientProcess& progress : patient.Processes) {
        CurvedObjectInfo* tracing = progress.LoadedTracing;
        if (!tracing)
            continue;
        const sample_result_desc* table = FindResultGroup(tracing->FindMethodResults(method), sample);
        // A null table is set too, clearing whatever that tracing pointed at before.
        tracing->SetCurrentTable(table);
        if (!table)
            continue;
        // The first table found sets the column count that every later table must match.
        if (!first) {
            first = table;
        } else if (table->ColumnCount != first->ColumnCount) {
            if (sameColumns)
                *sameColumns = false;
            // Tracings after this one are not visited, so their current tables stay unchanged.
            break;
        }
    }
    return first;
}

QString ResultFileTitle(const QString& imagePath) {
    // A backslash is looked for first, and "/" only when there is none; a name with neither keeps
    // the whole string.
    int slash = imagePath.lastIndexOf(QLatin1Char('\\'));
    if (slash < 0)
        slash = imagePath.lastIndexOf(QLatin1Char('/'));
    QString name = imagePath.mid(slash + 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the last dot is cut, so "scan.v2.jpg" becomes "scan.v2"; a name without a dot stays
    // whole.
    if (dot >= 0)
        name.truncate(dot);
    return name;
}
