// The run of the program: start-up with the main window, the message loop and shut-down.
#pragma once

class QApplication;

// Links the main window to the program's own windows: sign-in, account panel, patient browser and
// pane, digitizing view and result dialog.
void RegisterProgramWindows();

// Returns the program's exit code.
int RunProgram(QApplication& app);
