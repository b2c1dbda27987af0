// Shared string table: strings of both widths split over CONTINUE records and read back.
#include "core/report/excel/WorkbookRecords.h"

#include <gtest/gtest.h>

using namespace YExcel;

namespace {

// Wraps the text in a LargeString and leaves its other fields at their defaults.
LargeString Text(const ExcelText& text) {
    LargeString s;
    s.m_text = text;
    return s;
}

} // namespace

TEST(WorkbookRecords, SharedStringsCrossContinueRecordsIntact) {
    Workbook::SharedStringTable table;
    std::u16string cjk;
    // 9000 wide characters take 18000 bytes, more than two 8224-byte pieces, which is why the
    // string needs three pieces.
    for (int i = 0; i < 9000; ++i)
        cjk.push_back(char16_t(0x4E00 + i % 2000));
    // Lengths chosen so that headers and characters fall on every side of the 8224-byte limits.
    table.m_strings.push_back(Text(ExcelText::Narrow(std::string(8213, 'a')))); // ends 3 bytes short
    table.m_strings.push_back(Text(ExcelText::Narrow("bc")));                   // header would cross
    table.m_strings.push_back(Text(ExcelText::Wide(cjk)));                      // three pieces
    table.m_strings.push_back(Text(ExcelText::Narrow(std::string(20000, 'z'))));
    // The 3000 short strings alternate between narrow and wide, so the split points land on many
    // different kinds of boundary.
    for (int i = 0; i < 3000; ++i)
        table.m_strings.push_back(Text(i % 2 ? ExcelText::Wide(u"数据" + std::u16string(i % 7, u'x'))
                                             : ExcelText::Narrow("n" + std::to_string(i))));
    // The total is written and read back as given and need not equal the number of strings.
    table.m_stringsTotal = 5000;
    table.m_uniqueStringsTotal = uint32_t(table.m_strings.size());
    Bytes out;
    const size_t written = table.WriteTo(out);
    ASSERT_EQ(written, out.size());
    EXPECT_EQ(table.EncodedSize(), out.size());
    ASSERT_GT(table.m_continueIndices.size(), 5u);
    // Steps from header to header using each record's length; every piece must fit
    // kMaxPayloadPiece.
    for (size_t at = 0; at < out.size(); at += 4 + GetU16(out.data() + at + 2))
        EXPECT_LE(GetU16(out.data() + at + 2), kMaxPayloadPiece);

    Workbook::SharedStringTable back;
    // 4194304 characters, far above the roughly fifty thousand the table holds, so the budget
    // plays no part here.
    back.m_characterBudget = 1 << 22;
    ASSERT_EQ(back.ReadFrom(out.data(), out.size()), out.size());
    EXPECT_EQ(back.m_stringsTotal, 5000u);
    ASSERT_EQ(back.m_strings.size(), table.m_strings.size());
    for (size_t i = 0; i < back.m_strings.size(); ++i)
        ASSERT_EQ(back.m_strings[i].m_text, table.m_strings[i].m_text) << i;
}

TEST(WorkbookRecords, SharedStringsBeyondTheBudgetOrTheDataAreRefused) {
    Workbook::SharedStringTable table;
    table.m_strings.push_back(Text(ExcelText::Narrow(std::string(100, 'a'))));
    table.m_stringsTotal = table.m_uniqueStringsTotal = 1;
    Bytes out;
    table.WriteTo(out);

    Workbook::SharedStringTable back;
    // A 100-character string against a budget of 50 must be refused.
    back.m_characterBudget = 50;
    EXPECT_EQ(back.ReadFrom(out.data(), out.size()), 0u);

    // Drops 10 bytes and shrinks the record length to match. The frame stays valid, but the
    // 100-character string has only 90 characters left, and the larger budget makes the data the
    // cause of the refusal.
    Bytes cut = out;
    cut.resize(cut.size() - 10);
    SetU16(cut.data() + 2, uint16_t(cut.size() - 4)); // the record ends inside its string
    back.m_characterBudget = 1000;
    EXPECT_EQ(back.ReadFrom(cut.data(), cut.size()), 0u);
}
