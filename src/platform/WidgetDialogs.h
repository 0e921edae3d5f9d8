#pragma once
#include "core/Dialogs.h"

namespace platform {

// The dialogs shown for real: Qt's message box and common dialogs. The
// guarded application installs them; a program with its own QApplication
// calls installWidgetDialogs() before its first question.
class WidgetDialogs : public Dialogs::Presenter {
public:
    Dialogs::Answer message(QWidget* owner, const QString& text, Dialogs::Icon icon, Dialogs::Buttons buttons,
                            const QString& title) override;
    QStringList openFiles(QWidget* owner, const QStringList& filterPairs, const QString& title,
                          const QString& startFolder, bool multiSelect, const QString& proposed) override;
    QString saveFile(QWidget* owner, const QStringList& filterPairs, const QString& title,
                     const QString& startFolder) override;
    QString folder(QWidget* owner, const QString& title, const QString& startFolder) override;
    std::optional<QColor> color(QWidget* owner, const QColor& initial, std::vector<QColor>* customColors) override;
    std::optional<QString> text(QWidget* owner, const QString& title, const QString& label, bool password,
                                const QString& initial) override;
};

void installWidgetDialogs();

} // namespace platform
