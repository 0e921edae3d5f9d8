#pragma once
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

// Every test gets fresh, empty folders for the program folder, the settings
// and the user's data, and scripted dialogs.
class TempHome : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString appDir() const;        // the program folder, with "/"
    QString root() const { return dir_.path(); }
    QString path(const QString& rel) const { return dir_.path() + '/' + rel; }
    static QString shareDir();     // the built installation files
    static QByteArray readAll(const QString& file);
    static void writeAll(const QString& file, const QByteArray& data);

private:
    QTemporaryDir dir_;
};

// The text of the program error a call throws, or "" when it throws nothing.
QString errorOf(const std::function<void()>& f);

// Readable QStrings in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE
