/*
 * Tests how CPatientDB keeps the AppConfigure settings row: insert, load and update round trips,
 * lenient reading of odd stored values, the case of several rows, and failure messages. Each test
 * opens a new patients.db through OpenPatientDB and checks stored columns with the sqlite3
 * program. LoadAppConfig returns 1 only when exactly one row was read, 0 when there are none or
 * two, and -1 on a null argument or an SQL failure. SQL failures leave one message each with the
 * test Recorder, while null arguments leave none.
 */
#include "core/database/PatientDB.h"

#include "core/base/AppConfig.h"

#include "DatabaseTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Settings meant to catch SQL built as text: quotes, a percent sign, a semicolon, comment markers
// and Chinese text. BackupPeriod 0x1002 has to come back whole as 4098.
CAppConfig SampleConfig() {
    CAppConfig config;
    config.DBVersion = 5;
    config.AddPicWaterMark = true;
    config.WaterMarkString = "O'Brien 诊所 100% ;--";
    config.fontPicWaterMark = "黑体";
    config.colorWaterMark = CColorRef(0xFF0000);
    config.WaterMarkSize = 32;
    config.WaterMarkImage = "/home/u/水印's.png";
    config.BackupPeriod = 0x1002;
    return config;
}

// Compares each of the eight stored settings one by one, so a failure names the field.
void ExpectSameSettings(const CAppConfig& a, const CAppConfig& b) {
    EXPECT_EQ(a.DBVersion, b.DBVersion);
    EXPECT_EQ(a.AddPicWaterMark, b.AddPicWaterMark);
    EXPECT_EQ(a.WaterMarkString, b.WaterMarkString);
    EXPECT_EQ(a.fontPicWaterMark, b.fontPicWaterMark);
    EXPECT_EQ(a.colorWaterMark, b.colorWaterMark);
    EXPECT_EQ(a.WaterMarkSize, b.WaterMarkSize);
    EXPECT_EQ(a.WaterMarkImage, b.WaterMarkImage);
    EXPECT_EQ(a.BackupPeriod, b.BackupPeriod);
}

} // namespace

TEST(PatientDBConfig, RowRoundTripsThroughInsertLoadAndUpdate) {
    const QString path = MakeTestFolder("config-roundtrip") + "/patients.db";
    Recorder().Clear();
    CPatientDB db;
    ASSERT_EQ(db.OpenPatientDB(path), 0);
    CAppConfig loaded;
    loaded.WaterMarkString = "untouched";
    EXPECT_EQ(db.LoadAppConfig(&loaded), 0); // no row yet
    EXPECT_EQ(loaded.WaterMarkString, "untouched");
    EXPECT_EQ(db.UpdateAppConfig(&loaded), 0); // no row to change
    // Update changes only existing rows; it does not insert one.
    EXPECT_EQ(SqliteCli(path, "SELECT count(*) FROM AppConfigure;"), "0");

    const CAppConfig config = SampleConfig();
    ASSERT_EQ(db.InsertAppConfig(&config), 0);
    EXPECT_EQ(SqliteCli(path, "SELECT DBVersion, AddPicWaterMark, WaterMarkString, fontPicWaterMark, "
                              "colorWaterMark_R, colorWaterMark_G, colorWaterMark_B, WaterMarkSize, "
                              "WaterMarkImage, BackupPeriod FROM AppConfigure;"),
              "5|1|O'Brien 诊所 100% ;--|黑体|0|0|255|32|/home/u/水印's.png|4098");
    ASSERT_EQ(db.LoadAppConfig(&loaded), 1);
    ExpectSameSettings(loaded, config);

    CAppConfig changed = config;
    changed.AddPicWaterMark = false;
    changed.colorWaterMark = CColorRef::FromRgb(255, 0, 0);
    // The update binds its text, so the string holding DROP TABLE is stored as data and the next
    // load still finds the row.
    changed.WaterMarkString = "x'); DROP TABLE AppConfigure; --";
    changed.BackupPeriod = 1;
    ASSERT_EQ(db.UpdateAppConfig(&changed), 0);
    ASSERT_EQ(db.LoadAppConfig(&loaded), 1);
    ExpectSameSettings(loaded, changed);
    // FromRgb(255, 0, 0) puts red in the low byte, which gives 0x0000FF.
    EXPECT_EQ(loaded.colorWaterMark.value, 0x0000FFu);
    EXPECT_TRUE(Recorder().Messages().isEmpty());

    // Null settings give -1 without a message, unlike the SQL failures further on.
    EXPECT_EQ(db.InsertAppConfig(nullptr), -1);
    EXPECT_EQ(db.LoadAppConfig(nullptr), -1);
    EXPECT_EQ(db.UpdateAppConfig(nullptr), -1);
    EXPECT_TRUE(Recorder().Messages().isEmpty());
}

// Rows are written as raw SQL literals, so loading meets values the settings code itself does not
// write. In case 1 a watermark of 5 reads as on, and a red of 300 keeps only its low byte, 300 -
// 256 = 44. In case 2, '12px' and '4098x' read their leading digits. In case 3, NULLs read as off,
// 0 or empty, and a blue of -1 becomes 0xFF in the top byte, giving 0xFF0000.
TEST(PatientDBConfig, StoredValuesAreReadLeniently) {
    struct Case {
        const char* values; // DBVersion .. BackupPeriod as SQL literals
        bool watermark;
        uint32_t colour;
        int size;
        int backup;
        QString text;
    };
    const Case cases[] = {
        {"5, 5, 'a', 'f', 300, 0, 0, 32, 'i', 2", true, 44, 32, 2, "a"},
        {"5, 0, 'a', 'f', 1, 2, 3, '12px', 'i', '4098x'", false, 0x030201, 12, 4098, "a"},
        {"5, NULL, NULL, NULL, NULL, NULL, -1, NULL, NULL, NULL", false, 0xFF0000, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values);
        const QString path = MakeTestFolder("config-lenient") + "/patients.db";
        CPatientDB db;
        ASSERT_EQ(db.OpenPatientDB(path), 0);
        ASSERT_TRUE(
            db.Exec((std::string("INSERT INTO AppConfigure(DBVersion, AddPicWaterMark, WaterMarkString, "
                                 "fontPicWaterMark, colorWaterMark_R, colorWaterMark_G, colorWaterMark_B, "
                                 "WaterMarkSize, WaterMarkImage, BackupPeriod) VALUES(") +
                     c.values + ")")
                        .c_str()));
        CAppConfig config;
        ASSERT_EQ(db.LoadAppConfig(&config), 1);
        EXPECT_EQ(config.AddPicWaterMark, c.watermark);
        EXPECT_EQ(config.colorWaterMark.value, c.colour);
        EXPECT_EQ(config.WaterMarkSize, c.size);
        EXPECT_EQ(config.BackupPeriod, c.backup);
        EXPECT_EQ(config.WaterMarkString, c.text);
        // A stored 5 means "on" and goes back as 1.
        ASSERT_EQ(db.UpdateAppConfig(&config), 0);
        // Closed first, so the command-line check reads the file while the helper no longer holds
        // it open.
        db.ClosePatientDB();
        EXPECT_EQ(SqliteCli(path, "SELECT AddPicWaterMark FROM AppConfigure;"), c.watermark ? "1" : "0");
    }
}

// With two rows, LoadAppConfig returns 0 and leaves the settings untouched, as if there were none.
// UpdateAppConfig changes both rows, and neither call leaves a message.
TEST(PatientDBConfig, SeveralRowsAreNotLoadedButAllUpdated) {
    const QString path = MakeTestFolder("config-two-rows") + "/patients.db";
    Recorder().Clear();
    CPatientDB db;
    ASSERT_EQ(db.OpenPatientDB(path), 0);
    CAppConfig config = SampleConfig();
    ASSERT_EQ(db.InsertAppConfig(&config), 0);
    ASSERT_EQ(db.InsertAppConfig(&config), 0);
    CAppConfig loaded;
    EXPECT_EQ(db.LoadAppConfig(&loaded), 0);
    EXPECT_TRUE(loaded.WaterMarkString.isEmpty());
    config.WaterMarkSize = 48;
    ASSERT_EQ(db.UpdateAppConfig(&config), 0);
    db.ClosePatientDB();
    EXPECT_EQ(SqliteCli(path, "SELECT group_concat(WaterMarkSize) FROM AppConfigure;"), "48,48");
    EXPECT_TRUE(Recorder().Messages().isEmpty());
}

// With the table dropped, each call fails at the SQL level: all three return -1 and leave the
// settings passed in unchanged. They record one message each, naming the operation and SQLite's
// error text.
TEST(PatientDBConfig, FailuresShowTheirMessage) {
    const QString path = MakeTestFolder("config-fail") + "/patients.db";
    Recorder().Clear();
    CPatientDB db;
    ASSERT_EQ(db.OpenPatientDB(path), 0);
    ASSERT_TRUE(db.Exec("DROP TABLE AppConfigure"));
    CAppConfig config = SampleConfig();
    EXPECT_EQ(db.InsertAppConfig(&config), -1);
    EXPECT_EQ(db.LoadAppConfig(&config), -1);
    EXPECT_EQ(db.UpdateAppConfig(&config), -1);
    ExpectSameSettings(config, SampleConfig());
    EXPECT_EQ(Recorder().Messages(),
              (QStringList{"Insert configure table failed! Error code: no such table: AppConfigure",
                           "Search configure table failed! Error code: no such table: AppConfigure",
                           "Update configure table failed! Error code: no such table: AppConfigure"}));
}
