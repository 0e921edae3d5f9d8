#pragma once
// The print launcher: prints the titles of the main window's current page
// as a list. It is never shown; its load chooses the rows by the page
// (every title staged for All Formats, one medium's table otherwise), hands
// them with the page's layout file to the print window, and the launcher
// ends when that window is closed. The main window's "Print" command
// (InstallPrintCommands) loads it; while one is loaded another Print does
// nothing.

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <memory>

class PrintPreview;
class form_Main;

namespace dao {
class Database;
class Recordset;
}   // namespace dao
namespace sc {
struct Module;
}

class form_Print : public QWidget {
    Q_OBJECT
public:
    form_Print(sc::Module& m, form_Main& main);
    ~form_Print() override;

    // The load. Leaves the launcher loaded while the print window is open;
    // returns false when nothing is printed (the page has no list, or an
    // error ended the load), and the caller then unloads it.
    bool Form_Load();

    PrintPreview* preview() const;
    // The rows handed over.
    dao::Recordset* recordset() const { return rs_.get(); }
    // The layout file of a page of the main window; empty for pages without one.
    static QString LayoutFile(int page);

signals:
    // The print window was closed and the launcher unloaded.
    void unloaded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Unload();
    QString layoutPath(const QString& file) const;
    // Stages every title with these fields of "All" and opens the rows.
    void stageFor(const QStringList& fields);

    sc::Module& m_;
    form_Main& main_;
    // The print's own connection for All Formats: the staged rows live in
    // it and go with it.
    std::shared_ptr<dao::Database> printing_;
    std::unique_ptr<dao::Recordset> rs_;
    QStringList staged_;   // the fields of "All" that were copied
    QPointer<PrintPreview> preview_;
};

// Registers the main window's "Print" command (Database > Print..., Ctrl+P,
// the toolbar button Print).
void InstallPrintCommands(sc::Module& m, form_Main& main);
