/*
 * Drives the settings dialog with simulated mouse and key input and checks how it opens, moves
 * between pages, saves or discards, and lays out its controls. The tests share the fixture's main
 * window f, its settings and records m, and the dialog d that open() brings up. Stored values are
 * put in place before open(), because the dialog is expected to show what was stored at that
 * moment. The input then goes to the dialog's widgets, and the results are read back from the
 * stored settings, the records in memory, the files and the main window. Where several cases run
 * in one test, each pass has to put the shared state back itself, as the fixture is not rebuilt
 * between passes.
 */
#include "modal_guard.h"
#include "settings_fixture.h"

#include "mainwin/form_Picture.h"
#include "store/PrefRecords.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <functional>

using platform::Dialogs;

namespace {

// Two tests compare with this text: once for the page in front at opening, and once after the tree
// has been on other pages and returns to UserInterface. A reworded help line is changed here for
// both.
const char* const kUiHelp =
    "Check or Uncheck these features to change Scenecase's appearance and behavior and remove unwanted Format Lists.";

// Presses a toolbar button of the main window the way a person reaches it:
// on the bar, or through the bar's overflow menu when it does not fit.
void pressMainToolbar(QToolBar* bar, const QString& key)
{
    // The key is the action's object name. A failing ASSERT leaves this helper but not the test
    // that called it, so a button that is not found also shows up there as zero dialogs opened.
    QAction* a = bar->findChild<QAction*>(key);
    ASSERT_NE(a, nullptr);
    // An action that does not fit still has its widget on the bar, but hidden. That is why
    // visibility, and not just a non-null widget, decides between the direct click and the
    // overflow menu.
    QWidget* w = bar->widgetForAction(a);
    if (w && w->isVisible()) {
        input::click(bar, a);
        return;
    }
    // This is the object name Qt itself gives to the extension button of a QToolBar.
    auto* more = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    ASSERT_TRUE(more && more->isVisible() && more->menu());
    QMenu* menu = more->menu();
    // Queued before the click, because a tool button runs its menu in a nested event loop and the
    // click returns when the menu has closed. The timer fires inside that loop and picks the
    // entry; queued after the click it would come too late. The menu is the context object, so the
    // call is dropped if the menu goes first.
    QTimer::singleShot(0, menu, [menu, key] { input::choose(menu, {key}); });
    QTest::mouseClick(more, Qt::LeftButton);
}

} // namespace

// Each way gives one input, while a timer looks for the dialog, notes what it shows and cancels
// it. The notes are compared once the dialog has gone, so a wrong page or title cannot leave a
// modal dialog standing in the way of the next case.
TEST_F(SettingsDialogTest, OpensFromTheMenuTheToolbarAndF12WithTheUserInterfacePageInFront)
{
    const struct {
        const char* how;
        std::function<void()> input;
        // On a desktop the main window gets its focus back some time after
        // the dialog has gone; here it is taken away to stand for that.
        bool focusLateBack = false;
    } ways[] = {
        {"menu item", [this] {
             input::click(f->pic_Menu);
             input::choose(f->mnu_PopMenu, {"mnu_MenuSettings"});
         }},
        {"toolbar button", [this] { pressMainToolbar(f->tlb_Main, "Settings"); }},
        {"F12 on a list", [this] {
             QTest::mouseClick(f->lst_All->viewport(), Qt::LeftButton);
             input::key(f->lst_All, Qt::Key_F12);
         }},
        {"F12 in the search box", [this] {
             QTest::mouseClick(f->txt_Search, Qt::LeftButton);
             input::key(f->txt_Search, Qt::Key_F12);
         }},
        {"F12 with the focus late back", [this] {
             QTest::mouseClick(f->lst_All->viewport(), Qt::LeftButton);
             input::key(f->lst_All, Qt::Key_F12);
         }, true},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        // The dialog of the pass before took the activation, and the key presses need the main
        // window active again.
        f->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
        // Filled by the timer while the dialog is up and read after it has closed. A fresh copy in
        // each pass keeps one way's findings out of the next.
        struct Seen {
            int opened = 0;
            QString title, page, node, help;
            bool groupsOpen = false, modal = false;
        } seen;
        // Every settings dialog that comes up is looked at and cancelled:
        // one input must open exactly one.
        modal_guard::ExpectModal expected(QStringLiteral("form_Settings"));
        QTimer watch;
        const bool focusLateBack = way.focusLateBack;
        // The look at the dialog runs from a timer, since the input may not return until the
        // dialog closes. The timer also fires inside a modal event loop, so this works in either
        // case.
        QObject::connect(&watch, &QTimer::timeout, [&seen, focusLateBack] {
            auto* s = qobject_cast<form_Settings*>(QApplication::activeModalWidget());
            if (!s || !s->isVisible() || s->property("seen").toBool())
                return;
            // Marks this dialog as dealt with, so that the next tick 10 ms later does not count it
            // again if it is still closing. A second dialog is a new object without the mark and
            // raises the count to 2.
            s->setProperty("seen", true);
            // The first dialog supplies the details; a further one is just counted and cancelled,
            // so that the test ends with a wrong count and does not hang.
            if (++seen.opened == 1) {
                seen.title = s->windowTitle();
                seen.page = s->currentPage()->objectName();
                seen.node = s->tvw_Main->currentItem()->data(0, Qt::UserRole).toString();
                seen.help = s->lab_Caption->text();
                seen.modal = s->isModal();
                seen.groupsOpen = true;
                for (int i = 0; i < s->tvw_Main->topLevelItemCount(); ++i)
                    seen.groupsOpen = seen.groupsOpen && s->tvw_Main->topLevelItem(i)->isExpanded();
            }
            input::click(s->cmd_Cancel);
            if (focusLateBack && QApplication::focusWidget())
                QApplication::focusWidget()->clearFocus();
        });
        watch.start(10);
        way.input();
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }));
        // Leaves room for about five more ticks of the 10 ms timer. A second dialog that comes up
        // late from the same input is then still counted and cancelled before the watch stops.
        QTest::qWait(50);
        watch.stop();
        EXPECT_EQ(seen.opened, 1);
        EXPECT_EQ(seen.title, "Scenecase Settings");
        EXPECT_TRUE(seen.modal);
        EXPECT_EQ(seen.page, "pan_General_UserInterface");
        EXPECT_EQ(seen.node, "UserInterface");
        EXPECT_EQ(seen.help, kUiHelp);
        EXPECT_TRUE(seen.groupsOpen);
    }
}

TEST_F(SettingsDialogTest, TreeNodesBringTheirPageAndHelpLineWhileGroupNodesChangeNothing)
{
    open();
    // UserInterface stands last on purpose. It is the page in front at opening, so a click on it
    // proves something only after another page, here Stars, has replaced it.
    const struct {
        const char* key;
        const char* page;
        const char* help;
    } pages[] = {
        {"Columns", "pan_General_Columns",
         "Define which Properties shall be added to or removed from Scenecase's Main Window Lists."},
        {"Databases", "pan_General_Databases",
         "Add Databases to use for the Send To feature. The 'Home Database' is required and opens automatically "
         "when Scenecase starts."},
        {"Values", "pan_Property_Values",
         "Add or remove Property Values from the Comboboxes of a Title's Property Window."},
        {"Standards", "pan_Property_Standards",
         "These Values will be added to the Textboxes of a Title's Property Window when you click the 'Insert "
         "Property Standards' Button."},
        {"Status", "pan_Property_Status",
         "Choose different Font Colors and Styles for your different Status Property Values."},
        {"Date", "pan_Format_Date",
         "Clicking the blue Date caption above some Textboxes inserts the current Date into the Box. Create your "
         "preferred Date Format here."},
        {"Number", "pan_Format_Number",
         "Clicking the blue Number caption above some Textboxes inserts the next free Number into the Box. Choose "
         "your Number Format here."},
        {"Separators", "pan_Format_Separators",
         "Choose which Separators shall be put between two Values of the 'Languages', 'Subtitles' and 'Extras' "
         "Popup Menu Properties."},
        {"Download", "pan_Format_Download",
         "Make refinements for Downloading Property Values from the Internet Movie Database."},
        {"Picture", "pan_Format_Picture",
         "Change the behavior of the Show Picture Feature and change the location of your Picture Folder."},
        {"Stars", "pan_Format_Stars", "Define how many Stars to use for the Star Rating Property."},
        {"UserInterface", "pan_General_UserInterface", kUiHelp},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.key);
        clickNode(p.key);
        EXPECT_EQ(d->currentPage()->objectName(), p.page);
        EXPECT_EQ(d->lab_Caption->text(), p.help);
        // Goes further than the name check above: a widget counts as visible only when its parents
        // are shown too.
        EXPECT_TRUE(d->currentPage()->isVisible());
    }

    // Group nodes: neither the page nor the help line changes, and a
    // double-click leaves them open.
    clickNode("Date");
    // Date is the reference for the three groups: after each click its page and help line must
    // still be there. Checking against the page at opening would not show a group node that jumps
    // back to the first page.
    for (const char* group : {"General", "Property", "Misc"}) {
        SCOPED_TRACE(group);
        clickNode(group);
        EXPECT_EQ(d->currentPage(), d->pan_Format_Date);
        EXPECT_TRUE(d->lab_Caption->text().startsWith("Clicking the blue Date caption"));
        // A tree widget folds or unfolds a node on a double-click by default, so this would close
        // the open group if that were left on. The item's rectangle is in viewport coordinates,
        // hence the click on the viewport.
        QTest::mouseDClick(d->tvw_Main->viewport(), Qt::LeftButton, {},
                           d->tvw_Main->visualItemRect(node(group)).center());
        EXPECT_TRUE(node(group)->isExpanded());
        EXPECT_EQ(d->currentPage(), d->pan_Format_Date);
    }

    // The keyboard walks the tree too.
    clickNode("Date");
    // The click on Date just before moves the current item away from the last group. From there
    // two presses of Down must pass Number and reach Separators, the order of the nodes in the
    // tree.
    input::key(d->tvw_Main, Qt::Key_Down);
    EXPECT_EQ(d->currentPage(), d->pan_Format_Number);
    input::key(d->tvw_Main, Qt::Key_Down);
    EXPECT_EQ(d->currentPage(), d->pan_Format_Separators);
}

// Makes the same three edits for each way of leaving: an option, a Genre value and the status
// switch. A saving way must turn GridLines from "0" to "True", UseStatusAll from "1" to "0" and
// Genre from empty to Noir; a discarding way must leave the three as they were.
TEST_F(SettingsDialogTest, EscAndEnterSaveLikeOkWhileCancelAndTheCloseBoxDiscardEverything)
{
    const QString genres = appDir() + sc::ValuesFile;
    const struct {
        const char* how;
        bool saves;
        std::function<void(form_Settings*)> leave;
    } ways[] = {
        {"OK", true, [](form_Settings* s) { input::click(s->cmd_OK); }},
        {"Enter in the option list", true, [](form_Settings* s) { input::key(s->lst_General, Qt::Key_Return); }},
        {"Esc on the Values page", true,
         [](form_Settings* s) { input::key(s->txt_Value, Qt::Key_Escape); }},
        {"Esc on the option list", true, [](form_Settings* s) { input::key(s->lst_General, Qt::Key_Escape); }},
        {"Cancel", false, [](form_Settings* s) { input::click(s->cmd_Cancel); }},
        {"the close box", false, [](form_Settings* s) { s->windowHandle()->close(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        // A saving pass leaves the grid lines on and Noir stored, so the starting state is set
        // again in the settings, the list and the records. Without it a later Cancel would seem to
        // have saved.
        m->Settings.save("GridLines", "0");
        f->lst_All->setGridLines(false);
        m->Values.setNul("Genre", 1);
        ASSERT_TRUE(sc::SaveValues(*m));
        // Taken after the reset has been written, so that a difference found later comes from the
        // dialog and not from the preparation.
        const QByteArray storedValues = readAll(genres);
        m->ListsNeedRefresh = false;

        open();
        // An option, a record edit and a status switch.
        const qsizetype grid = d->lst_General->row("GridLines");
        doubleClickRow(d->lst_General, grid);
        ASSERT_TRUE(d->lst_General->isChecked(grid));
        clickNode("Values");
        choose(d->cmb_Value, "Genre");
        type(d->txt_Value, "Noir");
        input::click(d->cmd_ValueAdd);
        ASSERT_EQ(rowTexts(d->lst_Value), QStringList{"Noir"});
        clickNode("Status");
        press(d->tlb_Status, "All");
        // The flag goes up as soon as the button is pressed, before the dialog is left. This makes
        // the check for a lowered flag at the end of the pass meaningful for Cancel as well.
        EXPECT_TRUE(m->ListsNeedRefresh);
        // The label decides here: the two ways with "option list" in their text send a key to
        // lst_General, so its page is brought back to the front. Rewording those labels would
        // leave the Status page showing instead.
        if (QString(way.how).contains("option list"))
            clickNode("UserInterface");
        d->lst_General->setFocus();
        way.leave(d.get());

        // Leaving need not be finished when the call returns, as with the close box, which goes
        // through the window handle. The result and the stored values are read after the dialog
        // has disappeared.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !d->isVisible(); }));
        EXPECT_EQ(d->result(), way.saves ? QDialog::Accepted : QDialog::Rejected);
        // After a discarding way the text is still the "0" stored above, not "False": nothing has
        // been rewritten.
        EXPECT_EQ(setting("GridLines"), way.saves ? "True" : "0");
        EXPECT_EQ(setting("UseStatusAll"), way.saves ? "0" : "1");
        EXPECT_EQ(m->UseStatusAll, !way.saves);
        EXPECT_EQ(m->Values.values("Genre"), way.saves ? QStringList{"Noir"} : QStringList{});
        if (way.saves)
            EXPECT_NE(readAll(genres), storedValues);
        else
            EXPECT_EQ(readAll(genres), storedValues);
        EXPECT_EQ(f->lst_All->gridLines(), way.saves);
        // Unloading always lowers the flag.
        EXPECT_FALSE(m->ListsNeedRefresh);
        // Puts the switch back on in memory and in the settings, since a saving pass has turned it
        // off and the next pass expects to find it on.
        m->UseStatusAll = true;
        m->Settings.save("UseStatusAll", "1");
        d.reset();
    }
}

// Covers reading and writing of the options. Texts such as "1", "True", "-1" and "2" tick a row,
// while "0", "False", "maybe" and a missing key do not. Four rows are then changed by different
// kinds of input, and the texts stored after OK are compared.
TEST_F(SettingsDialogTest, OptionsAreTickedByTheirTruthAndWrittenTrueOrFalse)
{
    const struct {
        const char* key;
        const char* stored;   // nullptr: missing
        bool ticked;
    } options[] = {
        {"SaveWindowSize", "1", true},         {"SaveWindowPosition", "True", true},
        {"SaveColumnWidth", "0", false},       {"GridLines", "-1", true},
        {"FullRowSelection", "False", false},  {"RRTape", "maybe", false},
        {"DragRent", nullptr, false},          {"AskRentHistory", "1", true},
        {"ESC", "0", false},                   {"SearchColumns", "2", true},
        {"OneClickReportRefresh", "False", false},
    };
    for (const auto& o : options) {
        if (o.stored)
            m->Settings.save(o.key, o.stored);
        else
            m->Settings.remove(o.key);
    }
    open();
    ASSERT_EQ(d->lst_General->count(), 11);
    // Keeps the keys in table order, so that the texts collected after OK line up with the
    // expected list.
    QStringList keys;
    for (const auto& o : options) {
        SCOPED_TRACE(o.key);
        const qsizetype r = d->lst_General->row(o.key);
        ASSERT_GE(r, 0);
        keys << o.key;
        EXPECT_EQ(d->lst_General->isChecked(r), o.ticked);
    }
    EXPECT_EQ(rowTexts(d->lst_General),
              (QStringList{"Save Window Size", "Save Window Position", "Save Column Width", "Show Grid Lines",
                           "Full Row Selection", "Rent and Return all Titles with same Numbers",
                           "Keep Rent Information when dragging or sending Titles",
                           "Ask before adding Titles to Rent History", "<Esc> exits Scenecase",
                           "QuickSearch all Columns", "Refresh Report with one Mouseclick"}));
    EXPECT_EQ(QStringList(d->lst_General->selectedKeys()).size() <= 1, true);

    // A double-click on a row and a click on a box toggle; Space on the
    // current row too. A double-click unticks a ticked row.
    doubleClickRow(d->lst_General, d->lst_General->row("FullRowSelection"));
    EXPECT_TRUE(d->lst_General->isChecked(d->lst_General->row("FullRowSelection")));
    doubleClickRow(d->lst_General, d->lst_General->row("SaveWindowSize"));
    EXPECT_FALSE(d->lst_General->isChecked(d->lst_General->row("SaveWindowSize")));
    const qsizetype drag = d->lst_General->row("DragRent");
    // Works out where the style draws the check box in this row. HasCheckIndicator has to be set,
    // as the style reserves no space for a box without it, and the click would miss.
    QStyleOptionViewItem opt;
    opt.initFrom(d->lst_General);
    opt.rect = d->lst_General->visualRect(d->lst_General->model()->index(int(drag), 0));
    opt.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = d->lst_General->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt,
                                                                d->lst_General);
    QTest::mouseClick(d->lst_General->viewport(), Qt::LeftButton, {}, box.center());
    // The click makes the row current and Space does the toggling. If the click toggled too, the
    // two would cancel out and ESC would end up unticked.
    clickRow(d->lst_General, d->lst_General->row("ESC"));
    input::key(d->lst_General, Qt::Key_Space);
    input::click(d->cmd_OK);

    // Traced through: SaveWindowSize goes from "1" to "False", FullRowSelection from "False" to
    // "True", the absent DragRent to "True" and ESC from "0" to "True". RRTape was not touched,
    // yet its "maybe" becomes "False". GridLines keeps "-1" and SearchColumns keeps "2".
    QStringList written;
    for (const QString& k : keys)
        written << setting(k);
    // Those changed are written "True" or "False", so is one whose stored
    // text is no truth ("maybe"); the others keep their stored text.
    EXPECT_EQ(written, (QStringList{"False", "True", "0", "-1", "True", "False", "True", "1", "True", "2", "False"}));
    // Grid lines and full-row selection reach the eight lists at once.
    for (ListView* l : {f->lst_All, f->lst_Tape, f->lst_LD, f->lst_DVD, f->lst_Rent, f->lst_History,
                        f->lst_Customers, f->lst_Search}) {
        // Grid lines are on through the stored "-1", which was not edited, and full-row selection
        // through the double-click. The lists must follow both, whichever way the option came to
        // be ticked.
        EXPECT_TRUE(l->gridLines()) << l->objectName().toStdString();
        EXPECT_TRUE(l->fullRowSelect()) << l->objectName().toStdString();
    }
}

// Brings each page to the front and measures its widgets against the page and against their own
// size hints. Fonts and scaling change those hints, so the result holds for the scale the test is
// run with.
TEST_F(SettingsDialogTest, EveryPageShowsItsControlsWhole)
{
    open();
    // Adds the scale factor and dialog size to each failure message, without which a clipped
    // control would be hard to reproduce.
    SCOPED_TRACE(QStringLiteral("scale %1, dialog %2 x %3")
                     .arg(qEnvironmentVariable("QT_SCALE_FACTOR", "1"))
                     .arg(d->width())
                     .arg(d->height())
                     .toStdString());
    const QRect screen = d->screen()->availableGeometry();
    EXPECT_LE(d->frameGeometry().width(), screen.width());
    EXPECT_LE(d->frameGeometry().height(), screen.height());
    for (QWidget* w : {static_cast<QWidget*>(d->tvw_Main), static_cast<QWidget*>(d->cmd_OK),
                       static_cast<QWidget*>(d->cmd_Cancel)})
        EXPECT_TRUE(d->rect().contains(QRect(w->mapTo(d.get(), QPoint(0, 0)), w->size())))
            << w->objectName().toStdString();
    // Every node of the tree is seen without scrolling.
    for (QTreeWidgetItemIterator it(d->tvw_Main); *it; ++it)
        EXPECT_TRUE(d->tvw_Main->viewport()->rect().contains(d->tvw_Main->visualItemRect(*it)))
            << (*it)->text(0).toStdString();

    for (const char* key : {"UserInterface", "Columns", "Databases", "Values", "Standards", "Status", "Date",
                            "Number", "Separators", "Download", "Picture", "Stars"}) {
        SCOPED_TRACE(key);
        // The page must be in front before it is measured: widgets on a hidden page are not
        // visible, and the loop below would skip them and pass without checking anything.
        clickNode(key);
        QWidget* page = d->currentPage();
        // The help line holds its text whole.
        EXPECT_GE(d->lab_Caption->height(), d->lab_Caption->heightForWidth(d->lab_Caption->width()));
        for (QWidget* w : page->findChildren<QWidget*>()) {
            // Leaves out hidden widgets and the inner parts of toolbars, combo boxes, scroll areas
            // and headers. Their owners place or scroll these, so they may rightly lie outside the
            // page or be smaller than their hints. Toolbar buttons get a check of their own
            // further down.
            if (!w->isVisible() || w->parentWidget()->inherits("QToolBar") || w->parentWidget()->inherits("QComboBox")
                || qobject_cast<QAbstractScrollArea*>(w->parentWidget()) || w->inherits("QScrollBar")
                || w->parentWidget()->inherits("QAbstractScrollArea") || w->inherits("QFocusFrame")
                || w->parentWidget()->inherits("QHeaderView") || w->parentWidget()->parentWidget()->inherits("QAbstractScrollArea"))
                continue;
            const QString name = w->objectName().isEmpty() ? QString(w->metaObject()->className()) : w->objectName();
            const QRect inPage(w->mapTo(page, QPoint(0, 0)), w->size());
            EXPECT_TRUE(page->rect().contains(inPage)) << name.toStdString();
            // A widget without a minimum size hint reports -1, which passes here by itself.
            EXPECT_GE(w->width(), w->minimumSizeHint().width()) << name.toStdString();
            EXPECT_GE(w->height(), w->minimumSizeHint().height()) << name.toStdString();
            // The full hint is asked of plain one-line text, which would be cut if narrower. A
            // wrapping label may be narrower and grow in height, and a label with a pixmap has no
            // text to lose.
            if (auto* l = qobject_cast<QLabel*>(w); l && !l->wordWrap() && l->pixmap().isNull()) {
                EXPECT_GE(l->width(), l->sizeHint().width()) << name.toStdString();
            }
            if (auto* b = qobject_cast<QAbstractButton*>(w); b && !b->text().isEmpty()) {
                EXPECT_GE(b->width(), b->sizeHint().width()) << name.toStdString();
            }
        }
        // No toolbar hides a button in an overflow menu.
        for (QToolBar* bar : page->findChildren<QToolBar*>()) {
            for (QAction* a : bar->actions()) {
                if (a->isSeparator())
                    continue;
                QWidget* b = bar->widgetForAction(a);
                // An ASSERT, since the pointer is used in the next two checks.
                ASSERT_TRUE(b) << a->objectName().toStdString();
                EXPECT_TRUE(b->isVisible()) << a->objectName().toStdString();
                // The button is a child of the bar, so its geometry is already in the bar's
                // coordinates and needs no mapping.
                EXPECT_TRUE(bar->rect().contains(b->geometry())) << a->objectName().toStdString();
            }
        }
    }
}

// Opens a picture window first and then leaves the dialog with OK twice, the border going on and
// off again. The first pass also adds a Genre value, to show that the pick menu changes with OK
// and not with the edit.
TEST_F(SettingsDialogTest, OkBordersAShownPictureAndRebuildsThePickMenus)
{
    QDir().mkpath(path("Pictures"));
    m->Settings.save("PictureFolder", path("Pictures"));
    m->Settings.save("PictureBorder", "0");
    QImage img(60, 40, QImage::Format_RGB32);
    img.fill(Qt::blue);
    ASSERT_TRUE(img.save(path("Pictures/cover.png")));
    addTitle('D', 1, "Has Cover", {{"Picture", "cover.png"}});
    // Run before the row lookup, so that the new title is in the list under its key D1, made of
    // the letter and number given above.
    refreshEverything();
    f->lst_All->setCurrentRow(f->lst_All->row("D1"));
    f->runCommand("ShowPicture");
    // The same window is used in both passes, so the border must change on the picture already
    // shown, without reopening it.
    form_Picture* picture = f->pictureWindow();
    ASSERT_TRUE(picture && picture->isVisible());
    // Reads the menu anew at each call, because its entries change when OK rebuilds it.
    auto genreMenu = [this] { return shownItems(f->mnu_Genre); };
    ASSERT_FALSE(genreMenu().contains("Noir"));

    for (const bool border : {true, false}) {
        SCOPED_TRACE(border ? "border on" : "border off");
        open();
        clickNode("Picture");
        // Makes sure that the tick below really changes the box. The first pass starts from the
        // stored "0" and ends with "1", the second starts from that "1" and ends with "0".
        ASSERT_NE(d->chk_ShowPicture->isChecked(), border);
        tick(d->chk_ShowPicture);
        if (border) {
            clickNode("Values");
            choose(d->cmb_Value, "Genre");
            type(d->txt_Value, "Noir");
            input::click(d->cmd_ValueAdd);
            // Not in the menu before OK.
            EXPECT_FALSE(genreMenu().contains("Noir"));
        }
        input::click(d->cmd_OK);
        EXPECT_EQ(setting("PictureBorder"), border ? "1" : "0");
        EXPECT_EQ(picture->img_Picture->frameShape(), border ? QFrame::Box : QFrame::NoFrame);
        // In the second pass nothing is added, so this shows that Noir survives another rebuild of
        // the menu.
        EXPECT_TRUE(genreMenu().contains("Noir"));
    }
}
