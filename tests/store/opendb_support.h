#pragma once
// Fixtures shared by the collection-opening and password tests: real
// collection files in the temp home, recorded main-window calls, and a
// driver that answers the modal password prompt.

#include "modal_guard.h"
#include "testutil.h"

#include "core/dao.h"
#include "store/MainWindowHooks.h"
#include "store/Module.h"
#include "store/OpenDatabase.h"
#include "storewin/form_Password.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <map>
#include <memory>

struct RecordingHooks : sc::MainWindowHooks {
    QStringList captions;
    std::vector<long long> progress;
    int advanced = 0, hidden = 0, recentChanges = 0, quits = 0;
    bool shown = true;
    bool isShown() const override { return shown; }
    QStringList rows;   // "+T5" added, "-D3" removed, in call order
    void setCaption(const QString& c) override { captions << c; }
    void prepareProgress(long long maximum) override { progress.push_back(maximum); }
    void advanceProgress() override { ++advanced; }
    void hideProgress() override { ++hidden; }
    void recentFilesChanged() override { ++recentChanges; }
    void quit() override { ++quits; }
    void addTitle(const QString& letter, long long id) override { rows << "+" + letter + QString::number(id); }
    void removeTitle(const QString& letter, long long id) override { rows << "-" + letter + QString::number(id); }
};

// Answers each form_Password that opens modally with the next scripted
// action; a prompt nobody expected is counted and rejected, so a wrong
// prompt never hangs a test.
class PromptDriver {
public:
    using Action = std::function<void(form_Password*)>;

    PromptDriver()
    {
        sc::InstallPasswordPrompt();
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
    }
    ~PromptDriver() { sc::SetPasswordPrompt({}); }
    PromptDriver(const PromptDriver&) = delete;
    PromptDriver& operator=(const PromptDriver&) = delete;
    void then(Action a) { queue_.push_back(std::move(a)); }
    void thenType(const QString& password)
    {
        then([password](form_Password* p) {
            type(p, password);
            p->cmd_OK->click();
        });
    }
    // Types into the prompt as a person does, then lets the check run that
    // follows a pause in typing.
    static void type(form_Password* p, const QString& text)
    {
        p->txt_Password->clear();
        QTest::keyClicks(p->txt_Password, text);
        EXPECT_TRUE(QTest::qWaitFor([p] { return !p->tim_Check->isActive(); }, 10000));
    }
    void thenEscape()
    {
        then([](form_Password* p) { pressEscape(p); });
    }
    static void pressEscape(QWidget* w)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
    }
    int shown = 0;
    int unexpected = 0;
    bool done() const { return queue_.empty(); }

private:
    void poll()
    {
        auto* p = qobject_cast<form_Password*>(QApplication::activeModalWidget());
        if (!p || p->property("answered").toBool())
            return;
        p->setProperty("answered", true);
        ++shown;
        if (queue_.empty()) {
            ++unexpected;
            p->reject();
            return;
        }
        Action a = std::move(queue_.front());
        queue_.pop_front();
        a(p);
    }
    QTimer timer_;
    std::deque<Action> queue_;
    modal_guard::ExpectModal expected_{QStringLiteral("form_Password")};
};

using Row = std::map<QString, QString>;

class CollectionTest : public TempHome {
protected:
    void SetUp() override;
    void TearDown() override;

    // A version 3.0 collection copied from the built template, with titles.
    QString makeCollection(const QString& name, const std::vector<Row>& tapes = {}, const std::vector<Row>& lds = {},
                           const std::vector<Row>& dvds = {}, const Row& data = {});
    // A version 2 collection in the old layout.
    QString makeVersion2(const QString& name, const std::vector<Row>& tapes, const std::vector<Row>& lds,
                         const std::vector<Row>& dvds, const Row& data);
    static void addRows(dao::Database& db, const QString& table, const std::vector<Row>& rows);
    static void setData(dao::Database& db, const Row& data);
    std::shared_ptr<dao::Database> openFile(const QString& path);
    void setHome(const QString& path);
    // The messages shown, as (text) in order.
    static QStringList messages();

    std::unique_ptr<sc::Module> m;
    RecordingHooks hooks;
};
