// The engine's analysis methods: lookups by name, the landmarks a method asks for, and the
// custom methods of the measurement database.
#include "core/engine/CephEngine.h"

#include "core/base/Lang.h"
#include "core/engine/MethodPointOrder.h"
#include "core/engine/StandardMethods.h"

#include <algorithm>
#include <set>

namespace {

// Flag value that marks a landmark as asked for in Full and in Simple mode alike.
constexpr int kBothModes = kFullMode | kSimpleMode;
// Members of a dependency set that "Steiner+Wits" does not ask for: Menton and T Point.
constexpr int kSteinerSkippedPoints[] = {28, 61};

} // namespace

// Scans only the built-in standard method table, not m_methods. When no entry has the type, the
// name is cleared and a message shows the type in hex before false is returned.
bool CCephEngine::GetMethodNameByType(CephMethodType type, QString& name) const {
    for (const standard_method_name& m : StandardMethodTable())
        if (m.type == type) {
            name = QLatin1String(m.name);
            return true;
        }
    name.clear();
    LangMessageBoxInt(QString::fromUtf8("不支持该头影测量方法，方法类型为 0x%08x！"),
                      QStringLiteral("The ceph method isn't supported, the method type is 0x%08x!"), type);
    return false;
}

// Only the built-in table counts, so a custom method in m_methods never matches here, even when it
// shares the spelling.
bool CCephEngine::IsStandardMethodName(const QString& name) const {
    const auto table = StandardMethodTable();
    return std::any_of(table.begin(), table.end(),
                       [&](const standard_method_name& m) { return name == QLatin1String(m.name); });
}

// The first method with that exact name wins. Callers get null when none matches.
ceph_method_def* CCephEngine::FindMethod(const QString& name) {
    const auto it = std::find_if(m_methods.begin(), m_methods.end(),
                                 [&](const ceph_method_def& m) { return m.MethodName == name; });
    return it != m_methods.end() ? &*it : nullptr;
}

CephMethodType CCephEngine::GetMethodType(const QString& name) const {
    const auto it = std::find_if(m_methods.begin(), m_methods.end(),
                                 [&](const ceph_method_def& m) { return m.MethodName == name; });
    return it != m_methods.end() ? it->MethodType : kNoMethodType;
}

std::vector<ceph_method_point>* CCephEngine::GetMethodPoints(const QString& name) {
    ceph_method_def* method = FindMethod(name);
    return method ? &method->methPoint : nullptr;
}

std::vector<int>* CCephEngine::GetMethodMeasures(const QString& name) {
    ceph_method_def* method = FindMethod(name);
    return method ? &method->methMeasure : nullptr;
}

int CCephEngine::CopyMethodPointFlags(ceph_method_def* method) const {
    if (!method)
        return 0;
    // Replaces the method's whole landmark list with the engine's list. Any flags the method held
    // before are lost, and the returned count is the new list's size.
    method->methPoint = m_methodPoints;
    // The cervical method asks only for what its own measurements need.
    if (method->MethodType == kCervicalMethodType)
        for (ceph_method_point& p : method->methPoint)
            p.measure_type = 0;
    return static_cast<int>(method->methPoint.size());
}

// Rebuilds the method's landmark flags. Example: one measurement needing landmarks 28 and 7, where
// 7's dependency set is {7, 61, 9}, gives {28, 7, 61, 9}. Under "Steiner+Wits" it gives {28, 7,
// 9}. Listed landmarks outside this set keep the flags copied from the engine's list (0 for the
// cervical method).
void CCephEngine::MarkRequiredPoints(ceph_method_def* method) const {
    if (!method)
        return;
    CopyMethodPointFlags(method);
    const bool steiner = method->MethodName == QLatin1String("Steiner+Wits");
    // Each measurement and each landmark once, however often the method lists them.
    const std::set<int> measures(method->methMeasure.begin(), method->methMeasure.end());
    std::set<int> required;
    for (int measureIndex : measures) {
        std::vector<int> points;
        GetMeasurePoints(measureIndex, points);
        required.insert(points.begin(), points.end());
    }
    // Seeding with the measurement points means the Steiner skip drops 28 or 61 only as a
    // dependency member, never when a measurement needs it itself.
    std::set<int> marked = required;
    for (int point : required) {
        std::vector<int> members;
        GetDependencySet(point, members);
        for (int member : members)
            if (!steiner || std::find(std::begin(kSteinerSkippedPoints), std::end(kSteinerSkippedPoints),
                                      member) == std::end(kSteinerSkippedPoints))
                marked.insert(member);
    }
    for (ceph_method_point& p : method->methPoint)
        if (marked.count(p.point_index))
            p.measure_type = kBothModes;
}

void CCephEngine::ReloadCustomMethods() {
    // Existing custom methods are erased first, so reloading does not list any twice. Unlike
    // LoadCustomMethods, nothing is re-marked or saved.
    std::erase_if(m_methods, [](const ceph_method_def& m) { return m.MethodType == kCustomMethodType; });
    m_db.LoadCustomMethods(&m_methods);
}

int CCephEngine::LoadCustomMethods() {
    const int stored = m_db.LoadCustomMethods(&m_methods);
    // Custom methods follow the landmark list and dependency sets of the definitions in force.
    for (ceph_method_def& method : m_methods)
        if (method.MethodType == kCustomMethodType) {
            // Marking must come before ordering, because it replaces methPoint wholesale and would
            // undo an earlier ordering.
            MarkRequiredPoints(&method);
            method.methPoint = OrderByHandlerDependencies(*this, method.methPoint);
            SaveMethod(&method);
        }
    // The count is the database's own figure, taken before any method was re-marked.
    return stored;
}
