/*
 * Implements the recording CFakeView and CFakePane and the CMainFrameTest fixture shared by the
 * main-window tests. SetUp swaps the frame links so the main window builds these fakes, keeps
 * pointers to each one, then builds and shows the frame and registers it with theApp. TearDown
 * destroys the frame, flushes deferred deletes and resets the links and login info, so no test
 * sees another's frames or links. The fakes record what the frame asked of them in their calls
 * list, counters and fields.
 */
#include "FrameFakes.h"

#include "core/app/PlovitanApp.h"
#include "core/app/PlovitanDoc.h"
#include "gui/shell/MainFrame.h"

#include <QImageReader>

// A document with a loaded image gives kind 0, anything else, a null document included, kind 1;
// the view joins the main frame's view list only when a frame is registered with theApp, and the
// destructor removes it the same way.
CFakeView::CFakeView(CPlovitanDoc* doc, QWidget* parent) : QWidget(parent), document(doc) {
    kind = doc && doc->GetImage() ? 0 : 1;
    if (theApp.m_pMainFrame)
        theApp.m_pMainFrame->AddView(this);
}

CFakeView::~CFakeView() {
    if (theApp.m_pMainFrame)
        theApp.m_pMainFrame->RemoveView(this);
}

bool CFakeView::CreateCompareDialog(CPatient& patient, QWidget*) {
    calls << "CreateCompareDialog";
    comparePatient = patient.PatientName;
    return compareDialogWorks;
}

bool CFakeView::LoadHeadPhoto(const QString& path) {
    calls << "LoadHeadPhoto";
    // A missing or unreadable file reads as an empty size, so the load fails and any earlier photo
    // path is kept.
    if (QImageReader(path).size().isEmpty())
        return false;
    headPhoto = path;
    return true;
}

bool CFakeView::CreateMergeDialog(QWidget*) {
    calls << "CreateMergeDialog";
    // HasMergeDialog reports whatever the last creation attempt returned.
    hasMergeDialog = mergeDialogWorks;
    return mergeDialogWorks;
}

void CFakeView::BeginMerge() {
    calls << "BeginMerge";
    // Kind becomes 2 after BeginMerge, which MergeFollowsItsMode checks.
    kind = 2;
}

int CFakePane::SaveImageView(IPlovitanView* view) {
    saved << view;
    // Clears the view's modified flag whatever result the test set, then returns that result.
    view->SetModified(false);
    return saveResult;
}

#include "gui/shell/ChildFrame.h"
#include "gui/shell/FrameLinks.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QImage>
#include <QMdiArea>

void CMainFrameTest::SetUpTestSuite() {
    ASSERT_TRUE(theApp.InitFoldersAndConfig());
}

void CMainFrameTest::SetUp() {
    Recorder().Clear();
    theApp.m_loginInfo = cloud_user_info();
    FrameLinks() = CFrameLinks();
    // These lambdas capture the fixture, so TearDown resets the links before another fixture can
    // use them.
    FrameLinks().createView = [this](CPlovitanDoc* document, QWidget* parent) {
        auto* view = new CFakeView(document, parent);
        m_views << view;
        return view;
    };
    FrameLinks().createPatientPane = [this](QWidget* parent) {
        m_pane = new CFakePane(parent);
        // m_pane is a QPointer, so it turns null if the frame deletes the pane.
        return m_pane.data();
    };
    // The sign-in link only counts its runs and reports that sign-in did not succeed.
    FrameLinks().runSignIn = [this] {
        ++m_signIns;
        return false;
    };
    m_frame = std::make_unique<CMainFrame>();
    ASSERT_TRUE(m_frame->LoadFrame());
    // Registering the frame before any view exists lets every view add itself to the frame's list.
    theApp.m_pMainFrame = m_frame.get();
    theApp.m_pAppWindow = m_frame.get();
    m_frame->resize(1400, 900);
    m_frame->show();
}

void CMainFrameTest::TearDown() {
    // The frame goes first and its deferred deletes are flushed while the links still exist; only
    // then are the links reset.
    m_frame.reset();
    Flush();
    FrameLinks() = CFrameLinks();
    theApp.m_loginInfo = cloud_user_info();
    theApp.StopKeepAliveTimer();
    Recorder().Clear();
}

CFakeView* CMainFrameTest::Open(const QString& path, const QString& title) {
    CChildFrame* frame = m_frame->CreateDocumentWindow(path);
    if (!frame)
        return nullptr;
    frame->setWindowTitle(title);
    // Null when the frame cannot be made or its view is not a CFakeView.
    return dynamic_cast<CFakeView*>(frame->GetView());
}

CChildFrame* CMainFrameTest::FrameOf(CFakeView* view) const {
    return m_frame->FindFrame(view);
}

QString CMainFrameTest::MakeImage(const QString& name, int width, int height) {
    // The folder is made once per process and shared by every image.
    static const QString folder = MakeTestFolder(QStringLiteral("images"));
    const QString path = folder + QLatin1Char('/') + name;
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::gray);
    image.save(path);
    return path;
}

void CMainFrameTest::Flush() {
    // Deferred deletes are posted events that processEvents alone may not run, so they are sent
    // first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}
