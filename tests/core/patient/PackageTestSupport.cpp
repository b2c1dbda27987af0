// Helpers of the package tests.
#include "PackageTestSupport.h"

#include "core/app/PlovitanApp.h"
#include "core/base/ZipTestSupport.h"
#include "core/database/DatabaseTestSupport.h"
#include "core/database/PatientDB.h"

#include <QDir>

#include <gtest/gtest.h>

QString UseNewDataFolder(const QString& name) {
    const QString folder = MakeTestFolder(name) + QLatin1Char('/');
    theApp.m_config.PatientsDir = folder;
    CPatientDB db;
    EXPECT_EQ(db.OpenPatientDB(theApp.GetPatientDbPath()), 0);
    return folder;
}

CPatient StorePatient(const QString& name, const QStringList& progressNames, unsigned seed) {
    CPatient patient;
    patient.PatientName = name;
    patient.PatientBirthday = QStringLiteral("2000-05-06");
    patient.PatientAge = QStringLiteral("3"); // stale on purpose: exports compute it
    patient.PatientGender = QStringLiteral("1");
    patient.PatientDate = QStringLiteral("2018-11-13");
    patient.PatientDoctor = QStringLiteral("Dr. Wu");
    patient.PatientClinic = QStringLiteral("North clinic");
    patient.LastTime = QStringLiteral("2018-11-13 10:00:00");
    const QString dir = theApp.GetUserDataFolder() + name;
    for (int i = 0; i < progressNames.size(); ++i) {
        CPatientProcess process;
        process.ProcessName = progressNames[i];
        process.ProcessType = i;
        process.ImagePath = QStringLiteral("ceph_%1.jpg").arg(i);
        process.PtPath = QStringLiteral("ceph_%1.pt").arg(i);
        process.DoctorName = QStringLiteral("Dr. Li");
        process.PatientName = name;
        patient.Processes.push_back(process);
        const QString folder = dir + QLatin1Char('/') + process.ProcessName + QLatin1Char('/');
        WriteFileBytes(folder + process.ImagePath, JpegLikeBytes(3000, seed + i));
        WriteFileBytes(folder + process.PtPath, QByteArray("points ") + QByteArray::number(seed + i));
    }
    WriteFileBytes(dir + QStringLiteral("/Superimposition/Initial_0_ceph_0/ceph_0_left.pt"),
                   QByteArray("region ") + QByteArray::number(seed));
    WriteFileBytes(dir + QStringLiteral("/ResultCompare/result_compare.xls"), JpegLikeBytes(100, seed + 50));
    WriteFileBytes(dir + QStringLiteral("/notes.txt"), QByteArray("notes ") + QByteArray::number(seed));
    CPatientDB db;
    EXPECT_EQ(db.OpenPatientDB(theApp.GetPatientDbPath()), 0);
    EXPECT_EQ(db.InsertPatient(&patient), 0);
    patient.DbPath = theApp.GetPatientDbPath();
    return patient;
}

CDataState CaptureDataState() {
    CDataState state;
    state.database = ReadFileBytes(theApp.GetPatientDbPath());
    const QMap<QString, QByteArray> all = Snapshot(theApp.GetUserDataFolder());
    for (auto it = all.begin(); it != all.end(); ++it) {
        if (!it.key().startsWith(QLatin1String("temp/")) && it.key() != QLatin1String("patients.db"))
            state.tree.insert(it.key(), it.value());
    }
    return state;
}

ImportConfirmStep CScriptedAnswer::Step() {
    return [this](int kind, const CPatient&, const QString& takenName) {
        questions << QStringLiteral("%1:%2").arg(kind).arg(takenName);
        return answer;
    };
}

QString PatientRows(const QString& dbPath) {
    return SqliteCli(dbPath, QStringLiteral("SELECT PatientID, PatientName, PatientBirthday, PatientAge, "
                                            "PatientGender, PatientDir, PatientDate, PatientDoctor, "
                                            "PatientClinic, LastTime FROM PatientName ORDER BY PatientID;"));
}

QString ProcessRows(const QString& dbPath) {
    return SqliteCli(dbPath,
                     QStringLiteral("SELECT PatientID, ProcessType, ProcessIndex, ProcessName, ImagePath, "
                                    "PtPath, DoctorName FROM PatientProcess ORDER BY ProcessIndex;"));
}
