#pragma once
// Titles written into a collection before a test looks at it: a row of the
// medium's title table with its ID and Title and any other fields by name;
// the fields not named keep what the table gives a new row.

#include <QList>
#include <QMap>
#include <QString>

namespace dao {
class Database;
class Recordset;
} // namespace dao

namespace seed {

// The title table of a medium by its letter: T Tape, L LD, any other DVD.
QString titleTable(QChar medium);
QString titleTable(const QString& medium);   // by its first letter

// One title through an open recordset of a title table.
void addTitle(dao::Recordset& rs, qint64 id, const QString& title, const QMap<QString, QString>& fields = {});

// A title of a medium, as {letter, ID, title, {field: value}}.
struct Title {
    QString medium;
    qint64 id;
    QString title;
    QMap<QString, QString> fields = {};
};
// Titles into the title tables of an open collection, in list order.
void addTitles(dao::Database& db, const QList<Title>& titles);

} // namespace seed
