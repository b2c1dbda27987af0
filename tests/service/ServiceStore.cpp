// What the local test service keeps.
#include "ServiceStore.h"

#include <json/reader.h>
#include <json/writer.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;

CServiceStore::CServiceStore(std::string folder) : m_folder(std::move(folder)) {
    // Accounts starts as an empty object so Accounts() is usable before Load.
    m_doc["accounts"] = Json::Value(Json::objectValue);
}

void CServiceStore::Load() {
    std::ifstream in(m_folder + "/service.json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    Json::Value doc;
    // A missing or unparsable file, or one whose "accounts" isn't an object, leaves the current
    // document untouched.
    if (in && ServiceParseJson(text.str(), doc) && doc.isObject() && doc["accounts"].isObject())
        m_doc = doc;
}

void CServiceStore::Reset() {
    m_doc = Json::Value(Json::objectValue);
    m_doc["accounts"] = Json::Value(Json::objectValue);
    std::error_code ec;
    // The error_code form makes a missing files folder no error; Save then writes the emptied
    // document over the old one.
    fs::remove_all(m_folder + "/files", ec);
    Save();
}

void CServiceStore::Save() {
    fs::create_directories(m_folder);
    const std::string path = m_folder + "/service.json";
    {
        // Writing to a temporary file and renaming it means service.json is only ever replaced as
        // a whole; write and rename errors are ignored.
        std::ofstream out(path + ".tmp", std::ios::binary | std::ios::trunc);
        out << ServiceJsonText(m_doc);
    }
    std::error_code ec;
    fs::rename(path + ".tmp", path, ec);
}

std::string CServiceStore::FilePath(const std::string& user, const std::string& patient,
                                    const std::string& process, const std::string& file) const {
    return m_folder + "/files/" + user + "/" + patient + "/" + process + "/" + file;
}

bool CServiceStore::WriteFile(const std::string& user, const std::string& patient, const std::string& process,
                              const std::string& file, const std::string& bytes) {
    const std::string path = FilePath(user, patient, process, file);
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    {
        // Writing to ".part" first keeps a half-written file from appearing under its real name.
        std::ofstream out(path + ".part", std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            return false;
    }
    fs::rename(path + ".part", path, ec);
    // Success is judged by the rename; a failed rename leaves the ".part" file behind and returns
    // false.
    return !ec;
}

bool CServiceStore::ReadFile(const std::string& user, const std::string& patient, const std::string& process,
                             const std::string& file, std::string& bytes) const {
    std::ifstream in(FilePath(user, patient, process, file), std::ios::binary);
    // A file that can't be opened, such as one never uploaded, returns false and leaves bytes
    // unchanged.
    if (!in)
        return false;
    std::stringstream text;
    text << in.rdbuf();
    bytes = text.str();
    return true;
}

bool ServiceIsSafeName(const std::string& name) {
    if (name.empty() || name == "." || name == "..")
        return false;
    for (const char ch : name) {
        const unsigned char c = static_cast<unsigned char>(ch);
        // Control characters below 0x20, DEL and both separators are refused: "a/b" fails, while
        // "..." passes because only "." and ".." are refused as whole names.
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\')
            return false;
    }
    return true;
}

std::string ServiceJsonText(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    // Empty indentation puts the whole document on one line.
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, value);
}

bool ServiceParseJson(const std::string& text, Json::Value& value) {
    Json::CharReaderBuilder builder;
    try {
        const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        // No error text is collected; a parse error or any exception from the reader gives false.
        return reader->parse(text.data(), text.data() + text.size(), &value, nullptr);
    } catch (...) {
        return false;
    }
}
