// The file-type list of the image open dialogs, built from the image formats the installed Qt
// plugins can read, so that any picture the program can load can also be picked.
#pragma once

#include <QString>
#include <QStringList>

// "All Supported Files (...)" with every pattern first, then one entry per readable format,
// "<NAME> files (*.a *.b)", patterns in lower case, in the plugins' order. Entries are as the
// file dialogs take them; join them with ";;" for a single filter text.
QStringList ImageOpenFilterList();
QString ImageOpenFilter();
