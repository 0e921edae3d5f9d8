#include "testutil.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The main of the tests of the libraries without windows: an application
// with pictures and screens but no widgets, and no presenter for the
// dialogs, as in a program without windows.
int main(int argc, char** argv)
{
    QTemporaryDir home;
    prepareTestProgram(home);
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
