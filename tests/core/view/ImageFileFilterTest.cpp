/*
 * Checks the list of open-dialog filters. Every entry must have the form Name (*.ext ...). The
 * first entry, All Supported Files, must hold every pattern named by the later entries, as well as
 * jpg, jpeg, png and bmp. ImageOpenFilter must be the entries joined with ';;'.
 */
#include "core/view/ImageFileFilter.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

TEST(ImageFileFilter, AllSupportedComesFirstAndCoversEveryEntry) {
    const QStringList entries = ImageOpenFilterList();
    ASSERT_GE(entries.size(), 4); // at least bmp, jpeg and png besides the first
    EXPECT_TRUE(entries.first().startsWith(QStringLiteral("All Supported Files (")));
    // Every entry has the "Name (patterns)" form the file dialogs parse.
    const QRegularExpression form(
        QStringLiteral("^[^()]+ \\((\\*\\.[a-z0-9_+-]+( \\*\\.[a-z0-9_+-]+)*)\\)$"));
    QStringList all;
    QStringList others;
    for (int i = 0; i < entries.size(); ++i) {
        const QRegularExpressionMatch match = form.match(entries[i]);
        ASSERT_TRUE(match.hasMatch()) << entries[i].toStdString();
        // Capture 1 is the pattern list inside the parentheses, split on single spaces.
        const QStringList patterns = match.captured(1).split(QLatin1Char(' '));
        if (i == 0)
            all = patterns;
        else
            others += patterns;
    }
    for (const QString& pattern : others)
        EXPECT_TRUE(all.contains(pattern)) << pattern.toStdString();
    for (const char* needed : {"*.jpg", "*.jpeg", "*.png", "*.bmp"})
        EXPECT_TRUE(all.contains(QString::fromLatin1(needed))) << needed;
    EXPECT_EQ(ImageOpenFilter(), entries.join(QStringLiteral(";;")));
}
