// What signing in does, apart from any window: the remembered user names, the checks of the typed
// values, the two requests, the user's folders, the patient database, the user's configuration file
// and the keep-alive. The sign-in dialog gathers the values and calls these.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Appends the names of the sub-folders of `folder` (not "." or ".."), in the order of the listing.
void ListSubFolders(const QString& folder, QStringList& names);

// True when the text, trimmed at both ends, is not empty and holds only the digits 0 to 9.
bool IsDigitsOnly(const QString& text);

// The remembered users offered in the dialog: the all-digit sub-folders of the login folder, each
// once (compared ignoring case), sorted.
QStringList RememberedUserNames();

// The values of the dialog's boxes. The typed cue text never reaches here: it is only a placeholder.
struct CSignInInput {
    QString user;
    QString password;
    bool remember = false;
};

// What signing in needs of the window library: the wait cursor around the two requests and the
// main window's engine reopening its measurement database in the new user data folder. Unset hooks
// are skipped.
struct CSignInHooks {
    std::function<void(bool on)> waitCursor;
    std::function<int()> reopenMeasurementDb;
};

// The whole sign-in, in order. True when the user is signed in, the folders exist, the patient
// database is set up, the user's "config.ini" is written and the keep-alive started; false after
// the message of the failed step (a request's own error text as the request words it).
bool SignInAccount(const CSignInInput& input, const CSignInHooks& hooks);

// Resets the application's account record to signed out (state 2, every text empty) and forgets
// the folder a remembered user's configuration named.
void SignOutAccount();

// Reads the picked user's "config.ini" into the configuration record (user, password, server,
// remember flag; a missing file empties them). The data folder it names becomes the sign-in's
// candidate root, taken only by a sign-in that holds its lock.
void LoadRememberedUser(const QString& user);
