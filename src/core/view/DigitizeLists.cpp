// What the digitizing windows list, from the engine's catalogues and the tracing.
#include "core/view/DigitizeLists.h"

#include "core/engine/CephEngine.h"
#include "core/engine/DigitalDrawSetting.h"
#include "core/tracing/AnchorPoint.h"
#include "core/tracing/CurvedObjectInfo.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

// Reads only a leading number after optional blanks and ignores what follows. The C locale makes
// the dot the decimal mark: "12.5 mm" gives 12.5, "1e3x" gives 1000, and "mm 12" or ",5" gives 0.
double ParseRulerLength(const QString& text) {
    static const QRegularExpression number(
        QStringLiteral("^\\s*([+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?)"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch())
        return 0.0;
    bool ok = false;
    const double value = QLocale::c().toDouble(match.captured(1), &ok);
    return ok ? value : 0.0;
}

// Case-insensitive whole-string match; with duplicates the first row wins, and -1 means absent.
int FindListString(const QStringList& items, const QString& text) {
    for (int i = 0; i < items.size(); ++i)
        if (items[i].compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// A method point whose name is not listed goes to missing whatever its mode. A listed one is
// selected only when its measure_type shares a bit with mode. An unknown method leaves hasMethod
// false and both lists empty.
setup_list_selection SelectMethodLandmarks(CCephEngine& engine, const QString& method, int mode,
                                           const QStringList& items) {
    setup_list_selection out;
    const std::vector<ceph_method_point>* points = engine.GetMethodPoints(method);
    if (!points)
        return out;
    out.hasMethod = true;
    for (const ceph_method_point& p : *points) {
        const QString key = engine.GetPointNameByIndex(p.point_index);
        const int row = FindListString(items, key);
        if (row < 0)
            out.missing << key;
        else if (p.measure_type & mode)
            out.rows.push_back(row);
    }
    return out;
}

// Title and blank entries, and indexes without a name, are passed over; every other unlisted name
// is reported as missing.
setup_list_selection SelectMethodMeasures(CCephEngine& engine, const QString& method,
                                          const QStringList& items) {
    setup_list_selection out;
    const std::vector<int>* measures = engine.GetMethodMeasures(method);
    if (!measures)
        return out;
    out.hasMethod = true;
    for (int index : *measures) {
        QString name;
        if (index == kTitleMeasureIndex || index == kBlankMeasureIndex || !engine.GetMeasureName(index, name))
            continue;
        const int row = FindListString(items, name);
        if (row < 0)
            out.missing << name;
        else
            out.rows.push_back(row);
    }
    return out;
}

// In catalogue order, without the title and blank entries.
QStringList CatalogueMeasureNames(const CCephEngine& engine) {
    QStringList names;
    for (const ceph_measure_def& m : engine.m_measures) {
        QString name;
        if (m.MeasureIndex != kTitleMeasureIndex && m.MeasureIndex != kBlankMeasureIndex &&
            engine.GetMeasureName(m.MeasureIndex, name))
            names << name;
    }
    return names;
}

// Keys follow the method's point order, keeping points whose measure_type shares a bit with the
// setting's MeasureMode.
QStringList DigitizeListKeys(const CCephEngine& engine, const digital_draw_setting& setting) {
    QStringList keys;
    for (const ceph_method_point& p : setting.methPoint)
        if (p.measure_type & setting.MeasureMode)
            keys << engine.GetPointNameByIndex(p.point_index);
    return keys;
}

// Positions in keys, not rows of a window, of the keys the tracing holds under mode 0.
std::vector<int> PlacedLandmarkItems(CurvedObjectInfo& tracing, const QStringList& keys) {
    std::vector<int> placed;
    for (int i = 0; i < keys.size(); ++i) {
        if (tracing.FindPointByName(keys[i], 0))
            placed.push_back(i);
    }
    return placed;
}

// Walks keys from first, taken as 0 when negative, up to end, capped at the list size, ticking
// each one placed in mode. With replace, a key placed only in the other mode is passed to replace
// and counts as placed. Example: first 2, end 5, key 3 unplaced gives ticked {2}, nextIndex 3, and
// reachedEnd false.
landmark_scan ScanPlacedLandmarks(CurvedObjectInfo& tracing, const QStringList& keys, int first, int end,
                                  int mode, int count,
                                  const std::function<void(const QString&, CZevraPoint)>& replace) {
    landmark_scan out;
    end = std::min(end, static_cast<int>(keys.size()));
    // Mode 1 borrows from mode 2, and every other mode borrows from mode 1.
    const int other = mode == 1 ? 2 : 1;
    int i = std::max(first, 0);
    for (; i < end; ++i) {
        const QString& key = keys[i];
        out.lastKey = key;
        bool found = tracing.FindPointByName(key, mode) != nullptr;
        if (!found && replace) {
            if (AnchorPoint* elsewhere = tracing.FindPointByName(key, other)) {
                replace(key, elsewhere->pt);
                found = true;
            }
        }
        if (!found) {
            // Stops at the first unplaced key and leaves nextIndex on it, so the digitizing
            // resumes there.
            out.nextIndex = i;
            return out;
        }
        out.ticked.push_back(i);
        out.nextIndex = i + 1 == count ? count - 1 : i + 1;
    }
    // With no key left unplaced, nextIndex is the capped end. When the range held no keys, as when
    // first is at or past end, lastKey is the key just before end.
    out.reachedEnd = true;
    out.nextIndex = end;
    if (end > 0 && out.lastKey.isEmpty())
        out.lastKey = keys[end - 1];
    return out;
}
