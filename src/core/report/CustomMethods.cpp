// Custom analysis methods: the lists their editor shows, the name rules and the storing.
#include "core/report/CustomMethods.h"

#include "core/base/Lang.h"
#include "core/engine/CephEngine.h"

// The catalogue is split by the engine's standard-name test, so each method lands in exactly one
// of the two lists, in catalogue order.
QStringList StandardMethodNames(const CCephEngine& engine) {
    QStringList names;
    for (const ceph_method_def& method : engine.m_methods)
        if (engine.IsStandardMethodName(method.MethodName))
            names << method.MethodName;
    return names;
}

QStringList CustomMethodNames(const CCephEngine& engine) {
    QStringList names;
    for (const ceph_method_def& method : engine.m_methods)
        if (!engine.IsStandardMethodName(method.MethodName))
            names << method.MethodName;
    return names;
}

// A null measurement list means the catalogue has no such method. Names are appended to `names`
// without clearing it. Title and blank markers are skipped, and so is any index that
// GetMeasureName cannot name.
bool MethodMeasureNames(CCephEngine& engine, const QString& method, QStringList& names) {
    const std::vector<int>* measures = engine.GetMethodMeasures(method);
    if (!measures)
        return false;
    for (int index : *measures) {
        QString name;
        if (index != kTitleMeasureIndex && index != kBlankMeasureIndex && engine.GetMeasureName(index, name))
            names << name;
    }
    return true;
}

// Checks run in order: empty, then a standard-name clash, then a custom-name clash. The first
// failure shows its message. Matching ignores case, so "abc" clashes with "ABC".
bool AcceptCustomMethodName(const QString& name, const QStringList& standard, const QStringList& custom) {
    if (name.isEmpty()) {
        LangMessageBox(QString::fromUtf8("输入的自定义方法名称不能为空！"),
                       QStringLiteral("The input customized method name can't be null!"));
        return false;
    }
    if (standard.contains(name, Qt::CaseInsensitive)) {
        LangMessageBoxStr(QString::fromUtf8("输入的方法名称%s与标准方法冲突！"),
                          QStringLiteral("The input method name %s is conflict with standard method!"), name);
        return false;
    }
    if (custom.contains(name, Qt::CaseInsensitive)) {
        LangMessageBoxStr(QString::fromUtf8("输入的方法名称%s与自定义方法冲突！"),
                          QStringLiteral("The input method name %s is conflict with customized method!"),
                          name);
        return false;
    }
    return true;
}

// The new method holds only its name and the custom type, with no measurements. The reload runs
// whatever SaveMethod returns.
int CreateCustomMethod(CCephEngine& engine, const QString& name) {
    ceph_method_def method;
    method.MethodName = name;
    method.MethodType = kCustomMethodType;
    const int result = engine.SaveMethod(&method);
    engine.ReloadCustomMethods();
    return result;
}

// Works on a copy of the found method, so the catalogue changes only through SaveMethod and the
// reload. For names {"A", "B"} where only "A" is known, the list becomes title, index of A, blank.
int SaveCustomMethod(CCephEngine& engine, const QString& name, const QStringList& measureNames) {
    ceph_method_def* found = engine.FindMethod(name);
    if (!found)
        return -1;
    ceph_method_def method = *found;
    method.methMeasure.clear();
    if (!measureNames.isEmpty())
        method.methMeasure.push_back(kTitleMeasureIndex);
    for (const QString& measure : measureNames) {
        int index = 0;
        if (engine.GetMeasureIndexByName(measure, index))
            method.methMeasure.push_back(index);
    }
    if (!measureNames.isEmpty())
        method.methMeasure.push_back(kBlankMeasureIndex);
    // Runs after the list is complete, since the required landmarks are derived from the
    // measurements.
    engine.MarkRequiredPoints(&method);
    const int result = engine.SaveMethod(&method);
    engine.ReloadCustomMethods();
    return result;
}

// The stored method is changed directly in the database, then reloaded so that the catalogue
// matches it.
int DeleteCustomMethod(CCephEngine& engine, const QString& name) {
    const int result = engine.m_db.DeleteMeasureMethod(name);
    engine.ReloadCustomMethods();
    return result;
}

int RenameCustomMethod(CCephEngine& engine, const QString& oldName, const QString& newName) {
    const int result = engine.m_db.RenameMeasureMethod(oldName, newName);
    engine.ReloadCustomMethods();
    return result;
}
