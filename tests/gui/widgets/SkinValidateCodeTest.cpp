// The verification-code picture: the code's characters, the case-blind check, and the picture
// (frame, noise, one character per cell).
#include "gui/widgets/SkinValidateCode.h"

#include "support/TestSupport.h"

#include <QPainter>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The picture as it would look without noise: background, and code character i centred in cell i.
QImage Reference(const CSkinValidateCode& control, const QString& code, int w, int h, int cell) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(CSkinValidateCode::kBackground));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(QColor::fromRgb(CSkinValidateCode::kTextColor));
    painter.setFont(control.GetCodeFont());
    for (int i = 0; i < 4; ++i)
        painter.drawText(QRect(i * cell, 0, cell, h), Qt::AlignCenter, code.mid(i, 1));
    return image;
}

// Pixels that noise never touches (even x or even y) and that differ from the reference.
int MismatchesOffTheNoise(const QImage& picture, const QImage& reference) {
    int mismatches = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if ((x % 2 == 0 || y % 2 == 0) && picture.pixel(x, y) != reference.pixel(x, y))
                ++mismatches;
    return mismatches;
}

} // namespace

// Seed 7 makes the counts repeatable, so the ranges below cannot fail by chance. 3000 codes of
// four characters give 12000 characters in all.
TEST(SkinValidateCode, CodesUseTheAlphabetWithSTwiceAndNeverX) {
    CSkinValidateCode control;
    control.resize(20, 10);
    control.SeedRandom(7);
    QHash<QChar, int> counts;
    const int codes = 3000;
    for (int i = 0; i < codes; ++i) {
        control.GenerateCode();
        const QString code = control.GetCode();
        ASSERT_EQ(code.size(), 4);
        for (const QChar c : code)
            ++counts[c];
    }
    EXPECT_EQ(counts.value(QLatin1Char('X')), 0);
    // 35 distinct characters, with X never among them, matches the 36-slot alphabet of the comment
    // below, where S takes two slots. Both ranges are wide: S is expected near 667 and must fall
    // in 550..800, and A is expected near 333 and must fall in 250..420.
    EXPECT_EQ(counts.size(), 35);
    // Each other character comes up about 12000 / 36 = 333 times, S twice as often.
    const int s = counts.value(QLatin1Char('S'));
    const int a = counts.value(QLatin1Char('A'));
    EXPECT_GT(s, 550);
    EXPECT_LT(s, 800);
    EXPECT_GT(a, 250);
    EXPECT_LT(a, 420);
}

// Before GenerateCode no input is accepted, whether it is empty, all digits, four NUL characters
// or letters.
TEST(SkinValidateCode, CheckIgnoresCaseAndNeedsExactlyFourCharacters) {
    CSkinValidateCode control;
    control.resize(100, 30);
    for (const QString& input :
         {QString(), QStringLiteral("0000"), QString(4, QChar(0)), QStringLiteral("AAAA")})
        EXPECT_FALSE(control.CheckCode(input)) << "no code generated yet";

    // A seed whose code holds a letter, so the case matters.
    quint32 seed = 1;
    QString code;
    // toLower leaves digits unchanged, so the loop stops at the first seed whose code holds at
    // least one letter. Only such a code makes the lower-case cases below test anything.
    for (;; ++seed) {
        control.SeedRandom(seed);
        control.GenerateCode();
        code = control.GetCode();
        if (code.toLower() != code)
            break;
    }
    QString changed = code;
    // The first character is swapped for a different digit: '1' becomes '2', and anything else
    // becomes '1'. The result differs from the code even when case is ignored.
    changed[0] = code.at(0) == QLatin1Char('1') ? QLatin1Char('2') : QLatin1Char('1');
    struct Case {
        QString input;
        bool accepted;
    } cases[] = {
        {code, true},
        {code.toLower(), true},
        {code.left(2) + code.mid(2).toLower(), true},
        {code.left(3), false},
        {code + QLatin1Char('0'), false},
        {QString(), false},
        {changed, false},
        {QStringLiteral("X") + code.mid(1), false}, // X is never part of a code
    };
    for (const Case& c : cases)
        EXPECT_EQ(control.CheckCode(c.input), c.accepted)
            << c.input.toStdString() << " against " << code.toStdString();
}

// Equal pictures under one seed show that the noise comes from the seeded generator as well as the
// characters.
TEST(SkinValidateCode, SeedRepeatsTheCodeAndFreshCodesDiffer) {
    CSkinValidateCode first;
    CSkinValidateCode second;
    first.resize(100, 30);
    second.resize(100, 30);
    first.SeedRandom(42);
    second.SeedRandom(42);
    first.GenerateCode();
    second.GenerateCode();
    EXPECT_EQ(first.GetCode(), second.GetCode());
    EXPECT_EQ(first.GetPicture(), second.GetPicture());

    // Without a seed, codes made one right after another still differ.
    CSkinValidateCode fresh;
    fresh.resize(20, 10);
    QSet<QString> seen;
    // Ten codes made without a seed may repeat a little, but more than five of them must be
    // distinct.
    for (int i = 0; i < 10; ++i) {
        fresh.GenerateCode();
        seen.insert(fresh.GetCode());
    }
    EXPECT_GT(seen.size(), 5);
}

// In every case the cell is w / 4 in integer division. For example 102 / 4 = 25, so the last cell
// ends at x = 100 and two columns are left on the right.
TEST(SkinValidateCode, PictureHasFrameNoiseAndOneCharacterPerCell) {
    struct Case {
        int w, h, cell;
    } cases[] = {{100, 30, 25}, {102, 30, 25}, {120, 40, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        CSkinValidateCode control;
        control.resize(c.w, c.h);
        control.SeedRandom(3);
        control.GenerateCode();
        // The picture is converted to the reference's RGB32 format so that pixel() values compare
        // like with like.
        const QImage picture = control.GetPicture().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(picture.size(), QSize(c.w, c.h));
        const QString code = control.GetCode();

        const QImage reference = Reference(control, code, c.w, c.h, c.cell);
        EXPECT_EQ(MismatchesOffTheNoise(picture, reference), 0);
        // The comparison has teeth: the same characters in another order do not match.
        const QString rotated = code.mid(1) + code.left(1);
        // A rotation by one equals the code only when all four characters are the same. In that
        // case there is nothing to tell apart.
        if (rotated != code) {
            EXPECT_GT(MismatchesOffTheNoise(picture, Reference(control, rotated, c.w, c.h, c.cell)), 20);
        }

        const QRgb background = CSkinValidateCode::kBackground;
        // The outermost rows and columns are all background. For w = 100 the right column x = 99
        // is odd, so this also shows that noise keeps off the frame.
        for (int x = 0; x < c.w; ++x) {
            EXPECT_EQ(picture.pixel(x, 0), background);
            EXPECT_EQ(picture.pixel(x, c.h - 1), background);
        }
        for (int y = 0; y < c.h; ++y) {
            EXPECT_EQ(picture.pixel(0, y), background);
            EXPECT_EQ(picture.pixel(c.w - 1, y), background);
        }
        // Noise: on odd pixels where no character is drawn, parts of 0 to 254, and not all alike.
        QSet<QRgb> noise;
        // Only pixels where both x and y are odd can carry noise. Pixels where the reference has a
        // glyph are skipped because text may cover them.
        for (int y = 1; y < c.h - 1; y += 2)
            for (int x = 1; x < c.w - 1; x += 2)
                if (reference.pixel(x, y) == background) {
                    const QRgb p = picture.pixel(x, y);
                    EXPECT_LT(qRed(p), 255);
                    EXPECT_LT(qGreen(p), 255);
                    EXPECT_LT(qBlue(p), 255);
                    noise.insert(p);
                }
        // More than 100 distinct colours shows that the noise is random rather than one repeated
        // shade.
        EXPECT_GT(noise.size(), 100);
    }
}

TEST(SkinValidateCode, PaintsThePictureAndRedrawsOnResize) {
    CSkinValidateCode control;
    control.resize(100, 30);
    control.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
    // A shown control has no picture until GenerateCode runs.
    EXPECT_TRUE(control.GetPicture().isNull()) << "nothing drawn before a code";

    control.GenerateCode();
    const QString code = control.GetCode();
    // The painted widget and the picture are identical, so paintEvent draws the picture at 1:1
    // scale.
    EXPECT_EQ(control.grab().toImage().convertToFormat(QImage::Format_RGB32),
              control.GetPicture().convertToFormat(QImage::Format_RGB32));

    control.resize(140, 36);
    // The resize event must be processed before the picture is rebuilt at the new size.
    QApplication::processEvents();
    EXPECT_EQ(control.GetPicture().size(), QSize(140, 36));
    EXPECT_EQ(control.GetCode(), code) << "a resize redraws the same code";

    QImage empty(5, 5, QImage::Format_RGB32);
    // For these arguments DrawCode is expected to turn the 5×5 image into a null image.
    control.DrawCode(empty, 0, 30);
    EXPECT_TRUE(empty.isNull());
}
