#pragma once
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

// Readable QStrings (and lists of them) in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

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

// Run by a test program's main before its application object: windows
// offscreen, and every program folder and settings file below home, so no
// test touches the user's real folders.
void prepareTestProgram(const QTemporaryDir& home);

// Where TearDown finds the exceptions that reached the application's guard
// (the widget tests' main sets it); unset, there are none.
void setCaughtSource(std::function<QStringList()> take);

// The text of the program error a call throws, or "" when it throws nothing.
QString errorOf(const std::function<void()>& f);
