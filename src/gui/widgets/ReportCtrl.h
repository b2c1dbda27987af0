// A report list: rows of cells under a header, each row with the caller's data word and a text and a
// background colour per cell, sorting by a clicked column with typed comparison of the cell texts,
// rows that move with everything that belongs to them, and a selection rule for check-box clicks.
#pragma once

#include "core/platform/ColorRef.h"

#include <QEvent>
#include <QPixmap>
#include <QTreeWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// A cell colour; std::nullopt stands for the system colour (-1 in the stored values).
using ReportColor = std::optional<CColorRef>;

struct ReportRowRecord {
    uint32_t data = 0;                   // the caller's data word
    std::vector<ReportColor> textColors; // one per column
    std::vector<ReportColor> backColors; // one per column
};

// Row qualities that sorting and moving carry with a row; each has its opposite. REPORT_ROW_ALL as
// a mask stands for every row.
enum ReportRowState : int {
    REPORT_ROW_ALL = 1,
    REPORT_ROW_SELECTED = 2,
    REPORT_ROW_UNSELECTED = 4,
    REPORT_ROW_CHECKED = 8,
    REPORT_ROW_UNCHECKED = 16,
    REPORT_ROW_FOCUSED = 32,
    REPORT_ROW_UNFOCUSED = 64,
};

// Extended styles of the list. Grid lines, cell images and full-row selection are always on.
enum ReportExStyle : uint32_t {
    REPORT_EX_GRIDLINES = 0x01,
    REPORT_EX_SUBITEMIMAGES = 0x02,
    REPORT_EX_CHECKBOXES = 0x04,
    REPORT_EX_FULLROWSELECT = 0x20,
    REPORT_EX_FORCED = REPORT_EX_GRIDLINES | REPORT_EX_SUBITEMIMAGES | REPORT_EX_FULLROWSELECT,
};

class CReportCtrl : public QTreeWidget {
    Q_OBJECT
public:
    explicit CReportCtrl(QWidget* parent = nullptr);
    ~CReportCtrl() override;

    // Sets the extended style, always with the forced ones; returns the previous one.
    uint32_t SetListExStyle(uint32_t exStyle);
    uint32_t GetListExStyle() const { return m_exStyle; }

    // Inserts a column; every row gets a cell in the system colours. Returns its index or -1.
    int AddColumn(int column, const QString& heading, Qt::Alignment format = Qt::AlignLeft, int width = -1,
                  int subItem = -1);
    // Inserts a row with the text of column 0 and a fresh record. Returns its index or -1.
    int InsertRow(int row, const QString& text);
    bool SetCellText(int row, int column, const QString& text);
    QString GetCellText(int row, int column) const;

    uint32_t GetRowData(int row) const;
    bool SetRowData(int row, uint32_t data);
    bool SetRowCheck(int row, bool checked);
    bool GetRowCheck(int row) const;

    void SetCellBackColor(int row, int column, ReportColor color, bool redraw = true);
    // std::nullopt when the row or the column is invalid, or the cell takes the system colour.
    ReportColor GetCellBackColor(int row, int column) const;
    void SetCellTextColor(int row, int column, ReportColor color, bool redraw = true);
    ReportColor GetCellTextColor(int row, int column) const;

    // Images of rows and cells, addressed by index; -1 in a cell shows none.
    void SetImageList(const std::vector<QPixmap>& images);
    bool SetCellImage(int row, int column, int image);
    int GetCellImage(int row, int column) const;

    // Rows having every quality in `state`; REPORT_ROW_ALL counts every row.
    int CountRowsInState(int state) const;
    // Deletes the rows having every quality in `state`; returns how many went.
    int DeleteRows(int state);

    // Move a row with its texts, images, record and states; the target is clamped to the rows.
    // Return the row's new index, or -1 when the row is invalid.
    int MoveRowUp(int row, int count = 1);
    int MoveRowDown(int row, int count = 1);
    int MoveRowTo(int row, int target);

    // Sorts every row by `column`. Does nothing when the column is invalid or the header is not
    // clickable.
    void SortByColumn(int column, bool ascending);
    int GetSortColumn() const { return m_sortColumn; }
    bool IsSortAscending() const { return m_sortAscending; }

    int GetRowStateFlags(int row) const;
    void ApplyRowStateFlags(int row, int flags);

signals:
    // A mouse click changed a row's check box; the row is now the only selected one.
    void ReportCheckClicked(int row, QEvent::Type mouseEvent, Qt::MouseButton button);
    // A sort by a column completed.
    void ReportSorted(int column, bool ascending);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;

private:
    friend class CReportRowItem;

    void OnColumnClick(int column);
    bool IsValidRow(int row) const { return row >= 0 && row < topLevelItemCount(); }
    bool IsValidColumn(int column) const { return column >= 0 && column < columnCount(); }
    bool IsSortable() const;
    void ResetSortState();
    void SortRange(int first, int last);
    int CompareCells(int rowA, int rowB) const;
    void HandleMouseButton(QMouseEvent* event, const std::function<void()>& defaultHandling);
    void HandleCheckClick(int row, bool before, bool after, QEvent::Type mouseEvent, Qt::MouseButton button);
    ReportRowRecord* RecordOf(int row) const;
    ReportRowRecord NewRecord() const;
    void UpdateRecordsForColumn(int column);
    const QPixmap* ImageAt(int index) const;

    std::vector<QPixmap> m_images;
    std::vector<Qt::Alignment> m_columnFormats;
    uint32_t m_exStyle = REPORT_EX_FORCED;
    int m_sortColumn = -1;
    bool m_sortAscending = true;
};
