// The engine's life cycle, its storage in the measurement database, its catalogue lookups and
// the reply cipher.
#include "core/engine/CephEngine.h"

#include "core/base/AppPaths.h"
#include "core/engine/Aes.h"
#include "core/engine/BuiltinMeasureTable.h"
#include "core/engine/BuiltinPointTable.h"
#include "core/engine/MethodPointOrder.h"
#include "core/platform/Settings.h"

#include <QByteArray>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

constexpr char kReplyKeySetting[] = "Engine/ReplyCipherKey";
constexpr char kReplyIvSetting[] = "Engine/ReplyCipherIv";
// The pair the analysis service enciphers its replies with unless the profile names another.
constexpr char kDefaultReplyKey[] = "Zevra-analysis-definitions-key!!";
constexpr char kDefaultReplyIv[] = "Zevra-defs-iv!!!";
static_assert(sizeof kDefaultReplyKey - 1 == kAesKeySize && sizeof kDefaultReplyIv - 1 == kAesBlockSize);

// `count` bytes given as hex text in the profile; `out` stays as it was when the setting is
// missing or malformed.
void ReadHexSetting(const QSettings& profile, const char* name, uint8_t* out, size_t count) {
    const QByteArray text = profile.value(QLatin1String(name)).toString().trimmed().toLatin1();
    if (text.size() != static_cast<qsizetype>(2 * count))
        return;
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return;
    std::memcpy(out, QByteArray::fromHex(text).constData(), count);
}

template <typename Row, typename Match> const Row* FindFirst(const std::vector<Row>& rows, Match match) {
    const auto it = std::find_if(rows.begin(), rows.end(), match);
    return it != rows.end() ? &*it : nullptr;
}

template <size_t N> bool AppendUsedSlots(const std::array<int, N>& entries, std::vector<int>& points) {
    for (int slot : entries)
        if (slot != kNoPointIndex)
            points.push_back(slot);
    return true;
}

} // namespace

CCephEngine::CCephEngine() {
    // Not checked: a failed open was reported, and each storage operation reports its own failure.
    m_db.OpenMeasureDB(GetMeasurementDbPath());
    InitDefinitions();
}

CCephEngine::~CCephEngine() {
    ClearDefinitions();
    m_db.CloseMeasureDB();
}

int CCephEngine::InitDefinitions() {
    BuildPointTable();
    BuildMeasureTable();
    return LoadSamples();
}

void CCephEngine::ClearDefinitions() {
    m_points.clear();
    m_dependencySets.clear();
    m_measures.clear();
    m_methodPoints.clear();
    m_methods.clear();
    m_samples.clear();
}

void CCephEngine::BuildPointTable() {
    for (const builtin_point_row& row : BuiltinPointTable()) {
        ceph_point_def point;
        point.index = row.index;
        point.simpleHandler = row.simpleHandler;
        point.fullHandler = row.fullHandler;
        point.displayName = QString::fromUtf8(row.displayName);
        point.description = QString::fromUtf8(row.description);
        m_points.push_back(point);
    }
}

void CCephEngine::BuildMeasureTable() {
    for (const builtin_measure_row& row : BuiltinMeasureTable()) {
        ceph_measure_def measure;
        measure.MeasureIndex = row.MeasureIndex;
        for (size_t i = 0; i < measure.cells.size(); ++i)
            measure.cells[i] = QString::fromUtf8(row.cells[i]);
        measure.calculator = row.calculator;
        measure.parts = row.parts;
        m_measures.push_back(measure);
    }
    StoreDefaultSample();
}

void CCephEngine::StoreDefaultSample() {
    // Brings the stored "Default" to the built-in norms, so that the sample every lookup falls back
    // to always exists in the open file and holds nothing else: no edited, lost or stray row
    // outlives an initialisation, and rows already as built in are left untouched.
    std::vector<sample_result_format> rows;
    for (const builtin_measure_row& builtin : BuiltinMeasureTable()) {
        sample_result_format row;
        row.SampleName = QLatin1String(kDefaultSampleName);
        row.MeasureIdx = builtin.MeasureIndex;
        for (const char* cell : builtin.cells)
            row.cells.push_back(QString::fromUtf8(cell));
        rows.push_back(row);
    }
    if (!rows.empty())
        m_db.ReplaceMeasureSample(QLatin1String(kDefaultSampleName), rows); // a failure was reported;
                                                                            // the catalogue stands regardless
}

int CCephEngine::LoadSamples() {
    const int result = ReloadSamples();
    ClearSampleNames();
    return result;
}

int CCephEngine::ReloadSamples() {
    m_samples.clear();
    return m_db.LoadMeasureSamples(&m_samples);
}

int CCephEngine::ClearSampleNames() {
    for (sample_result_format& row : m_samples)
        if (!row.cells.empty())
            row.cells[0].clear();
    return static_cast<int>(m_samples.size());
}

void CCephEngine::NameSampleRows() {
    for (sample_result_format& row : m_samples) {
        if (row.cells.empty())
            continue;
        for (const ceph_measure_def& measure : m_measures)
            if (measure.MeasureIndex == row.MeasureIdx)
                row.cells[0] = measure.cells[0];
    }
}

int CCephEngine::ReopenMeasurementDb() {
    m_db.CloseMeasureDB();
    if (m_db.OpenMeasureDB(GetMeasurementDbPath()) != 0) {
        // Reported by the open. Nothing of the previous file stays in memory to be saved later.
        m_samples.clear();
        std::erase_if(m_methods, [](const ceph_method_def& m) { return m.MethodType == kCustomMethodType; });
        return -1;
    }
    StoreDefaultSample();
    LoadSamples();
    NameSampleRows();
    // Custom methods come with the standard ones of the service's definitions; without those
    // (built-in state) the next load of the definitions brings them.
    const bool haveStandard = std::any_of(m_methods.begin(), m_methods.end(), [](const ceph_method_def& m) {
        return m.MethodType != kCustomMethodType;
    });
    if (haveStandard)
        ReloadCustomMethods();
    else
        m_methods.clear();
    return 0;
}

int CCephEngine::SaveMethod(const ceph_method_def* method) {
    if (!method)
        return m_db.SaveMeasureMethod(method);
    // A method is stored in an order in which each handler finds the landmarks it builds from.
    ceph_method_def ordered = *method;
    ordered.methPoint = OrderByHandlerDependencies(*this, method->methPoint);
    return m_db.SaveMeasureMethod(&ordered);
}

int CCephEngine::SaveSampleRow(const sample_result_format* row) {
    return m_db.SaveMeasureSample(row);
}

int CCephEngine::SaveSampleRows(const std::vector<sample_result_format>& rows) {
    return m_db.SaveMeasureSamples(rows);
}

void CCephEngine::DeleteSample(const QString& name) {
    // The rows stay in memory while they stay in the file.
    if (m_db.DeleteMeasureSample(name) != 0)
        return;
    std::erase_if(m_samples, [&](const sample_result_format& row) { return row.SampleName == name; });
}

const ceph_point_def* CCephEngine::FindPointDef(const QString& key) const {
    return FindFirst(m_points, [&](const ceph_point_def& p) { return p.point_name == key; });
}

const ceph_measure_def* CCephEngine::FindMeasureDef(int measureIndex) const {
    return FindFirst(m_measures, [&](const ceph_measure_def& m) { return m.MeasureIndex == measureIndex; });
}

int CCephEngine::GetPointIndexByName(const QString& key) const {
    const ceph_point_def* point = FindPointDef(key);
    return point ? point->index : kNoPointIndex;
}

QString CCephEngine::GetPointNameByIndex(int index) const {
    const ceph_point_def* point =
        FindFirst(m_points, [&](const ceph_point_def& p) { return p.index == index; });
    return point ? point->point_name : QString();
}

QString CCephEngine::GetPointDisplayName(const QString& key) const {
    const ceph_point_def* point = FindPointDef(key);
    return point ? point->displayName : QString();
}

QString CCephEngine::GetPointDescription(const QString& key) const {
    const ceph_point_def* point = FindPointDef(key);
    return point ? point->description : QString();
}

QString CCephEngine::GetPointLabel(int index) const {
    const ceph_point_def* point =
        FindFirst(m_points, [&](const ceph_point_def& p) { return p.index == index; });
    return point ? point->point_name + QStringLiteral(" - ") + point->displayName : QString();
}

CZevraPoint CCephEngine::GetPointLeftPos(const QString& key) const {
    const ceph_point_def* point = FindPointDef(key);
    return point ? point->cephPtLeft : CZevraPoint();
}

CZevraPoint CCephEngine::GetPointRightPos(const QString& key) const {
    const ceph_point_def* point = FindPointDef(key);
    return point ? point->cephPtRight : CZevraPoint();
}

bool CCephEngine::GetMeasureName(int measureIndex, QString& name) const {
    const ceph_measure_def* measure = FindMeasureDef(measureIndex);
    if (measure)
        name = measure->cells[0];
    return measure != nullptr;
}

bool CCephEngine::GetMeasureIndexByName(const QString& name, int& measureIndex) const {
    const ceph_measure_def* measure =
        FindFirst(m_measures, [&](const ceph_measure_def& m) { return m.cells[0] == name; });
    if (measure)
        measureIndex = measure->MeasureIndex;
    return measure != nullptr;
}

bool CCephEngine::GetMeasureRequiredPoints(int measureIndex, std::vector<int>& points) const {
    const ceph_measure_def* measure = FindMeasureDef(measureIndex);
    if (!measure)
        return false;
    const auto first = static_cast<std::ptrdiff_t>(points.size());
    AppendUsedSlots(measure->requiredPt, points);
    // A composite needs every landmark its parts need; eight slots cannot hold them all, and a
    // method that lists the composite alone must still ask for them and check them.
    for (int part : measure->parts) {
        if (part == 0 || part == measureIndex)
            break;
        if (const ceph_measure_def* p = FindMeasureDef(part))
            for (int slot : p->requiredPt)
                if (slot != kNoPointIndex &&
                    std::find(points.begin() + first, points.end(), slot) == points.end())
                    points.push_back(slot);
    }
    return true;
}

bool CCephEngine::GetMeasurePoints(int measureIndex, std::vector<int>& points) const {
    return GetMeasureRequiredPoints(measureIndex, points);
}

bool CCephEngine::GetDependencySet(int pointIndex, std::vector<int>& points) const {
    const ceph_dependency_set* set = FindFirst(
        m_dependencySets, [&](const ceph_dependency_set& s) { return s.simplePtIdx == pointIndex; });
    return set && AppendUsedSlots(set->requiredPt, points);
}

void CCephEngine::DecipherBuffer(unsigned char* buffer, size_t count) {
    if (!buffer)
        return;
    uint8_t key[kAesKeySize];
    uint8_t iv[kAesBlockSize];
    std::memcpy(key, kDefaultReplyKey, kAesKeySize);
    std::memcpy(iv, kDefaultReplyIv, kAesBlockSize);
    const auto profile = OpenProfile();
    ReadHexSetting(*profile, kReplyKeySetting, key, kAesKeySize);
    ReadHexSetting(*profile, kReplyIvSetting, iv, kAesBlockSize);
    AesDecipherBuffer(key, iv, buffer, count);
}
