// The main window's "Ceph" command on a digitizing view: "Digitize Setup", then the view's
// tracing and landmark window, the frame's title and edit mode.
#include "DigitizeViewFixture.h"

#include "core/app/PlovitanApp.h"
#include "core/base/CommandIds.h"
#include "gui/shell/ChildFrame.h"
#include "gui/view/DigitalDrawDlg.h"
#include "gui/view/DigitalInitDlg.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

namespace {

class DigitizeCommandTest : public CDigitizeViewTest {
protected:
    // Runs "Ceph", answering "Digitize Setup" with Start or Cancel; the number of setup dialogs
    // that appeared.
    int RunCeph(bool start) {
        int shown = 0;
        QTimer::singleShot(0, [&] {
            if (auto* dlg = qobject_cast<CDigitalInitDlg*>(QApplication::activeModalWidget())) {
                ++shown;
                (start ? dlg->m_startButton : dlg->m_cancelButton)->click();
            }
        });
        m_frame->OnCommand(ID_BUTTON_PATIENT_DIGITAL_DLG_START);
        QCoreApplication::processEvents(); // a timer left unused
        return shown;
    }
    bool Enabled() {
        m_frame->UpdateCommandUI();
        return m_frame->FindCommand(ID_BUTTON_PATIENT_DIGITAL_DLG_START)->isEnabled();
    }
};

} // namespace

TEST_F(DigitizeCommandTest, CephStartsDigitizingTheActiveView) {
    EXPECT_FALSE(Enabled());
    EXPECT_EQ(RunCeph(true), 0);
    EXPECT_EQ(Recorder().Messages(), QStringList{QStringLiteral("Please open patient image firstly!")});
    Recorder().Clear();

    CPlovitanView* view = OpenView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(Enabled());
    view->m_setting.MethodName = QStringLiteral("Tweed");
    view->m_handMode = 1;
    EXPECT_EQ(RunCeph(false), 1);
    EXPECT_EQ(view->m_pDigitalDrawDlg, nullptr);
    EXPECT_EQ(view->m_setting.pCurrentTracing, nullptr);

    EXPECT_EQ(RunCeph(true), 1);
    auto* dlg = qobject_cast<CDigitalDrawDlg*>(view->m_pDigitalDrawDlg);
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Edit Measurement Window - Tweed"));
    // At the main window's right edge, below the ribbon and the document tabs with their close
    // button and document list: no command is hidden behind it.
    QWidget* ribbon = m_frame->menuWidget();
    ASSERT_NE(ribbon, nullptr);
    std::vector<QWidget*> uncovered{ribbon};
    for (QWidget* child : m_frame->m_mdiArea->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child->isVisible() && (qobject_cast<QTabBar*>(child) || qobject_cast<QToolButton*>(child)))
            uncovered.push_back(child);
    ASSERT_EQ(uncovered.size(), 3u) << "the ribbon, the tabs and the document list";
    for (QWidget* widget : uncovered)
        EXPECT_FALSE(
            dlg->frameGeometry().intersects(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size())))
            << widget->metaObject()->className();
    EXPECT_LE(dlg->frameGeometry().right(), m_frame->mapToGlobal(QPoint(m_frame->width(), 0)).x());
    EXPECT_GT(dlg->frameGeometry().left(), m_frame->mapToGlobal(QPoint(m_frame->width() / 2, 0)).x());
    EXPECT_EQ(dlg->ItemKeys(), MethodKeys(QStringLiteral("Tweed"), kFullMode));
    CurvedObjectInfo* tracing = view->m_setting.pCurrentTracing;
    ASSERT_NE(tracing, nullptr);
    EXPECT_EQ(tracing->name, QStringLiteral("Tweed"));
    EXPECT_EQ(tracing->fileName, QStringLiteral("ceph.pt"));
    EXPECT_EQ(tracing->progressIndex, 4);
    EXPECT_EQ(tracing->spareWords, (std::array<int32_t, 2>{400, 300}));
    EXPECT_EQ(view->m_methodMask, Engine().GetMethodType(QStringLiteral("Tweed")));
    EXPECT_EQ(view->m_editMode, 1);
    EXPECT_EQ(view->m_measureDisplay, 0);
    EXPECT_EQ(view->m_handMode, 0);
    EXPECT_EQ(m_frame->FindFrame(view)->windowTitle(), QStringLiteral("Initial-ceph.jpg-(Tweed)"));

    // A second "Ceph" while the window is open does nothing.
    EXPECT_EQ(RunCeph(true), 0);
    EXPECT_EQ(view->m_pDigitalDrawDlg, dlg);
    EXPECT_TRUE(Recorder().Messages().isEmpty());
}

TEST_F(DigitizeCommandTest, CephNeedsAProgressRecordAndAnImageView) {
    CPlovitanView* view = OpenView(false);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(RunCeph(true), 1);
    EXPECT_EQ(view->m_pDigitalDrawDlg, nullptr);
    EXPECT_EQ(view->m_editMode, 0);
    EXPECT_TRUE(Recorder().Messages().isEmpty());

    // The image-less view: disabled, and the command asks nothing.
    CChildFrame* layers = m_frame->CreateDocumentWindow(QString());
    ASSERT_NE(layers, nullptr);
    QCoreApplication::processEvents();
    ASSERT_EQ(m_frame->GetActiveView()->GetViewKind(), 1);
    EXPECT_FALSE(Enabled());
    EXPECT_EQ(RunCeph(true), 0);

    // Signed out it is disabled even on an image view.
    m_frame->ActivateFrame(m_frame->FindFrame(view));
    EXPECT_TRUE(Enabled());
    theApp.m_loginInfo.state = 0;
    EXPECT_FALSE(Enabled());
}
