// The fonts the PDF report embeds, so that every reader shows the same text: a sans-serif and a
// fixed-pitch Latin face for the title and the table texts, and a Chinese face for every character
// the Latin ones lack. Their files come from the distribution's font packages.
#pragma once

#include <QString>

#include <vector>

struct pdf_font_files {
    QString titleLatin; // sans-serif: header lines and table titles
    QString tableLatin; // fixed pitch, so that the value columns line up
    QString chinese;    // a TrueType collection
    int chineseFace = 0;
};

// The font files at their places in the distribution's font packages.
pdf_font_files SystemPdfFontFiles();
// The first of the files that is not there or is no TrueType font (face) with the tables an
// embedding needs, all within the file; empty when all are usable. The font library trusts the
// offsets in a font file, so a broken one is turned away here.
QString UnusablePdfFontFile(const pdf_font_files& files);

// Whether the file holds a TrueType font (face >= 0: that face of a collection) whose table
// directory lists the tables an embedding needs, each within the file.
bool IsTrueTypeFontFile(const QString& path, int face = -1);

// A piece of text drawn in one font: Latin text in the Latin face, anything else in the Chinese.
struct pdf_text_run {
    bool latin = true;
    QString text;
};

// The text cut into runs of one face. Latin is what the Latin faces' single-byte encoding holds:
// printable ASCII and the Latin-1 letters and signs.
std::vector<pdf_text_run> SplitPdfTextRuns(const QString& text);
