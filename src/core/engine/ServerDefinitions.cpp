// The analysis service's definitions: landmark keys and marker positions, measurement names and
// required landmarks, dependency sets, the shared landmark list and the standard methods. The
// reply is read whole into new catalogues and only then put in place, so that a refused reply
// leaves the catalogues in force as they were. Elements that name no landmark or measurement of
// the catalogue are passed over and members the reply leaves out read as 0 or an empty text; only
// a reply without its success code or its landmarks, or with values of the wrong JSON type, is
// refused.
#include "core/engine/CephEngine.h"

#include <json/value.h>

#include <algorithm>

namespace {

// How many elements of each list are read: several times what the catalogues can use, so that a
// reply of any size leaves the catalogues, and the work done on them, within bounds.
constexpr Json::ArrayIndex kMaxLandmarkElements = 256;
constexpr Json::ArrayIndex kMaxMeasureElements = 1024;
constexpr Json::ArrayIndex kMaxMethodElements = 64;
constexpr Json::ArrayIndex kMaxMethodMeasures = 1024;

// A JSON integer that fits an int; reals (also 0.0) and texts are not integers here.
bool ReadInt(const Json::Value& value, int& out) {
    const Json::ValueType type = value.type();
    if ((type != Json::intValue && type != Json::uintValue) || !value.isInt())
        return false;
    out = value.asInt();
    return true;
}

// An integer member of an object; a missing (or null) one reads as 0.
bool ReadMember(const Json::Value& object, const char* name, int& out) {
    const Json::Value& value = object[name];
    if (value.isNull()) {
        out = 0;
        return true;
    }
    return ReadInt(value, out);
}

// A text member; a missing (or null) one reads as the empty text.
bool ReadText(const Json::Value& value, QString& out) {
    if (value.isNull()) {
        out.clear();
        return true;
    }
    if (!value.isString())
        return false;
    out = QString::fromUtf8(value.asCString());
    return true;
}

// An array member; a missing (or null) one is an empty array.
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

// The first N entries of an array as integers into `out`; the entries after them are not read,
// and entries the array lacks leave their slot unused, never landmark 0.
template <size_t N> bool ReadSlots(const Json::Value& entries, std::array<int, N>& out) {
    out.fill(kNoPointIndex);
    const Json::ArrayIndex count = std::min<Json::ArrayIndex>(entries.size(), N);
    for (Json::ArrayIndex i = 0; i < count; ++i)
        if (!ReadInt(entries[i], out[i]))
            return false;
    return true;
}

bool ReadPosition(const Json::Value& object, const char* name, CZevraPoint& out) {
    const Json::Value& pos = object[name];
    int x = 0;
    int y = 0;
    if (!pos.isNull() && (!pos.isObject() || !ReadMember(pos, "x", x) || !ReadMember(pos, "y", y)))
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
        if (!reply.isObject() || !reply.isMember("ret") || !ReadInt(reply["ret"], ret) || ret != 0)
            return false;
        Json::Value points, sets, measures, methodPoints, methods;
        if (!ReadArray(reply, "all_ceph_points", points) || points.empty() ||
            !ReadArray(reply, "simple_ceph_points", sets) ||
            !ReadArray(reply, "all_measurements", measures) ||
            !ReadArray(reply, "ceph_meth_points_full", methodPoints) ||
            !ReadArray(reply, "all_default_ceph_methods", methods))
            return false;
        return ReadEach(points, kMaxLandmarkElements, &DefinitionsReader::ReadPoint) &&
               ReadEach(sets, kMaxLandmarkElements, &DefinitionsReader::ReadDependencySet) &&
               ReadEach(measures, kMaxMeasureElements, &DefinitionsReader::ReadMeasure) &&
               ReadEach(methodPoints, kMaxLandmarkElements, &DefinitionsReader::ReadMethodPoint) &&
               ReadEach(methods, kMaxMethodElements, &DefinitionsReader::ReadMethod);
    }

    parsed_definitions& Result() { return m_out; }

private:
    // Every element an object (a member lookup on any other type would throw), read in order up
    // to `limit` of them.
    bool ReadEach(const Json::Value& elements, Json::ArrayIndex limit,
                  bool (DefinitionsReader::*read)(const Json::Value&)) {
        const Json::ArrayIndex count = std::min(elements.size(), limit);
        for (Json::ArrayIndex i = 0; i < count; ++i)
            if (!elements[i].isObject() || !(this->*read)(elements[i]))
                return false;
        return true;
    }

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

    bool ReadPoint(const Json::Value& element) {
        int index = 0;
        int partType = 0;
        CZevraPoint left, right;
        QString key;
        if (!ReadMember(element, "ptMainIndex", index) || !ReadMember(element, "part_type", partType) ||
            !ReadPosition(element, "cephPtLeft", left) || !ReadPosition(element, "cephPtRight", right) ||
            !ReadText(element["point_name"], key))
            return false;
        // A landmark the catalogue does not have is passed over; a later element of the same
        // landmark overwrites an earlier one.
        if (ceph_point_def* row = FindPoint(index)) {
            row->cephPtLeft = left;
            row->cephPtRight = right;
            row->part_type = partType;
            row->point_name = key;
        }
        return true;
    }

    bool ReadDependencySet(const Json::Value& element) {
        ceph_dependency_set set;
        Json::Value entries;
        if (!ReadMember(element, "simplePtIdx", set.simplePtIdx) ||
            !ReadArray(element, "requiredPt", entries) || !ReadSlots(entries, set.requiredPt))
            return false;
        m_out.dependencySets.push_back(set);
        return true;
    }

    bool ReadMeasure(const Json::Value& element) {
        int measureIndex = 0;
        std::array<int, 8> required{};
        Json::Value entries, cells;
        if (!ReadMember(element, "MeasureIndex", measureIndex) ||
            !ReadArray(element, "requiredPt", entries) || !ReadSlots(entries, required) ||
            !ReadArray(element, "sample_default", cells))
            return false;
        std::array<QString, 4> texts;
        const Json::Value& given = cells; // reads past its end give null, never grow it
        for (Json::ArrayIndex i = 0; i < 4; ++i)
            if (!ReadText(given[i], texts[i]))
                return false;
        // Calculators stay with their rows; a measurement the catalogue does not have is passed over.
        if (ceph_measure_def* row = FindMeasure(measureIndex)) {
            row->requiredPt = required;
            row->cells = texts;
        }
        return true;
    }

    bool ReadMethodPoint(const Json::Value& element) {
        ceph_method_point point;
        if (!ReadMember(element, "point_index", point.point_index) ||
            !ReadMember(element, "measure_type", point.measure_type))
            return false;
        m_out.methodPoints.push_back(point);
        return true;
    }

    bool ReadMethod(const Json::Value& element) {
        CephMethodType type = 0;
        Json::Value measures;
        if (!ReadMember(element, "MethodType", type) || !ReadArray(element, "MeasureIdx", measures))
            return false;
        std::vector<int> list;
        const Json::ArrayIndex count = std::min(measures.size(), kMaxMethodMeasures);
        for (Json::ArrayIndex i = 0; i < count; ++i) {
            int measureIndex = 0;
            if (!ReadInt(measures[i], measureIndex))
                return false;
            list.push_back(measureIndex);
        }
        m_out.methods.emplace_back(type, std::move(list));
        return true;
    }

    parsed_definitions m_out;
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
