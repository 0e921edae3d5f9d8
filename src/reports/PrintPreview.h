#pragma once
// The print window: the pages of a printed list, painted as they come into
// view, with paging, zoom, printing and a PDF copy, and the layout window beside
// it, where the person may change the layout's columns, groups and page and
// save it back to its file. The rows come from the recordset the print
// launcher hands over; the window reads them again when a changed layout
// needs other fields.

#include "reports/PrintDocument.h"
#include "reports/PrintLayout.h"

#include <QMainWindow>
#include <QPrinter>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QDockWidget;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QToolBar;
class PageView;

class PrintPreview : public QMainWindow {
    Q_OBJECT
public:
    using RowReader = std::function<std::shared_ptr<const sc::print::PrintTable>(const sc::print::PrintLayout&)>;

    PrintPreview(sc::print::PrintContext context, RowReader rows, QWidget* owner = nullptr);
    ~PrintPreview() override;

    // Shows the layout window beside the pages.
    bool ShowLayoutWindow = false;
    // 0: the layout is only used; 1: it may be changed and saved.
    int AccessMode = 0;

    // Reads the layout file and lays out the rows. A file that cannot be
    // read is reported; the window then stays open without pages.
    void DoReport(const QString& layoutPath);

    // --- controls, named as the program names them ---
    QToolBar* tlb_Preview = nullptr;
    PageView* vp = nullptr;
    QLabel* lab_Page = nullptr;
    QLabel* lab_Status = nullptr;
    QProgressBar* prg_Pages = nullptr;
    QAction *act_First = nullptr, *act_Previous = nullptr, *act_Next = nullptr, *act_Last = nullptr,
            *act_ZoomIn = nullptr, *act_ZoomOut = nullptr, *act_FitWidth = nullptr, *act_FitPage = nullptr,
            *act_Print = nullptr, *act_Pdf = nullptr, *act_Layout = nullptr, *act_SaveLayout = nullptr,
            *act_Close = nullptr;

    // The layout window.
    QDockWidget* dock_Layout = nullptr;
    QLineEdit *txt_ReportTitle = nullptr, *txt_Header = nullptr, *txt_Footer = nullptr;
    QSpinBox* spn_Columns = nullptr;
    QComboBox *cmb_Orientation = nullptr, *cmb_PageBorders = nullptr, *cmb_SubtotalPosition = nullptr;
    QCheckBox *chk_WordWrap = nullptr, *chk_WidowOK = nullptr;
    QTableWidget* grd_Fields = nullptr;
    std::array<QComboBox*, 3> cmb_Group{};
    QListWidget* lst_Detail = nullptr;
    QPushButton *cmd_Up = nullptr, *cmd_Down = nullptr, *cmd_Apply = nullptr;

    // What is shown: the laid-out document (null without a readable
    // layout), the layout it was laid out by, the edited one, and the
    // pages on the page view.
    const sc::print::PrintDocument* document() const { return doc_.get(); }
    const sc::print::PrintLayout* layout() const { return layout_ ? &*layout_ : nullptr; }
    const sc::print::PrintLayout* editedLayout() const { return edit_ ? &*edit_ : nullptr; }
    int shownPages() const;
    int currentPage() const;   // from 1
    // The edited layout differs from the file.
    bool layoutChanged() const;

    // Lays the list out again by the edited layout.
    void applyLayout();
    // Writes the edited layout to its file, the pages left as they are;
    // false (with a message) when it failed.
    bool saveLayout();
    void printList();
    void saveAsPdf();

    // Test seam for the print dialog: set up the printer and answer whether
    // to print. Without it a scripted run (platform::Dialogs) prints nothing
    // and a real run asks with the system's print dialog.
    using PrintPrompt = std::function<bool(QPrinter& printer, QWidget* owner)>;
    static void setPrintPrompt(PrintPrompt prompt);

signals:
    // The window was closed: the print is over.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildToolbar();
    void buildLayoutWindow();
    void fillLayoutWindow();
    void layoutWindowChanged();
    void relayout();
    void updatePageLabel();
    // A document laid out on another paper (a printer's or the PDF's).
    std::unique_ptr<sc::print::PrintDocument> documentFor(QPagedPaintDevice& device) const;

    sc::print::PrintContext ctx_;
    RowReader rows_;
    QString layoutPath_;
    QString pdfFolder_;   // where the last PDF of this print went
    QPrinter printer_{QPrinter::HighResolution};
    std::optional<sc::print::PrintLayout> saved_, layout_, edit_;
    std::shared_ptr<const sc::print::PrintTable> table_;
    QStringList tableFields_;
    std::unique_ptr<sc::print::PrintDocument> doc_;
    bool filling_ = false;
};
