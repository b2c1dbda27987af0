/*
 * Checks the PDF report in two ways. In the layout tests, CPdfReportLayout and DrawPdfGraphCell
 * draw into CRecordingPages, a fake IPdfPages whose pages are recording canvases, and each test
 * reads back the recorded text, line and font calls by text, colour and coordinate. In the file
 * tests, SaveResultPdf and SavePdfReport write real files, which RunTool hands to the poppler
 * tools and qpdf, whose output is then parsed. The failure tests check the single message left in
 * Recorder and that the output folder holds nothing new. The layout tests call DrawHeader before
 * DrawTable and read Y() after each call, because every later position is reckoned from it.
 */
#include "core/report/PdfReport.h"

#include "RecordingCanvas.h"
#include "ReportTestSupport.h"
#include "core/database/DatabaseTestSupport.h" // readable texts in failures
#include "core/report/PdfFonts.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <limits>
#include <map>
#include <memory>
#include <sys/resource.h>

namespace {

// libharu's A4 page in points.
constexpr double kA4Width = 595.276;
// The layout tests expect the first page to start at y 841, the whole part of this height.
constexpr double kA4Height = 841.89;

// The rectangle handed to DrawLogo, in points. The header test reads y as the lower edge, so y +
// height is the logo's top.
struct logo_draw {
    double x, y, width, height;
};

// Pages that record their drawing; the logo is a picture of the given size (empty: none).
class CRecordingPages : public IPdfPages {
public:
    // Each page is a new heap canvas owned by a unique_ptr, so a reference returned here stays
    // valid when the vector grows.
    IReportCanvas& NewPage() override {
        pages.push_back(std::make_unique<CRecordingCanvas>());
        return *pages.back();
    }
    double Width() const override { return kA4Width; }
    double Height() const override { return kA4Height; }
    // Returns the member, so a test can set it to an empty QSize to take the path with no logo.
    QSize LogoSize() override { return logo; }
    // Only records the rectangle. The logo is never drawn onto a canvas, so it never shows up
    // among a page's calls.
    void DrawLogo(double x, double y, double width, double height) override {
        logoDraws.push_back({x, y, width, height});
    }

    // at() throws for a page that was never made, which fails the test instead of reading past the
    // vector.
    CRecordingCanvas& Page(size_t i) { return *pages.at(i); }
    // The page holding the first text call with exactly that text; -1 for none.
    int PageOfText(const QString& text) const {
        // Pages are scanned in order, so a text that appears on several pages reports the earliest
        // of them.
        for (size_t i = 0; i < pages.size(); ++i)
            if (pages[i]->FindText(text))
                return static_cast<int>(i);
        return -1;
    }

    // 219 by 92 is also the image size pdfimages finds in the written file. The header scales it
    // to 18.4 points high, a factor of 0.2, which gives the 43.8-point width the header test
    // expects.
    QSize logo{219, 92};
    // Index i is page i in the order NewPage was called.
    std::vector<std::unique_ptr<CRecordingCanvas>> pages;
    std::vector<logo_draw> logoDraws;
};

// A table of `rows` measurements under a row of column titles.
sample_result_desc MakeTable(int rows, const QString& prefix = QStringLiteral("M")) {
    // Row 0 holds the column titles and rows 1 to `rows` hold the measurements. Every measurement
    // has a norm, so none of them counts as a heading row.
    sample_result_desc table;
    table.Name = QStringLiteral("Default");
    table.ColumnCount = 4;
    sample_result_format titles;
    titles.cells = {QStringLiteral("Measurement"), QStringLiteral("Value"), QStringLiteral("Norm"),
                    QStringLiteral("SD")};
    table.Rows.push_back(titles);
    for (int i = 1; i <= rows; ++i) {
        sample_result_format row;
        // The value cycles through ten values. For example, i = 2 gives "M2" and "82.5", and i =
        // 10 gives "M10" and "80.5", so the values repeat while the names do not.
        row.cells = {QStringLiteral("%1%2").arg(prefix).arg(i), QStringLiteral("%1.5").arg(80 + i % 10),
                     QStringLiteral("82.0"), QStringLiteral("3.5")};
        table.Rows.push_back(row);
    }
    // The count includes the title row, so MakeTable(3) has RowCount 4.
    table.RowCount = static_cast<int>(table.Rows.size());
    return table;
}

// Every y the canvas drew at: text baselines and both ends of the lines.
std::vector<double> DrawnYs(const CRecordingCanvas& canvas) {
    // Font and other calls add nothing. Only the positions that could fall below the page's bottom
    // edge are collected.
    std::vector<double> ys;
    for (const recorded_call& c : canvas.calls) {
        if (c.kind == recorded_call::Text)
            ys.push_back(c.y1);
        if (c.kind == recorded_call::Line) {
            ys.push_back(c.y1);
            ys.push_back(c.y2);
        }
    }
    return ys;
}

// The texts drawn in the table font at the table's size whose text starts with the prefix.
QStringList TextsStartingWith(const CRecordingCanvas& canvas, const QString& prefix) {
    // The match is on prefix alone. A prefix of "M" therefore also catches the column title
    // "Measurement", and the tall-table test relies on that.
    QStringList texts;
    for (const recorded_call& c : canvas.Texts())
        if (c.text.startsWith(prefix))
            texts << c.text;
    return texts;
}

// exitCode stays -1 when the tool could not start, did not finish in time, or crashed.
struct tool_result {
    int exitCode = -1;
    QString out;
    QString err;
};

tool_result RunTool(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    tool_result result;
    // Waits up to 10 seconds for the start and 60 for the finish. If either fails, out stays empty
    // and err names the program.
    if (!process.waitForStarted(10000) || !process.waitForFinished(60000)) {
        result.err = program + QStringLiteral(" did not run");
        return result;
    }
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    // A crash gives -1 instead of whatever exit code Qt reports for it.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

// The text poppler reads from the file, as it reads it.
QString PdfText(const QString& path, const QStringList& options = {}) {
    // Caller options come before the fixed arguments. The output file "-" sends the text to
    // standard output, so it comes back in out.
    const tool_result text = RunTool(
        QStringLiteral("pdftotext"),
        options + QStringList{QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    EXPECT_EQ(text.exitCode, 0) << text.err.toStdString();
    // Any warning poppler prints fails the test, even when the text came out.
    EXPECT_TRUE(text.err.isEmpty()) << text.err.toStdString();
    return text.out;
}

// The fonts pdffonts lists: one line each, under its two heading lines.
QStringList PdfFontLines(const QString& path) {
    const tool_result fonts = RunTool(QStringLiteral("pdffonts"), {path});
    EXPECT_EQ(fonts.exitCode, 0) << fonts.err.toStdString();
    EXPECT_TRUE(fonts.err.isEmpty()) << fonts.err.toStdString();
    // Blank lines are dropped, so a trailing newline does not count as a font.
    QStringList lines = fonts.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_GE(lines.size(), 2);
    // mid(2) drops the column names and the dashed rule under them. Shorter output gives an empty
    // list.
    return lines.mid(2);
}

// The "emb" column of a pdffonts line: the fourth field from the end ("emb sub uni object ID").
QString EmbeddedColumn(const QString& fontLine) {
    // The fields are counted from the end because the name and type columns can hold spaces, as
    // "CID TrueType" does. "object ID" is two numbers, so emb is the fifth field from the end: in
    // "... yes yes yes 12 0" that field is the first "yes".
    const QStringList fields = fontLine.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // A line with fewer than five fields gives an empty string, which compares unequal to "yes".
    return fields.size() >= 5 ? fields[fields.size() - 5] : QString();
}

QString PdfInfoField(const QString& path, const QString& field) {
    const tool_result info = RunTool(QStringLiteral("pdfinfo"), {path});
    EXPECT_EQ(info.exitCode, 0) << info.err.toStdString();
    // The field name goes into the pattern as it is, and MultilineOption lets ^ and $ match at
    // each line of pdfinfo's output. For "Page size", the capture is "595.276 x 841.89 pts (A4)".
    // A missing field captures an empty string.
    const QRegularExpression line(QStringLiteral("^%1:\\s*(.*)$").arg(field),
                                  QRegularExpression::MultilineOption);
    return line.match(info.out).captured(1).trimmed();
}

// The report's columns on A4: lines at a third and two thirds of the page, the graph cells in four
// fifths of the last third.
struct table_columns_for_test {
    // 198 is a third of 595.276, truncated, so the second column line is at 396.
    double second = 2 * 198;
    // The graph cells start 5 points right of the second column line, at 401.
    double graphLeft = 5 + 2 * 198;
    // 401 plus four fifths of 198 gives 559.4. The graph-cell test draws a 158-wide cell from 401,
    // with its axis running to 559.
    double graphRight = 5 + 2 * 198 + 198 * 4 / 5;
};

// Files and folders, hidden ones too (a temporary file left behind shows).
QStringList EntriesOf(const QString& folder) {
    // Entries are sorted by name so they can be compared with a list. Hidden entries count, so a
    // leftover dot-file makes a folder non-empty.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// --- Layout ----------------------------------------------------------------------------------

TEST(PdfReportLayout, TableFontIsTheLargestSizeBelowAThirdOfTheA4Width) {
    // The largest measure name's length fixes the table font size.
    CReportFixture f("pdf-font-size");
    qsizetype longest = 0;
    for (int i = 0; i < static_cast<int>(f.engine.m_measures.size()); ++i) {
        QString name;
        f.engine.GetMeasureName(i, name);
        // Lengths are in characters, matching the fixed-width character widths the assertions
        // below use.
        longest = std::max(longest, name.size());
    }
    ASSERT_GT(longest, 0);
    CRecordingPages pages;
    CPdfReportLayout layout(pages, f.engine);
    const int fs = layout.FontSize();
    // The recording canvas's Courier: 0.6 points a character per point of size; a third is 198.
    EXPECT_LT(longest * 0.6 * fs, 198.0);
    EXPECT_GE(longest * 0.6 * (fs + 1), 198.0);
    EXPECT_EQ(layout.LineHeight(), fs + 6);
    // Constructing the layout has already opened the first page, so Y starts at the page top and
    // one page exists.
    EXPECT_EQ(layout.Y(), 841);
    EXPECT_EQ(pages.pages.size(), 1u);
}

TEST(PdfReportLayout, HeaderPlacesLogoTitleRuleAndPatientLines) {
    CReportFixture f("pdf-header-logo");
    CRecordingPages pages;
    CPdfReportLayout layout(pages, f.engine);
    layout.DrawHeader(f.patient, f.view.progress);
    const int lh = layout.LineHeight();

    // The logo is drawn once, at x 0, with its top 840 and its height 18.4. The title's x of 43
    // lies just right of the logo's 43.8-point width.
    ASSERT_EQ(pages.logoDraws.size(), 1u);
    const logo_draw& logo = pages.logoDraws.front();
    EXPECT_DOUBLE_EQ(logo.x, 0);
    EXPECT_NEAR(logo.y, 821.6, 1e-9);
    EXPECT_NEAR(logo.width, 43.8, 1e-9);
    EXPECT_NEAR(logo.y + logo.height, 840, 1e-9);

    CRecordingCanvas& page = pages.Page(0);
    const recorded_call* title = page.FindText(QStringLiteral(" Measurement System"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->x1, 43);
    EXPECT_EQ(title->y1, 824);
    EXPECT_EQ(title->size, 10);
    EXPECT_EQ(title->colour, CColorRef(0));

    // The header draws only one line, the full-width rule at y 820 under the logo and title.
    const std::vector<recorded_call> lines = page.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].y1, 820);
    EXPECT_EQ(lines[0].y2, 820);
    EXPECT_EQ(lines[0].x1, 0);
    EXPECT_DOUBLE_EQ(lines[0].x2, kA4Width);
    EXPECT_EQ(lines[0].size, 1);

    const QString age = CPatient::GetAgeFromBirthday(f.patient.PatientBirthday);
    const QString first = QStringLiteral(" Name: Zhang San  Gender: Female Progress: Initial   ");
    // A field width of -2 left-aligns the age in two characters, so an age of 9 becomes "9 " and
    // the date keeps its position.
    const QString second = QStringLiteral(" Birthday: 2014-03-07 Age: %1 Date: 2026-12-01").arg(age, -2);
    const recorded_call* line1 = page.FindText(first);
    const recorded_call* line2 = page.FindText(second);
    ASSERT_TRUE(line1);
    ASSERT_TRUE(line2);
    EXPECT_EQ(line1->x1, 43);
    // Each patient line sits a line height plus 5 below the one above it, starting from the rule
    // at 820. Y then points one such step below the second line.
    EXPECT_EQ(line1->y1, 820 - (lh + 5));
    EXPECT_EQ(line1->size, lh);
    EXPECT_EQ(line2->x1, 43);
    EXPECT_EQ(line2->y1, 820 - 2 * (lh + 5));
    EXPECT_EQ(layout.Y(), 820 - 3 * (lh + 5));
    // The patient lines are in the title font, which takes any text.
    const recorded_call* font = nullptr;
    // The loop stops at the call FindText returned, compared by address. The last Font call before
    // it is the face the patient line was drawn in.
    for (const recorded_call& c : page.calls) {
        if (&c == line1)
            break;
        if (c.kind == recorded_call::Font)
            font = &c;
    }
    ASSERT_TRUE(font);
    EXPECT_EQ(font->text, kPdfTitleFont);
}

TEST(PdfReportLayout, PatientFieldsArePaddedByCharacters) {
    CReportFixture f("pdf-header-fields");
    // The name field is padded by character count, not by drawn width.
    struct Case {
        QString name;
        bool withProgress;
        QString firstLine;
    } cases[] = {
        {QStringLiteral("张三"), true,
         QStringLiteral(" Name: 张三         Gender: Female Progress: Initial   ")},
        {QStringLiteral("Zhang San"), false, QStringLiteral(" Name: Zhang San  Gender: Female")},
        {QStringLiteral("Maximilian Alexander"), false,
         QStringLiteral(" Name: Maximilian Alexander Gender: Female")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        CPatient patient = f.patient;
        patient.PatientName = c.name;
        CRecordingPages pages;
        CPdfReportLayout layout(pages, f.engine);
        // Passing no progress leaves out the "Progress:" part and its trailing padding.
        layout.DrawHeader(patient, c.withProgress ? f.view.progress : nullptr);
        EXPECT_TRUE(pages.Page(0).FindText(c.firstLine));
    }
}

TEST(PdfReportLayout, WithoutLogoTheProgramNameStandsInAndTheHeaderTurnsNavy) {
    CReportFixture f("pdf-header-name");
    CRecordingPages pages;
    // An empty size means no logo, so the header draws the program's name in its place.
    pages.logo = QSize();
    CPdfReportLayout layout(pages, f.engine);
    layout.DrawHeader(f.patient, f.view.progress);
    const int fs = layout.FontSize();
    const int lh = layout.LineHeight();
    const CColorRef navy = CColorRef::FromRgb(0, 0, 128);

    EXPECT_TRUE(pages.logoDraws.empty());
    CRecordingCanvas& page = pages.Page(0);
    const recorded_call* name = page.FindText(QStringLiteral("Zevra"));
    ASSERT_TRUE(name);
    // The name is drawn at the font size plus 20, from the page's top of 840 down. For example,
    // with a font size of 10 the name is 30 points high and its baseline is at 810.
    const int top = 840 - (fs + 20);
    EXPECT_EQ(name->x1, 0);
    EXPECT_EQ(name->y1, top);
    EXPECT_EQ(name->size, fs + 20);
    EXPECT_EQ(name->colour, navy);
    // The title and patient lines start right of the five-letter name's width in the recording
    // canvas's Courier. With a font size of 10 that is int(5 * 0.6 * 30) = 90.
    const int left = static_cast<int>(5 * 0.6 * (fs + 20));

    const recorded_call* title = page.FindText(QStringLiteral(" Measurement System"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->x1, left);
    // The title sits 3 points above the name's baseline. The rule runs one point below it and
    // stays black while the text turns navy.
    EXPECT_EQ(title->y1, top + 3);
    EXPECT_EQ(title->colour, navy);
    ASSERT_EQ(page.Lines().size(), 1u);
    EXPECT_EQ(page.Lines()[0].y1, top - 1);
    EXPECT_EQ(page.Lines()[0].colour, CColorRef(0));
    const std::vector<recorded_call> texts = page.Texts();
    // The four texts are the name, the title and the two patient lines. Indices 2 and 3 are the
    // patient lines, each one step of lh + 5 below the last.
    ASSERT_EQ(texts.size(), 4u);
    for (size_t i = 2; i < 4; ++i) {
        EXPECT_EQ(texts[i].x1, left);
        EXPECT_EQ(texts[i].y1, top - 1 - int(i - 1) * (lh + 5));
        EXPECT_EQ(texts[i].colour, navy);
    }
    EXPECT_EQ(layout.Y(), top - 1 - 3 * (lh + 5));
}

TEST(PdfReportLayout, TableRowsColumnsAndGraphCellsFollowTheHeader) {
    CReportFixture f("pdf-table");
    CRecordingPages pages;
    CPdfReportLayout layout(pages, f.engine);
    layout.DrawHeader(f.patient, f.view.progress);
    const int y0 = layout.Y();
    const int fs = layout.FontSize();
    const int lh = layout.LineHeight();
    sample_result_desc table = MakeTable(3);
    // Rows[2] is M2 here. After the heading row is inserted at index 1, M2 becomes row 3, whose
    // value "82.5" the expectations list in blue.
    table.Rows[2].result.color = CColorRef(0x0000FF);
    sample_result_format heading; // a heading row: a name without a norm
    heading.cells = {QStringLiteral("Skeletal"), QString(), QString(), QString()};
    table.Rows.insert(table.Rows.begin() + 1, heading);
    sample_result_format blank;
    // A row with an empty name but other cells filled, used to show that such a row draws nothing.
    blank.cells = {QString(), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    table.Rows.push_back(blank);
    layout.DrawTable(QStringLiteral("Downs"), table);

    ASSERT_EQ(pages.pages.size(), 1u);
    CRecordingCanvas& page = pages.Page(0);
    const recorded_call* title = page.FindText(QStringLiteral("Downs"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->x1, 0);
    EXPECT_EQ(title->y1, y0 + 2);
    EXPECT_EQ(title->size, lh);

    // Rows: baselines one row height apart under the rule; values from a third of the page on,
    // spaced by the widths of "-100.0" and "00".
    const double w00 = std::trunc(2 * 0.6 * fs);
    const double w100 = std::trunc(6 * 0.6 * fs);
    struct Expect {
        QString text;
        double x;
        int row;
        CColorRef colour;
    } expects[] = {
        {QStringLiteral("Measurement"), 5, 0, CColorRef()},
        {QStringLiteral("Norm"), 203 + (w100 + w00), 0, CColorRef()},
        {QStringLiteral("Skeletal"), 5, 1, CColorRef()},
        {QStringLiteral("M1"), 5, 2, CColorRef()},
        {QStringLiteral("82.0"), 203 + (w100 + w00), 2, CColorRef()},
        {QStringLiteral("3.5"), 203 + 2 * (w100 + w00), 2, CColorRef()},
        {QStringLiteral("82.5"), 203, 3, CColorRef(0x0000FF)},
    };
    for (const Expect& e : expects) {
        SCOPED_TRACE(e.text.toStdString());
        const recorded_call* call = page.FindText(e.text);
        ASSERT_TRUE(call);
        EXPECT_DOUBLE_EQ(call->x1, e.x);
        // The first row's baseline is one font size below y0 and each later row is one more font
        // size down. The line height is used only for the title above the rule.
        EXPECT_EQ(call->y1, y0 - (e.row + 1) * fs);
        EXPECT_EQ(call->size, fs);
        EXPECT_EQ(call->colour, e.colour);
    }
    // A heading row draws its name only, a row without a name nothing.
    auto textsAtRow = [&](int row) {
        QStringList texts;
        for (const recorded_call& c : page.Texts())
            if (c.y1 == y0 - (row + 1) * fs)
                texts << c.text;
        return texts;
    };
    // The heading row shows its name alone. The blank row at index 5 draws no text at all, not
    // even its 1, 2 and 3.
    EXPECT_EQ(textsAtRow(1), QStringList{QStringLiteral("Skeletal")});
    EXPECT_TRUE(textsAtRow(5).isEmpty());

    // The rule and the two column lines at the table's top; the graph's red value line runs
    // through every row (5 rows plus the title row).
    int rules = 0, columnLines = 0, valueLines = 0;
    for (const recorded_call& c : page.Lines()) {
        if (c.y1 == y0 && c.y2 == y0 && c.x1 == 0)
            ++rules;
        // The column lines run down only through the first row, from y0 to y0 - fs, at a third and
        // two thirds of the page.
        if (c.y1 == y0 && c.y2 == y0 - fs && (c.x1 == 198 || c.x1 == 396) && c.x2 == c.x1)
            ++columnLines;
        if (c.colour == CColorRef::FromRgb(255, 0, 0))
            ++valueLines;
    }
    EXPECT_EQ(rules, 1);
    EXPECT_EQ(columnLines, 2);
    EXPECT_EQ(valueLines, 6);
    // The six rows take 6 * fs, and one line height more leaves room before the next table's
    // title.
    EXPECT_EQ(layout.Y(), y0 - (6 * fs + lh));
}

TEST(PdfReportLayout, TableThatDoesNotFitStartsANewPage) {
    CReportFixture f("pdf-page-break");
    CRecordingPages pages;
    CPdfReportLayout layout(pages, f.engine);
    layout.DrawHeader(f.patient, f.view.progress);
    const int fs = layout.FontSize();
    const int lh = layout.LineHeight();
    // The first table fits; the second would end below the page's bottom.
    const sample_result_desc small = MakeTable(3, QStringLiteral("A"));
    layout.DrawTable(QStringLiteral("First"), small);
    const int y = layout.Y();
    // This picks the row count so that the title row plus `rows` rows overshoot the space left.
    // For example, with y 500, lh 16 and fs 10, rows is 48 and the 49 rows take 490, more than
    // 484.
    const int rows = (y - lh) / fs; // n * fs > y - lh for these rows plus the title row
    const sample_result_desc big = MakeTable(rows, QStringLiteral("B"));
    ASSERT_LT(y - lh - int(big.Rows.size()) * fs, 0);
    // The big table still fits on a fresh page, so this exercises the page break and not the
    // continuation of a table across pages.
    ASSERT_LT(int(big.Rows.size()) * fs + lh, 841);
    layout.DrawTable(QStringLiteral("Second"), big);

    ASSERT_EQ(pages.pages.size(), 2u);
    EXPECT_EQ(pages.PageOfText(QStringLiteral("First")), 0);
    EXPECT_EQ(pages.PageOfText(QStringLiteral("Second")), 1);
    // No row of the first table leaks onto page 1, and none of the second onto page 0.
    EXPECT_TRUE(TextsStartingWith(pages.Page(1), QStringLiteral("A")).isEmpty());
    EXPECT_TRUE(TextsStartingWith(pages.Page(0), QStringLiteral("B")).isEmpty());
    EXPECT_EQ(TextsStartingWith(pages.Page(1), QStringLiteral("B")).size(), rows);
    // On a fresh page the title takes a line below the page's top.
    const recorded_call* title = pages.Page(1).FindText(QStringLiteral("Second"));
    ASSERT_TRUE(title);
    // On a new page, y0 becomes 841 - lh, and the title sits 2 points above it as on the first
    // page.
    EXPECT_EQ(title->y1, 841 - lh + 2);
    const recorded_call* firstRow = pages.Page(1).FindText(QStringLiteral("Measurement"));
    ASSERT_TRUE(firstRow);
    EXPECT_EQ(firstRow->y1, 841 - lh - fs);
    for (double v : DrawnYs(pages.Page(1)))
        EXPECT_GE(v, 0);
}

TEST(PdfReportLayout, TableTallerThanAPageContinuesOnTheNextPages) {
    CReportFixture f("pdf-tall-table");
    CRecordingPages pages;
    CPdfReportLayout layout(pages, f.engine);
    layout.DrawHeader(f.patient, f.view.progress);
    const int fs = layout.FontSize();
    const int lh = layout.LineHeight();
    // The number of rows a fresh page holds under its title line. For example, lh 16 and fs 10
    // give 82.
    const int perPage = (841 - lh) / fs;
    // With lh 16 and fs 10, rows is 169. With the column titles that makes 170 rows, split as 82,
    // 82 and 6 over three pages.
    const int rows = 2 * perPage + 5; // with the title row: two full pages and a part
    const sample_result_desc table = MakeTable(rows);
    layout.DrawTable(QStringLiteral("Tall"), table);

    // The header's page, then three pages of rows.
    ASSERT_EQ(pages.pages.size(), 4u);
    // As in the page-break test, a table that does not fit under the header starts on a new page.
    // Page 0 therefore holds only the header.
    EXPECT_EQ(pages.PageOfText(QStringLiteral("Tall")), 1);
    QStringList names;
    for (size_t p = 1; p < 4; ++p) {
        SCOPED_TRACE(p);
        CRecordingCanvas& page = pages.Page(p);
        // Each page repeats the title above its own rule and column lines.
        EXPECT_TRUE(page.FindText(QStringLiteral("Tall")));
        int columnLines = 0;
        for (const recorded_call& c : page.Lines())
            if (c.y1 == 841 - lh && c.y2 == 841 - lh - fs && (c.x1 == 198 || c.x1 == 396))
                ++columnLines;
        EXPECT_EQ(columnLines, 2);
        for (double v : DrawnYs(page))
            EXPECT_GE(v, 0);
        names += TextsStartingWith(page, QStringLiteral("M"));
    }
    // The first page of rows holds "Measurement" and M1 to M(perPage - 1), perPage names in all.
    EXPECT_EQ(TextsStartingWith(pages.Page(1), QStringLiteral("M")).size(), perPage);
    // Every row once, in order.
    ASSERT_EQ(names.size(), rows + 1);
    EXPECT_EQ(names.front(), QStringLiteral("Measurement"));
    for (int i = 1; i <= rows; ++i)
        EXPECT_EQ(names[i], QStringLiteral("M%1").arg(i));
    // The next table starts under the last row.
    const int lastRows = rows + 1 - 2 * perPage;
    // The last page holds rows + 1 - 2 * perPage rows, 6 in the example. One line height under
    // them is where the next table begins.
    EXPECT_EQ(layout.Y(), 841 - lh - lastRows * fs - lh);
}

// --- Graph cell ------------------------------------------------------------------------------

TEST(PdfGraphCell, TicksLabelsBandAndValueLine) {
    // Norm 80, deviation 4 over a row of 10 points: 2.5 points a unit around the centre 480.
    CRecordingCanvas canvas;
    // The previous row's band and value meet at (480, 710), the centre one row above. This row's
    // band edges lie 4 units, 10 points, either side of the centre.
    graph_cell_points points;
    points.prevLower = points.prevUpper = points.prevValue = QPointF(480, 710);
    points.curLower = QPointF(470, 690);
    points.curUpper = QPointF(490, 690);
    // The cell runs from x 401 for 158 points, so its centre is 480. Its axis lies 10 points below
    // y 700, at 690.
    DrawPdfGraphCell(canvas, 401, 700, 158, 10, true, 80, 4, 90, points);

    struct Tick {
        int value;
        bool labelled;
    } ticks[] = {{50, true},  {55, false}, {60, true},  {65, false},  {70, true},  {75, false}, {80, true},
                 {85, false}, {90, true},  {95, false}, {100, false}, {105, true}, {110, false}};
    const std::vector<recorded_call> lines = canvas.Lines();
    auto findLine = [&](double x1, double y1, double x2, double y2) -> const recorded_call* {
        for (const recorded_call& c : lines)
            if (std::abs(c.x1 - x1) < 1e-9 && c.y1 == y1 && std::abs(c.x2 - x2) < 1e-9 && c.y2 == y2)
                return &c;
        return nullptr;
    };
    for (const Tick& t : ticks) {
        SCOPED_TRACE(t.value);
        // Tick x runs from 405 at 50 to 555 at 110. The labelled ticks reach 2 points above the
        // axis, the others 1.
        const double x = 480 + (t.value - 80) * 2.5;
        const recorded_call* line = findLine(x, 690, x, t.labelled ? 692 : 691);
        ASSERT_TRUE(line);
        EXPECT_EQ(line->size, 0.5);
        const QString label = QString::number(t.value);
        const recorded_call* text = canvas.FindText(label);
        // The label of 50, 5 points from the cell's left edge, would stick out of the cell.
        if (!t.labelled || t.value == 50) {
            EXPECT_FALSE(text);
            continue;
        }
        ASSERT_TRUE(text);
        // Labels are centred on their tick in the 7-point Courier: "90" is 8.4 wide, so it starts
        // at 505 - 4.2.
        EXPECT_DOUBLE_EQ(text->x1, x - label.size() * 0.6 * 7 / 2);
        EXPECT_EQ(text->y1, 693);
        EXPECT_EQ(text->size, 7);
    }
    // Only 60, 70, 80, 90 and 105 get labels. 50 would start at 400.8, left of the cell's edge at
    // 401.
    EXPECT_EQ(canvas.Texts().size(), 5u);
    // Axis, 13 ticks, norm line, two band lines, value line; all thin.
    ASSERT_EQ(lines.size(), 18u);
    for (const recorded_call& c : lines)
        EXPECT_EQ(c.size, 0.5);
    EXPECT_TRUE(findLine(401, 690, 559, 690));
    EXPECT_TRUE(findLine(480, 700, 480, 690));
    EXPECT_TRUE(findLine(480, 710, 470, 690));
    EXPECT_TRUE(findLine(480, 710, 490, 690));
    // The value 90 lies 10 units above the norm, 25 points right of the centre, at 505. The red
    // value line joins it to the previous row's value point.
    const recorded_call* value = findLine(480, 710, 505, 690);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->colour, CColorRef::FromRgb(255, 0, 0));
    // After drawing, the current points become the previous ones, so the next row's lines start
    // where this row's lines end.
    EXPECT_EQ(points.prevValue, QPointF(505, 690));
    EXPECT_EQ(points.prevLower, QPointF(470, 690));
    EXPECT_EQ(points.prevUpper, QPointF(490, 690));
    // The row's text goes on at the row's size.
    double lastFont = 0;
    for (const recorded_call& c : canvas.calls)
        if (c.kind == recorded_call::Font)
            lastFont = c.size;
    // The labels switch to size 7, so the cell sets the row's size again before returning.
    EXPECT_EQ(lastFont, 10);
}

TEST(PdfGraphCell, DegenerateDeviationDrawsANeutralCell) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        // Each case breaks one input: a deviation that cannot scale the cell, a norm that is not a
        // number, or a value too large to place.
        const char* what;
        double norm, deviation, value;
    } cases[] = {
        {"zero", 80, 0, 90},
        {"negative", 80, -4, 90},
        {"not a number", 80, nan, 90},
        {"huge", 80, 1e300, 90},
        {"infinite", 80, inf, 90},
        {"norm not a number", nan, 4, 90},
        {"value infinite", 80, 4e9, inf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRecordingCanvas canvas;
        graph_cell_points points;
        points.prevLower = points.prevUpper = points.prevValue = QPointF(480, 710);
        points.curLower = QPointF(470, 690);
        points.curUpper = QPointF(490, 690);
        DrawPdfGraphCell(canvas, 401, 700, 158, 10, true, c.norm, c.deviation, c.value, points);
        EXPECT_TRUE(canvas.Texts().empty());
        const std::vector<recorded_call> lines = canvas.Lines();
        // Axis, norm line, the band's two lines and the value line, all meeting at the centre.
        ASSERT_EQ(lines.size(), 5u);
        EXPECT_EQ(lines[0].y1, 690);
        EXPECT_EQ(lines[0].y2, 690);
        for (size_t i = 1; i < 5; ++i) {
            EXPECT_EQ(lines[i].x2, 480);
            EXPECT_EQ(lines[i].y2, 690);
        }
        EXPECT_EQ(points.prevValue, QPointF(480, 690));
    }
}

// --- Files -----------------------------------------------------------------------------------

TEST(PdfReportFile, WritesAnA4ReportThatPopplerAndQpdfRead) {
    CReportFixture f("pdf-file");
    CReportModel model(f.engine, &f.view, &f.patient);
    ASSERT_TRUE(model.Init());
    // PdfReportContent gives the same content the layout is fed below, so both page counts come
    // from one input.
    const pdf_report_content content = PdfReportContent(model);
    ASSERT_FALSE(content.tables.empty());
    const QString path = MakeTestFolder(QStringLiteral("pdf-file-out")) + QStringLiteral("/report.pdf");
    // Recorder gathers the messages the save reports. Clearing it first means any message seen
    // afterwards came from this save.
    Recorder().Clear();
    ASSERT_EQ(SaveResultPdf(model, path), 0);
    EXPECT_TRUE(Recorder().Messages().isEmpty()) << Recorder().Messages().join("\n").toStdString();

    const tool_result check = RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
    EXPECT_EQ(PdfInfoField(path, QStringLiteral("Page size")), QStringLiteral("595.276 x 841.89 pts (A4)"));
    CRecordingPages laidOut;
    // Laying the content out again on recording pages gives the page count the file should have.
    LayoutPdfReport(laidOut, content);
    EXPECT_EQ(PdfInfoField(path, QStringLiteral("Pages")), QString::number(laidOut.pages.size()));

    // Both Latin faces, embedded; no Chinese text, no Chinese face.
    const QStringList fonts = PdfFontLines(path);
    ASSERT_EQ(fonts.size(), 2) << fonts.join("\n").toStdString();
    EXPECT_TRUE(fonts[0].contains(
        QRegularExpression(QStringLiteral("^\\w{6}\\+DejaVuSans,Book\\s+TrueType\\s+WinAnsi\\s+yes"))))
        << fonts[0].toStdString();
    EXPECT_TRUE(fonts[1].contains(
        QRegularExpression(QStringLiteral("^\\w{6}\\+DejaVuSansMono,Book\\s+TrueType\\s+WinAnsi\\s+yes"))))
        << fonts[1].toStdString();
    // The one image is the 219 by 92 logo, drawn at its own size and scaled on the page.
    const tool_result images = RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path});
    EXPECT_TRUE(
        images.out.contains(QRegularExpression(QStringLiteral("\\n\\s*1\\s+\\d+\\s+image\\s+219\\s+92\\s"))))
        << images.out.toStdString();

    const QString text = PdfText(path);
    EXPECT_TRUE(text.contains(QStringLiteral("Zhang San"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Measurement System"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Progress: Initial"))) << text.toStdString();
    for (const pdf_report_table& entry : content.tables) {
        EXPECT_TRUE(text.contains(entry.title)) << entry.title.toStdString();
        // Every measurement's name and value of the table.
        for (size_t i = 1; i < entry.table->Rows.size(); ++i) {
            const sample_result_format& row = entry.table->Rows[i];
            if (row.cells.size() < 3 || row.cells[2].isEmpty())
                continue;
            EXPECT_TRUE(text.contains(row.cells[0])) << row.cells[0].toStdString();
            EXPECT_TRUE(text.contains(row.cells[1])) << row.cells[1].toStdString();
        }
    }
}

TEST(PdfReportFile, EveryFontIsEmbeddedAndTheHeaderReadsAsPlainText) {
    CReportFixture f("pdf-file-cjk");
    // Chinese, Latin-1 and plain letters in one name: the runs change face twice.
    f.patient.PatientName = QStringLiteral("张伟 Zoë");
    CReportModel model(f.engine, &f.view, &f.patient);
    ASSERT_TRUE(model.Init());
    const QString folder = MakeTestFolder(QStringLiteral("pdf-file-cjk-out"));
    // A Chinese file name checks that the path survives the conversion to a file name.
    const QString path = folder + QStringLiteral("/报告.pdf");
    Recorder().Clear();
    ASSERT_EQ(SaveResultPdf(model, path), 0);
    EXPECT_TRUE(Recorder().Messages().isEmpty()) << Recorder().Messages().join("\n").toStdString();

    // Every font is in the file, so no reader puts a font of its own in its place.
    const QStringList fonts = PdfFontLines(path);
    // Three faces this time, the two Latin faces and the Chinese one, each with "yes" in its emb
    // column.
    ASSERT_EQ(fonts.size(), 3) << fonts.join("\n").toStdString();
    for (const QString& font : fonts)
        EXPECT_EQ(EmbeddedColumn(font), QStringLiteral("yes")) << font.toStdString();
    EXPECT_EQ(
        fonts.filter(QRegularExpression(QStringLiteral("^\\w{6}\\+WenQuanYiZenHei\\s+CID TrueType"))).size(),
        1)
        << fonts.join("\n").toStdString();

    // The header as it was written: plain ASCII around the name, no full-width forms, and the
    // patient's fields where the layout puts them.
    const QString text = PdfText(path, {QStringLiteral("-layout")});
    const QString age = CPatient::GetAgeFromBirthday(f.patient.PatientBirthday);
    const QStringList expectedLines = {
        QStringLiteral("Measurement System"),
        QStringLiteral("Name: 张伟 Zoë Gender: Female Progress: Initial"),
        QStringLiteral("Birthday: 2014-03-07 Age: %1 Date: 2026-12-01").arg(age),
    };
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n')))
        lines << line.simplified();
    for (const QString& expected : expectedLines)
        EXPECT_TRUE(lines.contains(expected)) << expected.toStdString() << "\nin:\n" << text.toStdString();
    // The range FF00 to FFEF holds the full-width and half-width forms. Finding none means the
    // ASCII punctuation was written as drawn.
    const qsizetype fullWidth = text.indexOf(QRegularExpression(QStringLiteral("[\\x{FF00}-\\x{FFEF}]")));
    EXPECT_EQ(fullWidth, -1) << text.mid(fullWidth, 20).toStdString();

    // The page renders without a complaint of the renderer.
    const tool_result render = RunTool(
        QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("50"),
                                     QStringLiteral("-singlefile"), path, folder + QStringLiteral("/page")});
    EXPECT_EQ(render.exitCode, 0);
    EXPECT_TRUE(render.err.isEmpty()) << render.err.toStdString();
    QImage page(folder + QStringLiteral("/page.png"));
    // A4 at 50 dots an inch.
    EXPECT_NEAR(page.width(), 413, 1);
    EXPECT_NEAR(page.height(), 585, 1);
}

TEST(PdfReportFile, MissingOrBrokenFontFileFailsWithItsNameAndWritesNothing) {
    CReportFixture f("pdf-font-missing");
    // A Chinese name makes the report use the Chinese face, so a bad Chinese file also has to
    // fail.
    f.patient.PatientName = QStringLiteral("张伟"); // the Chinese face is needed
    CReportModel model(f.engine, &f.view, &f.patient);
    ASSERT_TRUE(model.Init());
    const pdf_report_content content = PdfReportContent(model);
    const QString folder = MakeTestFolder(QStringLiteral("pdf-font-missing-out"));
    const QString broken = MakeTestFolder(QStringLiteral("pdf-font-broken")) + QStringLiteral("/broken.ttf");
    // A few bytes that are no font at all, for the broken cases.
    WriteFileBytes(broken, QByteArray("not a font"));
    // The start of a real face: its table directory points past the end.
    const QString cut = QFileInfo(broken).path() + QStringLiteral("/cut.ttf");
    // The first 4096 bytes of a real face look like a font, but its table directory points past
    // the end of the file.
    WriteFileBytes(cut, ReadFileBytes(SystemPdfFontFiles().titleLatin).left(4096));
    const QString absent = folder + QStringLiteral("/absent.ttf");
    const QString path = folder + QStringLiteral("/report.pdf");
    // A good report written first gives the bytes that each failed save must leave untouched.
    ASSERT_EQ(SavePdfReport(content, path), 0);
    const QByteArray good = ReadFileBytes(path);

    struct Case {
        const char* what;
        QString pdf_font_files::*file;
        QString bad;
    } cases[] = {
        {"title face missing", &pdf_font_files::titleLatin, absent},
        {"table face missing", &pdf_font_files::tableLatin, absent},
        {"Chinese face missing", &pdf_font_files::chinese, absent},
        {"title face broken", &pdf_font_files::titleLatin, broken},
        {"table face broken", &pdf_font_files::tableLatin, broken},
        {"Chinese face broken", &pdf_font_files::chinese, broken},
        {"title face cut short", &pdf_font_files::titleLatin, cut},
        {"Chinese face cut short", &pdf_font_files::chinese, cut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pdf_font_files fonts = SystemPdfFontFiles();
        ASSERT_TRUE(UnusablePdfFontFile(fonts).isEmpty());
        // The member pointer swaps just one face in an otherwise usable set, so the message has to
        // name that file.
        fonts.*c.file = c.bad;
        Recorder().Clear();
        EXPECT_EQ(SavePdfReport(content, path, fonts), -1);
        EXPECT_EQ(
            Recorder().Messages(),
            QStringList{QStringLiteral("The font file %1 for the PDF report is missing or cannot be read!")
                            .arg(c.bad)});
        EXPECT_EQ(ReadFileBytes(path), good);
        // The failed saves leave neither a new file nor a leftover temporary in the folder.
        EXPECT_EQ(EntriesOf(folder), QStringList{QStringLiteral("report.pdf")});
    }
}

TEST(PdfReportFile, GraphLabelsStayInsideTheirCellsAndApart) {
    CReportFixture f("pdf-file-labels");
    CReportModel model(f.engine, &f.view, &f.patient);
    ASSERT_TRUE(model.Init());
    const QString path =
        MakeTestFolder(QStringLiteral("pdf-file-labels-out")) + QStringLiteral("/report.pdf");
    ASSERT_EQ(SaveResultPdf(model, path), 0);

    // Every word right of the second column line is a tick label; poppler gives each its box.
    const QString boxes = PdfText(path, {QStringLiteral("-bbox")});
    const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"[\\d.]+\">([^<]*)</word>"));
    const table_columns_for_test columns;
    // By page and top: each label's left and right, and the width of one of its digits.
    struct box {
        double left, right, digit;
        bool operator<(const box& o) const { return left < o.left; }
    };
    std::map<std::pair<int, int>, std::vector<box>> rows;
    bool sawInterincisal = false;
    const QStringList pages = boxes.split(QStringLiteral("<page "));
    for (int page = 1; page < pages.size(); ++page)
        for (auto it = word.globalMatch(pages[page]); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const double left = m.captured(1).toDouble(), right = m.captured(3).toDouble();
            // Only words right of the second column line are taken, and every one of them must be
            // a tick label.
            if (left < columns.second)
                continue;
            const QString text = m.captured(4);
            SCOPED_TRACE(text.toStdString());
            bool number = false;
            text.toInt(&number);
            EXPECT_TRUE(number);
            EXPECT_GE(left, columns.graphLeft - 0.01);
            EXPECT_LE(right, columns.graphRight + 0.01);
            // Labels are grouped by page and by their top rounded to a tenth of a point, so the
            // labels of one graph row fall into one group.
            rows[{page, qRound(m.captured(2).toDouble() * 10)}].push_back(
                {left, right, (right - left) / text.size()});
            sawInterincisal = sawInterincisal || text == QStringLiteral("210");
        }
    // The label 210 must appear: it is the far label of the widest row.
    EXPECT_TRUE(sawInterincisal); // the widest row's far label
    ASSERT_GT(rows.size(), 20u);
    for (auto& [row, labels] : rows) {
        std::sort(labels.begin(), labels.end());
        for (size_t i = 1; i < labels.size(); ++i)
            // A digit apart at least.
            EXPECT_GE(labels[i].left - labels[i - 1].right, labels[i].digit - 0.01)
                << "page " << row.first << ", row at " << row.second / 10.0;
    }
}

TEST(PdfReportFile, TallTablesSpreadOverPagesInTheFile) {
    CReportFixture f("pdf-file-tall");
    // 150 rows are more than one page holds, so the first table runs on, and the second starts
    // wherever it ends.
    const sample_result_desc first = MakeTable(150, QStringLiteral("A"));
    const sample_result_desc second = MakeTable(40, QStringLiteral("B"));
    pdf_report_content content;
    content.engine = &f.engine;
    content.patient = &f.patient;
    content.tables = {{QStringLiteral("First"), &first}, {QStringLiteral("Second"), &second}};
    CRecordingPages laidOut;
    LayoutPdfReport(laidOut, content);
    ASSERT_GE(laidOut.pages.size(), 3u);

    const QString path = MakeTestFolder(QStringLiteral("pdf-file-tall-out")) + QStringLiteral("/tall.pdf");
    ASSERT_EQ(SavePdfReport(content, path), 0);
    EXPECT_EQ(RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), path}).exitCode, 0);
    // The file's page count matches the layout on recording pages, which shows that the page
    // breaks reach the file.
    EXPECT_EQ(PdfInfoField(path, QStringLiteral("Pages")), QString::number(laidOut.pages.size()));
    const QString text = PdfText(path);
    EXPECT_TRUE(text.contains(QStringLiteral("A150")));
    EXPECT_TRUE(text.contains(QStringLiteral("B40")));
}

// --- Failures --------------------------------------------------------------------------------

TEST(PdfReportFile, NothingToReportWritesNoFile) {
    struct Case {
        const char* what;
        // Each case changes the fixture or the model after Init, so that the report has no table
        // to draw.
        void (*prepare)(CReportFixture&, CReportModel&);
    } cases[] = {
        {"no tracing", [](CReportFixture& f, CReportModel&) { f.view.setting.pCurrentTracing = nullptr; }},
        {"no table for the sample",
         [](CReportFixture&, CReportModel& model) {
             const QString method = model.CurrentMethod();
             const QString sample = QStringLiteral("No such sample");
             // A sample with no table makes the selection empty, so nothing can be reported.
             model.UpdateSelection(&method, &sample);
         }},
        {"no results", [](CReportFixture& f, CReportModel&) { f.tracing->results.clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case uses a fresh fixture, because the cases break the fixture in different ways.
        CReportFixture f("pdf-nothing");
        CReportModel model(f.engine, &f.view, &f.patient);
        ASSERT_TRUE(model.Init());
        c.prepare(f, model);
        const QString folder = MakeTestFolder(QStringLiteral("pdf-nothing-out"));
        Recorder().Clear();
        EXPECT_EQ(SaveResultPdf(model, folder + QStringLiteral("/report.pdf")), -1);
        EXPECT_EQ(Recorder().Messages(),
                  QStringList{QStringLiteral("There are no measurement results to write into a PDF file!")});
        // The report is refused before any file is opened, so the folder stays empty.
        EXPECT_TRUE(EntriesOf(folder).isEmpty());
    }
}

TEST(PdfReportFile, UnwritablePathFailsWithAMessageAndLeavesNoFile) {
    CReportFixture f("pdf-unwritable");
    CReportModel model(f.engine, &f.view, &f.patient);
    ASSERT_TRUE(model.Init());
    const QString folder = MakeTestFolder(QStringLiteral("pdf-unwritable-out"));
    // A directory where the file should go makes the open fail the same way a missing folder does.
    QDir().mkpath(folder + QStringLiteral("/taken.pdf"));
    struct Case {
        const char* what;
        QString path;
    } cases[] = {
        {"missing folder", folder + QStringLiteral("/missing/report.pdf")},
        {"directory at the path", folder + QStringLiteral("/taken.pdf")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Recorder().Clear();
        EXPECT_EQ(SaveResultPdf(model, c.path), -1);
        EXPECT_EQ(Recorder().Messages(),
                  QStringList{QStringLiteral("Please close opened PDF file firstly!")});
        EXPECT_EQ(EntriesOf(folder), QStringList{QStringLiteral("taken.pdf")});
        // The failed save removes neither the directory nor anything inside it.
        EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/taken.pdf")).isDir());
    }
}

TEST(PdfReportFile, FailedWriteKeepsTheEarlierFile) {
    CReportFixture f("pdf-write-fails");
    CReportModel model(f.engine, &f.view, &f.patient);
    ASSERT_TRUE(model.Init());
    const QString folder = MakeTestFolder(QStringLiteral("pdf-write-fails-out"));
    const QString path = folder + QStringLiteral("/report.pdf");
    ASSERT_EQ(SaveResultPdf(model, path), 0);
    const QByteArray good = ReadFileBytes(path);

    // A file size limit makes the writes fail part way, for root too.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // 512 bytes is less than the good report, which is already at this path, so the save stops
    // part way through.
    small.rlim_cur = 512;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    Recorder().Clear();
    const int status = SaveResultPdf(model, path);
    // The limit is restored right after the save, before any expectation, so the test's own output
    // and the next tests can write files.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, SIG_DFL);

    EXPECT_EQ(status, -1);
    // The code is libharu's (a file or a compression error, by where the write stopped).
    ASSERT_EQ(Recorder().Messages().size(), 1);
    EXPECT_TRUE(Recorder().Messages().front().contains(
        QRegularExpression(QStringLiteral("^Save PDF file failed, error code 0x10[0-9a-f]{2}!$"))))
        << Recorder().Messages().front().toStdString();
    // The earlier file's bytes survive, and no partial file is left in the folder.
    EXPECT_EQ(ReadFileBytes(path), good);
    EXPECT_EQ(EntriesOf(folder), QStringList{QStringLiteral("report.pdf")});
}
