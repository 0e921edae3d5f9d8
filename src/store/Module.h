#pragma once
#include "store/OpenDatabase.h"
#include "store/PrefRecords.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace dao {
class Database;
class Recordset;
}
namespace platform {
class SettingsStore;
}
class QWidget;

namespace sc {

class MainWindowHooks;

// The program-wide values of a run, created by main() and handed to every
// window; tests make their own. Every value starts empty.
struct Module {
private:
    // Declared first: Settings refers to it.
    std::unique_ptr<platform::SettingsStore> ownedSettings_;

public:
    Module();
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    // Program and files.
    QString AppDir;                 // program folder, with a trailing "/"
    QString CurrentDatabasePath;    // the open collection, or the one about to be opened
    platform::SettingsStore& Settings;

    // The open collection; replaced only by OpenDatabase.
    std::shared_ptr<dao::Database> CollectionDatabase;
    std::shared_ptr<dao::Recordset> TapeRecordset, LDRecordset, DVDRecordset, DataRecordset;
    std::shared_ptr<dao::Recordset> TargetRecordset;

    // The customers database.
    std::shared_ptr<dao::Database> CustomersDatabase;
    std::shared_ptr<dao::Recordset> CustomersRecordset, HistoryRecordset;

    // The current title, the selection and the dialog mode.
    QString CurrentMedium;          // "T", "L" or "D"
    long long CurrentID = 0;
    std::vector<QString> SelectedKeys;   // index 0 unused; "0" = row not selected
    long long CurrentCustomerID = 0;
    QString DialogMode;             // "New", "Edit", "Rent", "Return" or empty
    long long NewID = 0;

    // Switches.
    bool ListsNeedRefresh = false;
    bool UseStatusAll = false, UseStatusTape = false, UseStatusDVD = false, UseStatusLD = false,
         UseStatusRent = false, UseStatusSearch = false, UseStatusCart = false;

    // Editor and pop-up values.
    std::array<int, 4> Ratings{};   // half stars: Movie, Video, Audio, Extras
    struct PickTarget {
        int editor = 0;             // 1 Tape, 2 LaserDisc, 3 DVD
        int languageField = 0;      // -1 Language, 0 Subtitles
    } PickListTarget;
    QString LookupSource;           // "IMDb", "IE" or "DVDE"
    bool PopupPending = false;

    // Preference records.
    ColumnsRecord Columns;
    ValuesRecord Values;
    StandardsRecord Standards;
    SendToList SendTos;

    // Records the common dialogs keep for the run: the file the last open or
    // save dialog returned (the next open dialog proposes it), the last
    // chosen colour and the custom colours (empty until the first colour dialog).
    QString LastDialogFile;
    QColor LastColor = QColor(0, 0, 0);
    std::vector<QColor> CustomColors;

    // The Open button's recent-files menu, kept by FileHistory and
    // OpenDatabase; the main window binds it.
    RecentFilesMenu RecentFiles;

    // Upward calls into the main window, registered by it.
    MainWindowHooks* Main = nullptr;
    // Run by the main window's constructor with itself, before its load:
    // the upper subsystems register their commands there (form_Main::setCommand).
    std::vector<std::function<void(QWidget* mainWindow)>> MainWindowExtensions;
    // Dialogs of upper subsystems that a title editor opens over itself
    // (the online look-up, the bar-code look-up); unset = not available.
    std::function<void(QWidget* editor)> OpenLookup;
    std::function<void(QWidget* editor)> OpenUPCSearch;
    // Adds the title of a single-title file to the open collection (false:
    // no title file); set by the title-file commands, used by drops.
    std::function<bool(const QString& path)> ImportTitleFile;
    // Asked by a double-click on a title row of the main window: true when
    // the download dialog shows its filled cover-shot list and so takes the
    // double-click (pairing a DVD; a row of another medium does nothing).
    std::function<bool(const QString& medium, long long id, const QString& rowText)> CovershotDoubleClick;
    QWidget* MainWindow = nullptr;
};

} // namespace sc
