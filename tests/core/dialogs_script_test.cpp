/*
 * Checks how Dialogs answers when no script and no presenter exist, which is the state of a test
 * program without windows. Every question returns at once with its cancelling value, and the shown
 * log stays empty.
 */
#include "testutil.h"

#include "core/Dialogs.h"

using platform::Dialogs;

// A program without windows installs no presenter: an unscripted question
// never waits, it gets the answer that changes nothing, and no dialog is
// logged as shown.
TEST_F(TempHome, WithoutWindowsUnscriptedQuestionsGetTheAnswerThatChangesNothing)
{
    ASSERT_EQ(Dialogs::presenter(), nullptr);
    // Ends a script that an earlier test in this process could have left active, so the questions
    // below count as unscripted.
    Dialogs::endScript();
    const struct {
        Dialogs::Buttons buttons;
        Dialogs::Answer answer;
    } cases[] = {
        {Dialogs::Buttons::Ok, Dialogs::Answer::Ok},
        {Dialogs::Buttons::OkCancel, Dialogs::Answer::Cancel},
        {Dialogs::Buttons::YesNo, Dialogs::Answer::No},
        {Dialogs::Buttons::YesNoCancel, Dialogs::Answer::Cancel},
        {Dialogs::Buttons::RetryCancel, Dialogs::Answer::Cancel},
        {Dialogs::Buttons::AbortRetryIgnore, Dialogs::Answer::Abort},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Dialogs::message(nullptr, "Go on?", Dialogs::Icon::Question, c.buttons), c.answer)
            << int(c.buttons);
    EXPECT_TRUE(Dialogs::openFiles(nullptr, {"Scenecase Database", "*.twdb"}, "Open", root(), true).isEmpty());
    EXPECT_TRUE(Dialogs::saveFile(nullptr, {"Text", "*.txt"}, "Save", root()).isEmpty());
    EXPECT_TRUE(Dialogs::folder(nullptr, "Folder").isEmpty());
    // Sixteen equal, unusual colours make a change visible: a colour question without an answer
    // must leave the caller's list as it was.
    std::vector<QColor> custom(16, QColor(254, 254, 254));
    EXPECT_EQ(Dialogs::color(nullptr, Qt::red, &custom), std::nullopt);
    EXPECT_EQ(custom, std::vector<QColor>(16, QColor(254, 254, 254)));
    EXPECT_EQ(Dialogs::text(nullptr, "Password", "Type it:", true), std::nullopt);
    EXPECT_TRUE(Dialogs::shown().empty());
}
