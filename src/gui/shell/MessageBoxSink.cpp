#include "gui/shell/MessageBoxSink.h"

#include <QApplication>
#include <QMessageBox>

namespace {

QWidget* Owner() {
    return QApplication::activeWindow();
}

} // namespace

void CMessageBoxSink::Show(const QString& text) {
    QMessageBox::warning(Owner(), QStringLiteral("Zevra"), text, QMessageBox::Ok);
}

bool CMessageBoxSink::Confirm(const QString& text) {
    return QMessageBox::question(Owner(), QStringLiteral("Zevra"), text,
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}
