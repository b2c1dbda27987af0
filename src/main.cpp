// Entry of the program: hands over to its start-up.
#include "plovitan/ProgramStart.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return RunProgram(app);
}
