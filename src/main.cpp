// Entry of the program: hands over to its start-up.
#include "cloud/SignInLink.h"
#include "patient/PatientSearchDlg.h"
#include "patient/PatientView.h"
#include "plovitan/ProgramStart.h"
#include "view/PlovitanView.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    RegisterSignInDialog();
    RegisterPatientBrowser();
    RegisterDigitizingView();
    RegisterPatientPane();
    return RunProgram(app);
}
