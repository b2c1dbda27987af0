// Ordering of the report list's rows: the typed comparison of two cell texts and the quick sort of
// row numbers that uses it. Kept apart from the widget so that it runs without a window.
#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <vector>

// Compares two cell texts by the first type that both of them have: a decimal number (an optional
// trailing percent sign is allowed), a hexadecimal number, a date or time of the default locale,
// and last plain text by UTF-16 code units, case-sensitive. Returns -1, 0 or 1.
int CompareReportCells(const QString& a, const QString& b);

// Sorts rows[low..high] (positions, inclusive) with a middle-pivot partition. `compare` gives the
// order of two row numbers (negative, 0, positive). Rows that compare equal may change their order.
void QuickSortReportRows(std::vector<int>& rows, int low, int high, bool ascending,
                         const std::function<int(int, int)>& compare);

// The parsers behind CompareReportCells, exposed for their own tests.
bool ParseReportDecimal(const QString& text, double& value);
bool ParseReportHex(const QString& text, unsigned long long& value);
bool ParseReportDateTime(const QString& text, QDateTime& value);
