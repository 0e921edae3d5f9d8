#pragma once
// Fixtures shared by the collection-opening and password tests: real
// collection files in the temp home and recorded main-window calls.

#include "testutil.h"

#include "core/dao.h"
#include "store/MainWindowHooks.h"
#include "store/Module.h"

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

// The tape titles and the Data row of a version 2 collection.
std::vector<Row> v2Tapes();
Row v2Data();
