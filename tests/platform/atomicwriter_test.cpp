/*
 * Checks that a file written through AtomicFileWriter appears under its name only on commit(). The
 * order is open(), write() and commit(); until then, or if the commit fails, the old content stays
 * and no extra file may be left in the folder.
 */
#include "testutil.h"

#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

using platform::AtomicFileWriter;

namespace {

QStringList entries(const QString& folder)
{
    // Hidden entries are included, so a leftover temporary file with a leading dot would show up
    // too.
    QStringList l = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort);
    l.sort();
    return l;
}

} // namespace

class AtomicWriterTest : public TempHome {
protected:
    void TearDown() override
    {
        // The hook is shared by all writers and would refuse commits in later tests.
        platform::setAtomicWriteHook({});
        TempHome::TearDown();
    }
};

TEST_F(AtomicWriterTest, TheFileGetsItsNameOnlyWhenWholeAndReplacesTheOldOne)
{
    const QString target = path("out/export.txt");
    writeAll(target, "old");
    {
        AtomicFileWriter w(target);
        ASSERT_TRUE(w.open());
        ASSERT_TRUE(w.write("first "));
        ASSERT_TRUE(w.write(QByteArray("second")));
        EXPECT_EQ(readAll(target), "old");   // not yet
        QString error;
        ASSERT_TRUE(w.commit(&error)) << error.toStdString();
    }
    EXPECT_EQ(readAll(target), "first second");
    EXPECT_EQ(entries(path("out")), QStringList{"export.txt"});
    // The usual permissions, not the temporary file's private ones.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // With mask 022 some group or other read bit must be set; with 077 both are masked and neither
    // may be.
    EXPECT_EQ(int(QFileInfo(target).permissions() & (QFile::ReadGroup | QFile::ReadOther)) != 0,
              (mask & 044) != 044);
}

TEST_F(AtomicWriterTest, WithoutACommitOrWithARefusedOneNothingChanges)
{
    const QString target = path("out/export.txt");
    writeAll(target, "old");
    {
        AtomicFileWriter w(target);
        ASSERT_TRUE(w.open());
        w.write("never");
    }
    EXPECT_EQ(entries(path("out")), QStringList{"export.txt"});

    platform::setAtomicWriteHook([](const QString&) { return false; });
    {
        AtomicFileWriter w(target);
        ASSERT_TRUE(w.open());
        w.write("never");
        QString error;
        EXPECT_FALSE(w.commit(&error));
        EXPECT_EQ(error, "No space left on device");
    }
    EXPECT_EQ(readAll(target), "old");
    EXPECT_EQ(entries(path("out")), QStringList{"export.txt"});

    // The folder "gone" was never created, so open() fails, and a commit after that must fail as
    // well.
    AtomicFileWriter missing(path("gone/x.txt"));
    QString error;
    EXPECT_FALSE(missing.open(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(missing.commit());
}
