// One progress (treatment stage) of a patient: its row values, the names of its image and point
// files, the rules that turn it into folder and file paths under the user data folder, and the
// tracings loaded for it.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <list>

class AnchorPoint;
class CToothObj;
class CurvedObjectInfo;
class IPointFileView;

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

    // Reads a point file into the tracing of `tracings` (a new one when the list is empty) and, with
    // a view, restores the view state the file keeps. 1 when read (or when an unopenable file is
    // passed over), 0 when nothing was read; a damaged file is reported and changes nothing.
    // Without a view the tracing is also kept in LoadedTracing.
    int LoadPointFile(std::list<CurvedObjectInfo*>& tracings, const QString& path, IPointFileView* view);
    // One point record or tooth record of that version from `size` bytes: the bytes it takes, or 0
    // when the point, tooth or bytes are missing or fewer than the record's size.
    static size_t ReadPointRecord(int version, AnchorPoint* point, const uint8_t* bytes, size_t size);
    static size_t ReadToothRecord(int version, CToothObj* tooth, const uint8_t* bytes, size_t size);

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
    // Tracings loaded for the progress outside a view. Not owned: whoever loaded them frees them,
    // and a copy of the record points to the same tracings.
    CurvedObjectInfo* LoadedTracing = nullptr;
    std::list<CurvedObjectInfo*> Tracings;
};

// Progresses are ordered by ascending ProcessIndex, the order in which they were created.
bool CompareProcessIndex(const CPatientProcess& a, const CPatientProcess& b);
