// The main window itself: the ribbon against its definition, the enabling of commands, the Login
// button, the looks, popup menus and the user panel, and a clean shut-down after start-up.
#include "FrameFakes.h"

#include "core/app/AppStartup.h"
#include "core/app/PlovitanApp.h"
#include "core/app/RibbonDefinition.h"
#include "core/base/CommandIds.h"
#include "core/platform/Settings.h"
#include "core/pointfile/PointFileReader.h"
#include "gui/shell/ChildFrame.h"
#include "gui/shell/FrameLinks.h"
#include "gui/shell/MessageBoxSink.h"
#include "gui/widgets/RibbonApplicationButton.h"
#include "gui/widgets/RibbonBar.h"
#include "gui/widgets/RibbonPanel.h"
#include "gui/widgets/RibbonSlider.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionToolButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// Each row is one ribbon panel: its category, its name and the command ids of its elements in
// element order. RibbonMatchesItsDefinition compares the ribbon's panels with these rows one after
// another, so the rows must follow category order and then panel order.
struct CPanelRow {
    const char* category;
    const char* panel;
    std::vector<int> ids;
};

// The ribbon as the program shows it: categories, panels and the commands of their elements in
// order (the two image labels share 32894).
const CPanelRow kPanels[] = {
    {"Main", "Patient", {32871, 32925, 32872, 32873}},
    {"Main",
     "Operation",
     {32895, 32874, 32919, 32920, 32933, 32942, 32893, 32921, 32881, 32882, 32883, 32896, 32884, 32885, 32894,
      32894, 32918, 32916, 32917}},
    {"Main", "Result", {32876, 32930, 32875, 32954}},
    {"Main", "Setting", {32891, 32892, 32890}},
    {"System", "Local Backup", {32922, 32923}},
    {"System", "Cloud", {32962}},
    {"System", "System", {32929, 32928, 32927}},
};

// The command id of an element that carries a drop-down menu, with the ids of that menu's actions
// in the order the menu lists them.
struct CMenuRow {
    int owner;
    std::vector<int> ids;
};

// Each owner must be found by FindCommand and hold a menu, or the test stops at the ASSERT in the
// menu loop. Every id listed here also joins the set that is compared with RibbonCommandIds.
const CMenuRow kMenus[] = {
    {32920, {32947, 32948, 32949, 32950}},
    {32942, {32943, 32944, 32946, 32945}},
    {32896, {32899, 32900, 32901, 32902, 32903, 32904, 32905, 32906, 32907}},
    {32954, {32956, 32957}},
};

// An expected command text. It is compared exactly, whitespace included. Commands not listed here
// have no text check.
struct CTextRow {
    int id;
    const char* text;
};

// Each id here must also be among the expected ids, because the text loop dereferences
// FindCommand's result without a null check. It relies on the earlier ASSERT_NE having stopped the
// test for any missing command.
const CTextRow kTexts[] = {
    {32871, "New Open"},
    {32925, "Import Patient"},
    {32872, "Save"},
    {32873, "Save.All"},
    {32895, "Ceph"},
    {32874, "Edit"},
    {32919, "Add Point"},
    {32920, "Point-Line"},
    {32933, "Reference Axis"},
    {32942, "Rotation"},
    {32893, "Edit Option"},
    {32921, "Undo"},
    {32881, "Drag"},
    {32882, "Zoom In"},
    {32883, "Zoom Out"},
    {32896, "Zoom"},
    {32884, "Picture Size"},
    {32885, "Screen Size"},
    {32918, "Original Image"},
    {32876, "Report"},
    {32930, "Result Comparision"},
    {32875, "Superimpose"},
    {32954, "Merge"},
    {32891, "Customize"},
    {32892, "Parameter"},
    {32890, "Option"},
    {32922, "Backup Setting"},
    {32923, "Restore"},
    {32962, "Cloud Patients"},
    {32929, "Help"},
    {32928, "Update"},
    {32927, "About"},
    {32947, "Hide Tracing"},
    {32948, "Hide  Assistant Points"},
    {32949, "Hide Tracing and Assistant Points"},
    {32950, "Display All"},
    {32943, "FH Plane Alignment"},
    {32944, "Rotate Any Angle"},
    {32945, "No Rotation"},
    {32899, "50%"},
    {32902, "120%"},
    {32907, "500%"},
    {32956, "Load Picture"},
    {32957, "Cancel Merge"},
    {215, "Blue Style"},
    {216, "Black Style"},
    {217, "Silver Style"},
    {218, "Aqua Style"},
    {219, "Windows 7"},
};

// Available while nobody is signed in.
const std::set<int> kSignedOut = {32951, 32922, 32923, 32962, 32929, 32928, 32927, 215,  216,
                                  217,   218,   219,   57665, 32947, 32948, 32949, 32950};

// Reads each action's command id from its data. A null entry gives -1, so a gap shows up as a
// mismatch rather than a crash. An action whose data holds no int, such as a separator, gives 0
// through QVariant::toInt.
std::vector<int> Ids(const QList<QAction*>& commands) {
    std::vector<int> ids;
    for (QAction* command : commands)
        ids.push_back(command ? command->data().toInt() : -1);
    return ids;
}

using MainFrame = CMainFrameTest;

TEST_F(MainFrame, RibbonMatchesItsDefinition) {
    CMyRibbonBar* ribbon = m_frame->m_wndRibbonBar;
    ASSERT_NE(ribbon, nullptr);
    ASSERT_EQ(ribbon->GetCategoryCount(), 2);
    // Starts with two ids that appear in no panel, menu or tab row, so that the final comparison
    // with RibbonCommandIds still accounts for them.
    std::set<int> expected = {32951, 57665};
    size_t row = 0;
    for (int c = 0; c < ribbon->GetCategoryCount(); ++c) {
        for (CRibbonPanel* panel : ribbon->GetPanels(c)) {
            // Stops before reading past kPanels if the ribbon has more panels than the table. The
            // check after the loop catches the opposite case, where the ribbon has fewer.
            ASSERT_LT(row, std::size(kPanels));
            const CPanelRow& want = kPanels[row++];
            EXPECT_EQ(ribbon->GetCategoryName(c), want.category);
            EXPECT_EQ(panel->GetName(), want.panel);
            EXPECT_EQ(Ids(panel->GetElementCommands()), want.ids) << want.panel;
            expected.insert(want.ids.begin(), want.ids.end());
        }
    }
    EXPECT_EQ(row, std::size(kPanels));

    for (const CMenuRow& menu : kMenus) {
        QAction* owner = m_frame->FindCommand(menu.owner);
        ASSERT_TRUE(owner && owner->menu()) << menu.owner;
        EXPECT_EQ(Ids(owner->menu()->actions()), menu.ids) << menu.owner;
        expected.insert(menu.ids.begin(), menu.ids.end());
    }
    // Right of the tabs: Login, then the Style menu of the five looks.
    const QList<QToolButton*> tabRow = ribbon->GetTabElements();
    // Exactly two elements sit beside the tabs; the checks below index them directly.
    ASSERT_EQ(tabRow.size(), 2);
    EXPECT_EQ(tabRow[0]->defaultAction()->data().toInt(), ID_BUTTON_USER_LOGIN);
    EXPECT_EQ(tabRow[1]->text(), "Style");
    ASSERT_TRUE(tabRow[1]->defaultAction()->menu());
    EXPECT_EQ(Ids(tabRow[1]->defaultAction()->menu()->actions()),
              (std::vector<int>{215, 216, 217, 218, 219}));
    expected.insert({215, 216, 217, 218, 219});

    // Every command of the definition, and no other, is there with its id.
    const std::vector<int> defined = RibbonCommandIds();
    // Comparing sets ignores order and duplicates. For example, 32894 appears twice in the
    // Operation row but counts once.
    EXPECT_EQ(std::set<int>(defined.begin(), defined.end()), expected);
    // Every expected id must resolve to an action whose data holds that same id. Lookups by id
    // elsewhere in the tests depend on this.
    for (int id : expected) {
        QAction* command = m_frame->FindCommand(id);
        ASSERT_NE(command, nullptr) << id;
        EXPECT_EQ(command->data().toInt(), id);
    }
    for (const CTextRow& text : kTexts)
        EXPECT_EQ(m_frame->FindCommand(text.id)->text(), QString::fromUtf8(text.text)) << text.id;
    for (const CPanelRow& panel : kPanels)
        for (int id : panel.ids)
            if (id != 32894 && id != 32918 && id != 32916 && id != 32917) {
                EXPECT_FALSE(m_frame->FindCommand(id)->icon().isNull()) << "large image of " << id;
            }

    // The sliders take the window's ranges, not the definition's.
    ASSERT_TRUE(m_frame->m_pBrightnessSlider && m_frame->m_pContrastSlider);
    // Brightness runs from -128 to 128 and starts at the centre, 0. Contrast runs from 0 to 200
    // and starts at 100.
    EXPECT_EQ(m_frame->m_pBrightnessSlider->GetRangeMin(), -128);
    EXPECT_EQ(m_frame->m_pBrightnessSlider->GetRangeMax(), 128);
    EXPECT_EQ(m_frame->m_pBrightnessSlider->GetPos(), 0);
    EXPECT_EQ(m_frame->m_pContrastSlider->GetRangeMin(), 0);
    EXPECT_EQ(m_frame->m_pContrastSlider->GetRangeMax(), 200);
    EXPECT_EQ(m_frame->m_pContrastSlider->GetPos(), 100);
    // The frame's login pointer must be the very action the ribbon holds, not a copy.
    EXPECT_EQ(m_frame->m_pLoginButton, m_frame->FindCommand(ID_BUTTON_USER_LOGIN));
    EXPECT_FALSE(ribbon->GetApplicationButton()->GetImage().isNull());
    EXPECT_EQ(ribbon->GetApplicationButton()->size(), QSize(45, 45));
}

TEST_F(MainFrame, CommandsNeedAHandlerAndMostNeedASignIn) {
    const std::vector<int> ids = RibbonCommandIds();
    auto enabled = [this](int id) { return m_frame->FindCommand(id)->isEnabled(); };
    // Enabled before sign-in: the served commands that need no sign-in (the styles, backup and
    // restore, help, update, about, sign-in, the cloud patients and the application menu's exit).
    auto served = [](int id) {
        // The commands that are enabled before any handler is installed and before sign-in. With
        // only this set, UpdateCommandUI leaves every other command disabled.
        return (id >= 215 && id <= 219) || id == ID_BUTTON_SYS_BACKUP_SET || id == ID_BUTTON_SYS_ABOUT ||
               id == ID_BUTTON_SYS_RESTORE || id == ID_BUTTON_SYS_HELP || id == ID_BUTTON_SYS_UPDATE ||
               id == ID_BUTTON_USER_LOGIN || id == ID_BUTTON_CLOUD_PATIENT || id == ID_APP_EXIT;
    };
    m_frame->UpdateCommandUI();
    for (int id : ids)
        EXPECT_EQ(enabled(id), served(id)) << id;

    // A counting handler goes on every command that is not served. After that, every command has a
    // handler, and only the sign-in state decides whether it is enabled.
    int runs = 0;
    for (int id : ids)
        if (!served(id))
            m_frame->SetCommandHandler(id, [&runs] { ++runs; });
    // States 0 and 2 both count as signed out. The enabled set then equals kSignedOut, which is
    // wider than served. For example, the four items of 32920's menu (32947 to 32950) got a
    // handler at 327 and stay usable while signed out.
    for (int state : {0, 2}) {
        theApp.m_loginInfo.state = state;
        m_frame->UpdateCommandUI();
        for (int id : ids)
            EXPECT_EQ(enabled(id), kSignedOut.count(id) == 1) << "state " << state << ", command " << id;
        // The brightness slider must be disabled either as a whole or in its first child widget.
        EXPECT_FALSE(m_frame->m_pBrightnessSlider->isEnabled() &&
                     m_frame->m_pBrightnessSlider->findChild<QWidget*>()->isEnabled());
    }
    // State 3 is the only state this test treats as signed in.
    theApp.m_loginInfo.state = 3;
    m_frame->UpdateCommandUI();
    // Signed in, every command is on; Login then shows the account panel.
    for (int id : ids)
        EXPECT_TRUE(enabled(id)) << id;
    // Opening a new patient is not a served command, so triggering it runs the counting handler
    // installed at 327.
    m_frame->FindCommand(ID_BUTTON_PATIENT_OPEN_NEW)->trigger();
    EXPECT_EQ(runs, 1);

    // The update handler has the last word, and sets the marks.
    m_frame->SetCommandHandler(
        ID_BUTTON_PATIENT_DIGITAL_HAND, [] {},
        [](CCmdUI& cmdUI) {
            // An update handler overrides the state computed from sign-in. Even signed in, with a
            // command handler present, the command ends disabled and checked.
            cmdUI.Enable(false);
            cmdUI.SetCheck(true);
        });
    EXPECT_FALSE(enabled(ID_BUTTON_PATIENT_DIGITAL_HAND));
    EXPECT_TRUE(m_frame->FindCommand(ID_BUTTON_PATIENT_DIGITAL_HAND)->isChecked());
}

TEST_F(MainFrame, LoginButtonShowsTheSignedInUser) {
    m_frame->SetCommandHandler(ID_BUTTON_USER_LOGIN, [] {});
    QToolButton* button = m_frame->m_wndRibbonBar->GetTabElements().front();
    EXPECT_EQ(button->text(), "Login") << "as defined, until the account is known";
    const int shortWidth = button->sizeHint().width();
    // With state 3, the button shows the second argument as its text. The wider size hint shows
    // the button grows to fit that text.
    theApp.SetLoginInfo(3, "13800138000", "Nick", 1, "a@b.c", "session-1", "Clinic");
    EXPECT_EQ(button->text(), "13800138000");
    EXPECT_GT(button->sizeHint().width(), shortWidth);
    EXPECT_EQ(theApp.m_loginInfo.sessionid, "session-1");
    EXPECT_EQ(theApp.m_loginInfo.clinic, "Clinic");
    EXPECT_TRUE(m_frame->FindCommand(ID_BUTTON_CLOUD_PATIENT)->isEnabled()) << "served: enabled signed in";
    cloud_user_info signedOut;
    signedOut.state = 2;
    // A signed-out record resets the button to "LogIn", which is not the defined "Login" the
    // button starts with. It also clears the stored user name.
    theApp.SetLoginInfo(signedOut);
    EXPECT_EQ(button->text(), "LogIn");
    EXPECT_EQ(theApp.m_loginInfo.user_name, QString());
}

TEST_F(MainFrame, EachLookHasItsOwnColoursAndIsStored) {
    auto stored = [] { return OpenProfile()->value("ApplicationLook").toInt(); };
    std::set<std::pair<QString, QRgb>> seen;
    // Each of these eleven ids must both be stored in the profile and produce a (style name,
    // window colour) pair that no earlier id produced.
    for (int id : {205, 206, 207, 208, 209, 210, 215, 216, 217, 218, 219}) {
        m_frame->OnApplicationLook(id);
        EXPECT_EQ(stored(), id);
        const auto look = std::make_pair(QApplication::style()->name(),
                                         QApplication::palette().color(QPalette::Window).rgb());
        // insert returns false in .second when the pair is already in the set, which flags two ids
        // that look alike.
        EXPECT_TRUE(seen.insert(look).second) << id << " looks like another";
    }
    // Only the current look carries a check mark. After 218 is applied, 217 is left unchecked.
    m_frame->OnApplicationLook(218);
    m_frame->UpdateCommandUI();
    EXPECT_TRUE(m_frame->FindCommand(218)->isChecked());
    EXPECT_FALSE(m_frame->FindCommand(217)->isChecked());
    const QRgb aqua = QApplication::palette().color(QPalette::Window).rgb();

    // Ids without a look of their own keep the colours of the last of the four Office looks.
    for (int id : {212, 205, 300}) {
        // These ids are still written to the profile as given. The window colour stays the one
        // captured after 218.
        m_frame->OnApplicationLook(id);
        EXPECT_EQ(stored(), id);
    }
    EXPECT_EQ(QApplication::palette().color(QPalette::Window).rgb(), aqua);

    // No stored look: silver, written back when the window applies it.
    OpenProfile()->remove("ApplicationLook");
    // A new frame with no stored look settles on 217 and writes that value back to the profile.
    CMainFrame other;
    ASSERT_TRUE(other.LoadFrame());
    EXPECT_EQ(other.GetAppLook(), 217);
    EXPECT_EQ(stored(), 217);
}

TEST_F(MainFrame, PopupMenusOnlyForASignedInUser) {
    QMenu empty;
    QMenu menu;
    menu.addAction("Open");
    struct Case {
        int state;
        QMenu* menu;
        bool shown;
    };
    // Only state 3 with a non-empty menu shows a popup. An empty menu or a null one is refused
    // even when signed in.
    const Case cases[] = {
        {0, &menu, false}, {2, &menu, false}, {3, &menu, true}, {3, &empty, false}, {3, nullptr, false}};
    for (const Case& c : cases) {
        theApp.m_loginInfo.state = c.state;
        EXPECT_EQ(m_frame->OnShowPopupMenu(c.menu), c.shown) << c.state;
    }

    // A widget of the window asking for its context menu gets the request only when signed in.
    class CMenuProbe : public QWidget {
    public:
        explicit CMenuProbe(QWidget* parent) : QWidget(parent) {}
        int asked = 0;

    protected:
        // Accepting the event keeps it from travelling on to the parent widget, so the count
        // reflects only deliveries to the probe.
        void contextMenuEvent(QContextMenuEvent* event) override {
            ++asked;
            event->accept();
        }
    };
    // The probe sits inside the patient view. The same event is sent once at state 2 and once at
    // state 3. A final count of one means the signed-out request never reached the probe.
    auto* probe = new CMenuProbe(m_frame->m_wndPatientView);
    for (int state : {2, 3}) {
        theApp.m_loginInfo.state = state;
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(1, 1), probe->mapToGlobal(QPoint(1, 1)));
        QApplication::sendEvent(probe, &event);
    }
    EXPECT_EQ(probe->asked, 1);
}

TEST_F(MainFrame, ClickOutsideTheUserPanelHidesIt) {
    // Qt::Tool makes the panel a separate top-level window. It is placed 220 pixels in from the
    // frame's right edge and 60 pixels down.
    m_frame->m_pUserPanel = new QWidget(m_frame.get(), Qt::Tool);
    m_frame->m_pUserPanel->setGeometry(m_frame->geometry().right() - 220, m_frame->geometry().top() + 60, 200,
                                       150);
    auto* inside = new QWidget(m_frame->m_pUserPanel);
    inside->resize(50, 50);
    m_frame->m_pUserPanel->show();
    QTest::mouseClick(inside, Qt::LeftButton);
    EXPECT_TRUE(m_frame->m_pUserPanel->isVisible());
    // A click on the MDI viewport, outside the panel, must hide it. The click inside at 448 must
    // leave it shown.
    QTest::mouseClick(m_frame->m_mdiArea->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(m_frame->m_pUserPanel->isVisible());
}

TEST_F(MainFrame, StartUpThenCleanShutDownWritesTheConfiguration) {
    // The fixture's window stands in for the one start-up makes.
    m_frame.reset();
    std::unique_ptr<CMainFrame> frame;
    CStartupHooks hooks;
    // Builds the window the same way the fixture does and registers it with theApp. A failed
    // LoadFrame makes InitInstance fail.
    hooks.createMainWindow = [&frame] {
        frame = std::make_unique<CMainFrame>();
        if (!frame->LoadFrame())
            return false;
        theApp.m_pMainFrame = frame.get();
        theApp.m_pAppWindow = frame.get();
        return true;
    };
    hooks.showMainWindow = [&frame] { frame->show(); };
    // Stands in for the sign-in dialog by setting state 3 directly.
    hooks.signIn = [] {
        theApp.SetLoginInfo(3, "13800138000", "", 0, "", "s", "");
        return true;
    };
    const QString ini = theApp.GetNetUserIniPath();
    // Removes the file first, so the later read sees only what this run wrote.
    QFile::remove(ini);
    ASSERT_TRUE(theApp.InitInstance(hooks));
    ASSERT_TRUE(frame && frame->isVisible());
    EXPECT_EQ(frame->m_wndRibbonBar->GetTabElements().front()->text(), "13800138000");
    EXPECT_TRUE(frame->m_wndPatientView->isVisible());
    EXPECT_EQ(frame->GetPaneText(0), "Ready");

    // Sets the user name so that shut-down has a value to write to the file.
    theApp.m_config.usrName = QStringLiteral("13800138000");
    theApp.StartKeepAliveTimer();
    frame->close();
    // Closing the window must stop the keep-alive timer that was started just before.
    EXPECT_FALSE(theApp.m_bKeepAliveRunning);
    frame.reset();
    // Destroying the frame must clear the application's pointer to it, before ExitInstance runs.
    EXPECT_EQ(theApp.m_pMainFrame, nullptr);
    EXPECT_EQ(theApp.ExitInstance(), 0);
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    // The file is written as key:value lines, one per line, with PatientsDir first.
    EXPECT_TRUE(written.startsWith("PatientsDir:" + theApp.GetUserDataFolder().toUtf8() + "\n"))
        << written.constData();
    EXPECT_TRUE(written.contains("\nusrName:13800138000\n"));
    CPlovitanApp next;
    EXPECT_FALSE(next.CheckSingleInstance()) << "the lock goes with the program";
}

} // namespace

// The window's engine is registered for exactly the frame's lifetime. Construction alone sets it,
// without LoadFrame, and destruction clears it again.
TEST(MainFrameEngine, PointFilesNameThroughTheWindowsEngineWhileItStands) {
    ASSERT_EQ(PointFileGetEngine(), nullptr);
    {
        CMainFrame frame;
        EXPECT_EQ(PointFileGetEngine(), &frame.m_cephEngine);
    }
    EXPECT_EQ(PointFileGetEngine(), nullptr);
}

// Notices of success come in an information box; failures keep the warning box; Escape on the
// Yes/No/Cancel question keeps the work (Cancel).
TEST(MessageBoxSink, NoticesInformAndFailuresWarn) {
    CMessageBoxSink sink;
    QMessageBox::Icon seen = QMessageBox::NoIcon;
    // Notify, Show and AskYesNoCancel block until the box is closed. So the key press is queued on
    // a zero-delay timer, which fires once the box's modal loop runs. The timer records the box's
    // icon, then presses the key.
    auto closeNextBox = [&seen](int key) {
        QTimer::singleShot(0, [&seen, key] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // A failing ASSERT here only returns from the timer lambda; the test does not stop.
            ASSERT_NE(box, nullptr);
            seen = box->icon();
            QTest::keyClick(box, static_cast<Qt::Key>(key));
        });
    };
    closeNextBox(Qt::Key_Return);
    sink.Notify(QStringLiteral("Save successful!"));
    EXPECT_EQ(seen, QMessageBox::Information);
    closeNextBox(Qt::Key_Return);
    sink.Show(QStringLiteral("Save failed!"));
    EXPECT_EQ(seen, QMessageBox::Warning);
    // Escape on the question must map to Cancel, so the user's work stays.
    closeNextBox(Qt::Key_Escape);
    EXPECT_EQ(sink.AskYesNoCancel(QStringLiteral("Save window 'x' data?")), CYesNoCancel::Cancel);
    EXPECT_EQ(seen, QMessageBox::Question);
}

// The view's position text is the longest of the status bar: it shows whole.
TEST_F(MainFrame, StatusPanesShowTheirWholeText) {
    m_frame->resize(1600, 1000);
    m_frame->show();
    const QString text = QStringLiteral("Device Point: X-1354,Y-1137, Logic Point: X-12354,Y-10137");
    m_frame->SetPaneText(2, text);
    // Lets the layout settle before the pane's width is measured.
    QApplication::processEvents();
    // Pane 2 is found by its object name, "StatusPane2".
    auto* pane = m_frame->findChild<QLabel*>(QStringLiteral("StatusPane2"));
    ASSERT_NE(pane, nullptr);
    EXPECT_GE(pane->width(), pane->fontMetrics().horizontalAdvance(text));
    EXPECT_EQ(m_frame->GetPaneText(2), text);
}

namespace {

// The widest line of a text that may hold line breaks.
int TextWidth(const QFontMetrics& metrics, const QString& text) {
    // Measures each line on its own, so a label such as "Zoom\nIn" needs only the width of its
    // wider line.
    int width = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        width = std::max(width, metrics.horizontalAdvance(line));
    return width;
}

// What of the Main page a user sees at that window width: the page scrolls, or an element is
// hidden, clipped by the page or shows its text cut. Empty when all is well.
std::vector<std::string> MainPageFaults(CMainFrame& frame, int width) {
    std::vector<std::string> faults;
    // The height stays fixed at 1000, so only the width varies between calls.
    frame.resize(width, 1000);
    frame.show();
    QApplication::processEvents();
    CMyRibbonBar* ribbon = frame.m_wndRibbonBar;
    ribbon->SetActiveCategory(0);
    QApplication::processEvents();
    const QList<CRibbonPanel*> panels = ribbon->GetPanels(0);
    // The scroll area is assumed to be three parents above the first panel. If it is not found
    // there, the function reports "no page".
    auto* scroll = qobject_cast<QScrollArea*>(panels.value(0)->parentWidget()->parentWidget()->parentWidget());
    if (!scroll)
        return {"no page"};
    // A visible horizontal scroll bar means the page is wider than its viewport.
    if (scroll->horizontalScrollBar()->isVisible())
        faults.push_back("the page scrolls");
    const QRect page = scroll->viewport()->rect();
    // Runs three independent checks on one element. Each failure is named by the element's text
    // with whitespace collapsed, so a two-line label reads as one line.
    auto check = [&](QWidget* element, const QString& text, int room) {
        const std::string name = text.simplified().toStdString();
        if (!element->isVisible())
            faults.push_back(name + " hidden");
        const QRect shown(element->mapTo(scroll->viewport(), QPoint(0, 0)), element->size());
        // contains requires the whole element to lie inside the viewport. Being partly outside
        // counts as clipped.
        if (!page.contains(shown))
            faults.push_back(name + " clipped by the page");
        if (TextWidth(element->fontMetrics(), text) > room)
            faults.push_back(name + " text cut");
    };
    for (CRibbonPanel* panel : panels) {
        // The panel's name gets four pixels less than the panel's width.
        check(panel, panel->GetName(), panel->width() - 4);
        for (QToolButton* button : panel->findChildren<QToolButton*>()) {
            // Buttons inside a slider are checked against their full width, with no menu or icon
            // deduction.
            if (qobject_cast<CRibbonSlider*>(button->parentWidget())) {
                check(button, button->text(), button->width());
                continue;
            }
            // The room beside the menu arrow, and beside the icon of a button shown small.
            QStyleOptionToolButton option;
            option.initFrom(button);
            int room = button->width();
            if (button->popupMode() == QToolButton::MenuButtonPopup)
                room -= button->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, button);
            // For example, an 80 pixel button with a 16 pixel icon beside its text leaves 64
            // pixels for the text.
            if (button->toolButtonStyle() == Qt::ToolButtonTextBesideIcon)
                room -= button->iconSize().width();
            check(button, button->text(), room);
        }
        for (QLabel* label : panel->findChildren<QLabel*>())
            check(label, label->text(), label->contentsRect().width());
        for (QCheckBox* box : panel->findChildren<QCheckBox*>()) {
            QStyleOptionButton option;
            option.initFrom(box);
            // A check box's text gets its width minus the indicator's width.
            const int indicator = box->style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, box);
            check(box, box->text(), box->width() - indicator);
        }
        for (CRibbonSlider* slider : panel->findChildren<CRibbonSlider*>())
            check(slider, QString(), slider->width());
    }
    return faults;
}

} // namespace

// On a 1600 pixel window (a common clinic screen) the Main tab shows whole without scrolling, every
// element visible with its whole text; narrower windows show the text whole too, scrolling if
// they must.
TEST_F(MainFrame, MainTabFitsACommonScreen) {
    // How large the panels are there depends on the font's widths; with wider fonts panels turn
    // small from the right, which still fits.
    const auto forms = [this] {
        // Records, panel by panel in order, whether each panel is in its small form.
        std::vector<bool> small;
        for (CRibbonPanel* panel : m_frame->m_wndRibbonBar->GetPanels(0))
            small.push_back(panel->IsSmall());
        return small;
    };
    EXPECT_EQ(MainPageFaults(*m_frame, 1600), std::vector<std::string>());
    const std::vector<bool> wide = forms();
    EXPECT_FALSE(wide.front()) << "the first panel keeps its large buttons";
    // At narrower widths, scrolling and clipping by the page are filtered out as allowed. Hidden
    // elements and cut text still fail.
    for (int width : {1366, 1280, 1024, 800}) {
        std::vector<std::string> faults = MainPageFaults(*m_frame, width);
        faults.erase(std::remove_if(faults.begin(), faults.end(),
                                    [](const std::string& fault) {
                                        return fault == "the page scrolls" ||
                                               fault.find("clipped by the page") != std::string::npos;
                                    }),
                     faults.end());
        EXPECT_EQ(faults, std::vector<std::string>()) << width;
    }
    // Wide again, the panels take their wide forms again.
    EXPECT_EQ(MainPageFaults(*m_frame, 1600), std::vector<std::string>());
    // Going back to 1600 must restore the same small and large forms seen before, so shrinking the
    // window is fully undone.
    EXPECT_EQ(forms(), wide);
}
