/*
 * Tests the view that draws X-ray images and their tracings: how it sets itself up from its
 * document, how it keeps its pointers into tracings, how it filters and paints tracings, and how
 * the main window's zoom, rotation and image adjustment commands reach it. PlovitanViewTest builds
 * a whole main window whose document windows create views through Open, with a recording patient
 * pane swapped in through FrameLinks. PlovitanViewDrawTest builds one view alone on an in-memory
 * 200×150 black image holding a three-object tracing, and PlovitanViewRotationTest extends the
 * first fixture with a 400×300 X-ray shown at zoom 1. Painting is checked through Render, which
 * paints one frame into a magenta picture at the current scroll offset, and CountColour, which
 * counts exact pixel values inside a rectangle. Several tests point the view at local objects and
 * clear those pointers before returning, because the view lives on until TearDown.
 */
#include "view/PlovitanView.h"

#include "curve/CurvedObjectInfo.h"
#include "curve/Geometry.h"
#include "database/Patient.h"
#include "database/PatientProcess.h"
#include "plovitan/ChildFrame.h"
#include "plovitan/CommandIds.h"
#include "plovitan/FrameLinks.h"
#include "plovitan/IPatientPane.h"
#include "plovitan/MainFrame.h"
#include "plovitan/PlovitanApp.h"
#include "plovitan/PlovitanDoc.h"
#include "support/TestSupport.h"
#include "ui/RibbonSlider.h"
#include "view/ViewAngles.h"
#include "view/ViewZoom.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QMdiArea>
#include <QPainter>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace {

// The ARGB form of the 0x969696 background that image views take in the first test; the background
// test expects every client pixel in it.
constexpr QRgb kGrey = 0xff969696;

// ZEVRA_FIXTURES_DIR has to expand to a string literal, because it is joined to "/" by literal
// concatenation.
QString FixturePath(const char* name) {
    return QStringLiteral(ZEVRA_FIXTURES_DIR "/") + QLatin1String(name);
}

// The folder is made on the first call only (a function-local static) and is shared by every test
// of the program; a repeated name overwrites the earlier file, as the caption test does three
// times with "caption.png". RGB32 gives the picture no alpha, so it is opaque wherever it is
// drawn.
QString MakeImage(const QString& name, int width, int height, QColor fill) {
    static const QString folder = MakeTestFolder(QStringLiteral("view-images"));
    const QString path = folder + QLatin1Char('/') + name;
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(fill);
    image.save(path);
    return path;
}

// One paint of the view at its scroll position onto a picture of its client size; the painter's
// own background is magenta, so that any part the view leaves unpainted shows.
QImage Render(CPlovitanView& view) {
    // The viewport's size, not the widget's, so scroll bars are not part of the picture.
    QImage out(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::magenta);
    QPainter painter(&out);
    painter.setBackground(QColor(Qt::magenta));
    // The logical point shown at the client's top-left is the scroll offset. Translating by its
    // negative makes logical drawing land on client pixels, so pixel (x, y) of the result is what
    // the window shows at (x, y): scrolled to (400, 250), logical (400, 250) lands at (0, 0).
    const QPoint scroll = view.ClientToLogical(QPoint(0, 0));
    painter.translate(-scroll.x(), -scroll.y());
    view.OnDraw(&painter);
    painter.end();
    return out;
}

// A null QRect means the whole image. The loops include bottom() and right(), which QRect places
// at top + height − 1, so QRect(63, 77, 8, 8) covers columns 63–70 and rows 77–84, 64 pixels.
// Colours compare exactly, alpha included, so blended edge pixels do not count; callers keep the
// area inside the image.
int CountColour(const QImage& image, QRgb colour, QRect area = QRect()) {
    if (area.isNull())
        area = image.rect();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += image.pixel(x, y) == colour;
    return n;
}

// Builds one point of a curve or landmark; index carries the landmark number and defaults to
// kNoLandmark for points that are not landmarks.
AnchorPoint Point(const char* name, int type, double x, double y, int landmark = kNoLandmark) {
    AnchorPoint p;
    p.SetName(QString::fromLatin1(name));
    p.type = type;
    p.pt = CZevraPoint(x, y);
    p.index = landmark;
    return p;
}

// A patient pane that saves by clearing the view's mark, and records what it saved.
class CRecordingPane : public QWidget, public IPatientPane {
public:
    explicit CRecordingPane(QWidget* parent) : QWidget(parent) {}
    CPatient& GetPatient() override { return patient; }
    bool HasOpenPatient() const override { return true; }
    // Each call is recorded in order and returns 1. Clearing the view's mark here is what lets the
    // layers test find nothing left to save on its second paint.
    int SaveImageView(IPlovitanView* view) override {
        saved.push_back(view);
        view->SetModified(false);
        return 1;
    }
    void RefreshTree() override {}

    // Owned by the pane and handed out by reference; saved holds the views passed in, without
    // owning them.
    CPatient patient;
    std::vector<IPlovitanView*> saved;
};

} // namespace

// A main window as the program makes it, whose document windows show digitizing views.
class PlovitanViewTest : public ::testing::Test {
protected:
    // Runs once before any test of the suite; a false result fails the suite's set-up.
    static void SetUpTestSuite() { ASSERT_TRUE(theApp.InitFoldersAndConfig()); }

    // Recorder and FrameLinks are reset first, so messages and hooks left by an earlier test
    // cannot reach this one. The pane hook is set before the frame is made, so any patient pane
    // the frame asks for is a CRecordingPane, kept in m_pane.
    void SetUp() override {
        Recorder().Clear();
        FrameLinks() = CFrameLinks();
        RegisterDigitizingView();
        FrameLinks().createPatientPane = [this](QWidget* parent) {
            m_pane = new CRecordingPane(parent);
            return m_pane;
        };
        m_frame = std::make_unique<CMainFrame>();
        ASSERT_TRUE(m_frame->LoadFrame());
        // theApp is global and outlives each test; TearDown nulls these again so no later test
        // sees a destroyed frame.
        theApp.m_pMainFrame = m_frame.get();
        theApp.m_pAppWindow = m_frame.get();
        // A fixed window size keeps the zooms fitted to the viewport the same from test to test.
        m_frame->resize(1200, 900);
        m_frame->show();
    }

    void TearDown() override {
        // The frame goes first while theApp still points at it, and only then are the pointers
        // nulled. The posted DeferredDelete events are delivered by hand because no event loop
        // runs between tests, so objects queued for deletion go before the next test starts.
        m_frame.reset();
        theApp.m_pMainFrame = nullptr;
        theApp.m_pAppWindow = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FrameLinks() = CFrameLinks();
        Recorder().Clear();
    }

    // An empty path opens the view without an image (kind 1 in the first test). The result is null
    // when no window was made or when its view is not a CPlovitanView.
    CPlovitanView* Open(const QString& path, const QString& title = QStringLiteral("View")) {
        CChildFrame* frame = m_frame->CreateDocumentWindow(path);
        if (!frame)
            return nullptr;
        frame->setWindowTitle(title);
        // Delivers the new window's pending events, among them the first size message, which fits
        // an image view to its window.
        QCoreApplication::processEvents();
        return dynamic_cast<CPlovitanView*>(frame->GetView());
    }

    std::unique_ptr<CMainFrame> m_frame;
    CRecordingPane* m_pane = nullptr;
};

TEST_F(PlovitanViewTest, DocumentDecidesKindAndBackground) {
    // The tool window is hidden each time a view opens; it is shown again between the two Opens so
    // the second check means something.
    auto* toolBar = new QWidget(nullptr, Qt::Tool); // the main window deletes it
    m_frame->m_pDrawToolBar = toolBar;
    toolBar->show();
    CPlovitanView* image = Open(MakeImage("kind.png", 300, 200, Qt::black));
    ASSERT_NE(image, nullptr);
    // A view on an image file is kind 0 with the grey background, and it takes the frame's engine
    // and patient pane.
    EXPECT_EQ(image->GetViewKind(), 0);
    EXPECT_EQ(image->m_bkColor, CColorRef(0x969696));
    // Fitted to its window.
    EXPECT_EQ(image->GetScrollSize(), ZoomedImageSize(QSize(300, 200), image->m_zoom));
    EXPECT_EQ(image->m_pEngine, &m_frame->m_cephEngine);
    EXPECT_EQ(image->m_pPatientPane, m_frame->m_pPatientPane);
    EXPECT_FALSE(toolBar->isVisible());
    toolBar->show();

    // An empty path makes the layers view, kind 1 on 0xFAFAFA. Its paint covers every client
    // pixel, so none of Render's magenta survives.
    CPlovitanView* layers = Open(QString());
    ASSERT_NE(layers, nullptr);
    EXPECT_EQ(layers->GetViewKind(), 1);
    EXPECT_EQ(layers->m_bkColor, CColorRef(0xFAFAFA));
    const QImage out = Render(*layers);
    EXPECT_EQ(CountColour(out, 0xfffafafa), out.width() * out.height());
    EXPECT_FALSE(toolBar->isVisible());

    ASSERT_EQ(m_frame->m_viewList.size(), 2u);
    // The posted deletions are flushed before the list is read, so the check sees the state after
    // the closed views are really destroyed.
    m_frame->CloseAllViews();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(m_frame->m_viewList.empty());
}

TEST_F(PlovitanViewTest, AttachPointSetTakesTheMethodWhenKnown) {
    CPlovitanView* view = Open(MakeImage("attach.png", 100, 100, Qt::black));
    ASSERT_NE(view, nullptr);
    // The method is added to the engine so that the first tracing's name matches a known method.
    ceph_method_def method;
    method.MethodName = QStringLiteral("Two Points");
    method.methPoint = {{6, 1}, {7, 3}};
    m_frame->m_cephEngine.m_methods.push_back(method);

    CurvedObjectInfo known;
    known.name = QStringLiteral("Two Points");
    known.rulerLength = 30;
    // These are set before the known attach; only the point count and point list are checked after
    // it.
    view->m_setting.NextPointIndex = 5;
    view->m_setting.MethodAccepted = 1;
    view->AttachPointSet(&known);
    EXPECT_EQ(view->m_setting.PointCount, 2);
    EXPECT_EQ(view->m_setting.methPoint, method.methPoint);

    // An unknown name keeps the point count and point list from the previous attach (2 and the
    // same pairs) but resets everything else: both method names take the tracing's name, the
    // sample returns to "Default", the ruler length comes from the tracing, the next point is 0
    // and the method is no longer accepted.
    CurvedObjectInfo unknown;
    unknown.name = QStringLiteral("No Such Method");
    unknown.rulerLength = 12.5;
    view->m_setting.NextPointIndex = 1;
    view->m_setting.SampleName = QStringLiteral("Asian");
    view->AttachPointSet(&unknown);
    const digital_draw_setting& s = view->m_setting;
    EXPECT_EQ(s.PointCount, 2);
    EXPECT_EQ(s.methPoint, method.methPoint);
    EXPECT_EQ(s.MethodName, QStringLiteral("No Such Method"));
    EXPECT_EQ(s.ResultMethodName, QStringLiteral("No Such Method"));
    EXPECT_EQ(s.SampleName, QStringLiteral("Default"));
    EXPECT_DOUBLE_EQ(s.RulerLength, 12.5);
    EXPECT_EQ(s.NextPointIndex, 0);
    EXPECT_EQ(s.MethodAccepted, 0);
    EXPECT_EQ(s.pCurrentTracing, &unknown);
    // unknown is a local and the view lives until TearDown, so the view's pointer to it is cleared
    // before it dies.
    view->m_setting.pCurrentTracing = nullptr;
}

TEST_F(PlovitanViewTest, FreePointSetsLeavesNoPointerBehind) {
    CPlovitanView* view = Open(MakeImage("free.png", 100, 100, Qt::black));
    ASSERT_NE(view, nullptr);
    // Every pointer the view and its progress can hold into the sets is aimed at tracing: current
    // tracing, loaded tracing, hover object and tracing, and the selection. The object pointers
    // point into tracing's objects, which die along with it.
    CPatientProcess progress;
    view->m_pProgress = &progress;
    auto* tracing = new CurvedObjectInfo;
    tracing->AddLandmark(CZevraPoint(5, 5), 6, QStringLiteral("S"), GroupSkull);
    auto* other = new CurvedObjectInfo;
    view->m_pointSets = {tracing, other};
    view->m_setting.pCurrentTracing = tracing;
    progress.LoadedTracing = tracing;
    view->m_pHoverObject = &tracing->objects.front();
    view->m_pHoverTracing = tracing;
    view->m_selectedObjects = {&tracing->objects.front()};

    // FreePointSets is given the view's own list and leaves it empty.
    view->FreePointSets(view->m_pointSets);
    EXPECT_TRUE(view->m_pointSets.empty());
    EXPECT_EQ(view->m_setting.pCurrentTracing, nullptr);
    EXPECT_EQ(progress.LoadedTracing, nullptr);
    EXPECT_EQ(view->m_pHoverObject, nullptr);
    EXPECT_EQ(view->m_pHoverTracing, nullptr);
    EXPECT_TRUE(view->m_selectedObjects.empty());

    // Another progress's tracing is not the view's to forget.
    CurvedObjectInfo kept;
    // kept is not among the freed sets, so the progress's pointer to it stays.
    progress.LoadedTracing = &kept;
    view->m_pointSets = {new CurvedObjectInfo};
    view->FreePointSets(view->m_pointSets);
    EXPECT_EQ(progress.LoadedTracing, &kept);
    // progress is a local; the view's pointer to it is cleared before it dies.
    view->m_pProgress = nullptr;
}

TEST_F(PlovitanViewTest, SampleNormsReachOnlyTheCurrentTracingsTables) {
    CPlovitanView* view = Open(MakeImage("norms.png", 100, 100, Qt::black));
    ASSERT_NE(view, nullptr);
    sample_result_format row;
    row.MeasureIdx = 3;
    row.cells = {QStringLiteral("SNA"), QString(), QStringLiteral("82.0"), QStringLiteral("3.5")};
    sample_result_desc sample;
    sample.Name = QStringLiteral("Default");
    sample.Rows = {row};
    view->ApplySampleNorms({sample}); // no current tracing: nothing to do, nothing breaks

    CurvedObjectInfo tracing;
    ceph_method_result result;
    result.MethodName = QStringLiteral("Steiner");
    sample_result_desc table;
    table.Name = QStringLiteral("Default");
    // Two table rows for the same measure, both with 0 in cells 2 and 3.
    sample_result_format first = row;
    first.cells = {QStringLiteral("SNA"), QStringLiteral("80.1"), QStringLiteral("0"), QStringLiteral("0")};
    table.Rows = {first, first};
    result.Tables = {table};
    tracing.results = {result};
    view->m_setting.pCurrentTracing = &tracing;

    sample_result_desc otherSample = sample;
    otherSample.Name = QStringLiteral("Nordic");
    // "Nordic" matches no table (the tracing's table is named "Default"), so nothing changes.
    view->ApplySampleNorms({otherSample});
    EXPECT_EQ(tracing.results[0].Tables[0].Rows[0].cells[2], QStringLiteral("0"));

    // The matching sample writes cells 2 and 3 of the first row only; cell 1, the tracing's own
    // 80.1, is kept, and the second row of the same measure stays at 0.
    view->ApplySampleNorms({sample});
    const auto& rows = tracing.results[0].Tables[0].Rows;
    EXPECT_EQ(rows[0].cells[2], QStringLiteral("82.0"));
    EXPECT_EQ(rows[0].cells[3], QStringLiteral("3.5"));
    EXPECT_EQ(rows[0].cells[1], QStringLiteral("80.1"));
    EXPECT_EQ(rows[1].cells[2], QStringLiteral("0"));
    view->m_setting.pCurrentTracing = nullptr;
}

TEST_F(PlovitanViewTest, CursorSlots) {
    CPlovitanView* view = Open(MakeImage("cursor.png", 100, 100, Qt::black));
    ASSERT_NE(view, nullptr);
    // Slots 0 to 9 hold cursors as soon as the view exists; 10 and 255 are empty.
    for (int slot = 0; slot <= 9; ++slot)
        EXPECT_NE(view->CursorInSlot(slot), nullptr) << slot;
    EXPECT_EQ(view->CursorInSlot(0)->shape(), Qt::CrossCursor);
    EXPECT_EQ(view->CursorInSlot(1)->shape(), Qt::ArrowCursor);
    EXPECT_EQ(view->CursorInSlot(10), nullptr);
    EXPECT_EQ(view->CursorInSlot(255), nullptr);

    struct Case {
        int slot;
        int id;
        bool loaded;
    } cases[] = {{3, 0, false},     {255, 450, false}, {12, 450, true},
                 {12, 9999, false}, {-1, 450, false},  {256, 450, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(view->SetCursorSlot(c.slot, c.id), c.loaded) << c.slot << " " << c.id;
        if (c.slot >= 0 && c.slot <= 255) {
            EXPECT_EQ(view->CursorInSlot(c.slot) != nullptr, c.loaded) << c.slot << " " << c.id;
        }
    }

    QCursor chosen;
    // (196, 200) hits axis handle 1 and selects cursor slot 9. A miss at (100, 100) returns false
    // and sets the current slot to 255, the slot the cases show never holds a cursor.
    EXPECT_TRUE(view->HitTestAxis(&chosen, QPoint(196, 200)));
    EXPECT_EQ(view->m_currentCursorSlot, 9);
    EXPECT_EQ(view->m_draggedAxisHandle, 1);
    EXPECT_EQ(chosen.shape(), view->CursorInSlot(9)->shape());
    EXPECT_FALSE(view->HitTestAxis(&chosen, QPoint(100, 100)));
    EXPECT_EQ(view->m_currentCursorSlot, 255);
}

TEST_F(PlovitanViewTest, ModifiedViewMarksItsCaptionOnce) {
    struct Case {
        const char* title;
        bool modified;
        const char* after;
    } cases[] = {{"Initial", true, "Initial *"}, {"Initial *", true, "Initial *"}, {"Final", false, "Final"}};
    for (const Case& c : cases) {
        CPlovitanView* view = Open(MakeImage("caption.png", 50, 50, Qt::black), QString::fromUtf8(c.title));
        ASSERT_NE(view, nullptr);
        view->SetModified(c.modified);
        Render(*view);
        EXPECT_EQ(view->GetFrameCaption(), QString::fromUtf8(c.after));
    }
}

TEST_F(PlovitanViewTest, ImagelessViewSavesModifiedProgressesFirst) {
    CPlovitanView* edited = Open(MakeImage("edited.png", 60, 60, Qt::black));
    CPlovitanView* untouched = Open(MakeImage("untouched.png", 60, 60, Qt::black));
    CPlovitanView* layers = Open(QString());
    ASSERT_TRUE(edited && untouched && layers);
    ASSERT_NE(m_pane, nullptr);
    CPatientProcess editedProgress, untouchedProgress;
    editedProgress.SetModified();
    edited->m_pProgress = &editedProgress;
    edited->SetModified(true);
    untouched->m_pProgress = &untouchedProgress;

    // Painting the layers view saves only the view whose progress and view were both marked, and
    // after the save both marks are cleared.
    Render(*layers);
    ASSERT_EQ(m_pane->saved.size(), 1u);
    EXPECT_EQ(m_pane->saved[0], edited);
    EXPECT_FALSE(editedProgress.IsModified());
    EXPECT_FALSE(edited->IsModified());
    Render(*layers); // nothing left to save
    EXPECT_EQ(m_pane->saved.size(), 1u);
    // Both progresses are locals; the views' pointers to them are cleared before they die.
    edited->m_pProgress = nullptr;
    untouched->m_pProgress = nullptr;
}

TEST_F(PlovitanViewTest, PointFileShowsItsTracing) {
    CPlovitanView* view = Open(MakeImage("pt.png", 600, 500, Qt::black), QStringLiteral("Initial"));
    ASSERT_NE(view, nullptr);
    CPatientProcess progress;
    progress.ProcessIndex = 4;
    view->m_pProgress = &progress;
    // The progress's index and the view's index agree, both 4.
    view->m_progressIndex = 4;
    view->m_zoom = 1.0; // the file's points at the image's own size
    view->ApplyZoomScale();
    // Loading returns 1 for this fixture and appends one set to the view's list; the view takes it
    // as its current tracing, while the progress's LoadedTracing stays null.
    ASSERT_EQ(progress.LoadPointFile(view->m_pointSets, FixturePath("pt_v4_full.pt"), view), 1);
    ASSERT_EQ(view->m_pointSets.size(), 1u);
    CurvedObjectInfo* tracing = view->m_pointSets.front();
    EXPECT_EQ(view->m_setting.pCurrentTracing, tracing);
    EXPECT_EQ(progress.LoadedTracing, nullptr);
    const PointFileViewRecord record = view->GetViewRecord();
    // These come from the fixture file: rotation mode 2 at 30 degrees, measure mode 2 (simple),
    // tooth fill 1 and a line colour.
    EXPECT_EQ(record.rotationMode, 2);
    EXPECT_DOUBLE_EQ(record.rotationAngle, 30.0);
    EXPECT_EQ(record.saveTime, 1546300800);
    EXPECT_EQ(record.measureMode, 2);
    EXPECT_EQ(view->m_toothFillMode, 1);
    EXPECT_EQ(view->m_lineToothColor, CColorRef(0x0066FF));
    // The caption gains the file's method name inside "-(" and ")".
    EXPECT_EQ(view->GetFrameCaption(), QStringLiteral("Initial-(测试分析法)"));
    // Written at scale 1.5, shown at zoom 1.
    const AnchorPoint* sella = tracing->FindPointByIndex(6, 2);
    ASSERT_NE(sella, nullptr);
    // 100 / 1.5 ≈ 66.67 and 120 / 1.5 = 80, which puts Sella inside QRect(63, 77, 8, 8) used
    // below.
    EXPECT_NEAR(sella->pt.x, 100 / 1.5, 1e-6);
    EXPECT_NEAR(sella->pt.y, 120 / 1.5, 1e-6);

    // The X-ray turned by the file's angle must not hide the tracing: draw it unturned here.
    view->m_rotationMode = 0;
    // These values show that CColorRef keeps red in its lowest byte: 0x0066FF paints as QRgb
    // 0xffff6600.
    const QRgb line = 0xffff6600;   // slot 3, 0x0066FF
    const QRgb marker = 0xffff0000; // slot 0, 0x0000FF
    const QRgb handle = 0xff563412; // slot 2, 0x123456
    const QImage simple = Render(*view);
    // Simple mode: only the contours of both modes, with their markers.
    EXPECT_EQ(CountColour(simple, line), 0);
    EXPECT_GT(CountColour(simple, marker, QRect(63, 77, 8, 8)), 4);
    EXPECT_GT(CountColour(simple, handle, QRect(37, 37, 8, 8)), 20);
    EXPECT_GT(CountColour(simple, handle, QRect(224, 37, 8, 8)), 20);

    // Measure mode 1 (full) brings in the lines, over 200 pixels, and takes away both the Sella
    // marker and every handle pixel.
    view->SetMeasureMode(1);
    const QImage full = Render(*view);
    EXPECT_GT(CountColour(full, line), 200);
    EXPECT_EQ(CountColour(full, marker, QRect(63, 77, 8, 8)), 0);
    EXPECT_EQ(CountColour(full, handle), 0);
}

// A view made directly on an image document, shown alone, for pixel checks of its painting.
class PlovitanViewDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        // This fixture runs without a main frame; the other fixture may have left one set.
        theApp.m_pMainFrame = nullptr;
        m_document.m_pImage = std::make_unique<QImage>(200, 150, QImage::Format_RGB32);
        m_document.m_pImage->fill(Qt::black);
        m_view = std::make_unique<CPlovitanView>(&m_document);
        m_view->resize(200, 150);
        // OnUpdate sets the view up from the document before it is shown; processEvents then
        // delivers the show and resize events.
        m_view->OnUpdate();
        m_view->show();
        QCoreApplication::processEvents();

        // Colours: markers red, driven points green, handles blue, lines white.
        m_tracing = new CurvedObjectInfo;
        // With red in CColorRef's low byte, 0x0000FF paints red and 0xFF0000 paints blue, matching
        // the QRgb values the draw tests look for.
        m_tracing->SetColorSetting(SlotMarkers, CColorRef(0x0000FF));
        m_tracing->SetColorSetting(SlotDrivenPoints, CColorRef(0x00FF00));
        m_tracing->SetColorSetting(SlotHandles, CColorRef(0xFF0000));
        m_tracing->SetColorSetting(SlotLines, CColorRef(0xFFFFFF));
        m_tracing->widths = {4, 4, 4, 2};

        CurvedObject curve; // Full mode only, soft tissue: a horizontal line at y 20
        curve.kind = ContourOpenCurve;
        curve.groupMask = GroupSoftTissue;
        curve.modeMask = 1;
        // D1 at (60, 20) is a driven point among the landmarks, and Drive at (100, 20) one among
        // the curve points; RebuildPath makes the line through A1, Drive and A2 from the points.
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

        // A copy of the shared landmark, turned into Nasion (landmark 7) at (160, 100) for full
        // mode only.
        CurvedObject fullOnly = both;
        fullOnly.modeMask = 1;
        fullOnly.landmarks = {Point("N", PointLandmark, 160, 100, 7)};
        m_tracing->objects.push_back(fullOnly);

        // The raw pointer goes into the view's list; the tests that call FreePointSets do not
        // touch m_tracing afterwards.
        m_view->m_pointSets = {m_tracing};
    }

    void TearDown() override { m_view.reset(); }

    CPlovitanDoc m_document;
    std::unique_ptr<CPlovitanView> m_view;
    CurvedObjectInfo* m_tracing = nullptr;
};

TEST_F(PlovitanViewDrawTest, FiltersAndMarkersByMode) {
    const QRgb white = 0xffffffff, red = 0xffff0000, green = 0xff00ff00, blue = 0xff0000ff;
    // lineArea spans columns 120–159 and rows 18–22 of the line between Drive and A2; driven and
    // anchorDriven are 5×5 squares around (100, 20) and (60, 20); sella and nasion are 6×6 squares
    // around (40, 100) and (160, 100).
    const QRect lineArea(120, 18, 40, 5), driven(98, 18, 5, 5), anchorDriven(58, 18, 5, 5);
    const QRect sella(37, 97, 6, 6), nasion(157, 97, 6, 6);
    struct Case {
        const char* what;
        int mode;
        int edit;
        int groups;
        int contours;
        int assistant;
        bool line, curveMarkers, sellaMarker, nasionMarker, drivenMarker;
    } cases[] = {
        {"full, not editing", 1, 0, 15, 1, 1, true, false, false, false, false},
        {"full, editing", 1, 1, 15, 1, 1, true, true, true, true, true},
        {"simple", 2, 0, 15, 1, 1, false, false, true, false, false},
        {"soft tissue hidden", 1, 1, 8, 1, 1, false, false, true, true, false},
        {"contours hidden", 1, 1, 15, 0, 1, false, true, true, true, true},
        {"assistant points hidden", 1, 1, 15, 1, 0, true, true, true, true, false},
    };
    // Each case sets all five switches, so no case depends on the one before it.
    for (const Case& c : cases) {
        m_view->m_setting.MeasureMode = c.mode;
        m_view->m_editMode = c.edit;
        m_view->m_shownGroups = c.groups;
        m_view->m_showContours = c.contours;
        m_view->m_showAssistantPoints = c.assistant;
        const QImage out = Render(*m_view);
        // Thresholds of 20 and 4 pixels leave room for antialiased strokes while staying far above
        // zero.
        EXPECT_EQ(CountColour(out, white, lineArea) > 20, c.line) << c.what;
        EXPECT_EQ(CountColour(out, red, sella) > 4, c.sellaMarker) << c.what;
        EXPECT_EQ(CountColour(out, red, nasion) > 4, c.nasionMarker) << c.what;
        EXPECT_EQ(CountColour(out, green, driven) > 4, c.drivenMarker) << c.what;
        // A driven point among the anchors is a marker of slot 0 and never hidden as assistant.
        EXPECT_EQ(CountColour(out, red, anchorDriven) > 4, c.curveMarkers) << c.what;
        // No case draws a handle, so blue never appears.
        EXPECT_EQ(CountColour(out, blue), 0) << c.what;
    }

    // With tracing lines off nothing of the tracing is drawn, even in edit mode and full mode, so
    // every pixel keeps the image's black.
    m_view->m_showTracingLines = 0;
    m_view->m_editMode = 1;
    m_view->m_setting.MeasureMode = 1;
    const QImage none = Render(*m_view);
    EXPECT_EQ(CountColour(none, 0xff000000), none.width() * none.height());
}

TEST_F(PlovitanViewDrawTest, BackgroundCoversTheScrolledImageArea) {
    // A picture with transparent pixels leaves the background to be seen through it.
    auto image = std::make_unique<QImage>(600, 400, QImage::Format_ARGB32);
    image->fill(Qt::transparent);
    m_document.m_pImage = std::move(image);
    // The sets are freed so only the image and its background are drawn; OnUpdate then takes the
    // new 600×400 picture.
    m_view->FreePointSets(m_view->m_pointSets);
    m_view->OnUpdate();
    QCoreApplication::processEvents();
    const QSize client = m_view->viewport()->size();
    m_view->horizontalScrollBar()->setValue(m_view->horizontalScrollBar()->maximum());
    m_view->verticalScrollBar()->setValue(m_view->verticalScrollBar()->maximum());
    // Scrolled to the end, the client's top-left is the image size minus the client size, so the
    // scroll area ends exactly at the image's edge.
    ASSERT_EQ(m_view->ClientToLogical(QPoint(0, 0)), QPoint(600 - client.width(), 400 - client.height()));
    const QImage out = Render(*m_view);
    // The transparent picture shows the background through it everywhere, the far bottom-right
    // corner included.
    EXPECT_EQ(CountColour(out, kGrey), client.width() * client.height());
    // The window's own paint shows the same.
    const QImage shown = m_view->viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(shown.pixel(client.width() - 1, client.height() - 1), kGrey);
}

TEST_F(PlovitanViewDrawTest, CursorTipKeepsClearOfTheRightEdge) {
    const int width = m_view->viewport()->width();
    // Merge command 2 draws its prompt beside the mouse point, which starts 5 pixels from the
    // right edge.
    m_view->m_mergeCommand = 2;
    m_view->m_mergePrompt = QStringLiteral("WWWW");
    m_view->m_lastMousePoint = QPoint(width - 5, 60);
    const QImage out = Render(*m_view);
    // The paint moves the stored point 32 pixels in from the edge, and the prompt's colour then
    // appears only in the last 16 columns of rows 50–79, never to their left.
    EXPECT_EQ(m_view->m_lastMousePoint, QPoint(width - 32, 60));
    const QRgb text = 0xffffff32;
    EXPECT_GT(CountColour(out, text, QRect(width - 16, 50, 16, 30)), 0);
    EXPECT_EQ(CountColour(out, text, QRect(0, 0, width - 16, 150)), 0);
}

TEST_F(PlovitanViewDrawTest, AxisAndRotationMarkersOnlyWithATracingInEditMode) {
    m_view->m_axisShown = true;
    m_view->m_rotationMode = 2;
    // Subnasale (landmark 13) at (150, 60), which the rotation markers mark in edit mode.
    m_tracing->AddLandmark(CZevraPoint(150, 60), 13, QStringLiteral("Sn"), GroupSoftTissue);
    const QImage notEditing = Render(*m_view);
    m_view->m_editMode = 1;
    const QImage editing = Render(*m_view);
    m_view->FreePointSets(m_view->m_pointSets);
    const QImage withoutTracing = Render(*m_view);

    auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) < 40 && std::abs(qGreen(a) - qGreen(b)) < 40 &&
               std::abs(qBlue(a) - qBlue(b)) < 40;
    };
    // On black, the half-transparent markers show as darker shades of their colours.
    const QRgb onBlack = qRgb(200 * 225 / 255, 180 * 225 / 255, 0);
    // The vertical axis line at x 10, below the handles.
    auto axisPixels = [&](const QImage& image) {
        // Counts pixels of column 10 in rows 110–149.
        int n = 0;
        for (int y = 110; y < 150; ++y)
            n += near(image.pixel(10, y), onBlack);
        return n;
    };
    EXPECT_EQ(axisPixels(notEditing), 0);
    EXPECT_GT(axisPixels(editing), 10);
    EXPECT_EQ(axisPixels(withoutTracing), 0);
    const QRgb yellow = qRgb(225, 225, 0);
    // (100, 75) is the centre of the 200×150 image, the centre that rotation mode 2 marks.
    EXPECT_TRUE(near(editing.pixel(100, 75), yellow)); // the image centre
    EXPECT_TRUE(near(editing.pixel(150, 60), yellow)); // Subnasale
    EXPECT_FALSE(near(notEditing.pixel(100, 75), yellow));
    EXPECT_FALSE(near(withoutTracing.pixel(100, 75), yellow));
}

// A translation handle alone draws nothing; with a rotation handle as well, both are drawn red
// around (50, 50) and (150, 50). Each pass builds its own local tracing, and the fixture's view
// only draws it.
TEST_F(PlovitanViewDrawTest, TransformHandlesNeedBothHandles) {
    const QRgb red = 0xffff0000;
    for (bool withRotation : {false, true}) {
        CurvedObjectInfo tracing;
        tracing.AddLandmark(CZevraPoint(50, 50), 70, QStringLiteral("T"), GroupSkull);
        tracing.objects.back().landmarks[0].type = PointTranslation;
        if (withRotation) {
            tracing.AddLandmark(CZevraPoint(150, 50), 71, QStringLiteral("R"), GroupSkull);
            tracing.objects.back().landmarks[0].type = PointRotation;
        }
        // DrawTransformHandles paints straight onto the given painter, with no scroll offset.
        QImage out(200, 100, QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::black);
        QPainter g(&out);
        m_view->DrawTransformHandles(g, tracing);
        g.end();
        EXPECT_EQ(CountColour(out, red, QRect(48, 48, 5, 5)) > 4, withRotation);
        EXPECT_EQ(CountColour(out, red, QRect(148, 48, 5, 5)) > 4, withRotation);
    }
}

TEST_F(PlovitanViewDrawTest, PaneGridByRowCount) {
    const QRgb red = 0xffff0000, blue = 0xff0000ff;
    struct Case {
        int rows;
        bool ricketts5;
        QPoint onRed;
        bool blueLines;
    } cases[] = {{1, false, {100, 50}, false}, {2, false, {100, 20}, false}, {1, true, {100, 50}, true}};
    for (const Case& c : cases) {
        m_view->m_paneRows = c.rows;
        m_view->m_ricketts5 = c.ricketts5;
        // 201 pixels high so that row 200, the bottom line of the 200-high rectangle, exists. The
        // bottom line of the first row is y 200 for one row and y 100 for two rows.
        QImage out(201, 201, QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::black);
        QPainter g(&out);
        m_view->DrawPaneGrid(g, QRect(0, 0, 200, 200));
        g.end();
        EXPECT_EQ(out.pixel(c.onRed), red) << c.rows;
        if (!c.ricketts5) { // the row's bottom line, which the blue frame covers otherwise
            EXPECT_EQ(out.pixel(100, 200 / c.rows), red) << c.rows;
        }
        // ricketts5 adds blue lines, one through (20, 150), and its blue frame covers the row's
        // bottom line, which is why that pixel is only checked without it.
        EXPECT_EQ(out.pixel(20, 150) == blue, c.blueLines) << c.rows;
    }
}

// --- Zoom, rotation and image adjustment through the main window's commands -----------------

namespace {

// Signs in for the ribbon's enabling rules and restores the earlier state.
struct SignedIn {
    // The member initializer runs before the constructor body, so old holds the state from before
    // 3 is written. The destructor restores it even when an ASSERT leaves the test body early.
    int old = theApp.m_loginInfo.state;
    SignedIn() { theApp.m_loginInfo.state = 3; }
    ~SignedIn() { theApp.m_loginInfo.state = old; }
};

const AnchorPoint& Landmark(CurvedObjectInfo& tracing, int index) {
    // Landmarks are looked up with 1 as FindPointByIndex's second argument. A miss records a
    // failure and returns a static default point, so the caller can still read .pt.
    const AnchorPoint* p = tracing.FindPointByIndex(index, 1);
    EXPECT_NE(p, nullptr) << index;
    static const AnchorPoint none;
    return p ? *p : none;
}

bool IsWhite(QRgb p) {
    // A threshold rather than exact white, so pixels blended at the square's edges after a turn
    // still count while black stays far below it.
    return qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200;
}

} // namespace

TEST_F(PlovitanViewTest, ZoomCommandsActOnTheActiveImageView) {
    SignedIn signedIn;
    CPlovitanView* view = Open(MakeImage("zoom.png", 2000, 1500, Qt::black));
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(m_frame->GetActiveView(), view);
    // Its first size message fitted it to the window.
    EXPECT_DOUBLE_EQ(view->m_zoom, FitZoom(view->maximumViewportSize(), QSize(2000, 1500)));
    EXPECT_EQ(m_frame->GetPaneText(3), ZoomStatusText(view->m_zoom));

    // 2000×1500 at 50% scrolls over 1000×750; the preset's mark is checked and the other presets'
    // marks are cleared.
    m_frame->OnCommand(ID_BUTTON_ZOOM_SCALE_50);
    EXPECT_EQ(view->m_zoom, 0.5);
    EXPECT_EQ(view->GetScrollSize(), QSize(1000, 750));
    EXPECT_EQ(m_frame->GetPaneText(3), QStringLiteral("Zoom Scale: 50%"));
    EXPECT_TRUE(m_frame->FindCommand(ID_BUTTON_ZOOM_SCALE_50)->isChecked());
    EXPECT_FALSE(m_frame->FindCommand(ID_BUTTON_ZOOM_SCALE_75)->isChecked());

    struct Case {
        int command;
        double before, after;
    } cases[] = {{ID_BUTTON_PATIENT_DIGITAL_ZOOM_IN, 4.95, 5.0},
                 {ID_BUTTON_PATIENT_DIGITAL_ZOOM_IN, 1.0, 1.1},
                 {ID_BUTTON_PATIENT_DIGITAL_ZOOM_OUT, 0.35, 0.3},
                 {ID_BUTTON_PATIENT_DIGITAL_ORIG_SIZE, 3.0, 1.0}};
    // Each case sets the zoom first. Zoom in and out move by 0.1 (1.0 to 1.1, 0.35 to 0.3), 4.95
    // ends at 5.0 rather than 5.05, and original size gives 1.0; the scroll size follows each new
    // zoom.
    for (const Case& c : cases) {
        view->m_zoom = c.before;
        m_frame->OnCommand(c.command);
        EXPECT_DOUBLE_EQ(view->m_zoom, c.after) << c.command;
        EXPECT_EQ(view->GetScrollSize(), ZoomedImageSize(QSize(2000, 1500), c.after)) << c.command;
    }
    // The steps leave the preset's mark alone.
    EXPECT_TRUE(m_frame->FindCommand(ID_BUTTON_ZOOM_SCALE_50)->isChecked());

    m_frame->OnCommand(ID_BUTTON_ZOOM_SCALE_120);
    // The preset reaches the zoom through a float, so exact equality needs double(1.2f), about
    // 1.2000000477.
    EXPECT_EQ(view->m_zoom, double(1.2f));
    EXPECT_EQ(m_frame->GetPaneText(3), QStringLiteral("Zoom Scale: 120%"));
    EXPECT_TRUE(m_frame->FindCommand(ID_BUTTON_ZOOM_SCALE_120)->isChecked());
    // The screen-size command sets the window-fitting scale, after which at most one scroll bar
    // shows.
    m_frame->OnCommand(ID_BUTTON_PATIENT_DIGITAL_SCREEN_SIZE);
    EXPECT_DOUBLE_EQ(view->m_zoom, view->GetFitScale(view->m_pDocImage));
    EXPECT_FALSE(view->horizontalScrollBar()->isVisible() && view->verticalScrollBar()->isVisible());

    EXPECT_TRUE(m_frame->FindCommand(ID_BUTTON_PATIENT_DIGITAL_ZOOM_IN)->isEnabled());
    // With login state 2 zoom in is disabled once UpdateCommandUI runs; state 3 is written back
    // for the rest of the test, and SignedIn restores the original at the end.
    theApp.m_loginInfo.state = 2;
    m_frame->UpdateCommandUI();
    EXPECT_FALSE(m_frame->FindCommand(ID_BUTTON_PATIENT_DIGITAL_ZOOM_IN)->isEnabled());
    theApp.m_loginInfo.state = 3;

    // The superimposition view has nothing to zoom.
    CPlovitanView* layers = Open(QString());
    // The layers view is active now; both commands leave its zoom at 1 and its preset at 0, and
    // zoom in is disabled.
    ASSERT_EQ(m_frame->GetActiveView(), layers);
    m_frame->OnCommand(ID_BUTTON_PATIENT_DIGITAL_ZOOM_IN);
    m_frame->OnCommand(ID_BUTTON_ZOOM_SCALE_200);
    EXPECT_EQ(layers->m_zoom, 1.0);
    EXPECT_EQ(layers->m_zoomPreset, 0);
    EXPECT_FALSE(m_frame->FindCommand(ID_BUTTON_PATIENT_DIGITAL_ZOOM_IN)->isEnabled());
}

TEST_F(PlovitanViewTest, ResizeRefitsTheImage) {
    SignedIn signedIn;
    CPlovitanView* view = Open(MakeImage("resize.png", 2000, 1500, Qt::black));
    ASSERT_NE(view, nullptr);
    m_frame->OnCommand(ID_BUTTON_ZOOM_SCALE_200);
    ASSERT_EQ(view->m_zoom, 2.0);
    QCoreApplication::processEvents();
    // Scroll bars came with the zoom; the area they take back counts as unchanged.
    EXPECT_TRUE(view->horizontalScrollBar()->isVisible());
    view->OnSize();
    EXPECT_EQ(view->m_zoom, 2.0);

    QWidget* frame = view->parentWidget();
    // Growing the frame by 120×60 changes the viewport, which refits the image below zoom 1 and
    // updates the status text.
    frame->resize(frame->width() + 120, frame->height() + 60);
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(view->m_zoom, FitZoom(view->maximumViewportSize(), QSize(2000, 1500)));
    EXPECT_LT(view->m_zoom, 1.0);
    EXPECT_EQ(m_frame->GetPaneText(3), ZoomStatusText(view->m_zoom));
}

TEST_F(PlovitanViewDrawTest, TracingIsReplacedOncePerZoomRatio) {
    // Scale 1 records the positions the tracing has now; the point called sella here is
    // objects.back(), the full-only landmark at (160, 100).
    m_view->SetPointSetsScale(m_view->m_pointSets, 1.0);
    AnchorPoint& sella = m_tracing->objects.back().landmarks.front();
    ASSERT_EQ(sella.pt, CZevraPoint(160, 100));
    // Zoom 2 doubles the scroll size to 400×300 and moves the point to (320, 200).
    m_view->m_zoom = 2.0;
    m_view->ApplyZoomScale();
    EXPECT_EQ(m_view->GetScrollSize(), QSize(400, 300));
    EXPECT_NEAR(sella.pt.x, 320, 1e-9);
    EXPECT_NEAR(sella.pt.y, 200, 1e-9);

    // Moved by hand: a zoom of the same ratio, or one within 1e-6 of it, leaves it there.
    sella.pt = CZevraPoint(1, 1);
    for (double zoom : {2.0, 2.0 + 1e-7}) {
        m_view->m_zoom = zoom;
        m_view->ApplyZoomScale();
        EXPECT_EQ(sella.pt, CZevraPoint(1, 1)) << zoom;
    }
    // 160 × 0.5 = 80 and 100 × 0.5 = 50: the new ratio places the point from its scale-1 position,
    // so the hand move to (1, 1) is not carried over.
    m_view->m_zoom = 0.5;
    m_view->ApplyZoomScale();
    EXPECT_NEAR(sella.pt.x, 80, 1e-9);
    EXPECT_NEAR(sella.pt.y, 50, 1e-9);
}

// An image view at zoom 1 whose X-ray shows a white square where Orbitale lies, and a tracing of
// Porion, Orbitale (unless left out) and Sella.
class PlovitanViewRotationTest : public PlovitanViewTest {
protected:
    void Prepare(bool withOrbitale) {
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Qt::black);
        // An 11×11 white square covering columns 195–205 and rows 145–155, centred on (200, 150),
        // where Orbitale is placed.
        QPainter(&image).fillRect(QRect(195, 145, 11, 11), Qt::white);
        static const QString folder = MakeTestFolder(QStringLiteral("view-rotation"));
        const QString path = folder + QStringLiteral("/rotation.png");
        image.save(path);
        m_view = Open(path);
        ASSERT_NE(m_view, nullptr);
        // Maximized at original size, the zoom is 1 and the viewport holds the whole image
        // unscrolled, so Render's pixel (x, y) is image pixel (x, y).
        m_view->parentWidget()->showMaximized();
        QCoreApplication::processEvents();
        m_frame->OnCommand(ID_BUTTON_PATIENT_DIGITAL_ORIG_SIZE);
        ASSERT_EQ(m_view->m_zoom, 1.0);
        ASSERT_GE(m_view->viewport()->width(), 400);
        ASSERT_GE(m_view->viewport()->height(), 300);

        // The catalogue's names, which the signed-in account's definitions bring.
        CCephEngine& engine = m_frame->m_cephEngine;
        for (ceph_point_def& point : engine.m_points)
            if (point.index == 2 || point.index == 3 || point.index == 6)
                point.point_name = QStringLiteral("P%1").arg(point.index);
        // Landmarks 2, 3 and 6 take the engine's names P2, P3 and P6.
        m_tracing = new CurvedObjectInfo;
        m_tracing->AddLandmark(CZevraPoint(100, 100), 2, engine.GetPointNameByIndex(2), GroupSkull);
        if (withOrbitale)
            m_tracing->AddLandmark(CZevraPoint(200, 150), 3, engine.GetPointNameByIndex(3), GroupSkull);
        m_tracing->AddLandmark(CZevraPoint(150, 250), 6, engine.GetPointNameByIndex(6), GroupSkull);
        m_view->m_pointSets = {m_tracing};
        m_view->m_setting.pCurrentTracing = m_tracing;
        // The tracing is set to scale 1 before the zoom is applied, so its coordinates are image
        // pixels; edit mode, full measure mode and the command refresh follow.
        m_view->SetPointSetsScale(m_view->m_pointSets, 1.0);
        m_view->ApplyZoomScale();
        m_view->SetEditMode(true);
        m_view->SetMeasureMode(1);
        m_frame->UpdateCommandUI();
    }

    CPlovitanView* m_view = nullptr;
    CurvedObjectInfo* m_tracing = nullptr;
};

TEST_F(PlovitanViewRotationTest, FHAlignmentTurnsTracingAndImageAlikeAndBack) {
    SignedIn signedIn;
    Prepare(true);
    QAction* fh = m_frame->FindCommand(ID_BUTTON_PATIENT_DIGITAL_ROATING_PIC_CURVE_DO_FH);
    EXPECT_TRUE(fh->isEnabled());
    EXPECT_TRUE(m_frame->FindCommand(ID_BUTTON_PATIENT_DIGITAL_ROATING_PIC_CURVE_DO_NOT)->isChecked());
    const CZevraPoint porion(100, 100), orbitale(200, 150), sella(150, 250);
    // a is the negative of the Porion–Orbitale line's angle to the horizontal, the turn that
    // brings that line level.
    const double a = -LineAngleToHorizontal(porion, orbitale);

    m_frame->OnCommand(ID_BUTTON_PATIENT_DIGITAL_ROATING_PIC_CURVE_DO_FH);
    EXPECT_EQ(m_view->m_rotationMode, 1);
    EXPECT_TRUE(m_view->IsModified());
    EXPECT_DOUBLE_EQ(m_view->m_rotationAngle, NormalizeAngle360(a));
    EXPECT_NEAR(Distance(m_view->m_rotationCenter, porion), 0, 1e-9);
    const CZevraPoint level = Landmark(*m_tracing, 3).pt;
    // Level with Porion: y stays 100 and x becomes 100 + √(100² + 50²) ≈ 211.80.
    EXPECT_NEAR(level.y, 100, 1e-9);
    EXPECT_NEAR(level.x, 100 + Distance(porion, orbitale), 1e-9);
    const CZevraPoint turnedSella = RotatePoint(sella, porion, a);
    EXPECT_NEAR(Landmark(*m_tracing, 6).pt.x, turnedSella.x, 1e-9);
    EXPECT_NEAR(Landmark(*m_tracing, 6).pt.y, turnedSella.y, 1e-9);
    EXPECT_TRUE(fh->isChecked());
    EXPECT_TRUE(m_frame->FindCommand(ID_BUTTON_PATIENT_DIGITAL_ROATING_PIC_CURVE)->isChecked());
    // The X-ray's square went with Orbitale.
    m_view->m_editMode = 0; // no markers over the picture
    QImage out = Render(*m_view);
    // The square is found at the rounded turned Orbitale, about (212, 100), and no longer at (200,
    // 150).
    EXPECT_TRUE(IsWhite(out.pixel(int(level.x + 0.5), int(level.y + 0.5))));
    EXPECT_FALSE(IsWhite(out.pixel(200, 150)));
    // A zoom keeps the image turned about Porion where the tracing has it.
    m_frame->OnCommand(ID_BUTTON_ZOOM_SCALE_150);
    EXPECT_NEAR(m_view->m_rotationCenter.x, 150, 1e-9);
    EXPECT_NEAR(Landmark(*m_tracing, 3).pt.x, level.x * 1.5, 1e-6);
    m_frame->OnCommand(ID_BUTTON_PATIENT_DIGITAL_ORIG_SIZE);

    m_view->m_editMode = 1;
    // No rotation brings each landmark back to within 1e-6 of where it was, after both the turn
    // and the zoom round trip.
    m_frame->OnCommand(ID_BUTTON_PATIENT_DIGITAL_ROATING_PIC_CURVE_DO_NOT);
    EXPECT_EQ(m_view->m_rotationMode, 0);
    EXPECT_EQ(m_view->m_rotationAngle, 0.0);
    for (auto [index, where] : {std::pair{2, porion}, std::pair{3, orbitale}, std::pair{6, sella}}) {
        EXPECT_NEAR(Landmark(*m_tracing, index).pt.x, where.x, 1e-6) << index;
        EXPECT_NEAR(Landmark(*m_tracing, index).pt.y, where.y, 1e-6) << index;
    }
    m_view->m_editMode = 0;
    out = Render(*m_view);
    EXPECT_TRUE(IsWhite(out.pixel(200, 150)));
    // Neither command showed any message.
    EXPECT_TRUE(Recorder().Messages().isEmpty());
}

TEST_F(PlovitanViewRotationTest, FHAlignmentWithoutOrbitaleChangesNothing) {
    SignedIn signedIn;
    Prepare(false);
    const CZevraPoint porion = Landmark(*m_tracing, 2).pt, sella = Landmark(*m_tracing, 6).pt;
    // Without Orbitale the FH command changes nothing: no rotation, no modified mark, no moved or
    // retyped point, and no message.
    m_frame->OnCommand(ID_BUTTON_PATIENT_DIGITAL_ROATING_PIC_CURVE_DO_FH);
    EXPECT_EQ(m_view->m_rotationMode, 0);
    EXPECT_FALSE(m_view->IsModified());
    EXPECT_EQ(m_view->m_rotationAngle, 0.0);
    EXPECT_TRUE(m_tracing->visible);
    EXPECT_EQ(Landmark(*m_tracing, 2).pt, porion);
    EXPECT_EQ(Landmark(*m_tracing, 2).type, PointLandmark);
    EXPECT_EQ(Landmark(*m_tracing, 6).pt, sella);
    EXPECT_TRUE(m_frame->FindCommand(ID_BUTTON_PATIENT_DIGITAL_ROATING_PIC_CURVE_DO_NOT)->isChecked());
    EXPECT_TRUE(Recorder().Messages().isEmpty());
}

TEST_F(PlovitanViewRotationTest, FreeRotationIsTakenBackByNoRotation) {
    SignedIn signedIn;
    Prepare(true);
    m_frame->OnCommand(ID_BUTTON_PATIENT_DIGITAL_ROATING_PIC_CURVE_DO_ANY);
    EXPECT_EQ(m_view->m_rotationMode, 2);
    // Free rotation turns about the image centre, (400 / 2, 300 / 2).
    const CZevraPoint centre(200, 150);
    EXPECT_EQ(m_view->m_rotationCenter, centre);
    // A drag turns the tracing about the image centre by 30 degrees, the image with it.
    m_tracing->SetTransformPoints(centre, CZevraPoint(210, 150));
    m_tracing->UpdateDrive();
    m_tracing->Rotate(PolarPoint(centre, 30, 10), true);
    m_tracing->SetScale(1.0);
    m_view->m_rotationAngle = 30;
    m_view->m_editMode = 0; // no markers over the picture
    const CZevraPoint turned = RotatePoint(CZevraPoint(100, 100), centre, 30);
    EXPECT_NEAR(Landmark(*m_tracing, 2).pt.x, turned.x, 1e-9);
    const QImage during = Render(*m_view);
    EXPECT_TRUE(IsWhite(during.pixel(200, 150))); // the centre stays
    // (203, 153) lies inside the unturned square, so its turned position must be white.
    const CZevraPoint corner = RotatePoint(CZevraPoint(203, 153), centre, 30);
    EXPECT_TRUE(IsWhite(during.pixel(int(corner.x + 0.5), int(corner.y + 0.5))));

    m_frame->OnCommand(ID_BUTTON_PATIENT_DIGITAL_ROATING_PIC_CURVE_DO_NOT);
    EXPECT_EQ(m_view->m_rotationMode, 0);
    EXPECT_EQ(m_view->m_rotationAngle, 0.0);
    for (auto [index, where] : {std::pair{2, CZevraPoint(100, 100)}, std::pair{3, CZevraPoint(200, 150)}}) {
        EXPECT_NEAR(Landmark(*m_tracing, index).pt.x, where.x, 1e-6) << index;
        EXPECT_NEAR(Landmark(*m_tracing, index).pt.y, where.y, 1e-6) << index;
    }
    const QImage after = Render(*m_view);
    // (204, 154) lies inside the unturned square.
    EXPECT_TRUE(IsWhite(after.pixel(204, 154)));
    // Turned by 30 degrees, the offset (3, 3) becomes about (1.10, 4.10) or (4.10, 1.10) depending
    // on the direction, so adding 3.5 and truncating lands on row 157 or column 207, outside the
    // unturned square.
    EXPECT_FALSE(IsWhite(after.pixel(int(corner.x + 3.5), int(corner.y + 3.5))));
}

TEST_F(PlovitanViewTest, AdjustmentCommandsChangeTheDrawnPixels) {
    SignedIn signedIn;
    CPatientProcess progress;
    progress.PatientName = QStringLiteral("Adjusted");
    progress.ProcessName = QStringLiteral("Initial");
    progress.ImagePath = QStringLiteral("xray.png");
    // The image is saved in the progress's own folder, the path the adjustments start from.
    ASSERT_TRUE(QDir().mkpath(progress.GetProcessDir()));
    QImage image(80, 60, QImage::Format_RGB32);
    image.fill(qRgb(200, 10, 100));
    ASSERT_TRUE(image.save(progress.GetImageFilePath()));
    CPlovitanView* view = Open(progress.GetImageFilePath());
    ASSERT_NE(view, nullptr);
    // The RGB of the drawn pixel (2, 2); the image is 80×60 of one colour, so any pixel inside it
    // would do.
    auto drawn = [view] {
        const QRgb p = Render(*view).pixel(2, 2);
        return std::array<int, 3>{qRed(p), qGreen(p), qBlue(p)};
    };
    using rgb = std::array<int, 3>;

    // Without a progress record there is no file to start from.
    m_frame->m_pBrightnessSlider->SetPos(128);
    // The view has no progress yet, so the command leaves adjust mode 0.
    m_frame->OnCommand(ID_BUTTON_IMAGE_PROC_BRIGHTNESS);
    EXPECT_EQ(view->m_adjustMode, 0);
    view->m_pProgress = &progress;

    m_frame->OnCommand(ID_BUTTON_IMAGE_PROC_BRIGHTNESS);
    EXPECT_EQ(view->m_adjustMode, 1);
    EXPECT_EQ(view->m_brightness, 128);
    // Each channel plus 128, limited to 255: 200 gives 255, 10 gives 138 and 100 gives 228.
    EXPECT_EQ(drawn(), (rgb{255, 138, 228}));
    EXPECT_TRUE(m_frame->FindCommand(ID_CHECK_IMAGE_PROC_ORIG)->isEnabled());
    EXPECT_FALSE(m_frame->FindCommand(ID_CHECK_IMAGE_PROC_ORIG)->isChecked());

    // Contrast starts from the file's pixels, not from the brighter picture.
    m_frame->m_pContrastSlider->SetPos(200);
    m_frame->OnCommand(ID_BUTTON_IMAGE_PROC_CONTRAST);
    EXPECT_EQ(view->m_adjustMode, 2);
    EXPECT_EQ(view->m_contrast, 200);
    // From the file's (200, 10, 100), the expected channels equal (v − 128) × 200 / 100 + 128
    // limited to 0..255: 200 gives 255, 10 gives 0 and 100 gives 72.
    EXPECT_EQ(drawn(), (rgb{255, 0, 72}));

    for (int twice = 0; twice < 2; ++twice) {
        m_frame->OnCommand(32955);
        EXPECT_EQ(view->m_adjustMode, 3);
        // Each expected channel is 255 minus the file's (200, 10, 100); running the command twice
        // gives the same picture, so the second run starts from the file's pixels too.
        EXPECT_EQ(drawn(), (rgb{55, 245, 155}));
    }
    // The command sets both sliders and the view back to brightness 0 and contrast 100.
    EXPECT_EQ(m_frame->m_pBrightnessSlider->GetPos(), 0);
    EXPECT_EQ(m_frame->m_pContrastSlider->GetPos(), 100);
    EXPECT_EQ(view->m_brightness, 0);
    EXPECT_EQ(view->m_contrast, 100);

    m_frame->m_pBrightnessSlider->SetPos(-128);
    m_frame->OnCommand(ID_BUTTON_IMAGE_PROC_BRIGHTNESS);
    // 200 − 128 = 72, and 10 and 100 minus 128 fall below 0 and stop there.
    EXPECT_EQ(drawn(), (rgb{72, 0, 0}));
    // The original-image command returns to the file's colours, resets the brightness to 0,
    // disables itself and shows it checked.
    m_frame->OnCommand(ID_CHECK_IMAGE_PROC_ORIG);
    EXPECT_EQ(view->m_adjustMode, 0);
    EXPECT_EQ(drawn(), (rgb{200, 10, 100}));
    EXPECT_EQ(m_frame->m_pBrightnessSlider->GetPos(), 0);
    EXPECT_EQ(view->m_brightness, 0);
    EXPECT_FALSE(m_frame->FindCommand(ID_CHECK_IMAGE_PROC_ORIG)->isEnabled());
    EXPECT_TRUE(m_frame->FindCommand(ID_CHECK_IMAGE_PROC_ORIG)->isChecked());

    // The source stays the picture first loaded, even when the file changes afterwards.
    image.fill(qRgb(0, 0, 0));
    ASSERT_TRUE(image.save(progress.GetImageFilePath()));
    m_frame->m_pContrastSlider->SetPos(100);
    // Contrast 100 leaves the colours unchanged, so the (200, 10, 100) drawn shows the source is
    // still the first-loaded picture rather than the now-black file.
    m_frame->OnCommand(ID_BUTTON_IMAGE_PROC_CONTRAST);
    EXPECT_EQ(drawn(), (rgb{200, 10, 100}));
    view->m_pProgress = nullptr;
}
