// Saving an image view: files, rows and flags.
#include "core/patient/ImageViewSave.h"

#include "core/base/Lang.h"
#include "core/database/Patient.h"
#include "core/database/PatientDB.h"
#include "core/patient/PatientTree.h"
#include "core/platform/FileHelpers.h"
#include "core/view/IPlovitanView.h"

#include <QDateTime>
#include <QFileInfo>

int StoreProgressRows(CPatient& patient, const CPatientProcess& progress) {
    CPatientDB db;
    if (db.OpenPatientDB(patient.DbPath) != 0)
        return -1;
    db.UpdateProcess(&progress);
    patient.LastTime = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const int updated = db.UpdatePatient(&patient);
    db.ClosePatientDB();
    return updated == 1 ? 1 : -1;
}

bool StoreProgressRow(const QString& dbPath, const CPatientProcess& progress) {
    CPatientDB db;
    if (db.OpenPatientDB(dbPath) != 0)
        return false;
    const bool stored = db.UpdateProcess(&progress) == 1;
    db.ClosePatientDB();
    return stored;
}

int StoreImageView(CPatient& patient, CPatientProcess& progress, IPlovitanView& view,
                   const image_view_save_target& target) {
    // The names come from a text field: a "../" in them must not write outside the patient.
    for (const QString& path : {target.imageSavePath, target.pointSavePath}) {
        if (!path.isEmpty() && !IsInsidePatientFolder(patient, path)) {
            LangMessageBoxStr(QStringLiteral("保存路径 '%s' 无效！"),
                              QStringLiteral("Save path '%s' is invalid!"), path);
            return -1;
        }
    }
    if (target.pointSavePath.isEmpty())
        return -1;
    // Each write replaces its file only once complete; a failure has been shown and stops the
    // save, so rows never name a file that was not written.
    if (!progress.ImagePath.isEmpty() && !target.imageSavePath.isEmpty() &&
        !view.SaveRenderedImage(target.imageSavePath, QStringLiteral("image/jpeg")))
        return -1;
    if (!view.SavePointFile(target.pointSavePath, target.shotTime))
        return -1;

    progress.PtPath = QFileInfo(target.pointSavePath).fileName();
    const int result = StoreProgressRows(patient, progress);

    const QString superimposition = patient.GetSuperimposeDir();
    if (progress.IsModified() && QFileInfo(superimposition).isDir())
        DeleteFolder(progress.AppendStageFolder(superimposition), superimposition);
    view.SetModified(false);
    progress.ClearModified();
    return result;
}
