#pragma once
#include <QApplication>
#include <QStringList>

namespace platform {

// The application object of the program and of its tests. Every event passes
// through notify(); an exception a handler let escape is caught there, logged
// to "Error.log" and shown, and the event loop goes on, so the windows and the
// edits in them survive. Handlers still catch their own failures: once an
// exception has left a handler, Qt's own part of that event is cut short.
// It also installs the widget dialogs, so the dialog seam's questions are
// shown in real windows.
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Where an event went: its window and the control ("form_Main.lst_All"),
    // the class name standing in for a control without a name.
    static QString placeOf(const QObject* receiver);

    // The errors the guard caught since the last call ("place: text"); tests
    // check that no handler let one escape.
    static QStringList takeCaught();
};

} // namespace platform
