// The content of the patient pane's tree, apart from its widget.
#include "core/patient/PatientTree.h"

#include "core/base/AppPaths.h"
#include "core/platform/FileHelpers.h"

#include <QFileInfo>

bool IsInsidePatientFolder(const CPatient& patient, const QString& path) {
    const QString patientDir = patient.GetPatientDir();
    // Both checks are needed: the patient folder must itself lie below the user data folder, and
    // the path must lie below the patient folder. IsStrictlyInside cleans both sides first, so a
    // name such as "../other" lands outside and is refused.
    return IsStrictlyInside(patientDir, GetUserDataFolder()) && IsStrictlyInside(path, patientDir);
}

CPatientProcess* FindProgressRecord(CPatient& patient, int processIndex) {
    // A linear scan where the first match wins, so records that share a ProcessIndex resolve to
    // the earliest one. The pointer goes into patient.Processes and stays valid only while that
    // vector is not resized.
    for (CPatientProcess& process : patient.Processes)
        if (process.ProcessIndex == processIndex)
            return &process;
    return nullptr;
}

patient_tree BuildPatientTree(const CPatient& patient) {
    patient_tree tree;
    tree.patientName = patient.PatientName;
    const QString patientDir = patient.GetPatientDir();
    // When the folder lies outside the data root or cannot be made, folderReady stays false and no
    // progress nodes are added. CreateFolder shows its own message on failure.
    if (!IsStrictlyInside(patientDir, GetUserDataFolder()) || !CreateFolder(patientDir))
        return tree;
    tree.folderReady = true;
    for (const CPatientProcess& process : patient.Processes) {
        const QString processDir = patientDir + QLatin1Char('/') + process.ProcessName;
        if (!IsInsidePatientFolder(patient, processDir) || !QFileInfo(processDir).isDir())
            continue;
        // Records with the same progress name share one node. For example, two "Stage1" records
        // with images a.png and b.png give one node holding two images.
        auto node =
            std::find_if(tree.progresses.begin(), tree.progresses.end(),
                         [&](const patient_tree_progress& p) { return p.name == process.ProcessName; });
        if (node == tree.progresses.end()) {
            tree.progresses.push_back(patient_tree_progress{process.ProcessName, {}});
            // The iterator is taken again from end() because push_back may have moved the
            // elements.
            node = tree.progresses.end() - 1;
        }
        const QString image =
            process.ImagePath.isEmpty() ? QString() : processDir + QLatin1Char('/') + process.ImagePath;
        if (!image.isEmpty() && IsInsidePatientFolder(patient, image) && QFileInfo(image).isFile())
            node->images.push_back(patient_tree_image{process.ImagePath, process.ProcessIndex});
    }
    return tree;
}
