// What the registration and password-reset dialogs share: the password boxes, the boxes read as
// the account steps take them, and what a dialog does with a step's outcome.
#pragma once

#include "core/app/AccountSteps.h"

#include <initializer_list>

class CSmsCountdown;
class QLineEdit;
class QString;
class QWidget;

// A password box: its cue shows in plain letters, what is typed as "*".
QLineEdit* NewPasswordBox(const QString& cue, QWidget* parent);

CAccountCodeInput ReadAccountCodeInput(const QLineEdit* phone, const QLineEdit* smsCode,
                                       const QLineEdit* password, const QLineEdit* confirm);

// Done stops the countdown and gives true (the dialog closes); differing passwords empty both
// password boxes; a refusal leaves everything as it is.
bool ConcludeAccountStep(CAccountStepResult result, CSmsCountdown* countdown, QLineEdit* password,
                         QLineEdit* confirm);

void SetWidgetsEnabled(std::initializer_list<QWidget*> widgets, bool enabled);
