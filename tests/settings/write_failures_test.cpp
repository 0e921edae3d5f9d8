#include "settings_fixture.h"

#include "WriteFault.h"
#include "store/PrefRecords.h"

#include <QFileInfo>
#include <cstring>
#include <memory>

namespace {
QString reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }
} // namespace

// OK in a settings folder that refuses files, or on a disk that fills: the
// message gives the real reason and names the files written and those not;
// Cancel leaves the dialog open with the changes, and the next OK writes
// what was left. Retry writes it at once.
TEST_F(SettingsDialogTest, OkThatCannotWriteSaysWhyAndKeepsTheDialogWithTheChanges)
{
    const QString settingsFile = m->Settings.fileName();
    const QString settingsFolder = QFileInfo(settingsFile).absolutePath() + '/';
    const QString valuesFile = appDir() + sc::ValuesFile;
    const struct {
        const char* name;
        std::function<platform::FileFault(const QString&)> fault;
        int error;
        bool settingsWritten, valuesWritten;
        platform::Dialogs::Answer answer;
    } cases[] = {
        {"settings folder read-only",
         [=](const QString& p) {
             return p.startsWith(settingsFolder) ? WriteFault::noPermission() : WriteFault::none();
         },
         EACCES, false, true, platform::Dialogs::Answer::Cancel},
        {"disk full in the middle of the values file",
         [=](const QString& p) { return p == valuesFile ? WriteFault::fullAfter(4096) : WriteFault::none(); }, ENOSPC,
         true, false, platform::Dialogs::Answer::Cancel},
        {"disk full in the middle of the settings file",
         [=](const QString& p) { return p == settingsFile ? WriteFault::fullAfter(200) : WriteFault::none(); }, ENOSPC,
         false, true, platform::Dialogs::Answer::Cancel},
        {"disk full before anything", [](const QString&) { return WriteFault::fullAfter(0); }, ENOSPC, false, false,
         platform::Dialogs::Answer::Cancel},
        {"disk full, then room for Retry",
         [=](const QString& p) { return p == valuesFile ? WriteFault::fullAfter(4096) : WriteFault::none(); }, ENOSPC,
         true, false, platform::Dialogs::Answer::Retry},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m->Settings.save("GridLines", "0");
        m->Values.setNul("Genre", 1);
        ASSERT_TRUE(sc::SaveValues(*m));
        const QByteArray valuesBefore = readAll(valuesFile);
        const QByteArray settingsBefore = readAll(settingsFile);
        ASSERT_TRUE(settingsBefore.size() > 200);
        platform::Dialogs::clearShown();

        open();
        const qsizetype grid = d->lst_General->row("GridLines");
        doubleClickRow(d->lst_General, grid);
        ASSERT_TRUE(d->lst_General->isChecked(grid));
        clickNode("Values");
        choose(d->cmb_Value, "Genre");
        type(d->txt_Value, "Noir");
        input::click(d->cmd_ValueAdd);
        ASSERT_EQ(rowTexts(d->lst_Value), QStringList{"Noir"});

        std::function<platform::FileFault(const QString&)> hook = c.fault;
        if (c.answer == platform::Dialogs::Answer::Retry) {
            // The disk has room again by the time the person answers.
            hook = [f = c.fault, failed = false](const QString& p) mutable {
                const platform::FileFault answer = failed ? WriteFault::none() : f(p);
                failed = failed || answer.error;
                return answer;
            };
        }
        auto fault = std::make_unique<WriteFault>(hook);
        platform::Dialogs::setNextAnswer(c.answer);
        input::click(d->cmd_OK);

        const QStringList texts = platform::Dialogs::shownTexts();
        ASSERT_EQ(texts.size(), 1) << texts.join("\n---\n").toStdString();
        const QString& text = texts.first();
        EXPECT_FALSE(text.contains("locked")) << text.toStdString();
        QStringList saved, notSaved;
        (c.valuesWritten ? saved : notSaved) << valuesFile;
        (c.settingsWritten ? saved : notSaved) << settingsFile;
        for (const QString& file : std::as_const(notSaved))
            EXPECT_TRUE(text.contains(file + ": " + reason(c.error))) << text.toStdString();
        const qsizetype savedAt = text.indexOf("Saved:\n"), notSavedAt = text.indexOf("Not saved:\n");
        ASSERT_GE(notSavedAt, 0) << text.toStdString();
        EXPECT_EQ(savedAt >= 0, !saved.isEmpty()) << text.toStdString();
        for (const QString& file : std::as_const(saved)) {
            const qsizetype at = text.indexOf(file);
            EXPECT_TRUE(at > savedAt && at < notSavedAt) << file.toStdString() << " in " << text.toStdString();
        }
        if (c.answer == platform::Dialogs::Answer::Retry) {
            EXPECT_TRUE(QTest::qWaitFor([this] { return !d->isVisible(); }));
            EXPECT_EQ(d->result(), QDialog::Accepted);
            EXPECT_EQ(platform::SettingsStore(settingsFile).get("GridLines"), "True");
            EXPECT_NE(readAll(valuesFile), valuesBefore);
            EXPECT_EQ(m->Values.values("Genre"), QStringList{"Noir"});
            d.reset();
            continue;
        }

        // Still open, the changes on its pages.
        QCoreApplication::processEvents();
        EXPECT_TRUE(d->isVisible());
        EXPECT_NE(d->result(), QDialog::Accepted);
        EXPECT_TRUE(d->lst_General->isChecked(grid));
        EXPECT_EQ(rowTexts(d->lst_Value), QStringList{"Noir"});
        EXPECT_EQ(d->cmb_Value->currentText(), "Genre");
        // On disk and in memory what could be written, the rest as it was.
        EXPECT_EQ(platform::SettingsStore(settingsFile).get("GridLines"), c.settingsWritten ? "True" : "0");
        EXPECT_EQ(setting("GridLines"), c.settingsWritten ? "True" : "0");
        if (c.valuesWritten)
            EXPECT_NE(readAll(valuesFile), valuesBefore);
        else
            EXPECT_EQ(readAll(valuesFile), valuesBefore);
        EXPECT_EQ(m->Values.values("Genre"), c.valuesWritten ? QStringList{"Noir"} : QStringList{});
        EXPECT_EQ(f->lst_All->gridLines(), false) << "applied only once stored";

        // Room again: the next OK writes what was left and closes.
        fault.reset();
        platform::Dialogs::clearShown();
        input::click(d->cmd_OK);
        EXPECT_TRUE(QTest::qWaitFor([this] { return !d->isVisible(); }));
        EXPECT_EQ(d->result(), QDialog::Accepted);
        EXPECT_TRUE(platform::Dialogs::shownTexts().isEmpty());
        EXPECT_EQ(platform::SettingsStore(settingsFile).get("GridLines"), "True");
        EXPECT_NE(readAll(valuesFile), valuesBefore);
        EXPECT_EQ(m->Values.values("Genre"), QStringList{"Noir"});
        EXPECT_TRUE(f->lst_All->gridLines());
        f->lst_All->setGridLines(false);
        d.reset();
    }
}
