// Text, hash, JSON and name helpers of the cloud client.
#include "core/cloud/CloudAccount.h"
#include "core/cloud/CloudJson.h"
#include "core/cloud/CloudNames.h"
#include "core/cloud/CloudText.h"
#include "core/platform/Encoding.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/writer.h>

#include <climits>
#include <string>

TEST(CloudText, Utf8DecodingFollowsTheLeadByteTable) {
    struct Case {
        std::string bytes;
        QString expected;
    };
    const Case cases[] = {
        {"", QString()},
        {"Zhang \xE5\xBC\xA0\xE4\xB8\x89", QStringLiteral("Zhang 张三")}, // one unit per character
        {"\xF0\x9F\x98\x80", QString::fromUtf16(u"\xD83D\xDE00")},        // above U+FFFF: a surrogate pair
        {"\xC1\x81", QStringLiteral("A")},      // overlong forms decode by the formula
        {"a\x80z", QStringLiteral("a\uFFFDz")}, // no lead byte
        {"a\xFFz", QStringLiteral("a\uFFFDz")},
        {"ab\xE5\xBC", QStringLiteral("ab\uFFFD")}, // cut short by the end: never read past it
        {"a\xC0\x80z", QStringLiteral("a")},        // the output ends at its first zero unit
    };
    for (const Case& c : cases) {
        // Starting from "old" shows that the result replaces the output instead of adding to it.
        // The status is 0 for every case, malformed input included, so faults show only as U+FFFD
        // or as a cut-off.
        QString out = QStringLiteral("old");
        EXPECT_EQ(Ccommon::Utf8ToCString(c.bytes, out), 0);
        EXPECT_EQ(out, c.expected) << c.bytes;
    }
    QString out = QStringLiteral("old");
    // With a null byte pointer the decoder returns an empty string; here the returned value is
    // compared, not the argument.
    EXPECT_EQ(Ccommon::Utf8DecodeToUtf16(nullptr, out), QString());
    EXPECT_EQ(Ccommon::UnicodeToUtf8(QStringLiteral("张三")), "\xE5\xBC\xA0\xE4\xB8\x89");
    EXPECT_EQ(Ccommon::Utf8ToUnicode("\xE5\xBC\xA0"), QStringLiteral("张"));
}

// The expected text comes from Qt's MD5 as upper-case hex, so Md5Hex is checked against a digest
// that shares no code with it. The inputs are empty text, plain ASCII, a password in the local
// code page made by CStringToAnsi, and 1000 bytes that span several 64-byte MD5 blocks.
TEST(CloudText, Md5HexMatchesAnIndependentDigest) {
    const std::string inputs[] = {"", "secret", CStringToAnsi(QStringLiteral("密码123")),
                                  std::string(1000, 'x')};
    for (const std::string& input : inputs) {
        const std::string expected =
            QCryptographicHash::hash(QByteArray::fromStdString(input), QCryptographicHash::Md5)
                .toHex()
                .toUpper()
                .toStdString();
        Ccommon common;
        EXPECT_EQ(std::string(common.Md5Hex(input.c_str())), expected);
    }
    Ccommon common;
    EXPECT_STREQ(common.Md5Hex(""), "D41D8CD98F00B204E9800998ECF8427E");
    // One shared buffer: the second digest overwrites the first.
    const char* first = common.Md5Hex("a");
    common.Md5Hex("b");
    EXPECT_STREQ(first, "92EB5FFEE6AE2FEC3AD71C777531578F");

    const unsigned char bytes[] = {0x00, 0xAB, 0xFF, 0x10};
    EXPECT_STREQ(Ccommon::BytesToHex(bytes, 4), "00ABFF10");
    // 5000 bytes would need 10000 hex characters, yet 8190 come back, which is 4095 whole bytes:
    // the hex text is capped, not grown, and here it ends on a whole byte.
    const std::string many(5000, '\x01');
    EXPECT_EQ(
        std::string(Ccommon::BytesToHex(reinterpret_cast<const unsigned char*>(many.data()), many.size()))
            .size(),
        8190u);
}

// CloudStyledJson must match jsoncpp's StyledWriter byte for byte. So each kind of value is
// compared with the writer's own output: empty object, null, number, string, a short array on one
// line, a 30-element array split over lines, escaped quote, backslash, newline and control byte,
// and nested empties.
TEST(CloudJson, StyledBodyMatchesTheStyledWriterLayout) {
    Json::Value patients(Json::arrayValue);
    for (const char* name : {"Li", "Wang"}) {
        Json::Value entry(Json::objectValue);
        entry["name"] = name;
        patients.append(entry);
    }
    Json::Value shortList(Json::arrayValue);
    shortList.append(1);
    shortList.append("two");
    Json::Value longList(Json::arrayValue);
    for (int i = 0; i < 30; ++i)
        longList.append(i);
    Json::Value values[] = {Json::Value(Json::objectValue), Json::Value(), Json::Value(7),
                            Json::Value("text")};
    Json::Value body(Json::objectValue);
    body["user_name"] = "13800138000";
    body["mode"] = 1;
    body["patients"] = patients;
    body["none"] = Json::Value();
    body["short"] = shortList;
    body["long"] = longList;
    body["quote"] = "a\"b\\c\nd\x01";
    body["empty"] = Json::Value(Json::objectValue);
    body["nested"]["inner"] = Json::Value(Json::arrayValue);
    for (const Json::Value& value : values)
        EXPECT_EQ(CloudStyledJson(value), Json::StyledWriter().write(value));
    EXPECT_EQ(CloudStyledJson(body), Json::StyledWriter().write(body));

    // Keys in byte order whatever the order of insertion; text bytes as they are.
    Json::Value login(Json::objectValue);
    login["user_pwd"] = "ABC";
    login["user_name"] = "张";
    login["mode"] = "force_login";
    EXPECT_EQ(CloudStyledJson(login), "{\n   \"mode\" : \"force_login\",\n   \"user_name\" : "
                                      "\"\xE5\xBC\xA0\",\n   \"user_pwd\" : \"ABC\"\n}\n");
}

// CloudParseJson takes a pointer and a length and reports success as a bool. A comment after the
// document is accepted but other trailing text is not, and 40 levels of nesting parse while 5000
// are refused.
TEST(CloudJson, ParseIsBoundedAndNeverThrows) {
    struct Case {
        std::string text;
        bool ok;
    };
    const Case cases[] = {
        {"{\"ret\":0}", true},
        {std::string("{\"ret\":0}\0garbage", 17), true}, // read up to the first zero byte
        {"{\"ret\":0} // note", true},
        {"{\"ret\":0} trailing", false},
        {"", false},
        {"<html>error</html>", false},
        {"{\"ret\":0", false},
        {std::string(40, '[') + std::string(40, ']'), true},
        {std::string(5000, '[') + std::string(5000, ']'), false}, // deeper than the nesting limit
    };
    for (const Case& c : cases) {
        Json::Value value;
        // Only the first 40 characters go into a failure message, so the 10000-character cases
        // stay readable.
        EXPECT_EQ(CloudParseJson(c.text.data(), c.text.size(), value), c.ok) << c.text.substr(0, 40);
    }
}

// An integral real such as 2.0 reads as the int 2. A real of 2.5, a value beyond int range,
// strings, arrays, objects and booleans are refused as ints, and every non-string except null is
// refused as text. Null and a missing key both succeed, with 0 or empty text.
TEST(CloudJson, MemberReadsRefuseWrongTypes) {
    Json::Value object;
    const std::string text =
        R"({"i":5,"big":3000000000,"real":2.0,"half":2.5,"s":"x","n":null,"a":[1],"o":{},"b":true})";
    ASSERT_TRUE(CloudParseJson(text.data(), text.size(), object));
    struct Case {
        const char* key;
        bool intOk;
        int intValue;
        bool textOk;
        const char* textValue;
    };
    const Case cases[] = {
        {"i", true, 5, false, ""},      {"big", false, 0, false, ""}, {"real", true, 2, false, ""},
        {"half", false, 0, false, ""},  {"s", false, 0, true, "x"},   {"n", true, 0, true, ""},
        {"missing", true, 0, true, ""}, {"a", false, 0, false, ""},   {"o", false, 0, false, ""},
        {"b", false, 0, false, ""},
    };
    for (const Case& c : cases) {
        int value = -1;
        std::string textValue = "old";
        EXPECT_EQ(CloudReadInt(object, c.key, value), c.intOk) << c.key;
        if (c.intOk) {
            EXPECT_EQ(value, c.intValue) << c.key;
        }
        EXPECT_EQ(CloudReadText(object, c.key, textValue), c.textOk) << c.key;
        if (c.textOk) {
            EXPECT_EQ(textValue, c.textValue) << c.key;
        }
    }
    // Only an integer-typed zero counts; a real 0.0, the text "0" and null do not.
    EXPECT_TRUE(CloudIsIntegerZero(Json::Value(0)));
    EXPECT_FALSE(CloudIsIntegerZero(Json::Value(0.0)));
    EXPECT_FALSE(CloudIsIntegerZero(Json::Value("0")));
    EXPECT_FALSE(CloudIsIntegerZero(Json::Value()));
}

// A name passes only as a single path component. It must not be empty, ".", or "..", and it may
// hold no slash, backslash, C0 or C1 control character, DEL or zero byte. It must also be valid
// shortest-form UTF-8 without surrogates. Names that merely start with dots, such as "..a", pass.
TEST(CloudNames, OnlySinglePathComponentsAreSafe) {
    struct Case {
        std::string name;
        bool safe;
    };
    const Case cases[] = {
        {"Zhang San", true},
        {"\xE5\xBC\xA0\xE4\xB8\x89", true},
        {"a.jpg", true},
        {"..a", true},
        {"", false},
        {".", false},
        {"..", false},
        {"../evil", false},
        {"a/b", false},
        {"a\\b", false},
        {"a\nb", false},
        {"a\x7F", false},
        {"\xC2\x85", false},     // a C1 control character
        {"a\xFF", false},        // not UTF-8
        {"\xC0\xAF", false},     // an overlong "/"
        {"\xED\xA0\x80", false}, // a surrogate
        {std::string("a\0b", 3), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CloudIsSafeName(c.name), c.safe) << c.name;
    // Each control character and each invalid byte becomes one "?", and valid UTF-8 such as 张 is
    // kept.
    EXPECT_EQ(CloudPrintableName("a\n\xFF\xE5\xBC\xA0"), QStringLiteral("a??张"));
    // Only letters, digits, ".", "_" and "~" stay as they are; even "-" is encoded. Every other
    // character becomes %XX per UTF-8 byte, in upper-case hex.
    EXPECT_EQ(CloudPercentEncode(QStringLiteral("a-b|c/d %._~张")), "a%2Db%7Cc%2Fd%20%25._~%E5%BC%A0");
}

// The text is read by its leading decimal digits. Leading spaces are skipped, reading stops at the
// first non-digit, no digits or a leading minus give 0, and a number too large stops at INT_MAX.
TEST(CloudSmsCode, IsReadAsADecimalInteger) {
    struct Case {
        const char* code;
        int value;
    };
    const Case cases[] = {{"123456", 123456}, {"  0042", 42},          {"", 0}, {"12a3", 12}, {"abc", 0},
                          {"-5", 0},          {"99999999999", INT_MAX}};
    for (const Case& c : cases)
        EXPECT_EQ(CloudSmsCodeValue(QString::fromLatin1(c.code)), c.value) << c.code;
}
