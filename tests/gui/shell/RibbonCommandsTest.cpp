// Every command the ribbon shows is served, or belongs to a capability the program does not have
// yet; the editing commands act on the active view's state as the ribbon marks them.
#include "core/app/PlovitanApp.h"
#include "core/app/RibbonDefinition.h"
#include "core/base/CommandIds.h"
#include "core/platform/DesktopOpen.h"
#include "gui/patient/PatientView.h"
#include "gui/shell/MainFrame.h"

#include "FrameFakes.h"
#include "gui/view/DigitizeViewFixture.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QFile>

#include <gtest/gtest.h>

#include <map>

namespace {

// Commands whose work is not in the program yet, with the capability they wait for. The list
// shrinks as capabilities land.
const std::map<int, const char*> kOpenCapabilities = {
    // A divider line inside the Rotation menu: no handler serves it, so it shows disabled.
    {ID_BUTTON_PATIENT_DIGITAL_ROATING_PIC_CURVE_SPLIT_LINE, "menu divider"},
};

} // namespace

class RibbonCommandsTest : public CDigitizeViewTest {};

TEST_F(RibbonCommandsTest, EveryRibbonCommandIsServedOrWaitsForANamedCapability) {
    // The main window as the program makes it, with its patient pane.
    RegisterPatientPane();
    CMainFrame frame;
    ASSERT_TRUE(frame.LoadFrame());
    frame.UpdateCommandUI();
    for (int id : RibbonCommandIds()) {
        const bool open = kOpenCapabilities.count(id) != 0;
        EXPECT_NE(frame.HasCommandHandler(id), open)
            << id << (open ? " is served but still listed as open" : " has no handler");
        if (open) {
            EXPECT_FALSE(frame.FindCommand(id)->isEnabled()) << id;
        }
    }
}

TEST_F(RibbonCommandsTest, SignedOutOnlyTheAlwaysCommandsAreEnabled) {
    OpenView();
    theApp.m_loginInfo.state = 2;
    m_frame->UpdateCommandUI();
    for (int id : {ID_BUTTON_PATIENT_SAVE_ONE, ID_BUTTON_PATIENT_DIGITAL_EDIT, ID_BUTTON_PATIENT_DIGITAL_HAND,
                   ID_BUTTON_PATIENT_DIGITAL_REPORT, ID_BUTTON_SYSTEM_SETTING})
        EXPECT_FALSE(m_frame->FindCommand(id)->isEnabled()) << id;
    for (int id : {ID_BUTTON_USER_LOGIN, ID_BUTTON_SYS_HELP, ID_BUTTON_SYS_UPDATE, ID_BUTTON_SYS_ABOUT,
                   ID_BUTTON_SYS_BACKUP_SET, ID_BUTTON_SYS_RESTORE})
        EXPECT_TRUE(m_frame->FindCommand(id)->isEnabled()) << id;
    // Signed in, Login shows the account panel.
    theApp.m_loginInfo.state = 3;
    m_frame->UpdateCommandUI();
    EXPECT_TRUE(m_frame->FindCommand(ID_BUTTON_USER_LOGIN)->isEnabled());
}

TEST_F(RibbonCommandsTest, EditDragAddPointAndFiltersChangeTheViewsState) {
    CPlovitanView* view = OpenView();
    ASSERT_TRUE(view);
    PrepareRecord(view, QStringLiteral("Downs"), kFullMode);
    m_frame->UpdateCommandUI();
    // Not editing: the editing commands that need edit mode are off.
    EXPECT_TRUE(m_frame->FindCommand(ID_BUTTON_PATIENT_DIGITAL_EDIT)->isEnabled());
    EXPECT_FALSE(m_frame->FindCommand(ID_BUTTON_PATIENT_DIGITAL_EDIT_ADD_POINT)->isEnabled());

    m_frame->OnCommand(ID_BUTTON_PATIENT_DIGITAL_EDIT);
    EXPECT_EQ(view->GetEditState().editMode, 1);
    EXPECT_TRUE(m_frame->FindCommand(ID_BUTTON_PATIENT_DIGITAL_EDIT)->isChecked());
    EXPECT_TRUE(m_frame->FindCommand(ID_BUTTON_PATIENT_DIGITAL_EDIT_ADD_POINT)->isEnabled());

    m_frame->OnCommand(ID_BUTTON_PATIENT_DIGITAL_EDIT_ADD_POINT);
    EXPECT_EQ(view->GetEditState().addPoint, 1);
    EXPECT_TRUE(m_frame->FindCommand(ID_BUTTON_PATIENT_DIGITAL_EDIT_ADD_POINT)->isChecked());

    // Hiding the tracing clears the add-point flag and disables "Add Point".
    m_frame->OnCommand(ID_BUTTON_PATIENT_DIGITAL_EDIT_HIDE_CURVE);
    view_edit_state state = view->GetEditState();
    EXPECT_EQ(state.showTracing, 0);
    EXPECT_EQ(state.showAssistantPoints, 1);
    EXPECT_EQ(state.addPoint, 0);
    EXPECT_FALSE(m_frame->FindCommand(ID_BUTTON_PATIENT_DIGITAL_EDIT_ADD_POINT)->isEnabled());
    EXPECT_TRUE(m_frame->FindCommand(ID_BUTTON_PATIENT_DIGITAL_EDIT_HIDE_CURVE)->isChecked());
    EXPECT_TRUE(m_frame->FindCommand(ID_BUTTON_PATIENT_DIGITAL_EDIT_LINE_POINT)->isChecked());
    m_frame->OnCommand(ID_BUTTON_PATIENT_DIGITAL_EDIT_HIDE_NONE);
    EXPECT_FALSE(m_frame->FindCommand(ID_BUTTON_PATIENT_DIGITAL_EDIT_LINE_POINT)->isChecked());

    m_frame->OnCommand(ID_BUTTON_PATIENT_DIGITAL_EDIT_BASE_LINE);
    EXPECT_TRUE(view->GetEditState().referenceAxis);
    EXPECT_TRUE(m_frame->FindCommand(ID_BUTTON_PATIENT_DIGITAL_EDIT_BASE_LINE)->isChecked());

    // Drag: hand mode, and "Edit" then takes the points back.
    m_frame->OnCommand(ID_BUTTON_PATIENT_DIGITAL_HAND);
    state = view->GetEditState();
    EXPECT_EQ(state.handMode, 1);
    EXPECT_EQ(state.mouseTool, 1);
    EXPECT_EQ(state.editTool, 0);
    EXPECT_TRUE(m_frame->FindCommand(ID_BUTTON_PATIENT_DIGITAL_HAND)->isChecked());
    m_frame->OnCommand(ID_BUTTON_PATIENT_DIGITAL_EDIT);
    state = view->GetEditState();
    EXPECT_EQ(state.handMode, 0);
    EXPECT_EQ(state.mouseTool, 0);
    EXPECT_EQ(state.editMode, 1);

    // Leaving edit mode shows the tracing again and marks the edit finished.
    m_frame->OnCommand(ID_BUTTON_PATIENT_DIGITAL_EDIT_HIDE_CURVE_AND_WHITE_POINT);
    m_frame->OnCommand(ID_BUTTON_PATIENT_DIGITAL_EDIT);
    state = view->GetEditState();
    EXPECT_EQ(state.editMode, 0);
    EXPECT_EQ(state.editFinished, 1);
    EXPECT_EQ(state.showTracing, 1);
}

TEST_F(RibbonCommandsTest, SaveFollowsTheModifiedFlagAndUpdateAndHelpSpeak) {
    CPlovitanView* view = OpenView();
    ASSERT_TRUE(view);
    m_frame->UpdateCommandUI();
    EXPECT_FALSE(m_frame->FindCommand(ID_BUTTON_PATIENT_SAVE_ONE)->isEnabled());
    EXPECT_FALSE(m_frame->FindCommand(ID_BUTTON_PATIENT_SAVE_ALL)->isEnabled());
    view->SetModified(true);
    m_frame->UpdateCommandUI();
    EXPECT_TRUE(m_frame->FindCommand(ID_BUTTON_PATIENT_SAVE_ONE)->isEnabled());
    EXPECT_TRUE(m_frame->FindCommand(ID_BUTTON_PATIENT_SAVE_ALL)->isEnabled());

    m_frame->OnCommand(ID_BUTTON_SYS_UPDATE);
    EXPECT_EQ(Recorder().Messages(), QStringList{QStringLiteral("Zevra is the newest version!")});

    // Help names a missing manual, and opens the manual beside the program once it is there (the
    // test program's folder holds none of its own).
    QStringList opened;
    bool desktopOpens = true;
    SetDesktopOpener([&](const QString& path) {
        opened << path;
        return desktopOpens;
    });
    const QString manual = HelpManualPath();
    QFile::remove(manual);
    Recorder().Clear();
    m_frame->OnCommand(ID_BUTTON_SYS_HELP);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(Recorder().Messages(), QStringList{"Help document file '" + manual + "' isn't existed!"});
    WriteFileBytes(manual, "%PDF-1.4\n");
    Recorder().Clear();
    m_frame->OnCommand(ID_BUTTON_SYS_HELP);
    EXPECT_EQ(opened, QStringList{manual});
    EXPECT_TRUE(Recorder().Messages().isEmpty());

    // A desktop without a program for it: the message names the manual, to be opened by hand.
    desktopOpens = false;
    m_frame->OnCommand(ID_BUTTON_SYS_HELP);
    QFile::remove(manual);
    ResetDesktopOpener();
    ASSERT_EQ(Recorder().Messages().size(), 1);
    EXPECT_TRUE(Recorder().Messages().front().contains("'" + manual + "'"))
        << Recorder().Messages().front().toStdString();
}

TEST_F(RibbonCommandsTest, SaveAndSaveAllHandModifiedViewsToThePatientPane) {
    CFakePane pane(m_frame.get());
    m_frame->m_pPatientPane = &pane;
    CPlovitanView* first = OpenView();
    CPlovitanView* second = OpenView();
    ASSERT_TRUE(first && second);
    first->SetModified(true);
    second->SetModified(true);
    m_frame->OnCommand(ID_BUTTON_PATIENT_SAVE_ONE); // the active view: the second
    EXPECT_EQ(pane.saved, QList<IPlovitanView*>{second});
    EXPECT_TRUE(first->IsModified());
    // Save.All: every modified view, in the order they were opened; a saved view is skipped.
    pane.saved.clear();
    m_frame->OnCommand(ID_BUTTON_PATIENT_SAVE_ALL);
    EXPECT_EQ(pane.saved, QList<IPlovitanView*>{first});
    first->SetModified(true);
    second->SetModified(true);
    pane.saved.clear();
    m_frame->OnCommand(ID_BUTTON_PATIENT_SAVE_ALL);
    EXPECT_EQ(pane.saved, (QList<IPlovitanView*>{first, second}));
    m_frame->m_pPatientPane = nullptr;
}
