// The main window: construction and layout, the application look, the Login button, the popup
// menu and user panel rules, the caption, the status bar and closing.
#include "gui/shell/MainFrame.h"

#include "core/app/AppLook.h"
#include "core/app/PlovitanApp.h"
#include "core/app/RibbonDefinition.h"
#include "core/base/CommandIds.h"
#include "core/platform/Settings.h"
#include "core/pointfile/PointFileReader.h"
#include "gui/shell/ChildFrame.h"
#include "gui/shell/FrameLinks.h"
#include "gui/shell/IPatientPane.h"
#include "gui/widgets/RibbonApplicationButton.h"
#include "gui/widgets/RibbonBar.h"
#include "gui/widgets/RibbonSlider.h"
#include "gui/widgets/SplashWnd.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QEventLoop>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QStatusBar>
#include <QStyleFactory>
#include <QTimer>

namespace {

constexpr int kStatusPaneCount = 6;
constexpr int kSplashBitmap = 349;
constexpr int kSplashMs = 2000;
constexpr int kPatientPaneWidth = 200;
constexpr char kWindowStateKey[] = "MainFrame/State";

} // namespace

CMainFrame::CMainFrame()
    : QMainWindow(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                               Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("MainFrame"));
    m_nAppLook = ReadAppLook();
    m_nOfficeLook = ID_VIEW_APPLOOK_OFF_2007_BLUE;
    // Point files read while this window stands name their points and methods through its engine.
    PointFileSetEngine(&m_cephEngine);
}

CMainFrame::~CMainFrame() {
    qApp->removeEventFilter(this);
    if (PointFileGetEngine() == &m_cephEngine)
        PointFileSetEngine(nullptr);
    // The windows made for the views and the user panel are this window's; the document windows
    // go first, so that their views leave the list while this window still stands.
    if (m_mdiArea)
        for (QMdiSubWindow* window : m_mdiArea->subWindowList())
            delete window;
    delete m_pDrawToolBar;
    m_pDrawToolBar = nullptr;
    delete m_pUserPanel;
    m_pUserPanel = nullptr;
    if (theApp.m_pMainFrame == this)
        theApp.m_pMainFrame = nullptr;
    if (theApp.m_pAppWindow == this)
        theApp.m_pAppWindow = nullptr;
}

bool CMainFrame::LoadFrame() {
    if (!OnCreate())
        return false;
    // The user's toolbars stand before the stored state puts them where they were.
    LoadUserToolbars();
    const QByteArray state = OpenProfile()->value(QLatin1String(kWindowStateKey)).toByteArray();
    if (!state.isEmpty())
        restoreState(state);
    return true;
}

bool CMainFrame::OnCreate() {
    // The splash shows while the window is built; start-up waits a second past its time.
    if (CSplashWnd::ShowSplash(kSplashMs, kSplashBitmap, this)) {
        QEventLoop wait;
        QTimer::singleShot(kSplashMs + 1000, &wait, &QEventLoop::quit);
        wait.exec();
    }

    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setViewMode(QMdiArea::TabbedView);
    m_mdiArea->setTabPosition(QTabWidget::North);
    m_mdiArea->setTabShape(QTabWidget::Rounded);
    m_mdiArea->setTabsClosable(true);
    m_mdiArea->setTabsMovable(true);
    m_mdiArea->setDocumentMode(true);
    setCentralWidget(m_mdiArea);
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, &CMainFrame::OnChildActivated);
    CreateWindowCommands();

    m_wndRibbonBar = new CMyRibbonBar(this);
    setMenuWidget(m_wndRibbonBar);
    BuildRibbon();

    m_MainButton = new CMyRibbonApplicationButton(m_wndRibbonBar);
    QImage logo;
    if (theApp.LoadResourceImage(RibbonDefinition().applicationImage, QStringLiteral("PNG"), logo))
        m_MainButton->SetImage(logo);
    m_MainButton->SetImageSize(QSize(45, 45));
    m_wndRibbonBar->SetApplicationButton(m_MainButton);

    m_pBrightnessSlider = m_wndRibbonBar->FindSlider(ID_BUTTON_IMAGE_PROC_BRIGHTNESS);
    if (!m_pBrightnessSlider)
        return false;
    m_pBrightnessSlider->SetRange(-128, 128);
    m_pBrightnessSlider->SetPos(0);
    m_pContrastSlider = m_wndRibbonBar->FindSlider(ID_BUTTON_IMAGE_PROC_CONTRAST);
    if (!m_pContrastSlider)
        return false;
    m_pContrastSlider->SetRange(0, 200);
    m_pContrastSlider->SetPos(100);
    m_pLoginButton = m_wndRibbonBar->FindByID(ID_BUTTON_USER_LOGIN);

    // Six text panes: the first stretches; the view writes its position into 2 and its zoom into 3.
    m_wndStatusBar = new QStatusBar(this);
    setStatusBar(m_wndStatusBar);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int paneWidth = (screen ? screen->availableGeometry().width() : 1280) / 8;
    for (int i = 0; i < kStatusPaneCount; ++i) {
        auto* pane = new QLabel(this);
        pane->setObjectName(QStringLiteral("StatusPane%1").arg(i));
        if (i == 0) {
            pane->setText(theApp.LangText(QStringLiteral("就绪"), QStringLiteral("Ready")));
            m_wndStatusBar->addWidget(pane, 1);
        } else {
            pane->setMinimumWidth(paneWidth);
            m_wndStatusBar->addPermanentWidget(pane);
        }
        m_statusPanes << pane;
    }

    if (!CreateDockingWindows())
        return false;

    OnApplicationLook(m_nAppLook);
    setWindowIcon(QIcon(QPixmap::fromImage(logo)));
    UpdateTitle();

    qApp->installEventFilter(this);
    m_updateTimer = new QTimer(this);
    connect(m_updateTimer, &QTimer::timeout, this, &CMainFrame::UpdateCommandUI);
    m_updateTimer->start(250);
    UpdateCommandUI();
    return true;
}

bool CMainFrame::CreateDockingWindows() {
    const QString title = theApp.LangText(QStringLiteral("病人视图"), QStringLiteral("Patient View"));
    m_wndPatientView = new QDockWidget(title, this);
    m_wndPatientView->setObjectName(QStringLiteral("PatientView"));
    // Resizable only: it can't float, close or hide.
    m_wndPatientView->setFeatures(QDockWidget::NoDockWidgetFeatures);
    m_wndPatientView->setAllowedAreas(Qt::LeftDockWidgetArea);
    QWidget* content = nullptr;
    if (FrameLinks().createPatientPane) {
        content = FrameLinks().createPatientPane(m_wndPatientView);
        m_pPatientPane = dynamic_cast<IPatientPane*>(content);
        if (!m_pPatientPane) {
            delete content;
            theApp.LangMessageBox(QStringLiteral("创建病人停靠窗口失败！"),
                                  QStringLiteral("Create patinet docking window failed!"));
            return false;
        }
    } else {
        content = new QWidget(m_wndPatientView);
    }
    content->setMinimumWidth(kPatientPaneWidth / 2);
    m_wndPatientView->setWidget(content);
    addDockWidget(Qt::LeftDockWidgetArea, m_wndPatientView);
    resizeDocks({m_wndPatientView}, {kPatientPaneWidth}, Qt::Horizontal);
    SetDockingWindowIcons(theApp.m_bHiColorIcons);
    return true;
}

void CMainFrame::SetDockingWindowIcons(bool hiColor) {
    QImage icon;
    if (theApp.LoadResourceImage(hiColor ? 162 : 161, QStringLiteral("PNG"), icon))
        m_wndPatientView->setWindowIcon(QIcon(QPixmap::fromImage(icon)));
}

void CMainFrame::OnApplicationLook(int id) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_nAppLook = id;
    const CAppLook look = AppLookFor(id, m_nOfficeLook);
    if (IsOfficeLook(look.paletteId))
        m_nOfficeLook = look.paletteId;
    if (QStyle* style = QStyleFactory::create(look.styleName))
        QApplication::setStyle(style);
    QApplication::setPalette(look.palette);
    if (m_wndRibbonBar)
        m_wndRibbonBar->SetColors(look.ribbonTop, look.ribbonBottom, look.ribbonBorder);
    update();
    WriteAppLook(id);
    QApplication::restoreOverrideCursor();
}

void CMainFrame::OnUpdateApplicationLook(CCmdUI& cmdUI) const {
    cmdUI.SetRadio(cmdUI.id == m_nAppLook);
}

void CMainFrame::SetLoginButtonText(const QString& text) {
    if (!m_pLoginButton)
        return;
    // The tab row keeps the button's right edge; it grows or shrinks to the left.
    m_pLoginButton->setText(text);
    m_pLoginButton->setIconText(text);
    update();
    UpdateCommandUI();
}

void CMainFrame::SwitchAccount() {
    QEvent request(static_cast<QEvent::Type>(WM_SWITCH_ACCOUNT));
    QCoreApplication::sendEvent(this, &request);
}

bool CMainFrame::OnShowPopupMenu(QMenu* menu) const {
    if (theApp.m_loginInfo.state != 3 || !menu)
        return false;
    return !menu->actions().isEmpty();
}

bool CMainFrame::event(QEvent* event) {
    if (event->type() == static_cast<QEvent::Type>(WM_SWITCH_ACCOUNT)) {
        OnSwitchAccount();
        return true;
    }
    return QMainWindow::event(event);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this)
        return false;
    // No popup menus in the main window before sign-in.
    if (event->type() == QEvent::ContextMenu && theApp.m_loginInfo.state != 3)
        return true;
    // A click outside the visible user panel hides it.
    if (event->type() == QEvent::MouseButtonPress && event->spontaneous() && m_pUserPanel &&
        m_pUserPanel->isVisible()) {
        const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        if (!m_pUserPanel->frameGeometry().contains(at))
            m_pUserPanel->hide();
    }
    return false;
}

QMenu* CMainFrame::createPopupMenu() {
    // The patient pane stays where it is, so the frame's list of docks and toolbars is never
    // offered; the toolbar area offers the customize dialog instead, where the first user toolbar
    // is made.
    auto* menu = new QMenu(this);
    menu->addAction(m_pCustomizeCommand);
    if (OnShowPopupMenu(menu))
        return menu;
    delete menu;
    return nullptr;
}

void CMainFrame::OnClose() {
    close();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (!CloseAllViews()) {
        event->ignore();
        return;
    }
    theApp.StopKeepAliveTimer();
    OpenProfile()->setValue(QLatin1String(kWindowStateKey), saveState());
    event->accept();
    // Ends the message loop (a dialog's loop too) once the window is gone, or, closed while
    // start-up still runs its dialogs, keeps the loop from being entered.
    theApp.Quit();
}

QString CMainFrame::GetPatientDbPath() const {
    return theApp.GetPatientDbPath();
}

void CMainFrame::SetPaneText(int pane, const QString& text) {
    if (pane < 0 || pane >= m_statusPanes.size())
        return;
    QLabel* label = m_statusPanes[pane];
    label->setText(text);
    // A pane grows to its longest text and stays so, rather than cutting the text or jumping
    // with every mouse move.
    const int needed = label->fontMetrics().horizontalAdvance(text) + 2 * label->margin() + 8;
    if (pane != 0 && needed > label->minimumWidth())
        label->setMinimumWidth(needed);
    label->repaint();
}

QString CMainFrame::GetPaneText(int pane) const {
    return pane >= 0 && pane < m_statusPanes.size() ? m_statusPanes[pane]->text() : QString();
}

void CMainFrame::UpdateTitle() {
    // The document's name before the application's.
    const QString app = QStringLiteral("Zevra");
    QMdiSubWindow* active = m_mdiArea ? m_mdiArea->currentSubWindow() : nullptr;
    setWindowTitle(active && !active->windowTitle().isEmpty()
                       ? active->windowTitle() + QStringLiteral(" - ") + app
                       : app);
}

void CMainFrame::OnChildActivated(QMdiSubWindow* window) {
    if (auto* frame = qobject_cast<CChildFrame*>(window))
        frame->OnChildActivate();
    UpdateTitle();
    UpdateCommandUI();
}
