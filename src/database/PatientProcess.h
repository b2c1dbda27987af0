// One progress (treatment stage) of a patient: its row values, the names of its image and point
// files, and the rules that turn it into folder and file paths under the user data folder.
#pragma once

#include <QString>

#include <cstdint>

class CPatientProcess {
public:
    // Data folder + the owner patient's folder name.
    QString GetPatientDir() const;
    // Patient folder + "/" + ProcessName.
    QString GetProcessDir() const;
    // Progress folder + "/" + the file name; empty when the file name is empty.
    QString GetImageFilePath() const;
    QString GetPointFilePath() const;
    // folder + ProcessName + "_" + ProcessIndex + "_" + ImagePath up to its last "." + "/".
    QString AppendStageFolder(const QString& folder) const;

    void SetModified() { Modified = true; }
    void ClearModified() { Modified = false; }
    bool IsModified() const { return Modified; }

    int64_t PatientID = 0;
    int ProcessType = 0; // 0 for every progress the program creates; kept as stored
    int ProcessIndex = 0;
    QString ProcessName;
    QString ImagePath; // file name inside the progress folder
    QString PtPath;    // file name inside the progress folder
    QString DoctorName;
    QString PatientName;    // the owner patient's folder name; not stored
    QString SuperimposeDir; // set once the superimposition folder exists; not stored
    bool Modified = false;  // tracing edited since its superimposition data were refreshed
};

// Progresses are ordered by ascending ProcessIndex, the order in which they were created.
bool CompareProcessIndex(const CPatientProcess& a, const CPatientProcess& b);
