#pragma once
// Drag and drop on the four title lists. A drag hands out the selected
// titles as plain text, "~" and the row key of each, then "@" and the path
// of the collection ("~T12~D3@/films/Mine.twdb"), for copying only. A drop
// takes one collection file (it becomes the open collection), title files
// (imported) or such text from another running copy (the titles copied).

#include <QChar>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <utility>
#include <vector>

class QMimeData;
class form_Main;
class ListView;

namespace sc {

struct Module;

// The drag text of row keys and a collection path.
QString TitleDragText(const QStringList& keys, const QString& path);

// Dropped text taken apart: the keys before the first "@" (each a medium
// letter T, L or D and a decimal ID; other pieces are skipped) and the path
// after it; no "@" gives no keys and no path.
struct DragText {
    std::vector<std::pair<QChar, long long>> keys;
    QString path;
    bool hasPath = false;
};
DragText ParseTitleDragText(const QString& text);

// What a drag over a title list may do: copy or nothing. A file list is
// judged by the extension of its last file ("twt", "twd", "twl", "twdb",
// exactly); text by the file after its first "@".
Qt::DropAction DragOverEffect(const QMimeData* data);

// What a drop carries, copied out of the platform's data.
struct DropData {
    QStringList files;   // local files, in the list's order
    bool fileList = false;
    QString text;
};
DropData ReadDropData(const QMimeData* data);

// The drop on a title list.
void DropOnTitleList(Module& m, form_Main& f, const DropData& data);

// Makes the four title lists of the window drag sources and drop targets.
// Drops are handled after the platform's drop event has ended, so no dialog
// opens while the other program waits for the drop to finish.
class TitleListDragDrop : public QObject {
    Q_OBJECT
public:
    TitleListDragDrop(Module& m, form_Main& f);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Module& m_;
    form_Main& f_;
    QList<ListView*> lists_;
};

} // namespace sc
