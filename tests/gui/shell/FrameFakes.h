// Stand-ins for the parts the main window reaches through interfaces: a digitizing view, the
// patient pane and the view toolbar. Each records what the main window asked of it.
#pragma once

#include "core/database/Patient.h"
#include "core/database/PatientProcess.h"
#include "core/view/IPlovitanView.h"
#include "gui/shell/IPatientPane.h"

#include <QStringList>
#include <QWidget>

class CPlovitanDoc;

class CFakeView : public QWidget, public IPlovitanView {
public:
    // Kind 0 for a document with an image, 1 without; joins the main window's list.
    CFakeView(CPlovitanDoc* document, QWidget* parent);
    ~CFakeView() override;

    int GetViewKind() const override { return kind; }
    bool IsModified() const override { return modified; }
    void SetModified(bool on) override { modified = on; }
    int GetProgressIndex() const override { return progressIndex; }
    CPatientProcess* GetProgress() override { return hasProgress ? &progress : nullptr; }
    int GetBrightness() const override { return brightness; }
    void SetBrightness(int value) override { brightness = value; }
    int GetContrast() const override { return contrast; }
    void SetContrast(int value) override { contrast = value; }
    void SetMeasureMode(int mode) override { measureMode = mode; }
    void SetEditMode(bool on) override { editMode = on; }
    void Redraw() override { calls << "Redraw"; }
    void ShowToolWindows(bool show) override { toolWindowsShown = show; }
    void SaveSuperimposition() override { calls << "SaveSuperimposition"; }
    void ClearLayerPointSets() override { calls << "ClearLayerPointSets"; }
    void RefreshLayerList() override { calls << "RefreshLayerList"; }
    bool CreateCompareDialog(CPatient& patient, QWidget* owner) override;
    void SetMergeMode(int mode) override { mergeMode = mode; }
    void ResetMergeState() override { calls << "ResetMergeState"; }
    bool HasHeadPhoto() const override { return !headPhoto.isEmpty(); }
    void ReleaseHeadPhoto() override { headPhoto.clear(); }
    bool LoadHeadPhoto(const QString& path) override;
    bool HasMergeDialog() const override { return hasMergeDialog; }
    bool CreateMergeDialog(QWidget* owner) override;
    void BeginMerge() override;

    CPlovitanDoc* document;
    int kind = 0;
    bool modified = false;
    int progressIndex = 0;
    bool hasProgress = false;
    CPatientProcess progress;
    int brightness = 0;
    int contrast = 100;
    int measureMode = 0;
    bool editMode = false;
    bool toolWindowsShown = false;
    bool compareDialogWorks = true;
    QString comparePatient;
    int mergeMode = -1;
    QString headPhoto;
    bool hasMergeDialog = false;
    bool mergeDialogWorks = true;
    QStringList calls;
};

class CFakePane : public QWidget, public IPatientPane {
public:
    explicit CFakePane(QWidget* parent) : QWidget(parent) {}

    CPatient& GetPatient() override { return patient; }
    bool HasOpenPatient() const override { return !patient.PatientName.isEmpty(); }
    int SaveImageView(IPlovitanView* view) override;
    void RefreshTree() override { ++refreshes; }
    void FillPatientTree() override { ++fills; }

    CPatient patient;
    int saveResult = 1;
    QList<IPlovitanView*> saved;
    int refreshes = 0;
    int fills = 0;
};

class CFakeToolBar : public QWidget, public IDrawToolBar {
public:
    explicit CFakeToolBar(QWidget* parent) : QWidget(parent, Qt::Tool) {}
    void SetCurrentView(IPlovitanView* view) override { current = view; }
    IPlovitanView* GetCurrentView() const override { return current; }
    void OnFitScreen() override { ++fits; }

    IPlovitanView* current = nullptr;
    int fits = 0;
};

// A main window made as start-up makes it, with fake views and a fake patient pane; the sign-in
// link counts its runs.
#include "gui/shell/MainFrame.h"

#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

class CChildFrame;

class CMainFrameTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // A document window for the image (an empty path: none) with its fake view, titled.
    CFakeView* Open(const QString& path, const QString& title);
    CChildFrame* FrameOf(CFakeView* view) const;
    // A picture file of that size in the test's folder.
    static QString MakeImage(const QString& name, int width, int height);
    // Runs the deletions that closed windows left for later.
    static void Flush();

    std::unique_ptr<CMainFrame> m_frame;
    QPointer<CFakePane> m_pane;
    QList<QPointer<CFakeView>> m_views;
    int m_signIns = 0;
};
