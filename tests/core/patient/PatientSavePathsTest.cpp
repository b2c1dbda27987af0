#include "core/patient/PatientSavePaths.h"

#include "core/database/DatabaseTestSupport.h"

#include <gtest/gtest.h>

TEST(PatientSavePaths, NameAndDatePartsJoinTheImageTitle) {
    struct Case {
        const char* folder;
        const char* image;
        const char* name;
        QDate date;
        const char* imageSave;
        const char* pointSave;
    } cases[] = {
        {"/d/Ann/Initial", "/d/Ann/Initial/ceph.jpg", "copy", QDate(2018, 11, 13),
         "/d/Ann/Initial/ceph_copy_2018_11_13.jpg", "/d/Ann/Initial/ceph_copy_2018_11_13.pt"},
        // No "_" for an empty save name.
        {"/d/Ann/Initial", "/d/Ann/Initial/ceph.jpg", "", QDate(2018, 11, 13),
         "/d/Ann/Initial/ceph_2018_11_13.jpg", "/d/Ann/Initial/ceph_2018_11_13.pt"},
        // No date part without a valid date.
        {"/f", "/x/ceph.png", "Steiner", QDate(), "/f/ceph_Steiner.png", "/f/ceph_Steiner.pt"},
        // All dots but the last stay in the title; a bare file name splits as a whole.
        {"/f", "a.b.jpg", "", QDate(2020, 1, 2), "/f/a.b_2020_01_02.jpg", "/f/a.b_2020_01_02.pt"},
        // Backslashes separate first, as in stored Windows-style names.
        {"/f", "C:\\img\\scan.bmp", "n", QDate(2020, 1, 2), "/f/scan_n_2020_01_02.bmp",
         "/f/scan_n_2020_01_02.pt"},
        // A name without extension gets no trailing dot.
        {"/f", "/x/scan", "", QDate(), "/f/scan", "/f/scan.pt"},
        // Without an image only the point file, named by the save name and date.
        {"/f", "", "Steiner", QDate(2020, 1, 2), "", "/f/Steiner_2020_01_02.pt"},
        {"/f", "", "", QDate(), "", "/f/points.pt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        const patient_save_paths paths = BuildPatientSavePaths(
            QString::fromUtf8(c.folder), QString::fromUtf8(c.image), QString::fromUtf8(c.name), c.date);
        EXPECT_EQ(paths.imageSavePath, QString::fromUtf8(c.imageSave));
        EXPECT_EQ(paths.pointSavePath, QString::fromUtf8(c.pointSave));
    }
}
