#include "reports/form_Print.h"

#include "mainwin/form_Main.h"
#include "core/BusyCursor.h"
#include "core/ErrorTrap.h"
#include "core/dao.h"
#include "reports/PrintDocument.h"
#include "reports/PrintPreview.h"
#include "reports/PrintSource.h"
#include "store/Module.h"
#include "store/Schema.h"

#include <QEvent>
#include <QFileInfo>

using namespace sc::print;

form_Print::form_Print(sc::Module& m, form_Main& main) : QWidget(&main), m_(m), main_(main)
{
    setObjectName(QStringLiteral("form_Print"));
    setWindowTitle(QStringLiteral("Print"));
    hide();
    main.installEventFilter(this);
}

bool form_Print::eventFilter(QObject* watched, QEvent* event)
{
    // The main window closes the print window first, which may ask about a
    // changed layout and be told to stay.
    if (watched == &main_ && event->type() == QEvent::Close && preview_ && preview_->isVisible() &&
        !preview_->close()) {
        event->ignore();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

form_Print::~form_Print()
{
    // The window goes with the launcher, before the rows it reads.
    delete preview_;
}

PrintPreview* form_Print::preview() const { return preview_; }

QString form_Print::LayoutFile(int page)
{
    switch (page) {
    case form_Main::PageAll: return QStringLiteral("All.vrd");
    case form_Main::PageTape: return QStringLiteral("Tape.vrd");
    case form_Main::PageDVD: return QStringLiteral("DVD.vrd");
    case form_Main::PageLD: return QStringLiteral("LD.vrd");
    default: return QString();
    }
}

bool form_Print::Form_Load()
{
    platform::ErrorTrap::Scope trace("form_Print", "Form_Load");
    const int page = main_.currentPage();
    const QString file = LayoutFile(page);
    if (file.isEmpty())
        return false;

    const bool ok = platform::ErrorTrap::run("form_Print", "Form_Load", [&] {
        platform::BusyCursor busy;
        rs_.reset();
        printing_.reset();
        if (page == form_Main::PageAll) {
            printing_ = OpenPrintingConnection(m_.CurrentDatabasePath, sc::schema::collectionConnect(m_.Settings));
            // Only what the layout reads is copied; a layout the print
            // window cannot read prints nothing anyway.
            const LayoutReadResult layout = ReadPrintLayout(layoutPath(file));
            stageFor(layout.layout ? FieldsUsed(*layout.layout) : QStringList());
        } else {
            if (!m_.CollectionDatabase)
                throw platform::Error(QStringLiteral("No collection is open."));
            const char* tables[] = {"", "Tape", "DVD", "LD"};
            rs_ = m_.CollectionDatabase->openRecordset(QLatin1String(tables[page]));
        }
    });
    if (!ok)
        return false;

    PrintContext ctx;
    ctx.databaseName = QFileInfo(m_.CurrentDatabasePath).completeBaseName();
    ctx.recordSource = rs_->tableName();
    ctx.now = QDateTime::currentDateTime();
    ctx.locale = QLocale();
    preview_ = new PrintPreview(
        ctx,
        [this](const PrintLayout& l) {
            // A changed layout may read fields that were not copied.
            if (printing_) {
                const QStringList wanted = StagedFields(staged_ + FieldsUsed(l));
                if (wanted != staged_)
                    stageFor(wanted);
            }
            if (!rs_)
                throw platform::Error(QStringLiteral("No rows to print."));
            return std::make_shared<const PrintTable>(ReadPrintTable(*rs_, l));
        },
        this);
    preview_->setWindowTitle(windowTitle());
    preview_->ShowLayoutWindow = true;
    preview_->AccessMode = 1;
    connect(preview_, &PrintPreview::closed, this, &form_Print::Form_Unload);
    preview_->DoReport(layoutPath(file));
    return true;
}

QString form_Print::layoutPath(const QString& file) const
{
    return m_.AppDir + QStringLiteral("Reports/Print Reports/") + file;
}

void form_Print::stageFor(const QStringList& fields)
{
    rs_.reset();
    staged_.clear();
    StageAllTitles(*printing_, fields);
    staged_ = StagedFields(fields);
    rs_ = printing_->openRecordset(sc::schema::allTable().name);
}

void form_Print::Form_Unload()
{
    // Closing the print connection drops the staged rows with it.
    if (preview_)
        preview_->deleteLater();
    rs_.reset();
    if (printing_)
        printing_->close();
    printing_.reset();
    emit unloaded();
    deleteLater();
}

void InstallPrintCommands(sc::Module& m, form_Main& main)
{
    main.setCommand(QStringLiteral("Print"), [&m, &main] {
        // Goes on after an error: the print window shows what it could get.
        platform::ErrorTrap::run(
            "form_Main", "mnu_DatabasePrint_Click",
            [&] {
                // One print at a time.
                if (main.findChild<form_Print*>(QStringLiteral("form_Print"), Qt::FindDirectChildrenOnly))
                    return;
                std::unique_ptr<form_Print> f(new form_Print(m, main));
                // Loaded, it stays until its print window is closed.
                if (f->Form_Load())
                    f.release();
            },
            true);
    });
}
