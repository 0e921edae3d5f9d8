/*
 * Makes Qt controls that belong to the parent passed in, and turns stored option text into typed
 * values. Both typed readers go through storedText first, so a missing key ends before any
 * parsing.
 */
#include "settings/SettingsUi.h"

#include "core/SettingsStore.h"
#include "store/Module.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <cmath>

namespace settingsui {

QPushButton* button(const QString& caption, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setMinimumSize(px(1100), px(345));
    return b;
}

QLabel* label(const QString& caption, const char* name, QWidget* parent)
{
    auto* l = new QLabel(caption, parent);
    // Plain captions pass null and stay unnamed.
    if (name)
        l->setObjectName(QLatin1String(name));
    return l;
}

QToolBar* toolbar(const char* name, QWidget* parent, Qt::Orientation orientation)
{
    auto* bar = new QToolBar(parent);
    bar->setObjectName(QLatin1String(name));
    bar->setOrientation(orientation);
    bar->setIconSize(QSize(16, 16));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    bar->setFloatable(false);
    bar->setMovable(false);
    return bar;
}

QAction* toolButton(QToolBar* bar, const QString& key, const QIcon& icon, const QString& tip, bool checkable)
{
    QAction* a = bar->addAction(icon, tip);
    a->setObjectName(key);
    a->setToolTip(tip);
    a->setCheckable(checkable);
    // The action and the widget the toolbar makes for it are separate objects. Giving both the key
    // lets a search by object name find either one.
    if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a)))
        b->setObjectName(key);
    return a;
}

std::optional<QString> storedText(const sc::Module& m, const QString& key)
{
    // Asking first keeps a missing key apart from a key stored with empty text, which is returned
    // as a value.
    if (!m.Settings.contains(key))
        return std::nullopt;
    return m.Settings.get(key);
}

std::optional<bool> storedTruth(const sc::Module& m, const QString& key)
{
    const std::optional<QString> text = storedText(m, key);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const bool v = platform::SettingsStore::parseBool(*text, &ok);
    return ok ? std::optional<bool>(v) : std::nullopt;
}

std::optional<long long> storedNumber(const sc::Module& m, const QString& key)
{
    const std::optional<QString> text = storedText(m, key);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const double d = text->trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d) || std::fabs(d) > 1e15)
        return std::nullopt;
    return std::llround(d);
}

} // namespace settingsui
