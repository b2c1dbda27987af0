/*
 * Checks how CPatientProcess builds its folder and file paths from the shared configured patients
 * folder and its own fields, and how its modified flag and index ordering behave.
 */
#include "core/database/PatientProcess.h"

#include "core/app/PlovitanApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

TEST(PatientProcess, PathsAreJoinedAsTheyStand) {
    // Must be set before any getter runs, since every path starts from it; with this trailing
    // slash the patient folder is "/data/" plus the name, with no extra separator.
    theApp.m_config.PatientsDir = "/data/";
    struct Case {
        QString patient, name, image, point;
        int index;
        QString processDir, imagePath, pointPath, stage;
    };
    // The expected paths show no normalization: an empty patient leaves "/data//Initial", and an
    // empty image or point name gives an empty path. The stage folder keeps the image name up to
    // its last dot, so "a.b.jpg" gives "a.b", while "scan", with no dot, gives nothing.
    const Case cases[] = {
        {"Alpha", "Initial", "ceph.jpg", "ceph.pt", 7, "/data/Alpha/Initial", "/data/Alpha/Initial/ceph.jpg",
         "/data/Alpha/Initial/ceph.pt", "F/Initial_7_ceph/"},
        {"Alpha", "Final", "a.b.jpg", "", 12, "/data/Alpha/Final", "/data/Alpha/Final/a.b.jpg", "",
         "F/Final_12_a.b/"},
        {"Alpha", "Initial", "scan", "", 7, "/data/Alpha/Initial", "/data/Alpha/Initial/scan", "",
         "F/Initial_7_/"},
        {"", "Initial", "", "p.pt", 0, "/data//Initial", "", "/data//Initial/p.pt", "F/Initial_0_/"},
        {"王五", "治疗前1", "头影.png", "头影.pt", -1, "/data/王五/治疗前1", "/data/王五/治疗前1/头影.png",
         "/data/王五/治疗前1/头影.pt", "F/治疗前1_-1_头影/"},
    };
    for (const Case& c : cases) {
        CPatientProcess process;
        process.PatientName = c.patient;
        process.ProcessName = c.name;
        process.ImagePath = c.image;
        process.PtPath = c.point;
        process.ProcessIndex = c.index;
        EXPECT_EQ(process.GetPatientDir(), "/data/" + c.patient);
        EXPECT_EQ(process.GetProcessDir(), c.processDir);
        EXPECT_EQ(process.GetImageFilePath(), c.imagePath);
        EXPECT_EQ(process.GetPointFilePath(), c.pointPath);
        EXPECT_EQ(process.AppendStageFolder("F/"), c.stage);
    }
}

TEST(PatientProcess, ModifiedFlagAndOrder) {
    CPatientProcess process;
    EXPECT_FALSE(process.IsModified());
    process.SetModified();
    EXPECT_TRUE(process.IsModified());
    process.ClearModified();
    EXPECT_FALSE(process.IsModified());

    std::vector<CPatientProcess> list(4);
    const int indexes[] = {5, -2, 9, 0};
    for (size_t i = 0; i < list.size(); ++i)
        list[i].ProcessIndex = indexes[i];
    // std::sort needs a strict ordering. The indexes 5, -2, 9, 0 come out ascending as -2, 0, 5,
    // 9, and no element may compare less than itself.
    std::sort(list.begin(), list.end(), CompareProcessIndex);
    EXPECT_EQ(list.front().ProcessIndex, -2);
    EXPECT_EQ(list.back().ProcessIndex, 9);
    EXPECT_FALSE(CompareProcessIndex(list[1], list[1]));
}
