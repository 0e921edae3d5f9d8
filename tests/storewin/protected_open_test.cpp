/*
 * Opens collections that carry different Password values and checks when the prompt comes up, what
 * it accepts and how the module is left afterwards. A test makes its files, queues answers on a
 * PromptDriver, sets CurrentDatabasePath and calls sc::OpenDatabase, or calls
 * sc::OpenOtherCollection for a second collection beside the open one. Answers are taken in order,
 * one for each prompt, so they must be queued before the call that brings the prompt up.
 */
#include "PromptDriver.h"
#include "opendb_support.h"

#include "core/Dialogs.h"
#include "store/CollectionPassword.h"
#include "store/OpenDatabase.h"
#include "store/TitleRecords.h"

using platform::Dialogs;
using sc::OpenResult;

// Collections protected by a password, opened with the real prompt.
class OpenDbTest : public CollectionTest {};

class TitleRecordsTest : public CollectionTest {
protected:
    void open(const QString& p)
    {
        m->CurrentDatabasePath = p;
        ASSERT_EQ(sc::OpenDatabase(*m, "0"), sc::OpenResult::Opened);
        // Forgets the rows gathered while opening, so that a test sees only what its own steps
        // add.
        hooks.rows.clear();
    }
};

TEST_F(OpenDbTest, UnprotectedCollectionsOpenWithoutPrompt)
{
    PromptDriver prompts;
    int n = 0;
    // Each of these stored values counts as no password. No answer is queued, and the prompt count
    // must stay 0.
    for (const char* stored : {"@~@", "", "<null>"}) {
        SCOPED_TRACE(stored);
        const QString p = makeCollection(QString("Open%1.twdb").arg(++n), {}, {}, {}, {{"Password", stored}});
        m->CurrentDatabasePath = p;
        EXPECT_EQ(sc::OpenDatabase(*m, ""), OpenResult::Opened);
    }
    EXPECT_EQ(prompts.shown, 0);
}

TEST_F(OpenDbTest, ProtectedCollectionsOpenOnlyWithTheirPassword)
{
    // The password may be kept as a digest or as plain text; the prompt has to accept both kinds.
    const QString digest = makeCollection("Digest.twdb", {}, {}, {}, {{"Password", sc::password::makeDigest("Kubrick")}});
    const QString plain = makeCollection("Plain.twdb", {}, {}, {}, {{"Password", "Secret"}});
    PromptDriver prompts;
    prompts.then([](form_Password* p) {
        PromptDriver::type(p, "kubrick");
        // OK is enabled only by an exact match, capitals included, so "kubrick" does not open what
        // "Kubrick" protects.
        EXPECT_FALSE(p->cmd_OK->isEnabled());
        PromptDriver::type(p, "Kubrick");
        EXPECT_TRUE(p->cmd_OK->isEnabled());
        p->cmd_OK->click();
    });
    prompts.then([](form_Password* p) {
        PromptDriver::type(p, "secret");
        EXPECT_FALSE(p->cmd_OK->isEnabled());
        PromptDriver::type(p, "Secret");
        p->cmd_OK->click();
    });
    m->CurrentDatabasePath = digest;
    EXPECT_EQ(sc::OpenDatabase(*m, ""), OpenResult::Opened);
    m->CurrentDatabasePath = plain;
    EXPECT_EQ(sc::OpenDatabase(*m, ""), OpenResult::Opened);
    EXPECT_EQ(m->CurrentDatabasePath, plain);
    EXPECT_EQ(prompts.shown, 2);
    EXPECT_EQ(prompts.unexpected, 0);
}

TEST_F(OpenDbTest, EscapeAtThePromptQuitsAtStartUpAndKeepsDuringASwitch)
{
    const QString open = makeCollection("Open.twdb");
    const QString locked = makeCollection("Locked.twdb", {}, {}, {}, {{"Password", sc::password::makeDigest("x")}});
    PromptDriver prompts;
    prompts.thenEscape();
    prompts.thenEscape();

    // Nothing is open yet, so there is no collection to fall back on and Escape ends in Quit.
    m->CurrentDatabasePath = locked;
    EXPECT_EQ(sc::OpenDatabase(*m, ""), OpenResult::Quit);
    EXPECT_EQ(hooks.quits, 1);
    EXPECT_FALSE(m->CollectionDatabase);

    m->CurrentDatabasePath = open;
    ASSERT_EQ(sc::OpenDatabase(*m, ""), OpenResult::Opened);
    // Kept to compare the pointer afterwards: the same database object must still be open, not a
    // reopened one.
    const auto db = m->CollectionDatabase;
    m->CurrentDatabasePath = locked;
    EXPECT_EQ(sc::OpenDatabase(*m, ""), OpenResult::Kept);
    EXPECT_EQ(m->CollectionDatabase, db);
    // The path was set to the locked file before the call; a refused switch has to put the open
    // collection's path back.
    EXPECT_EQ(m->CurrentDatabasePath, open);
    EXPECT_EQ(hooks.quits, 1);
    EXPECT_EQ(prompts.shown, 2);
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(OpenDbTest, AProtectedVersion2CollectionAsksBeforeAndAfterConverting)
{
    Row data = v2Data();
    data["Password"] = "Plain Old";
    const QString p = makeVersion2("Old.twdb", v2Tapes(), {}, {}, data);
    PromptDriver prompts;
    // Two answers for one call: the first prompt is for the old file, the second comes after it
    // has been converted.
    prompts.thenType("Plain Old");
    prompts.thenType("Plain Old");
    m->CurrentDatabasePath = p;
    // The question is asked inside OpenDatabase, so its answer has to be set beforehand.
    Dialogs::setNextAnswer(Dialogs::Answer::Yes);
    ASSERT_EQ(sc::OpenDatabase(*m, ""), OpenResult::Opened);
    EXPECT_EQ(prompts.shown, 2);
    EXPECT_EQ(prompts.unexpected, 0);
    // The plain value is carried over as it was kept.
    EXPECT_EQ(m->DataRecordset->field("Password"), "Plain Old");
    EXPECT_EQ(m->DataRecordset->field("Version"), "3.0");
}

TEST_F(TitleRecordsTest, AProtectedCollectionOpensForACopyOnlyWithItsPassword)
{
    // The module's own collection must be open first; the locked one is then opened beside it.
    open(makeCollection("Own.twdb"));
    const QString locked =
        makeCollection("Locked.twdb", {{{"ID", "1"}}}, {}, {}, {{"Password", sc::password::makeDigest("Heat")}});
    PromptDriver prompts;
    prompts.thenEscape();
    sc::OtherCollection other;
    EXPECT_FALSE(sc::OpenOtherCollection(*m, locked, true, other));
    // A refused password leaves the result without a database, and the same object can be used for
    // the next try.
    EXPECT_FALSE(other.db);
    prompts.thenType("Heat");
    EXPECT_TRUE(sc::OpenOtherCollection(*m, locked, true, other));
    // The single tape row given to the locked file shows that its own table was opened.
    EXPECT_EQ(other.tape->recordCount(), 1);
    EXPECT_EQ(prompts.shown, 2);
    EXPECT_EQ(prompts.unexpected, 0);
}
