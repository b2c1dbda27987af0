// The main window's document windows and its services for views, the patient pane and the account
// code, through fake views and a fake patient pane.
#include "FrameFakes.h"

#include "core/app/AppWindow.h"
#include "core/app/PlovitanApp.h"
#include "core/app/PlovitanDoc.h"
#include "core/engine/BuiltinPointTable.h"
#include "gui/shell/ChildFrame.h"
#include "gui/shell/FrameLinks.h"
#include "gui/widgets/RibbonSlider.h"
#include "support/TestSupport.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QTest>

namespace {

using MainFrameServices = CMainFrameTest;

// Builds the exact save questions expected, in order, one for each title.
QStringList SaveQuestions(const QStringList& titles) {
    QStringList questions;
    for (const QString& title : titles)
        questions << QStringLiteral("Save window '%1' data?").arg(title);
    return questions;
}

TEST_F(MainFrameServices, ImageOpensAsADocumentInItsOwnWindow) {
    const QString picture = MakeImage("ceph.png", 64, 48);
    const QString text = MakeTestFolder("not-images") + "/notes.png";
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    struct Case {
        QString path;
        bool opens;
        QSize image; // empty: a document without one
    };
    // A valid picture opens with its size; a text file named .png and a missing file both fail; an
    // empty path opens a document with no image, whose view is kind 1.
    const Case cases[] = {
        {picture, true, QSize(64, 48)},
        {text, false, {}},
        {picture + ".missing", false, {}},
        {QString(), true, {}},
    };
    for (const Case& c : cases) {
        // Counts are taken before each open, so each case checks only the window and view it
        // added.
        const int windows = m_frame->m_mdiArea->subWindowList().size();
        const int views = m_views.size();
        EXPECT_EQ(theApp.OpenDocument(c.path), c.opens) << c.path.toStdString();
        EXPECT_EQ(m_frame->m_mdiArea->subWindowList().size(), windows + (c.opens ? 1 : 0));
        EXPECT_EQ(m_views.size(), views + (c.opens ? 1 : 0)) << "a view only for a document that loaded";
        if (!c.opens)
            continue;
        CFakeView* view = m_views.back();
        CChildFrame* frame = m_frame->GetActiveFrame();
        ASSERT_TRUE(frame && view);
        EXPECT_EQ(frame->GetView(), view);
        EXPECT_EQ(m_frame->GetActiveView(), view);
        EXPECT_EQ(m_frame->m_viewList.back(), view);
        EXPECT_EQ(view->document, frame->GetDocument());
        EXPECT_EQ(frame->GetDocument()->m_strImagePath, c.path);
        const QImage* image = frame->GetDocument()->GetImage();
        EXPECT_EQ(image ? image->size() : QSize(), c.image);
        EXPECT_EQ(view->GetViewKind(), c.image.isEmpty() ? 1 : 0);
    }
    EXPECT_TRUE(Recorder().Messages().isEmpty()) << "a failed open says nothing";
    // Neither the failed paths nor the empty path that did open are placed ahead of the picture in
    // the recent files.
    EXPECT_EQ(theApp.m_recentFiles.value(0), picture);
}

TEST_F(MainFrameServices, ClosingAModifiedViewAsksToSaveWithItsCaption) {
    const QString picture = MakeImage("close.png", 20, 20);
    struct Case {
        bool modified;
        CYesNoCancel answer;
        bool asked;
        bool saved;
        bool closes; // Cancel keeps the window and its work
    };
    // Cancel on a modified view keeps the window and its modified flag; an unmodified view closes
    // without any question, whatever answer is queued.
    const Case cases[] = {
        {true, CYesNoCancel::Yes, true, true, true},
        {true, CYesNoCancel::No, true, false, true},
        {true, CYesNoCancel::Cancel, true, false, false},
        {false, CYesNoCancel::Cancel, false, false, true},
    };
    for (const Case& c : cases) {
        Recorder().Clear();
        CFakeView* view = Open(picture, "Initial-ceph.jpg *");
        ASSERT_TRUE(view);
        view->modified = c.modified;
        const int saves = m_pane->saved.size();
        // The queued answer is what the recorder returns to the next save question.
        Recorder().QueueAnswer(c.answer);
        EXPECT_EQ(FrameOf(view)->close(), c.closes);
        // The question names the window without its unsaved mark.
        EXPECT_EQ(Recorder().Questions(), c.asked ? SaveQuestions({"Initial-ceph.jpg"}) : QStringList());
        EXPECT_EQ(m_pane->saved.size(), saves + (c.saved ? 1 : 0));
        // Runs the window's deferred delete so the view list and sub-window list reflect the
        // close.
        Flush();
        EXPECT_EQ(m_frame->m_viewList.empty(), c.closes);
        EXPECT_EQ(m_frame->m_mdiArea->subWindowList().isEmpty(), c.closes);
        // A kept window is closed with No so the next case starts with no views.
        if (!c.closes) {
            EXPECT_TRUE(view->modified);
            Recorder().QueueAnswer(CYesNoCancel::No);
            EXPECT_TRUE(FrameOf(view)->close());
            Flush();
        }
    }
}

TEST_F(MainFrameServices, ClosingTheMainWindowAsksForEachModifiedViewUntilOneIsCancelled) {
    const QString picture = MakeImage("all.png", 20, 20);
    // B is unmodified, so it is never asked about and closes quietly before C is reached.
    Open(picture, "A *")->modified = true;
    Open(picture, "B");
    Open(picture, "C-(Steiner+Wits) *")->modified = true;
    // The keep-alive timer must survive a cancelled close and stop after a completed one.
    theApp.StartKeepAliveTimer();

    // Cancel at "C" keeps "C" and the main window; "A" went with its No.
    Recorder().QueueAnswer(CYesNoCancel::No);
    Recorder().QueueAnswer(CYesNoCancel::Cancel);
    EXPECT_FALSE(m_frame->close());
    EXPECT_EQ(Recorder().Questions(), SaveQuestions({"A", "C-(Steiner+Wits)"}));
    // m_views.back() is C, the only view left after the cancelled close.
    EXPECT_EQ(m_frame->m_viewList, std::vector<IPlovitanView*>{m_views.back()});
    EXPECT_TRUE(m_views.back()->modified);
    EXPECT_TRUE(m_frame->isVisible());
    EXPECT_TRUE(theApp.m_bKeepAliveRunning);

    Recorder().Clear();
    // With no answer queued, C is asked about again and this time the close completes.
    EXPECT_TRUE(m_frame->close());
    EXPECT_EQ(Recorder().Questions(), SaveQuestions({"C-(Steiner+Wits)"}));
    EXPECT_TRUE(m_frame->m_viewList.empty());
    EXPECT_FALSE(theApp.m_bKeepAliveRunning);
}

// Showing the toolbar again after the first close means only the last close can be seen hiding it.
TEST_F(MainFrameServices, ClosingTheLastViewHidesTheViewToolBar) {
    const QString picture = MakeImage("bar.png", 20, 20);
    CFakeView* first = Open(picture, "first");
    CFakeView* second = Open(picture, "second");
    auto* bar = new CFakeToolBar(m_frame.get());
    m_frame->m_pDrawToolBar = bar;
    bar->show();
    FrameOf(first)->close();
    bar->show();
    FrameOf(second)->close();
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(MainFrameServices, ActivationHandsSlidersAndToolWindowsToTheView) {
    const QString picture = MakeImage("activate.png", 20, 20);
    CFakeView* one = Open(picture, "one");
    one->brightness = 30;
    one->contrast = 140;
    CFakeView* two = Open(picture, "two");
    two->brightness = -20;
    two->contrast = 60;
    // This view has no image; activating it sets both sliders and the view to 0 and 100,
    // overwriting the 77 and 12 set here.
    CFakeView* layers = Open(QString(), "Superimposition");
    layers->brightness = 77;
    layers->contrast = 12;
    auto* bar = new CFakeToolBar(m_frame.get());
    m_frame->m_pDrawToolBar = bar;

    struct Case {
        CFakeView* view;
        int brightness;
        int contrast;
    };
    // Activating the views in turn and back to the first shows the sliders follow each image
    // view's own values.
    const Case cases[] = {{one, 30, 140}, {layers, 0, 100}, {two, -20, 60}, {one, 30, 140}};
    for (const Case& c : cases) {
        bar->show();
        m_frame->ActivateFrame(FrameOf(c.view));
        EXPECT_EQ(m_frame->m_pBrightnessSlider->GetPos(), c.brightness);
        EXPECT_EQ(m_frame->m_pContrastSlider->GetPos(), c.contrast);
        EXPECT_EQ(c.view->brightness, c.brightness);
        EXPECT_EQ(c.view->contrast, c.contrast);
        // Only the active view shows its tool windows.
        for (CFakeView* view : {one, two, layers})
            EXPECT_EQ(view->toolWindowsShown, view == c.view);
        // Each activation hides the toolbar the loop just showed and hands it the new view.
        EXPECT_FALSE(bar->isVisible());
        EXPECT_EQ(bar->current, c.view);
    }
}

TEST_F(MainFrameServices, SavingAViewDropsItsSuperimpositionCacheAndReloadsTheLayers) {
    const QString picture = MakeImage("save.png", 20, 20);
    m_pane->patient.PatientName = "Li Lei";
    const QString cache = m_pane->patient.GetSuperimposeDir();
    QDir().mkpath(cache + "Initial_3_ceph/regions");
    QDir().mkpath(cache + "Final_4_ceph");
    QFile locked(cache + "Initial_3_ceph/regions/ceph_left.pt");
    ASSERT_TRUE(locked.open(QIODevice::WriteOnly));
    locked.close();
    // The file is made readable only by its owner before the save, to check that the cache folder
    // still goes.
    locked.setPermissions(QFileDevice::ReadOwner);

    // A null view saves nothing and returns 0.
    EXPECT_EQ(m_frame->SaveView(nullptr), 0);
    CFakeView* image = Open(picture, "Initial-ceph.jpg *");
    CFakeView* layers = Open(QString(), "Superimposition");
    // These progress fields match the Initial_3_ceph folder, which the save removes, and not
    // Final_4_ceph, which stays.
    image->hasProgress = true;
    image->progress.PatientName = "Li Lei";
    image->progress.ProcessName = "Initial";
    image->progress.ProcessIndex = 3;
    image->progress.ImagePath = "ceph.jpg";

    // A superimposition view saves itself, and nothing else is touched.
    EXPECT_EQ(m_frame->SaveView(layers), 1);
    EXPECT_EQ(layers->calls, QStringList{"SaveSuperimposition"});
    EXPECT_TRUE(m_pane->saved.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(cache + "Initial_3_ceph"));

    layers->calls.clear();
    m_pane->saveResult = -1;
    // The image view is activated first, yet after its save the superimposition view is the active
    // one.
    m_frame->ActivateFrame(FrameOf(image));
    EXPECT_EQ(m_frame->SaveView(image), -1) << "the pane's result";
    EXPECT_EQ(m_pane->saved, QList<IPlovitanView*>{image});
    EXPECT_FALSE(QFileInfo::exists(cache + "Initial_3_ceph")) << "read-only files go too";
    EXPECT_TRUE(QFileInfo::exists(cache + "Final_4_ceph"));
    EXPECT_EQ(layers->calls, (QStringList{"ClearLayerPointSets", "RefreshLayerList"}));
    EXPECT_EQ(m_frame->GetActiveView(), layers);
}

TEST_F(MainFrameServices, ClosingTheViewsOfAProgressOrTheSuperimpositionAsksNothingOrItsOwn) {
    const QString picture = MakeImage("progress.png", 20, 20);
    CFakeView* a = Open(picture, "a");
    CFakeView* b = Open(picture, "b");
    CFakeView* c = Open(picture, "c");
    a->progressIndex = 5;
    a->modified = true;
    b->progressIndex = 6;
    c->progressIndex = 5;
    // Views with progress index 5, a and c, close without a save question even though a is
    // modified; b, with index 6, stays.
    m_frame->ClosePatientViews(5);
    EXPECT_TRUE(Recorder().Questions().isEmpty());
    EXPECT_TRUE(m_pane->saved.isEmpty());
    EXPECT_EQ(m_frame->m_viewList, std::vector<IPlovitanView*>{b});

    // Only windows titled exactly Superimposition close, with or without the unsaved mark; the
    // modified one is asked about by its bare title, and the lower-case title stays open.
    CFakeView* modified = Open(QString(), "Superimposition *");
    modified->modified = true;
    CFakeView* plain = Open(QString(), "Superimposition");
    Open(QString(), "superimposition");
    m_frame->CloseSuperimpositionWindows();
    EXPECT_EQ(Recorder().Questions(), SaveQuestions({"Superimposition"}));
    EXPECT_EQ(m_frame->m_viewList.size(), 2u) << "the differently written one stays";
    EXPECT_EQ(std::count(m_frame->m_viewList.begin(), m_frame->m_viewList.end(), plain), 0);
}

TEST_F(MainFrameServices, SuperimpositionWindowOpensForTheOpenPatient) {
    m_pane->patient.PatientName = "Han Meimei";
    m_frame->OpenSuperimpositionWindow();
    CFakeView* view = m_views.back();
    // The superimposition view has no image, so it is kind 1; it is put into measure mode 1 and
    // edit mode, with the pane's patient passed to its compare dialog.
    EXPECT_EQ(view->GetViewKind(), 1);
    EXPECT_EQ(view->measureMode, 1);
    EXPECT_TRUE(view->editMode);
    EXPECT_EQ(view->comparePatient, "Han Meimei");
    EXPECT_EQ(m_frame->GetActiveFrame()->windowTitle(), "Superimposition");
    EXPECT_TRUE(Recorder().Messages().isEmpty());

    // Swapping the create link makes the next view's compare dialog fail, which brings the failure
    // message.
    FrameLinks().createView = [this](CPlovitanDoc* document, QWidget* parent) {
        auto* failing = new CFakeView(document, parent);
        failing->compareDialogWorks = false;
        m_views << failing;
        return failing;
    };
    m_frame->OpenSuperimpositionWindow();
    EXPECT_EQ(Recorder().Messages(), QStringList{"Create superimposition window failed!"});
}

TEST_F(MainFrameServices, MergeFollowsItsMode) {
    const QString picture = MakeImage("xray.png", 30, 30);
    const QString photo = MakeImage("photo.png", 40, 50);
    QString offered;
    QString answer;
    // Records the folder the picker is offered and returns the test's answer; an empty answer
    // stands for a cancelled file dialog.
    FrameLinks().pickHeadPhoto = [&](const QString& folder) {
        offered = folder;
        return answer;
    };
    CFakeView* view = Open(picture, "merge");
    m_frame->OpenMergeWindow(2);
    EXPECT_TRUE(view->calls.isEmpty()) << "no progress record: nothing";

    view->hasProgress = true;
    view->progress.PatientName = "Li Lei";
    view->progress.ProcessName = "Initial";
    // The user cancels the file dialog: no photo, no dialog.
    m_frame->OpenMergeWindow(2);
    // The picker is offered the progress record's process folder, and mode 2 reaches the view even
    // though no photo was chosen.
    EXPECT_EQ(offered, view->progress.GetProcessDir());
    EXPECT_EQ(view->mergeMode, 2);
    EXPECT_TRUE(view->calls.isEmpty());

    answer = photo;
    m_frame->OpenMergeWindow(2);
    // With a photo chosen the steps run in this order: load the photo, make the merge dialog,
    // redraw, begin; BeginMerge turns the view to kind 2.
    EXPECT_EQ(view->calls, (QStringList{"LoadHeadPhoto", "CreateMergeDialog", "Redraw", "BeginMerge"}));
    EXPECT_EQ(view->GetViewKind(), 2);

    // Load Picture with a photo loaded asks again; cancelling leaves the view without a photo.
    view->calls.clear();
    answer.clear();
    m_frame->OpenMergeWindow(1);
    EXPECT_FALSE(view->HasHeadPhoto());
    EXPECT_TRUE(view->calls.isEmpty());

    answer = photo;
    m_frame->OpenMergeWindow(1);
    EXPECT_EQ(view->calls, (QStringList{"LoadHeadPhoto", "BeginMerge"})) << "the dialog is made once";

    view->calls.clear();
    // Mode 0 resets the merge state and redraws without asking for a photo.
    m_frame->OpenMergeWindow(0);
    EXPECT_EQ(view->calls, (QStringList{"ResetMergeState", "Redraw"}));
    EXPECT_EQ(view->mergeMode, 0);

    // The newly opened view is the active one now; its merge dialog fails, so the message shows
    // and BeginMerge never runs, leaving it kind 0.
    CFakeView* other = Open(picture, "other");
    other->hasProgress = true;
    other->mergeDialogWorks = false;
    m_frame->OpenMergeWindow(2);
    EXPECT_EQ(Recorder().Messages(), QStringList{"Create merge operation window failed!"});
    EXPECT_EQ(other->GetViewKind(), 0);
}

TEST_F(MainFrameServices, SwitchAccountClosesEverythingThenSignsInAgain) {
    const QString picture = MakeImage("switch.png", 20, 20);
    Open(picture, "kept changes")->modified = true;
    m_frame->m_pUserPanel = new QWidget(m_frame.get(), Qt::Tool);
    m_frame->m_pUserPanel->show();
    // Catalogues of the signed-in user that the built-in ones replace.
    m_frame->m_cephEngine.m_points.resize(BuiltinPointTable().size() + 3);
    m_frame->m_cephEngine.m_methods.resize(2);

    // Two nested modal dialogs check that switching accounts closes every open modal before
    // sign-in runs.
    QDialog outer(m_frame.get());
    outer.setModal(true);
    outer.show();
    QDialog inner(&outer);
    inner.setModal(true);
    inner.show();
    bool cleanWhenSigningIn = false;
    // Takes a snapshot of the state at the moment sign-in runs: both dialogs hidden, no views, the
    // patient tree refreshed once, and the catalogues back to the built-in points and no methods.
    FrameLinks().runSignIn = [&] {
        ++m_signIns;
        cleanWhenSigningIn = !inner.isVisible() && !outer.isVisible() && m_frame->m_viewList.empty() &&
                             m_pane->refreshes == 1 &&
                             m_frame->m_cephEngine.m_points.size() == BuiltinPointTable().size() &&
                             m_frame->m_cephEngine.m_methods.empty();
        return false;
    };
    m_frame->SwitchAccount(); // as the keep-alive asks for it
    EXPECT_EQ(m_signIns, 1);
    EXPECT_TRUE(cleanWhenSigningIn);
    EXPECT_EQ(inner.result(), QDialog::Rejected);
    EXPECT_EQ(outer.result(), QDialog::Rejected);
    EXPECT_FALSE(m_frame->m_pUserPanel->isVisible());
    // With no answer queued the modified view is still asked about, and the switch goes on to
    // sign-in.
    EXPECT_EQ(Recorder().Questions(), SaveQuestions({"kept changes"}));
    EXPECT_TRUE(m_frame->isVisible());
}

// "Switch account" from the account panel, then Cancel at a view's save question: the user stays
// signed in, so the session goes on being checked.
TEST_F(MainFrameServices, CancelledSwitchOfAccountKeepsCheckingTheSession) {
    theApp.SetLoginInfo(3, "13800138000", "", 0, "", "s", "");
    Open(MakeImage("cancelled-switch.png", 20, 20), "kept changes")->modified = true;
    // Cancel at the save question stops the switch: sign-in never runs, the view stays, and the
    // keep-alive timer stopped beforehand is running again.
    Recorder().QueueAnswer(CYesNoCancel::Cancel);
    theApp.StopKeepAliveTimer(); // as the panel does before it asks the window
    m_frame->SwitchAccount();
    EXPECT_EQ(Recorder().Questions(), SaveQuestions({"kept changes"}));
    EXPECT_EQ(m_signIns, 0);
    EXPECT_EQ(m_views.size(), 1);
    EXPECT_TRUE(theApp.m_bKeepAliveRunning);
}

} // namespace
