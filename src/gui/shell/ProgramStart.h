// The run of the program: start-up with the main window, the message loop and shut-down.
#pragma once

class QApplication;

// Returns the program's exit code.
int RunProgram(QApplication& app);
