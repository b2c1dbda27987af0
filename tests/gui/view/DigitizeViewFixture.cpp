/*
 * Shared fixture for the digitizing view tests: every test gets a new, signed-in main frame, the
 * canonical method and landmark definitions, and a progress record for "ceph.jpg". TearDown clears
 * every pointer to that frame and to the progress record, then delivers pending deletions.
 * OpenView writes a grey 400×300 picture and opens it; PrepareRecord, Place and Start then fill
 * the view's record, place landmarks and open the landmark window. Move, Press, Release and Click
 * drive the view's viewport with mouse events.
 */
#include "DigitizeViewFixture.h"

#include "core/view/DigitizeTestSupport.h"

#include "core/app/PlovitanApp.h"
#include "core/view/DigitizeLists.h"
#include "gui/shell/ChildFrame.h"
#include "gui/shell/FrameLinks.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>

#include <algorithm>

// Runs once per suite; digitizing data goes to a fresh folder named for this suite.
void CDigitizeViewTest::SetUpTestSuite() {
    ASSERT_TRUE(theApp.InitFoldersAndConfig());
    UseFreshDigitizeDataFolder(QStringLiteral("digitize-view"));
}

void CDigitizeViewTest::SetUp() {
    Recorder().Clear();
    // Global frame links are reset, and the view kind is registered, before the frame is built.
    FrameLinks() = CFrameLinks();
    RegisterDigitizingView();
    m_frame = std::make_unique<CMainFrame>();
    ASSERT_TRUE(m_frame->LoadFrame());
    theApp.m_pMainFrame = m_frame.get();
    theApp.m_pAppWindow = m_frame.get();
    // A nonzero login state enables "Ceph"; the command test shows that state 0 disables it.
    theApp.m_loginInfo.state = 3;
    m_frame->resize(1200, 900);
    m_frame->show();
    ASSERT_TRUE(LoadCanonicalDefinitions(Engine()));
    // These values reappear in the command test as the tracing's progress index 4, its file name
    // "ceph.pt" and the frame title "Initial-ceph.jpg-(Tweed)".
    m_progress.ProcessIndex = 4;
    m_progress.ProcessName = QStringLiteral("Initial");
    m_progress.ImagePath = QStringLiteral("ceph.jpg");
    m_progress.PtPath = QStringLiteral("ceph.pt");
    // Cleared again so that messages raised while loading the frame or the definitions never count
    // in a test.
    Recorder().Clear();
}

void CDigitizeViewTest::TearDown() {
    // Views point at the fixture's m_progress, so the link is cut before the frame goes away.
    for (IPlovitanView* view : m_frame->m_viewList)
        if (auto* v = dynamic_cast<CPlovitanView*>(view))
            v->m_pProgress = nullptr;
    m_frame.reset();
    theApp.m_pMainFrame = nullptr;
    theApp.m_pAppWindow = nullptr;
    theApp.m_loginInfo.state = 0;
    // Deletions posted while the frame was destroyed run here, before the links are reset.
    Flush();
    FrameLinks() = CFrameLinks();
    Recorder().Clear();
}

CPlovitanView* CDigitizeViewTest::OpenView(bool withProgress) {
    // The counter gives every picture its own folder, so repeated calls never overwrite a file.
    static int made = 0;
    const QString path = MakeTestFolder(QStringLiteral("digitize-picture-%1").arg(++made)) + "/ceph.png";
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::darkGray);
    image.save(path);
    CChildFrame* frame = m_frame->CreateDocumentWindow(path);
    if (!frame)
        return nullptr;
    frame->setWindowTitle(QStringLiteral("View"));
    QCoreApplication::processEvents();
    auto* view = dynamic_cast<CPlovitanView*>(frame->GetView());
    // With withProgress false the view keeps no progress record; the command test uses this to
    // show that "Ceph" then opens no window.
    if (view && withProgress)
        view->m_pProgress = &m_progress;
    return view;
}

// Names of the method's landmarks whose measure type shares a bit with mode, in the method's
// order; an unknown method gives an empty list.
QStringList CDigitizeViewTest::MethodKeys(const QString& method, int mode) {
    QStringList keys;
    if (const std::vector<ceph_method_point>* points = Engine().GetMethodPoints(method))
        for (const ceph_method_point& p : *points)
            if (p.measure_type & mode)
                keys << Engine().GetPointNameByIndex(p.point_index);
    return keys;
}

void CDigitizeViewTest::PrepareRecord(CPlovitanView* view, const QString& method, int mode) {
    view->m_setting.MethodName = method;
    view->m_setting.MeasureMode = mode;
    view->m_setting.methPoint = *Engine().GetMethodPoints(method);
    view->m_setting.PointCount = static_cast<int>(view->m_setting.methPoint.size());
    // Digitizing starts at the first landmark; CreatePointSet then builds the current tracing and
    // returns 0 on success.
    view->m_setting.NextPointIndex = 0;
    ASSERT_EQ(view->CreatePointSet(), 0);
}

// Needs a current tracing, so PrepareRecord or CreatePointSet must run first.
void CDigitizeViewTest::Place(CPlovitanView* view, const QStringList& keys, int modeMask) {
    for (const QString& key : keys)
        PlaceLandmark(Engine(), *view->m_setting.pCurrentTracing, Engine().GetPointIndexByName(key),
                      modeMask);
}

CPlovitanView* CDigitizeViewTest::Start(const QString& method, bool atSella) {
    CPlovitanView* view = OpenView();
    if (!view)
        return nullptr;
    // The window fits the image on opening; these cases work in image pixels.
    view->SetZoom(1.0);
    view->ApplyZoomScale();
    PrepareRecord(view, method, kFullMode);
    const QStringList keys = DigitizeListKeys(Engine(), view->m_setting);
    QStringList placed{QStringLiteral("N")};
    // Adds every key ahead of "S" in digitizing order: for keys A, B, S, C it places N, A, B; if
    // "S" is absent, indexOf gives -1, clamped to 0, so only N is placed.
    if (atSella)
        placed << keys.mid(0, std::max<qsizetype>(keys.indexOf(QStringLiteral("S")), 0));
    Place(view, placed, kFullMode);
    // Returns null when the landmark window cannot be created, so callers never get a view with no
    // window.
    if (!view->CreateOperationWindow(m_frame.get()))
        return nullptr;
    view->BeginDigitizing();
    return view;
}

CDigitalDrawDlg* CDigitizeViewTest::Window(CPlovitanView* view) {
    return qobject_cast<CDigitalDrawDlg*>(view->m_pDigitalDrawDlg);
}

void CDigitizeViewTest::Move(CPlovitanView* view, QPoint pos, Qt::MouseButtons buttons) {
    QWidget* target = view->viewport();
    // The event carries the held buttons, so moving with Qt::LeftButton simulates a drag.
    QMouseEvent event(QEvent::MouseMove, QPointF(pos), QPointF(target->mapToGlobal(pos)), Qt::NoButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

void CDigitizeViewTest::Press(CPlovitanView* view, QPoint pos) {
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
}

void CDigitizeViewTest::Release(CPlovitanView* view, QPoint pos) {
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
}

void CDigitizeViewTest::Click(CPlovitanView* view, QPoint pos) {
    // Moving first gives the view the pointer position before the press.
    Move(view, pos);
    Press(view, pos);
    Release(view, pos);
}

CurvedObject* CDigitizeViewTest::SellaCurve(CPlovitanView* view) {
    // Returns the first open curve with more than ten points, or null if the tracing has none.
    for (CurvedObject& c : view->m_setting.pCurrentTracing->objects)
        if (c.kind == ContourOpenCurve && c.points.size() > 10)
            return &c;
    return nullptr;
}

void CDigitizeViewTest::Flush() {
    // Delivers only deferred deletions, so objects removed with deleteLater are destroyed now
    // while other posted events stay queued.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
