// The About box and the application's command that shows it.
#include "gui/shell/AboutDlg.h"

#include "core/app/PlovitanApp.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About Zevra"));
    auto* layout = new QGridLayout(this);
    auto* icon = new QLabel(this);
    QImage logo;
    if (theApp.LoadResourceImage(550, QStringLiteral("PNG"), logo))
        icon->setPixmap(QPixmap::fromImage(logo));
    auto* text = new QLabel(QStringLiteral("Zevra, Version 3.1.0 build 494"), this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    auto* update = buttons->addButton(QStringLiteral("Update Software"), QDialogButtonBox::ActionRole);
    update->setObjectName(QStringLiteral("UpdateSoftware"));
    layout->addWidget(icon, 0, 0, Qt::AlignTop);
    layout->addWidget(text, 0, 1);
    layout->addWidget(buttons, 1, 0, 1, 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(update, &QPushButton::clicked, this, &CAboutDlg::OnUpdateSoftware);
}

void CAboutDlg::OnUpdateSoftware() {
    theApp.LangMessageBox(QStringLiteral("Zevra已是最新版本。"),
                          QStringLiteral("Zevra is the newest version now."));
}

// The application object lives in the library without windows; its one command that opens a
// window is defined here, with the window.
void CPlovitanApp::OnAppAbout() {
    CAboutDlg dlg(QApplication::activeWindow());
    dlg.exec();
}
