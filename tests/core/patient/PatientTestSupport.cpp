/*
 * Helpers for the patient tests that give each test its own folders, named after its suite and
 * test, so one test never meets another's files. UseFreshDataFolder points the application's
 * PatientsDir at a new data folder. MakeSourceImage writes PNG files to import into a separate
 * source folder. TreeOf lists what a step left on disk, and FreshPatient fills the fields a new
 * patient record starts with.
 */
#include "PatientTestSupport.h"

#include "core/app/PlovitanApp.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QImage>

#include <gtest/gtest.h>

namespace {

QString TestName() {
    // Valid only while a test runs. For a test EnglishFoldersOpenInOrderWithoutMessages in suite
    // ProgressFolderPassTest, this gives
    // "ProgressFolderPassTest_EnglishFoldersOpenInOrderWithoutMessages".
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return QString::fromUtf8(info->test_suite_name()) + QLatin1Char('_') + QString::fromUtf8(info->name());
}

} // namespace

QString UseFreshDataFolder() {
    const QString folder = MakeTestFolder(TestName() + QStringLiteral("/data")) + QLatin1Char('/');
    theApp.m_config.PatientsDir = folder;
    return folder;
}

QString MakeSourceImage(const QString& name, unsigned int rgb) {
    const QString folder = TestHome() + QStringLiteral("/work/") + TestName() + QStringLiteral("/source");
    QDir().mkpath(folder);
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(rgb);
    const QString path = folder + QLatin1Char('/') + name;
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

QStringList TreeOf(const QString& folder) {
    QStringList paths;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir root(folder);
    while (it.hasNext())
        paths << root.relativeFilePath(it.next());
    paths.sort();
    return paths;
}

CPatient FreshPatient() {
    CPatient patient;
    patient.PatientBirthday = QStringLiteral("1993-03-19");
    patient.PatientGender = QStringLiteral("0");
    return patient;
}
