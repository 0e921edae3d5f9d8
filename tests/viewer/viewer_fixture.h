#pragma once
#include "testutil.h"
#include "input.h"

#include "core/Dialogs.h"
#include "core/SettingsStore.h"
#include "store/PrefRecords.h"
#include "viewer/Viewer.h"
#include "viewer/form_Main.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTest>
#include <memory>
#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QTimer>
#include <QToolBar>

// A program folder as the main program's first run leaves it (settings,
// pick lists, standards, the no-picture image, a picture folder) and a
// folder of title files; the viewer started on one of them as the desktop
// starts it.
class ViewerTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        m = std::make_unique<viewer::Module>();
        platform::SettingsStore& s = m->shared.Settings;
        s.save("AppDir", appDir());
        s.save("Stars", "8");
        pictures = appDir() + "Pictures/";
        QDir().mkpath(pictures);
        s.save("PictureFolder", pictures);
        s.save("PictureBorder", "0");
        s.save("DateFormat", "yyyy-mm-dd");
        s.save("StandardsOverwrite", "0");
        for (const char* k : {"SepChkGenre", "SepChkCountry", "SepChkLanguages", "SepChkSubtitles", "SepChkExtras"})
            s.save(k, "1");
        for (const char* k : {"SepTxtGenre", "SepTxtCountry", "SepTxtLanguages", "SepTxtSubtitles"})
            s.save(k, " / ");
        s.save("SepTxtExtras", ", ");
        ASSERT_TRUE(QFile::copy(shareDir() + "data05.kll", appDir() + "data05.kll"));

        // Pick lists and standards, written as the main program keeps them.
        sc::Module records;
        records.AppDir = appDir();
        sc::ValuesRecord& v = records.Values;
        const QStringList genres = {"Drama", "Comedy", "Action & Adventure"};
        for (int i = 0; i < genres.size(); ++i)
            v.setValue("Genre", i + 1, genres[i]);
        v.setValue("Genre", 4, "   ");   // blanks: an empty entry
        v.setValue("Country", 1, "USA");
        v.setValue("Country", 2, "Germany");
        v.setValue("Language", 1, "English");
        v.setValue("Language", 2, "German");
        v.setValue("Extras", 1, "Trailer");
        v.setValue("Extras", 2, "Commentary");
        v.setValue("Video Norm", 1, "PAL");
        v.setValue("Video Norm", 2, "NTSC");
        v.setValue("Region Code", 1, "Region 2");
        v.setValue("Status", 1, "Owned");
        v.setStatusColor(1, 0x0000ff);   // red, kept in the low byte
        v.setStatusBold(1, true);
        v.setValue("Status", 2, "Wanted");
        v.setStatusColor(2, 0xff0000);   // blue
        sc::StandardsRecord& st = records.Standards;
        st.setValue("DVD", "Genre", "Drama");
        st.setValue("DVD", "Country", "USA");
        st.setValue("DVD", "Region Code", "Region 2");
        st.setValue("DVD", "THX Certified", "Yes");
        st.setValue("DVD", "16:9 Enhanced", "Yes");
        st.setValue("Tape", "Genre", "Comedy");
        st.setValue("Tape", "System", "VHS");
        st.setValue("LD", "Sides", "2");
        ASSERT_TRUE(sc::SaveValues(records));
        ASSERT_TRUE(sc::SaveStandards(records));

        titles = root() + "/My Titles/";
        QDir().mkpath(titles);
    }

    void TearDown() override
    {
        w.reset();
        TempHome::TearDown();
    }

    // A title file of the main program's export, or of the viewer's layout.
    static QByteArray exported(const QString& name) { return readAll(source("/formats/golden/" + name)); }
    static QByteArray viewerLayout(const QString& name) { return readAll(source("/viewer/golden/" + name)); }
    static QString source(const QString& rel) { return QStringLiteral(SCENECASE_TEST_SOURCE_DIR) + rel; }

    QString put(const QString& name, const QByteArray& bytes)
    {
        writeAll(titles + name, bytes);
        return titles + name;
    }

    // Starts the viewer as the desktop does, with the path as its argument.
    viewer::form_Main* start(const QString& path)
    {
        w = viewer::Main(*m, {path});
        if (w) {
            QApplication::setActiveWindow(w.get());
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        }
        return w.get();
    }

    template <class T = QWidget>
    T* ctl(const QString& name) const
    {
        QWidget* c = w->control(name);
        EXPECT_NE(c, nullptr) << name.toStdString();
        return qobject_cast<T*>(c);
    }
    QString text(const QString& name) const { return w->controlText(name); }

    // A key as a person presses it: at the control that has the focus.
    void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget* focus = QApplication::focusWidget();
        input::key(focus && focus->window() == w.get() ? focus : w.get(), key, mods);
    }
    void showPage(int page)
    {
        QTabBar* bar = w->tab_Main->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
        ASSERT_EQ(w->tab_Main->currentIndex(), page);
    }
    // Clicks a check box on its square, as a person does.
    void tick(const QString& name)
    {
        auto* box = ctl<QCheckBox>(name);
        ASSERT_NE(box, nullptr);
        QStyleOptionButton option;
        option.initFrom(box);
        const QRect square = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        QTest::mouseClick(box, Qt::LeftButton, {}, square.center());
    }
    // Clicks into a box and types, as a person edits it.
    void type(const QString& name, const QString& typed, bool clear = false)
    {
        QWidget* c = w->control(name);
        ASSERT_NE(c, nullptr) << name.toStdString();
        QWidget* target = c;
        if (auto* combo = qobject_cast<QComboBox*>(c))
            target = combo->lineEdit();
        QTest::mouseClick(target, Qt::LeftButton);
        if (clear) {
            QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(target, Qt::Key_Delete);
        }
        QTest::keyClicks(target, typed);
    }

    std::unique_ptr<viewer::Module> m;
    std::unique_ptr<viewer::form_Main> w;
    QString pictures, titles;
};
