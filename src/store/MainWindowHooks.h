#pragma once
#include <QString>
#include <array>
#include <optional>

namespace sc {

// What the lower subsystems call in the main window. The main window
// implements it and registers it in Module::Main; with none registered the
// calls do nothing (tests of the store, the title viewer). Add a virtual
// here, with an empty default body, when a lower subsystem needs a new call.
class MainWindowHooks {
public:
    virtual ~MainWindowHooks() = default;
    // The main window's caption after a collection was opened.
    virtual void setCaption(const QString& caption) { (void)caption; }
    // Prepares the shared progress bar for the list refresh that follows an
    // opening (maximum = number of titles).
    virtual void prepareProgress(long long maximum) { (void)maximum; }
    // Whether the window is on the screen; its load at start-up runs before
    // it is, when no progress can be seen.
    virtual bool isShown() const { return true; }
    // Advances the shared progress bar by one (a conversion copying titles).
    virtual void advanceProgress() {}
    // Hides the shared progress bar again.
    virtual void hideProgress() {}
    // The Open button's recent-files menu changed.
    virtual void recentFilesChanged() {}
    // The person chose to end the program (Cancel in the start-up open
    // dialog, Escape at a password prompt): close through the normal shutdown.
    virtual void quit() {}
    // A title of the open collection was stored or deleted: its rows follow
    // (medium letter "T", "L" or "D" and the title's ID).
    virtual void addTitle(const QString& letter, long long id) { (void)letter, (void)id; }
    virtual void removeTitle(const QString& letter, long long id) { (void)letter, (void)id; }
    // Widths in twips of the rented-titles list's three columns (Title,
    // Customer, Rented); nullopt when there is no such list.
    virtual std::optional<std::array<double, 3>> rentColumnWidths() const { return std::nullopt; }
    virtual void setRentColumnWidths(const std::array<int, 3>& twips) { (void)twips; }
};

} // namespace sc
