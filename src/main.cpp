// Entry of the program: hands over to its start-up.
#include "gui/shell/ProgramStart.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    RegisterProgramWindows();
    return RunProgram(app);
}
