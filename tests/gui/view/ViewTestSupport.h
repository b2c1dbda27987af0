// The main window and views the digitizing view's tests run on, and their pixel helpers.
#pragma once

#include "gui/view/PlovitanView.h"

#include "core/app/PlovitanApp.h"
#include "core/app/PlovitanDoc.h"
#include "core/database/Patient.h"
#include "core/tracing/CurvedObjectInfo.h"
#include "gui/shell/ChildFrame.h"
#include "gui/shell/FrameLinks.h"
#include "gui/shell/IPatientPane.h"
#include "gui/shell/MainFrame.h"
#include "gui/shell/ShownMainFrame.h"
#include "support/TestSupport.h"

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QRect>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

inline constexpr QRgb kGrey = 0xff969696;

QString FixturePath(const char* name);
QString MakeImage(const QString& name, int width, int height, QColor fill);
// One paint of the view at its scroll position onto a picture of its client size; the painter's
// own background is magenta, so that any part the view leaves unpainted shows.
QImage Render(CPlovitanView& view);
int CountColour(const QImage& image, QRgb colour, QRect area = QRect());
AnchorPoint Point(const char* name, int type, double x, double y, int landmark = kNoLandmark);

// Signs in for the ribbon's enabling rules and restores the earlier state.
struct SignedIn {
    int old = theApp.m_loginInfo.state;
    SignedIn() { theApp.m_loginInfo.state = 3; }
    ~SignedIn() { theApp.m_loginInfo.state = old; }
};

// A patient pane that saves by clearing the view's mark, and records what it saved.
class CRecordingPane : public QWidget, public IPatientPane {
public:
    explicit CRecordingPane(QWidget* parent) : QWidget(parent) {}
    CPatient& GetPatient() override { return patient; }
    bool HasOpenPatient() const override { return true; }
    int SaveImageView(IPlovitanView* view) override {
        saved.push_back(view);
        view->SetModified(false);
        return 1;
    }
    void RefreshTree() override {}
    void FillPatientTree() override {}

    CPatient patient;
    std::vector<IPlovitanView*> saved;
};

// A main window as the program makes it, whose document windows show digitizing views.
class PlovitanViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(theApp.InitFoldersAndConfig()); }

    void SetUp() override {
        Recorder().Clear();
        FrameLinks() = CFrameLinks();
        RegisterDigitizingView();
        FrameLinks().createPatientPane = [this](QWidget* parent) {
            m_pane = new CRecordingPane(parent);
            return m_pane;
        };
        m_frame = ShowMainFrame(1200, 900);
        ASSERT_NE(m_frame, nullptr);
    }

    void TearDown() override {
        TakeDownMainFrame(m_frame);
        FrameLinks() = CFrameLinks();
        Recorder().Clear();
    }

    CPlovitanView* Open(const QString& path, const QString& title = QStringLiteral("View")) {
        CChildFrame* frame = m_frame->CreateDocumentWindow(path);
        if (!frame)
            return nullptr;
        frame->setWindowTitle(title);
        QCoreApplication::processEvents();
        return dynamic_cast<CPlovitanView*>(frame->GetView());
    }

    std::unique_ptr<CMainFrame> m_frame;
    CRecordingPane* m_pane = nullptr;
};

// A view made directly on an image document, shown alone, for pixel checks of its painting.
class PlovitanViewDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        theApp.m_pMainFrame = nullptr;
        m_document.m_pImage = std::make_unique<QImage>(200, 150, QImage::Format_RGB32);
        m_document.m_pImage->fill(Qt::black);
        m_view = std::make_unique<CPlovitanView>(&m_document);
        m_view->resize(200, 150);
        m_view->OnUpdate();
        m_view->show();
        QCoreApplication::processEvents();

        // Colours: markers red, driven points green, handles blue, lines white.
        m_tracing = new CurvedObjectInfo;
        m_tracing->SetColorSetting(SlotMarkers, CColorRef(0x0000FF));
        m_tracing->SetColorSetting(SlotDrivenPoints, CColorRef(0x00FF00));
        m_tracing->SetColorSetting(SlotHandles, CColorRef(0xFF0000));
        m_tracing->SetColorSetting(SlotLines, CColorRef(0xFFFFFF));
        m_tracing->widths = {4, 4, 4, 2};

        CurvedObject curve; // Full mode only, soft tissue: a horizontal line at y 20
        curve.kind = ContourOpenCurve;
        curve.groupMask = GroupSoftTissue;
        curve.modeMask = 1;
        curve.landmarks = {Point("A1", PointAnchor, 20, 20), Point("D1", PointDriven, 60, 20)};
        curve.points = {Point("A1", PointAnchor, 20, 20), Point("Drive", PointDriven, 100, 20),
                        Point("A2", PointAnchor, 180, 20)};
        curve.RebuildPath();
        m_tracing->objects.push_back(curve);

        CurvedObject both; // a landmark of both modes
        both.kind = ContourLandmark;
        both.groupMask = GroupSkull;
        both.modeMask = 3;
        both.landmarks = {Point("S", PointLandmark, 40, 100, 6)};
        m_tracing->objects.push_back(both);

        CurvedObject fullOnly = both;
        fullOnly.modeMask = 1;
        fullOnly.landmarks = {Point("N", PointLandmark, 160, 100, 7)};
        m_tracing->objects.push_back(fullOnly);

        m_view->m_pointSets = {m_tracing};
    }

    void TearDown() override { m_view.reset(); }

    CPlovitanDoc m_document;
    std::unique_ptr<CPlovitanView> m_view;
    CurvedObjectInfo* m_tracing = nullptr;
};
