// The target paths of the image save dialog.
#include "core/patient/PatientSavePaths.h"

#include "core/base/Lang.h"
#include "core/platform/FileHelpers.h"

#include <algorithm>

patient_save_paths BuildPatientSavePaths(const QString& folder, const QString& imagePath,
                                         const QString& saveName, const QDate& shotDate) {
    // Each optional part carries its own leading underscore, so a missing name or date leaves no
    // doubled or trailing "_".
    const QString namePart = saveName.isEmpty() ? QString() : QLatin1Char('_') + saveName;
    const QString datePart =
        shotDate.isValid() ? QLatin1Char('_') + shotDate.toString(QStringLiteral("yyyy_MM_dd")) : QString();
    patient_save_paths paths;
    if (imagePath.isEmpty()) {
        // Without an image no title comes before the parts, so mid(1) drops the first part's
        // underscore: save name "front" with an invalid date gives "front.pt".
        QString name = (namePart + datePart).mid(1);
        if (name.isEmpty())
            name = QStringLiteral("points");
        paths.pointSavePath = folder + QLatin1Char('/') + name + QStringLiteral(".pt");
        return paths;
    }
    QString extension;
    const QString title = SplitFileTitle(imagePath, extension);
    const QString stem = folder + QLatin1Char('/') + title + namePart + datePart;
    // An image without an extension gets no trailing dot. The point file always takes ".pt" on the
    // same stem: title "ceph" with save name "a" gives ".../ceph_a.<ext>" and ".../ceph_a.pt".
    paths.imageSavePath = extension.isEmpty() ? stem : stem + QLatin1Char('.') + extension;
    paths.pointSavePath = stem + QStringLiteral(".pt");
    return paths;
}

bool CheckSaveName(const QString& saveName) {
    // "\" is the path separator of the packages' entry names, so it stays out of file names too.
    const bool refused = std::any_of(saveName.begin(), saveName.end(), [](QChar c) {
        // Codes below 0x20 and 0x7F (DEL) are the control characters refused here.
        return c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7F;
    });
    if (refused)
        LangMessageBoxStr(QString::fromUtf8("保存名称'%s'不能包含'/'、'\\'或控制字符！"),
                          QStringLiteral("The save name '%s' can't contain '/', '\\' or control characters!"),
                          saveName);
    return !refused;
}
