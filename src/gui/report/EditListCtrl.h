// A report list whose cells of columns 3 and 4 are selected with a first click and edited in place
// with a second one; the editor takes only numbers. The control draws every cell text itself so
// the selected cell shows highlighted with a focus rectangle. The owner learns of edits through
// m_bEdited and reads the new values back from the cells.
#pragma once

#include <QTableWidget>

class CItemEdit;

class CEditListCtrl : public QTableWidget {
    Q_OBJECT
public:
    // The two columns whose cells can be edited.
    static constexpr int kFirstEditableColumn = 3;
    static constexpr int kSecondEditableColumn = 4;

    explicit CEditListCtrl(QWidget* parent = nullptr);
    ~CEditListCtrl() override;

    // The ordinary list operations of the owner.
    int InsertColumn(int column, const QString& heading, int width);
    int InsertItem(int row, const QString& text);
    void SetItemText(int row, int column, const QString& text);
    QString GetItemText(int row, int column) const;
    int GetItemCount() const { return rowCount(); }
    // Ends an edit in progress without writing it, then removes every row.
    void DeleteAllItems();

    // Opens the editor over the selected cell of `row`; nothing without a selected column.
    void EditLabel(int row);
    // Ends the edit in progress: writes the editor's text into the cell unless cancelled.
    void EndLabelEdit(bool cancelled);

    int GetSelectedRow() const { return m_nSelectedRow; }
    int GetSelectedColumn() const { return m_nSelectedColumn; }
    bool IsHighlighted() const { return m_bHighlight; }
    bool HasFocusFlag() const { return m_bFocus; }
    bool IsEditing() const { return m_nEditRow >= 0; }
    CItemEdit* GetEditor() const { return m_pEditor; }

    // Set each time an in-place edit begins; the owner clears it after taking the values over.
    bool m_bEdited = false;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    // Enter on the highlighted cell opens its editor instead of reaching the dialog's default button.
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    // Whether the mouse cursor lies on the control's window.
    virtual bool IsCursorOnControl() const;

private:
    class CCellDelegate;
    void DrawCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void PlaceEditor();
    void DropSelection();

    int m_nSelectedRow = -1;
    int m_nSelectedColumn = -1;
    bool m_bHighlight = false;
    bool m_bFocus = false;
    int m_nEditRow = -1; // the row being edited, -1 when no edit is in progress
    CItemEdit* m_pEditor = nullptr;
};
