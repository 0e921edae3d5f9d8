/*
 * Holds the rows of a list, shows them in a Qt tree view and finds them by key, position or text.
 * ListModel keeps pointers to its rows in display order beside a hash index by key; the position
 * stored in a row can lag behind and is corrected when asked for. Large refills run between
 * beginFill and endFill, where rows come from a pool, texts go into a shared store, and sorting
 * waits for the end. Texts leaving the model are copied out of that store, because the next refill
 * overwrites it. ListView adds widths, selection and input events, reported by row.
 */
#include "mainwin/ListView.h"

#include <QDrag>
#include <QHeaderView>
#include <QItemSelection>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStringDecoder>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cstdlib>
#include <new>
#include <numeric>
#include <type_traits>
#include <utility>
#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {

// How far stored row positions may have drifted before a lookup renumbers
// the tail instead of searching around the stored position.
constexpr qsizetype kMaxDrift = 64;

// Fifteen twips make a pixel, rounded to the nearest: 22 gives 1, 23 gives 2. Zero and negative
// widths give 0.
int twipsToPixels(int twips)
{
    return twips <= 0 ? 0 : (twips + 7) / 15;
}

} // namespace

// A row. Rows of a bulk fill keep their texts packed in the text store (the
// count, then per text its length and characters) and d.texts empty; a
// change of a text unpacks them into d.texts.
struct ListModel::Item {
    ListRow d;
    // Points into the text store and is not owned; null means that the texts are in d.texts.
    const QChar* packed = nullptr;
    // Mutable because const lookups correct it.
    mutable qsizetype pos = 0;   // see cleanBelow_/drift_
    bool pooled = false;         // lives in pool_
    // May be false for a row that is ASCII after all, which only makes the search slower. It must
    // not be true for a row with a wider character, since findText would then pass over it.
    bool ascii = false;          // every text known to be ASCII (quick search)

    int textCount() const { return packed ? int(packed[0].unicode()) : int(d.texts.size()); }
    // The text of a column; empty beyond the texts. Shares the characters.
    QString text(int column) const
    {
        if (!packed)
            return column >= 0 && column < d.texts.size() ? d.texts[column] : QString();
        if (column < 0 || column >= textCount())
            return QString();
        // Each step skips a length and its characters. The texts "ab", "" and "x" are stored as 3,
        // 2, a, b, 0, 1, x; for column 2 the pointer goes from unit 1 to 4 to 5, and the text
        // starts at unit 6.
        const QChar* p = packed + 1;
        for (int c = 0; c < column; ++c)
            p += 1 + p->unicode();
        return QString::fromRawData(p + 1, p->unicode());
    }
    void unpack()
    {
        // The strings made here still point into the store; what is gained is a list in which a
        // single text can be replaced.
        if (!packed)
            return;
        QStringList t;
        const int n = textCount();
        t.reserve(n);
        const QChar* p = packed + 1;
        for (int c = 0; c < n; ++c) {
            t.append(QString::fromRawData(p + 1, p->unicode()));
            p += 1 + p->unicode();
        }
        d.texts = std::move(t);
        packed = nullptr;
    }
};

static QString textOf(const ListRow& r, int column)
{
    return column >= 0 && column < r.texts.size() ? r.texts[column] : QString();
}

static bool isAscii(QStringView text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

static bool allAscii(const QStringList& texts)
{
    for (const QString& t : texts)
        if (!isAscii(t))
            return false;
    return true;
}

ListModel::ListModel(QObject* parent)
    : QAbstractTableModel(parent)
{
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
    // The C locale's collation keys ignore the case setting; compare folded
    // texts there instead.
    plainOrder_ = collator_.locale().language() == QLocale::C;
}

ListModel::~ListModel()
{
    deleteItems();
}

// ------------------------------------------------------------- bulk memory

namespace {
constexpr size_t kHugePage = size_t(2) << 20;
constexpr size_t kFirstChunk = size_t(64) << 10;
} // namespace

ListModel::Chunk::Chunk(size_t bytes) : bytes_(bytes)
{
    // aligned_alloc wants a size that is a multiple of the alignment, which this test ensures. The
    // madvise call is a hint, so its result is ignored.
    if (bytes % kHugePage == 0) {
        p_ = std::aligned_alloc(kHugePage, bytes);
#ifdef MADV_HUGEPAGE
        if (p_)
            madvise(p_, bytes, MADV_HUGEPAGE);
#endif
    } else {
        p_ = std::malloc(bytes);
    }
    if (!p_)
        throw std::bad_alloc();
}

// free takes memory from both malloc and aligned_alloc, and null as well, so a moved-from chunk
// needs no special case.
ListModel::Chunk::~Chunk() { std::free(p_); }

// The block itself stays where it is, so pointers into it survive when a vector of chunks grows.
ListModel::Chunk::Chunk(Chunk&& other) noexcept
    : p_(std::exchange(other.p_, nullptr)), bytes_(std::exchange(other.bytes_, 0))
{
}

ListModel::Chunk& ListModel::Chunk::operator=(Chunk&& other) noexcept
{
    if (this != &other) {
        std::free(p_);
        p_ = std::exchange(other.p_, nullptr);
        bytes_ = std::exchange(other.bytes_, 0);
    }
    return *this;
}

// Chunks double from 64 KB: index 0 gives 64 KB, index 3 gives 512 KB, index 5 and above 2 MB.
// Limiting the shift to 8 keeps it from overflowing for long chunk lists.
size_t ListModel::Chunk::grown(size_t n) { return std::min(kFirstChunk << std::min<size_t>(n, 8), kHugePage); }

ListModel::ItemChunk::ItemChunk(size_t n) : mem_(Chunk::grown(n)), count_(mem_.bytes() / sizeof(Item))
{
    // All slots are constructed at once and live as long as the chunk; newItem hands them out and
    // freeItem merely empties them.
    for (size_t i = 0; i < count_; ++i)
        new (items() + i) Item;
}

ListModel::ItemChunk::~ItemChunk()
{
    // A chunk whose memory was moved away has no items left to destroy.
    if (!mem_.data())
        return;
    for (size_t i = 0; i < count_; ++i)
        items()[i].~Item();
}

// ------------------------------------------------------------------- rows

void ListModel::deleteItems(bool keepStorage)
{
    // Must come first: the items are reached through items_, and pooled ones have to be emptied
    // while their chunks still exist.
    for (Item* it : items_)
        freeItem(it);
    items_.clear();
    poolChunk_ = poolSlot_ = 0;
    // A refill keeps the index's table, the pool's chunks and the store's blocks and starts again
    // at their beginning; otherwise all of that memory is given back.
    if (keepStorage) {
        byKey_.clear();
        store_.rewind();
    } else {
        byKey_.release();
        pool_.clear();
        store_.clear();   // after the rows and keys that point into it
    }
    cleanBelow_ = 0;
    drift_ = 0;
    unindexed_ = false;
}

void ListModel::indexRows()
{
    unindexed_ = false;
    // Sized for all rows at once, so the table does not grow in the loop.
    byKey_.reserve(qsizetype(items_.size()));
    size_t kept = 0;
    for (Item* it : items_) {
        if (!it->d.key.isEmpty()) {
            Item** slot = byKey_.slot(it->d.key);
            // A repeated key renews the earlier row in its place and drops the later one: A, B, A
            // becomes A, B with the second A's contents. Rows without a key are never merged.
            if (Item* earlier = *slot) {
                earlier->d = std::move(it->d);
                earlier->packed = it->packed;
                earlier->ascii = it->ascii;
                freeItem(it);
                continue;
            }
            *slot = it;
        }
        // Closes the gaps left by dropped rows; `kept` never runs ahead of the row being read.
        items_[kept++] = it;
    }
    items_.resize(kept);
}

ListModel::Item* ListModel::newItem()
{
    // Single rows outside a fill are allocated one by one, so that deleting one gives its memory
    // back.
    if (!filling_)
        return new Item;
    // Chunks left from an earlier fill are used up before a new one is made.
    if (poolChunk_ < pool_.size() && poolSlot_ == pool_[poolChunk_].count()) {
        ++poolChunk_;
        poolSlot_ = 0;
    }
    if (poolChunk_ == pool_.size())
        pool_.emplace_back(pool_.size());
    Item* it = pool_[poolChunk_].items() + poolSlot_++;   // a slot freed empty
    it->pooled = true;
    return it;
}

void ListModel::freeItem(Item* item)
{
    // A pooled item is part of a chunk and must not be deleted by itself. Clearing it releases the
    // strings it holds; its slot is not handed out again until deleteItems restarts the pool.
    if (item->pooled) {
        item->d = ListRow();   // the slot itself goes with its chunk
        item->packed = nullptr;
    }
    else
        delete item;
}

// --------------------------------------------------------------- text store

namespace {
constexpr qsizetype kStoreLongest = 4096;    // longer texts get a string of their own
constexpr qsizetype kStoreLongRow = 16384;   // longer rows stay unpacked
} // namespace

QString ListModel::owned(const QString& s)
{
    // Strings of the store carry no data block of their own; a copy of one
    // would still point into the store.
    if (s.isEmpty() || const_cast<QString&>(s).data_ptr().isMutable())
        return s;
    return QString(s.constData(), s.size());
}

QChar* ListModel::TextStore::reserve(qsizetype n)
{
    // When the current block is too short its rest is left unused and the next block begins. The
    // request must fit into any block: the smallest, 64 KB, holds 32768 units, more than the 16384
    // that pack may ask for.
    if (end_ - next_ < n) {
        if (current_ == blocks_.size())
            blocks_.emplace_back(Chunk::grown(blocks_.size()));
        const Chunk& block = blocks_[current_++];
        next_ = static_cast<QChar*>(block.data());
        end_ = next_ + qsizetype(block.bytes() / sizeof(QChar));
    }
    // Nothing is taken yet: the caller moves next_ past what it really wrote.
    return next_;
}

QString ListModel::TextStore::add(QStringView text)
{
    // Empty and very long texts become ordinary strings outside the store.
    if (text.isEmpty() || text.size() > kStoreLongest)
        return text.toString();
    QChar* out = reserve(text.size());
    std::copy(text.begin(), text.end(), out);
    next_ = out + text.size();
    return QString::fromRawData(out, text.size());
}

QString ListModel::TextStore::addUtf8(QByteArrayView utf8, bool* ascii)
{
    const qsizetype n = utf8.size();
    if (n == 0)
        return QString();
    // `ascii` is only ever cleared here, so one flag can gather the result over all texts of a
    // row.
    if (n > kStoreLongest) {
        QString s = QString::fromUtf8(utf8);
        *ascii = *ascii && isAscii(s);
        return s;
    }
    QChar* const out = reserve(n);   // never more UTF-16 units than bytes
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    qsizetype i = 0;
    for (; i < n && p[i] < 0x80; ++i)
        out[i] = QChar(char16_t(p[i]));
    QChar* e = out + i;
    if (i < n) {
        *ascii = false;
        // Each text on its own, as QString::fromUtf8 would read it.
        QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // Decoding starts again at the beginning of the text and overwrites the ASCII units copied
        // so far.
        e = dec.appendToBuffer(out, utf8);
    }
    next_ = e;
    return QString::fromRawData(out, e - out);
}

const QChar* ListModel::TextStore::pack(const QByteArrayView* texts, int count, bool* ascii)
{
    qsizetype bytes = 0;
    for (int c = 0; c < count; ++c)
        bytes += texts[c].size();
    // Never more UTF-16 units than bytes. A long row stays unpacked, so that
    // no block is left mostly empty (and counts and lengths fit 16 bits).
    const qsizetype room = 1 + count + bytes;
    // Refused before anything is written, so the caller can store the texts one by one instead.
    if (count > 0xffff || room > kStoreLongRow)
        return nullptr;
    QChar* const start = reserve(room);
    start[0] = QChar(char16_t(count));
    QChar* out = start + 1;
    for (int c = 0; c < count; ++c) {
        const qsizetype n = texts[c].size();
        const auto* p = reinterpret_cast<const unsigned char*>(texts[c].data());
        // The length is known only after decoding, so its place is kept free and filled in
        // afterwards. For "ab" and "é" the room is 1 + 2 + 4 = 7 units, while 2, 2, a, b, 1, é
        // take 6; next_ then moves on by 6.
        QChar* const head = out++;
        qsizetype i = 0;
        for (; i < n && p[i] < 0x80; ++i)
            out[i] = QChar(char16_t(p[i]));
        QChar* e = out + i;
        if (i < n) {
            *ascii = false;
            QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            e = dec.appendToBuffer(out, texts[c]);
        }
        *head = QChar(char16_t(e - out));
        out = e;
    }
    next_ = out;
    return start;
}

void ListModel::TextStore::clear()
{
    blocks_.clear();
    rewind();
}

void ListModel::TextStore::rewind()
{
    // The blocks stay for reuse and will be overwritten, so no row or key may point into them any
    // more.
    current_ = 0;
    next_ = end_ = nullptr;
}

// current_ counts the blocks in use; those after it were needed by an earlier, larger fill.
void ListModel::TextStore::trim() { blocks_.erase(blocks_.begin() + qsizetype(current_), blocks_.end()); }

// ---------------------------------------------------------------- model API

int ListModel::rowCount(const QModelIndex& parent) const
{
    // The rows have no children, so any valid parent has none.
    return parent.isValid() ? 0 : int(items_.size());
}

int ListModel::columnCount(const QModelIndex& parent) const
{
    // A list without headers keeps one unnamed column, so its rows stay
    // selectable while the headers are rebuilt.
    return parent.isValid() ? 0 : std::max(1, int(columns_.size()));
}

ListModel::Item* ListModel::itemAt(qsizetype row) const
{
    return row >= 0 && row < qsizetype(items_.size()) ? items_[size_t(row)] : nullptr;
}

QVariant ListModel::data(const QModelIndex& index, int role) const
{
    const Item* it = index.isValid() ? itemAt(index.row()) : nullptr;
    if (!it)
        return {};
    const int col = index.column();
    switch (role) {
    case Qt::DisplayRole:
        if (col < it->textCount())
            return owned(it->text(col));
        return {};
    case Qt::DecorationRole:
        // Icons are numbered from 1; 0 and numbers beyond the image list show none.
        if (col == 0 && it->d.icon >= 1 && it->d.icon <= images_.size())
            return images_[it->d.icon - 1];
        return {};
    case Qt::ForegroundRole:
        if (it->d.color.isValid())
            return it->d.color;
        return {};
    case Qt::FontRole:
        if (it->d.bold)
            return boldFont_;
        return {};
    case Qt::CheckStateRole:
        if (checkBoxes_ && col == 0)
            return it->d.checked ? Qt::Checked : Qt::Unchecked;
        return {};
    case KeyRole:
        return owned(it->d.key);
    default:
        return {};
    }
}

bool ListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    Item* it = index.isValid() ? itemAt(index.row()) : nullptr;
    if (!it || role != Qt::CheckStateRole || !checkBoxes_ || index.column() != 0)
        return false;
    const bool on = value.toInt() == Qt::Checked;
    // An unchanged state counts as success but sends no signal.
    if (it->d.checked == on)
        return true;
    it->d.checked = on;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    // Sent from here alone; setChecked changes a box without it, so listeners can tell the user's
    // clicks from the program's changes.
    emit userChecked(index.row(), on);
    return true;
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // The unnamed column of a list without headers gets an empty title.
    return section >= 0 && section < columns_.size() ? columns_[section] : QString();
}

Qt::ItemFlags ListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Dragging still needs the view's consent (ListView::setDragData).
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren | Qt::ItemIsDragEnabled;
    if (checkBoxes_ && index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

// ------------------------------------------------------------------ headers

QString ListModel::headerText(int column) const
{
    return column >= 0 && column < columns_.size() ? columns_[column] : QString();
}

void ListModel::setHeaderText(int column, const QString& text)
{
    if (column < 0 || column >= columns_.size())
        return;
    columns_[column] = text;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

int ListModel::addHeader(const QString& text)
{
    // No column is announced as inserted, because columnCount already was 1.
    if (columns_.isEmpty()) {
        // The unnamed column becomes the first real one.
        columns_.append(text);
        emit headerDataChanged(Qt::Horizontal, 0, 0);
        return 0;
    }
    const int n = int(columns_.size());
    beginInsertColumns(QModelIndex(), n, n);
    columns_.append(text);
    endInsertColumns();
    return n;
}

void ListModel::removeHeader(int column)
{
    if (column < 0 || column >= columns_.size())
        return;
    const int n = int(columns_.size());
    // The last header leaves the unnamed column behind, so the number of columns does not change.
    if (n == 1) {
        columns_.clear();
        emit headerDataChanged(Qt::Horizontal, 0, 0);
        return;
    }
    // Cells show texts by position, so to the view this is the last column
    // going away and the later headers changing their texts.
    beginRemoveColumns(QModelIndex(), n - 1, n - 1);
    columns_.removeAt(column);
    endRemoveColumns();
    // With four columns and column 1 removed, column 3 is announced as gone and headers 1 to 2 as
    // changed.
    if (column < n - 1)
        emit headerDataChanged(Qt::Horizontal, column, n - 2);
}

void ListModel::clearHeaders()
{
    const int n = int(columns_.size());
    if (n == 0)
        return;
    // All columns but the first are announced as removed; the first turns into the unnamed one,
    // which changes no count.
    if (n > 1) {
        beginRemoveColumns(QModelIndex(), 1, n - 1);
        columns_.resize(1);
        endRemoveColumns();
    }
    columns_.clear();
    emit headerDataChanged(Qt::Horizontal, 0, 0);
}

// ---------------------------------------------------------------- key index

size_t ListModel::KeyIndex::hash(QStringView key) { return qHash(key, 0); }

size_t ListModel::KeyIndex::find(QStringView key, size_t h) const
{
    const size_t mask = capacity_ - 1;
    size_t i = h & mask;
    // Steps through neighbouring slots, wrapping at the end, until the key or an empty slot is
    // met; for an unknown key that is the slot where it belongs. The capacity must be a power of
    // two for the mask to work, and the loop ends only because some slots are always empty.
    while (slots_[i].item && (slots_[i].hash != h || QStringView(slots_[i].item->d.key) != key))
        i = (i + 1) & mask;
    return i;
}

ListModel::Item* ListModel::KeyIndex::value(QStringView key) const
{
    return capacity_ == 0 ? nullptr : slots_[find(key, hash(key))].item;
}

ListModel::Item** ListModel::KeyIndex::slot(QStringView key) { return slot(key, hash(key)); }

// Returns the hash so that the later slot() call need not compute it again. Fetching the slot is
// just a hint, and it does no harm if the table is rebuilt in between.
size_t ListModel::KeyIndex::prefetch(QStringView key)
{
    const size_t h = hash(key);
    if (capacity_ != 0)
        __builtin_prefetch(&slots_[h & (capacity_ - 1)], 1);
    return h;
}

ListModel::Item** ListModel::KeyIndex::slot(QStringView key, size_t h)
{
    // At most half full, so probes stay short.
    if (size_t(count_ + 1) * 2 > capacity_)
        rehash(std::max<size_t>(64, capacity_ * 2));
    // For a new key the entry is counted although its item is still null. The caller has to store
    // the item through the returned pointer before using the index again, and the pointer is lost
    // with the next rehash.
    Slot& s = slots_[find(key, h)];
    if (!s.item) {
        ++count_;
        s.hash = h;
    }
    return &s.item;
}

// The item must still exist and carry this key, because find compares keys through the items.
void ListModel::KeyIndex::remove(QStringView key)
{
    if (capacity_ == 0)
        return;
    const size_t mask = capacity_ - 1;
    size_t i = find(key, hash(key));
    if (!slots_[i].item)
        return;
    // Emptying the slot alone could cut the path to entries that had been pushed past it.
    slots_[i] = Slot();
    --count_;
    // Entries after the gap that would no longer be found move into it.
    for (size_t j = (i + 1) & mask; slots_[j].item; j = (j + 1) & mask) {
        const size_t k = slots_[j].hash & mask;
        // An entry may stay when its home slot k lies after the gap and no later than j, counted
        // around the end of the table. In a table of 64 with the gap at 62 and an entry at 1, home
        // 63 stays while home 61 moves into the gap.
        const bool stays = i <= j ? (i < k && k <= j) : (i < k || k <= j);
        if (!stays) {
            slots_[i] = slots_[j];
            slots_[j] = Slot();
            // The moved entry leaves a new gap, from which the check goes on.
            i = j;
        }
    }
}

void ListModel::KeyIndex::clear()
{
    // The table keeps its size for the next fill.
    std::fill(slots_, slots_ + capacity_, Slot());
    count_ = 0;
}

void ListModel::KeyIndex::release()
{
    memory_.reset();
    slots_ = nullptr;
    capacity_ = 0;
    count_ = 0;
}

void ListModel::KeyIndex::reserve(qsizetype n)
{
    size_t capacity = 64;
    // At least twice the number of rows: 100 rows lead from 64 over 128 to 256. The table never
    // shrinks here.
    while (capacity < size_t(n) * 2)
        capacity *= 2;
    if (capacity > capacity_)
        rehash(capacity);
}

void ListModel::KeyIndex::rehash(size_t capacity)
{
    // The slots lie in raw memory and are copied and dropped without constructors or destructors.
    static_assert(std::is_trivially_copyable_v<Slot>);
    // A power of two: from 2 MB on a whole number of huge pages.
    auto memory = std::make_unique<Chunk>(capacity * sizeof(Slot));
    Slot* fresh = static_cast<Slot*>(memory->data());
    std::fill(fresh, fresh + capacity, Slot());
    // After the swap `fresh` names the old table, and find below already works on the new one with
    // the new capacity. The stored hashes spare hashing the keys again.
    std::swap(slots_, fresh);
    const size_t old = std::exchange(capacity_, capacity);
    for (size_t i = 0; i < old; ++i)
        if (fresh[i].item)
            slots_[find(fresh[i].item->d.key, fresh[i].hash)] = fresh[i];
    // Frees the old table, which the loop above still read.
    memory_ = std::move(memory);
}

// ------------------------------------------------------------ row positions

void ListModel::renumber(qsizetype from) const
{
    const qsizetype n = qsizetype(items_.size());
    for (qsizetype i = std::max<qsizetype>(0, from); i < n; ++i)
        items_[size_t(i)]->pos = i;
    cleanBelow_ = n;
    drift_ = 0;
}

// A row was inserted or removed at `at`, moving every later row by one.
void ListModel::noteShift(qsizetype at) const
{
    // Rows before `at` keep exact positions. Each shift moves a row by at most one, so drift_
    // bounds how far the others can be off.
    cleanBelow_ = std::min(cleanBelow_, at);
    ++drift_;
}

qsizetype ListModel::positionOf(const Item* item) const
{
    const qsizetype n = qsizetype(items_.size());
    const qsizetype p = item->pos;
    // Below cleanBelow_ stored positions are exact and need no check.
    if (p < cleanBelow_)
        return p;
    if (p < n && items_[size_t(p)] == item)
        return p;
    if (drift_ <= kMaxDrift) {
        // Looks outward from the stored position, no farther than drift_ places. After two
        // insertions further up, a row noted at 10 is found at 12 with d = 2, and the new position
        // is remembered.
        for (qsizetype d = 1; d <= drift_; ++d) {
            const qsizetype a = p - d, b = p + d;
            if (a >= cleanBelow_ && a < n && items_[size_t(a)] == item)
                return item->pos = a;
            if (b < n && items_[size_t(b)] == item)
                return item->pos = b;
        }
    }
    // After many shifts one pass over the tail makes all later lookups direct again.
    renumber(cleanBelow_);
    return item->pos;
}

qsizetype ListModel::row(const QString& key) const
{
    if (key.isEmpty())
        return -1;
    if (unindexed_) {
        // Asked in the middle of a fresh fill: the rows sit in their order.
        for (size_t i = 0; i < items_.size(); ++i)
            if (items_[i]->d.key == key)
                return qsizetype(i);
        return -1;
    }
    // The index yields the row itself, not its number, so moving rows does not touch it.
    const Item* it = byKey_.value(key);
    return it ? positionOf(it) : -1;
}

// --------------------------------------------------------------------- rows

void ListModel::rowChanged(qsizetype row, int firstColumn, int lastColumn)
{
    // A fill is enclosed in a model reset, so single changes are not reported.
    if (filling_)
        return;
    const int cols = columnCount();
    if (lastColumn < 0 || lastColumn >= cols)
        lastColumn = cols - 1;
    // A text beyond the last header is stored but not shown, so there is nothing to announce.
    if (firstColumn > lastColumn)
        return;
    emit dataChanged(index(int(row), firstColumn), index(int(row), lastColumn));
}

void ListModel::replaceItem(Item* item, ListRow&& row)
{
    item->d = std::move(row);
    item->packed = nullptr;
    item->ascii = allAscii(item->d.texts);
}

qsizetype ListModel::sortedPosition(const QString& text) const
{
    // After any equal rows, as a stable sort would place it.
    qsizetype lo = 0, hi = qsizetype(items_.size());
    while (lo < hi) {
        const qsizetype mid = lo + (hi - lo) / 2;
        const int c = compareTexts(text, items_[size_t(mid)]->text(sortColumn_));
        const bool after = sortOrder_ == Qt::AscendingOrder ? c >= 0 : c <= 0;
        // Equal texts push the place further down: "b" goes into a, b, c at 2, after the present
        // "b". The rows must already be sorted by compareTexts in the same column and direction.
        if (after)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

qsizetype ListModel::addRow(ListRow row, qsizetype before)
{
    const bool ascii = allAscii(row.texts);
    const size_t hash = unindexed_ ? 0 : byKey_.prefetch(row.key);
    return addItem(std::move(row), before, ascii, nullptr, hash);
}

qsizetype ListModel::addItem(ListRow&& row, qsizetype before, bool ascii, const QChar* packed, size_t hash)
{
    // One probe of the key index: the slot is made now and filled below.
    Item** slot = nullptr;
    if (!row.key.isEmpty() && !unindexed_) {
        slot = byKey_.slot(row.key, hash);
        // A known key renews its row where it stands, in a sorted list too, and `before` is
        // ignored. replaceItem clears `packed` and judges only d.texts, so both marks are set
        // again afterwards.
        if (Item* existing = *slot) {
            replaceItem(existing, std::move(row));
            existing->packed = packed;
            existing->ascii = ascii;
            const qsizetype p = positionOf(existing);
            rowChanged(p);
            return p;
        }
    }
    const qsizetype n = qsizetype(items_.size());
    qsizetype at = n;
    // A fill appends and leaves sorting to endFill. `before` counts only in an unsorted list; -1
    // or a number past the end appends.
    if (filling_)
        at = n;
    else if (sorted_)
        at = sortedPosition(textOf(row, sortColumn_));
    else if (before >= 0 && before < n)
        at = before;

    if (!filling_)
        beginInsertRows(QModelIndex(), int(at), int(at));
    Item* raw = newItem();
    raw->d = std::move(row);
    raw->packed = packed;
    raw->pos = at;
    raw->ascii = ascii;
    items_.insert(items_.begin() + at, raw);
    if (slot)
        *slot = raw;
    // Appending moves no other row. The exact range grows by the new row only if it already
    // reached the end.
    if (at == n) {
        if (cleanBelow_ >= n)
            cleanBelow_ = n + 1;
    } else {
        noteShift(at);
    }
    if (!filling_)
        endInsertRows();
    return at;
}

void ListModel::appendRow(ListRow row)
{
    addRow(std::move(row), -1);
}

bool ListModel::removeRowAt(qsizetype row)
{
    // A fresh fill has no index yet, but the removal below must take the key out of it.
    if (unindexed_)
        indexRows();
    Item* it = itemAt(row);
    if (!it)
        return false;
    if (!filling_)
        beginRemoveRows(QModelIndex(), int(row), int(row));
    // Taken out before the item is freed, since the index finds the entry by the item's own key.
    if (!it->d.key.isEmpty())
        byKey_.remove(it->d.key);
    items_.erase(items_.begin() + row);
    freeItem(it);
    const qsizetype n = qsizetype(items_.size());
    // Removing the last row moves no other, so the drift does not grow.
    if (row == n)
        cleanBelow_ = std::min(cleanBelow_, n);
    else
        noteShift(row);
    if (!filling_)
        endRemoveRows();
    return true;
}

qsizetype ListModel::removeKeys(const QStringList& keys)
{
    if (unindexed_)
        indexRows();
    std::vector<qsizetype> rows;
    rows.reserve(size_t(keys.size()));
    for (const QString& k : keys) {
        // Unknown and empty keys give -1 and are skipped; a key given twice is reduced to one row
        // below.
        const qsizetype r = row(k);
        if (r >= 0)
            rows.push_back(r);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // From the bottom up, one removal per run of neighbouring rows, so the
    // positions found above stay right.
    size_t i = rows.size();
    while (i > 0) {
        size_t j = i - 1;
        // Rows 2, 3 and 7 are removed as 7 alone and then as the run 2 to 3.
        while (j > 0 && rows[j - 1] + 1 == rows[j])
            --j;
        const qsizetype first = rows[j], last = rows[i - 1];
        if (!filling_)
            beginRemoveRows(QModelIndex(), int(first), int(last));
        for (qsizetype r = first; r <= last; ++r) {
            Item* it = items_[size_t(r)];
            if (!it->d.key.isEmpty())
                byKey_.remove(it->d.key);
            freeItem(it);
        }
        items_.erase(items_.begin() + first, items_.begin() + last + 1);
        cleanBelow_ = std::min(cleanBelow_, first);
        // Rows behind the run move up by its whole length, so the drift grows by as much.
        drift_ += last - first + 1;
        if (!filling_)
            endRemoveRows();
        i = j;
    }
    return qsizetype(rows.size());
}

void ListModel::clear()
{
    // Inside a fill beginFill has already begun the reset, which must not be nested.
    if (!filling_)
        beginResetModel();
    deleteItems();
    if (!filling_)
        endResetModel();
}

ListRow ListModel::rowData(qsizetype row) const
{
    const Item* it = itemAt(row);
    if (!it)
        return ListRow();
    ListRow r = it->d;
    r.key = owned(r.key);
    if (it->packed) {
        for (int c = 0; c < it->textCount(); ++c)
            r.texts.append(owned(it->text(c)));
    }
    // Unpacked rows can hold strings of the store as well, so each text is checked; strings with
    // their own data pass through unchanged.
    for (QString& t : r.texts)
        t = owned(t);
    return r;
}

QString ListModel::key(qsizetype row) const
{
    const Item* it = itemAt(row);
    return it ? owned(it->d.key) : QString();
}

bool ListModel::setKey(qsizetype row, const QString& key)
{
    if (unindexed_)
        indexRows();
    Item* it = itemAt(row);
    if (!it)
        return false;
    if (it->d.key == key)
        return true;
    // Keys stay unique: one that another row holds is refused and nothing changes. An empty key is
    // allowed and takes the row out of the index.
    if (!key.isEmpty() && byKey_.value(key))
        return false;
    // The old entry must go before the key is overwritten, or the index could not find it any
    // more.
    if (!it->d.key.isEmpty())
        byKey_.remove(it->d.key);
    it->d.key = key;
    if (!key.isEmpty())
        *byKey_.slot(key) = it;
    if (!filling_)
        emit dataChanged(index(int(row), 0), index(int(row), 0), {KeyRole});
    return true;
}

QString ListModel::text(qsizetype row, int column) const
{
    const Item* it = itemAt(row);
    return it ? owned(it->text(column)) : QString();
}

void ListModel::setText(qsizetype row, int column, const QString& text)
{
    Item* it = itemAt(row);
    if (!it || column < 0)
        return;
    it->unpack();
    // Columns skipped on the way are filled with empty texts.
    if (it->d.texts.size() <= column)
        it->d.texts.resize(column + 1);
    it->d.texts[column] = text;
    // Only ever cleared: replacing the last non-ASCII text does not set the flag again.
    it->ascii = it->ascii && isAscii(text);
    rowChanged(row, column, column);
}

int ListModel::icon(qsizetype row) const
{
    const Item* it = itemAt(row);
    return it ? it->d.icon : 0;
}

void ListModel::setIcon(qsizetype row, int icon)
{
    if (Item* it = itemAt(row)) {
        it->d.icon = icon;
        rowChanged(row, 0, 0);
    }
}

QColor ListModel::color(qsizetype row) const
{
    const Item* it = itemAt(row);
    return it ? it->d.color : QColor();
}

void ListModel::setColor(qsizetype row, const QColor& color)
{
    if (Item* it = itemAt(row)) {
        it->d.color = color;
        rowChanged(row);
    }
}

bool ListModel::bold(qsizetype row) const
{
    const Item* it = itemAt(row);
    return it && it->d.bold;
}

void ListModel::setBold(qsizetype row, bool bold)
{
    if (Item* it = itemAt(row)) {
        it->d.bold = bold;
        rowChanged(row);
    }
}

bool ListModel::checked(qsizetype row) const
{
    const Item* it = itemAt(row);
    return it && it->d.checked;
}

void ListModel::setChecked(qsizetype row, bool checked)
{
    if (Item* it = itemAt(row)) {
        it->d.checked = checked;
        rowChanged(row, 0, 0);
    }
}

void ListModel::setCheckBoxes(bool on)
{
    if (checkBoxes_ == on)
        return;
    checkBoxes_ = on;
    if (!items_.empty() && !filling_)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
}

void ListModel::setImageList(const QList<QIcon>& icons)
{
    images_ = icons;
    if (!items_.empty() && !filling_)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DecorationRole});
}

void ListModel::setBoldFont(const QFont& font)
{
    // No signal is sent; the view gets the font when it next asks for a bold row.
    boldFont_ = font;
    boldFont_.setBold(true);
}

// --------------------------------------------------------------------- fill

void ListModel::beginFill(bool keepRows)
{
    if (filling_)
        return;
    // From here to endFill the views are told of no single row, only of the reset.
    beginResetModel();
    filling_ = true;
    // With keepRows the index stays in use, so a row with a known key renews the old one at once
    // instead of waiting for endFill.
    if (!keepRows) {
        // A refill usually brings back as many rows as it takes away.
        const qsizetype previous = qsizetype(items_.size());
        deleteItems(true);
        items_.reserve(size_t(previous));
        // The rows are keyed at the end, when their number is known: no
        // index grown by doubling from a first fill's nothing.
        unindexed_ = true;
    }
}

void ListModel::appendRowUtf8(QStringView key, const QByteArrayView* texts, int count, int icon, const QColor& color,
                              bool bold)
{
    // The key's slot is fetched from memory while the texts are stored.
    const size_t hash = unindexed_ ? 0 : byKey_.prefetch(key);
    ListRow row;
    row.key = store_.add(key);
    bool ascii = true;
    const QChar* packed = store_.pack(texts, count, &ascii);
    // The row was too long to pack, so its texts are stored one by one and `packed` stays null.
    if (!packed) {
        ascii = true;
        row.texts.reserve(count);
        for (int c = 0; c < count; ++c)
            row.texts.append(store_.addUtf8(texts[c], &ascii));
    }
    row.icon = icon;
    row.color = color;
    row.bold = bold;
    addItem(std::move(row), -1, ascii, packed, hash);
}

void ListModel::endFill()
{
    if (!filling_)
        return;
    // Before sorting, since a repeated key belongs at the place of its first row in the order of
    // filling.
    if (unindexed_)
        indexRows();
    if (sorted_)
        sortNow();   // storage only while filling_
    // Merging repeated keys and sorting can both have moved rows since their positions were noted.
    renumber(0);
    // Cleared before the reset ends, so that code reacting to it finds the model in its normal
    // state.
    filling_ = false;
    // What the earlier rows needed beyond these goes now.
    pool_.erase(pool_.begin() + qsizetype(poolSlot_ > 0 ? poolChunk_ + 1 : poolChunk_), pool_.end());
    store_.trim();
    endResetModel();
}

// ------------------------------------------------------------------ sorting

void ListModel::setSortColumn(int column)
{
    sortColumn_ = std::max(0, column);
    if (sorted_)
        sortNow();
}

void ListModel::setSortOrder(Qt::SortOrder order)
{
    sortOrder_ = order;
    if (sorted_)
        sortNow();
}

void ListModel::setSorted(bool sorted)
{
    sorted_ = sorted;
    // Turning sorting off leaves the rows in their present order.
    if (sorted_)
        sortNow();
}

void ListModel::sortBy(int column, Qt::SortOrder order)
{
    // Sets all three values before sorting once; the single setters would sort after each of them.
    sortColumn_ = std::max(0, column);
    sortOrder_ = order;
    sorted_ = true;
    sortNow();
}

namespace {

// A case-folded text with its first eight UTF-16 units packed into two
// integers that order like the text: most comparisons of a sort end there.
struct FoldedKey {
    quint64 hi = 0, lo = 0;
    QString folded;

    explicit FoldedKey(const QString& text)
        : folded(text.toCaseFolded())
    {
        // Each integer takes four units, the first in its highest bits: "ab" gives hi =
        // 0x0061006200000000 and lo = 0. Missing units count as 0, so "ab" comes before "abc".
        quint64 v[2] = {0, 0};
        for (int i = 0; i < 8; ++i) {
            const quint64 ch = i < folded.size() ? folded[i].unicode() : 0;
            v[i / 4] = (v[i / 4] << 16) | ch;
        }
        hi = v[0];
        lo = v[1];
    }
    int compare(const FoldedKey& o) const
    {
        if (hi != o.hi)
            return hi < o.hi ? -1 : 1;
        if (lo != o.lo)
            return lo < o.lo ? -1 : 1;
        // Reached only when the first eight units agree.
        return folded.compare(o.folded);
    }
};

} // namespace

int ListModel::compareTexts(const QString& a, const QString& b) const
{
    // Must order texts just as sortNow does, because sortedPosition searches the rows sorted
    // there.
    if (plainOrder_)
        return FoldedKey(a).compare(FoldedKey(b));
    return collator_.compare(a, b);
}

void ListModel::sortNow()
{
    const qsizetype n = qsizetype(items_.size());
    if (n < 2)
        return;
    if (!filling_)
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    renumber(0);   // pos = old position from here on

    // Keys once per row, then a stable sort: rows with equal texts keep
    // their order.
    std::vector<qsizetype> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    const bool ascending = sortOrder_ == Qt::AscendingOrder;
    if (plainOrder_) {
        std::vector<FoldedKey> keys;
        keys.reserve(size_t(n));
        for (const Item* it : items_)
            keys.emplace_back(it->text(sortColumn_));
        if (ascending)
            std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
                return keys[size_t(a)].compare(keys[size_t(b)]) < 0;
            });
        else
            std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
                // Descending swaps the two sides instead of reversing the result, so equal rows
                // keep their order in this direction too.
                return keys[size_t(b)].compare(keys[size_t(a)]) < 0;
            });
    } else {
        // Building the collation key once per row makes the many comparisons of the sort cheap.
        std::vector<QCollatorSortKey> keys;
        keys.reserve(size_t(n));
        for (const Item* it : items_)
            keys.push_back(collator_.sortKey(it->text(sortColumn_)));
        if (ascending)
            std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
                return keys[size_t(a)].compare(keys[size_t(b)]) < 0;
            });
        else
            std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
                return keys[size_t(b)].compare(keys[size_t(a)]) < 0;
            });
    }

    std::vector<Item*> sorted;
    sorted.reserve(size_t(n));
    std::vector<int> newRowOf(static_cast<size_t>(n));
    for (qsizetype i = 0; i < n; ++i) {
        // `order` gives the old row for each new place, newRowOf the reverse. The texts c, a, b
        // give order 1, 2, 0 and newRowOf 2, 0, 1.
        newRowOf[size_t(order[size_t(i)])] = int(i);
        sorted.push_back(items_[size_t(order[size_t(i)])]);
    }
    items_.swap(sorted);
    renumber(0);

    if (!filling_) {
        // Selection and current row are held as persistent indexes; mapping them keeps them on the
        // same rows after the move.
        const QModelIndexList from = persistentIndexList();
        QModelIndexList to;
        to.reserve(from.size());
        for (const QModelIndex& idx : from)
            to.append(idx.row() >= 0 && idx.row() < n ? index(newRowOf[size_t(idx.row())], idx.column())
                                                      : QModelIndex());
        changePersistentIndexList(from, to);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }
}

// ------------------------------------------------------------- quick search

namespace {

// Whether an ASCII text holds `low` (lower-case ASCII) with letter case
// ignored; the same as lower-casing the text and searching it.
bool containsAsciiFolded(QStringView text, QStringView low)
{
    const qsizetype n = text.size(), m = low.size();
    // Both texts must be ASCII and `low` not empty, since its first character is read below.
    if (m > n)
        return false;
    const char16_t* t = text.utf16();
    const char16_t* p = low.utf16();
    const char16_t first = p[0];
    // Setting bit 0x20 turns "A" into "a", but it would also turn "[" into "{", so a first
    // character that is no letter is compared as it is.
    const bool letter = first >= u'a' && first <= u'z';
    for (qsizetype i = 0; i + m <= n; ++i) {
        const char16_t c = t[i];
        if (letter ? char16_t(c | 0x20) != first : c != first)
            continue;
        qsizetype j = 1;
        for (; j < m; ++j) {
            char16_t d = t[i + j];
            if (d >= u'A' && d <= u'Z')
                d += 32;
            if (d != p[j])
                break;
        }
        if (j == m)
            return true;
    }
    return false;
}

} // namespace

// Rows are tested in place, without a lower-cased copy of the list: ASCII
// texts (nearly all) by folding on the fly, others through toLower.
qsizetype ListModel::findText(const QString& needle, qsizetype start, bool allColumns, bool wrap) const
{
    const qsizetype n = qsizetype(items_.size());
    if (needle.isEmpty() || n == 0)
        return -1;
    const QString low = needle.toLower();
    if (low.contains(QChar(0)))
        return -1;   // no shown text holds one
    // A lower-cased ASCII text is ASCII, so it never holds a wider needle.
    const bool lowAscii = isAscii(low);
    const int columns = allColumns ? std::max(1, int(columns_.size())) : 1;
    auto matches = [&](const Item* it) {
        if (it->ascii && !lowAscii)
            return false;
        // A row may have fewer texts than the list has columns.
        const int k = std::min(columns, it->textCount());
        if (it->packed) {
            // The packed texts one after another.
            const QChar* p = it->packed + 1;
            for (int c = 0; c < k; ++c) {
                const QStringView t(p + 1, p->unicode());
                if (it->ascii ? containsAsciiFolded(t, low) : t.toString().toLower().contains(low))
                    return true;
                p += 1 + p->unicode();
            }
            return false;
        }
        const QStringList& t = it->d.texts;
        for (int c = 0; c < k; ++c)
            if (it->ascii ? containsAsciiFolded(t[c], low) : t[c].toLower().contains(low))
                return true;
        return false;
    };
    // The row at `start` is tested first, so a search for the next match has to begin one row
    // further. A start beyond the end finds nothing unless `wrap` is set.
    start = std::clamp<qsizetype>(start, 0, n);
    for (qsizetype r = start; r < n; ++r)
        if (matches(items_[size_t(r)]))
            return r;
    // Stops before `start`, so no row is tested twice.
    if (wrap)
        for (qsizetype r = 0; r < start; ++r)
            if (matches(items_[size_t(r)]))
                return r;
    return -1;
}

// =================================================================== view

namespace {

// Without full-row selection only the first column shows the highlight.
class ListItemDelegate : public QStyledItemDelegate {
public:
    explicit ListItemDelegate(ListView* view)
        : QStyledItemDelegate(view), view_(view)
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Clearing the two state flags makes the cell paint as unselected; the selection itself
        // still covers the whole row.
        if (!view_->fullRowSelect() && index.column() > 0)
            option->state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    }

private:
    ListView* view_;
};

} // namespace

ListView::ListView(QWidget* parent)
    : QTreeView(parent), model_(new ListModel(this))
{
    setModel(model_);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // Lets the tree view measure one row instead of all of them.
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(SelectRows);
    setSelectionMode(ExtendedSelection);
    setEditTriggers(NoEditTriggers);
    setSortingEnabled(false);   // header clicks are reported, the owner decides
    setItemDelegate(new ListItemDelegate(this));
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(false);
    connect(header(), &QHeaderView::sectionClicked, this, [this](int section) {
        // The unnamed column of a list without headers reports no clicks.
        if (section >= 0 && section < model_->headerCount())
            emit columnClick(section);
        syncSortIndicator();   // the header flips its own indicator on a click
    });
    connect(model_, &ListModel::userChecked, this, &ListView::itemCheck);
    model_->setBoldFont(font());
}

ListView::~ListView() = default;

int ListView::addColumn(const QString& text, int widthTwips)
{
    const int c = model_->addHeader(text);
    header()->resizeSection(c, twipsToPixels(widthTwips));
    return c;
}

void ListView::removeColumn(int column)
{
    const int n = model_->headerCount();
    if (column < 0 || column >= n)
        return;
    // Widths belong to the header's sections, and the model drops the last section whichever
    // column goes. The later widths are noted first and set one place to the left: 10, 20, 30
    // without column 0 becomes 20, 30.
    QList<int> widths;
    for (int i = column + 1; i < n; ++i)
        widths.append(header()->sectionSize(i));
    model_->removeHeader(column);
    for (int i = 0; i < widths.size(); ++i)
        header()->resizeSection(column + i, widths[i]);
}

void ListView::clearColumns()
{
    model_->clearHeaders();
}

int ListView::columnWidthTwips(int column) const
{
    if (column < 0 || column >= model_->headerCount())
        return 0;
    // Whole pixels come back, so a width can differ from the one set: 100 twips become 7 pixels
    // and return as 105.
    return header()->sectionSize(column) * 15;
}

void ListView::setColumnWidthTwips(int column, int twips)
{
    if (column >= 0 && column < model_->headerCount())
        header()->resizeSection(column, twipsToPixels(twips));
}

void ListView::beginFill(bool keepRows)
{
    if (model_->filling())
        return;
    keptSelection_.clear();
    keptCurrent_.clear();
    if (keepRows) {
        // Read before the reset begins, because it drops selection and current row. They are kept
        // as keys since row numbers may change; rows without a key are therefore not selected
        // again.
        keptSelection_ = selectedKeys();
        keptCurrent_ = key(currentRow());
    }
    model_->beginFill(keepRows);
}

void ListView::endFill()
{
    if (!model_->filling())
        return;
    model_->endFill();
    if (!keptSelection_.isEmpty()) {
        QList<qsizetype> rows;
        for (const QString& k : std::as_const(keptSelection_)) {
            const qsizetype r = row(k);
            if (r >= 0)
                rows.append(r);
        }
        // selectRowList needs ascending rows, while sorting or new rows may have changed the order
        // of the keys.
        std::sort(rows.begin(), rows.end());
        selectRowList(rows);
    }
    const qsizetype cur = row(keptCurrent_);
    // NoUpdate moves the current row without changing the selection just restored.
    if (cur >= 0)
        selectionModel()->setCurrentIndex(model_->index(int(cur), 0), QItemSelectionModel::NoUpdate);
    keptSelection_.clear();
    keptCurrent_.clear();
}

// ---------------------------------------------------------------- selection

void ListView::setMultiSelect(bool on)
{
    setSelectionMode(on ? ExtendedSelection : SingleSelection);
}

QList<qsizetype> ListView::selectedRows() const
{
    QList<qsizetype> rows;
    const QItemSelection sel = selectionModel()->selection();
    for (const QItemSelectionRange& r : sel)
        for (int i = r.top(); i <= r.bottom(); ++i)
            rows.append(i);
    // Ranges can cover the same row in different columns, so repeated numbers are dropped; callers
    // get each row once, in ascending order.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

QStringList ListView::selectedKeys() const
{
    QStringList keys;
    for (qsizetype r : selectedRows())
        keys.append(key(r));
    return keys;
}

bool ListView::isRowSelected(qsizetype row) const
{
    if (row < 0 || row >= count())
        return false;
    return selectionModel()->isSelected(model_->index(int(row), 0));
}

void ListView::setRowSelected(qsizetype row, bool selected)
{
    if (row < 0 || row >= count())
        return;
    QItemSelectionModel::SelectionFlags how = QItemSelectionModel::Rows;
    if (!selected)
        how |= QItemSelectionModel::Deselect;
    else if (multiSelect())
        how |= QItemSelectionModel::Select;
    else
        how |= QItemSelectionModel::ClearAndSelect;
    selectionModel()->select(model_->index(int(row), 0), how);
}

void ListView::clearRowSelection()
{
    selectionModel()->clearSelection();
}

qsizetype ListView::currentRow() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

void ListView::setCurrentRow(qsizetype row)
{
    if (row < 0 || row >= count())
        return;
    const auto how = QItemSelectionModel::Rows
                     | (multiSelect() ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect);
    selectionModel()->setCurrentIndex(model_->index(int(row), 0), how);
}

bool ListView::selectKey(const QString& key, bool makeVisible)
{
    const qsizetype r = row(key);
    if (r < 0)
        return false;
    setRowSelected(r, true);
    if (makeVisible)
        ensureVisible(r);
    return true;
}

void ListView::ensureVisible(qsizetype row)
{
    if (row >= 0 && row < count())
        scrollTo(model_->index(int(row), 0));
}

qsizetype ListView::rowAt(const QPoint& viewportPos) const
{
    // Goes through the class's own indexAt, so without full-row selection a point right of the
    // first column gives -1.
    const QModelIndex i = indexAt(viewportPos);
    return i.isValid() ? i.row() : -1;
}

void ListView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // A list not shown has nothing to repaint; the tree view would lay out
    // every row only to find the rectangles of the two rows.
    if (!isVisible()) {
        QAbstractItemView::currentChanged(current, previous);
        return;
    }
    QTreeView::currentChanged(current, previous);
}

void ListView::selectRowList(const QList<qsizetype>& rows)
{
    // Neighbouring rows become one range: one selection change for many rows.
    QItemSelection sel;
    const int last = model_->columnCount() - 1;
    qsizetype i = 0;
    while (i < rows.size()) {
        // The rows must be ascending and without repeats: 1, 2, 3, 7 become the ranges 1 to 3 and
        // 7.
        qsizetype j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1)
            ++j;
        sel.select(model_->index(int(rows[i]), 0), model_->index(int(rows[j]), last));
        i = j + 1;
    }
    if (!sel.isEmpty())
        selectionModel()->select(sel, QItemSelectionModel::Select);
}

// ------------------------------------------------------------------- looks

void ListView::syncSortIndicator()
{
    if (model_->isSorted()) {
        header()->setSortIndicatorShown(true);
        header()->setSortIndicator(model_->sortColumn(), model_->sortOrder());
    } else {
        header()->setSortIndicatorShown(false);
    }
}

void ListView::setGridLines(bool on)
{
    gridLines_ = on;
    viewport()->update();
}

void ListView::setFullRowSelect(bool on)
{
    fullRowSelect_ = on;
    setAllColumnsShowFocus(on);
    viewport()->update();
}

void ListView::setFlatHeaders(bool on)
{
    flatHeaders_ = on;
    // Flat headers take no clicks, so columnClick is not sent while they are on.
    header()->setSectionsClickable(!on);
    header()->setStyleSheet(on ? QStringLiteral("QHeaderView::section { border: none;"
                                                " border-right: 1px solid palette(mid);"
                                                " border-bottom: 1px solid palette(mid);"
                                                " padding: 1px 4px; background: palette(window); }")
                               : QString());
}

QModelIndex ListView::indexAt(const QPoint& point) const
{
    const QModelIndex i = QTreeView::indexAt(point);
    // Without full-row selection a sub-item is no part of the row for the mouse.
    if (!fullRowSelect_ && i.isValid() && i.column() > 0)
        return {};
    return i;
}

void ListView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QTreeView::drawRow(painter, option, index);
    if (!gridLines_)
        return;
    painter->save();
    // The style returns the grid colour as an integer, which is read as an ARGB value.
    painter->setPen(QColor::fromRgba(QRgb(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this))));
    const QRect r = option.rect;
    painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    for (int i = 0; i < header()->count(); ++i) {
        if (header()->isSectionHidden(i))
            continue;
        // The last pixel of the section: one at 100 with width 50 gets its line at 149. Viewport
        // positions already take scrolling into account.
        const int x = header()->sectionViewportPosition(i) + header()->sectionSize(i) - 1;
        painter->drawLine(x, r.top(), x, r.bottom());
    }
    painter->restore();
}

// ------------------------------------------------------------------ events

void ListView::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // Sent before the base class handles the press, so listeners still see the old selection.
    emit mouseDown(event->button(), event->modifiers(), pos);
    pressRow_ = rowAt(pos);
    pressButton_ = event->button();
    QTreeView::mousePressEvent(event);
}

void ListView::setDragData(std::function<QMimeData*()> make)
{
    dragData_ = std::move(make);
    // An empty function turns dragging off again.
    setDragEnabled(bool(dragData_));
}

void ListView::startDrag(Qt::DropActions)
{
    QMimeData* data = dragData_ ? dragData_() : nullptr;
    // A null result cancels the drag. Otherwise the QDrag takes over the data, and copying is the
    // only action offered.
    if (!data)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

void ListView::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeView::mouseReleaseEvent(event);
    const qsizetype r = rowAt(event->position().toPoint());
    // A click needs press and release on the same row with the same button; empty space gives -1
    // and never counts.
    const bool click = r >= 0 && r == pressRow_ && event->button() == pressButton_;
    pressRow_ = -1;
    if (click)
        emit itemClick(r, event->button());
}

void ListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeView::mouseDoubleClickEvent(event);
    // A double click on empty space is reported as well, with row -1.
    if (event->button() == Qt::LeftButton)
        emit dblClick(rowAt(event->position().toPoint()));
}

void ListView::keyPressEvent(QKeyEvent* event)
{
    // Starts out ignored so that a listener can claim the key by accepting the event. If none
    // does, the accepted state is restored before the tree view handles it.
    event->ignore();
    emit keyPressed(event);
    if (event->isAccepted())
        return;
    event->accept();
    QTreeView::keyPressEvent(event);
}

void ListView::changeEvent(QEvent* event)
{
    // The bold font is derived from the view's font and has to follow its changes.
    if (event->type() == QEvent::FontChange)
        model_->setBoldFont(font());
    QTreeView::changeEvent(event);
}
