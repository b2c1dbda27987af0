// Entry of the headless test programs: a fresh home, a message recorder, a QGuiApplication
// (images and fonts need one; the offscreen platform needs no display).
#include "support/TestSupport.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    PrepareTestEnvironment(argc, argv);
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
