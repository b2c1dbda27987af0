// The desktop's opener, replaceable in tests, and the message when it fails.
#include "core/platform/DesktopOpen.h"

#include "core/platform/Format.h"
#include "core/platform/Messages.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include <utility>

namespace {

DesktopOpener& Opener() {
    // Built on first use and empty until SetDesktopOpener installs one; while it is empty,
    // QDesktopServices is used.
    static DesktopOpener opener;
    return opener;
}

} // namespace

void SetDesktopOpener(DesktopOpener opener) {
    Opener() = std::move(opener);
}

bool OpenWithDesktop(const QString& path) {
    // A non-empty installed opener takes the path as it is; otherwise the desktop gets a
    // local-file URL.
    const bool opened = Opener() ? Opener()(path) : QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    if (opened)
        return true;
    // The text depends on whether a folder stands at the path at that moment, so a missing path
    // gets the file message.
    const QString text = QFileInfo(path).isDir()
                             ? QStringLiteral("The folder '%s' could not be opened on this desktop.\n"
                                              "Please open it with your file manager.")
                             : QStringLiteral("The file '%s' could not be opened on this desktop: no program "
                                              "for it was found.\nPlease open it by hand.");
    // The path replaces %s in the chosen text.
    ShowMessage(FormatText(text, {Arg(path)}));
    return false;
}
