#pragma once
// The column replacement without a window: which columns and media a page
// offers, which values a find text selects and what they become.

#include <QString>
#include <QStringList>

namespace dao {
class Recordset;
}

namespace sc::replace {

// The fixed column list of a main-window page (unsorted): the common list on
// All Formats and Search Results, the medium's list on its page; empty on
// Rented Titles and Shopping.
QStringList FixedColumns(int page);
// The medium letters whose tables a page edits, in the order Tape, DVD,
// LaserDisc ("TDL", "T", "D", "L"; empty on the other pages).
QString PageMedia(int page);

struct Request {
    QString column;
    QString find;
    QString replacement;
    bool wholeWord = false;
    bool matchCase = false;
};

// Whether a stored (non-NULL) value is selected: it holds the find text as
// literal text, letter case ignored, or with wholeWord equals it. Pattern
// characters in the find text stand for themselves.
bool Matches(const QString& value, const Request& r);
// The selected value after the replacement (empty when find and replacement
// are both empty).
QString NewValue(const QString& value, const Request& r);

// Replaces the values of every title of rs that Matches selects; NULL values
// are never selected. The column is looked up among the table's own fields; a
// table without it is left alone. Returns the titles whose value changed.
// The caller holds the transaction.
long long ReplaceInTable(dao::Recordset& rs, const Request& r);

// Texts of the refusals and the question.
QString TitleEraseText();
QString DeleteAllQuestionText();
QString NoFindText();

} // namespace sc::replace
