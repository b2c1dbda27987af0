// Where the save of an image view writes its two files: the rendered image and the point file,
// both in the progress folder, named after the progress image, the save name and the shot date.
#pragma once

#include <QDate>
#include <QString>

struct patient_save_paths {
    QString imageSavePath; // empty without a progress image
    QString pointSavePath;
};

// folder + "/" + image title + "_" + save name (when not empty) + "_" + "yyyy_MM_dd" (when the
// date is valid) + "." + the image's extension, and the same with ".pt". Without an image the
// point file is named by the save name and date alone ("points" when both are empty).
patient_save_paths BuildPatientSavePaths(const QString& folder, const QString& imagePath,
                                         const QString& saveName, const QDate& shotDate);

// The save name becomes part of both file names, inside the progress folder: false, after a
// message naming the characters it may not hold ("/", "\" and control characters), when it
// holds one.
bool CheckSaveName(const QString& saveName);
