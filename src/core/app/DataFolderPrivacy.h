// Closing a data folder to other accounts: only what the program keeps there, and only once.
#pragma once

#include <QString>

// Takes every right of the group and of other accounts from what the program keeps in `folder`
// (the patient database and SQLite's files beside it, the lock, the staging folders and their
// journals, "measurement" and each patient folder a row of the database names, with everything
// below them), never from anything else the folder holds. The folder itself is closed as well
// when it holds nothing else. Done once per folder: a mark left in it makes later calls return at
// once, since whatever the program writes there afterwards is the user's alone as it lands. A
// database that cannot be read leaves no mark, so the next call tries again.
void MakeDataFolderPrivateOnce(const QString& folder);
