// In-place number editor: the typed-character filter, and the same limits for pasted or deleted text.
#include "gui/report/ItemEdit.h"

#include "core/report/NumericEditRules.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMoveEvent>

CItemEdit::CItemEdit(QWidget* parent) : QLineEdit(parent) {
    setAcceptDrops(false);
    connect(this, &QLineEdit::textEdited, this, &CItemEdit::OnTextEdited);
}

CItemEdit::~CItemEdit() = default;

void CItemEdit::BeginEdit(const QString& text) {
    setText(text);
    selectAll();
    Accept();
}

void CItemEdit::OnChar(QChar c) {
    if (!NumericEditRules::IsAcceptedChar(c))
        return;
    const QString oldText = text();
    const int oldCursor = cursorPosition();
    const int selStart = selectionStart();
    const int selLength = static_cast<int>(selectedText().size());

    const bool backspace = c == QChar(8);
    QKeyEvent key(QEvent::KeyPress, backspace ? Qt::Key_Backspace : static_cast<int>(c.unicode()),
                  Qt::NoModifier, QString(c));
    m_bTyping = true;
    QLineEdit::keyPressEvent(&key);
    m_bTyping = false;

    if (NumericEditRules::IsTypedChangeAllowed(oldText, text(), c)) {
        Accept();
        return;
    }
    setText(oldText);
    if (selLength > 0 && selStart >= 0) {
        // Keep the cursor at the end of the selection where it stood.
        if (oldCursor == selStart)
            setSelection(selStart + selLength, -selLength);
        else
            setSelection(selStart, selLength);
    } else {
        setCursorPosition(oldCursor);
    }
    Accept();
}

void CItemEdit::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Taken here, so the key ends only the edit and never reaches a dialog's default button.
        event->accept();
        emit commitRequested();
        return;
    case Qt::Key_Escape:
        event->accept();
        emit cancelRequested();
        return;
    case Qt::Key_Delete:
        // Deleting forward types no character; the result is checked as a whole.
        QLineEdit::keyPressEvent(event);
        return;
    default:
        break;
    }
    const QString typed = event->text();
    if (!typed.isEmpty()) {
        // Every typed character goes through the filter, control characters (Ctrl+V...) included.
        OnChar(typed.at(0));
        return;
    }
    QLineEdit::keyPressEvent(event); // cursor movement and selection
    if (text() == m_acceptedText)
        m_nAcceptedCursor = cursorPosition();
}

void CItemEdit::OnTextEdited(const QString& newText) {
    if (m_bTyping)
        return;
    // A change that came without a typed character (paste, cut, Delete, undo) must still leave a
    // text that could have been typed.
    if (NumericEditRules::IsAcceptableText(newText)) {
        Accept();
        return;
    }
    setText(m_acceptedText);
    setCursorPosition(m_nAcceptedCursor);
}

void CItemEdit::Accept() {
    m_acceptedText = text();
    m_nAcceptedCursor = cursorPosition();
}

void CItemEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // The editor's own context menu takes the focus for a moment; that does not end the edit.
    if (event->reason() != Qt::PopupFocusReason)
        emit focusLost();
}

void CItemEdit::moveEvent(QMoveEvent* event) {
    QLineEdit::moveEvent(event);
    // Whoever moves the editor, it stays over the cell being edited.
    if (x() != m_nLeft)
        move(m_nLeft, y());
}
