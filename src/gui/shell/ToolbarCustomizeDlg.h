// The toolbar customize dialog, modeless: the user's toolbars (new, renamed, deleted) and the
// ribbon commands each of them carries. Every change goes to the main window at once, which
// rebuilds the toolbar and keeps the set in the profile.
#pragma once

#include <QDialog>

class CMainFrame;
class QLineEdit;
class QListWidget;
class QPushButton;

class CToolbarCustomizeDlg : public QDialog {
    Q_OBJECT

public:
    explicit CToolbarCustomizeDlg(CMainFrame* frame);

    // The index of the toolbar chosen in the list; -1 for none.
    int SelectedToolbar() const;
    void SelectToolbar(int index);

public slots:
    // A toolbar named as the name field says.
    void OnNewToolbar();
    void OnRenameToolbar();
    void OnDeleteToolbar();
    // The commands chosen on the left go to the end of the chosen toolbar.
    void OnAddCommand();
    // The buttons chosen on the right leave the chosen toolbar.
    void OnRemoveCommand();

private:
    void FillToolbars(int select);
    void FillButtons();
    void EnableButtons();

    CMainFrame* m_frame;
    QListWidget* m_toolbarList = nullptr;
    QLineEdit* m_nameEdit = nullptr;
    QPushButton* m_new = nullptr;
    QPushButton* m_rename = nullptr;
    QPushButton* m_delete = nullptr;
    QListWidget* m_commandList = nullptr;
    QListWidget* m_buttonList = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_remove = nullptr;
};
