// What the local test service keeps: accounts with their patients and progresses in one JSON
// document in its data folder, and the uploaded files in a tree below it.
#pragma once

#include <json/value.h>

#include <mutex>
#include <string>

class CServiceStore {
public:
    explicit CServiceStore(std::string folder);

    // Reads the document left by an earlier run; an unreadable one starts empty.
    void Load();
    // Forgets every account and file.
    void Reset();
    // Writes the document (temporary file, then rename).
    void Save();

    std::mutex& Mutex() { return m_mutex; }
    // Accounts by user name: {"user_pwd", "email", "clinic", "nickname", "sessionid",
    // "patients": {name: {..., "processes": {name: {...}}}}}.
    Json::Value& Accounts() { return m_doc["accounts"]; }
    const Json::Value& Document() const { return m_doc; }

    // One file of a progress; the names must already be checked.
    bool WriteFile(const std::string& user, const std::string& patient, const std::string& process,
                   const std::string& file, const std::string& bytes);
    bool ReadFile(const std::string& user, const std::string& patient, const std::string& process,
                  const std::string& file, std::string& bytes) const;

private:
    std::string FilePath(const std::string& user, const std::string& patient, const std::string& process,
                         const std::string& file) const;

    std::string m_folder;
    std::mutex m_mutex;
    Json::Value m_doc;
};

// One path component: not empty, not "." or "..", no "/", "\" or control characters.
bool ServiceIsSafeName(const std::string& name);

// Compact JSON text with UTF-8 (and any other bytes) written as they are.
std::string ServiceJsonText(const Json::Value& value);
bool ServiceParseJson(const std::string& text, Json::Value& value);
