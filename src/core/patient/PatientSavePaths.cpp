// The target paths of the image save dialog.
#include "core/patient/PatientSavePaths.h"

#include "core/platform/FileHelpers.h"

patient_save_paths BuildPatientSavePaths(const QString& folder, const QString& imagePath,
                                         const QString& saveName, const QDate& shotDate) {
    const QString namePart = saveName.isEmpty() ? QString() : QLatin1Char('_') + saveName;
    const QString datePart =
        shotDate.isValid() ? QLatin1Char('_') + shotDate.toString(QStringLiteral("yyyy_MM_dd")) : QString();
    patient_save_paths paths;
    if (imagePath.isEmpty()) {
        QString name = (namePart + datePart).mid(1);
        if (name.isEmpty())
            name = QStringLiteral("points");
        paths.pointSavePath = folder + QLatin1Char('/') + name + QStringLiteral(".pt");
        return paths;
    }
    QString extension;
    const QString title = SplitFileTitle(imagePath, extension);
    const QString stem = folder + QLatin1Char('/') + title + namePart + datePart;
    paths.imageSavePath = extension.isEmpty() ? stem : stem + QLatin1Char('.') + extension;
    paths.pointSavePath = stem + QStringLiteral(".pt");
    return paths;
}
