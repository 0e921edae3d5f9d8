#pragma once
#include <QColor>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class QFileDialog;
class QWidget;

namespace platform {

// Every message box and common dialog of the program goes through here.
// Tests script the answers beforehand and read back what was shown; a
// scripted run never opens a real dialog (an unscripted question is answered
// with Cancel, or No where there is no Cancel). The real dialogs come from a
// presenter the widget layer installs; without one, an unscripted question
// gets the same answer as in a script, so a program without windows never
// waits on one.
class Dialogs {
public:
    enum class Icon { None, Information, Warning, Critical, Question };
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
    enum class Answer { Ok, Cancel, Yes, No, Retry, Abort, Ignore };

    struct Shown {
        QString kind;   // "message", "open", "save", "folder", "color", "text"
        QString title;
        QString text;   // message text, or the filter for file dialogs
        Icon icon = Icon::None;
        Buttons buttons = Buttons::Ok;
        QString startFolder;
        QString proposed;   // file name proposed by an open dialog
    };

    // Shows the dialogs for real; the calls mean what Dialogs' own do.
    class Presenter {
    public:
        virtual ~Presenter() = default;
        virtual Answer message(QWidget* owner, const QString& text, Icon icon, Buttons buttons,
                               const QString& title) = 0;
        virtual QStringList openFiles(QWidget* owner, const QStringList& filterPairs, const QString& title,
                                      const QString& startFolder, bool multiSelect, const QString& proposed) = 0;
        virtual QString saveFile(QWidget* owner, const QStringList& filterPairs, const QString& title,
                                 const QString& startFolder) = 0;
        virtual QString folder(QWidget* owner, const QString& title, const QString& startFolder) = 0;
        virtual std::optional<QColor> color(QWidget* owner, const QColor& initial,
                                            std::vector<QColor>* customColors) = 0;
        virtual std::optional<QString> text(QWidget* owner, const QString& title, const QString& label,
                                            bool password, const QString& initial) = 0;
    };
    // Not owned; nullptr takes it away again.
    static void setPresenter(Presenter* presenter);
    static Presenter* presenter();

    static QString appTitle() { return QStringLiteral("Korvel Scenecase"); }

    static Answer message(QWidget* owner, const QString& text, Icon icon = Icon::None,
                          Buttons buttons = Buttons::Ok, const QString& title = appTitle());

    // filter: pairs of description and pattern list ("Scenecase Database", "*.twdb", ...)
    // Returns the chosen full paths; empty when cancelled.
    static QStringList openFiles(QWidget* owner, const QStringList& filterPairs, const QString& title,
                                 const QString& startFolder, bool multiSelect, const QString& proposed = QString());
    static QString saveFile(QWidget* owner, const QStringList& filterPairs, const QString& title,
                            const QString& startFolder);
    // startFolder "": where the last folder dialog was.
    static QString folder(QWidget* owner, const QString& title, const QString& startFolder = QString());
    static std::optional<QColor> color(QWidget* owner, const QColor& initial,
                                       std::vector<QColor>* customColors = nullptr);
    // A one-line text prompt; password hides the typing. nullopt when cancelled.
    static std::optional<QString> text(QWidget* owner, const QString& title, const QString& label,
                                       bool password = false, const QString& initial = QString());

    // Qt's own file dialog with its columns wide enough for what they show
    // (the dates whole); the system's native dialogs lay out themselves.
    // Defined with the widget dialogs (platform/WidgetDialogs.cpp).
    static void fitFileDialogColumns(QFileDialog& dialog);

    // --- test seam ---
    static void beginScript();   // from now on nothing real is shown
    static void endScript();
    static bool scripted();
    static void setNextAnswer(Answer a);
    static void setNextFileNames(const QStringList& paths);   // empty list = cancel
    static void setNextFolder(const QString& folder);         // empty = cancel
    static void setNextColor(std::optional<QColor> c);        // nullopt = cancel
    static void setNextText(std::optional<QString> t);        // nullopt = cancel
    static const std::vector<Shown>& shown();
    static void clearShown();
    static QStringList shownTexts();   // texts of the message boxes only
};

} // namespace platform
