// The file-type list of the image open dialog, built at run time from the image formats that the
// installed image plugins can read: an "All Supported Files" entry first, then one per format.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// One readable format as the dialog shows it.
struct image_codec_info {
    QString Description; // for example "BMP" or "JPG"
    QString Extensions;  // ';'-separated patterns in lower case, for example "*.bmp;*.dib"
};

// The formats Qt's image plugins can read, one per MIME type, in the plugins' order.
std::vector<image_codec_info> BuildImageCodecList();
// The dialog's name filters: all patterns first, then "<Description> files (<patterns>)" for each.
// Patterns are lower-cased; a codec without patterns is left out.
QStringList BuildImageFilter(const std::vector<image_codec_info>& codecs);
// The same list as one filter text for a file dialog (entries joined with ";;").
QString ImageOpenFilter();
