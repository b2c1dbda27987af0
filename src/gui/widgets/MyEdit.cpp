// Digits-only edit box.
#include "gui/widgets/MyEdit.h"

#include "core/base/Lang.h"

#include <QKeyEvent>

CMyEdit::CMyEdit(QWidget* parent) : QLineEdit(parent) {}

void CMyEdit::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    // Keys that type nothing (arrows, Delete, Home...) and Ctrl shortcuts go on as usual.
    const bool typesCharacter = !text.isEmpty() && text.at(0).isPrint();
    const bool withCtrl = event->modifiers().testFlag(Qt::ControlModifier);
    if (typesCharacter && !withCtrl) {
        const QChar c = text.at(0);
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            event->accept();
            LangMessageBox(QString::fromUtf8("有效输入 ：数字 [0 ~ 9]."),
                           QStringLiteral("Valid input: digits [0 ~ 9]."));
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}
