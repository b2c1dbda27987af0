// Patient and progress requests against the local test service.
#include "CloudServiceFixture.h"

#include "core/app/PlovitanApp.h"
#include "core/cloud/CloudPatient.h"
#include "core/platform/Encoding.h"
#include "support/TestSupport.h"

#include <QFile>

namespace {

// Builds a patient with every uploaded field set, LastTime included, so the queries below can
// check each one as it comes back.
cloud_patient_record Patient(const QString& name) {
    cloud_patient_record patient;
    patient.PatientName = name;
    patient.PatientGender = QStringLiteral("1");
    patient.PatientBirthday = QStringLiteral("1990-05-06");
    patient.PatientDate = QStringLiteral("2024-01-02");
    patient.PatientDoctor = QStringLiteral("王医生");
    patient.PatientClinic = QStringLiteral("Clinic");
    patient.LastTime = QStringLiteral("2024-03-04 05:06:07");
    return patient;
}

} // namespace

using CloudPatient = CCloudServiceTest;

// Each CBodyCase pairs a path and method with the call to make and the exact text the service must
// receive, members in key order. ExpectBodies at the end runs them all under the signed-in
// session.
TEST_F(CloudPatient, RequestBodiesHoldTheirMembersInKeyOrder) {
    SignIn();
    const std::string session = theApp.m_loginInfo.sessionid;
    const QString folder = MakeTestFolder(QStringLiteral("bodies"));
    // Creates an empty a.pt, so the process below has a point file on disk but no image file.
    QFile(folder + QStringLiteral("/a.pt")).open(QIODevice::WriteOnly);

    cloud_patient_record nameOnly;
    nameOnly.PatientName = QStringLiteral("张三");
    nameOnly.PatientBirthday = QStringLiteral("2000-01-01"); // never sent
    cloud_patient_record doctorOnly;
    doctorOnly.PatientDoctor = QStringLiteral("Dr");
    cloud_patient_record noTime = Patient(QStringLiteral("李 四"));
    noTime.LastTime.clear();
    cloud_process_record process;
    process.ProcessName = QStringLiteral("Initial");
    process.ProcessType = 0;
    process.ProcessIndex = 7;
    process.ImagePath = QStringLiteral("a.jpg");
    process.ImageFilePath = folder + QStringLiteral("/a.jpg"); // missing on disk
    process.PtPath = QStringLiteral("a.pt");
    process.PointFilePath = folder + QStringLiteral("/a.pt");
    process.DoctorName = QStringLiteral("Dr");

    // Output vectors and total that the query calls write into; their contents are not checked
    // here.
    std::vector<cloud_patient_info> rows;
    std::vector<cloud_process_record> processes;
    int total = 0;
    const std::string zhangSan = "\xE5\xBC\xA0\xE4\xB8\x89";
    // The patient query's filter member depends on the call. With no filter only session, paging
    // and user go out. A name on the first page goes as patient_name, the same name at skip 60 as
    // selectName, and a doctor as doctor. A patient with no LastTime goes out with lasttime
    // "2018-10-1 10:00:00". The process upload carries pt_file but no image member, because its
    // image file is absent on disk. The status query's text is spelled out in full: a "patients"
    // array of names, or null for an empty list.
    const CBodyCase cases[] = {
        {"/base/patient", "GET",
         [&](QString& e) { return CloudQueryPatients(nullptr, rows, total, 0, 30, e); },
         Body({Member("sessionid", session), Member("skip", 0), Member("top", 30),
               Member("user_name", kUser)})},
        {"/base/patient", "GET",
         [&](QString& e) { return CloudQueryPatients(&nameOnly, rows, total, 0, 1, e); },
         Body({Member("patient_name", zhangSan), Member("sessionid", session), Member("skip", 0),
               Member("top", 1), Member("user_name", kUser)})},
        {"/base/patient", "GET",
         [&](QString& e) { return CloudQueryPatients(&nameOnly, rows, total, 60, 30, e); },
         Body({Member("selectName", zhangSan), Member("sessionid", session), Member("skip", 60),
               Member("top", 30), Member("user_name", kUser)})},
        {"/base/patient", "GET",
         [&](QString& e) { return CloudQueryPatients(&doctorOnly, rows, total, 0, 30, e); },
         Body({Member("doctor", "Dr"), Member("sessionid", session), Member("skip", 0), Member("top", 30),
               Member("user_name", kUser)})},
        {"/base/patient", "POST", [&](QString& e) { return CloudUploadPatient(noTime, e); },
         Body({Member("birth", "1990-05-06"), Member("clinic", "Clinic"),
               Member("doctor", "\xE7\x8E\x8B\xE5\x8C\xBB\xE7\x94\x9F"), Member("gender", "1"),
               Member("lasttime", "2018-10-1 10:00:00"), Member("patient_date", "2024-01-02"),
               Member("patient_name", "\xE6\x9D\x8E \xE5\x9B\x9B"), Member("sessionid", session),
               Member("user_name", kUser)})},
        {"/base/patients", "GET",
         [&](QString& e) {
             // B is listed before A in the request, so the names keep the caller's order rather
             // than being sorted like the members.
             return CloudQueryPatientStatus({QStringLiteral("B"), QStringLiteral("A")}, rows, total, e);
         },
         "{\n   \"patients\" : [\n      {\n         \"name\" : \"B\"\n      },\n      {\n         \"name\" : "
         "\"A\"\n"
         "      }\n   ],\n" +
             Member("sessionid", session) + ",\n" + Member("user_name", kUser) + "\n}\n"},
        {"/base/patients", "GET", [&](QString& e) { return CloudQueryPatientStatus({}, rows, total, e); },
         "{\n   \"patients\" : null,\n" + Member("sessionid", session) + ",\n" + Member("user_name", kUser) +
             "\n}\n"},
        {"/base/process", "GET",
         [&](QString& e) { return CloudQueryProcesses(QStringLiteral("张三"), processes, total, e); },
         Body({Member("patient_name", zhangSan), Member("sessionid", session), Member("user_name", kUser)})},
        {"/base/process", "POST", [&](QString& e) { return CloudUploadProcess(nameOnly, process, e); },
         Body({Member("doctor", "Dr"), Member("index", 7), Member("patient_name", zhangSan),
               Member("process_name", "Initial"), Member("pt_file", "a.pt"), Member("sessionid", session),
               Member("type", 0), Member("user_name", kUser)})},
    };
    // Runs every case and compares what the service received.
    ExpectBodies(cases);
}

// Two patients and two processes are uploaded, then read back through every query. The filtered
// query finds one patient and appends it, the status query gives one row per name asked, and the
// process query returns both progress records.
TEST_F(CloudPatient, UploadedRecordsComeBackFromTheQueries) {
    SignIn();
    QString error = QStringLiteral("untouched");
    const cloud_patient_record patient = Patient(QStringLiteral("张三"));
    ASSERT_EQ(CloudUploadPatient(patient, error), 0) << error.toStdString();
    ASSERT_EQ(CloudUploadPatient(Patient(QStringLiteral("Zhang Wu")), error), 0);
    cloud_process_record second;
    second.ProcessName = QStringLiteral("Final");
    second.ProcessIndex = 9;
    second.ProcessType = 2;
    second.DoctorName = QStringLiteral("王");
    cloud_process_record first;
    first.ProcessName = QStringLiteral("Initial");
    first.ProcessIndex = 3;
    // Final, index 9, is uploaded before Initial, index 3.
    ASSERT_EQ(CloudUploadProcess(patient, second, error), 0);
    ASSERT_EQ(CloudUploadProcess(patient, first, error), 0);
    EXPECT_EQ(error, QStringLiteral("untouched"));

    std::vector<cloud_patient_info> rows(1); // rows are appended
    // Set to -1 so the query must write the total.
    int total = -1;
    ASSERT_EQ(CloudQueryPatients(&patient, rows, total, 0, 1, error), 0);
    ASSERT_EQ(rows.size(), 2u);
    // Only one patient matches the name filter.
    EXPECT_EQ(total, 1);
    const cloud_patient_info& row = rows[1];
    EXPECT_EQ(row.name, QStringLiteral("张三"));
    EXPECT_EQ(row.doctor, QStringLiteral("王医生"));
    EXPECT_EQ(row.gender, QStringLiteral("1"));
    EXPECT_EQ(row.birth, QStringLiteral("1990-05-06"));
    EXPECT_EQ(row.patient_date, QStringLiteral("2024-01-02"));
    EXPECT_EQ(row.backup_time, QStringLiteral("2024-03-04 05:06:07"));
    EXPECT_EQ(row.status, 0);

    std::vector<cloud_patient_info> status;
    ASSERT_EQ(
        CloudQueryPatientStatus({QStringLiteral("Nobody"), QStringLiteral("张三")}, status, total, error), 0);
    ASSERT_EQ(status.size(), 2u);
    // 0 for the name the service doesn't have and 1 for the uploaded one, in the order asked.
    EXPECT_EQ(status[0].status, 0);
    EXPECT_EQ(status[1].status, 1);
    EXPECT_EQ(status[1].name, QStringLiteral("张三"));
    EXPECT_EQ(status[1].backup_time, QStringLiteral("2024-03-04 05:06:07"));

    std::vector<cloud_process_record> processes;
    ASSERT_EQ(CloudQueryProcesses(QStringLiteral("张三"), processes, total, error), 0);
    ASSERT_EQ(processes.size(), 2u);
    EXPECT_EQ(total, 2);
    // Initial comes back first, the reverse of the upload order, matching the indexes 3 then 9.
    EXPECT_EQ(processes[0].ProcessName, QStringLiteral("Initial"));
    EXPECT_EQ(processes[1].ProcessName, QStringLiteral("Final"));
    EXPECT_EQ(processes[1].ProcessIndex, 9);
    EXPECT_EQ(processes[1].ProcessType, 2);
    EXPECT_EQ(processes[1].DoctorName, QStringLiteral("王"));

    rows.clear();
    // Both patients come back. With skip 1 only the second remains, while total still counts both.
    EXPECT_EQ(CloudQueryPatients(nullptr, rows, total, 0, 30, error), 0);
    EXPECT_EQ(rows.size(), 2u);
    rows.clear();
    EXPECT_EQ(CloudQueryPatients(nullptr, rows, total, 1, 30, error), 0); // the second page of one
    EXPECT_EQ(rows.size(), 1u);
    EXPECT_EQ(total, 2);
}

// The arrays decide what is read. A list_size of 0 gives -10 and its message even though the list
// holds an entry, with total already set to 4. A list_size of 5 over three entries appends all
// three, and a missing list appends nothing. Any member of the wrong type gives -1 with the format
// message and leaves rows and total untouched. The ret codes map to their messages.
TEST_F(CloudPatient, ListRepliesAreReadByTheirArrays) {
    struct Case {
        std::string reply;
        int result;
        size_t rows;
        int total;
        const char* error;
    };
    const Case cases[] = {
        {R"({"ret":0,"list_size":0,"total_count":4,"patient_list":[{"name":"A"}]})", -10, 1, 4, "没有找到"},
        {R"({"ret":0,"list_size":5,"total_count":5,"patient_list":[{"name":"A"},{"name":"B"},{"name":"C"}]})",
         0, 4, 5, ""},
        {R"({"ret":0,"list_size":1,"total_count":1})", 0, 1, 1, ""},
        {R"({"ret":0,"list_size":"1","patient_list":[]})", -1, 1, -1,
         "The server's reply has an unexpected format!"},
        {R"({"ret":0,"list_size":1,"patient_list":{"name":"A"}})", -1, 1, -1,
         "The server's reply has an unexpected format!"},
        {R"({"ret":0,"list_size":2,"patient_list":[{"name":"A"},7]})", -1, 1, -1,
         "The server's reply has an unexpected format!"},
        {R"({"ret":0,"list_size":1,"patient_list":[{"name":5}]})", -1, 1, -1,
         "The server's reply has an unexpected format!"},
        {R"({"ret":0,"list_size":1,"patient_list":[{"name":"A","birth":[]}]})", -1, 1, -1,
         "The server's reply has an unexpected format!"},
        {R"({"ret":42})", -1, 1, -1, "User does not exist!"},
        {R"({"ret":50})", -1, 1, -1, "The verification code was incorrect!"},
        {R"({"ret":43})", -1, 1, -1, "Modify failed with error code 43!"},
    };
    for (const Case& c : cases) {
        Fault("/base/patient", c.reply);
        // Starts with one entry, so anything appended shows up as extra rows.
        std::vector<cloud_patient_info> rows(1);
        int total = -1;
        QString error = QStringLiteral("untouched");
        EXPECT_EQ(CloudQueryPatients(nullptr, rows, total, 0, 30, error), c.result) << c.reply;
        EXPECT_EQ(rows.size(), c.rows) << c.reply;
        EXPECT_EQ(total, c.total) << c.reply;
        // On success the error text must stay as preset.
        EXPECT_EQ(error, c.result == 0 ? QStringLiteral("untouched") : QString::fromUtf8(c.error)) << c.reply;
    }
    // Dates and codes arrive as ANSI bytes, names as UTF-8.
    Fault("/base/patient",
          "{\"ret\":0,\"list_size\":1,\"patient_list\":[{\"name\":\"\xE5\xBC\xA0\",\"birth\":\"" +
              CStringToAnsi(QStringLiteral("二〇〇〇年")) + "\",\"backup_time\":\"" +
              CStringToAnsi(QStringLiteral("昨天")) + "\"}]}");
    std::vector<cloud_patient_info> rows;
    int total = 0;
    QString error;
    // The reply holds the name as raw bytes and the birth and backup time through CStringToAnsi.
    // The query must turn each back into the text the reply was built from.
    ASSERT_EQ(CloudQueryPatients(nullptr, rows, total, 0, 30, error), 0);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, QStringLiteral("张"));
    EXPECT_EQ(rows[0].birth, QStringLiteral("二〇〇〇年"));
    EXPECT_EQ(rows[0].backup_time, QStringLiteral("昨天"));
}

// All five patient and process requests share one table of codes. 42 and 50 have fixed messages
// and 43 falls to the numbered one. None of the failures adds a row or a process.
TEST_F(CloudPatient, EveryRequestKnowsTheSameRetCodes) {
    cloud_patient_record patient = Patient(QStringLiteral("P"));
    cloud_process_record process;
    process.ProcessName = QStringLiteral("Initial");
    std::vector<cloud_patient_info> rows;
    std::vector<cloud_process_record> processes;
    int total = 0;
    struct Case {
        const char* path;
        Request request;
    };
    const Case cases[] = {
        {"/base/patient", [&](QString& e) { return CloudQueryPatients(nullptr, rows, total, 0, 30, e); }},
        {"/base/patient", [&](QString& e) { return CloudUploadPatient(patient, e); }},
        {"/base/patients",
         [&](QString& e) { return CloudQueryPatientStatus({QStringLiteral("P")}, rows, total, e); }},
        {"/base/process",
         [&](QString& e) { return CloudQueryProcesses(QStringLiteral("P"), processes, total, e); }},
        {"/base/process", [&](QString& e) { return CloudUploadProcess(patient, process, e); }},
    };
    const std::pair<int, const char*> codes[] = {{42, "User does not exist!"},
                                                 {50, "The verification code was incorrect!"},
                                                 {43, "Modify failed with error code 43!"}};
    for (const Case& c : cases) {
        for (const auto& [ret, text] : codes) {
            // Each request's path gets just {"ret":N}.
            Fault(c.path, "{\"ret\":" + std::to_string(ret) + "}");
            QString error;
            EXPECT_EQ(c.request(error), -1) << c.path << " " << ret;
            EXPECT_EQ(error, QString::fromLatin1(text)) << c.path << " " << ret;
        }
    }
    // The failed queries appended nothing to either vector.
    EXPECT_TRUE(rows.empty());
    EXPECT_TRUE(processes.empty());
}

// A patient name is dropped with one message if it starts or ends with a blank (the ideographic
// space U+3000 included), runs past 127 bytes, or matches one of the data folder's own file names.
// "x y" shows that an inner blank is accepted. Progress names keep trailing blanks but are held to
// the same byte limit and reserved names. Each han character is three UTF-8 bytes.
TEST_F(CloudPatient, NamesTheFormWouldNotTakeOrARequestCannotCarryAreLeftOut) {
    // The form stores a patient name trimmed, and every request carries a name in at most 127
    // UTF-8 bytes; the data folder keeps names of its own.
    const QString han = QStringLiteral("张");
    struct Case {
        QString name;
        bool patient; // a patient name, or a progress name
        bool taken;
    } cases[] = {
        {QStringLiteral(" "), true, false},
        {QStringLiteral("x "), true, false},
        {QStringLiteral("\u3000Ann"), true, false},
        {QString(128, QLatin1Char('n')), true, false},
        {han.repeated(43), true, false}, // 129 bytes
        {QStringLiteral("patients.db-wal"), true, false},
        {QStringLiteral(".package-import-1"), true, false},
        {QStringLiteral("x y"), true, true},
        {QString(127, QLatin1Char('n')), true, true},
        {han.repeated(42), true, true}, // 126 bytes
        {QString(128, QLatin1Char('p')), false, false},
        {QStringLiteral("patients.db-journal"), false, false},
        {QStringLiteral(".cloud-download-2"), false, false},
        {QStringLiteral("Final "), false, true}, // the form keeps a progress name as typed
        {QString(127, QLatin1Char('p')), false, true},
    };
    for (const Case& c : cases) {
        // Pasted into the reply as it stands. None of the names holds a quote or backslash, so no
        // JSON escaping is needed.
        const std::string name = c.name.toUtf8().toStdString();
        Recorder().Clear();
        QString error;
        int total = 0;
        size_t rows = 0;
        if (c.patient) {
            // A one-row patient list whose only name is the case's.
            Fault("/base/patient",
                  R"({"ret":0,"list_size":1,"total_count":1,"patient_list":[{"name":")" + name + R"("}]})");
            std::vector<cloud_patient_info> found;
            ASSERT_EQ(CloudQueryPatients(nullptr, found, total, 0, 30, error), 0) << name;
            rows = found.size();
        } else {
            // A one-row process list. The patient asked for has nothing to do with the name
            // tested.
            Fault("/base/process",
                  R"({"ret":0,"list_size":1,"total_count":1,"process_list":[{"process_name":")" + name +
                      R"(","index":1}]})");
            std::vector<cloud_process_record> found;
            ASSERT_EQ(CloudQueryProcesses(QStringLiteral("Ann"), found, total, error), 0) << name;
            rows = found.size();
        }
        // A name that is taken gives one row and no message; a dropped name gives no row and
        // exactly one message.
        EXPECT_EQ(rows, c.taken ? 1u : 0u) << name;
        EXPECT_EQ(Recorder().Messages().size(), c.taken ? 0 : 1) << name;
    }
}

// Patient names, progress names and file names that couldn't serve as one file name in a folder
// are each skipped with their own message, while the rest of the list is kept. A progress that
// names no image or point file is kept.
TEST_F(CloudPatient, NamesThatCantBeFilesAreLeftOutWithAMessage) {
    Fault("/base/patient", R"({"ret":0,"list_size":3,"total_count":3,"patient_list":[)"
                           R"({"name":"Good"},{"name":"../evil"},{"name":"a/b"}]})");
    std::vector<cloud_patient_info> rows;
    int total = 0;
    QString error;
    ASSERT_EQ(CloudQueryPatients(nullptr, rows, total, 0, 30, error), 0);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, QStringLiteral("Good"));
    // One message for each of "../evil" and "a/b".
    EXPECT_EQ(Recorder().Messages().size(), 2);

    Recorder().Clear();
    Fault("/base/process",
          "{\"ret\":0,\"list_size\":5,\"total_count\":5,\"process_list\":["
          "{\"process_name\":\"Initial\",\"image_file\":\"a.jpg\",\"pt_file\":\"a.pt\",\"index\":1},"
          "{\"process_name\":\"..\",\"image_file\":\"b.jpg\"},"
          "{\"process_name\":\"Final\",\"image_file\":\"../../x.jpg\"},"
          "{\"process_name\":\"Retention\",\"pt_file\":\"a\\u0001.pt\"},"
          "{\"process_name\":\"Progress I\"}]}");
    std::vector<cloud_process_record> processes;
    // Of the five entries, the ".." progress, the climbing image name and the point file with a
    // control character are skipped.
    ASSERT_EQ(CloudQueryProcesses(QStringLiteral("Good"), processes, total, error), 0);
    ASSERT_EQ(processes.size(), 2u);
    EXPECT_EQ(processes[0].ProcessName, QStringLiteral("Initial"));
    EXPECT_EQ(processes[0].ImagePath, QStringLiteral("a.jpg"));
    EXPECT_EQ(processes[0].PtPath, QStringLiteral("a.pt"));
    EXPECT_EQ(processes[1].ProcessName, QStringLiteral("Progress I"));
    const QStringList messages = Recorder().Messages();
    // The first message, for "..", is not checked. messages[2] shows the control character written
    // as '?'.
    ASSERT_EQ(messages.size(), 3);
    EXPECT_EQ(
        messages[1],
        QStringLiteral("The name '../../x.jpg' received from the server is not valid and was skipped!"));
    EXPECT_EQ(messages[2],
              QStringLiteral("The name 'a?.pt' received from the server is not valid and was skipped!"));

    // Index and type must be numbers.
    Fault("/base/process", R"({"ret":0,"list_size":1,"process_list":[{"process_name":"I","index":"1"}]})");
    // An index sent as a string, even one holding a number, fails the whole query with the format
    // message.
    EXPECT_EQ(CloudQueryProcesses(QStringLiteral("Good"), processes, total, error), -1);
    EXPECT_EQ(error, QStringLiteral("The server's reply has an unexpected format!"));
    // A status sent as a string fails the status query in the same way.
    Fault("/base/patients", R"({"ret":0,"list_size":1,"patient_list":[{"name":"I","status":"1"}]})");
    EXPECT_EQ(CloudQueryPatientStatus({QStringLiteral("I")}, rows, total, error), -1);
    EXPECT_EQ(error, QStringLiteral("The server's reply has an unexpected format!"));
    // The failed process query left the two records from before in place.
    EXPECT_EQ(processes.size(), 2u);
}
