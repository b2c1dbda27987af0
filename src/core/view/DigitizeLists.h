// What the digitizing windows list: which catalogue rows a method selects for a mode in the setup
// lists, which landmarks the landmark check list shows, and which of them a tracing already holds.
// Kept apart from the windows so that it can be checked without them.
#pragma once

#include "core/tracing/ZevraPoint.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class CCephEngine;
class CurvedObjectInfo;
struct digital_draw_setting;

// The number at the start of the text (leading blanks skipped, C notation); 0.0 when there is none.
double ParseRulerLength(const QString& text);

// Position of the text in the list: whole text, case ignored; -1 when absent.
int FindListString(const QStringList& items, const QString& text);

// The rows of a setup list a method selects, and the names of the method that the list lacks.
struct setup_list_selection {
    bool hasMethod = false; // false when the engine knows no such method (nothing selected)
    std::vector<int> rows;  // in the method's order
    QStringList missing;
};

// Landmark keys of the method whose mode flags share a bit with `mode`, as rows of `items`.
setup_list_selection SelectMethodLandmarks(CCephEngine& engine, const QString& method, int mode,
                                           const QStringList& items);
// Measurement names of the method (title and blank rows and unnamed indexes skipped), as rows of
// `items`.
setup_list_selection SelectMethodMeasures(CCephEngine& engine, const QString& method,
                                          const QStringList& items);
// Names of every measurement of the catalogue, without title and blank rows.
QStringList CatalogueMeasureNames(const CCephEngine& engine);

// Keys of the record's method landmarks used in its MeasureMode, in the method's order.
QStringList DigitizeListKeys(const CCephEngine& engine, const digital_draw_setting& setting);

// The outcome of looking for the listed landmarks in a tracing.
struct landmark_scan {
    std::vector<int> ticked; // items found, in order
    int nextIndex = 0;       // the item to place next (`end` when every item was found)
    bool reachedEnd = false;
    QString lastKey; // the key at which the scan stopped, or the last item's
};

// Scans items first .. end - 1 in order until one is not in the tracing under `mode` (0: the
// tracing's own). When `replace` is given, an item found only under the other mode is handed to
// it (key and position) and counts as found. `count` is the record's landmark count.
landmark_scan ScanPlacedLandmarks(CurvedObjectInfo& tracing, const QStringList& keys, int first, int end,
                                  int mode, int count,
                                  const std::function<void(const QString&, CZevraPoint)>& replace = {});

// Every item whose landmark the tracing holds under its own mode, wherever it stands in the list:
// landmarks placed under another method stay ticked after the method changed.
std::vector<int> PlacedLandmarkItems(CurvedObjectInfo& tracing, const QStringList& keys);
