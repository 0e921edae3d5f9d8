#include "testutil.h"

#include "mainwin/ListView.h"

#include <QColor>

namespace {

// Appends a row given as UTF-8, as the title list fills do.
void appendUtf8(ListView& v, const QString& key, const QList<QByteArray>& texts, int icon = 0,
                const QColor& color = QColor(), bool bold = false)
{
    std::vector<QByteArrayView> views;
    for (const QByteArray& t : texts)
        views.emplace_back(t);
    v.appendRowUtf8(key, views.data(), int(views.size()), icon, color, bold);
}

} // namespace

class ListBulkFillTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        view = std::make_unique<ListView>();
        view->addColumn("Title", 1800);
        view->addColumn("Genre", 1200);
    }
    std::unique_ptr<ListView> view;
};

TEST_F(ListBulkFillTest, Utf8RowsReadLikeOrdinaryRows)
{
    const QByteArray longText(20000, 'x');
    const struct {
        QByteArray utf8;
        QString expected;
    } cases[] = {
        {"Heat", "Heat"},
        {"", ""},
        {"été meurtrier", QString::fromUtf8("été meurtrier")},
        {"\xEF\xBB\xBF" "Bom", QString::fromUtf8("\xEF\xBB\xBF" "Bom")},
        {"\xF0\x9F\x8E\xAC clap", QString::fromUtf8("\xF0\x9F\x8E\xAC clap")},
        {"bad \xFF byte", QString::fromUtf8("bad \xFF byte")},
        {longText, QString::fromLatin1(longText)},
    };
    view->beginFill();
    int i = 0;
    for (const auto& c : cases) {
        ++i;
        appendUtf8(*view, QStringLiteral("D%1").arg(i), {c.utf8, "Drama"}, 3, QColor(Qt::red), i == 2);
    }
    view->endFill();

    ASSERT_EQ(view->count(), qsizetype(std::size(cases)));
    for (qsizetype r = 0; r < view->count(); ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(view->text(r, 0), cases[r].expected);
        EXPECT_EQ(view->text(r, 1), "Drama");
        EXPECT_EQ(view->key(r), QStringLiteral("D%1").arg(r + 1));
        EXPECT_EQ(view->row(QStringLiteral("D%1").arg(r + 1)), r);
        EXPECT_EQ(view->rowIcon(r), 3);
        EXPECT_EQ(view->rowColor(r), QColor(Qt::red));
        EXPECT_EQ(view->rowBold(r), r == 1);
    }
    // A key already listed replaces its row, as addRow does.
    appendUtf8(*view, "D1", {"Heat II", "Crime"});
    EXPECT_EQ(view->count(), qsizetype(std::size(cases)));
    EXPECT_EQ(view->text(0, 0), "Heat II");
    EXPECT_EQ(view->findText("MEURTRIER", 0, false), 2);
}

TEST_F(ListBulkFillTest, TextsTakenOutOutliveTheRows)
{
    // Fill, take texts out by every way the list hands them, then empty and
    // refill the list: what was taken must still read the same.
    view->beginFill();
    for (int i = 0; i < 3000; ++i)
        appendUtf8(*view, QStringLiteral("T%1").arg(i), {QByteArray("Title ") + QByteArray::number(i), "Genre"});
    view->endFill();
    const QString text = view->text(2999, 0);
    const QString key = view->key(2999);
    const ListRow row = view->rowData(2999);
    const QVariant shown = view->model()->data(view->model()->index(2999, 0), Qt::DisplayRole);
    const QVariant keyRole = view->model()->data(view->model()->index(2999, 0), ListModel::KeyRole);
    view->setCurrentRow(2999);
    const QStringList selected = view->selectedKeys();

    view->clear();
    view->beginFill();
    for (int i = 0; i < 3000; ++i)
        appendUtf8(*view, QStringLiteral("Z%1").arg(i), {"ZZZZZZZZZZZZZZZZZZZZ", "zzzzzzzz"});
    view->endFill();

    EXPECT_EQ(text, "Title 2999");
    EXPECT_EQ(key, "T2999");
    EXPECT_EQ(row.key, "T2999");
    EXPECT_EQ(row.texts, (QStringList{"Title 2999", "Genre"}));
    EXPECT_EQ(shown.toString(), "Title 2999");
    EXPECT_EQ(keyRole.toString(), "T2999");
    EXPECT_EQ(selected, QStringList{"T2999"});
}

TEST_F(ListBulkFillTest, EditedAndSortedBulkRowsKeepTheirTexts)
{
    view->beginFill();
    appendUtf8(*view, "D1", {"charlie", "c"});
    appendUtf8(*view, "D2", {"Alpha", "a"});
    appendUtf8(*view, "D3", {"bravo", "b"});
    view->endFill();
    view->setText(1, 1, "changed");
    ASSERT_TRUE(view->setKey(2, "D9"));
    view->sortBy(0, Qt::AscendingOrder);
    EXPECT_EQ(view->text(0, 0), "Alpha");
    EXPECT_EQ(view->text(0, 1), "changed");
    EXPECT_EQ(view->key(1), "D9");
    EXPECT_EQ(view->text(2, 0), "charlie");
    view->removeKey("D2");
    EXPECT_EQ(view->row("D9"), 0);
    EXPECT_EQ(view->row("D1"), 1);
}
