/*
 * Opens the title editors and the value dialog for the main window. InstallEditorCommands stores
 * closures under command names. The New commands go through newTitle, which sets DialogMode
 * itself, while the Show commands rely on a DialogMode and CurrentID set beforehand. Both ways end
 * in ShowTitleEditor, which builds the window for the medium letter and runs it modally.
 */
#include "editors/Editors.h"

#include "editors/form_FormatDVD.h"
#include "editors/form_FormatLD.h"
#include "editors/form_FormatTape.h"
#include "editors/form_Value.h"
#include "mainwin/ListView.h"
#include "mainwin/Lists.h"
#include "mainwin/form_Main.h"
#include "core/Dialogs.h"
#include "core/ErrorTrap.h"
#include "core/dao.h"
#include "store/Module.h"
#include "store/OpenDatabase.h"

#include <QTabWidget>

using platform::Dialogs;
using platform::ErrorTrap;

namespace sc {

namespace {

void newTitle(Module& m, form_Main& f, QChar letter)
{
    ErrorTrap::run("form_Main", "mnu_TitleNew_Click", [&] {
        // The check comes before DialogMode is touched, so a refused command leaves the Module as
        // it was.
        if (IsReferenceCollection(m)) {
            Dialogs::message(&f, QStringLiteral("This is one of our DVD Databases and may not be edit."),
                             Dialogs::Icon::Warning, Dialogs::Buttons::Ok);
            return;
        }
        // Must be set before the editor is shown, because loading and storing both read
        // DialogMode.
        m.DialogMode = QStringLiteral("New");
        ShowTitleEditor(m, f, letter);
    });
}

// Edit runs what a double-click on the page's list does.
void editTitle(form_Main& f)
{
    switch (f.currentPage()) {
    case form_Main::PageAll:
    case form_Main::PageTape:
    case form_Main::PageDVD:
    case form_Main::PageLD:
    case form_Main::PageSearch:
        f.lst_DblClick(f.pageList(f.currentPage()));
        break;
    case form_Main::PageRent:
        if (!f.tab_Rent)
            break;
        if (f.tab_Rent->currentIndex() == form_Main::RentTitles)
            f.lst_DblClick(f.lst_Rent);
        else if (f.tab_Rent->currentIndex() == form_Main::RentCustomers)
            f.lst_Customers_DblClick();
        break;
    default:
        break;
    }
}

} // namespace

std::unique_ptr<TitleEditor> CreateTitleEditor(Module& m, QChar letter, QWidget* parent)
{
    switch (letter.unicode()) {
    case 'T':
        return std::make_unique<form_FormatTape>(m, parent);
    case 'L':
        return std::make_unique<form_FormatLD>(m, parent);
    case 'D':
        return std::make_unique<form_FormatDVD>(m, parent);
    // An unknown letter gives null, and ShowTitleEditor then shows nothing.
    default:
        return nullptr;
    }
}

void ShowTitleEditor(Module& m, form_Main& f, QChar letter)
{
    // The pointer destroys the editor on return although &f is its Qt parent; a destroyed child
    // leaves its parent's list, so it is not deleted twice.
    std::unique_ptr<TitleEditor> editor = CreateTitleEditor(m, letter, &f);
    if (editor)
        editor->exec();
}

void InstallEditorCommands(Module& m, form_Main& f)
{
    // The closures hold m and f by reference, so both must outlive the registered commands.
    f.setCommand(QStringLiteral("NewTape"), [&m, &f] { newTitle(m, f, QLatin1Char('T')); });
    f.setCommand(QStringLiteral("NewDVD"), [&m, &f] { newTitle(m, f, QLatin1Char('D')); });
    f.setCommand(QStringLiteral("NewLD"), [&m, &f] { newTitle(m, f, QLatin1Char('L')); });
    f.setCommand(QStringLiteral("Edit"), [&f] { editTitle(f); });
    // The lists open an editor for the DialogMode and CurrentID they set.
    f.setCommand(QStringLiteral("ShowTapeEditor"), [&m, &f] { ShowTitleEditor(m, f, QLatin1Char('T')); });
    f.setCommand(QStringLiteral("ShowDVDEditor"), [&m, &f] { ShowTitleEditor(m, f, QLatin1Char('D')); });
    f.setCommand(QStringLiteral("ShowLDEditor"), [&m, &f] { ShowTitleEditor(m, f, QLatin1Char('L')); });
    f.setCommand(QStringLiteral("CalculateValue"), [&m, &f] {
        form_Value dialog(m, &f);
        dialog.exec();
    });
}

} // namespace sc
