// Puts the sign-in dialog into the program: the main window runs it at start-up, from its Login
// button and after a switch of account.
#pragma once

// Registers the dialog as the main window's sign-in step. Call before the program starts.
void RegisterSignInDialog();

// Runs the sign-in dialog modally over the main window; true when the user signed in. Exit (a
// cancelled dialog) once the program runs closes the main window, which ends the program.
bool RunSignInDialog();
