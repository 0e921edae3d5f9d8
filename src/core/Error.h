#pragma once
#include <QString>
#include <stdexcept>

namespace platform {

// A run-time error of the program, with the text a person is shown. Code
// below the windows (the database layer, criteria, parsers) throws it; the
// error trap turns it into a message.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

// The text of any exception: an Error's own, else what() in the locale's
// encoding.
inline QString errorText(const std::exception& e)
{
    if (const auto* own = dynamic_cast<const Error*>(&e))
        return own->text();
    return QString::fromLocal8Bit(e.what());
}

} // namespace platform
