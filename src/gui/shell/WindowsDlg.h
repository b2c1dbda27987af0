// The windows dialog: the open document windows of the main window in a list, to bring one to the
// front or to close several at once. Closing goes through each window's own close, so a modified
// view still asks to be saved and stays when the user cancels.
#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>

class QListWidget;
class QMdiArea;
class QMdiSubWindow;
class QPushButton;

class CWindowsDlg : public QDialog {
    Q_OBJECT

public:
    CWindowsDlg(QMdiArea* area, QWidget* parent = nullptr);

    // The listed windows, in the list's order (closed ones are gone from it).
    QList<QMdiSubWindow*> ListedWindows() const;

public slots:
    // Brings the one selected window to the front and closes the dialog.
    void OnActivate();
    // Closes the selected windows; those that stay open stay in the list, selected.
    void OnCloseWindows();
    // As Activate when one window is selected; else only closes the dialog.
    void OnOK();

private:
    void FillList();
    void EnableButtons();
    QList<QMdiSubWindow*> SelectedWindows() const;

    QMdiArea* m_area;
    QList<QPointer<QMdiSubWindow>> m_windows; // of the list's rows
    QListWidget* m_list = nullptr;
    QPushButton* m_activate = nullptr;
    QPushButton* m_closeWindows = nullptr;
};
