#pragma once
// The floor of a printed list of all formats: the rows read raw through the
// SQLite C API (the layout's detail fields and the medium, sorted by medium,
// then title, as the layout groups and sorts), held as texts and drawn as
// plain cells at the layout's detail columns with one QPainter, a page full
// of rows at a time at the document's row pitch. No header, group lines,
// totals, eliding or clipping: what any print of these cells takes at least.
#include "bench_util.h"
#include "reports/PrintLayout.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <vector>

namespace bench {

struct FloorPrint {
    std::vector<QString> cells;   // row by row, columns.size() texts each
    std::vector<double> x, width;   // twips, from the left margin
    std::vector<Qt::Alignment> align;
    int columns = 0;
    qsizetype rows() const { return columns ? qsizetype(cells.size()) / columns : 0; }
};

// Reads the rows raw; the layout gives the columns and their widths.
inline FloorPrint floorRead(const QString& path, const sc::print::PrintLayout& layout)
{
    FloorPrint out;
    QStringList fields;
    double x = 0;
    for (const QString& id : layout.detail) {
        const sc::print::LayoutField* f = layout.field(id);
        fields << id;
        const double w = (f && f->width > 0 ? f->width : 1) * 1440;
        out.x.push_back(x);
        out.width.push_back(w);
        out.align.push_back(f && f->align == int(sc::print::Align::Right) ? Qt::AlignRight : Qt::AlignLeft);
        x += w;
    }
    out.columns = int(fields.size());
    QStringList parts;
    for (const auto& [letter, medium] :
         {std::pair{QChar('D'), "DVD"}, std::pair{QChar('L'), "LaserDisc"}, std::pair{QChar('T'), "Tape"}}) {
        QStringList have;
        for (const auto& f : tableOf(letter).fields)
            have << f.name;
        QStringList cols;
        for (const QString& f : std::as_const(fields))
            cols << (f == QLatin1String("Media") ? QStringLiteral("'%1'").arg(QLatin1String(medium))
                     : have.contains(f, Qt::CaseInsensitive) ? quoted(f)
                                                             : QStringLiteral("NULL"));
        parts << QStringLiteral("SELECT %1, '%2' AS m FROM %3").arg(cols.join(", "), QLatin1String(medium),
                                                                    tableName(letter));
    }
    const QString sql = parts.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY m, 1");
    RawDb db(path);
    sqlite3_stmt* s = nullptr;
    const QByteArray u = sql.toUtf8();
    if (sqlite3_prepare_v2(db.get(), u.constData(), int(u.size()), &s, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "floor: %s: %s\n", u.constData(), sqlite3_errmsg(db.get()));
        std::exit(1);
    }
    while (sqlite3_step(s) == SQLITE_ROW)
        for (int i = 0; i < out.columns; ++i)
            out.cells.push_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)),
                                                  sqlite3_column_bytes(s, i)));
    sqlite3_finalize(s);
    return out;
}

// Draws the rows on pages of paper (twips) with the layout's margins and its
// detail font; the painter's unit is the twip. Calls newPage between pages
// and stops after maxPages pages; returns the pages drawn.
template <typename NewPage>
int floorPaint(QPainter& p, const FloorPrint& rows, const sc::print::PrintLayout& layout, QSizeF paper,
               NewPage newPage, int maxPages = 1 << 30)
{
    const sc::print::TextStyle& st = layout.styles[sc::print::StyleDetailBody];
    QFont f(st.fontName);
    f.setPixelSize(int(std::lround((st.fontSize > 0 ? st.fontSize : 10) * 20)));
    f.setHintingPreference(QFont::PreferNoHinting);
    p.setFont(f);
    const QFontMetricsF fm(f);
    // The document's row pitch: the text, its spaces and a pad above and below.
    const double line = fm.height() + st.before + st.after + 40;
    const double ascent = fm.ascent();
    const double top = layout.top, bottom = paper.height() - layout.bottom, left = layout.left;
    int pages = 1;
    double y = top;
    for (qsizetype r = 0; r < rows.rows(); ++r) {
        if (y + line > bottom) {
            if (pages == maxPages)
                return pages;
            newPage();
            ++pages;
            y = top;
        }
        for (int c = 0; c < rows.columns; ++c) {
            const QString& text = rows.cells[size_t(r * rows.columns + c)];
            double x = left + rows.x[size_t(c)];
            if (rows.align[size_t(c)] & Qt::AlignRight)
                x += rows.width[size_t(c)] - fm.horizontalAdvance(text);
            p.drawText(QPointF(x, y + st.before + 20 + ascent), text);
        }
        y += line;
    }
    return pages;
}

} // namespace bench
