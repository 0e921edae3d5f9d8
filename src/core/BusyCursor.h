#pragma once

namespace platform {

// The hourglass for the lifetime of the object; nests, so an inner
// procedure that restores "the normal pointer" does not end an outer wait.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
    static int depth();
};

} // namespace platform
