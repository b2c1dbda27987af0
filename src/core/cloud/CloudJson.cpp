// JSON of the cloud exchanges.
#include "core/cloud/CloudJson.h"

#include <json/reader.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Width that a single-line array must stay below; see IsMultiLine.
constexpr int kRightMargin = 74;

// Quotes text the way the styled writer does, but keeps bytes of 0x80 and above as they are.
std::string Quote(const std::string& text) {
    static const char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    // Bytes are handled one by one, so multibyte UTF-8 sequences pass through the default branch
    // unchanged.
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 0x0F];
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
    return out;
}

// The styled writer's layout, without comments.
class CStyledText {
public:
    std::string Write(const Json::Value& root) {
        // All state is reset, so one instance can write several documents.
        m_doc.clear();
        m_indent.clear();
        m_addChildValues = false;
        WriteValue(root);
        m_doc += '\n';
        return m_doc;
    }

private:
    void PushValue(const std::string& value) {
        // While IsMultiLine measures an array, scalar children are collected as strings instead of
        // being written.
        if (m_addChildValues)
            m_childValues.push_back(value);
        else
            m_doc += value;
    }

    void WriteIndent() {
        if (!m_doc.empty()) {
            const char last = m_doc.back();
            // A trailing space follows " : ", so the value stays on the key's line; otherwise a
            // new line is started and the indent written.
            if (last == ' ')
                return;
            if (last != '\n')
                m_doc += '\n';
        }
        m_doc += m_indent;
    }

    void WriteWithIndent(const std::string& value) {
        WriteIndent();
        m_doc += value;
    }

    void WriteValue(const Json::Value& value) {
        switch (value.type()) {
        case Json::nullValue:
            PushValue("null");
            break;
        case Json::intValue:
            PushValue(std::to_string(value.asLargestInt()));
            break;
        case Json::uintValue:
            PushValue(std::to_string(value.asLargestUInt()));
            break;
        case Json::realValue: {
            // toStyledString ends with a line break, which is dropped so the number can be
            // followed by a comma.
            std::string text = value.toStyledString(); // the number and a line break
            text.pop_back();
            PushValue(text);
            break;
        }
        case Json::stringValue: {
            const char* begin = nullptr;
            const char* end = nullptr;
            value.getString(&begin, &end);
            // A null begin is written as the empty string "".
            PushValue(Quote(begin ? std::string(begin, end) : std::string()));
            break;
        }
        case Json::booleanValue:
            PushValue(value.asBool() ? "true" : "false");
            break;
        case Json::arrayValue:
            WriteArray(value);
            break;
        case Json::objectValue:
            WriteObject(value);
            break;
        }
    }

    void WriteObject(const Json::Value& value) {
        // getMemberNames returns the keys sorted, which gives the key order of the output.
        const Json::Value::Members members = value.getMemberNames();
        if (members.empty()) {
            PushValue("{}");
            return;
        }
        // After " : " WriteIndent sees the trailing space, so a nested object's "{" opens on its
        // key's line.
        WriteWithIndent("{");
        m_indent += "   ";
        for (size_t i = 0; i < members.size(); ++i) {
            WriteWithIndent(Quote(members[i]));
            m_doc += " : ";
            WriteValue(value[members[i]]);
            if (i + 1 < members.size())
                m_doc += ',';
        }
        // Removes the three spaces added above before the closing brace is placed.
        m_indent.resize(m_indent.size() - 3);
        WriteWithIndent("}");
    }

    void WriteArray(const Json::Value& value) {
        const Json::ArrayIndex size = value.size();
        if (size == 0) {
            PushValue("[]");
            return;
        }
        if (IsMultiLine(value)) {
            WriteWithIndent("[");
            m_indent += "   ";
            // IsMultiLine left rendered children only when all of them were scalar or empty
            // containers; otherwise they are written again here.
            const bool hasChildValue = !m_childValues.empty();
            for (Json::ArrayIndex i = 0; i < size; ++i) {
                if (hasChildValue) {
                    WriteWithIndent(m_childValues[i]);
                } else {
                    // The indent written here ends in a space, so a nested container's own
                    // WriteWithIndent adds nothing more and opens on this line.
                    WriteIndent();
                    WriteValue(value[i]);
                }
                if (i + 1 < size)
                    m_doc += ',';
            }
            m_indent.resize(m_indent.size() - 3);
            WriteWithIndent("]");
        } else {
            // One line such as "[ 1, 2, 3 ]", from the strings that IsMultiLine collected.
            m_doc += "[ ";
            for (Json::ArrayIndex i = 0; i < size; ++i) {
                if (i > 0)
                    m_doc += ", ";
                m_doc += m_childValues[i];
            }
            m_doc += " ]";
        }
    }

    bool IsMultiLine(const Json::Value& value) {
        const Json::ArrayIndex size = value.size();
        // 25 or more elements (25 × 3 = 75 ≥ 74) always take one line each.
        bool multiLine = size * 3 >= static_cast<Json::ArrayIndex>(kRightMargin);
        m_childValues.clear();
        for (Json::ArrayIndex i = 0; i < size && !multiLine; ++i)
            multiLine = (value[i].isArray() || value[i].isObject()) && !value[i].empty();
        if (!multiLine) {
            m_childValues.reserve(size);
            m_addChildValues = true;
            // 4 counts "[ " and " ]", and 2 counts each ", ". For example, "1", "22" and "333"
            // give 4 + 4 + 6 = 14, below 74, so they fit on one line.
            size_t lineLength = 4 + (size - 1) * 2;
            for (Json::ArrayIndex i = 0; i < size; ++i) {
                WriteValue(value[i]);
                lineLength += m_childValues[i].size();
            }
            m_addChildValues = false;
            multiLine = lineLength >= static_cast<size_t>(kRightMargin);
        }
        return multiLine;
    }

    std::string m_doc;
    std::string m_indent;
    std::vector<std::string> m_childValues;
    bool m_addChildValues = false;
};

} // namespace

std::string CloudStyledJson(const Json::Value& value) {
    return CStyledText().Write(value);
}

bool CloudParseJson(const char* bytes, size_t count, Json::Value& value) {
    if (!bytes)
        return false;
    // Only the bytes before the first zero count, e.g. "{}" followed by a zero and more bytes
    // parses as "{}".
    const void* zero = std::memchr(bytes, 0, count);
    const size_t length = zero ? static_cast<size_t>(static_cast<const char*>(zero) - bytes) : count;
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    // Nesting beyond 64 makes the reader throw; that is caught below.
    builder["stackLimit"] = 64;
    // Text after the value, e.g. "{} x", fails the parse.
    builder["failIfExtra"] = true;
    // A key given twice would let either value decide: such a reply is refused.
    builder["rejectDupKeys"] = true;
    try {
        const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        Json::Value parsed;
        if (!reader->parse(bytes, bytes + length, &parsed, nullptr))
            return false;
        // `value` changes only on success; a failed parse leaves it as it was.
        value.swap(parsed);
        return true;
    } catch (...) { // the nesting limit is reported by an exception
        return false;
    }
}

bool CloudReadInt(const Json::Value& object, const char* key, int& out) {
    // A non-object reads like a missing member: 0 and true.
    const Json::Value* member = object.isObject() ? object.find(key, key + std::strlen(key)) : nullptr;
    if (!member || member->isNull()) {
        out = 0;
        return true;
    }
    // Any member that isInt rejects, such as text or a boolean, returns false and leaves `out`
    // unchanged.
    if (!member->isInt())
        return false;
    out = member->asInt();
    return true;
}

bool CloudReadText(const Json::Value& object, const char* key, std::string& out) {
    const Json::Value* member = object.isObject() ? object.find(key, key + std::strlen(key)) : nullptr;
    if (!member || member->isNull()) {
        out.clear();
        return true;
    }
    if (!member->isString())
        return false;
    const char* begin = nullptr;
    const char* end = nullptr;
    member->getString(&begin, &end);
    // An empty or missing string body gives "".
    out.assign(begin ? begin : "", begin ? static_cast<size_t>(end - begin) : 0);
    return true;
}

bool CloudIsIntegerZero(const Json::Value& value) {
    // Only integer types count: 0.0, false or "0" are not integer zero.
    return (value.type() == Json::intValue && value.asLargestInt() == 0) ||
           (value.type() == Json::uintValue && value.asLargestUInt() == 0);
}
