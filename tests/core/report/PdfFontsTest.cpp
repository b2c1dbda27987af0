#include "core/report/PdfFonts.h"

#include <QStringList>

#include <gtest/gtest.h>

TEST(PdfFonts, TextIsCutIntoLatinAndChineseRuns) {
    const struct {
        QString text;
        QStringList runs; // "L:" a Latin run, "C:" a Chinese one
    } cases[] = {
        {QStringLiteral(" Name: 张伟   Zoë"),
         {QStringLiteral("L: Name: "), QStringLiteral("C:张伟"), QStringLiteral("L:   Zoë")}},
        {QStringLiteral(" 姓名：张三"), {QStringLiteral("L: "), QStringLiteral("C:姓名：张三")}},
        {QStringLiteral("-100.0 °"), {QStringLiteral("L:-100.0 °")}},
        // Typographic quotes and dashes are no Latin-1: the Chinese face has them.
        {QStringLiteral("A–B"), {QStringLiteral("L:A"), QStringLiteral("C:–"), QStringLiteral("L:B")}},
        {QString(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QStringList runs;
        for (const pdf_text_run& run : SplitPdfTextRuns(c.text))
            runs << (run.latin ? QStringLiteral("L:") : QStringLiteral("C:")) + run.text;
        EXPECT_EQ(runs, c.runs);
    }
}

TEST(PdfFonts, SystemFacesAreTrueTypeFilesAndOtherFacesAreNot) {
    const pdf_font_files files = SystemPdfFontFiles();
    EXPECT_TRUE(UnusablePdfFontFile(files).isEmpty()) << UnusablePdfFontFile(files).toStdString();
    EXPECT_TRUE(IsTrueTypeFontFile(files.titleLatin));
    EXPECT_TRUE(IsTrueTypeFontFile(files.tableLatin, 0));
    EXPECT_FALSE(IsTrueTypeFontFile(files.tableLatin, 1)); // a single face has no second
    EXPECT_TRUE(IsTrueTypeFontFile(files.chinese, files.chineseFace));
    EXPECT_FALSE(IsTrueTypeFontFile(files.chinese, 3)); // the collection holds three faces
    EXPECT_FALSE(IsTrueTypeFontFile(files.chinese));    // a collection needs its face
    EXPECT_FALSE(IsTrueTypeFontFile(QStringLiteral("/nonexistent/font.ttf")));
}
