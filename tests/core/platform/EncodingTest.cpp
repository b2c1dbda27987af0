/*
 * Tests the conversions between QString and CP936 bytes: a whole-string round trip, writing into a
 * fixed-size char field, and the question mark used for characters or bytes that don't convert.
 */
#include "core/platform/Encoding.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Encoding, RoundTripsChineseThroughCp936) {
    const QString name = QStringLiteral("张三 Zhang");
    const std::string bytes = CStringToAnsi(name);
    EXPECT_EQ(bytes, std::string("\xD5\xC5\xC8\xFD Zhang"));
    EXPECT_EQ(AnsiToCString(bytes), name);
}

TEST(Encoding, BoundedFieldNeverSplitsADoubleByteCharacter) {
    char field[6];
    std::memset(field, 'x', sizeof field);
    // "a张三" is 1 + 2 + 2 bytes; with the ending zero only "a张" fits in 4 bytes.
    EXPECT_EQ(CStringToAnsi(QStringLiteral("a张三"), field, 4), 4u);
    EXPECT_STREQ(field, "a\xD5\xC5");
    // field[4] still holds 'x'. The call wrote 'a', one double-byte character and the ending zero,
    // which is 4 bytes, and nothing past its bound.
    EXPECT_EQ(field[4], 'x');
    EXPECT_EQ(CStringToAnsi(QStringLiteral("a张三"), field, 6), 6u);
    EXPECT_EQ(AnsiToCString(field, sizeof field), QStringLiteral("a张三"));
    // A size of 0 writes nothing and returns 0.
    EXPECT_EQ(CStringToAnsi(QStringLiteral("abc"), field, 0), 0u);
}

TEST(Encoding, BadBytesAndMissingCharactersBecomeQuestionMarks) {
    EXPECT_EQ(CStringToAnsi(QStringLiteral("a😀b")), "a?b");
    EXPECT_EQ(AnsiToCString(std::string("a\xFF")), QStringLiteral("a?"));
    EXPECT_EQ(AnsiToCString(std::string("\xD5")), QStringLiteral("?"));
    const char unterminated[3] = {'a', 'b', 'c'};
    // With an explicit length, a buffer without an ending zero is read for exactly 3 bytes.
    EXPECT_EQ(AnsiToCString(unterminated, 3), QStringLiteral("abc"));
}
