#include "testutil.h"

#include "core/Dialogs.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QTest>
#include <QTreeView>

// Qt's own file dialog shows every column whole: the dates are not cut.
TEST_F(TempHome, FileDialogColumnsShowTheirDatesWhole)
{
    for (const char* name : {"a report with a long name.html", "b.html"})
        writeAll(path(QString("files/") + name), "x");
    QFileDialog dialog(nullptr, "Open", path("files"));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.resize(420, 300);
    platform::Dialogs::fitFileDialogColumns(dialog);
    dialog.show();
    auto* view = dialog.findChild<QTreeView*>("treeView");
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([view] { return view->model()->rowCount(view->rootIndex()) == 2; }, 5000));
    QApplication::processEvents();
    for (int row = 0; row < 2; ++row) {
        const QModelIndex date = view->model()->index(row, 3, view->rootIndex());
        const QString text = date.data().toString();
        ASSERT_FALSE(text.isEmpty());
        EXPECT_GE(view->header()->sectionSize(3), view->fontMetrics().horizontalAdvance(text)) << text.toStdString();
    }
    dialog.close();
}
