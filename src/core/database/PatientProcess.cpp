// Path rules of a progress. Plain concatenation: nothing is normalised or looked up on disk.
#include "core/database/PatientProcess.h"

#include "core/base/AppPaths.h"

// Joined without a separator, unlike the "/" used in the methods below, so whatever ends the data
// folder text is all that divides it from PatientName.
QString CPatientProcess::GetPatientDir() const {
    return GetUserDataFolder() + PatientName;
}

QString CPatientProcess::GetProcessDir() const {
    return GetPatientDir() + QLatin1Char('/') + ProcessName;
}

QString CPatientProcess::GetImageFilePath() const {
    return ImagePath.isEmpty() ? QString() : GetProcessDir() + QLatin1Char('/') + ImagePath;
}

QString CPatientProcess::GetPointFilePath() const {
    return PtPath.isEmpty() ? QString() : GetProcessDir() + QLatin1Char('/') + PtPath;
}

// With ProcessName "T1", ProcessIndex 2 and ImagePath "a.b.jpg" this gives folder + "T1_2_a.b/";
// an ImagePath without a dot leaves the stem empty, giving folder + "T1_2_/".
QString CPatientProcess::AppendStageFolder(const QString& folder) const {
    const qsizetype dot = ImagePath.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot < 0 ? QString() : ImagePath.left(dot);
    return folder + ProcessName + QLatin1Char('_') + QString::number(ProcessIndex) + QLatin1Char('_') + stem +
           QLatin1Char('/');
}

// A strict less-than on ProcessIndex, so it fits as the comparator of a standard sort.
bool CompareProcessIndex(const CPatientProcess& a, const CPatientProcess& b) {
    return a.ProcessIndex < b.ProcessIndex;
}
