// Checks of texts typed by the user before anything is stored or searched.
#include "core/patient/InputText.h"

#include "core/base/Lang.h"

bool RefuseTextWithNul(std::initializer_list<QString> texts) {
    for (const QString& text : texts) {
        if (text.contains(QChar(0))) {
            LangMessageBox(QString::fromUtf8("输入的文字中含有空字符，请修改！"),
                           QStringLiteral("The text contains a zero character, please change it!"));
            return true;
        }
    }
    return false;
}
