// The About box: the program's icon, name and version, OK and "Update Software".
#pragma once

#include <QDialog>

class CAboutDlg : public QDialog {
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget* parent = nullptr);

public slots:
    void OnUpdateSoftware();
};
