// Build-time tool: lays out the quick user manual (a text file of headings "# ..." and paragraphs)
// as an A4 PDF beside the program. Usage: zevra_make_manual INPUT.txt OUTPUT.pdf
#include <hpdf.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The margin is in PDF points and applies on every side: the text width is the page width less two
// margins, about 595 − 112 = 483 points on A4, and the first baseline starts one margin below the
// top.
constexpr float kMargin = 56;
constexpr float kBodySize = 11;
constexpr float kHeadingSize = 15;
constexpr float kTitleSize = 22;

// Holds the one libharu document, created with no error handler; a null handle means creation
// failed, and the destructor frees it on every return path after that.
struct Doc {
    HPDF_Doc doc = HPDF_New(nullptr, nullptr);
    ~Doc() {
        if (doc)
            HPDF_Free(doc);
    }
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: zevra_make_manual INPUT.txt OUTPUT.pdf\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    Doc d;
    if (!d.doc)
        return 1;
    HPDF_SetCompressionMode(d.doc, HPDF_COMP_ALL);
    HPDF_Font body = HPDF_GetFont(d.doc, "Helvetica", nullptr);
    HPDF_Font bold = HPDF_GetFont(d.doc, "Helvetica-Bold", nullptr);
    HPDF_Page page = nullptr;
    float y = 0;
    float width = 0;
    // Every page is A4 portrait and resets the wrap width and the downward cursor y to the top of
    // the text area.
    auto newPage = [&] {
        page = HPDF_AddPage(d.doc);
        HPDF_Page_SetSize(page, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT);
        width = HPDF_Page_GetWidth(page) - 2 * kMargin;
        y = HPDF_Page_GetHeight(page) - kMargin;
    };
    // Writes the words of one paragraph, wrapped to the text width.
    auto paragraph = [&](const std::string& text, HPDF_Font font, float size, float after) {
        std::istringstream words(text);
        std::vector<std::string> lines;
        std::string line, word;
        HPDF_Page_SetFontAndSize(page, font, size);
        // Greedy wrap: a word joins the line while the widened line still fits; a word is never
        // refused on an empty line, so a single word wider than the page stays on a line of its
        // own.
        while (words >> word) {
            const std::string tried = line.empty() ? word : line + " " + word;
            if (!line.empty() && HPDF_Page_TextWidth(page, tried.c_str()) > width) {
                lines.push_back(line);
                line = word;
            } else {
                line = tried;
            }
        }
        if (!line.empty())
            lines.push_back(line);
        for (const std::string& l : lines) {
            // The break is tested before the cursor moves down, and each line advances 1.35 times
            // the size, so body text at 11 points steps 14.85 points.
            if (y - size < kMargin)
                newPage();
            y -= size * 1.35f;
            // The font is set again here because a page begun by newPage has none yet.
            HPDF_Page_SetFontAndSize(page, font, size);
            HPDF_Page_BeginText(page);
            HPDF_Page_TextOut(page, kMargin, y, l.c_str());
            HPDF_Page_EndText(page);
        }
        // The gap after a paragraph is 0.6 of a heading's size (9 points at 15) or 0.8 of the body
        // size (8.8 points).
        y -= after;
    };
    newPage();
    std::string raw;
    bool first = true;
    while (std::getline(in, raw)) {
        // Each non-empty line is one paragraph; blank lines only separate and add no space.
        if (raw.empty())
            continue;
        // rfind at position 0 is a prefix test for "# ", and only the first heading is set at
        // title size.
        if (raw.rfind("# ", 0) == 0) {
            const float size = first ? kTitleSize : kHeadingSize;
            // A later heading with less than three heading heights left (45 points at 15) starts a
            // new page, so it is not left alone at the foot of one.
            if (!first && y - 3 * size < kMargin)
                newPage();
            paragraph(raw.substr(2), bold, size, size * 0.6f);
            first = false;
        } else {
            paragraph(raw, body, kBodySize, kBodySize * 0.8f);
        }
    }
    // Exit codes: 2 for wrong usage, 1 when the input cannot be read, the document cannot be made
    // or the PDF cannot be written, 0 when it is saved.
    if (HPDF_SaveToFile(d.doc, argv[2]) != HPDF_OK) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
