// Checked reading of a package's "config.conf".
#include "core/patient/PackageConfig.h"

#include <json/reader.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Stages 0 "Initial" to 5 "Retention".
constexpr int kMaxProcessType = 5;

// The size is checked before a reader is built, so an oversized file is refused without parsing;
// `root` holds a usable value only when this returns true.
bool ParseJson(const QByteArray& bytes, Json::Value& root) {
    if (bytes.size() > kMaxPackageConfigBytes)
        return false;
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    // This bounds how deep arrays and objects may nest; deeper input ends in the catch below
    // rather than a parse result.
    builder["stackLimit"] = 64;
    try {
        const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        // No error text is collected, so any syntax error simply yields false.
        return reader->parse(bytes.constData(), bytes.constData() + bytes.size(), &root, nullptr);
    } catch (...) { // the nesting limit is reported by an exception
        return false;
    }
}

// A key present with a JSON null counts as missing, so a null required value fails exactly like an
// absent one.
const Json::Value* Member(const Json::Value& object, const char* key) {
    const Json::Value* value = object.find(key, key + std::strlen(key));
    return value && !value->isNull() ? value : nullptr;
}

// A text member: false when it is not a string or too long; a missing one is false when
// required, else "".
bool ReadText(const Json::Value& object, const char* key, bool required, QString& out) {
    const Json::Value* value = Member(object, key);
    if (!value) {
        out.clear();
        return !required;
    }
    // A zero byte would cut the text where it is stored.
    if (!value->isString() || value->asString().size() > static_cast<size_t>(kMaxPackageTextBytes) ||
        value->asString().find('\0') != std::string::npos)
        return false;
    // The length limit above counts UTF-8 bytes, not characters, and this decodes those bytes as
    // UTF-8.
    out = QString::fromStdString(value->asString());
    return true;
}

bool ReadProcessType(const Json::Value& object, bool required, int& out) {
    const Json::Value* value = Member(object, "ProcessType");
    if (!value) {
        out = 0;
        return !required;
    }
    // Only integer tokens pass, so 2.0, "2" or true are refused even though asInt could convert
    // some of them.
    if (value->type() != Json::intValue && value->type() != Json::uintValue)
        return false;
    // isInt keeps asInt from being called on an unsigned value too large for int; the accepted
    // range is 0 to kMaxProcessType.
    if (!value->isInt() || value->asInt() < 0 || value->asInt() > kMaxProcessType)
        return false;
    out = value->asInt();
    return true;
}

// The last part of a stored path ("Initial\ceph.jpg" or "ceph.jpg"); a file name inside the
// progress folder, so "." and ".." are refused. Empty stays empty: no file.
bool FileNamePart(const QString& path, QString& name) {
    // With no separator both searches give -1, so cut is -1 and mid(0) keeps the whole path; for
    // "Initial\ceph.jpg" cut is 7 and the name becomes "ceph.jpg".
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    name = path.mid(cut + 1);
    if (name.isEmpty())
        return true;
    return IsSafeFolderName(name);
}

// Checks run in order and stop at the first failure, which can leave `process` partly filled; both
// callers pass a fresh record and copy it out only on success. Paths are read whole and cut to
// their file name last.
bool ReadProcess(const Json::Value& object, bool required, CPatientProcess& process) {
    QString image;
    QString point;
    return object.isObject() && ReadText(object, "ProcessName", required, process.ProcessName) &&
           IsSafeProgressName(process.ProcessName) && ReadText(object, "ImagePath", required, image) &&
           ReadText(object, "PtPath", required, point) &&
           ReadText(object, "DoctorName", required, process.DoctorName) &&
           ReadProcessType(object, required, process.ProcessType) && FileNamePart(image, process.ImagePath) &&
           FileNamePart(point, process.PtPath);
}

} // namespace

bool IsSafeFolderName(const QString& name) {
    // Length is measured in UTF-8 bytes, so a short name of multi-byte characters can still exceed
    // kMaxPackageNameBytes.
    return IsOneFolderLevel(name) && name.toUtf8().size() <= kMaxPackageNameBytes;
}

bool IsSafePatientName(const QString& name) {
    return !IsReservedDataName(name) && IsSafeFolderName(name);
}

bool IsSafeProgressName(const QString& name) {
    return IsSafePatientName(name);
}

CPackageConfigError ParseProgressPackageConfig(const QByteArray& bytes, CPatientProcess& process,
                                               QString& patientName) {
    Json::Value root;
    if (!ParseJson(bytes, root))
        return CPackageConfigError::NotJson;
    // Results are built in locals and reach the caller's outputs only after every check passes, so
    // a refused file leaves them untouched.
    CPatientProcess read;
    QString name;
    if (!root.isObject() || !ReadText(root, "PatientName", true, name) || !ReadProcess(root, true, read))
        return CPackageConfigError::BadContent;
    process = read;
    patientName = name;
    return CPackageConfigError::None;
}

CPackageConfigError ParsePatientPackageConfig(const QByteArray& bytes, CPatient& patient) {
    Json::Value root;
    if (!ParseJson(bytes, root))
        return CPackageConfigError::NotJson;
    // Same all-or-nothing pattern: `patient` is assigned only at the end.
    CPatient read;
    if (!root.isObject() || !ReadText(root, "PatientName", true, read.PatientName) ||
        !IsSafePatientName(read.PatientName) ||
        !ReadText(root, "PatientBirthday", true, read.PatientBirthday) ||
        !ReadText(root, "PatientAge", true, read.PatientAge) ||
        !ReadText(root, "PatientGender", true, read.PatientGender) ||
        !ReadText(root, "PatientDate", true, read.PatientDate) ||
        !ReadText(root, "PatientDoctor", true, read.PatientDoctor) ||
        !ReadText(root, "PatientClinic", false, read.PatientClinic))
        return CPackageConfigError::BadContent;
    // The list is optional: absent or null gives a patient with no progresses, but any other
    // non-array value is refused.
    if (const Json::Value* list = Member(root, "process")) {
        if (!list->isArray())
            return CPackageConfigError::BadContent;
        for (const Json::Value& item : *list) {
            CPatientProcess process;
            // Items are read with required false, so missing keys give empty texts and ProcessType
            // 0, while a non-object item still fails.
            if (!ReadProcess(item, false, process))
                return CPackageConfigError::BadContent;
            // ReadProcess does not read a patient name, so each record takes the top-level one.
            process.PatientName = read.PatientName;
            read.Processes.push_back(process);
        }
    }
    patient = read;
    return CPackageConfigError::None;
}
