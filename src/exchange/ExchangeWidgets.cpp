/*
 * Small factories for the widgets and layouts of fixed-size dialogs. Widgets are created under the
 * given parent, which owns them, and carry object names by which they can be found; the row
 * functions return layouts without a parent, which the caller must add to another layout. fixSize
 * comes last, as it measures the finished layout.
 */
#include "exchange/ExchangeWidgets.h"

#include <QAction>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolBar>

namespace sc::exchange::widgets {

namespace {
constexpr int kTwipsPerPixel = 15;
}

Qt::WindowFlags fixedDialogFlags()
{
    return Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
           Qt::CustomizeWindowHint;
}

QToolBar* toolBar(QWidget* parent, const char* name, Qt::Orientation o)
{
    auto* bar = new QToolBar(parent);
    bar->setObjectName(QLatin1String(name));
    bar->setOrientation(o);
    bar->setIconSize(QSize(16, 16));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return bar;
}

QAction* addButton(QToolBar* bar, const QString& key, const QString& tip, const QIcon& icon)
{
    QAction* a = bar->addAction(icon, tip);
    a->setObjectName(key);
    a->setToolTip(tip);
    // QToolBar creates the button as soon as the action is added, and gives it no focus policy for
    // the keyboard, so Tab has to be allowed here.
    QWidget* button = bar->widgetForAction(a);
    button->setObjectName(QStringLiteral("tlb_") + key);
    button->setFocusPolicy(Qt::TabFocus);
    return a;
}

QLabel* picture(QWidget* parent, const QString& name, const QPixmap& p)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setPixmap(p);
    // A high-DPI pixmap has more device pixels than layout units; the label needs the latter.
    l->setFixedSize(p.deviceIndependentSize().toSize());
    return l;
}

QPushButton* pushButton(QWidget* parent, const QString& text, const char* name)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // Push buttons in a QDialog are auto-default unless told otherwise.
    b->setAutoDefault(false);
    return b;
}

QProgressBar* progressBar(QWidget* parent, const char* name)
{
    auto* p = new QProgressBar(parent);
    p->setObjectName(QLatin1String(name));
    p->setTextVisible(false);
    QSizePolicy keep = p->sizePolicy();
    // Without this the row would shift whenever the bar is shown or hidden.
    keep.setRetainSizeWhenHidden(true);
    p->setSizePolicy(keep);
    p->hide();
    return p;
}

QHBoxLayout* headerRow(QLabel* picture, QLabel* text)
{
    text->setWordWrap(true);
    auto* row = new QHBoxLayout;
    row->addWidget(picture, 0, Qt::AlignTop);
    row->addWidget(text, 1);
    return row;
}

QHBoxLayout* buttonRow(QProgressBar* progress, QPushButton* ok, QPushButton* cancel)
{
    auto* row = new QHBoxLayout;
    row->addWidget(progress, 1);
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

void fixSize(QDialog* dialog, QBoxLayout* layout, int twipsWidth, int twipsHeight)
{
    // Takes the larger value for width and height separately: 6000 twips are 400 pixels, but a
    // hint of 430 wins.
    dialog->setFixedSize(
        layout->sizeHint().expandedTo(QSize(twipsWidth / kTwipsPerPixel, twipsHeight / kTwipsPerPixel)));
}

} // namespace sc::exchange::widgets
