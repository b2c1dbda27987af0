// One progress (treatment stage) of a patient: its row values, the names of its image and point
// files, the rules that turn it into folder and file paths under the user data folder, and the
// tracings loaded for it.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <list>

class AnchorPoint;
class CCephEngine;
class CToothObj;
class CurvedObjectInfo;
class IPointFileView;
struct ceph_method_def;
struct digital_draw_setting;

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
    // --- Method availability and result tables (the engine's catalogues and norm rows) ---------
    // 1 when every landmark the method's measurements require is in the tracing (in its own mode),
    // else 0; a null tracing or an unknown method gives 0.
    static int IsMethodAvailable(CCephEngine& engine, CurvedObjectInfo* tracing, const QString& methodName);
    // Appends to the tracing's results one entry for the method: one table per distinct norm
    // sample, each with the sample's norm rows of the method's measurements (rows of "Default"
    // where the sample has none).
    static void CollectMethodResults(CCephEngine& engine, CurvedObjectInfo* tracing,
                                     const ceph_method_def* method);
    // Rebuilds and computes the results of every available method on every tracing. With a
    // digitizing record, its method must be available on its tracing: else a message, -1 and
    // no tracing changed.
    static int PrepareMethodResults(CCephEngine& engine, const std::list<CurvedObjectInfo*>& tracings,
                                    const digital_draw_setting* setting);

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
