#pragma once
// Small pieces the settings dialog's pages share: sizes in twips, named
// controls, toolbar buttons and the readers of stored options.

#include <QIcon>
#include <QString>
#include <optional>

class QAction;
class QLabel;
class QPushButton;
class QToolBar;
class QWidget;

namespace sc {
struct Module;
}

namespace settingsui {

// Twips to pixels (15 twips = 1 pixel).
constexpr int px(int twips) { return (twips + 7) / 15; }

QPushButton* button(const QString& caption, const char* name, QWidget* parent);
QLabel* label(const QString& caption, const char* name, QWidget* parent);
// A named toolbar with small icons and no text under them.
QToolBar* toolbar(const char* name, QWidget* parent, Qt::Orientation orientation = Qt::Horizontal);
// A toolbar button keyed by its object name.
QAction* toolButton(QToolBar* bar, const QString& key, const QIcon& icon, const QString& tip,
                    bool checkable = false);

// Stored options as the dialog reads them; nullopt when the key is missing
// or its text cannot be read, so the control keeps its designed state.
std::optional<bool> storedTruth(const sc::Module& m, const QString& key);
std::optional<long long> storedNumber(const sc::Module& m, const QString& key);
std::optional<QString> storedText(const sc::Module& m, const QString& key);

} // namespace settingsui
