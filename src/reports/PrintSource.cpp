/*
 * Gathers the DVD, LaserDisc and tape tables into one temporary table on a connection, so that a
 * print can read them as a single list. The caller's field names are first narrowed to schema
 * columns, and these decide what is copied.
 */
#include "reports/PrintSource.h"

#include "core/DaoCriteria.h"
#include "core/dao.h"
#include "store/Schema.h"

namespace sc::print {

std::shared_ptr<dao::Database> OpenPrintingConnection(const QString& collectionPath, const QString& connect)
{
    auto db = dao::Database::open(collectionPath, connect, true);
    // Printing copies what it reads into its own table and rows; mapped
    // pages of the file would stay resident beside them until the window
    // closes.
    db->readWithoutMapping();
    return db;
}

// Walks the schema rather than the request, so the result has schema order and spelling, and
// unknown or repeated names drop out. Media is kept even when not requested.
QStringList StagedFields(const QStringList& fields)
{
    QStringList out;
    for (const schema::Field& f : schema::allTable().fields)
        if (f.name == QLatin1String("Media") || fields.contains(f.name, Qt::CaseInsensitive))
            out << f.name;
    return out;
}

void StageAllTitles(dao::Database& printing, const QStringList& fields)
{
    const schema::Table& all = schema::allTable();
    QStringList columns;
    for (const schema::Field& f : all.fields)
        columns << dao::quoteIdentifier(f.name);
    // Every schema column is created, but those not staged stay NULL. The drop lets a connection
    // be staged again. For columns A and B the join gives "A TEXT, B", and the template adds the
    // last TEXT.
    QString sql = QStringLiteral("DROP TABLE IF EXISTS temp.%1;\nCREATE TEMP TABLE %1 (%2 TEXT);\n")
                      .arg(dao::quoteIdentifier(all.name), columns.join(QStringLiteral(" TEXT, ")));
    const QStringList copied = StagedFields(fields);
    QStringList targets;
    for (const QString& f : copied)
        targets << dao::quoteIdentifier(f);
    const std::pair<const schema::Table*, const char*> media[] = {
        {&schema::dvdTable(), "DVD"}, {&schema::ldTable(), "LaserDisc"}, {&schema::tapeTable(), "Tape"}};
    for (const auto& [table, medium] : media) {
        // Must run parallel to targets, since INSERT pairs them by position.
        QStringList values;
        for (const QString& f : copied)
            values << (f == QLatin1String("Media") ? QStringLiteral("'%1'").arg(QLatin1String(medium))
                                                   : dao::quoteIdentifier(f));
        sql += QStringLiteral("INSERT INTO temp.%1 (%2) SELECT %3 FROM main.%4 ORDER BY %5;\n")
                   .arg(dao::quoteIdentifier(all.name), targets.join(QStringLiteral(", ")),
                       values.join(QStringLiteral(", ")), dao::quoteIdentifier(table->name),
                       dao::quoteIdentifier(table->fields.front().name));
    }
    printing.executeTemporary(sql);
}

}   // namespace sc::print
