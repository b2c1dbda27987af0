/*
 * Checks the application's text helpers, its translation tables and its path getters. The text
 * helpers differ in whether they pass their text through printf-style formatting. Message boxes
 * and confirmations go to the test recorder, which also supplies the answers to questions.
 * Configuration paths are built from ConfigRootFolder and the user name, and data paths from
 * PatientsDir exactly as it is stored.
 */
#include "core/app/PlovitanApp.h"

#include "core/platform/Folders.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST(PlovitanApp, TextHelpersFormatOnlyWhereTheyShould) {
    Recorder().Clear();
    // LangText formats its text, so "%%" becomes "%"; LangStr returns the text untouched.
    EXPECT_EQ(theApp.LangText("中", "Zoom Scale: 100%%"), "Zoom Scale: 100%");
    EXPECT_EQ(theApp.LangStr("中", "Zoom Scale: 100%%"), "Zoom Scale: 100%%");
    // The argument is put in once; its own "%d" is not formatted again.
    EXPECT_EQ(theApp.LangFormatStr("中", "Open %s?", "a%d"), "Open a%d?");
    EXPECT_EQ(theApp.LangFormatInt("中", "Error code %d", -1), "Error code -1");
    theApp.LangMessageBoxStr("中", "Zevra work path '%s' is invalid!", "/x");
    theApp.LangMessageBoxInt("中", "Sign in failed with error code %d!", 7);
    EXPECT_EQ(Recorder().Messages(),
              (QStringList{"Zevra work path '/x' is invalid!", "Sign in failed with error code 7!"}));
    // Only one answer is queued: the second confirmation returns false.
    Recorder().QueueAnswer(true);
    EXPECT_TRUE(theApp.LangConfirm("中", "100%% sure?"));
    EXPECT_FALSE(theApp.LangConfirmStr("中", "Save window '%s' data?", "ceph"));
    // The unformatted confirmation keeps its "%%", while the formatted one shows its argument.
    EXPECT_EQ(Recorder().Questions(), (QStringList{"100%% sure?", "Save window 'ceph' data?"}));
}

TEST(PlovitanApp, TranslationTables) {
    struct Case {
        // A pointer to a const member function, so one table covers all four lookups.
        QString (CPlovitanApp::*fn)(const QString&) const;
        QString in, out;
    };
    // Lookups match whole strings: a trailing space prevents translation, and an English name
    // passes through unchanged. Any gender code other than "0", even "" or "2", gives Female.
    const Case cases[] = {
        {&CPlovitanApp::TranslateMethodName, "ABO分析法", "ABO"},
        {&CPlovitanApp::TranslateMethodName, "华西分析法", "West China"},
        {&CPlovitanApp::TranslateMethodName, "武汉大学分析法", "Wuhan University"},
        {&CPlovitanApp::TranslateMethodName, "ABO", "ABO"},
        {&CPlovitanApp::TranslateMethodName, "ABO分析法 ", "ABO分析法 "},
        {&CPlovitanApp::TranslatePhaseName, "治疗前1", "Initial"},
        {&CPlovitanApp::TranslatePhaseName, "治疗中2", "Progress III"},
        {&CPlovitanApp::TranslatePhaseName, "治疗后2", "Retention"},
        {&CPlovitanApp::TranslatePhaseName, "Final", "Final"},
        {&CPlovitanApp::GenderTextToCode, "男", "0"},
        {&CPlovitanApp::GenderTextToCode, "Female", "1"},
        {&CPlovitanApp::GenderTextToCode, "女", "1"},
        {&CPlovitanApp::GenderTextToCode, "male", "0"},
        {&CPlovitanApp::GenderCodeToText, "0", "Male"},
        {&CPlovitanApp::GenderCodeToText, "1", "Female"},
        {&CPlovitanApp::GenderCodeToText, "2", "Female"},
        {&CPlovitanApp::GenderCodeToText, "", "Female"},
    };
    for (const Case& c : cases)
        EXPECT_EQ((theApp.*c.fn)(c.in), c.out) << c.in.toStdString();
    EXPECT_TRUE(theApp.IsChinesePhaseName("治疗后1"));
    EXPECT_FALSE(theApp.IsChinesePhaseName("Initial"));
}

TEST(PlovitanApp, PathGetters) {
    // A local instance, so these settings leave theApp alone.
    CPlovitanApp app;
    const QString root = ConfigRootFolder();
    app.m_config.PatientsDir = "/data/LocalUser/";
    app.m_config.usrName = "13800000000";
    app.m_strWorkPath = "/home/u/Zevra";

    struct Case {
        QString got, expected;
    };
    // Configuration paths sit under root/User and the user name; data paths append to PatientsDir
    // as it is stored, trailing slash included.
    const Case cases[] = {
        {app.GetLoginFolder(), root + "/User"},
        {app.GetNetUserIniPath(), root + "/User/NetUser.ini"},
        {app.GetTempFolder(), root + "/User/temp"},
        {app.GetTempHeadImagePath(), root + "/User/temp/head.bmp"},
        {app.GetUserConfigPath("u1"), root + "/User/u1/config.ini"},
        {app.GetCurrentUserFolder(), root + "/User/13800000000"},
        {app.GetUserHeadImagePath(), root + "/User/13800000000/head.bmp"},
        {app.GetUserDataFolder(), "/data/LocalUser/"},
        {app.GetPatientDbPath(), "/data/LocalUser/patients.db"},
        {app.GetMeasurementFolder(), "/data/LocalUser/measurement"},
        {app.GetMeasurementDbPath(), "/data/LocalUser/measurement/measurements.db"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected);

    // GetWorkPath adds a trailing slash and stores it in m_strWorkPath, and a second call adds no
    // further slash.
    EXPECT_EQ(app.GetWorkPath(), "/home/u/Zevra/");
    EXPECT_EQ(app.m_strWorkPath, "/home/u/Zevra/");
    EXPECT_EQ(app.GetWorkPath(), "/home/u/Zevra/");

    // With nothing configured, data paths come out relative, the user folder ends in a bare slash,
    // and the work path stays empty, with no slash added.
    CPlovitanApp empty;
    EXPECT_EQ(empty.GetPatientDbPath(), "patients.db");
    EXPECT_EQ(empty.GetMeasurementDbPath(), "measurement/measurements.db");
    EXPECT_EQ(empty.GetCurrentUserFolder(), root + "/User/");
    EXPECT_EQ(empty.GetWorkPath(), "");
}
