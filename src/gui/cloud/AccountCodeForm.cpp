/*
 * Shared pieces of the registration and password-reset dialogs: a masked password box, the four
 * boxes' texts gathered into one input for the account steps, the dialog's reaction to a step's
 * result, and one switch that enables or disables several widgets together.
 */
#include "gui/cloud/AccountCodeForm.h"

#include "gui/cloud/SmsCountdown.h"

#include <QLineEdit>

QLineEdit* NewPasswordBox(const QString& cue, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setPlaceholderText(cue);
    box->setEchoMode(QLineEdit::Password);
    return box;
}

CAccountCodeInput ReadAccountCodeInput(const QLineEdit* phone, const QLineEdit* smsCode,
                                       const QLineEdit* password, const QLineEdit* confirm) {
    return CAccountCodeInput{phone->text(), smsCode->text(), password->text(), confirm->text()};
}

bool ConcludeAccountStep(CAccountStepResult result, CSmsCountdown* countdown, QLineEdit* password,
                         QLineEdit* confirm) {
    switch (result) {
    case CAccountStepResult::Done:
        countdown->Stop();
        return true;
    case CAccountStepResult::PasswordsDiffer:
        password->clear();
        confirm->clear();
        return false;
    // A refusal, like any value outside the three cases, gives false and touches neither the boxes
    // nor the countdown.
    case CAccountStepResult::Refused:
        break;
    }
    return false;
}

void SetWidgetsEnabled(std::initializer_list<QWidget*> widgets, bool enabled) {
    for (QWidget* widget : widgets)
        widget->setEnabled(enabled);
}
