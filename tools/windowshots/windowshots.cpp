// Pictures of every window of the program as a person sees it, taken
// offscreen at the scale factor the environment sets (QT_SCALE_FACTOR), and
// a check of each: the window lies on the screen, no control is cut off by
// its parent, no caption is cut, no toolbar hides a button behind its
// overflow and no page strip needs scroll arrows.
//
//   scenecase_windowshots <folder>   pictures into <folder>, problems listed
//   scenecase_windowshots --check    the check alone
//
// Runs in a throw-away program folder with a small collection of its own.
// Exit status 1 when a window has a problem.

#include "editors/Editors.h"
#include "editors/TitleEditor.h"
#include "editors/form_Value.h"
#include "mainwin/ListView.h"
#include "mainwin/Lists.h"
#include "mainwin/form_Main.h"
#include "mainwin/form_Picture.h"
#include "exchange/ExportImportCommands.h"
#include "exchange/TitleFileCommands.h"
#include "exchange/form_Export.h"
#include "exchange/form_Import.h"
#include "online/OnlineCommands.h"
#include "online/form_Download.h"
#include "online/form_UPCSearch.h"
#include "core/Dialogs.h"
#include "core/dao.h"
#include "reports/Replace.h"
#include "reports/Search.h"
#include "reports/SearchCommands.h"
#include "reports/PrintPreview.h"
#include "reports/form_Print.h"
#include "reports/form_Report.h"
#include "settings/form_Splash.h"
#include "store/Module.h"
#include "store/Schema.h"
#include "store/Settings.h"
#include "store/Startup.h"
#include "storewin/form_Password.h"
#include "storewin/form_Properties.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <cstdio>
#include <functional>

namespace {

// Runs the event loop for about the given time, so that posted layout, show and paint events and
// short timers take effect. It keeps going when the queue is empty, because later events may still
// come from timers.
void settle(int ms = 150)
{
    QElapsedTimer t;
    t.start();
    // The 20 ms limit bounds one pass over a busy queue, so the elapsed time is looked at again
    // soon. A single slow event handler can still overrun the total.
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Tells whether a widget lies in the viewport of a scroll area within the window. Such content may
// be larger than what shows, since a person can scroll to it. The viewport itself and the scroll
// bars are not below the viewport, so they are still checked.
bool insideScrolledArea(const QWidget* w, const QWidget* window)
{
    // The walk ends at the window, so scroll areas around it do not count.
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(p); area && w->isAncestorOf(area) == false
                                                                      && area->viewport()->isAncestorOf(w))
            return true;
    return false;
}

// Falls back to the class name, so that a widget without an object name can still be told apart in
// a message.
QString nameOf(const QWidget* w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                     : w->objectName();
}

// What a person would miss on the window: one line per problem.
QStringList problemsOf(QWidget* window)
{
    // Reads geometry as it is now, so the window must be shown and its layout settled; take() sees
    // to the second.
    QStringList out;
    // Without a screen the rectangle is empty and the fit test is left out.
    const QRect screen = window->screen() ? window->screen()->availableGeometry() : QRect();
    // The frame counts too, and sizes are in scaled units: a screen 800 pixels wide offers only
    // 400 at scale factor 2, which is how a window can fit at one factor and fail at another.
    if (!screen.isEmpty() && !screen.contains(window->frameGeometry()))
        out << QStringLiteral("the window (%1 x %2 at %3, %4) does not fit the screen (%5 x %6)")
                   .arg(window->frameGeometry().width())
                   .arg(window->frameGeometry().height())
                   .arg(window->frameGeometry().x())
                   .arg(window->frameGeometry().y())
                   .arg(screen.width())
                   .arg(screen.height());
    // The search goes down through all levels, and each widget is compared with its direct parent
    // only.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // Widgets on a tab page that is not current are not visible to the window, so each page
        // has to be made current for its own check. Child dialogs are windows with screen
        // coordinates and would be compared wrongly.
        if (!w->isVisibleTo(window) || w->isWindow() || insideScrolledArea(w, window))
            continue;
        QWidget* parent = w->parentWidget();
        // The keyboard-only cancel buttons lie outside the window by design.
        if (qobject_cast<QAbstractButton*>(w) && w->focusPolicy() == Qt::NoFocus
            && !parent->rect().intersects(w->geometry()))
            continue;
        // The picture window's drag strip reaches past its right edge by design.
        const bool strip = w->objectName() == QLatin1String("lab_TitleBar");
        // geometry() is in the parent's coordinates and rect() starts at 0, 0: a control at x 90
        // with width 20 ends at 110 and is reported in a parent 100 wide. Children of a tab bar
        // are exempt; its captions are tested further down.
        if (!strip && !parent->rect().contains(w->geometry()) && !qobject_cast<QTabBar*>(parent))
            out << QStringLiteral("%1 (%2, %3, %4 x %5) is cut off by %6 (%7 x %8)")
                       .arg(nameOf(w))
                       .arg(w->x())
                       .arg(w->y())
                       .arg(w->width())
                       .arg(w->height())
                       .arg(nameOf(parent))
                       .arg(parent->width())
                       .arg(parent->height());
        // A label that wraps can be narrower than its text, and one with a pixmap has no caption
        // to cut. For the rest, the minimum size hint is the width the text needs.
        if (auto* l = qobject_cast<QLabel*>(w); l && !l->wordWrap() && !l->text().isEmpty() && l->pixmap().isNull()
                                              && l->width() < l->minimumSizeHint().width())
            out << QStringLiteral("the caption \"%1\" is cut").arg(l->text());
        // Tool buttons may show an icon alone while still having a text, so a width below that
        // text's need would mean nothing for them.
        if (auto* b = qobject_cast<QAbstractButton*>(w); b && !b->text().isEmpty() && !qobject_cast<QToolButton*>(b)
                                                       && b->width() < b->minimumSizeHint().width())
            out << QStringLiteral("the button \"%1\" is cut").arg(b->text());
        // A toolbar that is too short hides the buttons that do not fit or leaves them outside its
        // rectangle, so both are tested. Hidden actions and separators are skipped, as they have
        // no button to miss.
        if (auto* bar = qobject_cast<QToolBar*>(w)) {
            for (QAction* a : bar->actions()) {
                if (!a->isVisible() || a->isSeparator())
                    continue;
                QWidget* button = bar->widgetForAction(a);
                if (!button || !button->isVisible() || !bar->rect().contains(button->geometry()))
                    out << QStringLiteral("%1 hides its button %2 behind its overflow")
                               .arg(nameOf(bar), a->objectName().isEmpty() ? a->text() : a->objectName());
            }
        }
        // When the strip is too narrow, some tab rectangles reach beyond the bar. The message
        // names the bar's parent, since the bar inside a tab widget has no telling name of its
        // own.
        if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isTabVisible(i) && !tabs->rect().contains(tabs->tabRect(i)))
                    out << QStringLiteral("%1 cuts its page caption \"%2\"").arg(nameOf(tabs->parentWidget()),
                                                                                 tabs->tabText(i));
        }
    }
    // Two labels with the same cut caption give the same line and count once. This holds for one
    // picture only; the same problem seen on three pages counts three times.
    out.removeDuplicates();
    return out;
}

// Every window goes through take(), which keeps the counts that main prints and turns into the
// exit status.
class Shots {
public:
    explicit Shots(const QString& folder) : folder_(folder) {}

    // The caller shows the window and selects its page first. The order inside is settle, picture,
    // check, so picture and messages describe the same state.
    void take(const QString& name, QWidget* window)
    {
        // Showing a window or changing a page only queues part of the layout work; without this
        // wait the checks could read old sizes.
        settle();
        if (!folder_.isEmpty()) {
            QDir().mkpath(folder_);
            // grab() renders the widget itself, so other windows over it do not matter. The
            // picture has no window frame, though the screen test includes it.
            window->grab().save(folder_ + '/' + name + QStringLiteral(".png"));
        }
        for (const QString& p : problemsOf(window)) {
            std::printf("%s: %s\n", qPrintable(name), qPrintable(p));
            ++problems_;
        }
        // Counts pictures rather than different windows: the main window alone adds three.
        ++windows_;
    }
    int problems() const { return problems_; }
    int windows() const { return windows_; }

private:
    // Empty for the check alone, which skips the saving.
    QString folder_;
    int problems_ = 0;
    int windows_ = 0;
};

// Adds one record to the table the letter selects: T is Tape, L is LD, and anything else goes to
// DVD. IDs are per table, so main can use 1 in all three.
void addTitle(dao::Database& db, QChar medium, qint64 id, const QString& title, const QMap<QString, QString>& fields)
{
    auto rs = db.openRecordset(medium == 'T' ? "Tape" : medium == 'L' ? "LD" : "DVD");
    // The fields are set between addNew and update, the order DAO expects for a new record.
    rs->addNew();
    rs->setField("ID", id);
    rs->setField("Title", title);
    for (auto it = fields.begin(); it != fields.end(); ++it)
        rs->setField(it.key(), it.value());
    rs->update();
}

} // namespace

int main(int argc, char** argv)
{
    // Declared first and therefore destroyed last, after the windows, the module and the
    // application that use files in it.
    QTemporaryDir home;
    // Each variable gets its own folder below the temporary one, so the settings and collections
    // of the person running this stay untouched. They are set before the application object, so
    // that nothing reads the old values.
    for (const char* var : {"SCENECASE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "HOME"})
        qputenv(var, (home.path() + '/' + var).toUtf8());
    // The platform is chosen while QApplication is constructed, so this has to come earlier. A
    // value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    QApplication app(argc, argv);
    // Taken from the application rather than argv, because Qt removes the options it handles
    // itself.
    const QStringList args = app.arguments().mid(1);
    // value(0) gives an empty string when there is no argument, so this line may stand before the
    // test for that.
    const QString folder = args.value(0) == QLatin1String("--check") ? QString() : args.value(0);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: scenecase_windowshots <folder> | --check\n");
        return 2;
    }
    Shots shots(folder);
    platform::Dialogs::beginScript();   // nothing here waits for a person

    // The extensions below hold a reference to this module, so it is declared before the main
    // window and outlives it.
    sc::Module m;
    // The program's own set of windows and commands.
    online::InstallLookup(m);
    online::InstallUPCSearch(m);
    // The cast is unchecked: the extensions may only be run with a form_Main.
    const auto main = [](QWidget* w) -> form_Main& { return *static_cast<form_Main*>(w); };
    m.MainWindowExtensions.push_back([&](QWidget* w) { sc::InstallEditorCommands(m, main(w)); });
    m.MainWindowExtensions.push_back([&](QWidget* w) { InstallReportCommands(m, main(w)); });
    m.MainWindowExtensions.push_back([&](QWidget* w) { sc::InstallSearchCommands(m, main(w)); });
    m.MainWindowExtensions.push_back([&](QWidget* w) { sc::InstallExportImportCommands(m, main(w)); });
    m.MainWindowExtensions.push_back([&](QWidget* w) { sc::InstallTitleFileCommands(m, main(w)); });
    m.MainWindowExtensions.push_back([&](QWidget* w) { online::InstallOnlineCommands(m, main(w)); });
    m.MainWindowExtensions.push_back([&](QWidget* w) { InstallPrintCommands(m, main(w)); });
    // AppDir and Settings are read only after this call.
    sc::Main(m, {});

    // A small collection whose values fill the boxes as a person fills them.
    const QString pictures = m.AppDir + QStringLiteral("Pictures/");
    QDir().mkpath(pictures);
    // This file is the one the "Picture" field below names, and the setting points at its folder,
    // so the picture window has something to show.
    QImage cover(180, 260, QImage::Format_RGB32);
    cover.fill(QColor(40, 70, 130));
    cover.save(pictures + QStringLiteral("cover.png"));
    sc::saveSetting(m, QStringLiteral("PictureFolder"), pictures);
    {
        // The block ends the use of the database before the main window is made.
        auto db = dao::Database::open(m.AppDir + QStringLiteral("My Collection.twdb"),
                                      sc::schema::collectionConnect(m.Settings));
        // Written unchanged to all three tables, so each field here must exist in Tape, LD and DVD
        // alike.
        const QMap<QString, QString> full = {
            {"Number", "0042"}, {"Genre", "Science Fiction / Drama"}, {"Country", "United Kingdom"}, {"Year", "1968"},
            {"Runtime", "149 min"}, {"Rating", "PG-13"}, {"Released", "1968-04-02"}, {"Language", "English / German"},
            {"Subtitles", "English / French / Spanish"}, {"Aspect Ratio", "2.20:1"}, {"Sound Mix", "Dolby Digital 5.1"},
            {"Color", "Color"}, {"Status", "Owned"}, {"Price", "$24.99"}, {"Price Paid", "$19.99"},
            {"Director", "Ada Lindqvist"}, {"Cast", "Anna Berg (Captain)\nCarl Holm (Navigator)"},
            {"Notes", "A long voyage."}, {"Picture", "cover.png"}, {"Picture Caption", "Front cover"},
            {"StarsMovie", "750"}, {"Customer", ""}};
        // The long title tests how captions and boxes cope with more text than usual.
        addTitle(*db, 'D', 1, QStringLiteral("The Longest Journey Through The Outer Reaches"), full);
        addTitle(*db, 'T', 1, QStringLiteral("A Tape"), full);
        addTitle(*db, 'L', 1, QStringLiteral("A LaserDisc"), full);
        // The only title with a customer and a rent date, for the rented titles page.
        addTitle(*db, 'D', 2, QStringLiteral("Lent Out"), {{"Customer", "Anna Berg"}, {"RentDate", "2001-03-05"}});
    }

    {
        form_Splash splash(m);
        // Stopped so that the timer cannot act on the splash window while take() runs the event
        // loop.
        splash.tim_Splash->stop();
        splash.show();
        shots.take(QStringLiteral("form_Splash"), &splash);
    }

    form_Main::Options o;
    o.commandLine = QString();
    // Closing f at the end must leave the exit status to the return statement that follows.
    o.endProgramOnClose = false;
    form_Main f(m, o);
    f.show();
    for (const auto& [page, name] : {std::pair{int(form_Main::PageAll), "form_Main"},
                                     std::pair{int(form_Main::PageRent), "form_Main-RentedTitles"},
                                     std::pair{int(form_Main::PageSearch), "form_Main-SearchResults"}}) {
        f.tab_Main->setCurrentIndex(page);
        shots.take(QLatin1String(name), &f);
    }
    f.tab_Main->setCurrentIndex(form_Main::PageAll);
    // Row keys are the medium letter and the ID, so "D1" is the first DVD added above, which has
    // the cover. It is selected before the picture command runs.
    f.lst_All->setCurrentRow(f.lst_All->row(QStringLiteral("D1")));

    f.runCommand(QStringLiteral("ShowPicture"));
    if (form_Picture* p = f.pictureWindow())
        shots.take(QStringLiteral("form_Picture"), p);
    f.runCommand(QStringLiteral("ShowPicture"));

    // The mode and the ID are put into the module before each editor is created. ID 1 exists in
    // every table, so all three have a record to edit.
    for (const QChar medium : {QLatin1Char('T'), QLatin1Char('L'), QLatin1Char('D')}) {
        m.DialogMode = QStringLiteral("Edit");
        m.CurrentID = 1;
        std::unique_ptr<sc::TitleEditor> editor = sc::CreateTitleEditor(m, medium, &f);
        editor->show();
        // Pages count from 0, also in the file names, as in "-page0".
        for (int page = 0; page < editor->tab_Main->count(); ++page) {
            editor->tab_Main->setCurrentIndex(page);
            shots.take(QStringLiteral("%1-page%2").arg(editor->objectName()).arg(page), editor.get());
        }
        // Closes the editor as cancelled, before the pointer deletes it.
        editor->reject();
    }

    {
        // The dialogs in these blocks are children of f but live on the stack. They go at the
        // closing brace, before f, so f never tries to delete them.
        form_Value value(m, &f);
        value.show();
        shots.take(QStringLiteral("form_Value"), &value);
    }
    {
        form_Search* search = SearchDialog(m, f);
        search->show();
        shots.take(QStringLiteral("form_Search"), search);
        // Only hidden, because the dialog comes from SearchDialog and is not owned here.
        search->hide();
    }
    {
        form_Replace replace(m, f);
        replace.show();
        shots.take(QStringLiteral("form_Replace"), &replace);
    }
    {
        m.LookupSource = QStringLiteral("IMDb");
        m.CurrentMedium = QStringLiteral("D");
        form_Download lookup(m, nullptr, &f);
        lookup.show();
        shots.take(QStringLiteral("form_Download"), &lookup);
    }
    {
        m.DialogMode = QStringLiteral("Edit");
        m.CurrentID = 1;
        // This editor is never shown; it only serves the search window, and being declared first
        // it outlives that window.
        std::unique_ptr<sc::TitleEditor> editor = sc::CreateTitleEditor(m, QLatin1Char('D'), &f);
        form_UPCSearch upc(m, editor.get(), &f);
        upc.show();
        shots.take(QStringLiteral("form_UPCSearch"), &upc);
        editor->reject();
    }
    {
        form_Export exportDialog(m, f, &f);
        exportDialog.show();
        shots.take(QStringLiteral("form_Export-Collection"), &exportDialog);
        // The same dialog is taken again, because the choice of a text file changes what it shows.
        exportDialog.opt_Text->setChecked(true);
        shots.take(QStringLiteral("form_Export-TextFile"), &exportDialog);
    }
    {
        form_Import importDialog(m, f, &f);
        importDialog.show();
        shots.take(QStringLiteral("form_Import"), &importDialog);
    }
    {
        form_Properties properties(m, &f);
        properties.show();
        for (int page = 0; page < properties.tab_Main->count(); ++page) {
            properties.tab_Main->setCurrentIndex(page);
            shots.take(QStringLiteral("form_Properties-page%1").arg(page), &properties);
        }
    }
    {
        form_Password password(QStringLiteral("secret"), &f);
        password.show();
        shots.take(QStringLiteral("form_Password"), &password);
    }
    f.runCommand(QStringLiteral("Print"));
    // The command hands nothing back, so its window is looked up by name among the direct children
    // of f. If it or its preview is not there, no picture is taken.
    if (auto* print = f.findChild<form_Print*>(QStringLiteral("form_Print"), Qt::FindDirectChildrenOnly)) {
        if (PrintPreview* preview = print->preview()) {
            settle(1500);   // the pages are laid out
            shots.take(QStringLiteral("PrintPreview"), preview);
            // Closed and given time to finish, so that the preview is out of the way before the
            // report starts.
            preview->close();
            settle();
        }
    }
    f.runCommand(QStringLiteral("Report"));
    if (auto* report = f.findChild<form_Report*>(QStringLiteral("form_Report"))) {
        // This wait comes on top of the 150 ms in take(), 1650 ms in all before the picture.
        settle(1500);   // the page loads in the engine
        shots.take(QStringLiteral("form_Report"), report);
    }

    // The byte array from qgetenv lives until the end of the whole statement, so its pointer is
    // still valid while printf reads it.
    std::printf("%d windows, %d problems at scale factor %s\n", shots.windows(), shots.problems(),
                qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR") ? "1" : qgetenv("QT_SCALE_FACTOR").constData());
    f.close();
    return shots.problems() == 0 ? 0 : 1;
}
