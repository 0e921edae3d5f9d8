/*
 * Shows a list as printed pages, lets the user change the layout beside them, and sends the pages
 * to a printer or a PDF file. DoReport loads the layout file into three copies: saved_ is what the
 * file holds, edit_ what the boxes hold, and layout_ what the pages show. Edits go from the boxes
 * to edit_ at once, reach layout_ only with Apply, and reach the file and saved_ only with Save.
 * relayout turns layout_ and the rows into doc_, which the page view paints from and which
 * printing and PDF reuse when their paper has the same size. Filling the boxes by code sets
 * filling_, so that their change signals do not write back into edit_.
 */
#include "reports/PrintPreview.h"

#include "core/AtomicFile.h"
#include "core/BusyCursor.h"
#include "core/Dialogs.h"
#include "core/ErrorTrap.h"
#include "platform/WindowPlace.h"
#include "reports/PageView.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGraphicsView>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using platform::Dialogs;
using namespace sc::print;

namespace {

// Hands what the PDF writer makes to the atomic writer: a file cut by a full
// disk never takes the name, and its failure shows at the commit.
class AtomicDevice : public QIODevice {
public:
    explicit AtomicDevice(platform::AtomicFileWriter& out) : out_(out) {}

protected:
    // The device is for writing only, so any read reports an error.
    qint64 readData(char*, qint64) override { return -1; }
    // The atomic writer takes a block whole or fails, so the answer is the full size or -1, which
    // QIODevice treats as a write error.
    qint64 writeData(const char* data, qint64 size) override { return out_.write(data, size) ? size : -1; }

private:
    // Only a reference: the atomic writer must outlive this device, which is why saveAsPdf creates
    // it first.
    platform::AtomicFileWriter& out_;
};

// One prompt shared by all preview windows, created at first use. While it is empty, printList
// shows the usual print dialog.
PrintPreview::PrintPrompt& printPrompt()
{
    static PrintPreview::PrintPrompt prompt;
    return prompt;
}

// The columns of the field table. The order must match the header labels set in buildLayoutWindow.
enum FieldColumn { ColId = 0, ColTitle, ColSort, ColAlign, ColFormat, ColTotal, ColWidth, ColCount };

// The toolbar's own pictures, drawn at 16 and 32 pixels so they stay sharp
// at any scale.
enum class Picture { ZoomIn, ZoomOut, FitWidth, WholePage, Print, Pdf };

// Draws one picture at both sizes from the same coordinates.
QIcon drawnIcon(Picture what)
{
    QIcon icon;
    for (int size : {16, 32}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // All coordinates below are on a 16 by 16 grid; for the 32 pixel picture the painter
        // doubles them, so a pen of 1.2 becomes 2.4 pixels wide.
        p.scale(size / 16.0, size / 16.0);
        const QColor ink(40, 60, 100), paper(255, 255, 255), glass(200, 225, 250);
        p.setPen(QPen(ink, 1.2));
        switch (what) {
        case Picture::ZoomIn:
        case Picture::ZoomOut:
            p.setBrush(glass);
            p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
            p.setPen(QPen(ink, 2.4, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
            p.setPen(QPen(ink, 1.4));
            // Both zoom pictures get the minus stroke; the upright stroke added for zooming in
            // makes it a plus.
            p.drawLine(QPointF(3.8, 6), QPointF(8.2, 6));
            if (what == Picture::ZoomIn)
                p.drawLine(QPointF(6, 3.8), QPointF(6, 8.2));
            break;
        case Picture::FitWidth:
        // Both share the sheet of paper: fitting the width adds a double arrow across it, the
        // whole page gets lines of text.
        case Picture::WholePage:
            p.setBrush(paper);
            p.drawRect(QRectF(3.5, 1.5, 9, 13));
            p.setPen(QPen(ink, 1.2));
            if (what == Picture::FitWidth) {
                p.drawLine(QPointF(1, 8), QPointF(15, 8));
                p.drawLine(QPointF(1, 8), QPointF(3, 6));
                p.drawLine(QPointF(1, 8), QPointF(3, 10));
                p.drawLine(QPointF(15, 8), QPointF(13, 6));
                p.drawLine(QPointF(15, 8), QPointF(13, 10));
            } else {
                for (double y : {4.5, 6.5, 8.5, 10.5})
                    p.drawLine(QPointF(5.5, y), QPointF(10.5, y));
            }
            break;
        case Picture::Print:
            p.setBrush(paper);
            p.drawRect(QRectF(4.5, 1.5, 7, 5));
            p.setBrush(QColor(150, 160, 175));
            p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1.5, 1.5);
            // Drawn last so that the printed sheet covers the lower edge of the printer's body.
            p.setBrush(paper);
            p.drawRect(QRectF(4.5, 10.5, 7, 4));
            break;
        // The braces give the font a scope of its own, which C++ asks for when a case declares an
        // initialised variable.
        case Picture::Pdf: {
            p.setBrush(paper);
            p.drawRect(QRectF(2.5, 1.5, 11, 13));
            QFont f;
            // In grid units like the rest, so the letters grow with the picture.
            f.setPixelSize(5);
            f.setBold(true);
            p.setFont(f);
            p.setPen(QColor(170, 30, 30));
            p.drawText(QRectF(2.5, 5, 11, 6), Qt::AlignCenter, QStringLiteral("PDF"));
            break;
        }
        }
        // The painter has to let go of the pixmap before it is copied into the icon.
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

// A combo box for a table cell, without a parent because setCellWidget takes it over. A number
// outside the choices selects the nearest one; the list must not be empty, or the clamp would have
// its limits the wrong way round.
QComboBox* choices(const QStringList& items, int current)
{
    auto* c = new QComboBox;
    c->addItems(items);
    c->setCurrentIndex(std::clamp(current, 0, int(items.size()) - 1));
    return c;
}

}   // namespace

void PrintPreview::setPrintPrompt(PrintPrompt prompt) { printPrompt() = std::move(prompt); }

// Builds the window empty; the layout, the rows and the pages come with DoReport.
PrintPreview::PrintPreview(PrintContext context, RowReader rows, QWidget* owner)
    : QMainWindow(owner, Qt::Window), ctx_(std::move(context)), rows_(std::move(rows))
{
    setObjectName(QStringLiteral("PrintPreview"));
    setWindowTitle(QStringLiteral("Print"));

    vp = new PageView(this);
    vp->setObjectName(QStringLiteral("vp"));
    setCentralWidget(vp);
    connect(vp, &PageView::previewChanged, this, &PrintPreview::updatePageLabel);

    // The toolbar comes before the layout window, which sets and follows the checked state of
    // act_Layout while it is being built.
    buildToolbar();
    buildLayoutWindow();

    lab_Page = new QLabel(this);
    lab_Page->setObjectName(QStringLiteral("lab_Page"));
    lab_Status = new QLabel(this);
    lab_Status->setObjectName(QStringLiteral("lab_Status"));
    lab_Status->setWordWrap(true);
    prg_Pages = new QProgressBar(this);
    prg_Pages->setObjectName(QStringLiteral("prg_Pages"));
    prg_Pages->setVisible(false);
    prg_Pages->setMaximumWidth(200);
    statusBar()->addWidget(lab_Page);
    statusBar()->addWidget(lab_Status, 1);
    statusBar()->addPermanentWidget(prg_Pages);

    // Never so narrow that toolbar buttons drop into its overflow menu.
    setMinimumWidth(tlb_Preview->sizeHint().width() + 2 * style()->pixelMetric(QStyle::PM_ToolBarFrameWidth) + 8);
    // Needs the labels and the actions to exist, so it stands last. With no document yet it shows
    // "No pages" and disables paging, printing and PDF.
    updatePageLabel();
}

PrintPreview::~PrintPreview() = default;

void PrintPreview::buildToolbar()
{
    tlb_Preview = addToolBar(QStringLiteral("Print"));
    tlb_Preview->setObjectName(QStringLiteral("tlb_Preview"));
    tlb_Preview->setMovable(false);
    tlb_Preview->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QStyle* st = style();
    // Creates an action, stores it in the member passed by reference and adds it to the toolbar. A
    // shortcut is also shown in the tool tip, in the platform's own notation, because the
    // icon-only buttons have no other text.
    auto action = [this](QAction*& a, const char* name, const QString& text, const QIcon& icon, const QKeySequence& key,
                      auto slot, bool iconOnly) {
        a = new QAction(icon, text, this);
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setToolTip(text + QStringLiteral(" (") + key.toString(QKeySequence::NativeText) + ')');
        }
        connect(a, &QAction::triggered, this, slot);
        tlb_Preview->addAction(a);
        // The toolbar creates the button when the action is added, so its style can be set only
        // afterwards.
        if (iconOnly)
            if (auto* b = qobject_cast<QToolButton*>(tlb_Preview->widgetForAction(a)))
                b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    };
    // Pages count from 1, and a negative number means the last page. The buttons below capture
    // this lambda by value, since it is gone when buildToolbar returns.
    auto page = [this](int to) {
        if (!vp->pageCount())
            return;
        vp->setCurrentPage(to < 0 ? vp->pageCount() : to);
        updatePageLabel();
    };
    action(
        act_First, "act_First", QStringLiteral("First Page"), st->standardIcon(QStyle::SP_MediaSkipBackward),
        QKeySequence(Qt::CTRL | Qt::Key_Home), [page] { page(1); }, true);
    action(
        act_Previous, "act_Previous", QStringLiteral("Previous Page"), st->standardIcon(QStyle::SP_MediaSeekBackward),
        QKeySequence(Qt::Key_PageUp), [this, page] { page(std::max(1, vp->currentPage() - 1)); }, true);
    action(
        act_Next, "act_Next", QStringLiteral("Next Page"), st->standardIcon(QStyle::SP_MediaSeekForward),
        QKeySequence(Qt::Key_PageDown), [this, page] { page(std::min(vp->pageCount(), vp->currentPage() + 1)); }, true);
    // The number of pages is not known while the toolbar is built, so -1 stands for the last page
    // and is resolved at the click.
    action(
        act_Last, "act_Last", QStringLiteral("Last Page"), st->standardIcon(QStyle::SP_MediaSkipForward),
        QKeySequence(Qt::CTRL | Qt::Key_End), [page] { page(-1); }, true);
    tlb_Preview->addSeparator();
    action(
        act_ZoomIn, "act_ZoomIn", QStringLiteral("Zoom In"), drawnIcon(Picture::ZoomIn), QKeySequence::ZoomIn,
        [this] { vp->zoomIn(); }, true);
    action(
        act_ZoomOut, "act_ZoomOut", QStringLiteral("Zoom Out"), drawnIcon(Picture::ZoomOut), QKeySequence::ZoomOut,
        [this] { vp->zoomOut(); }, true);
    action(
        act_FitWidth, "act_FitWidth", QStringLiteral("Fit Width"), drawnIcon(Picture::FitWidth), QKeySequence(),
        [this] { vp->fitToWidth(); }, true);
    action(
        act_FitPage, "act_FitPage", QStringLiteral("Whole Page"), drawnIcon(Picture::WholePage), QKeySequence(),
        [this] { vp->fitInView(); }, true);
    tlb_Preview->addSeparator();
    action(
        act_Print, "act_Print", QStringLiteral("Print..."), drawnIcon(Picture::Print), QKeySequence::Print,
        [this] { printList(); }, false);
    action(
        act_Pdf, "act_Pdf", QStringLiteral("PDF..."), drawnIcon(Picture::Pdf),
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), [this] { saveAsPdf(); }, false);
    tlb_Preview->addSeparator();
    // dock_Layout does not exist yet at this point; the lambda reads the member only when the
    // action is triggered.
    action(
        act_Layout, "act_Layout", QStringLiteral("Layout"), st->standardIcon(QStyle::SP_FileDialogDetailedView),
        QKeySequence(Qt::CTRL | Qt::Key_L), [this](bool on) { dock_Layout->setVisible(on); }, false);
    // Makes triggered pass the new checked state. Without it the flag would be false each time and
    // the button could only hide the window.
    act_Layout->setCheckable(true);
    action(
        act_SaveLayout, "act_SaveLayout", QStringLiteral("Save Layout"), st->standardIcon(QStyle::SP_DriveFDIcon),
        QKeySequence::Save, [this] { saveLayout(); }, false);
    tlb_Preview->addSeparator();
    action(
        act_Close, "act_Close", QStringLiteral("Close"), st->standardIcon(QStyle::SP_DialogCloseButton),
        QKeySequence(Qt::CTRL | Qt::Key_W), [this] { close(); }, false);
}

// Creates the boxes and connects them to layoutWindowChanged. They hold nothing yet;
// fillLayoutWindow puts the values of a layout in.
void PrintPreview::buildLayoutWindow()
{
    dock_Layout = new QDockWidget(QStringLiteral("Layout"), this);
    dock_Layout->setObjectName(QStringLiteral("dock_Layout"));
    dock_Layout->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    connect(dock_Layout, &QDockWidget::visibilityChanged, this, [this](bool on) {
        // Minimising the preview hides the dock as well, but the button must go on saying that the
        // layout window is wanted.
        if (!isMinimized())
            act_Layout->setChecked(on);
    });

    auto* panel = new QWidget;
    auto* v = new QVBoxLayout(panel);

    auto* page = new QGroupBox(QStringLiteral("Page"));
    auto* form = new QFormLayout(page);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    auto line = [&](QLineEdit*& e, const char* name, const QString& label) {
        e = new QLineEdit;
        e->setObjectName(QLatin1String(name));
        // The same limit that the file's values are cut to, so nothing typed here is lost on
        // saving.
        e->setMaxLength(kMaxValueLength);
        form->addRow(label, e);
        // textEdited reports typing only, not setText, so filling these boxes causes no call.
        connect(e, &QLineEdit::textEdited, this, &PrintPreview::layoutWindowChanged);
    };
    line(txt_ReportTitle, "txt_ReportTitle", QStringLiteral("&Title:"));
    line(txt_Header, "txt_Header", QStringLiteral("&Header:"));
    line(txt_Footer, "txt_Footer", QStringLiteral("&Footer:"));
    txt_Header->setToolTip(
        QStringLiteral("Left|Centre|Right. <p> page, <n> pages, <d> date, <t> time, <db> collection"));
    txt_Footer->setToolTip(txt_Header->toolTip());
    spn_Columns = new QSpinBox;
    spn_Columns->setObjectName(QStringLiteral("spn_Columns"));
    spn_Columns->setRange(1, 10);
    form->addRow(QStringLiteral("&Columns:"), spn_Columns);
    // valueChanged is also emitted when code sets the value, as is toggled of the check boxes
    // below; filling_ is what stops those calls.
    connect(spn_Columns, &QSpinBox::valueChanged, this, &PrintPreview::layoutWindowChanged);
    auto combo = [&](QComboBox*& c, const char* name, const QString& label, const QStringList& items) {
        c = new QComboBox;
        c->setObjectName(QLatin1String(name));
        c->addItems(items);
        form->addRow(label, c);
        connect(c, &QComboBox::activated, this, &PrintPreview::layoutWindowChanged);
    };
    combo(cmb_Orientation, "cmb_Orientation", QStringLiteral("&Orientation:"),
        {QStringLiteral("Portrait"), QStringLiteral("Landscape")});
    // The position in the list is the number stored in the layout, so the entries must stay in the
    // order of PageBorders; the same holds for the orientations and the positions of the totals.
    combo(cmb_PageBorders, "cmb_PageBorders", QStringLiteral("&Lines:"),
        {QStringLiteral("None"), QStringLiteral("Bottom"), QStringLiteral("Top"), QStringLiteral("Top & Bottom"),
            QStringLiteral("Around"), QStringLiteral("Columns"), QStringLiteral("Columns, Top & Bottom"),
            QStringLiteral("All")});
    combo(cmb_SubtotalPosition, "cmb_SubtotalPosition", QStringLiteral("T&otals:"),
        {QStringLiteral("Below the Group"), QStringLiteral("Above the Group"), QStringLiteral("Above and Below")});
    chk_WordWrap = new QCheckBox(QStringLiteral("&Wrap long texts"));
    chk_WordWrap->setObjectName(QStringLiteral("chk_WordWrap"));
    chk_WidowOK = new QCheckBox(QStringLiteral("&Keep headings with their rows"));
    chk_WidowOK->setObjectName(QStringLiteral("chk_WidowOK"));
    form->addRow(chk_WordWrap);
    form->addRow(chk_WidowOK);
    connect(chk_WordWrap, &QCheckBox::toggled, this, &PrintPreview::layoutWindowChanged);
    connect(chk_WidowOK, &QCheckBox::toggled, this, &PrintPreview::layoutWindowChanged);
    v->addWidget(page);

    auto* fields = new QGroupBox(QStringLiteral("Fields"));
    auto* fv = new QVBoxLayout(fields);
    grd_Fields = new QTableWidget(0, ColCount);
    grd_Fields->setObjectName(QStringLiteral("grd_Fields"));
    grd_Fields->setHorizontalHeaderLabels({QStringLiteral("Field"), QStringLiteral("Title"), QStringLiteral("Sort"),
        QStringLiteral("Align"), QStringLiteral("Format"), QStringLiteral("Total"), QStringLiteral("Width")});
    grd_Fields->verticalHeader()->setVisible(false);
    grd_Fields->setSelectionMode(QAbstractItemView::SingleSelection);
    grd_Fields->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grd_Fields->setMinimumHeight(grd_Fields->fontMetrics().height() * 10);
    // Also emitted while fillLayoutWindow puts the items in, when filling_ makes the call return
    // at once.
    connect(grd_Fields, &QTableWidget::itemChanged, this, [this] { layoutWindowChanged(); });
    fv->addWidget(grd_Fields);
    v->addWidget(fields, 2);

    auto* groups = new QGroupBox(QStringLiteral("Groups"));
    auto* gf = new QFormLayout(groups);
    // One box for each group level, the outermost first. The "&" makes the digit of the level its
    // shortcut key.
    for (int i = 0; i < 3; ++i) {
        cmb_Group[size_t(i)] = new QComboBox;
        cmb_Group[size_t(i)]->setObjectName(QStringLiteral("cmb_Group(%1)").arg(i));
        gf->addRow(QStringLiteral("Level &%1:").arg(i + 1), cmb_Group[size_t(i)]);
        connect(cmb_Group[size_t(i)], &QComboBox::activated, this, &PrintPreview::layoutWindowChanged);
    }
    v->addWidget(groups);

    auto* detail = new QGroupBox(QStringLiteral("Columns of a Row"));
    auto* dh = new QHBoxLayout(detail);
    lst_Detail = new QListWidget;
    lst_Detail->setObjectName(QStringLiteral("lst_Detail"));
    lst_Detail->setMinimumHeight(lst_Detail->fontMetrics().height() * 8);
    // Reports a check mark being set or cleared, which is how a column is shown or left out.
    connect(lst_Detail, &QListWidget::itemChanged, this, [this] { layoutWindowChanged(); });
    dh->addWidget(lst_Detail, 1);
    auto* buttons = new QVBoxLayout;
    cmd_Up = new QPushButton(QStringLiteral("&Up"));
    cmd_Up->setObjectName(QStringLiteral("cmd_Up"));
    cmd_Down = new QPushButton(QStringLiteral("Do&wn"));
    cmd_Down->setObjectName(QStringLiteral("cmd_Down"));
    buttons->addWidget(cmd_Up);
    buttons->addWidget(cmd_Down);
    buttons->addStretch();
    dh->addLayout(buttons);
    // Moves the selected row by one place. At either end, or with no row selected, nothing
    // happens.
    auto move = [this](int by) {
        const int row = lst_Detail->currentRow();
        const int to = row + by;
        if (row < 0 || to < 0 || to >= lst_Detail->count())
            return;
        // takeItem hands over the item itself, so it keeps its check mark when it is put back, and
        // insertItem gives it to the list again.
        QListWidgetItem* item = lst_Detail->takeItem(row);
        lst_Detail->insertItem(to, item);
        lst_Detail->setCurrentRow(to);
        // Called directly because a move changes the order of the items, not an item.
        layoutWindowChanged();
    };
    connect(cmd_Up, &QPushButton::clicked, this, [move] { move(-1); });
    connect(cmd_Down, &QPushButton::clicked, this, [move] { move(1); });
    v->addWidget(detail, 1);

    cmd_Apply = new QPushButton(QStringLiteral("&Apply"));
    cmd_Apply->setObjectName(QStringLiteral("cmd_Apply"));
    connect(cmd_Apply, &QPushButton::clicked, this, &PrintPreview::applyLayout);
    auto* applyRow = new QHBoxLayout;
    applyRow->addStretch();
    applyRow->addWidget(cmd_Apply);
    v->addLayout(applyRow);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setWidget(panel);
    // Wide enough for the panel and the vertical scroll bar together, so the boxes are not cut off
    // at the side.
    scroll->setMinimumWidth(panel->minimumSizeHint().width() + scroll->verticalScrollBar()->sizeHint().width());
    dock_Layout->setWidget(scroll);
    addDockWidget(Qt::RightDockWidgetArea, dock_Layout);
    // Hidden until the user asks for it or DoReport finds ShowLayoutWindow set.
    dock_Layout->hide();
    act_Layout->setChecked(false);
}

// Loads a layout and shows the list with it. AccessMode and ShowLayoutWindow are read here, so
// they must be set before the call. It can be called again on an open window: size and place then
// stay, and rows already read are used again if they hold all fields the new layout needs.
void PrintPreview::DoReport(const QString& layoutPath)
{
    layoutPath_ = layoutPath;
    ctx_.layoutFile = QFileInfo(layoutPath).fileName();
    // From 1 on the user may change and save layouts; below that the pages can only be looked at,
    // printed and saved as PDF.
    const bool modify = AccessMode >= 1;
    act_SaveLayout->setVisible(modify);
    // An earlier layout that could not be read may have left the dock disabled.
    dock_Layout->setEnabled(true);
    if (!isVisible()) {
        // Most of the screen, but not all, over the window it was opened from
        // and wholly on that one's screen: left to itself, the window system
        // centres it on its owner and lets the frame hang off the screen's edge.
        const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
        const bool overOwner = owner && owner->isVisible();
        const QScreen* on = overOwner ? owner->screen() : screen();
        const QRect avail = on ? on->availableGeometry() : QRect(0, 0, 1024, 768);
        // Four fifths of the free screen area, 1536 of 1920 pixels, but not less than the contents
        // need.
        resize(std::max(minimumSizeHint().width(), avail.width() * 4 / 5),
            std::max(minimumSizeHint().height(), avail.height() * 4 / 5));
        // Taking the window's own centre from the target centre gives its top left corner: on a
        // free area 1920 wide starting at 0, 959 - 767 puts a window 1536 wide at 192.
        move((overOwner ? owner->frameGeometry().center() : avail.center()) - rect().center());
        platform::fitOnScreen(this);
    }
    // The window is shown before the file is read, so a message about a bad file appears over a
    // window that is already there.
    show();
    if (ShowLayoutWindow) {
        dock_Layout->show();
        act_Layout->setChecked(true);
    }

    const LayoutReadResult read = ReadPrintLayout(layoutPath);
    if (!read.layout) {
        // All three copies go, so closing later asks nothing about changes, and relayout below
        // clears the pages of the previous layout.
        saved_.reset();
        layout_.reset();
        edit_.reset();
        dock_Layout->setEnabled(false);
        act_SaveLayout->setEnabled(false);
        relayout();
        // Set after relayout and also shown as a message: the status line keeps the reason in view
        // once the message is closed.
        lab_Status->setText(read.error);
        Dialogs::message(this, read.error, Dialogs::Icon::Warning);
        return;
    }
    // The copies start out equal, which is what makes layoutChanged answer false until something
    // is edited.
    saved_ = layout_ = edit_ = read.layout;
    fillLayoutWindow();
    // Arrow keys and the wheel move over the pages from the start.
    vp->view()->setFocus();
    // Room for the field table's columns, the pages keeping the larger part.
    const int frame = 2 * grd_Fields->frameWidth() + grd_Fields->verticalScrollBar()->sizeHint().width();
    // Comes after fillLayoutWindow because the header's length depends on the texts in the table.
    // The dock gets at most half the window.
    resizeDocks(
        {dock_Layout}, {std::min(width() / 2, grd_Fields->horizontalHeader()->length() + frame + 60)}, Qt::Horizontal);
    // Disables the contents and not the dock itself, so a user without the right to change still
    // sees the values and can close the window.
    dock_Layout->widget()->setEnabled(modify);
    relayout();
}

// Copies edit_ into the boxes, rebuilding the table rows and lists from scratch.
void PrintPreview::fillLayoutWindow()
{
    if (!edit_)
        return;
    // Several of the boxes signal each change made here. Without this flag layoutWindowChanged
    // would copy half-filled boxes over edit_, the very layout being read.
    filling_ = true;
    const PrintLayout& l = *edit_;
    txt_ReportTitle->setText(l.reportTitle);
    txt_Header->setText(l.header);
    txt_Footer->setText(l.footer);
    // The file may hold any number, fractions included, while the box takes 1 to 10: 2.5 shows as
    // 2, 0 as 1 and 50 as 10. The lower of value and 10 is taken before the conversion to int.
    spn_Columns->setValue(std::max(1, int(std::min(l.columns, 10.0))));
    cmb_Orientation->setCurrentIndex(l.orientation);
    // Read leniently from the file, so it needs the clamp; the orientation and the position of the
    // totals were checked on reading and serve as indexes directly.
    cmb_PageBorders->setCurrentIndex(std::clamp(int(l.pageBorders), 0, 7));
    cmb_SubtotalPosition->setCurrentIndex(l.subtotalPosition);
    chk_WordWrap->setChecked(l.wordWrap);
    chk_WidowOK->setChecked(l.widowOK);

    const QStringList sorts{QStringLiteral("None"), QStringLiteral("Ascending"), QStringLiteral("Descending")};
    const QStringList aligns{
        QStringLiteral("Default"), QStringLiteral("Left"), QStringLiteral("Center"), QStringLiteral("Right")};
    const QStringList totals{QStringLiteral("None"), QStringLiteral("Sum"), QStringLiteral("Percent"),
        QStringLiteral("Count"), QStringLiteral("Average"), QStringLiteral("Max"), QStringLiteral("Min"),
        QStringLiteral("Std. Dev.")};
    grd_Fields->setRowCount(int(l.fields.size()));
    for (int r = 0; r < int(l.fields.size()); ++r) {
        const LayoutField& f = l.fields[size_t(r)];
        auto* id = new QTableWidgetItem(f.id);
        // The ID cannot be edited, because the groups and the detail list refer to the field by
        // it.
        id->setFlags(id->flags() & ~Qt::ItemIsEditable);
        grd_Fields->setItem(r, ColId, id);
        grd_Fields->setItem(r, ColTitle, new QTableWidgetItem(f.title));
        grd_Fields->setItem(r, ColFormat, new QTableWidgetItem(f.format));
        QComboBox* sort = choices(sorts, f.sort);
        QComboBox* align = choices(aligns, f.align);
        QComboBox* total = choices(totals, f.aggregate);
        auto* width = new QDoubleSpinBox;
        width->setRange(0, 20);
        width->setDecimals(3);
        width->setSingleStep(0.1);
        width->setSuffix(QStringLiteral(" in"));
        width->setValue(f.width);
        // Connected after the values are set, so creating the cell widgets triggers nothing.
        for (QComboBox* c : {sort, align, total})
            connect(c, &QComboBox::activated, this, &PrintPreview::layoutWindowChanged);
        connect(width, &QDoubleSpinBox::valueChanged, this, &PrintPreview::layoutWindowChanged);
        grd_Fields->setCellWidget(r, ColSort, sort);
        grd_Fields->setCellWidget(r, ColAlign, align);
        grd_Fields->setCellWidget(r, ColTotal, total);
        grd_Fields->setCellWidget(r, ColWidth, width);
    }

    for (size_t i = 0; i < cmb_Group.size(); ++i) {
        QComboBox* c = cmb_Group[i];
        c->clear();
        c->addItem(QStringLiteral("(none)"));
        for (const LayoutField& f : l.fields)
            c->addItem(f.id);
        // Entry 0 is "(none)", so a field stands one place further down: a group on field 2
        // selects entry 3. Levels the layout does not use show "(none)".
        c->setCurrentIndex(i < size_t(l.groups.size()) ? l.fieldIndex(l.groups[qsizetype(i)]) + 1 : 0);
    }

    lst_Detail->clear();
    // The columns that are printed come first, in their printed order, then the other fields in
    // the order of the layout, unchecked.
    QStringList order;
    // The lookup finds a field for each ID: readList refuses unknown ones, and layoutWindowChanged
    // takes the IDs from this very list. The field's own spelling is shown, not that of the detail
    // list.
    for (const QString& id : l.detail)
        order << l.fields[size_t(l.fieldIndex(id))].id;
    for (const LayoutField& f : l.fields)
        if (!order.contains(f.id, Qt::CaseInsensitive))
            order << f.id;
    for (const QString& id : order) {
        // Giving the list as parent also appends the item to it.
        auto* item = new QListWidgetItem(id, lst_Detail);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        bool shown = false;
        for (const QString& d : l.detail)
            shown = shown || d.compare(id, Qt::CaseInsensitive) == 0;
        item->setCheckState(shown ? Qt::Checked : Qt::Unchecked);
    }
    // From here on changes in the boxes count as the user's again.
    filling_ = false;
}

// Copies all boxes into edit_, whichever of them changed. The pages stay as they are, since they
// are made from layout_.
void PrintPreview::layoutWindowChanged()
{
    if (filling_ || !edit_)
        return;
    PrintLayout& l = *edit_;
    l.reportTitle = txt_ReportTitle->text();
    l.header = txt_Header->text();
    l.footer = txt_Footer->text();
    // Written only when the box shows another number than the layout does, so a value the box
    // cannot show survives: 2.5 shows as 2 and stays 2.5 until the user picks something else.
    if (int(std::min(l.columns, 10.0)) != spn_Columns->value())
        l.columns = spn_Columns->value();
    l.orientation = cmb_Orientation->currentIndex();
    // The same care for the lines of the page: a stored 4.5 shows as entry 4 and is kept while
    // that entry is selected.
    if (int(l.pageBorders) != cmb_PageBorders->currentIndex())
        l.pageBorders = cmb_PageBorders->currentIndex();
    l.subtotalPosition = cmb_SubtotalPosition->currentIndex();
    l.wordWrap = chk_WordWrap->isChecked();
    l.widowOK = chk_WidowOK->isChecked();
    // Row r belongs to field r, since the table is filled in that order and is not sorted.
    for (int r = 0; r < grd_Fields->rowCount() && r < int(l.fields.size()); ++r) {
        LayoutField& f = l.fields[size_t(r)];
        // A table cell has no length limit of its own, so the text is cut here to what the file
        // can hold.
        if (QTableWidgetItem* t = grd_Fields->item(r, ColTitle))
            f.title = t->text().left(kMaxValueLength);
        if (QTableWidgetItem* t = grd_Fields->item(r, ColFormat))
            f.format = t->text().left(kMaxValueLength);
        if (auto* c = qobject_cast<QComboBox*>(grd_Fields->cellWidget(r, ColSort)))
            f.sort = c->currentIndex();
        if (auto* c = qobject_cast<QComboBox*>(grd_Fields->cellWidget(r, ColAlign)))
            f.align = c->currentIndex();
        if (auto* c = qobject_cast<QComboBox*>(grd_Fields->cellWidget(r, ColTotal)))
            f.aggregate = c->currentIndex();
        if (auto* w = qobject_cast<QDoubleSpinBox*>(grd_Fields->cellWidget(r, ColWidth)))
            f.width = w->value();
    }
    // Empty levels are left out and a field chosen twice counts once, so the levels close up:
    // "(none)", A, A gives the single group A.
    l.groups.clear();
    for (QComboBox* c : cmb_Group)
        if (c->currentIndex() > 0 && !l.groups.contains(c->currentText(), Qt::CaseInsensitive))
            l.groups << c->currentText();
    // Only checked items count, and their order in the list is the order of the columns from left
    // to right.
    l.detail.clear();
    for (int i = 0; i < lst_Detail->count(); ++i)
        if (lst_Detail->item(i)->checkState() == Qt::Checked)
            l.detail << lst_Detail->item(i)->text();
}

// Makes the pages follow the boxes. The file is not touched, so closing still asks about the
// changes.
void PrintPreview::applyLayout()
{
    if (!edit_)
        return;
    layoutWindowChanged();
    layout_ = edit_;
    relayout();
}

// Writes the edited layout to the file it came from. The answer is false when saving is not
// allowed or failed, and closeEvent then keeps the window open.
bool PrintPreview::saveLayout()
{
    if (!edit_ || AccessMode < 1)
        return false;
    // The file gets the layout as the boxes hold it; the pages change only
    // with Apply.
    layoutWindowChanged();
    QString error;
    if (!SavePrintLayout(*edit_, layoutPath_, &error)) {
        Dialogs::message(this, error, Dialogs::Icon::Critical);
        return false;
    }
    // SavePrintLayout puts the version text into its own copy only, so it is repeated here to keep
    // edit_ equal to the file.
    edit_->version = LayoutVersionText();
    saved_ = edit_;
    return true;
}

// Compares the boxes with the file, so edits that were not applied count as well.
bool PrintPreview::layoutChanged() const
{
    if (!edit_ || !saved_)
        return false;
    PrintLayout e = *edit_;
    // The version is evened out before comparing, so a difference in that text alone is no change
    // worth asking about.
    e.version = saved_->version;
    return !(e == *saved_);
}

// Rebuilds the document from layout_ and hands its pages to the view. With no layout the view is
// emptied.
void PrintPreview::relayout()
{
    platform::BusyCursor busy;
    // Until a new document is made, the paint function given to the view finds no doc_ and paints
    // nothing.
    doc_.reset();
    if (layout_) {
        QStringList needed = FieldsUsed(*layout_);
        // Reading the rows can take long, so they are kept while they hold every field needed:
        // after reading A and B, a layout with only A uses the same rows, one with C reads again.
        bool reread = !table_;
        for (const QString& f : std::as_const(needed))
            reread = reread || !tableFields_.contains(f, Qt::CaseInsensitive);
        if (reread) {
            table_.reset();
            tableFields_.clear();
            // A failed read leaves the list without rows; the layout still shows.
            platform::ErrorTrap::run("PrintPreview", "relayout", [&] {
                if (rows_)
                    table_ = rows_(*layout_);
                // Set only once the read has returned. After a failure table_ is empty and the
                // next relayout tries again.
                tableFields_ = needed;
            });
        }
        // Gives the paper size the document is laid out for. The page layout of printer_ is also
        // the starting point for printList and saveAsPdf.
        const QSizeF paper = PreparePageDevice(printer_, *layout_);
        doc_ = std::make_unique<PrintDocument>(*layout_, table_, paper, ctx_);
        // A problem with the document as a whole takes precedence over the note on fields the list
        // does not have.
        QString status = doc_->problem();
        if (status.isEmpty() && !doc_->missingFields().isEmpty())
            status = QStringLiteral("Not in this list, so not printed: %1.").arg(doc_->missingFields().join(", "));
        lab_Status->setText(status);
    }
    // Pages are painted as they come into view: page 1 shows at once.
    if (doc_)
        vp->setPages(doc_->pageCount(), doc_->paper(), [this](QPainter& painter, int page) {
            if (doc_)
                doc_->paintPage(painter, page);
        });
    else
        vp->setPages(0, QSizeF(), {});
    updatePageLabel();
}

int PrintPreview::shownPages() const { return vp->pageCount(); }

int PrintPreview::currentPage() const { return vp->currentPage(); }

// Brings the page label and the buttons in line with the current page. Paging goes by what the
// view holds, while printing and PDF go by the document.
void PrintPreview::updatePageLabel()
{
    const int count = doc_ ? doc_->pageCount() : 0;
    const bool any = vp->pageCount() > 0;
    lab_Page->setText(
        count ? QStringLiteral("Page %1 of %2").arg(vp->currentPage()).arg(count) : QStringLiteral("No pages"));
    const int page = vp->currentPage();
    act_First->setEnabled(any && page > 1);
    act_Previous->setEnabled(any && page > 1);
    act_Next->setEnabled(any && page < vp->pageCount());
    act_Last->setEnabled(any && page < vp->pageCount());
    act_Print->setEnabled(count > 0);
    act_Pdf->setEnabled(count > 0);
}

// Prepares the device for the shown layout and returns a document laid out for its paper, or null
// when doc_ already fits. layout_ must be set, which it is whenever doc_ exists.
std::unique_ptr<PrintDocument> PrintPreview::documentFor(QPagedPaintDevice& device) const
{
    const QSizeF paper = PreparePageDevice(device, *layout_);
    // Both sides must match to less than 1, so rounding between devices does not cause a second
    // layout.
    if (doc_ && qAbs(paper.width() - doc_->paper().width()) < 1 && qAbs(paper.height() - doc_->paper().height()) < 1)
        return nullptr;
    return std::make_unique<PrintDocument>(*layout_, table_, paper, ctx_);
}

void PrintPreview::printList()
{
    if (!doc_ || doc_->pageCount() == 0)
        return;
    QPrinter printer(QPrinter::HighResolution);
    // The dialog starts with the page layout of the preview; the user may choose another there.
    printer.setPageLayout(printer_.pageLayout());
    printer.setDocName(windowTitle());
    bool go = false;
    if (printPrompt())
        go = printPrompt()(printer, this);
    else if (!Dialogs::scripted()) {
        QPrintDialog dlg(&printer, this);
        dlg.setMinMax(1, doc_->pageCount());
        dlg.setOption(QAbstractPrintDialog::PrintPageRange, true);
        go = dlg.exec() == QDialog::Accepted;
    }
    if (!go)
        return;
    platform::BusyCursor busy;
    // Asked after the dialog, because a different paper chosen there changes how the rows fall
    // onto pages. The pointer must live as long as doc, which may refer to it.
    const std::unique_ptr<PrintDocument> other = documentFor(printer);
    const PrintDocument& doc = other ? *other : *doc_;
    // The printer counts pages from 1 and PaintPages from 0: pages 2 to 5 become 1 to 4. Without a
    // range, all pages are printed.
    const bool range = printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0;
    const int from = range ? printer.fromPage() - 1 : 0;
    const int to = range && printer.toPage() > 0 ? printer.toPage() - 1 : doc.pageCount() - 1;
    if (!PaintPages(doc, printer, from, to))
        Dialogs::message(this, QStringLiteral("The list could not be printed."), Dialogs::Icon::Critical);
}

void PrintPreview::saveAsPdf()
{
    if (!doc_ || doc_->pageCount() == 0)
        return;
    // Starts in the folder last used in this window, or in the home folder the first time.
    const QString start = pdfFolder_.isEmpty() ? QDir::homePath() : pdfFolder_;
    QString file = Dialogs::saveFile(
        this, {QStringLiteral("PDF Files"), QStringLiteral("*.pdf")}, QStringLiteral("Save the List as PDF"), start);
    if (file.isEmpty())
        return;
    // The ending is added before the test for an existing file, so the question is about the file
    // that would really be replaced.
    if (!file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        file += QStringLiteral(".pdf");
    if (QFileInfo::exists(file) &&
        Dialogs::message(this, QStringLiteral("\"%1\" already exists.\n\nReplace it?").arg(file),
            Dialogs::Icon::Question, Dialogs::Buttons::YesNo) != Dialogs::Answer::Yes)
        return;
    // Remembered as soon as the file is settled, even if writing it fails afterwards.
    pdfFolder_ = QFileInfo(file).absolutePath();

    platform::BusyCursor busy;
    platform::AtomicFileWriter out(file);
    QString why;
    bool ok = out.open(&why);
    // The writer and the device live in this block only, so both are gone before the commit gives
    // the file its name. The PDF writer is declared last and thus destroyed first, while its
    // device is still there.
    if (ok) {
        AtomicDevice device(out);
        // A QIODevice refuses to write until it is opened.
        device.open(QIODevice::WriteOnly);
        QPdfWriter writer(&device);
        writer.setPageLayout(printer_.pageLayout());
        writer.setCreator(QStringLiteral("Korvel Scenecase"));
        // The title may contain the same tokens as the page texts; they are filled in as on page
        // 1, and line breaks become blanks.
        writer.setTitle(ReplaceTokens(layout_->reportTitle, 1, doc_->pageCount(), ctx_).replace(u'\n', u' '));
        const std::unique_ptr<PrintDocument> other = documentFor(writer);
        const PrintDocument& doc = other ? *other : *doc_;
        ok = PaintPages(doc, writer, 0, doc.pageCount() - 1);
    }
    // The file gets its name only when all pages were painted. The commit can still fail and then
    // gives its own reason; a failure while painting left none, so the writer is asked for it.
    if (ok)
        ok = out.commit(&why);
    else if (why.isEmpty())
        why = out.errorString();
    if (!ok)
        Dialogs::message(this,
            QStringLiteral("The PDF file \"%1\" could not be written: %2").arg(file, why),
            Dialogs::Icon::Critical);
}

// Asks about unsaved layout changes if the user may save them. Cancel, or Yes followed by a failed
// save, keeps the window open; No closes it and drops the changes.
void PrintPreview::closeEvent(QCloseEvent* event)
{
    if (AccessMode >= 1 && layoutChanged()) {
        const Dialogs::Answer a = Dialogs::message(this,
            QStringLiteral("The layout \"%1\" has been changed. Save the changes?").arg(ctx_.layoutFile),
            Dialogs::Icon::Question, Dialogs::Buttons::YesNoCancel);
        if (a == Dialogs::Answer::Cancel || (a == Dialogs::Answer::Yes && !saveLayout())) {
            event->ignore();
            return;
        }
    }
    event->accept();
    // Emitted only when the window really closes, since a refused close has returned above.
    emit closed();
}
