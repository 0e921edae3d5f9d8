/*
 * Seeds rows through the dao layer: addTitles picks the table from each title's medium letter and
 * hands an open recordset to addTitle.
 */
#include "seed_titles.h"

#include "core/dao.h"

namespace seed {

QString titleTable(QChar medium)
{
    return medium == u'T' ? QStringLiteral("Tape") : medium == u'L' ? QStringLiteral("LD") : QStringLiteral("DVD");
}

// An empty string becomes a null QChar, which matches neither letter and so gives DVD.
QString titleTable(const QString& medium) { return titleTable(medium.isEmpty() ? QChar() : medium.front()); }

void addTitle(dao::Recordset& rs, qint64 id, const QString& title, const QMap<QString, QString>& fields)
{
    rs.addNew();
    rs.setField(QStringLiteral("ID"), id);
    rs.setField(QStringLiteral("Title"), title);
    // Set after ID and Title, so an entry of either name here overrides the argument.
    for (auto it = fields.begin(); it != fields.end(); ++it)
        rs.setField(it.key(), it.value());
    rs.update();
}

void addTitles(dao::Database& db, const QList<Title>& titles)
{
    for (const Title& t : titles)
        addTitle(*db.openRecordset(titleTable(t.medium)), t.id, t.title, t.fields);
}

} // namespace seed
