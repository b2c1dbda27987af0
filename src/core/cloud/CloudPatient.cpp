// Patient and progress requests of the cloud client.
#include "core/cloud/CloudPatient.h"

#include "core/base/Lang.h"
#include "core/cloud/CloudJson.h"
#include "core/cloud/CloudNames.h"
#include "core/cloud/CloudRequest.h"
#include "core/cloud/CloudSession.h"
#include "core/cloud/CloudText.h"
#include "core/database/Patient.h"
#include "core/platform/Encoding.h"

#include <QFileInfo>

#include <optional>
#include <string>
#include <utility>

namespace {

// Reply codes matched to messages; the kCloudAnyRet entry catches the others and shows the code
// through %d.
constexpr CCloudRetText kPatientTexts[] = {
    {42, "用户不存在！", "User does not exist!"},
    {50, "验证码错误！", "The verification code was incorrect!"},
    {kCloudAnyRet, "修改失败，错误码 %d！", "Modify failed with error code %d!"},
};

// Limits handed to CloudUtf8Text for these members; the other text members use kCloudTextLimit.
constexpr size_t kGenderLimit = 31;
constexpr size_t kDateLimit = 63;
constexpr size_t kClinicLimit = 255;

// The members every request carries: the account's user name and session id.
bool AccountBody(Json::Value& body, QString& error) {
    std::string user;
    // The user name is checked and converted like any text member; the session id is copied as
    // stored.
    if (!CloudUtf8Text(CloudSignedInAccount().user_name, kCloudTextLimit, "user name", user, error))
        return false;
    body["user_name"] = user;
    body["sessionid"] = CloudSignedInAccount().sessionid;
    return true;
}

bool PutText(Json::Value& body, const char* key, const QString& text, size_t limit, QString& error) {
    std::string bytes;
    // On failure the key labels the error and the body is left without this member.
    if (!CloudUtf8Text(text, limit, key, bytes, error))
        return false;
    body[key] = bytes;
    return true;
}

void ShowRefusedName(const std::string& name) {
    LangMessageBoxStr(QString::fromUtf8("服务器返回的名称“%s”无效，已跳过！"),
                      QStringLiteral("The name '%s' received from the server is not valid and was skipped!"),
                      CloudPrintableName(name));
}

// The head of a list reply: "total_count", "list_size" and the array of elements.
struct CListHead {
    int total = 0;
    int listSize = 0;
    const Json::Value* elements = nullptr;
};

bool ReadListHead(const Json::Value& reply, const char* arrayKey, CListHead& head) {
    if (!CloudReadInt(reply, "list_size", head.listSize) || !CloudReadInt(reply, "total_count", head.total))
        return false;
    // A missing or null array is accepted and counts as zero elements; any other non-array type
    // makes the reply malformed.
    head.elements = reply.find(arrayKey, arrayKey + std::char_traits<char>::length(arrayKey));
    return !head.elements || head.elements->isNull() || head.elements->isArray();
}

Json::ArrayIndex ElementCount(const CListHead& head) {
    return head.elements && head.elements->isArray() ? head.elements->size() : 0;
}

QString NothingFound() {
    return QString::fromUtf8("没有找到");
}

// Texts of a list element: UTF-8 names, ANSI dates and codes; false for a member of another type.
struct CElementReader {
    const Json::Value& element;
    // Once a read fails, `ok` stays false and the later reads are skipped, returning "" or 0.
    bool ok = true;

    std::string Bytes(const char* key) {
        std::string bytes;
        ok = ok && CloudReadText(element, key, bytes);
        return bytes;
    }
    QString Utf8(const char* key) {
        QString text;
        Ccommon::Utf8ToCString(Bytes(key), text);
        return text;
    }
    QString Ansi(const char* key) { return AnsiToCString(Bytes(key)); }
    int Int(const char* key) {
        int value = 0;
        ok = ok && CloudReadInt(element, key, value);
        return value;
    }
};

// Runs a list query and appends the rows of its reply. `readRow` fills a row from one element
// and returns the name the row is refused for, if any; refused rows are left out with a message.
// Nothing is appended when any element is malformed.
template <typename Row, typename ReadRow>
int RunListQuery(const char* path, const Json::Value& body, const char* arrayKey, ReadRow readRow,
                 std::vector<Row>& rows, int& total, QString& error) {
    Json::Value reply;
    // A negative result from the request is passed on; its error text is already set.
    if (CloudRunRequest("GET", path, body, kPatientTexts, reply, error) < 0)
        return -1;
    CListHead head;
    if (!ReadListHead(reply, arrayKey, head)) {
        error = CloudTextBadReply();
        return -1;
    }
    // A list_size of 0 ends here even if the array has elements, but total is still reported.
    if (head.listSize == 0) {
        total = head.total;
        error = NothingFound();
        return kCloudNothingFound;
    }
    std::vector<Row> found;
    std::vector<std::string> refused;
    for (Json::ArrayIndex i = 0; i < ElementCount(head); ++i) {
        const Json::Value& element = (*head.elements)[i];
        // One malformed element rejects the whole reply, so rows stay untouched.
        if (!element.isObject()) {
            error = CloudTextBadReply();
            return -1;
        }
        CElementReader read{element};
        Row row;
        // The reader's `ok` is checked before the refusal, so a refused name from a malformed
        // element is never reported.
        const std::optional<std::string> refusedName = readRow(read, row);
        if (!read.ok) {
            error = CloudTextBadReply();
            return -1;
        }
        if (refusedName)
            refused.push_back(*refusedName);
        else
            found.push_back(row);
    }
    // Rows are appended only after every element has been read, and the refusal messages come
    // after the rows.
    total = head.total;
    rows.insert(rows.end(), found.begin(), found.end());
    for (const std::string& name : refused)
        ShowRefusedName(name);
    return 0;
}

} // namespace

int CloudQueryPatients(const cloud_patient_record* filter, std::vector<cloud_patient_info>& rows, int& total,
                       int skip, int top, QString& error) {
    Json::Value body(Json::objectValue);
    if (!AccountBody(body, error))
        return -1;
    // A `top` of 1 sends the name under "patient_name"; any other value sends it as "selectName".
    if (filter && !filter->PatientName.isEmpty() &&
        !PutText(body, top == 1 ? "patient_name" : "selectName", filter->PatientName, kCloudTextLimit, error))
        return -1;
    if (filter && !filter->PatientDoctor.isEmpty() &&
        !PutText(body, "doctor", filter->PatientDoctor, kCloudTextLimit, error))
        return -1;
    body["skip"] = skip;
    body["top"] = top;

    const auto readRow = [](CElementReader& read, cloud_patient_info& row) -> std::optional<std::string> {
        // The raw bytes are kept so they can be checked before conversion, and the converted name
        // is checked as well.
        const std::string name = read.Bytes("name");
        Ccommon::Utf8ToCString(name, row.name);
        row.birth = read.Ansi("birth");
        row.patient_date = read.Ansi("patient_date");
        row.gender = read.Ansi("gender");
        row.doctor = read.Utf8("doctor");
        row.clinic = read.Utf8("clinic");
        row.backup_time = read.Ansi("backup_time");
        // The name becomes the patient's folder: the same rules as a name typed into the form.
        if (!CloudIsSafeName(name) || !CloudIsAcceptedPatientName(row.name))
            return name;
        return std::nullopt;
    };
    // Reads "patient_list" from the reply of a GET to base/patient.
    return RunListQuery("base/patient", body, "patient_list", readRow, rows, total, error);
}

int CloudUploadPatient(const cloud_patient_record& patient, QString& error) {
    Json::Value body(Json::objectValue);
    // An empty LastTime is sent as kMissingBackupTime instead of an empty string.
    const QString lastTime =
        patient.LastTime.isEmpty() ? QString::fromLatin1(kMissingBackupTime) : patient.LastTime;
    // The first failing member ends the chain and leaves its error; the request is then not sent.
    if (!AccountBody(body, error) ||
        !PutText(body, "patient_name", patient.PatientName, kCloudTextLimit, error) ||
        !PutText(body, "gender", patient.PatientGender, kGenderLimit, error) ||
        !PutText(body, "doctor", patient.PatientDoctor, kCloudTextLimit, error) ||
        !PutText(body, "clinic", patient.PatientClinic, kClinicLimit, error) ||
        !PutText(body, "birth", patient.PatientBirthday, kDateLimit, error) ||
        !PutText(body, "patient_date", patient.PatientDate, kDateLimit, error) ||
        !PutText(body, "lasttime", lastTime, kCloudTextLimit, error))
        return -1;
    Json::Value reply;
    return CloudRunRequest("POST", "base/patient", body, kPatientTexts, reply, error);
}

int CloudQueryPatientStatus(std::vector<QString> names, std::vector<cloud_patient_info>& rows, int& total,
                            QString& error) {
    Json::Value body(Json::objectValue);
    if (!AccountBody(body, error))
        return -1;
    // With no names, "patients" is sent as null rather than as an empty array.
    Json::Value list; // null when there are no names
    for (const QString& name : names) {
        Json::Value entry(Json::objectValue);
        if (!PutText(entry, "name", name, kCloudTextLimit, error))
            return -1;
        list.append(entry);
    }
    body["patients"] = list;

    // Rows are matched to names by position, so none is left out here: these names only label.
    const auto readRow = [](CElementReader& read, cloud_patient_info& row) -> std::optional<std::string> {
        row.name = read.Utf8("name");
        row.status = read.Int("status");
        row.backup_time = read.Ansi("backup_time");
        return std::nullopt;
    };
    // Every element of the reply becomes a row here, since this readRow never refuses.
    return RunListQuery("base/patients", body, "patient_list", readRow, rows, total, error);
}

int CloudQueryProcesses(QString patientName, std::vector<cloud_process_record>& processes, int& total,
                        QString& error) {
    Json::Value body(Json::objectValue);
    // The patient name is sent as given; only its UTF-8 length is limited.
    if (!AccountBody(body, error) || !PutText(body, "patient_name", patientName, kCloudTextLimit, error))
        return -1;

    const auto readRow = [](CElementReader& read,
                            cloud_process_record& process) -> std::optional<std::string> {
        process.ProcessIndex = read.Int("index");
        process.ProcessType = read.Int("type");
        // The file names are kept as raw bytes so each can be checked as a path component.
        const std::string image = read.Bytes("image_file");
        const std::string point = read.Bytes("pt_file");
        const std::string name = read.Bytes("process_name");
        Ccommon::Utf8ToCString(image, process.ImagePath);
        Ccommon::Utf8ToCString(point, process.PtPath);
        Ccommon::Utf8ToCString(name, process.ProcessName);
        process.DoctorName = read.Utf8("doctor");
        // The progress name becomes a folder and the file names files inside it.
        if (!CloudIsSafeName(name) || !CloudIsAcceptedProgressName(process.ProcessName))
            return name;
        // An empty file name is allowed and simply means no file.
        if (!image.empty() && !CloudIsSafeName(image))
            return image;
        if (!point.empty() && !CloudIsSafeName(point))
            return point;
        return std::nullopt;
    };
    return RunListQuery("base/process", body, "process_list", readRow, processes, total, error);
}

int CloudUploadProcess(const cloud_patient_record& patient, const cloud_process_record& process,
                       QString& error) {
    Json::Value body(Json::objectValue);
    if (!AccountBody(body, error) ||
        !PutText(body, "patient_name", patient.PatientName, kCloudTextLimit, error) ||
        !PutText(body, "process_name", process.ProcessName, kCloudTextLimit, error) ||
        !PutText(body, "doctor", process.DoctorName, kCloudTextLimit, error))
        return -1;
    // Type and index are sent as JSON integers, not text.
    body["type"] = process.ProcessType;
    body["index"] = process.ProcessIndex;
    // A file name is sent only when the local file at ImageFilePath exists; otherwise the member
    // is left out.
    if (!process.ImagePath.isEmpty() && QFileInfo::exists(process.ImageFilePath) &&
        !PutText(body, "image_file", process.ImagePath, kCloudTextLimit, error))
        return -1;
    // The same rule holds for the point file at PointFilePath.
    if (!process.PtPath.isEmpty() && QFileInfo::exists(process.PointFilePath) &&
        !PutText(body, "pt_file", process.PtPath, kCloudTextLimit, error))
        return -1;
    Json::Value reply;
    // The POST's reply body is not read here; only the request's result is returned.
    return CloudRunRequest("POST", "base/process", body, kPatientTexts, reply, error);
}
