#pragma once
// The parts the export and import dialogs build alike.

#include <QString>
#include <Qt>

class QAction;
class QBoxLayout;
class QDialog;
class QHBoxLayout;
class QIcon;
class QLabel;
class QPixmap;
class QProgressBar;
class QPushButton;
class QToolBar;
class QWidget;

namespace sc::exchange::widgets {

// Window flags of a fixed-size dialog with a close box and nothing else.
Qt::WindowFlags fixedDialogFlags();
// A toolbar of small picture buttons.
QToolBar* toolBar(QWidget* parent, const char* name, Qt::Orientation o = Qt::Horizontal);
// A button keyed and named by key ("tlb_" + key for the button itself),
// reachable with Tab and pressed with Space.
QAction* addButton(QToolBar* bar, const QString& key, const QString& tip, const QIcon& icon);
QLabel* picture(QWidget* parent, const QString& name, const QPixmap& p);
// A push button that never becomes the default by taking the focus.
QPushButton* pushButton(QWidget* parent, const QString& text, const char* name);
// A progress bar that is hidden but keeps its room.
QProgressBar* progressBar(QWidget* parent, const char* name);
// The header picture with its text, and the row of progress bar, OK and Cancel.
QHBoxLayout* headerRow(QLabel* picture, QLabel* text);
QHBoxLayout* buttonRow(QProgressBar* progress, QPushButton* ok, QPushButton* cancel);
// The designed size in twips, or more where the fonts need it.
void fixSize(QDialog* dialog, QBoxLayout* layout, int twipsWidth, int twipsHeight);

} // namespace sc::exchange::widgets
