// The steps of start-up in their order, and the calls start-up makes into the window library and
// into the sign-in and patient browser dialogs, which other parts of the program provide.
#pragma once

#include <functional>

enum class CStartupStep {
    NotStarted,
    InstanceGuard,    // one instance per user
    Profile,          // the profile and its recent-file list
    FoldersAndConfig, // folders and the user configuration file
    PatientDatabase,  // patients.db opened, created or upgraded
    MainWindow,       // created
    ShowMainWindow,   // shown maximised
    SignIn,           // the sign-in dialog
    PatientBrowser,   // the patient browser
    Running,          // start-up finished: the message loop runs
};

struct CStartupHooks {
    // Creates the main window; false when it could not be made.
    std::function<bool()> createMainWindow;
    std::function<void()> showMainWindow;
    // Runs the sign-in dialog modally; true when the user signed in. Unset: no sign-in step.
    std::function<bool()> signIn;
    // Runs the patient browser modally. Unset: no browser step.
    std::function<void()> browsePatients;
};
