// File upload and download against the local test service.
#include "CloudServiceFixture.h"

#include "core/app/PlovitanApp.h"
#include "core/cloud/CloudAccount.h"
#include "core/cloud/CloudFile.h"
#include "core/cloud/CloudRequest.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <chrono>

namespace {

// Fills size bytes with (i × 131 + 7) mod 256, giving 7, 138, 13 and so on. Because 131 is odd,
// each run of 256 bytes holds every value once, so a dropped or shifted byte shows up as different
// data.
QByteArray Pattern(int size) {
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + 7) & 0xFF);
    return bytes;
}

} // namespace

using CloudFile = CCloudServiceTest;

TEST_F(CloudFile, UploadsAndDownloadsRoundTripEveryName) {
    SignIn();
    const QString folder = MakeTestFolder(QStringLiteral("files"));
    struct Case {
        QString patient;
        QString process;
        QString file;
        int size;
    };
    // The cases cover a plain name, names with CJK, spaces, a hyphen, a '|' and a literal "%20"
    // that must be escaped, and an empty file whose Content-Length must be 0.
    const Case cases[] = {
        {QStringLiteral("P"), QStringLiteral("Initial"), QStringLiteral("a.jpg"), 3000},
        {QStringLiteral("张 三-1"), QStringLiteral("Progress I"), QStringLiteral("a|b%20.pt"), 2048},
        {QStringLiteral("E"), QStringLiteral("Final"), QStringLiteral("empty.pt"), 0},
    };
    for (const Case& c : cases) {
        const QByteArray bytes = Pattern(c.size);
        // The same source and target are rewritten in each pass, which keeps the folder at two
        // files.
        const QString source = folder + QStringLiteral("/source");
        WriteFileBytes(source, bytes);
        // A progress record for the three names is stored before each upload.
        StoreProgressRecord(c.patient, c.process, c.file);
        ASSERT_EQ(CloudUploadFile(c.patient, c.process, c.file, source), 0) << c.file.toStdString();
        const Json::Value upload =
            LastRequest("/base/file/" + std::string(kUser) + "-" + c.patient.toStdString() + "|" +
                        c.process.toStdString() + "|" + c.file.toStdString());
        ASSERT_FALSE(upload.isNull()) << c.file.toStdString();
        EXPECT_EQ(upload["method"].asString(), "POST");
        EXPECT_EQ(HeaderOf(upload, "Content-Length"), std::to_string(c.size));
        EXPECT_EQ(HeaderOf(upload, "Content-Type"), "<none>");
        EXPECT_EQ(HeaderOf(upload, "User-Agent"), "Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 5.1)");
        EXPECT_EQ(ReadFileBytes(ServiceFolder() + QStringLiteral("/files/") + QString::fromLatin1(kUser) +
                                QLatin1Char('/') + c.patient + QLatin1Char('/') + c.process +
                                QLatin1Char('/') + c.file),
                  bytes);

        const QString target = folder + QStringLiteral("/target");
        // Prefilled so the check below proves the download replaced the content rather than merely
        // creating the file.
        WriteFileBytes(target, "old content");
        // A download reports success as 1, where an upload reports 0. The other tests expect 0 for
        // a refused download and -1 when there is no connection.
        ASSERT_EQ(CloudDownloadFile(c.patient, c.process, c.file, target), 1) << c.file.toStdString();
        EXPECT_EQ(ReadFileBytes(target), bytes);
        const Json::Value download = LastRequest("/" + std::string(kUser) + "-" + c.patient.toStdString() +
                                                 "/" + c.process.toStdString() + "|" + c.file.toStdString());
        ASSERT_FALSE(download.isNull());
        EXPECT_EQ(download["port"].asInt(), 8092);
        EXPECT_EQ(HeaderOf(download, "Pragma"), "no-cache");
        EXPECT_EQ(HeaderOf(download, "Cache-Control"), "no-cache");
    }
    // The separators stay literal; the names inside are encoded.
    const Json::Value encoded = LastRequest("/base/file/13800138000-张 三-1|Progress I|a|b%20.pt");
    EXPECT_EQ(QString::fromStdString(encoded["target"].asString()).toUpper(),
              QStringLiteral("/BASE/FILE/13800138000-%E5%BC%A0%20%E4%B8%89%2D1|PROGRESS%20I|A%7CB%2520.PT"));
    // Only source and target remain.
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size() == 2); // no temporary file left
}

// After a 50000-byte upload, each case either breaks the download in a different way or asks for a
// file the service doesn't have. Each case must return 0, keep the old target content, finish in
// under 5 s and leave no extra file.
TEST_F(CloudFile, AFailedDownloadLeavesTheOldFile) {
    SignIn();
    const QString folder = MakeTestFolder(QStringLiteral("failed"));
    const QString source = folder + QStringLiteral("/source");
    WriteFileBytes(source, Pattern(50000));
    StoreProgressRecord(QStringLiteral("P"), QStringLiteral("Initial"), QStringLiteral("a.jpg"));
    ASSERT_EQ(
        CloudUploadFile(QStringLiteral("P"), QStringLiteral("Initial"), QStringLiteral("a.jpg"), source), 0);
    const std::string path = "/13800138000-P/Initial|a.jpg";
    // The served body has the same 50000-byte length as the uploaded file.
    const std::string body(50000, 'n');
    struct Case {
        const char* what;
        std::string query;
        bool fault;
    };
    const Case cases[] = {
        {"not on the service", "", false},           {"error status", "status=500", true},
        {"cut short", "cut_at=20000", true},         {"stalls", "cut_at=20000&stall_ms=6000", true},
        {"answers too late", "delay_ms=6000", true}, {"drips one byte at a time", "drip_ms=100", true},
    };
    // A trickle never stalls: only the deadline, 1 s plus the size at 100 kB/s, ends it.
    CCloudTimeouts timeouts = CloudGetTimeouts();
    // Worked: for 50000 bytes the deadline is 1000 ms + 50000 / 100000 s = 1500 ms. The drip case
    // would need 50000 × 100 ms to finish, so only the deadline can end it.
    timeouts.transferDeadlineMs = 1000;
    timeouts.transferBytesPerSecond = 100000;
    CloudSetTimeouts(timeouts);
    for (const Case& c : cases) {
        // Faults are set on port 8092, the download port seen in the round-trip test.
        if (c.fault)
            Fault(path, body, c.query, 8092);
        const QString target = folder + QStringLiteral("/target.jpg");
        WriteFileBytes(target, "old content");
        const auto start = std::chrono::steady_clock::now();
        // The case without a fault asks for b.jpg, which was never uploaded.
        const QString file = c.fault ? QStringLiteral("a.jpg") : QStringLiteral("b.jpg");
        EXPECT_EQ(CloudDownloadFile(QStringLiteral("P"), QStringLiteral("Initial"), file, target), 0)
            << c.what;
        EXPECT_EQ(ReadFileBytes(target), QByteArray("old content")) << c.what;
        // Gave up long before the service would have answered: a stalled server never freezes us.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5000)) << c.what;
        // Only source and target remain, so no partial download is left behind.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2) << c.what;
    }
    // None of these failures is shown to the user.
    EXPECT_TRUE(Recorder().Messages().isEmpty());
}

// On a filled disk, both a small and a large download must return kCloudDownloadDiskFull, keep the
// old target, and leave only the filler and the target in the folder, with no message shown.
TEST_F(CloudFile, ADownloadOntoAFullDiskSaysSoAndLeavesTheOldFile) {
    CFullDisk disk("cloud-file-full-disk");
    ZEVRA_REQUIRE_FULL_DISK(disk);
    SignIn();
    const QString source = MakeTestFolder(QStringLiteral("full-source")) + QStringLiteral("/source");
    const QString target = disk.Folder() + QStringLiteral("/target.jpg");
    // Written before Fill, because afterwards the disk has no room for it.
    WriteFileBytes(target, "old content");
    disk.Fill();
    // A small file fails only when its buffer is flushed, a large one while its bytes arrive.
    for (const int size : {3000, 200000}) {
        WriteFileBytes(source, Pattern(size));
        // Each size is uploaded under the same name, so the download serves this pass's size.
        StoreProgressRecord(QStringLiteral("P"), QStringLiteral("Initial"), QStringLiteral("a.jpg"));
        ASSERT_EQ(
            CloudUploadFile(QStringLiteral("P"), QStringLiteral("Initial"), QStringLiteral("a.jpg"), source),
            0);
        EXPECT_EQ(CloudDownloadFile(QStringLiteral("P"), QStringLiteral("Initial"), QStringLiteral("a.jpg"),
                                    target),
                  kCloudDownloadDiskFull)
            << size;
        EXPECT_EQ(ReadFileBytes(target), QByteArray("old content")) << size;
        // The list must be exactly these two names, so a temporary file left by the download fails
        // here.
        EXPECT_EQ(QDir(disk.Folder()).entryList(QDir::Files | QDir::Hidden),
                  (QStringList{".filler", "target.jpg"}))
            << size;
    }
    EXPECT_TRUE(Recorder().Messages().isEmpty());
}

// A name that is "..", holds a '/' or climbs with "../" is refused with a message naming it, as is
// a local target in a folder that doesn't exist. Each refused download returns 0 and sends no
// request.
TEST_F(CloudFile, BadNamesAndPathsAreRefusedBeforeSending) {
    SignIn();
    const QString folder = MakeTestFolder(QStringLiteral("refused"));
    const QString target = folder + QStringLiteral("/target");
    // Counted after SignIn, so that SignIn's own requests are not taken for ones made here.
    const size_t before = Requests().size();
    struct Case {
        QString patient;
        QString process;
        QString file;
        QString local;
        QString message;
    };
    const Case cases[] = {
        {QStringLiteral("P"), QStringLiteral("Initial"), QStringLiteral("../../evil.jpg"), target,
         QStringLiteral("The name '../../evil.jpg' is not valid, nothing was downloaded!")},
        {QStringLiteral(".."), QStringLiteral("Initial"), QStringLiteral("a.jpg"), target,
         QStringLiteral("The name '..' is not valid, nothing was downloaded!")},
        {QStringLiteral("P"), QStringLiteral("a/b"), QStringLiteral("a.jpg"), target,
         QStringLiteral("The name 'a/b' is not valid, nothing was downloaded!")},
        {QStringLiteral("P"), QStringLiteral("Initial"), QStringLiteral("a.jpg"),
         folder + QStringLiteral("/no/such/a.jpg"),
         QStringLiteral("Failed to open local file 2: ") + folder + QStringLiteral("/no/such/a.jpg")},
    };
    for (const Case& c : cases) {
        Recorder().Clear();
        EXPECT_EQ(CloudDownloadFile(c.patient, c.process, c.file, c.local), 0);
        EXPECT_EQ(Recorder().Messages(), QStringList{c.message});
    }
    EXPECT_EQ(Requests().size(), before);
    // The "../../evil.jpg" name wrote nothing outside the folder.
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/../../evil.jpg")));

    // A local file that can't be read is named, with no error number, and the service is never
    // asked; given a place for it, the caller is told rather than the user.
    const QString missing = folder + QStringLiteral("/missing");
    Recorder().Clear();
    EXPECT_EQ(CloudUploadFile(QStringLiteral("P"), QStringLiteral("I"), QStringLiteral("a.jpg"), missing),
              -1);
    // When shown to the user, the message starts with a capital letter.
    EXPECT_EQ(Recorder().Messages(), QStringList{QStringLiteral("The local file '") + missing +
                                                 QStringLiteral("' could not be read.")});
    Recorder().Clear();
    QString localError;
    // With localError given, the same text goes there in lower case and no message is shown.
    EXPECT_EQ(CloudUploadFile(QStringLiteral("P"), QStringLiteral("I"), QStringLiteral("a.jpg"), missing,
                              &localError),
              -1);
    EXPECT_TRUE(Recorder().Messages().isEmpty());
    EXPECT_EQ(localError,
              QStringLiteral("the local file '") + missing + QStringLiteral("' could not be read."));
    // Neither upload reached the service.
    EXPECT_EQ(Requests().size(), before);
}

// An upload counts only if the service answers with success. A 500 or a reply 6 s late gives -1,
// and a 200 gives 0.
TEST_F(CloudFile, UploadCountsOnlyWithTheServicesSuccess) {
    SignIn();
    const QString folder = MakeTestFolder(QStringLiteral("upload"));
    const QString source = folder + QStringLiteral("/source");
    WriteFileBytes(source, Pattern(5000));
    const std::string path = "/base/file/13800138000-P|Initial|a.jpg";
    struct Case {
        const char* what;
        std::string query;
        int result;
    };
    const Case cases[] = {
        {"refused", "status=500", -1},
        {"answers too late", "delay_ms=6000", -1},
        {"stored", "status=200", 0},
    };
    for (const Case& c : cases) {
        // The status or delay is set on the upload path itself, with an empty reply body.
        Fault(path, "", c.query);
        EXPECT_EQ(
            CloudUploadFile(QStringLiteral("P"), QStringLiteral("Initial"), QStringLiteral("a.jpg"), source),
            c.result)
            << c.what;
    }
    // An unknown account is refused by the service itself.
    theApp.m_loginInfo.user_name = QStringLiteral("13000000000");
    EXPECT_EQ(
        CloudUploadFile(QStringLiteral("P"), QStringLiteral("Initial"), QStringLiteral("a.jpg"), source), -1);
}

TEST_F(CloudFile, NoConnectionIsShownAndGivesMinusOne) {
    const QString folder = MakeTestFolder(QStringLiteral("offline"));
    const QString source = folder + QStringLiteral("/source");
    WriteFileBytes(source, "bytes");
    CloudSetServerAddress(QStringLiteral("127.0.0.2"));
    EXPECT_EQ(CloudUploadFile(QStringLiteral("P"), QStringLiteral("I"), QStringLiteral("a.jpg"), source), -1);
    // The download targets the source file itself.
    EXPECT_EQ(CloudDownloadFile(QStringLiteral("P"), QStringLiteral("I"), QStringLiteral("a.jpg"), source),
              -1);
    // A download that never connected left the file it was pointed at unchanged.
    EXPECT_EQ(ReadFileBytes(source), QByteArray("bytes"));
    EXPECT_EQ(Recorder().Messages(), (QStringList{QStringLiteral("Connect internet failed!"),
                                                  QStringLiteral("Connect internet failed!")}));
}
