// The form of the small dialogs that ask for one name: the label and the edit on a row, "OK"
// (the default button) and "Cancel" under them.
#pragma once

#include <functional>

class QDialog;
class QLineEdit;
class QString;

// Lays the form out in the dialog; "OK" calls `onOk`, "Cancel" rejects. Returns the edit.
QLineEdit* BuildNameInputForm(QDialog* dialog, const QString& label, const QString& text,
                              const std::function<void()>& onOk);
