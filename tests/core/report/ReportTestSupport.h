// What the report tests share: a view as the result dialog sees it, and a patient whose progress
// "Initial" holds a complete face digitized with "Downs", its results computed for the samples
// "Default" and "S2".
#pragma once

#include "core/database/Patient.h"
#include "core/engine/CephEngine.h"
#include "core/engine/DigitalDrawSetting.h"
#include "core/tracing/CurvedObjectInfo.h"
#include "core/view/IPlovitanView.h"

#include <QString>

#include <list>
#include <memory>

// The second norm sample of the fixture: norms for the first measurements of "Downs".
inline const QString kSecondSample = QStringLiteral("S2");

class CFakeReportView : public IPlovitanView {
public:
    int GetViewKind() const override { return 0; }
    bool IsModified() const override { return modified; }
    void SetModified(bool on) override { modified = on; }
    int GetProgressIndex() const override { return progress ? progress->ProcessIndex : 0; }
    CPatientProcess* GetProgress() override { return progress; }
    int GetBrightness() const override { return 0; }
    void SetBrightness(int) override {}
    int GetContrast() const override { return 100; }
    void SetContrast(int) override {}
    void SetMeasureMode(int mode) override { setting.MeasureMode = mode; }
    void SetEditMode(bool) override {}
    void Redraw() override { ++redraws; }
    void ShowToolWindows(bool) override {}
    void SetMethodType(int type) override { methodType = type; }
    QString GetMethodName() const override { return setting.MethodName; }
    digital_draw_setting* GetDigitalSetting() override { return &setting; }
    std::list<CurvedObjectInfo*>* GetPointSets() override { return &pointSets; }
    void SaveSuperimposition() override {}
    void ClearLayerPointSets() override {}
    void RefreshLayerList() override {}
    bool CreateCompareDialog(CPatient&, QWidget*) override { return false; }
    void SetMergeMode(int) override {}
    void ResetMergeState() override {}
    bool HasHeadPhoto() const override { return false; }
    void ReleaseHeadPhoto() override {}
    bool LoadHeadPhoto(const QString&) override { return false; }
    bool HasMergeDialog() const override { return false; }
    bool CreateMergeDialog(QWidget*) override { return false; }
    void BeginMerge() override {}

    CPatientProcess* progress = nullptr;
    digital_draw_setting setting;
    std::list<CurvedObjectInfo*> pointSets;
    int methodType = 0x7FFFFF;
    int redraws = 0;
    bool modified = false;
};

// A fresh data folder with patient "Zhang San" (progresses "Initial" with "ceph.jpg" and a
// point file of the complete face, "Final" with the same face moved), an engine with the test
// definitions and the second sample, and a view on "Initial" whose tracing has its results.
class CReportFixture {
public:
    explicit CReportFixture(const QString& folderName);
    ~CReportFixture();

    QString dataFolder; // first: the engine opens the measurement database of this folder
    CCephEngine engine;
    CPatient patient;
    CFakeReportView view;
    CurvedObjectInfo* tracing = nullptr; // the view's, owned by the fixture
};
