// The in-place editor of the editable number list: takes only the characters of a signed decimal
// number, at most 200 of them and two digits after the point. Enter asks to commit, Escape to
// cancel, and losing the focus commits.
#pragma once

#include <QLineEdit>

class CItemEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CItemEdit(QWidget* parent = nullptr);
    ~CItemEdit() override;

    // The x position, in the list's client coordinates, at which the editor is held.
    void SetEditorLeft(int left) { m_nLeft = left; }
    int GetEditorLeft() const { return m_nLeft; }
    // Starts an edit with `text`, all of it selected.
    void BeginEdit(const QString& text);
    // One typed character through the filter: dropped, or typed and kept only when the result
    // keeps the limits; otherwise the previous text and selection come back.
    void OnChar(QChar c);

signals:
    void commitRequested();
    void cancelRequested();
    void focusLost();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void OnTextEdited(const QString& text);
    void Accept();

    int m_nLeft = 0;
    bool m_bTyping = false; // a typed character is being processed (checked by OnChar itself)
    QString m_acceptedText; // the text as it last stood within the limits
    int m_nAcceptedCursor = 0;
};
