/*
 * Builds a one-name form inside an existing dialog: label and edit share row 0, OK and Cancel sit
 * under the edit on row 1. OK runs the caller's callback instead of accepting, so the caller
 * decides when the dialog closes, and it reads the name from the returned edit.
 */
#include "gui/report/NameInputForm.h"

#include "core/app/PlovitanApp.h"

#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

QLineEdit* BuildNameInputForm(QDialog* dialog, const QString& label, const QString& text,
                              const std::function<void()>& onOk) {
    auto* layout = new QGridLayout(dialog);
    layout->addWidget(new QLabel(label, dialog), 0, 0);
    auto* edit = new QLineEdit(text, dialog);
    edit->setMinimumWidth(240);
    layout->addWidget(edit, 0, 1, 1, 2);
    auto* ok = new QPushButton(theApp.LangStr({"确定", "OK"}), dialog);
    auto* cancel = new QPushButton(theApp.LangStr({"取消", "Cancel"}), dialog);
    // As the default button, OK is also pressed by Enter in the edit, so Enter runs `onOk` too.
    ok->setDefault(true);
    layout->addWidget(ok, 1, 1);
    layout->addWidget(cancel, 1, 2);
    QObject::connect(ok, &QPushButton::clicked, dialog, onOk);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return edit;
}
