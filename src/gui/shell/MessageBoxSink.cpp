/*
 * Shows the program's messages as Qt message boxes that are modal, captioned with the program's
 * name and owned by whichever window is active. The four methods differ only in the icon and in
 * the buttons they offer. Only the two question methods report which button the user chose.
 */
#include "gui/shell/MessageBoxSink.h"

#include <QApplication>
#include <QMessageBox>

namespace {

// Returns null when none of the program's windows is active, and then the box opens without a
// parent.
QWidget* Owner() {
    return QApplication::activeWindow();
}

} // namespace

void CMessageBoxSink::Show(const QString& text) {
    QMessageBox::warning(Owner(), QStringLiteral("Zevra"), text, QMessageBox::Ok);
}

void CMessageBoxSink::Notify(const QString& text) {
    QMessageBox::information(Owner(), QStringLiteral("Zevra"), text, QMessageBox::Ok);
}

bool CMessageBoxSink::Confirm(const QString& text) {
    // Any answer other than Yes, including a box closed without a choice, counts as false.
    return QMessageBox::question(Owner(), QStringLiteral("Zevra"), text,
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

CYesNoCancel CMessageBoxSink::AskYesNoCancel(const QString& text) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Zevra"), text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, Owner());
    box.setDefaultButton(QMessageBox::Yes);
    // Escape and the title bar's close button must keep the work, never throw it away.
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return CYesNoCancel::Yes;
    case QMessageBox::No:
        return CYesNoCancel::No;
    // This covers Cancel and every other result, such as the box being closed from its title bar.
    default:
        return CYesNoCancel::Cancel;
    }
}
