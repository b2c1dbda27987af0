// The analysis service's definitions: landmark keys and marker positions, measurement names and
// required landmarks, dependency sets, the shared landmark list and the standard methods. The
// reply is read whole into new catalogues, with its types and indexes checked, and only then
// put in place, so that a bad reply leaves the catalogues in force as they were.
#include "core/engine/CephEngine.h"

#include <json/value.h>

#include <algorithm>
#include <set>

namespace {

constexpr int kMaxPartType = 31;
constexpr int kMaxModeFlags = kFullMode | kSimpleMode;

// A JSON integer that fits an int; reals (also 0.0) and texts are not integers here.
bool ReadInt(const Json::Value& value, int& out) {
    const Json::ValueType type = value.type();
    if ((type != Json::intValue && type != Json::uintValue) || !value.isInt())
        return false;
    out = value.asInt();
    return true;
}

bool ReadMember(const Json::Value& object, const char* name, int& out) {
    return object.isObject() && object.isMember(name) && ReadInt(object[name], out);
}

// An array member; a missing or null member is an empty array.
bool ReadArray(const Json::Value& object, const char* name, Json::Value& out) {
    const Json::Value& value = object[name];
    if (value.isNull()) {
        out = Json::Value(Json::arrayValue);
        return true;
    }
    if (!value.isArray())
        return false;
    out = value;
    return true;
}

bool ReadPosition(const Json::Value& object, const char* name, CZevraPoint& out) {
    int x = 0;
    int y = 0;
    const Json::Value& pos = object[name];
    if (!ReadMember(pos, "x", x) || !ReadMember(pos, "y", y))
        return false;
    out = CZevraPoint(x, y);
    return true;
}

// The definitions read from a reply, before they replace the engine's catalogues.
struct parsed_definitions {
    std::vector<ceph_point_def> points;
    std::vector<ceph_dependency_set> dependencySets;
    std::vector<ceph_measure_def> measures;
    std::vector<ceph_method_point> methodPoints;
    std::vector<std::pair<CephMethodType, std::vector<int>>> methods;
};

class DefinitionsReader {
public:
    DefinitionsReader(const std::vector<ceph_point_def>& points,
                      const std::vector<ceph_measure_def>& measures) {
        m_out.points = points;
        m_out.measures = measures;
    }

    bool Read(const Json::Value& reply) {
        int ret = -1;
        if (!reply.isObject() || !ReadMember(reply, "ret", ret) || ret != 0)
            return false;
        Json::Value points, sets, measures, methodPoints, methods;
        if (!ReadArray(reply, "all_ceph_points", points) || points.empty() ||
            !ReadArray(reply, "simple_ceph_points", sets) ||
            !ReadArray(reply, "all_measurements", measures) ||
            !ReadArray(reply, "ceph_meth_points_full", methodPoints) ||
            !ReadArray(reply, "all_default_ceph_methods", methods))
            return false;
        for (const Json::Value& element : points)
            if (!ReadPoint(element))
                return false;
        for (const Json::Value& element : sets)
            if (!ReadDependencySet(element))
                return false;
        for (const Json::Value& element : measures)
            if (!ReadMeasure(element))
                return false;
        for (const Json::Value& element : methodPoints)
            if (!ReadMethodPoint(element))
                return false;
        for (const Json::Value& element : methods)
            if (!ReadMethod(element))
                return false;
        return true;
    }

    parsed_definitions& Result() { return m_out; }

private:
    ceph_point_def* FindPoint(int index) {
        for (ceph_point_def& p : m_out.points)
            if (p.index == index)
                return &p;
        return nullptr;
    }

    ceph_measure_def* FindMeasure(int measureIndex) {
        for (ceph_measure_def& m : m_out.measures)
            if (m.MeasureIndex == measureIndex)
                return &m;
        return nullptr;
    }

    // A landmark slot: a landmark of the catalogue or the unused mark.
    bool ReadSlot(const Json::Value& value, int& out) {
        return ReadInt(value, out) && (out == kNoPointIndex || FindPoint(out));
    }

    bool ReadPoint(const Json::Value& element) {
        int index = 0;
        int partType = 0;
        CZevraPoint left, right;
        if (!ReadMember(element, "ptMainIndex", index) || !ReadMember(element, "part_type", partType) ||
            partType < 0 || partType > kMaxPartType || !ReadPosition(element, "cephPtLeft", left) ||
            !ReadPosition(element, "cephPtRight", right) || !element["point_name"].isString())
            return false;
        const QString key = QString::fromUtf8(element["point_name"].asCString());
        ceph_point_def* row = FindPoint(index);
        if (!row || !m_pointIndexes.insert(index).second || key.isEmpty() || !m_keys.insert(key).second)
            return false;
        row->cephPtLeft = left;
        row->cephPtRight = right;
        row->part_type = partType;
        row->point_name = key;
        return true;
    }

    bool ReadDependencySet(const Json::Value& element) {
        if (!element.isObject()) // a member lookup on any other type would throw
            return false;
        ceph_dependency_set set;
        const Json::Value& entries = element["requiredPt"];
        if (!ReadMember(element, "simplePtIdx", set.simplePtIdx) || !FindPoint(set.simplePtIdx) ||
            !m_setIndexes.insert(set.simplePtIdx).second || !entries.isArray() ||
            entries.size() > set.requiredPt.size())
            return false;
        for (Json::ArrayIndex i = 0; i < entries.size(); ++i)
            if (!ReadSlot(entries[i], set.requiredPt[i]))
                return false;
        m_out.dependencySets.push_back(set);
        return true;
    }

    bool ReadMeasure(const Json::Value& element) {
        if (!element.isObject()) // a member lookup on any other type would throw
            return false;
        int measureIndex = 0;
        const Json::Value& entries = element["requiredPt"];
        const Json::Value& cells = element["sample_default"];
        if (!ReadMember(element, "MeasureIndex", measureIndex) ||
            !m_measureIndexes.insert(measureIndex).second || !entries.isArray() || !cells.isArray() ||
            cells.size() != 4)
            return false;
        ceph_measure_def* row = FindMeasure(measureIndex);
        if (!row || entries.size() > row->requiredPt.size())
            return false;
        // Slots the reply leaves out are unused, never landmark 0.
        row->requiredPt.fill(kNoPointIndex);
        for (Json::ArrayIndex i = 0; i < entries.size(); ++i)
            if (!ReadSlot(entries[i], row->requiredPt[i]))
                return false;
        for (Json::ArrayIndex i = 0; i < 4; ++i) {
            if (!cells[i].isString())
                return false;
            row->cells[i] = QString::fromUtf8(cells[i].asCString());
        }
        return true;
    }

    bool ReadMethodPoint(const Json::Value& element) {
        ceph_method_point point;
        if (!ReadMember(element, "point_index", point.point_index) || !FindPoint(point.point_index) ||
            !m_methodPointIndexes.insert(point.point_index).second ||
            !ReadMember(element, "measure_type", point.measure_type) || point.measure_type < 0 ||
            point.measure_type > kMaxModeFlags)
            return false;
        m_out.methodPoints.push_back(point);
        return true;
    }

    bool ReadMethod(const Json::Value& element) {
        if (!element.isObject()) // a member lookup on any other type would throw
            return false;
        CephMethodType type = 0;
        const Json::Value& measures = element["MeasureIdx"];
        if (!ReadMember(element, "MethodType", type) || !m_methodTypes.insert(type).second ||
            !measures.isArray())
            return false;
        std::vector<int> list;
        for (const Json::Value& value : measures) {
            int measureIndex = 0;
            if (!ReadInt(value, measureIndex) || !FindMeasure(measureIndex))
                return false;
            list.push_back(measureIndex);
        }
        m_out.methods.emplace_back(type, std::move(list));
        return true;
    }

    parsed_definitions m_out;
    std::set<int> m_pointIndexes, m_setIndexes, m_measureIndexes, m_methodPointIndexes;
    std::set<CephMethodType> m_methodTypes;
    std::set<QString> m_keys;
};

} // namespace

int CCephEngine::LoadServerDefinitions(Json::Value reply) {
    DefinitionsReader reader(m_points, m_measures);
    if (!reader.Read(reply))
        return -1;
    parsed_definitions& parsed = reader.Result();
    m_points.swap(parsed.points);
    m_dependencySets.swap(parsed.dependencySets);
    m_measures.swap(parsed.measures);
    m_methodPoints.swap(parsed.methodPoints);

    // Marking uses the landmark list, dependency sets and measurement landmarks put in place above.
    m_methods.clear();
    for (auto& [type, measures] : parsed.methods) {
        if (type == kCustomMethodType)
            continue;
        ceph_method_def method;
        if (!GetMethodNameByType(type, method.MethodName))
            continue;
        method.MethodType = type;
        method.methMeasure = std::move(measures);
        MarkRequiredPoints(&method);
        m_methods.push_back(std::move(method));
    }
    if (!m_methods.empty())
        LoadCustomMethods();
    NameSampleRows();
    return 0;
}
