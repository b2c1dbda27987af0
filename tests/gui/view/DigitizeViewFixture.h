// A main window as the program makes it, whose document windows show digitizing views, with the
// canonical analysis definitions in its engine and a signed-in user.
#pragma once

#include "core/database/PatientProcess.h"
#include "core/engine/CephEngine.h"
#include "core/tracing/CurvedObjectInfo.h"
#include "gui/shell/MainFrame.h"
#include "gui/view/DigitalDrawDlg.h"
#include "gui/view/PlovitanView.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

class CDigitizeViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // A view of a fresh picture, active, with the fixture's progress record when `withProgress`.
    CPlovitanView* OpenView(bool withProgress = true);
    CCephEngine& Engine() { return m_frame->m_cephEngine; }
    // Keys of the method's landmarks used in the mode, in the method's order.
    QStringList MethodKeys(const QString& method, int mode);
    // Puts method and mode into the view's record as "Digitize Setup" leaves them, and makes its
    // tracing.
    void PrepareRecord(CPlovitanView* view, const QString& method, int mode);
    // Adds the landmarks of the keys to the view's tracing in the given mode mask.
    void Place(CPlovitanView* view, const QStringList& keys, int modeMask);
    static void Flush();
    // A view digitizing the method in Full mode at zoom 1 with its landmark window open; "N" is
    // placed. `atSella`: every landmark listed before "S" is placed too, so that the first click
    // places Sella, whose contour is built towards "N".
    CPlovitanView* Start(const QString& method = QStringLiteral("Tweed"), bool atSella = false);
    static CDigitalDrawDlg* Window(CPlovitanView* view);
    // A mouse move over the viewport with the buttons held; left-button press, release, click.
    static void Move(CPlovitanView* view, QPoint pos, Qt::MouseButtons buttons = Qt::NoButton);
    static void Press(CPlovitanView* view, QPoint pos);
    static void Release(CPlovitanView* view, QPoint pos);
    static void Click(CPlovitanView* view, QPoint pos);
    // The Sella contour that placing "S" builds: an open curve of driven points.
    static CurvedObject* SellaCurve(CPlovitanView* view);

    std::unique_ptr<CMainFrame> m_frame;
    CPatientProcess m_progress;
};
