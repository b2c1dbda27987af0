// Raw file transfers of a progress's image and point files between the data folder and the
// cloud service: upload on the request port, download from the file port.
#pragma once

#include <QString>

#include <functional>

// Sends the local file: 0 when the whole file was sent and the service answered with success,
// -1 on any failure ("Connect internet failed!" and a local file that can't be read are shown).
// Given `localError`, a local file that can't be read (no regular file, or a read that fails) is
// said there rather than shown.
int CloudUploadFile(QString patientName, QString processName, QString fileName, QString localPath,
                    QString* localError = nullptr);
// "The local file '%s' could not be read.", after a colon in lower case.
QString CloudLocalFileUnreadableText(const QString& localPath, bool afterColon);

// Fetches the stored file into the local path: 1 when the whole body arrived with status 200 and
// replaced the local file, 0 on a failure after the connection could be tried (the old local file
// stays as it was), -1 when no connection could be made, kCloudDownloadDiskFull when the local
// disk had no room for it. Names that can't be a file or folder name are refused with a message
// before anything is sent. The file written is the user's alone (0600).
constexpr int kCloudDownloadDiskFull = -2;
int CloudDownloadFile(QString patientName, QString processName, QString fileName, QString localPath);

// The longest a single file transfer may take as a whole, however slowly its bytes keep coming
// (the stall time-out alone would let a trickling service hold the program). Milliseconds.
void CloudSetTransferDeadline(int ms);
int CloudGetTransferDeadline();

// While it lives, every file transfer of this thread asks `goOn` about once a second and stops
// (failing) when it answers false; from then on Stopped() stays true, so that the caller's loops
// end too. Used for the cancel button of a progress window.
class CCloudTransferWatch {
public:
    explicit CCloudTransferWatch(std::function<bool()> goOn);
    ~CCloudTransferWatch();
    CCloudTransferWatch(const CCloudTransferWatch&) = delete;
    CCloudTransferWatch& operator=(const CCloudTransferWatch&) = delete;
    // True once `goOn` has said no (asked again here).
    bool Stopped();
    // The watch of this thread, null when none.
    static CCloudTransferWatch* Current();

private:
    std::function<bool()> m_goOn;
    CCloudTransferWatch* m_outer = nullptr;
    bool m_stopped = false;
};
