// Custom analysis methods as their editor works on them: a name and an ordered list of
// measurements, kept as methods of the custom type in the engine's catalogue and stored in the
// measurement database.
#pragma once

#include <QString>
#include <QStringList>

class CCephEngine;

// Method names of the catalogue, in its order: the standard ones and the others (custom).
QStringList StandardMethodNames(const CCephEngine& engine);
QStringList CustomMethodNames(const CCephEngine& engine);
// The names of a method's measurements in its order (title and blank rows and unnamed indexes
// left out); false when the catalogue has no such method.
bool MethodMeasureNames(CCephEngine& engine, const QString& method, QStringList& names);

// Whether a new or renamed custom method may take the name; otherwise shows why: empty, or equal
// ignoring case to a listed standard or custom method.
bool AcceptCustomMethodName(const QString& name, const QStringList& standard, const QStringList& custom);

// Stores an empty custom method of that name and reloads the custom methods; 0, or -1.
int CreateCustomMethod(CCephEngine& engine, const QString& name);
// The method's measurement list becomes the title row, the named measurements in order (a name
// the catalogue lacks adds nothing) and the blank row; none at all for no names. Its landmarks
// follow from the measurements; then it is stored and the custom methods reloaded. 0; -1 when
// the catalogue has no such method or the store failed.
int SaveCustomMethod(CCephEngine& engine, const QString& name, const QStringList& measureNames);
// Deletes or renames the stored method, then reloads the custom methods; 0, or -1 (reported).
int DeleteCustomMethod(CCephEngine& engine, const QString& name);
int RenameCustomMethod(CCephEngine& engine, const QString& oldName, const QString& newName);
