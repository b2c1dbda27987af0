// Record frame: payloads split into CONTINUE records at 8224 bytes and joined again on reading.
#include "core/report/excel/ExcelRecord.h"

#include <gtest/gtest.h>

using namespace YExcel;

// 8224 bytes is the largest piece. A payload of 8225 spills one byte into a CONTINUE record, 20000
// splits as 8224 + 8224 + 3552, and an empty payload still gets its 4-byte header.
TEST(ExcelRecord, LongPayloadsGoOnInContinueRecordsAndReadBackWhole) {
    struct Case {
        size_t payload;
        std::vector<size_t> pieces;
    } cases[] = {
        {0, {0}},
        {8224, {8224}},
        {8225, {8224, 1}},
        {20000, {8224, 8224, 3552}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload);
        Record record(0x1234);
        record.m_data.resize(c.payload);
        for (size_t i = 0; i < c.payload; ++i)
            record.m_data[i] = uint8_t(i * 7);
        const Bytes payload = record.m_data;
        Bytes out;
        const size_t written = record.WriteTo(out);
        EXPECT_EQ(written, out.size());
        EXPECT_EQ(record.EncodedSize(), out.size());

        size_t at = 0;
        // Walks the headers, each 4 bytes of code then length. The first header keeps the record's
        // own code.
        for (size_t k = 0; k < c.pieces.size(); ++k) {
            ASSERT_LE(at + 4, out.size());
            EXPECT_EQ(GetU16(out.data() + at), k == 0 ? 0x1234 : kContinueCode);
            EXPECT_EQ(GetU16(out.data() + at + 2), c.pieces[k]);
            at += 4 + c.pieces[k];
        }
        EXPECT_EQ(at, out.size());

        Record back;
        // Adds the 4-byte header of an empty record after the frame. ReadFrom must stop at
        // `written` and still join the pieces.
        out.push_back(0x0A); // a following record stays out of this one
        out.insert(out.end(), {0, 0, 0});
        EXPECT_EQ(back.ReadFrom(out.data(), out.size()), written);
        EXPECT_EQ(back.m_code, 0x1234);
        EXPECT_TRUE(back.m_data == payload);
    }
}

TEST(ExcelRecord, RecordsRunningPastTheStreamAreRefused) {
    // Three truncations: a 3-byte header, a header promising 16 bytes with only 3 present, and a
    // second record promising 5 bytes with only 1 present. Each read must return 0.
    const uint8_t shortHeader[] = {0x09, 0x08, 0x10};
    const uint8_t longPayload[] = {0x09, 0x08, 0x10, 0x00, 1, 2, 3};
    const uint8_t longContinue[] = {0x01, 0x00, 0x01, 0x00, 9, 0x3C, 0x00, 0x05, 0x00, 1};
    Record record;
    EXPECT_EQ(record.ReadFrom(shortHeader, sizeof shortHeader), 0u);
    EXPECT_EQ(record.ReadFrom(longPayload, sizeof longPayload), 0u);
    EXPECT_EQ(record.ReadFrom(longContinue, sizeof longContinue), 0u);
    BOF bof; // a BOF too short for its version and type
    const uint8_t shortBof[] = {0x09, 0x08, 0x02, 0x00, 0x00, 0x06};
    EXPECT_EQ(bof.ReadFrom(shortBof, sizeof shortBof), 0u);
}
