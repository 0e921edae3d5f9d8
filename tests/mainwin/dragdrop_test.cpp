/*
 * Tests dragging titles out of the main window's lists and dropping titles or collection files
 * onto them. Both directions share one text form, keys and then a path as in "~T12~D3@/f/P.twdb",
 * which a drag writes and a drop parses. Drops are imitated by sending Qt events to a list's
 * viewport, the enter event first and the drop only if that was accepted. A collection is filled
 * before it is opened; afterwards the tests compare its tables, the lists and the shown messages.
 */
#include "loaded_fixture.h"

#include "mainwin/DragDrop.h"
#include "core/SettingsStore.h"
#include "store/Settings.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QStyleHints>
#include <QTabWidget>
#include <QUrl>

using platform::Dialogs;

namespace {

// The caller owns the returned object, as with fileData: drop() and the drag-over test put it into
// a unique_ptr.
QMimeData* textData(const QString& text)
{
    auto* d = new QMimeData;
    d->setText(text);
    return d;
}

QMimeData* fileData(const QStringList& files)
{
    auto* d = new QMimeData;
    QList<QUrl> urls;
    for (const QString& f : files)
        urls << QUrl::fromLocalFile(f);
    d->setUrls(urls);
    // File managers offer the paths as text too.
    d->setText(files.join('\n'));
    return d;
}

} // namespace

class DragDropTest : public LoadedWindowTest {
protected:
    // A drag entering the list's viewport: whether the list accepts it.
    static bool dragEnter(ListView* l, const QMimeData* data)
    {
        // The events go to the viewport, because that is the widget of an item view that receives
        // drags, not the view around it.
        const QPoint p = l->viewport()->rect().center();
        QDragEnterEvent enter(p, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(l->viewport(), &enter);
        // The drag offers copy and move, so being accepted is not enough: an accepted move counts
        // as a refusal here.
        return enter.isAccepted() && enter.dropAction() == Qt::CopyAction;
    }
    // A drop on the list as the platform delivers one, then the events
    // that follow it.
    static bool drop(ListView* l, QMimeData* owned)
    {
        // Taking ownership first frees the data on the early return as well.
        std::unique_ptr<QMimeData> data(owned);
        if (!dragEnter(l, data.get()))
            return false;
        const QPoint p = l->viewport()->rect().center();
        QDropEvent e(QPointF(p), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(l->viewport(), &e);
        // Handling one event may post another, so several rounds run before the caller looks at
        // the tables and lists.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        return e.isAccepted();
    }
};

TEST(DragTextTest, KeysAreTakenStrictlyAndThePathWhole)
{
    // A key needs T, D or L and a plain number. In the third case X1 has an unknown letter, T and
    // Tabc lack a number, T-1 has a sign, t4 is lower case, "D 5" has a blank and the long number
    // overflows, so only L0 is left; zero is allowed. The first key may lack its "~". The path
    // starts after the first "@" and may itself contain "@" and "~". Without any "@" the keys are
    // dropped too.
    const struct {
        QString text;
        QStringList keys;
        QString path;
        bool hasPath;
    } cases[] = {
        {"~T12~D3~L7@/films/Mine.twdb", {"T12", "D3", "L7"}, "/films/Mine.twdb", true},
        {"@/films/Mine.twdb", {}, "/films/Mine.twdb", true},
        {"~X1~T~Tabc~T-1~~t4~D 5~D99999999999999999999~L0@/p", {"L0"}, "/p", true},
        {"T1~D2@/p", {"T1", "D2"}, "/p", true},
        {"~T1@/odd@name~x.twdb", {"T1"}, "/odd@name~x.twdb", true},
        {"~T1~D2", {}, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const sc::DragText d = sc::ParseTitleDragText(c.text);
        QStringList keys;
        for (const auto& [letter, id] : d.keys)
            keys << QString(letter) + QString::number(id);
        EXPECT_EQ(keys, c.keys);
        EXPECT_EQ(d.path, c.path);
        EXPECT_EQ(d.hasPath, c.hasPath);
    }
    // Writing is the reverse of parsing. With no keys the text is just "@" and the path, which the
    // parser accepts as well.
    EXPECT_EQ(sc::TitleDragText({"T12", "D3"}, "/f/P.twdb"), "~T12~D3@/f/P.twdb");
    EXPECT_EQ(sc::TitleDragText({}, "/f/P.twdb"), "@/f/P.twdb");
}

TEST_F(DragDropTest, DraggingSelectedRowsOffersTheirKeysAndThePathForCopyOnly)
{
    addTitles(own, {{"T", 12, "Alien"}, {"D", 3, "Brazil"}, {"L", 7, "Casablanca"}});
    open(own);
    ListView* all = f->lst_All;
    selectKeys(all, {"T12", "D3"});
    QString text;
    Qt::DropActions actions;
    // The press lands on a row that is already selected, so the selection of two rows survives and
    // both are dragged.
    const QPoint start = rowPoint(all, all->row("D3"));
    mouse(all->viewport(), QEvent::MouseButtonPress, start, Qt::LeftButton);
    // Qt begins a drag only beyond the start distance, so the second move goes well past it.
    const QPoint away = start + QPoint(0, QApplication::styleHints()->startDragDistance() + 20);
    // The first move makes the list ready to drag, the next begins the drag.
    mouse(all->viewport(), QEvent::MouseMove, start + QPoint(0, 2), Qt::LeftButton);
    mouse(all->viewport(), QEvent::MouseMove, away, Qt::LeftButton);
    // The drag the list began (the test platform ends it at once).
    if (auto* drag = all->findChild<QDrag*>()) {
        // The values are copied while the drag object exists. If no drag began, they stay empty
        // and the checks below fail.
        text = drag->mimeData()->text();
        actions = drag->supportedActions();
        EXPECT_EQ(drag->mimeData()->formats(), QStringList{"text/plain"});
    }
    mouse(all->viewport(), QEvent::MouseButtonRelease, away, Qt::LeftButton);
    QApplication::processEvents();
    // An object given to deleteLater is not reliably removed by processEvents, so its deferred
    // deletion is flushed explicitly.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(all->findChild<QDrag*>(), nullptr);   // gone with its drag
    EXPECT_EQ(text, "~T12~D3@" + own);
    // Offering copy alone keeps a target from asking for a move, after which the source would be
    // expected to remove its rows.
    EXPECT_EQ(actions, Qt::CopyAction);
    // The source stays as it was.
    EXPECT_EQ(ids('T'), QList<qint64>{12});
    EXPECT_EQ(all->count(), 3);
}

TEST_F(DragDropTest, DragOverShowsCopyOnlyForWhatADropCanTake)
{
    open(own);
    const QString text = root() + "/notes.txt";
    const QString title = root() + "/Heat.twt";
    writeAll(text, "x");
    writeAll(title, "x");
    // The first two cases differ only in order: the last file named decides. Drag text needs a
    // path, and a file must exist there.
    const struct {
        const char* name;
        QMimeData* data;
        bool copy;
    } cases[] = {
        {"a text file, then a title file", fileData({text, title}), true},
        {"a title file, then a text file", fileData({title, text}), false},
        {"an extension in capitals", fileData({root() + "/HEAT.TWT"}), false},
        {"a collection", fileData({own}), true},
        {"drag text naming a file", textData("~T1@" + own), true},
        {"drag text naming no file", textData("~T1@" + root() + "/Gone.twdb"), false},
        {"text without @", textData("~T1~D2"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The data is made when the table is built and freed here, once all four lists have seen
        // it.
        std::unique_ptr<QMimeData> d(c.data);
        for (ListView* l : {f->lst_All, f->lst_Tape, f->lst_DVD, f->lst_LD}) {
            f->tab_Main->setCurrentWidget(l->parentWidget());
            EXPECT_EQ(dragEnter(l, d.get()), c.copy) << l->objectName().toStdString();
        }
    }
    // The other lists take no drops.
    std::unique_ptr<QMimeData> d(fileData({own}));
    f->tab_Main->setCurrentIndex(form_Main::PageSearch);
    // The same data is accepted by the other lists, so the refusal comes from this list and not
    // from the file.
    EXPECT_FALSE(dragEnter(f->lst_Search, d.get()));
}

TEST_F(DragDropTest, DroppedTitlesOfAnotherCollectionAreCopiedUnderNewIds)
{
    // Five tapes are there already, so a copied tape must become 6 and cannot keep its old number
    // 12.
    addTitles(own, {{"T", 1, "T1"}, {"T", 2, "T2"}, {"T", 3, "T3"}, {"T", 4, "T4"}, {"T", 5, "T5"}});
    const QString other =
        makeCollection("Other.twdb", {{"T", 12, "Alien", {{"Customer", "Ann"}}}, {"D", 3, "Brazil"}});
    open(own);
    f->tab_Main->setCurrentIndex(form_Main::PageTape);
    // T12 becomes T6 and D3 becomes D1. X9 has no valid letter and D4 is not in the other
    // collection; both are skipped without a message.
    EXPECT_TRUE(drop(f->lst_Tape, textData("~T12~X9~D3~D4@" + other)));
    EXPECT_EQ(ids('T'), (QList<qint64>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(ids('D'), QList<qint64>{1});
    // findKey moves the recordset to row 6, and the field reads below depend on that position.
    ASSERT_TRUE(table('T').findKey(6));
    EXPECT_EQ(table('T').field("Title"), "Alien");
    EXPECT_EQ(table('T').field("Customer"), "");
    // The letter decides where a title goes, not the list it was dropped on: the DVD arrives in
    // its own list though the tape list took the drop.
    EXPECT_EQ(keys(f->lst_DVD), QStringList{"D1"});
    EXPECT_TRUE(f->lst_Tape->contains("T6"));
    EXPECT_EQ(f->currentPage(), form_Main::PageTape);
    EXPECT_TRUE(Dialogs::shownTexts().isEmpty());
    // The source is only read.
    auto db = dao::Database::open(other, sc::schema::collectionConnect(m->Settings));
    EXPECT_EQ(db->openRecordset("Tape")->recordCount(), 1);

    // With "DragRent" on the loan comes along.
    sc::saveSetting(*m, "DragRent", "1");
    // The setting works without reopening. The same source title is copied a second time, now as
    // T7, so earlier copies are not detected.
    EXPECT_TRUE(drop(f->lst_All, textData("~T12@" + other)));
    ASSERT_TRUE(table('T').findKey(7));
    EXPECT_EQ(table('T').field("Customer"), "Ann");
}

TEST_F(DragDropTest, TitlesDroppedBackOnTheirOwnCollectionAddNothing)
{
    addTitles(own, {{"T", 1, "Alien"}});
    open(own);
    ListView* all = f->lst_All;
    EXPECT_TRUE(drop(all, textData("~T1@" + own)));
    // The second path reaches the same file by a detour, like "/a/b/../b/My Collection.twdb".
    // Comparing the paths as plain text would miss that and copy T1 as a new title.
    EXPECT_TRUE(drop(all, textData("~T1@" + QFileInfo(own).absolutePath() + "/../" +
                                   QFileInfo(QFileInfo(own).absolutePath()).fileName() + "/My Collection.twdb")));
    EXPECT_EQ(ids('T'), QList<qint64>{1});
    EXPECT_EQ(all->count(), 1);
    EXPECT_TRUE(Dialogs::shownTexts().isEmpty());
}

TEST_F(DragDropTest, ADroppedCollectionFileBecomesTheOpenCollection)
{
    addTitles(own, {{"T", 1, "Alien"}});
    const QString other = makeCollection("Other.twdb", {{"D", 9, "Brazil"}});
    open(own);
    const QString recent = sc::settingText(*m, "File1");
    // A row is put into the search list by hand, so that its disappearance shows that results of
    // the old collection are cleared.
    ListRow r;
    r.key = "T1";
    r.texts = {"Alien"};
    f->lst_Search->addRow(r);
    EXPECT_TRUE(drop(f->lst_DVD, fileData({other})));
    EXPECT_EQ(m->CurrentDatabasePath, other);
    // The file is opened, not copied from, so the title keeps its ID 9.
    EXPECT_EQ(keys(f->lst_All), QStringList{"D9"});
    EXPECT_EQ(f->lst_Search->count(), 0);
    // Opening by a drop leaves this setting as it was.
    EXPECT_EQ(sc::settingText(*m, "File1"), recent);
}

TEST_F(DragDropTest, AReferenceCollectionRefusesEveryDrop)
{
    addTitles(own, {{"T", 1, "Alien"}});
    // The status has to be written before open(), since it is what makes the collection refuse
    // changes.
    setData(own, "Status", "2");
    const QString other = makeCollection("Other.twdb", {{"D", 9, "Brazil"}});
    open(own);
    // The list still accepts the drop as an event; the refusal comes afterwards as a message, one
    // for each of the two drops.
    EXPECT_TRUE(drop(f->lst_All, fileData({other})));
    EXPECT_TRUE(drop(f->lst_All, textData("~D9@" + other)));
    EXPECT_EQ(Dialogs::shownTexts(), QStringList(2, "This is one of our DVD Databases and may not be edited."));
    EXPECT_EQ(m->CurrentDatabasePath, own);
    EXPECT_EQ(ids('D'), QList<qint64>{});
}

TEST_F(DragDropTest, DroppedTextNamingNoCollectionIsRefusedWithAMessage)
{
    addTitles(own, {{"T", 1, "Alien"}});
    const QString notes = root() + "/notes.txt";
    writeAll(notes, "no database");
    open(own);
    // The drop is accepted because the named file exists. Only opening it shows that it is no
    // database, which gives one message and leaves the tapes unchanged.
    EXPECT_TRUE(drop(f->lst_All, textData("~T1@" + notes)));
    ASSERT_EQ(Dialogs::shownTexts().size(), 1);
    EXPECT_EQ(ids('T'), QList<qint64>{1});
}
