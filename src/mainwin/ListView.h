#pragma once
#include <QAbstractTableModel>
#include <QCollator>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTreeView>
#include <functional>
#include <memory>
#include <vector>

class QKeyEvent;
class QMimeData;

// One row of a list: a key unique within the list (empty = no key), the row
// text and its sub-items (texts[0] is the first column, texts[c] column c),
// a 1-based index into the list's image list (0 = no icon), a text colour
// (invalid = the list's own), bold and the check mark.
struct ListRow {
    QString key;
    QStringList texts;
    int icon = 0;
    QColor color;
    bool bold = false;
    bool checked = false;
};

// The rows of a ListView. Rows sit in display order; a key -> row hash finds a
// row without walking the list. Columns show texts by position: column c always
// shows texts[c], whatever headers come and go.
class ListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int KeyRole = Qt::UserRole + 1;

    explicit ListModel(QObject* parent = nullptr);
    ~ListModel() override;

    // --- Qt model interface ---
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // --- headers (texts only; the view keeps the widths) ---
    int headerCount() const { return int(columns_.size()); }
    QString headerText(int column) const;
    void setHeaderText(int column, const QString& text);
    int addHeader(const QString& text);
    void removeHeader(int column);
    void clearHeaders();

    // --- rows ---
    qsizetype count() const { return qsizetype(items_.size()); }
    qsizetype row(const QString& key) const;   // -1 when no row has the key
    bool contains(const QString& key) const { return row(key) >= 0; }
    // Adds a row before `before` (-1 or out of range: at the end; ignored while
    // the list is sorted, which places the row in its order). A row whose key
    // is already listed is replaced in place. Returns the row's position.
    qsizetype addRow(ListRow row, qsizetype before = -1);
    bool removeRowAt(qsizetype row);
    qsizetype removeKeys(const QStringList& keys);   // returns how many went
    void clear();
    ListRow rowData(qsizetype row) const;

    QString key(qsizetype row) const;
    bool setKey(qsizetype row, const QString& key);   // false when another row holds it
    QString text(qsizetype row, int column) const;
    void setText(qsizetype row, int column, const QString& text);
    int icon(qsizetype row) const;
    void setIcon(qsizetype row, int icon);
    QColor color(qsizetype row) const;
    void setColor(qsizetype row, const QColor& color);
    bool bold(qsizetype row) const;
    void setBold(qsizetype row, bool bold);
    bool checked(qsizetype row) const;
    void setChecked(qsizetype row, bool checked);

    void setCheckBoxes(bool on);
    bool checkBoxes() const { return checkBoxes_; }
    void setImageList(const QList<QIcon>& icons);
    void setBoldFont(const QFont& font);

    // --- bulk fill: one model reset, no sorting until the end ---
    void beginFill(bool keepRows);
    void appendRow(ListRow row);   // also usable outside a fill
    // The same for a row given as UTF-8 texts (texts[c] is column c): the
    // texts go to one store of the list's own instead of a string each.
    void appendRowUtf8(QStringView key, const QByteArrayView* texts, int count, int icon,
                       const QColor& color = QColor(), bool bold = false);
    void endFill();
    bool filling() const { return filling_; }

    // --- sorting by the shown text of one column ---
    void setSortColumn(int column);
    int sortColumn() const { return sortColumn_; }
    void setSortOrder(Qt::SortOrder order);
    Qt::SortOrder sortOrder() const { return sortOrder_; }
    void setSorted(bool sorted);
    bool isSorted() const { return sorted_; }
    void sortBy(int column, Qt::SortOrder order);   // sets both and the flag, sorts once

    // First row at or after `start` whose first column (or, with allColumns,
    // any shown column) contains `needle` ignoring case; with wrap the rows
    // before `start` follow. -1 when nothing matches or needle is empty.
    qsizetype findText(const QString& needle, qsizetype start, bool allColumns, bool wrap) const;

signals:
    // The user ticked or unticked a row's box.
    void userChecked(qsizetype row, bool checked);

private:
    struct Item;
    qsizetype positionOf(const Item* item) const;
    void renumber(qsizetype from) const;
    void noteShift(qsizetype at) const;
    Item* itemAt(qsizetype row) const;
    void rowChanged(qsizetype row, int firstColumn = 0, int lastColumn = -1);
    void replaceItem(Item* item, ListRow&& row);
    qsizetype addItem(ListRow&& row, qsizetype before, bool ascii, const QChar* packed, size_t hash);
    int compareTexts(const QString& a, const QString& b) const;
    qsizetype sortedPosition(const QString& text) const;
    void sortNow();
    // With keepStorage the chunks of rows and texts stay for the next fill
    // (a refill would otherwise give the memory back and fault it in again).
    void deleteItems(bool keepStorage = false);
    // Puts the rows of a fresh fill into the key index, at once and sized
    // for all of them; a key given twice keeps the earlier row's place with
    // the later row's contents.
    void indexRows();

    // Memory of the bulk stores below. Chunks grow with the list, so a short
    // list takes little; from 2 MB on they are asked as huge pages, which
    // fault in far faster than as many small pages.
    class Chunk {
    public:
        explicit Chunk(size_t bytes);
        ~Chunk();
        Chunk(Chunk&& other) noexcept;
        Chunk(const Chunk&) = delete;
        Chunk& operator=(const Chunk&) = delete;
        Chunk& operator=(Chunk&& other) noexcept;
        void* data() const { return p_; }
        size_t bytes() const { return bytes_; }
        // The size of the n-th chunk of a store (from 0).
        static size_t grown(size_t n);

    private:
        void* p_ = nullptr;
        size_t bytes_ = 0;
    };

    // Backing text of rows filled in bulk, in large blocks released together
    // when the rows go. The rows' strings point into it, so every text that
    // leaves the model is copied (see owned()).
    class TextStore {
    public:
        // *ascii is cleared when the text has a character beyond ASCII.
        QString addUtf8(QByteArrayView utf8, bool* ascii);
        // A row's texts packed one after another (see Item); nullptr for a
        // row too long to pack.
        const QChar* pack(const QByteArrayView* texts, int count, bool* ascii);
        QString add(QStringView text);
        void clear();
        void rewind();   // the blocks are written again from the first
        void trim();     // blocks after the one in use go

    private:
        QChar* reserve(qsizetype n);
        std::vector<Chunk> blocks_;
        size_t current_ = 0;   // blocks_[current_ - 1] is being written
        QChar* next_ = nullptr;
        QChar* end_ = nullptr;
    };
    static QString owned(const QString& s);
    TextStore store_;

    // Rows made during a bulk fill live in chunks released together with
    // the texts; others are allocated one by one.
    Item* newItem();
    void freeItem(Item* item);
    // A chunk of rows, each made when the chunk is and emptied when freed.
    class ItemChunk {
    public:
        explicit ItemChunk(size_t n);
        ~ItemChunk();
        ItemChunk(ItemChunk&&) noexcept = default;
        ItemChunk& operator=(ItemChunk&&) noexcept = default;
        Item* items() const { return static_cast<Item*>(mem_.data()); }
        size_t count() const { return count_; }

    private:
        Chunk mem_;
        size_t count_ = 0;
    };
    std::vector<ItemChunk> pool_;
    size_t poolChunk_ = 0, poolSlot_ = 0;   // the next row handed out since the last rewind

    std::vector<Item*> items_;   // owned
    // Rows by key: open addressing over the rows themselves, whose keys
    // they hold, so an entry is one pointer.
    class KeyIndex {
    public:
        Item* value(QStringView key) const;
        // The key's slot; a new key gets an empty one, which the caller fills.
        Item** slot(QStringView key);
        Item** slot(QStringView key, size_t hash);
        // The key's hash, with its slot asked from memory ahead of slot().
        size_t prefetch(QStringView key);
        void remove(QStringView key);
        void clear();
        void reserve(qsizetype n);

        void release();   // clear() keeps the table's memory

    private:
        static size_t hash(QStringView key);
        // The key's slot index, or the empty slot where it would go.
        size_t find(QStringView key, size_t h) const;
        void rehash(size_t capacity);
        // The hash beside the row, so that most probes end without reading
        // the row's key.
        struct Slot {
            Item* item = nullptr;
            size_t hash = 0;
        };
        Slot* slots_ = nullptr;
        size_t capacity_ = 0;   // slots, a power of two
        std::unique_ptr<Chunk> memory_;
        qsizetype count_ = 0;
    };
    KeyIndex byKey_;
    // A fill that started empty adds its rows to byKey_ only at its end.
    bool unindexed_ = false;
    QStringList columns_;
    QList<QIcon> images_;
    QFont boldFont_;
    QCollator collator_;
    bool plainOrder_ = false;   // C locale: case-folded code order, no collation
    bool checkBoxes_ = false;
    bool filling_ = false;
    int sortColumn_ = 0;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    bool sorted_ = false;
    // Row positions are kept lazily: below cleanBelow_ every stored position is
    // exact; at or above it a stored position is off by at most drift_.
    mutable qsizetype cleanBelow_ = 0;
    mutable qsizetype drift_ = 0;
};

// The report-style list of the program's windows: rows with keys, sub-items,
// small icons, per-row colour and bold, optional check boxes. Widths at this
// API are in twips (15 twips = 1 pixel).
class ListView : public QTreeView {
    Q_OBJECT
public:
    explicit ListView(QWidget* parent = nullptr);
    ~ListView() override;

    ListModel* listModel() const { return model_; }

    // --- column headers ---
    int headerCount() const { return model_->headerCount(); }
    int addColumn(const QString& text, int widthTwips = 1440);
    void removeColumn(int column);
    void clearColumns();
    QString columnText(int column) const { return model_->headerText(column); }
    void setColumnText(int column, const QString& text) { model_->setHeaderText(column, text); }
    int columnWidthTwips(int column) const;
    void setColumnWidthTwips(int column, int twips);

    // --- rows ---
    qsizetype count() const { return model_->count(); }
    qsizetype row(const QString& key) const { return model_->row(key); }
    bool contains(const QString& key) const { return model_->contains(key); }
    QString key(qsizetype row) const { return model_->key(row); }
    bool setKey(qsizetype row, const QString& key) { return model_->setKey(row, key); }
    qsizetype addRow(const ListRow& row, qsizetype before = -1) { return model_->addRow(row, before); }
    bool removeRow(qsizetype row) { return model_->removeRowAt(row); }
    bool removeKey(const QString& key) { return model_->removeRowAt(model_->row(key)); }
    qsizetype removeKeys(const QStringList& keys) { return model_->removeKeys(keys); }
    void clear() { model_->clear(); }
    ListRow rowData(qsizetype row) const { return model_->rowData(row); }
    QString text(qsizetype row, int column = 0) const { return model_->text(row, column); }
    void setText(qsizetype row, int column, const QString& text) { model_->setText(row, column, text); }
    void setSubItem(qsizetype row, int index, const QString& text) { model_->setText(row, index, text); }
    int rowIcon(qsizetype row) const { return model_->icon(row); }
    void setRowIcon(qsizetype row, int icon) { model_->setIcon(row, icon); }
    QColor rowColor(qsizetype row) const { return model_->color(row); }
    void setRowColor(qsizetype row, const QColor& c) { model_->setColor(row, c); }
    bool rowBold(qsizetype row) const { return model_->bold(row); }
    void setRowBold(qsizetype row, bool bold) { model_->setBold(row, bold); }
    bool isChecked(qsizetype row) const { return model_->checked(row); }
    void setChecked(qsizetype row, bool checked) { model_->setChecked(row, checked); }
    void setImageList(const QList<QIcon>& icons) { model_->setImageList(icons); }

    // Bulk fill: beginFill empties the list (unless keepRows), appendRow adds
    // rows unsorted, endFill sorts once when sorted and resets the view once.
    // With keepRows the selection and current row are kept by key.
    void beginFill(bool keepRows = false);
    void appendRow(const ListRow& row) { model_->appendRow(row); }
    void appendRowUtf8(QStringView key, const QByteArrayView* texts, int count, int icon,
                       const QColor& color = QColor(), bool bold = false)
    {
        model_->appendRowUtf8(key, texts, count, icon, color, bold);
    }
    void endFill();

    // --- selection ---
    void setMultiSelect(bool on);
    bool multiSelect() const { return selectionMode() == ExtendedSelection; }
    QList<qsizetype> selectedRows() const;   // in row order
    QStringList selectedKeys() const;        // in row order
    bool isRowSelected(qsizetype row) const;
    // Marks a row selected or not; selecting in single mode drops the others.
    void setRowSelected(qsizetype row, bool selected);
    void clearRowSelection();
    qsizetype currentRow() const;            // -1 when there is none
    // Makes the row current and selected (single mode: the only one selected).
    void setCurrentRow(qsizetype row);
    bool selectKey(const QString& key, bool makeVisible = true);
    void ensureVisible(qsizetype row);
    qsizetype rowAt(const QPoint& viewportPos) const;

    // --- sorting ---
    void setSortColumn(int column) { model_->setSortColumn(column); syncSortIndicator(); }
    int sortColumn() const { return model_->sortColumn(); }
    void setSortOrder(Qt::SortOrder order) { model_->setSortOrder(order); syncSortIndicator(); }
    Qt::SortOrder sortOrder() const { return model_->sortOrder(); }
    void setSorted(bool sorted) { model_->setSorted(sorted); syncSortIndicator(); }
    bool isSorted() const { return model_->isSorted(); }
    void sortBy(int column, Qt::SortOrder order) { model_->sortBy(column, order); syncSortIndicator(); }

    qsizetype findText(const QString& needle, qsizetype start, bool allColumns, bool wrap = true) const
    {
        return model_->findText(needle, start, allColumns, wrap);
    }

    // --- looks ---
    void setCheckBoxes(bool on) { model_->setCheckBoxes(on); }
    bool checkBoxes() const { return model_->checkBoxes(); }
    void setGridLines(bool on);
    bool gridLines() const { return gridLines_; }
    void setFullRowSelect(bool on);
    bool fullRowSelect() const { return fullRowSelect_; }
    // A flat header is drawn plain and takes no clicks.
    void setFlatHeaders(bool on);
    bool flatHeaders() const { return flatHeaders_; }

    QModelIndex indexAt(const QPoint& point) const override;

    // A drag of the selected rows carries what make returns (nullptr: no
    // drag), for copying only; unset, the list starts no drag.
    void setDragData(std::function<QMimeData*()> make);

signals:
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint& pos);
    // A press and release of the same button on the same row.
    void itemClick(qsizetype row, Qt::MouseButton button);
    // Anywhere on the list; row -1 when not on a row.
    void dblClick(qsizetype row);
    // Sent before the list handles the key (the event arrives ignored); a
    // handler that accepts the event keeps it from the list.
    void keyPressed(QKeyEvent* event);
    void columnClick(int column);
    void itemCheck(qsizetype row, bool checked);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void changeEvent(QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    void syncSortIndicator();
    void selectRowList(const QList<qsizetype>& rows);

    ListModel* model_;
    bool gridLines_ = false;
    bool fullRowSelect_ = true;
    bool flatHeaders_ = false;
    qsizetype pressRow_ = -1;
    Qt::MouseButton pressButton_ = Qt::NoButton;
    std::function<QMimeData*()> dragData_;
    QStringList keptSelection_;
    QString keptCurrent_;
};
