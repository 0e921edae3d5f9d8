/*
 * Connects the main window's "Search" and "Replace" commands to their dialogs, each opened modally
 * inside an ErrorTrap. The search dialog is reused from one call to the next, while the replace
 * dialog is built anew each time and refused on two pages.
 */
#include "reports/SearchCommands.h"

#include "mainwin/form_Main.h"
#include "core/BusyCursor.h"
#include "core/Dialogs.h"
#include "core/ErrorTrap.h"
#include "reports/Replace.h"
#include "reports/Search.h"
#include "store/Module.h"

#include <memory>

using platform::Dialogs;

namespace sc {

namespace {

void mnu_FeaturesSearch_Click(Module& m, form_Main& main)
{
    platform::ErrorTrap::run("form_Main", "mnu_FeaturesSearch_Click", [&] { SearchDialog(m, main)->exec(); });
}

void mnu_FeaturesReplace_Click(Module& m, form_Main& main)
{
    platform::ErrorTrap::run("form_Main", "mnu_FeaturesReplace_Click", [&] {
        const int page = main.currentPage();
        if (page == form_Main::PageRent || page == form_Main::PageShopping) {
            Dialogs::message(&main,
                             QStringLiteral("The Replace Feature is only available for the All Formats, Tape, DVD, "
                                            "LaserDisc and Search Tabs."),
                             Dialogs::Icon::Information);
            return;
        }
        // Owned here, so the dialog is destroyed when the handler ends, even by an exception.
        std::unique_ptr<form_Replace> dialog;
        {
            // The inner block ends the busy cursor once the dialog is built, before exec() waits
            // for the user.
            platform::BusyCursor busy;
            dialog = std::make_unique<form_Replace>(m, main);
        }
        dialog->exec();
    });
}

} // namespace

// The handlers capture both arguments by reference, so the module and the window must outlive the
// installed commands.
void InstallSearchCommands(Module& m, form_Main& main)
{
    main.setCommand(QStringLiteral("Search"), [&m, &main] { mnu_FeaturesSearch_Click(m, main); });
    main.setCommand(QStringLiteral("Replace"), [&m, &main] { mnu_FeaturesReplace_Click(m, main); });
}

} // namespace sc
