// An edit box that takes only the digits 0 to 9 from the keyboard, for phone numbers and SMS codes.
#pragma once

#include <QLineEdit>

class CMyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CMyEdit(QWidget* parent = nullptr);

protected:
    // Digits, Backspace and keys typed with Ctrl (copy, cut, paste) pass; any other typed character
    // is refused with a message. Pasted or programmatically set text is not filtered.
    void keyPressEvent(QKeyEvent* event) override;
};
