// The names a patient or progress may take: none that the program or SQLite keeps in the data
// folder, in any case, and nothing that merely resembles one.
#include "core/base/DataNames.h"

#include <gtest/gtest.h>

TEST(DataNames, NamesThatTheProgramOrSQLiteKeepAreReserved) {
    struct Case {
        const char* name;
        bool reserved;
    } cases[] = {
        {"patients.db", true},
        {"patients.db-wal", true},
        {"patients.db-shm", true},
        {"patients.db-journal", true},
        {"Patients.DB-mj0A1B2C3D", true}, // SQLite's super-journal
        {".zevra-data.lock", true},
        {".ZEVRA-DATA.LOCK", true},
        // Whatever the lock's stale removal names after it.
        {".zevra-data.lock.rmlock", true},
        {".Zevra-Data.Lock.RMLOCK", true},
        {".zevra-data.lock-x", true},
        {".zevra-data.private", true},
        {".package-import-k3JfQ2", true},
        {".package-import-k3JfQ2.journal", true},
        {".Cloud-Download-x", true},
        {"temp", true},
        {"Measurement", true},
        {"ResultCompare", true},
        {"叠加", true},
        // Names that only look alike.
        {"patients", false},
        {"patients db", false},
        {"Ann.db", false},
        {"zevra-data.lock", false},
        {"zevra-data.lock.rmlock", false},
        {"x.zevra-data.lock", false},
        {"package-import-x", false},
        {"x.cloud-download-", false},
        {"temporary", false},
        {"Ann", false},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(IsReservedDataName(name), c.reserved) << c.name;
        EXPECT_EQ(IsAcceptedDataName(name), !c.reserved) << c.name;
    }
}
