// File upload and download of the cloud client. The names in the paths are percent-encoded so
// that the service splits the path at its separators and decodes each name back.
#include "core/cloud/CloudFile.h"

#include "core/base/Lang.h"
#include "core/cloud/CloudHttp.h"
#include "core/cloud/CloudNames.h"
#include "core/cloud/CloudRequest.h"
#include "core/cloud/CloudSession.h"
#include "core/platform/FileHelpers.h"
#include "core/platform/Format.h"
#include "core/platform/Messages.h"

#include <QFile>
#include <QSaveFile>

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <chrono>

namespace {

// Agent text Prepare sets on every file transfer.
constexpr const char* kAgent = "Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 5.1)";
// Each upload callback reads at most 1024 bytes, however much room it is offered.
constexpr size_t kUploadBlock = 1024;
// Block size given to the download through SetBlockSize.
constexpr long kDownloadBlock = 10240;

void ShowConnectFailed() {
    LangMessageBox(QString::fromUtf8("连接网络失败！"), QStringLiteral("Connect internet failed!"));
}

// The error code and then the local path, after the fixed text.
void ShowLocalFileFailed(int code, const QString& localPath) {
    ShowMessage(FormatText(QStringLiteral("Failed to open local file %lu: "), {Arg(code)}) + localPath);
}

// No connection at all: the host could not be reached or named.
// The write failed for want of room on the local disk, not for a short or broken transfer.
bool NoRoom(const QFileDevice& file, int error) {
    // ResourceError is Qt's own sign of a full device; ENOSPC and EDQUOT catch a full disk or
    // quota from errno, which callers clear just before the write so that an older value cannot
    // count.
    return file.error() == QFileDevice::ResourceError || error == ENOSPC || error == EDQUOT;
}

bool NoConnection(const CCloudHttp& http, CURLcode result) {
    // Counts only when the handle never connected and the code is one of these four, so a time-out
    // after the connection was made is an ordinary failure, not "Connect internet failed!".
    return result != CURLE_OK && !http.Connected() &&
           (result == CURLE_COULDNT_CONNECT || result == CURLE_COULDNT_RESOLVE_HOST ||
            result == CURLE_OPERATION_TIMEDOUT || result == CURLE_URL_MALFORMAT);
}

// Ten minutes (600000 ms) by default; atomic because it may be set on one thread while another
// prepares a transfer; each Prepare reads it once, so a change reaches later transfers only.
std::atomic<int> g_transferDeadlineMs{10 * 60 * 1000};
// Innermost watch of this thread; each thread has its own chain.
thread_local CCloudTransferWatch* t_watch = nullptr;

// Shows the connection message and fails when the handle is not open or the server cannot be set.
bool Prepare(CCloudHttp& http, int port) {
    if (!http.IsOpen() || !http.SetServer(CloudGetServerHost(), port)) {
        ShowConnectFailed();
        return false;
    }
    const CCloudTimeouts timeouts = CloudGetTimeouts();
    http.SetAgent(kAgent);
    http.SetTimeouts(timeouts.transferConnectMs, timeouts.transferStallMs);
    http.SetDeadline(timeouts.transferDeadlineMs, timeouts.transferBytesPerSecond);
    // Fixed once per transfer; it applies alongside the deadline from CloudGetTimeouts passed to
    // SetDeadline.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(g_transferDeadlineMs.load());
    // Captures the thread's watch now, so a watch made after Prepare is not asked by this
    // transfer; answering false stops it.
    http.SetWatch([deadline, watch = t_watch] {
        if (std::chrono::steady_clock::now() > deadline) {
            CloudTrace("File transfer passed its deadline\n");
            return false;
        }
        return !watch || !watch->Stopped();
    });
    return true;
}

std::string UserPart() {
    return CloudPercentEncode(CloudSignedInAccount().user_name);
}

} // namespace

void CloudSetTransferDeadline(int ms) {
    g_transferDeadlineMs = ms;
}

int CloudGetTransferDeadline() {
    return g_transferDeadlineMs;
}

CCloudTransferWatch::CCloudTransferWatch(std::function<bool()> goOn)
    : m_goOn(std::move(goOn)), m_outer(t_watch) {
    t_watch = this;
}

CCloudTransferWatch::~CCloudTransferWatch() {
    t_watch = m_outer;
}

bool CCloudTransferWatch::Stopped() {
    // Once stopped, `goOn` is not asked again; a watch without `goOn` never stops.
    if (!m_stopped && m_goOn && !m_goOn())
        m_stopped = true;
    return m_stopped;
}

CCloudTransferWatch* CCloudTransferWatch::Current() {
    return t_watch;
}

QString CloudLocalFileUnreadableText(const QString& localPath, bool afterColon) {
    return LangFormatStr(QString::fromUtf8("无法读取本地文件“%s”。"),
                         afterColon ? QStringLiteral("the local file '%s' could not be read.")
                                    : QStringLiteral("The local file '%s' could not be read."),
                         localPath);
}

int CloudUploadFile(QString patientName, QString processName, QString fileName, QString localPath,
                    QString* localError) {
    // What went wrong with the local file is its own failure: the service was never asked about it.
    const auto unreadable = [&] {
        // Says the failure in `localError` when given, else in a message box, and returns -1 so
        // callers can return its result.
        if (localError)
            *localError = CloudLocalFileUnreadableText(localPath, true);
        else
            ShowMessage(CloudLocalFileUnreadableText(localPath, false));
        return -1;
    };
    CCloudHttp http;
    if (!Prepare(http, kCloudRequestPort))
        return -1;
    // Gives "base/file/ann-p1|x|a.jpg" for user "ann", patient "p1", process "x", file "a.jpg".
    const std::string path = "base/file/" + UserPart() + "-" + CloudPercentEncode(patientName) + "|" +
                             CloudPercentEncode(processName) + "|" + CloudPercentEncode(fileName);
    if (!http.SetPath(path) || !http.SetHeaders({"Content-Type:", "Expect:"})) {
        CloudTrace("Failed to open request handle: %lu\n", 0UL);
        return -1;
    }
    // Never a blocking open: a pipe put in the file's place would hold the upload for ever.
    QFile file;
    // Opened after the request is set up but before Perform, so a file that can't be read fails
    // without contacting the service.
    if (!OpenRegularFileToRead(localPath, file))
        return unreadable();
    const qint64 size = file.size();
    CloudTrace("File size is %lld\n", static_cast<long long>(size));

    long long written = 0;
    bool readFailed = false;
    // Returning -1 aborts the transfer and marks readFailed; at the end of the file read gives 0,
    // which ends the body.
    http.SetUpload(size, [&](char* buffer, size_t room) -> long {
        const qint64 got = file.read(buffer, static_cast<qint64>(std::min(room, kUploadBlock)));
        if (got < 0) {
            CloudTrace("\nReadFile failed on buffer %lu.", static_cast<unsigned long>(errno));
            readFailed = true;
            return -1;
        }
        written += got;
        return static_cast<long>(got);
    });
    http.SetReceiver([](const char*, size_t) { return true; }); // the answer's body is not used
    const CURLcode result = http.Perform();
    file.close();
    CloudTrace("Actual written bytes: %lld\n", written);

    // Order of checks: no connection, then a failed local read (so an abort caused by it is
    // reported as the file, not as the network), then other transfer errors, then the status.
    if (NoConnection(http, result)) {
        ShowConnectFailed();
        return -1;
    }
    if (readFailed)
        return unreadable();
    if (result != CURLE_OK) {
        CloudTrace(http.ResponseStarted() ? "Error on HttpEndRequest %lu \n"
                                          : "\nInternetWriteFile failed %lu",
                   static_cast<unsigned long>(result));
        return -1;
    }
    // Only the service's success answer means the file is stored there.
    const long status = http.Status();
    // Any 2xx counts, 201 as well as 200; a 404 returns -1 with only a trace.
    if (status < 200 || status > 299) {
        CloudTrace("Error on HttpEndRequest %lu \n", static_cast<unsigned long>(status));
        return -1;
    }
    return 0;
}

int CloudDownloadFile(QString patientName, QString processName, QString fileName, QString localPath) {
    for (const QString* name : {&patientName, &processName, &fileName}) {
        // Checked before any network work; an invalid name returns 0 with a message, not -1.
        if (!CloudIsSafeName(*name)) {
            const QByteArray utf8 = name->toUtf8();
            LangMessageBoxStr(QString::fromUtf8("名称“%s”无效，无法下载！"),
                              QStringLiteral("The name '%s' is not valid, nothing was downloaded!"),
                              CloudPrintableName(std::string(utf8.constData(), utf8.size())));
            return 0;
        }
    }
    CCloudHttp http;
    if (!Prepare(http, kCloudFilePort))
        return -1;
    // Unlike the upload path: no "base/file/" prefix, a "/" after the patient, and the file port.
    const std::string path = UserPart() + "-" + CloudPercentEncode(patientName) + "/" +
                             CloudPercentEncode(processName) + "|" + CloudPercentEncode(fileName);
    if (!http.SetPath(path)) {
        CloudTrace("Failed to open request handle: %lu\n", 0UL);
        return 0;
    }
    if (!http.SetHeaders({"Accept: */*", "Pragma: no-cache", "Cache-Control: no-cache"}))
        return 0;

    // The body goes to a temporary file that replaces the local file only when it is complete.
    QSaveFile file(localPath);
    // With the fallback off, QSaveFile fails rather than writing straight into the target when it
    // cannot make its temporary file, so the old file is never half overwritten.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        ShowLocalFileFailed(errno, localPath);
        return 0;
    }
    // Patient data: the user's alone as it lands, whatever the umask or the file it replaces.
    if (::fchmod(file.handle(), S_IRUSR | S_IWUSR) != 0) {
        const int error = errno;
        file.cancelWriting();
        ShowLocalFileFailed(error, localPath);
        return 0;
    }
    http.SetBlockSize(kDownloadBlock);
    bool statusBad = false;
    bool writeFailed = false;
    bool diskFull = false;
    http.SetReceiver([&](const char* data, size_t count) {
        // Checked at each block, so a body under any status other than 200 is never written.
        if (http.Status() != 200) {
            statusBad = true;
            return false;
        }
        // Cleared so that NoRoom sees only this write's errno.
        errno = 0;
        if (file.write(data, static_cast<qint64>(count)) != static_cast<qint64>(count)) {
            writeFailed = true;
            diskFull = NoRoom(file, errno);
            return false;
        }
        return true;
    });
    const CURLcode result = http.Perform();
    if (NoConnection(http, result)) {
        // Every failure path cancels, which drops the temporary file and leaves the old local file
        // in place.
        file.cancelWriting();
        ShowConnectFailed();
        return -1;
    }
    // Traced only when the transfer failed by itself, not when the receiver stopped it.
    if (result != CURLE_OK && !statusBad && !writeFailed)
        CloudTrace(http.ResponseStarted() ? "Error on HttpEndRequest %lu \n"
                                          : "Error on HttpSendRequestEx %lu\n",
                   static_cast<unsigned long>(result));
    // The status is tested again because an empty body never calls the receiver; a 200 with an
    // empty body passes and commits an empty file.
    if (result != CURLE_OK || statusBad || writeFailed || http.Status() != 200) {
        file.cancelWriting();
        return diskFull ? kCloudDownloadDiskFull : 0;
    }
    // The last block is still in the file's buffer: a full disk may only show here.
    errno = 0;
    if (!file.flush()) {
        diskFull = NoRoom(file, errno);
        CommitSaveFile(file);
        return diskFull ? kCloudDownloadDiskFull : 0;
    }
    // 1 only when the commit replaces the local file.
    return CommitSaveFile(file) ? 1 : 0;
}
