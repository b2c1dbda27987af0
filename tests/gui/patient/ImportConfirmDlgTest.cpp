// The name-clash dialog: each choice, the checks that keep it open, and closing it otherwise.
#include "gui/patient/ImportConfirmDlg.h"

#include "core/patient/PackageTestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

// Each case clicks one radio button on a fresh dialog, types a name and presses OK, then checks
// whether the dialog closed, its result, the messages recorded, and the choice and new name it
// reports.
TEST(ImportConfirmDlg, ChoicesAndTheChecksOfANewName) {
    UseNewDataFolder(QStringLiteral("confirm-dialog"));
    // The stored patient 张三 has progresses "Initial" and "Final", so renaming a progress to
    // "Final" clashes while "Next" does not, and a patient rename clashes with 张三.
    const CPatient stored =
        StorePatient(QStringLiteral("张三"), {QStringLiteral("Initial"), QStringLiteral("Final")}, 1);
    // Matches the suffix auto-rename appends: a dash, four digits, two, two, then six digits,
    // anchored at the end of the name.
    const QString stamp = QStringLiteral("-\\d{4}-\\d\\d-\\d\\d-\\d{6}$");
    struct Case {
        int kind;
        const char* button;
        QString typed;
        bool closes;
        int choice;
        QString newName; // a pattern
        QStringList shown;
    } cases[] = {
        {kImportKindProgress, "GiveUp", "", true, kImportGiveUp, "^$", {}},
        {kImportKindProgress, "AutoRename", "", true, kImportAutoRename, "^Initial" + stamp, {}},
        {kImportKindProgress, "Rename", "", false, kImportGiveUp, "^$", {"Please input name"}},
        {kImportKindProgress, "Rename", "a/b", false, kImportGiveUp, "^$", {"Please input name"}},
        {kImportKindProgress, "Rename", "Final", false, kImportGiveUp, "^$", {"Process already exist"}},
        {kImportKindProgress, "Rename", "Next", true, kImportRename, "^Next$", {}},
        {kImportKindProgress, "Cover", "", true, kImportCover, "^$", {}},
        {kImportKindPatient, "AutoRename", "", true, kImportAutoRename, "^" + stamp, {}},
        {kImportKindPatient,
         "Rename",
         "张三",
         false,
         kImportGiveUp,
         "^$",
         {"Patient already exist: Initial"}},
        {kImportKindPatient, "Rename", "张", true, kImportRename, "^张$", {}}, // a prefix is no clash
        {kImportKindPatient, "Rename", "temp", false, kImportGiveUp, "^$", {"Please input name"}},
    };
    for (const Case& c : cases) {
        // The loop shares one test body, so each failure is labelled with its button and typed
        // text.
        SCOPED_TRACE(std::string(c.button) + " " + c.typed.toStdString());
        CImportConfirmDlg dlg(c.kind, stored, QStringLiteral("Initial"));
        dlg.show();
        EXPECT_EQ(dlg.findChild<QLabel*>("ExistLabel")->text(), c.kind == kImportKindProgress
                                                                    ? "Process already exist: Initial"
                                                                    : "Patient already exist: Initial");
        EXPECT_TRUE(dlg.findChild<QRadioButton*>("GiveUp")->isChecked());
        dlg.findChild<QRadioButton*>(c.button)->click();
        dlg.findChild<QLineEdit*>("NewName")->setText(c.typed);
        // Cleared just before OK so that only the messages from this press are compared with
        // shown.
        Recorder().Clear();
        dlg.findChild<QPushButton*>("Ok")->click();
        EXPECT_EQ(dlg.isVisible(), !c.closes);
        // A refused OK leaves the result at Rejected while the dialog stays visible.
        EXPECT_EQ(dlg.result(), c.closes ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(Recorder().Messages(), c.shown);
        // When OK is refused, the choice stays at give-up and the new name stays empty, even
        // though another button was clicked.
        EXPECT_EQ(dlg.GetChoice(), c.choice);
        EXPECT_TRUE(QRegularExpression(c.newName).match(dlg.GetNewName()).hasMatch())
            << dlg.GetNewName().toStdString();
    }
}

// Escape closes the dialog and reports give-up even after Cover was clicked, so a dismissal never
// counts as a cover.
TEST(ImportConfirmDlg, EscapeGivesUp) {
    CImportConfirmDlg dlg(kImportKindProgress, CPatient(), QStringLiteral("Initial"));
    dlg.show();
    dlg.findChild<QRadioButton*>("Cover")->click();
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.GetChoice(), kImportGiveUp);
}
