/*
 * Builds the shared fixture for the report tests: a fresh data folder, the engine's definitions
 * with a second sample for Downs, and a patient with two progresses saved as point files. It also
 * sets up a view whose tracing has its Downs results prepared. The second progress holds the same
 * face moved by a fixed offset, so both progresses yield the same methods and tables. The fixture
 * owns the view's tracing and deletes it on destruction.
 */
#include "ReportTestSupport.h"

#include "core/app/PlovitanApp.h"
#include "core/engine/EngineTestSupport.h"
#include "core/engine/LandmarkFixture.h"
#include "core/pointfile/PointFileWriter.h"
#include "support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Norms of the second sample for the first three measurements of "Downs".
void AddSecondSample(CCephEngine& engine) {
    const ceph_method_def* downs = engine.FindMethod(QStringLiteral("Downs"));
    ASSERT_TRUE(downs);
    int added = 0;
    for (int index : downs->methMeasure) {
        QString name;
        // Title entries and measures without a name are skipped, so the three rows go to the first
        // three named measurements.
        if (index >= kTitleMeasureIndex || !engine.GetMeasureName(index, name))
            continue;
        engine.m_samples.push_back(
            NormRow(kSecondSample, index, name, QStringLiteral("85.0"), QStringLiteral("4.0")));
        if (++added == 3)
            break;
    }
}

void WriteProgress(CPatient& patient, const QString& name, int index, const CurvedObjectInfo& face) {
    CPatientProcess progress;
    progress.PatientID = patient.PatientID;
    progress.ProcessIndex = index;
    progress.ProcessName = name;
    progress.PatientName = patient.PatientName;
    progress.ImagePath = QStringLiteral("ceph.jpg");
    progress.PtPath = QStringLiteral("ceph.pt");
    QDir().mkpath(progress.GetProcessDir());
    // The face is copied and renamed before saving. If the save fails, ASSERT_EQ returns early and
    // the progress is never added to the patient.
    CurvedObjectInfo copy = face;
    copy.name = QStringLiteral("Downs");
    const std::list<CurvedObjectInfo*> sets{&copy};
    ASSERT_EQ(SavePointFile(sets, progress.GetPointFilePath(), PointFileViewRecord{}, 1.0), PointFileWritten);
    patient.Processes.push_back(progress);
}

} // namespace

CReportFixture::CReportFixture(const QString& folderName) : dataFolder(UseFreshDataFolder(folderName)) {
    LoadDefinitionsDocument(engine);
    AddSecondSample(engine);
    patient.PatientName = QStringLiteral("Zhang San");
    patient.PatientBirthday = QStringLiteral("2014-03-07");
    patient.PatientGender = QStringLiteral("1");
    patient.PatientDate = QStringLiteral("2026-12-01");
    patient.PatientDoctor = QStringLiteral("Dr. Li");
    patient.PatientClinic = QStringLiteral("Smile Clinic");
    CurvedObjectInfo face = CompleteFace(engine);
    WriteProgress(patient, QStringLiteral("Initial"), 1, face);
    face.Translate(CZevraPoint(6, -4));
    WriteProgress(patient, QStringLiteral("Final"), 2, face);

    // The view's tracing is a separate complete face, not read from either file, and it carries
    // the first progress's name.
    tracing = new CurvedObjectInfo(CompleteFace(engine));
    tracing->progressName = QStringLiteral("Initial");
    view.progress = &patient.Processes.front();
    view.setting.MethodName = QStringLiteral("Downs");
    view.setting.pCurrentTracing = tracing;
    view.pointSets.push_back(tracing);
    // PrepareMethodResults is expected to return 0 after filling the results of the view's
    // tracing.
    EXPECT_EQ(CPatientProcess::PrepareMethodResults(engine, view.pointSets, &view.setting), 0);
}

CReportFixture::~CReportFixture() {
    delete tracing;
}
