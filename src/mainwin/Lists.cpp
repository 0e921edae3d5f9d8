/*
 * Turns records of the title tables into list rows, and keeps the lists' columns, the recorded
 * selection and the send-to menus in line with the state held in Module. Whole-table refreshes
 * read each table in one pass and append UTF-8 views between beginFill and endFill, while single
 * titles and search rows are built from the record a recordset stands on. Both ways map fields
 * through a ColumnPlan made from the list's current headers, so the headers have to be set before
 * rows are filled. A row key is a medium letter followed by a number, and adding, removing and
 * reselecting find rows by that key alone.
 */
#include "mainwin/Lists.h"

#include "editorparts/EditorParts.h"
#include "mainwin/form_Main.h"
#include "core/BusyCursor.h"
#include "core/ErrorTrap.h"
#include "core/Paths.h"
#include "core/dao.h"
#include "store/Common.h"
#include "store/Module.h"
#include "store/PrefRecords.h"

#include <QAction>
#include <QCursor>
#include <QDir>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QTabWidget>
#include <algorithm>
#include <charconv>
#include <optional>

using platform::BusyCursor;
using platform::ErrorTrap;

namespace sc {

namespace {

constexpr const char* kFile = "Module";

// Advances the shared progress bar by one per row while it is below its
// maximum; the bar is told only now and then, since a repaint per row would
// cost more than the row.
class ProgressStep {
public:
    // Counting starts from the bar's present value, so several fills in a row can share one run of
    // the bar. A null bar is allowed and makes every step a no-op.
    explicit ProgressStep(QProgressBar* bar) : bar_(bar), value_(bar ? bar->value() : 0) {}
    // Writes the last steps, fewer than 1024, that step() has not shown yet. The object must
    // therefore go out of scope before finishProgress reads the bar, which is why the fills keep
    // it in an inner block.
    ~ProgressStep() { flush(); }
    void step()
    {
        if (!bar_ || value_ >= bar_->maximum())
            return;
        ++value_;
        // With a maximum of 5000 and a start at 0 the bar is set at 1024, 2048, 3072 and 4096, and
        // the final flush brings it to 5000.
        if (++pending_ >= 1024)
            flush();
    }
    void flush()
    {
        if (bar_ && pending_) {
            bar_->setValue(value_);
            pending_ = 0;
        }
    }

private:
    QProgressBar* bar_;
    int value_;
    int pending_ = 0;
};

// Hides the bar once it has run full.
void finishProgress(QProgressBar* bar)
{
    // A bar that stopped short of its maximum stays visible with its value. Hiding comes before
    // the reset, so the jump back to 1 is not seen.
    if (bar && bar->value() >= bar->maximum()) {
        bar->hide();
        bar->setValue(1);
    }
}

// A negative index stands for "no such field" throughout; an empty name gets it without a lookup.
int fieldOf(const dao::Recordset& rs, const QString& name) { return name.isEmpty() ? -1 : rs.fieldIndex(name); }

// A missing field yields an empty text instead of being skipped, so the columns after it keep
// their positions. The cut at kListTextChars is the same limit the bulk reads pass to readAll.
QString fieldText(const dao::Recordset& rs, int index)
{
    return index >= 0 ? rs.field(index).left(kListTextChars) : QString();
}

// The list and the status flag are pointers to members, so one row of the table describes a medium
// for whatever form and module a caller passes.
struct MediumInfo {
    QChar letter;
    ListView* form_Main::*list;
    ColumnArray columns;
    bool Module::*useStatus;
};

// Returns null for any letter but T, L and D, including the null QChar that AddTitle and
// RemoveTitle pass when their letter is not exactly one character. The table is static, so the
// pointer stays valid.
const MediumInfo* mediumInfo(QChar letter)
{
    static const MediumInfo kInfo[] = {
        {QLatin1Char('T'), &form_Main::lst_Tape, ColumnArray::Tape, &Module::UseStatusTape},
        {QLatin1Char('L'), &form_Main::lst_LD, ColumnArray::LD, &Module::UseStatusLD},
        {QLatin1Char('D'), &form_Main::lst_DVD, ColumnArray::DVD, &Module::UseStatusDVD},
    };
    for (const MediumInfo& i : kInfo)
        if (i.letter == letter)
            return &i;
    return nullptr;
}

QString keyOf(const dao::Recordset& rs, QChar letter, int idField)
{
    // Without an ID field the record's bookmark takes its place, matching what KeyBuffer does for
    // bulk rows; both must give equal keys or a row could not be found again.
    const qint64 id = idField >= 0 ? rs.value(idField).toLongLong() : rs.bookmark();
    return RowKey(letter, id);
}

// The row keeps its default colour and weight when no colours are given, the table has no status
// field, or the status is empty or not in the colour table.
void applyStatus(ListRow& row, const dao::Recordset& rs, int statusField, const StatusColors* status)
{
    if (!status || statusField < 0)
        return;
    const QString s = rs.field(statusField);
    if (s.isEmpty())
        return;
    QColor c;
    bool bold = false;
    if (status->find(s, &c, &bold)) {
        row.color = c;
        row.bold = bold;
    }
}

// The fields a list fill reads in one pass over a table: the recipe's own
// at fixed places, then the shown columns of each list filled.
class FillFields {
public:
    // These places index the list built in the constructor, so the order here and the order of the
    // initialiser there must be changed together. FirstColumn is 5, where the first added plan
    // begins.
    enum Place { Id, Title, Customer, Status, RentDate, FirstColumn };

    explicit FillFields(const ColumnPlan& fixed)
        : fields_{fixed.id, fixed.title, fixed.customer, fixed.status, fixed.rentDate}
    {
    }
    // Returns the place of the plan's first column.
    int addColumns(const ColumnPlan& plan)
    {
        // With the five fixed fields the first plan starts at place 5. If it has four columns, a
        // second plan starts at 9, which is how one read serves two lists.
        const int first = int(fields_.size());
        fields_.insert(fields_.end(), plan.fields.begin(), plan.fields.end());
        return first;
    }
    // Absent fields stay in here as negative indexes; dropping them would shift every place after
    // them.
    const std::vector<int>& fields() const { return fields_; }
    bool hasId() const { return fields_[Id] >= 0; }

private:
    std::vector<int> fields_;
};

// The status colours looked up by the engine's text of a status; a list has
// few statuses, so each is converted and looked up once per fill.
class StatusLookup {
public:
    // Only a reference is kept, so the StatusColors object has to outlive the lookup.
    explicit StatusLookup(const StatusColors& colors) : colors_(colors) {}
    bool find(QByteArrayView status, QColor* color, bool* bold)
    {
        if (status.isEmpty())
            return false;
        for (const Seen& s : seen_)
            if (s.text == status) {
                *color = s.color;
                *bold = s.bold;
                // Misses are remembered as well, so an unknown status costs one conversion per
                // fill, not one per row.
                return s.found;
            }
        Seen s;
        // The view does not own its bytes, so the remembered entry takes its own copy.
        s.text = status.toByteArray();
        s.found = colors_.find(QString::fromUtf8(status), &s.color, &s.bold);
        // Past 64 different statuses new ones are still looked up but no longer stored, which
        // bounds the linear search above.
        if (seen_.size() < 64)
            seen_.push_back(s);
        *color = s.color;
        *bold = s.bold;
        return s.found;
    }

private:
    struct Seen {
        QByteArray text;
        QColor color;
        bool bold = false;
        bool found = false;
    };
    const StatusColors& colors_;
    std::vector<Seen> seen_;
};

// A row key ("D42") in a reused buffer, with no string made per row.
class KeyBuffer {
public:
    // With no ID field the row's own key stands in, as for a bookmark.
    QStringView make(QChar letter, const dao::Recordset::RowView& v, bool hasId)
    {
        qint64 id = v.key();
        if (hasId) {
            // fromRawData wraps the bytes without copying them, just for the parse. A text that is
            // not a number gives 0.
            const QByteArrayView u = v.utf8(FillFields::Id);
            id = QByteArray::fromRawData(u.data(), u.size()).toLongLong();
        }
        // The longest 64-bit number takes 20 characters with its sign, so it fits here, and with
        // the letter in front it fits the 32 units of buf_.
        char digits[24];
        const auto r = std::to_chars(digits, digits + sizeof digits, id);
        buf_[0] = letter.unicode();
        qsizetype n = 1;
        for (const char* p = digits; p != r.ptr; ++p)
            buf_[n++] = char16_t(*p);
        // The view points into buf_ and the next make() overwrites it. Use the key before the next
        // row, or copy it with toString() as the rent rows do.
        return QStringView(buf_, n);
    }

private:
    char16_t buf_[32] = {};
};

// Appends the title row of the recipe for one row of a bulk read; the shown
// columns start at place `first`.
class TitleRowAppender {
public:
    // One element more than the shown columns, because element 0 holds the title. The array is
    // reused for each row.
    TitleRowAppender(QChar letter, int first, int columns, StatusLookup* status)
        : letter_(letter), first_(first), texts_(size_t(columns) + 1), status_(status)
    {
    }
    // A title counts as lent when its Customer field holds any text.
    bool lent(const dao::Recordset::RowView& v) const { return !v.utf8(FillFields::Customer).isEmpty(); }
    void append(ListView* list, const dao::Recordset::RowView& v, QStringView key)
    {
        texts_[0] = v.utf8(FillFields::Title);
        // List column c comes from place first_ + c - 1: with first_ at 9, column 1 reads place 9
        // and column 3 reads place 11.
        for (size_t c = 1; c < texts_.size(); ++c)
            texts_[c] = v.utf8(first_ + int(c) - 1);
        QColor color;
        bool bold = false;
        // The lookup writes its outputs even on a miss, so they are set back to the list's own
        // colour and normal weight.
        if (status_ && !status_->find(v.utf8(FillFields::Status), &color, &bold)) {
            color = QColor();
            bold = false;
        }
        // The icon is the only sign in these rows that a title is lent, unless Customer is among
        // the shown columns.
        list->appendRowUtf8(key, texts_.data(), int(texts_.size()), lent(v) ? lentIcon(letter_) : plainIcon(letter_),
                            color, bold);
    }

private:
    QChar letter_;
    int first_;
    std::vector<QByteArrayView> texts_;
    StatusLookup* status_;
};

// One medium list refilled from its table.
void refreshMedium(Module& m, form_Main& f, QChar letter, const char* proc)
{
    ErrorTrap::run(kFile, proc, [&] {
        const MediumInfo* info = mediumInfo(letter);
        ListView* list = f.*(info->list);
        // The list is emptied before the table is checked, so a table that is not open leaves an
        // empty list and no stale rows.
        list->beginFill(false);
        dao::Recordset* rs = titleRecordset(m, letter);
        if (!rs) {
            // Every beginFill needs its endFill, on this early way out too, or the list would stay
            // in its filling state.
            list->endFill();
            return;
        }
        const StatusColors colors(m);
        StatusLookup lookup(colors);
        // The plan ties header texts to this table's field indexes, so it holds only for this
        // list, this table and the present headers.
        const ColumnPlan plan = ColumnPlan::forList(*list, *rs);
        FillFields fields(plan);
        TitleRowAppender row(letter, fields.addColumns(plan), int(plan.fields.size()),
                             m.*(info->useStatus) ? &lookup : nullptr);
        {
            BusyCursor busy;
            ProgressStep progress(f.prg_Main);
            KeyBuffer key;
            rs->readAll(
                fields.fields(),
                [&](const dao::Recordset::RowView& v) {
                    row.append(list, v, key.make(letter, v, fields.hasId()));
                    progress.step();
                },
                kListTextChars);
        }
        list->endFill();
        if (list->count() == 0)
            return;   // an empty table leaves the bar as it was
        finishProgress(f.prg_Main);
        // Selecting has to wait until endFill has reset the view.
        SelectFirstRowAlone(list);
    });
}

// Lists passed together get the same columns in the same order. Only headers change here: rows
// already listed keep their texts by position, so they need a refill to match new columns.
void refreshHeaders(Module& m, std::initializer_list<ListView*> lists, ColumnArray a, const char* proc)
{
    ErrorTrap::run(kFile, proc, [&] {
        BusyCursor busy;
        for (ListView* list : lists)
            list->clearColumns();
        for (int e = 1; e <= ColumnsRecord::lastEntry(a); ++e) {
            // Unused entries leave no gap: with entries 1, 2 and 4 in use the list gets columns 0,
            // 1 and 2. A list column is therefore not an entry number, and ColumnPlan goes by the
            // header text.
            if (m.Columns.isEmpty(a, e))
                continue;
            for (ListView* list : lists)
                list->addColumn(m.Columns.name(a, e), m.Columns.width(a, e));
        }
    });
}

// Paths of collections compared as the same file when both exist, else as
// cleaned texts; case counts on Linux.
bool sameCollection(const QString& a, const QString& b)
{
    // Two empty paths count as equal, an empty and a filled one do not. Callers for whom two empty
    // paths are no match must test that first.
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() && b.isEmpty();
    // cleanPath works on the text alone, so "/x/../y/a" and "/y/a" still match when the file
    // cannot be reached.
    return platform::samePath(a, b) || QDir::cleanPath(a) == QDir::cleanPath(b);
}

} // namespace

// ------------------------------------------------------------------ pieces

StatusColors::StatusColors(const Module& m)
{
    const QString list = QStringLiteral("Status");
    for (int slot = 1; slot <= ValuesRecord::LastSlot; ++slot) {
        if (m.Values.isEmpty(list, slot))
            continue;
        const QString text = m.Values.statusText(slot);
        // When two slots carry the same status text, the lower slot wins.
        if (text.isEmpty() || byText_.contains(text))
            continue;
        byText_.insert(text, {ValuesRecord::toColor(m.Values.statusColor(slot)), m.Values.statusBold(slot)});
    }
}

// On false the outputs are left untouched, so callers should start from values they can keep.
bool StatusColors::find(const QString& status, QColor* color, bool* bold) const
{
    const auto it = byText_.constFind(status);
    if (status.isEmpty() || it == byText_.cend())
        return false;
    *color = it->color;
    *bold = it->bold;
    return true;
}

ColumnPlan ColumnPlan::fixed(const dao::Recordset& rs)
{
    ColumnPlan plan;
    plan.id = fieldOf(rs, QStringLiteral("ID"));
    plan.title = fieldOf(rs, QStringLiteral("Title"));
    plan.customer = fieldOf(rs, QStringLiteral("Customer"));
    plan.status = fieldOf(rs, QStringLiteral("Status"));
    plan.rentDate = fieldOf(rs, QStringLiteral("RentDate"));
    return plan;
}

// Column 0 is left out because every row puts the title there itself. A header that names no field
// still gets an entry, so plan.fields[c - 1] always belongs to column c.
ColumnPlan ColumnPlan::forList(const ListView& list, const dao::Recordset& rs)
{
    ColumnPlan plan = fixed(rs);
    // The header texts are the trimmed names of the column table's entries.
    for (int c = 1; c < list.headerCount(); ++c)
        plan.fields.push_back(fieldOf(rs, list.columnText(c)));
    return plan;
}

// Any letter other than T and L gets the DVD icon.
int plainIcon(QChar letter)
{
    return letter == QLatin1Char('T') ? IconTape : letter == QLatin1Char('L') ? IconLD : IconDVD;
}

// Relies on the lent icons following the plain ones in the image list in the same order, three
// places on.
int lentIcon(QChar letter) { return plainIcon(letter) + 3; }

// Returns null when the medium has no recordset or it is closed. The pointer does not own
// anything: it is good only as long as Module keeps that recordset.
dao::Recordset* titleRecordset(Module& m, QChar letter)
{
    std::shared_ptr<dao::Recordset> rs;
    if (letter == QLatin1Char('T'))
        rs = m.TapeRecordset;
    else if (letter == QLatin1Char('L'))
        rs = m.LDRecordset;
    else if (letter == QLatin1Char('D'))
        rs = m.DVDRecordset;
    return rs && rs->isOpen() ? rs.get() : nullptr;
}

QString RowKey(QChar letter, long long id) { return QString(letter) + QString::number(id); }

// "D42" splits into "D" and 42; "Dx" still returns true, with 0 as the number. The text "0" is
// what SelectedTitles stores for an unselected row, so it is refused like an empty key, and the
// outputs then stay as they were.
bool SplitKey(const QString& key, QString* medium, long long* id)
{
    if (key.isEmpty() || key == QLatin1String("0"))
        return false;
    bool ok = false;
    const long long n = key.mid(1).toLongLong(&ok);
    *medium = key.left(1);
    *id = ok ? n : 0;
    return true;
}

// Reads the record the recordset stands on, so the caller must have found the title first. The
// result has the same layout as a row from TitleRowAppender, which lets addRow replace a bulk row
// by key.
ListRow TitleRow(dao::Recordset& rs, QChar letter, const ColumnPlan& plan, const StatusColors* status)
{
    ListRow row;
    row.key = keyOf(rs, letter, plan.id);
    row.texts.reserve(qsizetype(plan.fields.size()) + 1);
    row.texts.append(fieldText(rs, plan.title));
    for (int index : plan.fields)
        row.texts.append(fieldText(rs, index));
    row.icon = fieldText(rs, plan.customer).isEmpty() ? plainIcon(letter) : lentIcon(letter);
    applyStatus(row, rs, plan.status, status);
    return row;
}

// The rent list has fixed columns, title, customer and rent date, so no list headers are
// consulted. The icon is the plain one although the title is lent.
ListRow RentRow(dao::Recordset& rs, QChar letter, const StatusColors* status)
{
    const ColumnPlan fields = ColumnPlan::fixed(rs);
    ListRow row;
    row.key = keyOf(rs, letter, fields.id);
    row.texts = {fieldText(rs, fields.title), fieldText(rs, fields.customer), fieldText(rs, fields.rentDate)};
    row.icon = plainIcon(letter);
    applyStatus(row, rs, fields.status, status);
    return row;
}

void SelectFirstRowAlone(ListView* list)
{
    if (!list)
        return;
    // In single mode setCurrentRow drops every other selected row; going back to multiple
    // selection afterwards keeps that one row. An empty list just ends up in multiple selection.
    list->setMultiSelect(false);
    if (list->count() > 0)
        list->setCurrentRow(0);
    list->setMultiSelect(true);
}

// ------------------------------------------------------------ title counter

void SetCounterByPage(Module&, form_Main& f)
{
    // On a page without a list the counter keeps its last value.
    if (ListView* list = f.pageList(f.currentPage()))
        f.setCounter(list->count());
}

// ------------------------------------------------------------ rows of one title

void AddTitle(Module& m, form_Main& f, const QString& letter, long long id)
{
    ErrorTrap::run(kFile, "AddTitle", [&] {
        BusyCursor busy;
        const QChar l = letter.size() == 1 ? letter.at(0) : QChar();
        const MediumInfo* info = mediumInfo(l);
        // Testing info first keeps an unknown letter away from the recordsets, and it guarantees
        // that info is set wherever rs is.
        dao::Recordset* rs = info ? titleRecordset(m, l) : nullptr;
        // Fields are read only from the title found: a missing one adds nothing.
        if (rs && rs->findKey(id) && !rs->noMatch()) {
            const StatusColors colors(m);
            ListView* medium = f.*(info->list);
            // addRow replaces a row whose key is already listed, so calling this for a changed
            // title updates it in place. Each list needs its own plan because its headers may
            // differ.
            medium->addRow(TitleRow(*rs, l, ColumnPlan::forList(*medium, *rs),
                                    m.*(info->useStatus) ? &colors : nullptr));
            f.lst_All->addRow(TitleRow(*rs, l, ColumnPlan::forList(*f.lst_All, *rs),
                                       m.UseStatusAll ? &colors : nullptr));
            // The search list takes the title only while its page is shown.
            if (f.currentPage() == form_Main::PageSearch)
                f.lst_Search->addRow(TitleRow(*rs, l, ColumnPlan::forList(*f.lst_Search, *rs),
                                              m.UseStatusSearch ? &colors : nullptr));
            const int customer = rs->fieldIndex(QStringLiteral("Customer"));
            // Only a title with a customer gets a rent row; taking a row out of that list is left
            // to RemoveTitle.
            if (!fieldText(*rs, customer).isEmpty())
                f.lst_Rent->addRow(RentRow(*rs, l, m.UseStatusRent ? &colors : nullptr));
        }
        SetCounterByPage(m, f);
    });
}

void RemoveTitle(Module& m, form_Main& f, const QString& letter, long long id)
{
    ErrorTrap::run(
        kFile, "RemoveTitle",
        [&] {
            BusyCursor busy;
            // Must have the same form as RowKey, or no row would match. The results of the
            // removals are ignored, since a title need not be in every list.
            const QString key = letter.left(1) + QString::number(id);
            f.lst_Search->removeKey(key);
            f.lst_Rent->removeKey(key);
            f.lst_All->removeKey(key);
            if (const MediumInfo* info = mediumInfo(letter.size() == 1 ? letter.at(0) : QChar()))
                (f.*(info->list))->removeKey(key);
            SetCounterByPage(m, f);
        },
        true);
}

// ----------------------------------------------------------------- fillers

void RefreshAll(Module& m, form_Main& f)
{
    ErrorTrap::run(kFile, "RefreshAll", [&] {
        BusyCursor busy;
        ListView* list = f.lst_All;
        list->beginFill(false);
        const StatusColors colors(m);
        // One lookup serves all three tables, so a status they share is converted once.
        StatusLookup lookup(colors);
        {
            ProgressStep progress(f.prg_Main);
            KeyBuffer key;
            // This is the order of the rows in an unsorted list; a sorted one is put in its own
            // order by endFill.
            for (QChar letter : {QLatin1Char('L'), QLatin1Char('T'), QLatin1Char('D')}) {
                dao::Recordset* rs = titleRecordset(m, letter);
                // A table that is not open is passed over and the others still fill the list.
                if (!rs)
                    continue;
                // Field indexes belong to one table, so each table needs a plan of its own even
                // though the headers are the same.
                const ColumnPlan plan = ColumnPlan::forList(*list, *rs);
                FillFields fields(plan);
                TitleRowAppender row(letter, fields.addColumns(plan), int(plan.fields.size()),
                                     m.UseStatusAll ? &lookup : nullptr);
                rs->readAll(
                    fields.fields(),
                    [&](const dao::Recordset::RowView& v) {
                        row.append(list, v, key.make(letter, v, fields.hasId()));
                        progress.step();
                    },
                    kListTextChars);
            }
        }
        list->endFill();
        f.setCounter(list->count());
        finishProgress(f.prg_Main);
        SelectFirstRowAlone(list);
    });
}

void RefreshTape(Module& m, form_Main& f) { refreshMedium(m, f, QLatin1Char('T'), "RefreshTape"); }
void RefreshDVD(Module& m, form_Main& f) { refreshMedium(m, f, QLatin1Char('D'), "RefreshDVD"); }
void RefreshLD(Module& m, form_Main& f) { refreshMedium(m, f, QLatin1Char('L'), "RefreshLD"); }

// Reads each table once and feeds two lists from every record, collecting the lent titles on the
// way, so five lists are filled in three passes.
void RefreshTitleLists(Module& m, form_Main& f)
{
    ErrorTrap::run(kFile, "RefreshTitleLists", [&] {
        BusyCursor busy;
        ListView* all = f.lst_All;
        // All five lists are open at the same time and must all be closed below, whichever tables
        // turn out to be missing.
        for (ListView* l : {f.lst_All, f.lst_Tape, f.lst_LD, f.lst_DVD, f.lst_Rent})
            l->beginFill(false);
        const StatusColors colors(m);
        StatusLookup lookup(colors);
        // Rented titles are listed Tape, LaserDisc, DVD; All Formats reads
        // LaserDisc, Tape, DVD.
        QList<ListRow> rent[3];
        {
            ProgressStep progress(f.prg_Main);
            KeyBuffer key;
            for (QChar letter : {QLatin1Char('L'), QLatin1Char('T'), QLatin1Char('D')}) {
                const MediumInfo* info = mediumInfo(letter);
                ListView* medium = f.*(info->list);
                dao::Recordset* rs = titleRecordset(m, letter);
                if (!rs)
                    continue;
                const ColumnPlan allPlan = ColumnPlan::forList(*all, *rs);
                const ColumnPlan mediumPlan = ColumnPlan::forList(*medium, *rs);
                // Holds both plans one after the other, so a field shown in both lists is read
                // into two places.
                FillFields fields(allPlan);
                TitleRowAppender allRow(letter, fields.addColumns(allPlan), int(allPlan.fields.size()),
                                        m.UseStatusAll ? &lookup : nullptr);
                TitleRowAppender mediumRow(letter, fields.addColumns(mediumPlan), int(mediumPlan.fields.size()),
                                           m.*(info->useStatus) ? &lookup : nullptr);
                // Sorts the lent rows by medium into slots 0 for T, 1 for L and 2 for D, because
                // the tables are read in another order than the rent list shows.
                QList<ListRow>& lent = rent[letter == QLatin1Char('T') ? 0 : letter == QLatin1Char('L') ? 1 : 2];
                rs->readAll(fields.fields(), [&](const dao::Recordset::RowView& v) {
                    // Both appends use this one key, which is gone at the next record.
                    const QStringView k = key.make(letter, v, fields.hasId());
                    mediumRow.append(medium, v, k);
                    allRow.append(all, v, k);
                    if (mediumRow.lent(v)) {
                        ListRow r;
                        // The rent rows outlive the record and the key buffer, so the key is
                        // copied here.
                        r.key = k.toString();
                        r.texts = {v.text(FillFields::Title), v.text(FillFields::Customer),
                                   v.text(FillFields::RentDate)};
                        r.icon = plainIcon(letter);
                        if (m.UseStatusRent && !lookup.find(v.utf8(FillFields::Status), &r.color, &r.bold)) {
                            r.color = QColor();
                            r.bold = false;
                        }
                        lent.append(std::move(r));
                    }
                    // Two steps per record, as each one goes into two lists and a separate refresh
                    // of each would count one. The bar's maximum has to allow for both.
                    progress.step();
                    progress.step();
                }, kListTextChars);
            }
        }
        // Appended only after all the tables are read, which gives the rent list its order by
        // medium.
        for (const QList<ListRow>& rows : rent)
            for (const ListRow& r : rows)
                f.lst_Rent->appendRow(r);
        for (ListView* l : {f.lst_All, f.lst_Tape, f.lst_LD, f.lst_DVD, f.lst_Rent})
            l->endFill();
        f.setCounter(all->count());
        finishProgress(f.prg_Main);
        for (ListView* l : {f.lst_Tape, f.lst_LD, f.lst_DVD, f.lst_Rent, f.lst_All})
            SelectFirstRowAlone(l);
    });
}

// Appends only, with no beginFill, endFill or error trap of its own, so a caller can put several
// searches into one fill and decides itself whether earlier rows stay.
void AppendFoundTitles(Module& m, ListView* list, QChar letter, dao::Recordset& rs, const QString& criteria,
                       bool useStatus, bool skipListed)
{
    const StatusColors colors(m);
    StatusLookup lookup(colors);
    const ColumnPlan plan = ColumnPlan::forList(*list, rs);
    FillFields fields(plan);
    TitleRowAppender row(letter, fields.addColumns(plan), int(plan.fields.size()), useStatus ? &lookup : nullptr);
    KeyBuffer key;
    rs.findAll(criteria, fields.fields(), [&](const dao::Recordset::RowView& v) {
        const QStringView k = key.make(letter, v, fields.hasId());
        // With skipListed a title already in the list keeps its row as it is. The key is copied to
        // a QString only when this test is wanted.
        if (skipListed && list->contains(k.toString()))
            return;
        row.append(list, v, k);
    }, kListTextChars);
}

void RefreshSearchRows(Module& m, form_Main& f)
{
    ErrorTrap::run(kFile, "RefreshSearchRows", [&] {
        BusyCursor busy;
        ListView* list = f.lst_Search;
        if (list->count() == 0)
            return;
        const StatusColors colors(m);
        // One plan per medium, made when its first title turns up, so a long result does not look
        // up the field names for every row.
        std::optional<ColumnPlan> plans[3];
        QList<QPair<QChar, long long>> titles;
        titles.reserve(list->count());
        // The keys are gathered before any row is touched, so the loop below does not read the
        // list while changing it. Rows without a usable key are left out and stay unchanged.
        for (qsizetype r = 0; r < list->count(); ++r) {
            QString medium;
            long long id = 0;
            if (SplitKey(list->key(r), &medium, &id))
                titles.append({medium.at(0), id});
        }
        // Rows are replaced in place by key: order and selection stay.
        list->beginFill(true);
        for (const auto& [letter, id] : std::as_const(titles)) {
            dao::Recordset* rs = titleRecordset(m, letter);
            // A title that can no longer be found keeps the row it had.
            if (!rs || !rs->findKey(id) || rs->noMatch())
                continue;
            std::optional<ColumnPlan>& plan =
                plans[letter == QLatin1Char('T') ? 0 : letter == QLatin1Char('L') ? 1 : 2];
            if (!plan)
                plan = ColumnPlan::forList(*list, *rs);
            list->addRow(TitleRow(*rs, letter, *plan, m.UseStatusSearch ? &colors : nullptr));
        }
        list->endFill();
    });
}

// ------------------------------------------------------------------ headers

void RefreshColumnsAll(Module& m, form_Main& f)
{
    // The search list has no column table of its own; it shows the columns of the list of all
    // formats.
    refreshHeaders(m, {f.lst_All, f.lst_Search}, ColumnArray::All, "RefreshColumnsAll");
}
void RefreshColumnsTape(Module& m, form_Main& f)
{
    refreshHeaders(m, {f.lst_Tape}, ColumnArray::Tape, "RefreshColumnsTape");
}
void RefreshColumnsLD(Module& m, form_Main& f) { refreshHeaders(m, {f.lst_LD}, ColumnArray::LD, "RefreshColumnsLD"); }
void RefreshColumnsDVD(Module& m, form_Main& f)
{
    refreshHeaders(m, {f.lst_DVD}, ColumnArray::DVD, "RefreshColumnsDVD");
}
void RefreshColumnsCustomer(Module& m, form_Main& f)
{
    refreshHeaders(m, {f.lst_Customers}, ColumnArray::Customers, "RefreshColumnsCustomer");
}

void UpdateColumns(Module& m, const QString& listWord, const QStringList& shownColumns)
{
    UpdateColumns(m.Columns, listWord, shownColumns);
}

// Rewrites one list's column names in the table. The lists themselves change only when their
// headers are refreshed from it.
void UpdateColumns(ColumnsRecord& columns, const QString& listWord, const QStringList& shownColumns)
{
    ErrorTrap::run(kFile, "UpdateColumns", [&] {
        BusyCursor busy;
        ColumnArray a;
        // An unknown word returns before anything is written. LaserDisc is spelled out here, while
        // ShowPopup expects "LD".
        if (listWord == QLatin1String("All"))
            a = ColumnArray::All;
        else if (listWord == QLatin1String("Tape"))
            a = ColumnArray::Tape;
        else if (listWord == QLatin1String("LaserDisc"))
            a = ColumnArray::LD;
        else if (listWord == QLatin1String("DVD"))
            a = ColumnArray::DVD;
        else if (listWord == QLatin1String("Customers"))
            a = ColumnArray::Customers;
        else
            return;
        const int n = ColumnsRecord::lastEntry(a);
        // Entry 1 is fixed and not part of shownColumns, whose first name goes to entry 2.
        columns.setName(a, 1, a == ColumnArray::Customers ? QStringLiteral("Name") : QStringLiteral("Title"));
        for (int e = 2; e <= n; ++e)
            columns.setNul(a, e);
        // Names beyond the table are dropped: with a last entry of 5 and six names, the first four
        // fill entries 2 to 5 and two are left out.
        for (qsizetype k = 0; k < shownColumns.size() && k + 2 <= n; ++k) {
            const int e = int(k) + 2;
            columns.setName(a, e, shownColumns.at(k));
            // A width already there is kept. One of 0 would make the column invisible, so it
            // becomes 600 twips, 40 pixels at 15 twips each.
            if (columns.width(a, e) == 0)
                columns.setWidth(a, e, 600);
        }
    });
}

void CheckColumn(const QString& name, QWidget* dialog)
{
    if (!dialog)
        return;
    ErrorTrap::run(kFile, "CheckColumn", [&] {
        BusyCursor busy;
        // The two lists are found by object name, so renaming either widget in the dialog turns
        // this function into a no-op.
        auto* shown = dialog->findChild<QListWidget*>(QStringLiteral("lst_ColumnsShow"));
        auto* all = dialog->findChild<QListWidget*>(QStringLiteral("lst_ColumnsAll"));
        if (!shown || !all)
            return;
        // A column already among the shown ones is not offered a second time.
        for (int i = 0; i < shown->count(); ++i)
            if (shown->item(i)->text() == name)
                return;
        all->addItem(name);
    });
}

void MakeFlatHeaders(QWidget*, ListView* list)
{
    // Toggles the state, so a second call brings back the normal headers.
    if (list)
        list->setFlatHeaders(!list->flatHeaders());
}

// ---------------------------------------------------------------- selection

void SelectedTitles(Module& m, form_Main& f)
{
    ErrorTrap::run(kFile, "SelectedTitles", [&] {
        ListView* list = f.pageList(f.currentPage());
        if (!list)
            return;
        const qsizetype n = list->count();
        // Marking the rows first lets the loop below go through them once, with no search of the
        // selection for each row.
        std::vector<char> selected(size_t(n), 0);
        for (qsizetype r : list->selectedRows())
            if (r >= 0 && r < n)
                selected[size_t(r)] = 1;
        // One element per row (index 0 unused), sized to this list, so no
        // element of an earlier, longer list is left to be read.
        m.SelectedKeys.assign(size_t(n) + 1, QStringLiteral("0"));
        m.SelectedKeys[0].clear();
        qsizetype last = 0;
        for (qsizetype i = 1; i <= n; ++i) {
            if (selected[size_t(i - 1)]) {
                m.SelectedKeys[size_t(i)] = list->key(i - 1);
                // Ends as the last selected row in list order, which becomes the current title.
                last = i;
            }
        }
        if (last == 0) {
            m.CurrentID = 0;
            // With nothing selected the medium is one space, not an empty text.
            m.CurrentMedium = QStringLiteral(" ");
            return;
        }
        QString medium;
        long long id = 0;
        SplitKey(m.SelectedKeys[size_t(last)], &medium, &id);
        m.CurrentMedium = medium;
        m.CurrentID = id;
    });
}

void ReselectTitles(Module& m, form_Main& f)
{
    ErrorTrap::run(
        kFile, "ReselectTitles",
        [&] {
            ListView* list = f.pageList(f.currentPage());
            if (!list)
                return;
            // The size is made signed before 1 is taken off, so an empty SelectedKeys gives -1 and
            // the loop does not run.
            const qsizetype n = std::min<qsizetype>(list->count(), qsizetype(m.SelectedKeys.size()) - 1);
            for (qsizetype i = 1; i <= n; ++i) {
                const QString& key = m.SelectedKeys[size_t(i)];
                QString medium;
                long long id = 0;
                // Skips the "0" of unselected rows and empty keys.
                if (!SplitKey(key, &medium, &id))
                    continue;
                // Set anew for each key, so the last one decides the current title, as in
                // SelectedTitles.
                m.CurrentMedium = medium;
                m.CurrentID = id;
                // Goes by key and not by position, so a selection survives a refill that changed
                // the order of the rows.
                list->selectKey(key);
            }
        },
        true);
}

void ShowPopup(Module& m, form_Main& f, const QString& kind)
{
    ErrorTrap::run(kFile, "ShowPopup", [&] {
        // Kinds other than these four leave the New item as it was.
        if (kind == QLatin1String("All"))
            f.mnu_ListNew->setVisible(false);
        else if (kind == QLatin1String("Tape") || kind == QLatin1String("LD") || kind == QLatin1String("DVD"))
            f.mnu_ListNew->setVisible(true);
        if (m.PopupPending) {
            // The request is used up before the menu opens, so one request opens it once. popup()
            // returns at once and does not wait for a choice.
            m.PopupPending = false;
            f.mnu_List->setDefaultAction(f.mnu_ListEdit);
            f.mnu_List->popup(QCursor::pos());
        }
    });
}

// ------------------------------------------------------------------- menus

void RefreshPopup(Module& m, form_Main& f)
{
    ErrorTrap::run(kFile, "RefreshPopup",
                   [&] { RefreshPickMenus(m.Values, f.mnu_Language, f.mnu_Extra, f.mnu_Genre, f.mnu_Country); });
}

void RefreshSendTosMenu(Module& m, form_Main& f)
{
    ErrorTrap::run(kFile, "RefreshSendTosMenu", [&] {
        bool anyListed = false;
        for (int i = 1; i <= SendToList::Count; ++i) {
            // Slots count from 1, and a menu with fewer items gives null here, which the loop
            // below skips.
            QAction* list = i < int(f.mnu_ListSendTo.size()) ? f.mnu_ListSendTo[size_t(i)] : nullptr;
            QAction* title = i < int(f.mnu_TitleSendTo.size()) ? f.mnu_TitleSendTo[size_t(i)] : nullptr;
            const QString caption = m.SendTos.caption(i);
            // A slot named Home is left out because both menus have a separate item for the home
            // collection.
            const bool listed = !m.SendTos.isUnused(i) && caption != QLatin1String("Home");
            // True when the slot leads to the collection now open; its item stays visible but
            // cannot be chosen.
            const bool open = listed && sameCollection(m.SendTos.database(i), m.CurrentDatabasePath);
            for (QAction* item : {list, title}) {
                if (!item)
                    continue;
                if (listed) {
                    item->setText(caption);
                    item->setEnabled(!open);
                }
                item->setVisible(listed);
            }
            anyListed = anyListed || listed;
        }
        const QString home = m.SendTos.homePath();
        // An empty home path is tested first, because sameCollection would call it equal to an
        // empty current path and disable the item.
        const bool homeOpen = !home.isEmpty() && sameCollection(home, m.CurrentDatabasePath);
        f.mnu_ListSendToHome->setEnabled(!homeOpen);
        f.mnu_TitleSendToHome->setEnabled(!homeOpen);
        // The separators are shown only when at least one slot is listed, whether enabled or not.
        f.mnu_Separator29->setVisible(anyListed);
        f.mnu_Separator30->setVisible(anyListed);
    });
}

} // namespace sc
