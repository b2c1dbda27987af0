// Entry of the program: hands over to its start-up.
#include "gui/cloud/SignInLink.h"
#include "gui/cloud/UserPropertyDlg.h"
#include "gui/patient/PatientSearchDlg.h"
#include "gui/patient/PatientView.h"
#include "gui/report/ReportDlg.h"
#include "gui/shell/ProgramStart.h"
#include "gui/view/PlovitanView.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    RegisterSignInDialog();
    RegisterAccountPanel();
    RegisterPatientBrowser();
    RegisterDigitizingView();
    RegisterPatientPane();
    RegisterResultDialog();
    return RunProgram(app);
}
