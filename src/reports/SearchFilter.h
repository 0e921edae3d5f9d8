#pragma once
// What the search dialog knows without a window: its properties, which media
// have which of them, the criterion checks and the filter expression.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace sc {

struct ValuesRecord;

namespace search {

// The rows every search offers, in their first order.
const QStringList& BaseProperties();
// The rows of single media, appended in this order when missing.
const QStringList& MediumProperties();
// The properties the medium of a media-button key ("Tape", "DVD", "LD")
// does not have; empty for another key.
const QStringList& PropertiesLacking(const QString& mediumKey);

bool IsYesNoProperty(const QString& property);
// The choices cmb_Criteria offers for a property (empty: free text).
QStringList CriterionChoices(const QString& property, const ValuesRecord& values);

// Why a criterion cannot be stored for a property, as the message shown;
// empty when it can.
QString CriterionProblem(const QString& property, const QString& criterion);

// Messages of the checks.
QString UnsuitableCriteriaText();
QString AsteriskText();
QString BadPatternText();

// The filter expression of the rows (property, criterion) in list order;
// rows without a criterion are left out. Each property's terms stand in
// parentheses of their own, so an " OR " inside one criterion never reaches
// past its property. Ends with a blank; empty when no row has a criterion.
QString BuildFilter(const QList<QPair<QString, QString>>& rows, bool wholeWord);

// The term of one criterion, without the parentheses.
QString CriterionTerm(const QString& property, const QString& criterion, bool wholeWord);

} // namespace search
} // namespace sc
