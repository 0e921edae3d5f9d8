/*
 * Checks a settings store that keeps text values under case-insensitive keys in an INI file. A
 * save reaches the disk at once, unless a Batch is open, which holds the changes back until end().
 * Stores on the same file, in one process or in several, must keep each other's keys, and a failed
 * write must leave both file and store at the old values. Many tests therefore open a second store
 * on the file to see what was really written.
 */
#include "testutil.h"

#include "DiskFull.h"
#include "core/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QDeadlineTimer>
#include <QThread>
#include <csignal>
#include <cstring>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::SettingsStore;

class SettingsStoreTest : public TempHome {};

TEST_F(SettingsStoreTest, KeysIgnoreCaseAndValuesPersist)
{
    {
        // The inner block destroys this store before the next one opens, so the values read later
        // come from the file.
        SettingsStore s;
        s.save("SeptxtSubtitles", " / ");
        EXPECT_EQ(s.get("SepTxtSubtitles"), " / ");
        s.save("SEPTXTSUBTITLES", ", ");
        EXPECT_EQ(s.keys().size(), 1);
    }
    SettingsStore again;
    EXPECT_EQ(again.get("septxtsubtitles"), ", ");
    EXPECT_EQ(again.get("Missing", "dflt"), "dflt");
    EXPECT_EQ(again.get("Missing"), "");
}

TEST_F(SettingsStoreTest, TypedReadersAcceptBothFamiliesAndFallBack)
{
    SettingsStore s;
    struct Case { const char* stored; bool expect; } cases[] = {
        {"1", true}, {"0", false}, {"True", true}, {"False", false}, {"-1", true}, {"true", true}};
    for (const auto& c : cases) {
        // The fallback is the opposite of the expected value, so a reader that fails to understand
        // the text cannot pass by accident.
        s.save("GridLines", c.stored);
        EXPECT_EQ(s.getBool("GridLines", !c.expect), c.expect) << c.stored;
    }
    s.save("GridLines", "");
    EXPECT_TRUE(s.getBool("GridLines", true));
    s.save("Stars", "abc");
    EXPECT_EQ(s.getInt("Stars", 8), 8);
    // Whole numbers are written without decimals and fractions with a point.
    s.saveNumber("Left", 3412.5);
    EXPECT_EQ(s.get("Left"), "3412.5");
    s.saveNumber("Top", 2655);
    EXPECT_EQ(s.get("Top"), "2655");
    EXPECT_DOUBLE_EQ(s.getDouble("Left", 0), 3412.5);
}

TEST_F(SettingsStoreTest, NumbersWrittenWithADecimalCommaReadAsTheNumber)
{
    SettingsStore s;
    // A single comma counts as the decimal sign. Together with a point, or twice, it is ambiguous:
    // 1,234.5 gives the fallback and not 1234.5.
    const struct {
        const char* stored;
        double value;   // -1: the fallback
    } cases[] = {
        {"3412,5", 3412.5}, {" 3412,5 ", 3412.5}, {"3412.5", 3412.5}, {"-2655,25", -2655.25}, {"2655", 2655},
        {"1,234.5", -1}, {"1,2,3", -1}, {"12,5x", -1}, {",", -1}, {"", -1},
    };
    for (const auto& c : cases) {
        s.save("Left", c.stored);
        EXPECT_DOUBLE_EQ(s.getDouble("Left", -1), c.value) << c.stored;
    }
    // The integer and yes/no readers accept the comma as well: 3765,4 gives 3765, and 0,0 is false
    // although the fallback is true.
    s.save("PictureWidth", "3765,4");
    EXPECT_EQ(s.getInt("PictureWidth", 0), 3765);
    s.save("GridLines", "0,0");
    EXPECT_FALSE(s.getBool("GridLines", true));
}

TEST_F(SettingsStoreTest, DeleteApplicationRemovesEveryKey)
{
    SettingsStore s;
    s.save("Version", "2.0");
    s.save("File1", "/x.twdb");
    s.deleteApplication();
    EXPECT_TRUE(s.keys().isEmpty());
    EXPECT_FALSE(s.contains("Version"));
}

TEST_F(SettingsStoreTest, WhateverIsSavedIsReadBackByTheNextStart)
{
    // Builds a text of every UTF-16 unit from 1 to FFFE. Surrogates are left out because one alone
    // is no character and would not survive a conversion to UTF-8. The bound must stay below FFFF:
    // a char16_t compared with <= would wrap to 0 and loop for ever.
    QString everyCharacter;
    for (char16_t c = 1; c < 0xFFFF; ++c)
        if (!QChar::isSurrogate(c))
            everyCharacter += QChar(c);
    everyCharacter += QString::fromUtf8("\xF0\x9F\x8E\xAC");   // beyond the first plane
    // Each case aims at one part of the INI syntax. Af9 after a control character, for example,
    // could be swallowed as further digits of its hex escape, and a leading @ marks typed values
    // in QSettings files.
    const struct {
        const char* name;
        QString key, value;
    } cases[] = {
        {"DEL in a recent file", "File1", QString("/films/Alien") + QChar(0x7F) + ".twdb"},
        {"DEL in a date format", "DateFormat", QString("dd") + QChar(0x7F) + "MM.yyyy"},
        {"controls past DEL", "Separator", QString(QChar(0x85)) + QChar(0x9F)},
        {"controls below blank", "SepTxtCast", QString("\t\r\n\x01\x1f")},
        {"every character", "Notes", everyCharacter},
        {"DEL in a key", QString("Odd") + QChar(0x7F) + "Key", "1"},
        {"list and pair marks, quotes, backslashes, outer blanks", "SepTxtCast", " a, b; c = \"d\" \\ e "},
        {"a typed value's mark", "ReportLastUsed", "@Invalid()"},
        {"a doubled mark", "Caption", "@@x"},
        {"hex digits after an escaped control", "SepTxtGenre", QString("\x01") + "Af9" + QChar(0) + "1"},
        {"nothing", "PageURL", ""},
        {"a key with blanks, percent and letters past ASCII", QString::fromUtf8("My Key %20 \u00fc\u20ac"), "v"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            SettingsStore s;
            // A neighbouring key shows whether an odd value harms more than its own line.
            s.save("Version", "3.0");
            s.save(c.key, c.value);
        }
        SettingsStore next;
        // An empty name means that the store took the file as readable and did not move it away as
        // damaged.
        EXPECT_EQ(next.setAsideFile(), "");
        EXPECT_EQ(next.get(c.key), c.value);
        EXPECT_EQ(next.get("Version"), "3.0");
        // Empties the store, since some keys occur in more than one case.
        next.deleteApplication();
    }
}

TEST_F(SettingsStoreTest, TheFileIsWrittenAsTheFormatsOwnWriterWritesIt)
{
    // Another program that reads the file (or an older copy of this one)
    // finds the text it would have written itself.
    const QString ours = QDir::homePath() + "/ours.ini", theirs = QDir::homePath() + "/theirs.ini";
    const std::pair<const char*, QString> cases[] = {
        {"File1", "/films/Alien, the director's cut.twdb"}, {"SepTxtCast", " / "},   {"Caption", "@home"},
        {"Odd Key%", "x=1;y"},                              {"Notes", "line\nnext\t\"q\" \\"},
        {"Empty", ""},                                       {"Umlaut", QString::fromUtf8("K\u00e4se \u20ac")},
    };
    for (const auto& [key, value] : cases) {
        SCOPED_TRACE(key);
        // Both files start absent in each round, so the comparison covers one key at a time.
        QFile::remove(ours);
        QFile::remove(theirs);
        SettingsStore(ours).save(key, value);
        {
            // QSettings writes its changes at the latest when it is destroyed, so the block has to
            // end before the files are compared.
            QSettings q(theirs, QSettings::IniFormat);
            q.setValue(key, value);
        }
        EXPECT_EQ(readAll(ours), readAll(theirs));
    }
}

TEST_F(SettingsStoreTest, ASaveKeepsWhatAnotherCopyStoredSinceItsStart)
{
    const QString file = SettingsStore::defaultFile();
    SettingsStore mine;
    mine.save("DateFormat", "dd.MM.yyyy");
    // The other running copy adds a recent file (written as it writes it).
    {
        QByteArray text = readAll(file);
        text += "File1=/films/Westerns.twdb\n";
        // Leaving the block closes the file and flushes the line, so the next save finds it on
        // disk.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // This save must add its one key to the file as it is now. Writing back the state from the
    // store's start would drop File1.
    mine.save("Stars", "6");
    SettingsStore reread;
    EXPECT_EQ(reread.get("File1"), "/films/Westerns.twdb");
    EXPECT_EQ(reread.get("DateFormat"), "dd.MM.yyyy");
    EXPECT_EQ(reread.get("Stars"), "6");
    // The store that saved has also taken over the other copy's key.
    EXPECT_EQ(mine.get("File1"), "/films/Westerns.twdb");
}

TEST_F(SettingsStoreTest, ABatchWritesOnlyWhatDiffersFromWhatWasShownInOneWrite)
{
    const QString file = SettingsStore::defaultFile();
    SettingsStore s;
    s.save("DateFormat", "dd.MM.yyyy");
    s.save("Stars", "8");
    const QByteArray before = readAll(file);
    // Replacing a file by a new one changes its inode, so this detects a rewrite even when the
    // bytes are the same.
    auto inode = [&file] {
        struct stat st {};
        ::stat(QFile::encodeName(file).constData(), &st);
        return st.st_ino;
    };
    const auto was = inode();
    {
        // The map holds the values the batch started from, under lower-case keys. Both saves
        // repeat them, so end() succeeds without writing.
        SettingsStore::Batch batch(s, {{"dateformat", "dd.MM.yyyy"}, {"stars", "8"}});
        s.save("DateFormat", "dd.MM.yyyy");
        s.save("Stars", "8");
        EXPECT_TRUE(batch.end());
    }
    EXPECT_EQ(readAll(file), before);
    EXPECT_EQ(inode(), was);   // not even written again

    // Covers the three kinds of change in one batch: a changed value, a new key and a removed key.
    SettingsStore::Batch batch(s, {{"dateformat", "dd.MM.yyyy"}, {"stars", "8"}});
    s.save("Stars", "10");
    s.save("SepTxtCast", " / ");
    s.remove("DateFormat");
    // Read back at once, on disk only at the end.
    EXPECT_EQ(s.get("stars"), "10");
    EXPECT_FALSE(s.contains("DateFormat"));
    // A separate store reads the file, which still has the old 8 while the batch is open.
    EXPECT_EQ(SettingsStore(file).get("Stars"), "8");
    EXPECT_TRUE(batch.end());
    SettingsStore reread(file);
    EXPECT_EQ(reread.get("Stars"), "10");
    EXPECT_EQ(reread.get("SepTxtCast"), " / ");
    EXPECT_FALSE(reread.contains("DateFormat"));
}

TEST_F(SettingsStoreTest, AWriteThatDoesNotFitKeepsTheOldFile)
{
    const QString file = SettingsStore::defaultFile();
    SettingsStore s;
    // Forty values of thirty characters make more than 1200 bytes, so a limit at half the file's
    // size is certain to stop a rewrite.
    for (int i = 0; i < 40; ++i)
        s.save(QString("Key%1").arg(i), QString(30, QChar('a' + i % 26)));
    const QByteArray before = readAll(file);
    {
        // The limit holds until the end of the block, so the single save and the batch both run
        // into it.
        DiskFull full(rlim_t(before.size() / 2));
        s.save("Key0", "changed");
        // save() is called without a result here; lastError() is what tells the caller that it
        // failed, whereas end() returns false and can fill in a reason.
        EXPECT_FALSE(s.lastError().isEmpty());
        SettingsStore::Batch batch(s, {});
        s.save("Key1", "changed");
        QString why;
        EXPECT_FALSE(batch.end(&why));
        EXPECT_FALSE(why.isEmpty());
    }
    EXPECT_EQ(readAll(file), before);
    // The store has gone back to the value on disk, thirty times the letter a. The save after it
    // succeeds and clears the old error.
    EXPECT_EQ(s.get("Key0"), QString(30, QChar('a')));
    s.save("Key0", "changed");
    EXPECT_TRUE(s.lastError().isEmpty());
    EXPECT_EQ(SettingsStore(file).get("Key0"), "changed");
}

// A lock file that cannot be made is no lock held by another copy: the
// message gives the disk's reason.
TEST_F(SettingsStoreTest, ALockFileThatCannotBeMadeIsReportedByTheDisksReason)
{
    const QString file = SettingsStore::defaultFile();
    SettingsStore s;
    s.save("DateFormat", "dd.MM.yyyy");
    const QByteArray before = readAll(file);
    {
        // With a limit of 0 no file can receive a single byte, so the lock file already fails,
        // before the settings are touched. The system reports EFBIG for a write beyond the size
        // limit.
        DiskFull full(0);
        s.save("DateFormat", "yyyy-MM-dd");
    }
    EXPECT_EQ(s.lastError(), QString::fromLocal8Bit(std::strerror(EFBIG)));
    EXPECT_EQ(readAll(file), before);
    EXPECT_FALSE(QFileInfo::exists(file + ".lock"));
}

// Two running copies press OK at the same time, again and again: each
// write reads the file anew under the lock, so no copy's keys get lost.
TEST_F(SettingsStoreTest, TwoCopiesWritingAtOnceKeepEachOthersKeys)
{
    const QString file = SettingsStore::defaultFile();
    constexpr int kWrites = 30;
    // The pipe is the starting signal: the child blocks in read() until the parent sends one byte,
    // so both begin writing at nearly the same moment.
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    // Opens its own store in the process that calls it. One batch per key makes thirty separate
    // rounds of locking, reading and writing, which gives the two copies many chances to collide.
    auto writeKeys = [&file](const char* prefix) {
        SettingsStore s(file);
        bool ok = true;
        for (int i = 0; i < kWrites; ++i) {
            SettingsStore::Batch batch(s, {});
            s.save(QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i), QStringLiteral("x"));
            // end() stands on the left of && so that it still runs after an earlier failure.
            ok = batch.end() && ok;
        }
        return ok;
    };
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child must leave through _exit: returning would run the remaining tests a second time.
    // It closes its write end first, so that read() reports the end of the pipe if the parent goes
    // away without writing.
    if (child == 0) {
        char c = 0;
        ::close(go[1]);
        const bool started = ::read(go[0], &c, 1) == 1;
        ::_exit(started && writeKeys("Child") ? 0 : 1);
    }
    ::close(go[0]);
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    ::close(go[1]);
    const bool parentOk = writeKeys("Parent");

    // A guard against a hang, not a measured time.
    int status = 0;
    QDeadlineTimer guard(60000);
    pid_t done = 0;
    // With WNOHANG waitpid returns 0 while the child is still running, so this polls every 10 ms
    // for at most a minute.
    while ((done = ::waitpid(child, &status, WNOHANG)) == 0 && !guard.hasExpired())
        QThread::msleep(10);
    // After the kill a blocking waitpid collects the child, so no dead process is left behind.
    if (done == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        FAIL() << "the other copy did not finish";
    }
    EXPECT_TRUE(parentOk);
    // The exit code has a meaning only if the child ended by itself and not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    const SettingsStore after(file);
    // Collects the names of the missing keys, so a failure shows which copy lost them.
    QStringList lost;
    for (const char* prefix : {"Parent", "Child"})
        for (int i = 0; i < kWrites; ++i)
            if (after.get(QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i)) != "x")
                lost << QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i);
    EXPECT_EQ(lost, QStringList());
}

TEST_F(SettingsStoreTest, WhatIsSavedIsReadAtOnceWhateverTheFileWasBefore)
{
    // Stores come and go on one file, damaged ones set aside between them,
    // and files of one size follow each other within a millisecond: each
    // store reads what it saved and the next store reads it too.
    const QString file = QDir::homePath() + "/again.ini";
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        QFile::remove(file);
        // Round 0 starts from an empty file, the later ones from a text that breaks off inside a
        // line.
        writeAll(file, round == 0 ? QByteArray() : QByteArray("[General]\nDateForm$$$$["));
        {
            SettingsStore s(file);
            // The digit alternates between 0 and 1, so files of successive rounds have the same
            // size but different content. Size and time alone would not reveal the change.
            s.save("FuzzNumber", QString::number(round % 2));
            EXPECT_EQ(s.get("fuzznumber"), QString::number(round % 2));
            // Nothing of the damaged text may turn up as a key.
            EXPECT_EQ(s.keys(), QStringList{"FuzzNumber"});
        }
        {
            SettingsStore t(file);
            t.save("FuzzValue", "x");
            EXPECT_EQ(t.get("FuzzNumber"), QString::number(round % 2));
        }
        EXPECT_EQ(SettingsStore(file).get("FuzzValue"), "x");
    }
    // Removes the copies that were set aside from the damaged rounds.
    for (const QString& f : QDir(QDir::homePath()).entryList({"again.ini.damaged*"}))
        QFile::remove(QDir::homePath() + '/' + f);
}
