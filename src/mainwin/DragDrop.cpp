/*
 * Turns the selected titles of a list into drag text and carries out what is dropped on a list.
 * DragOverEffect answers both while the pointer moves and at the drop itself, so a drop is
 * accepted by the same test that the pointer showed. The accepted data is copied into a DropData
 * and handled from a zero timer, once the event is over. DropOnTitleList then switches the
 * collection, imports title files or copies titles from another collection. TitleDragText writes
 * the drag text and ParseTitleDragText reads it, so the two must change together.
 */
#include "mainwin/DragDrop.h"

#include "mainwin/Commands.h"
#include "mainwin/ListView.h"
#include "mainwin/Lists.h"
#include "mainwin/TitleBatch.h"
#include "mainwin/TitleCommands.h"
#include "mainwin/form_Main.h"
#include "core/BusyCursor.h"
#include "core/Dialogs.h"
#include "core/ErrorTrap.h"
#include "core/Paths.h"
#include "core/dao.h"
#include "store/Common.h"
#include "store/Module.h"
#include "store/OpenDatabase.h"
#include "store/TitleRecords.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <map>

namespace sc {

using platform::BusyCursor;
using platform::Dialogs;
using platform::ErrorTrap;

namespace {

constexpr const char* kFile = "form_Main";

bool knownExtension(const QString& file)
{
    const QString e = GetExtension(file);
    return e == QLatin1String("twt") || e == QLatin1String("twd") || e == QLatin1String("twl") ||
           e == QLatin1String("twdb");
}

void dropTitleFiles(Module& m, form_Main& f, const QStringList& files)
{
    if (!m.ImportTitleFile || !m.CollectionDatabase)
        return;
    BusyCursor busy;
    TitleBatch batch(m, f, *m.CollectionDatabase, true);
    for (const QString& file : files)
        batch.step(QFileInfo(file).fileName(), [&] { return m.ImportTitleFile(file); });
    batch.finish(QStringLiteral("These files could not be imported:"));
}

void dropDragText(Module& m, form_Main& f, const QString& text)
{
    const DragText drag = ParseTitleDragText(text);
    if (drag.keys.empty() || !m.CollectionDatabase)
        return;
    // Titles dragged within their own collection are not copied.
    if (platform::samePath(drag.path, m.CurrentDatabasePath))
        return;
    BusyCursor busy;
    // Declared before the batch, so it outlives the batch whose steps read from it.
    OtherCollection source;
    try {
        if (!OpenOtherCollection(m, drag.path, true, source))
            return;
    } catch (const platform::Error& e) {
        Dialogs::message(&f, e.text(), Dialogs::Icon::Warning);
        return;
    }
    // The highest ID of each table is read once and the steps count on from it. A letter whose
    // table does not open gets no entry here and would start from 0.
    std::map<QChar, long long> next;
    for (QChar l : {QLatin1Char('T'), QLatin1Char('L'), QLatin1Char('D')})
        if (dao::Recordset* rs = OpenTitleTable(m, l))
            next[l] = HighestID(*rs);
    TitleBatch batch(m, f, *m.CollectionDatabase, true);
    for (const auto& key : drag.keys) {
        // Named copies: clang 14 cannot capture structured bindings.
        const QChar letter = key.first;
        const long long id = key.second;
        batch.step(QString(letter) + QString::number(id), [&] {
            // The new ID is stored before the copy is tried, so the next title of this medium
            // counts on from it even when this copy fails.
            const long long newId = next[letter] = NextID(next[letter]);
            return AddDrag(m, letter, id, newId, source);
        });
    }
    batch.finish(QStringLiteral("These Titles could not be copied:"));
}

} // namespace

QString TitleDragText(const QStringList& keys, const QString& path)
{
    QString text;
    for (const QString& k : keys)
        text += QLatin1Char('~') + k;
    return text + QLatin1Char('@') + path;
}

DragText ParseTitleDragText(const QString& text)
{
    DragText out;
    // The first "@" ends the keys, which hold none themselves, so a path with an "@" of its own
    // stays whole.
    const qsizetype at = text.indexOf(QLatin1Char('@'));
    if (at < 0)
        return out;
    out.hasPath = true;
    out.path = text.mid(at + 1);
    // "~T12~D3@" gives the pieces "T12" and "D3", hence (T, 12) and (D, 3). Skipping empty parts
    // drops the one before the first "~" and keeps piece.front() valid.
    for (const QStringView piece : QStringView(text).left(at).split(u'~', Qt::SkipEmptyParts)) {
        const QChar letter = piece.front();
        if ((letter != u'T' && letter != u'L' && letter != u'D') || piece.size() < 2)
            continue;
        const QStringView digits = piece.mid(1);
        // toLongLong alone would also take a sign, as in "T-5"; here bare digits are required.
        if (!std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
            continue;
        // A number too large for a long long leaves ok false, and that key is dropped.
        bool ok = false;
        const long long id = digits.toLongLong(&ok);
        if (ok)
            out.keys.emplace_back(letter, id);
    }
    return out;
}

DropData ReadDropData(const QMimeData* data)
{
    DropData d;
    if (!data)
        return d;
    // Files win over text when a drag offers both. fileList is set even if no URL is local, so
    // such a drag is refused and not read as text.
    if (data->hasUrls()) {
        d.fileList = true;
        for (const QUrl& u : data->urls())
            if (u.isLocalFile())
                d.files << u.toLocalFile();
    } else if (data->hasText()) {
        d.text = data->text();
    }
    return d;
}

Qt::DropAction DragOverEffect(const QMimeData* data)
{
    const DropData d = ReadDropData(data);
    if (d.fileList)
        return !d.files.isEmpty() && knownExtension(d.files.last()) ? Qt::CopyAction : Qt::IgnoreAction;
    // Only the path is tested, not the keys: text with a valid path but no usable key is accepted
    // and then copies nothing.
    const qsizetype at = d.text.indexOf(QLatin1Char('@'));
    if (at < 0)
        return Qt::IgnoreAction;
    return QFileInfo(d.text.mid(at + 1)).isFile() ? Qt::CopyAction : Qt::IgnoreAction;
}

void DropOnTitleList(Module& m, form_Main& f, const DropData& data)
{
    ErrorTrap::run(kFile, "lst_OLEDragDrop", [&] {
        if (IsReferenceCollection(m)) {
            Dialogs::message(&f, QStringLiteral("This is one of our DVD Databases and may not be edited."),
                             Dialogs::Icon::Warning);
            return;
        }
        if (data.fileList) {
            // Exactly one ".twdb" file switches the collection; two of them, or one among other
            // files, go to the import.
            if (data.files.size() == 1 && QFileInfo(data.files.first()).suffix() == QLatin1String("twdb")) {
                SwitchKind kind;
                // The other switches keep their defaults, so the lists are rebuilt as usual but
                // the dropped path does not enter the recent files.
                kind.recordRecent = false;
                SwitchCollection(m, f, QFileInfo(data.files.first()).absoluteFilePath(), kind);
                return;
            }
            dropTitleFiles(m, f, data.files);
            return;
        }
        dropDragText(m, f, data.text);
    });
}

// ----------------------------------------------------------------- lists

TitleListDragDrop::TitleListDragDrop(Module& m, form_Main& f) : QObject(&f), m_(m), f_(f)
{
    lists_ = {f.lst_All, f.lst_Tape, f.lst_DVD, f.lst_LD};
    for (ListView* list : std::as_const(lists_)) {
        list->setDragData([this, list]() -> QMimeData* {
            // The dragged list is the list of the page shown.
            SelectedTitles(m_, f_);
            QStringList keys;
            // The keys count from 1, so the last index is the size less one. The cast to a signed
            // type comes first: an empty key list gives -1 and no pass of the loop, where an
            // unsigned size would wrap round.
            const qsizetype n = std::min<qsizetype>(list->count(), qsizetype(m_.SelectedKeys.size()) - 1);
            for (qsizetype i = 1; i <= n; ++i)
                if (m_.SelectedKeys[size_t(i)] != QLatin1String("0"))
                    keys << m_.SelectedKeys[size_t(i)];
            auto* data = new QMimeData;
            data->setText(TitleDragText(keys, m_.CurrentDatabasePath));
            return data;
        });
        // Drag events of a scrolling view arrive at its viewport, so both the drop flag and the
        // filter belong there and not on the list.
        list->viewport()->setAcceptDrops(true);
        list->viewport()->installEventFilter(this);
    }
}

bool TitleListDragDrop::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* e = static_cast<QDragMoveEvent*>(event);
        const Qt::DropAction effect = DragOverEffect(e->mimeData());
        // The other program must offer copying too. Setting the action to copy keeps a source that
        // proposed a move from deleting its data afterwards.
        if (effect == Qt::CopyAction && (e->possibleActions() & Qt::CopyAction)) {
            e->setDropAction(Qt::CopyAction);
            e->accept();
        } else {
            e->ignore();
        }
        return true;
    }
    case QEvent::DragLeave:
        return true;
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        if (DragOverEffect(e->mimeData()) != Qt::CopyAction) {
            e->ignore();
            return true;
        }
        e->setDropAction(Qt::CopyAction);
        e->accept();
        // The mime data belongs to the event and is gone when the timer fires, hence the copy.
        const DropData data = ReadDropData(e->mimeData());
        // The window may close before the timer fires; the guarded pointer is then null and the
        // drop is forgotten.
        QPointer<form_Main> f(&f_);
        QTimer::singleShot(0, this, [this, f, data] {
            if (f)
                DropOnTitleList(m_, *f, data);
        });
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace sc
