// Raw file transfers of a progress's image and point files between the data folder and the
// cloud service: upload on the request port, download from the file port.
#pragma once

#include <QString>

// Sends the local file: 0 when the whole file was sent and the service answered with success,
// -1 on any failure ("Connect internet failed!" and a local file that can't be read are shown).
int CloudUploadFile(QString patientName, QString processName, QString fileName, QString localPath);

// Fetches the stored file into the local path: 1 when the whole body arrived with status 200 and
// replaced the local file, 0 on a failure after the connection could be tried (the old local file
// stays as it was), -1 when no connection could be made. Names that can't be a file or folder
// name are refused with a message before anything is sent.
int CloudDownloadFile(QString patientName, QString processName, QString fileName, QString localPath);
