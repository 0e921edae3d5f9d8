#include "modal_guard.h"
#include "platform/GuardedApplication.h"
#include "testutil.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// The main of the tests of windows: the guarded application, whose real
// dialogs no scripted test reaches, and the guard against unexpected modal
// windows.
int main(int argc, char** argv)
{
    QTemporaryDir home;
    prepareTestProgram(home);
    platform::GuardedApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    setCaughtSource(&platform::GuardedApplication::takeCaught);
    // A modal window no test asked for fails that test instead of hanging it.
    modal_guard::install();
    return RUN_ALL_TESTS();
}
