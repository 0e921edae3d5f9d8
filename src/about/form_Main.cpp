/*
 * Builds the fixed-size About dialog, scrolls its credits and handles its links and a hidden drag.
 * The constructor builds both tab pages, fills the contact labels from the settings and starts the
 * timer that moves the credits picture. The two build functions install the dialog as event filter
 * on their widgets, so hover, clicks, the drag and the drop all meet in eventFilter, which calls
 * linkAddress or startDrag. Scroll positions are kept in twips and turned into pixels only when a
 * widget is placed.
 */
#include "about/form_Main.h"

#include "about/AboutImages.h"
#include "store/Common.h"
#include "store/Module.h"
#include "store/Settings.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace about {

namespace {

constexpr int kTwipsPerPixel = 15;
// The division cuts off any remainder, so use multiples of 15 for exact places: 3075 gives 205
// pixels.
int px(int twips) { return twips / kTwipsPerPixel; }

// The credits picture: 3090 x 14010 twips, first at top 15; it re-enters
// from the box's bottom edge at 1080.
constexpr int kThanksHeight = 14010;
constexpr int kThanksWidth = 3090;
// thanksTop_ in the header starts with the same 15. Change both together, or the picture jumps on
// its first move.
constexpr int kThanksFirstTop = 15;
// This is pixel row 72, the last row of the 73 pixel high box, so the picture enters without a
// gap.
constexpr int kThanksReentry = 1080;
constexpr int kThanksStep = 15;
constexpr int kThanksStartDelay = 20;
constexpr int kTickMs = 70;

const QString kLink1 = QStringLiteral("https://www.sqlite.org/");
const QString kLink2 = QStringLiteral("https://www.qt.io/");
const QString kLink3 = QStringLiteral("https://www.debian.org/");
const QString kLink4 = QStringLiteral("https://www.example.com/scenecase/team.jpg");

const QColor kLinkBlue(0, 0, 128);

QFrame* separator(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

// m is kept by reference and read again when a contact link is clicked, so it must outlive the
// window. Both pages have to exist before the settings go into their labels. The window's size is
// fixed while lab_Email still holds its placeholder, so the length of the address does not count
// in it.
form_Main::form_Main(sc::Module& m, int page, QWidget* parent) : QDialog(parent), m_(m)
{
    setObjectName(QStringLiteral("form_Main"));
    setWindowTitle(QStringLiteral("About Korvel Scenecase"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);

    auto* outer = new QHBoxLayout(this);
    auto* logoPlace = new QGridLayout;
    const QSize logoSize(px(3570), px(3720));
    img_Logo = new QLabel(this);
    img_Logo->setObjectName(QStringLiteral("img_Logo"));
    img_Logo->setPixmap(images::logo(logoSize, false));
    img_Logo->setFixedSize(logoSize);
    // Without this the label gets no drag events, and eventFilter would have nothing to handle for
    // it.
    img_Logo->setAcceptDrops(true);
    img_Logo->installEventFilter(this);
    img_LogoEvil = new QLabel(this);
    img_LogoEvil->setObjectName(QStringLiteral("img_LogoEvil"));
    img_LogoEvil->setPixmap(images::logo(logoSize, true));
    img_LogoEvil->setFixedSize(logoSize);
    img_LogoEvil->setToolTip(QStringLiteral("Yeah, it's kinda lame... but it looks definately cool."));
    img_LogoEvil->hide();
    // Both logos share one grid cell and have the same size, so swapping them on a drop moves
    // nothing else in the window.
    logoPlace->addWidget(img_Logo, 0, 0, Qt::AlignTop);
    logoPlace->addWidget(img_LogoEvil, 0, 0, Qt::AlignTop);
    outer->addLayout(logoPlace);

    auto* right = new QVBoxLayout;
    tab_Main = new QTabWidget(this);
    tab_Main->setObjectName(QStringLiteral("tab_Main"));
    tab_Main->tabBar()->setUsesScrollButtons(false);
    tab_Main->addTab(buildAboutPage(), QStringLiteral("About "));
    tab_Main->addTab(buildContactPage(), QStringLiteral("Contacting Us "));
    // Without tracking, moves arrive only while a button is held, and a link could keep its
    // underline after the pointer went up to the tabs.
    tab_Main->tabBar()->setMouseTracking(true);
    tab_Main->tabBar()->installEventFilter(this);
    right->addWidget(tab_Main, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cmd_Close = new QPushButton(QStringLiteral("Close"), this);
    cmd_Close->setObjectName(QStringLiteral("cmd_Close"));
    // In a dialog Enter could otherwise press this button. Escape still closes the window through
    // QDialog.
    cmd_Close->setAutoDefault(false);
    connect(cmd_Close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cmd_Close);
    right->addLayout(buttons);
    outer->addLayout(right, 1);

    // The window is as the About box was drawn, larger only where the fonts
    // of this desktop need more room.
    setFixedSize(sizeHint().expandedTo(QSize(px(7260), px(4260))));

    // Window load.
    lab_Email->setText(sc::settingText(m_, QStringLiteral("Email")));
    lab_PageLink->setToolTip(sc::settingText(m_, QStringLiteral("PageURL")));
    tab_Main->setCurrentIndex(page == 1 ? 1 : 0);

    tim_Thanks = new QTimer(this);
    tim_Thanks->setObjectName(QStringLiteral("tim_Thanks"));
    tim_Thanks->setInterval(kTickMs);
    connect(tim_Thanks, &QTimer::timeout, this, &form_Main::tim_Thanks_Timer);
    // Ticks come only once the event loop runs, and they go on while the contact page is in front.
    tim_Thanks->start();
}

// The page is made without a parent; addTab hands it to tab_Main, which then owns it. Inside the
// credits box the order of creation is also the stacking order: the picture lowest, the cue above
// it and the four edge lines on top.
QWidget* form_Main::buildAboutPage()
{
    auto* page = new QWidget;
    page->setMouseTracking(true);
    page->installEventFilter(this);
    auto* box = new QVBoxLayout(page);
    box->setSpacing(4);

    auto* head = new QHBoxLayout;
    img_Icon = new QLabel(page);
    img_Icon->setObjectName(QStringLiteral("img_Icon"));
    img_Icon->setPixmap(images::icon(QSize(32, 32)));
    img_Icon->setFixedSize(32, 32);
    img_Tapewright = new QLabel(page);
    img_Tapewright->setObjectName(QStringLiteral("img_Tapewright"));
    img_Tapewright->setPixmap(images::product(QSize(140, 36)));
    img_Tapewright->setFixedSize(140, 36);
    head->addWidget(img_Icon);
    head->addWidget(img_Tapewright);
    head->addStretch(1);
    box->addLayout(head);

    lab_Version = new QLabel(QStringLiteral("Version 3.0"), page);
    lab_Version->setObjectName(QStringLiteral("lab_Version"));
    QFont bold = lab_Version->font();
    bold.setBold(true);
    lab_Version->setFont(bold);
    auto* platformLine = new QLabel(QStringLiteral("for Linux"), page);
    auto* versionLine = new QHBoxLayout;
    versionLine->addWidget(lab_Version);
    versionLine->addWidget(platformLine);
    versionLine->addStretch(1);
    box->addLayout(versionLine);
    box->addWidget(separator(page));
    box->addWidget(new QLabel(QStringLiteral("Copyright \u00A9 Korvel Software."), page));
    box->addWidget(new QLabel(QStringLiteral("All rights reserved."), page));
    box->addWidget(separator(page));

    // The credits box: white, framed by four thin lines, the tall credits
    // picture clipped inside it.
    frm_Thanks = new QFrame(page);
    frm_Thanks->setObjectName(QStringLiteral("frm_Thanks"));
    frm_Thanks->setFixedSize(px(3075), px(1095));
    frm_Thanks->setAutoFillBackground(true);
    QPalette white = frm_Thanks->palette();
    white.setColor(QPalette::Window, Qt::white);
    frm_Thanks->setPalette(white);

    pic_Thanks = new QLabel(frm_Thanks);
    pic_Thanks->setObjectName(QStringLiteral("pic_Thanks"));
    const QSize creditsSize(px(kThanksWidth), px(kThanksHeight));
    pic_Thanks->setPixmap(images::credits(creditsSize));
    pic_Thanks->setGeometry(QRect(QPoint(0, px(kThanksFirstTop)), creditsSize));

    // The tops are twips within the picture and fall into the gaps that images::credits leaves:
    // 5550 / 15 = 370 lies between its lines at 340 and 398. The labels are children of
    // pic_Thanks, so they scroll and hide with it. Each entry holds the address of a member, which
    // the loop sets to the new label.
    const struct {
        QLabel** label;
        const char* name;
        const char* text;
        int top;
    } links[] = {{&lab_ThanksLink2, "lab_ThanksLink2", "The Qt framework", 5550},
                 {&lab_ThanksLink1, "lab_ThanksLink1", "SQLite", 6285},
                 {&lab_ThanksLink3, "lab_ThanksLink3", "Debian GNU/Linux", 8745},
                 {&lab_ThanksLink4, "lab_ThanksLink4", "Our team", 9510}};
    for (const auto& l : links) {
        auto* label = new QLabel(QString::fromLatin1(l.text), pic_Thanks);
        label->setObjectName(QLatin1String(l.name));
        label->setAlignment(Qt::AlignHCenter);
        label->setAttribute(Qt::WA_TranslucentBackground);
        QFont f = label->font();
        f.setUnderline(true);
        label->setFont(f);
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, kLinkBlue);
        label->setPalette(p);
        label->setCursor(Qt::PointingHandCursor);
        label->setGeometry(0, px(l.top), creditsSize.width(), label->sizeHint().height());
        label->installEventFilter(this);
        *l.label = label;
    }
    lab_EasterEgg = new QLabel(pic_Thanks);
    lab_EasterEgg->setObjectName(QStringLiteral("lab_EasterEgg"));
    lab_EasterEgg->setAttribute(Qt::WA_TranslucentBackground);
    // Pixel rows 888 to 903 of the picture, below the closing reel that ends near 808. The label
    // crosses the box for about six seconds of each pass, and only then can it be dragged.
    lab_EasterEgg->setGeometry(px(1200), px(13320), px(690), px(240));
    lab_EasterEgg->installEventFilter(this);

    pic_ThanksCigBurn = new QLabel(frm_Thanks);
    pic_ThanksCigBurn->setObjectName(QStringLiteral("pic_ThanksCigBurn"));
    const QSize cueSize(px(225), px(165));
    pic_ThanksCigBurn->setPixmap(images::cue(cueSize));
    // One pixel in from the top and the right, so the edge lines do not cover it: x = 205 - 15 - 1
    // = 189.
    pic_ThanksCigBurn->setGeometry(QRect(QPoint(frm_Thanks->width() - cueSize.width() - 1, 1), cueSize));
    pic_ThanksCigBurn->hide();

    for (const QRect& r : {QRect(0, 0, frm_Thanks->width(), 1), QRect(0, frm_Thanks->height() - 1, frm_Thanks->width(), 1),
                           QRect(0, 0, 1, frm_Thanks->height()), QRect(frm_Thanks->width() - 1, 0, 1, frm_Thanks->height())}) {
        auto* edge = new QFrame(frm_Thanks);
        edge->setGeometry(r);
        edge->setAutoFillBackground(true);
        QPalette p = edge->palette();
        p.setColor(QPalette::Window, Qt::black);
        edge->setPalette(p);
    }
    box->addWidget(frm_Thanks, 0, Qt::AlignHCenter);
    box->addStretch(1);
    return page;
}

// The label starts without an underline, which eventFilter adds on hover. Tracking is needed so
// that moves arrive with no button held.
QLabel* form_Main::makeLink(const QString& name, const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, kLinkBlue);
    l->setPalette(p);
    l->setCursor(Qt::PointingHandCursor);
    l->setMouseTracking(true);
    l->installEventFilter(this);
    return l;
}

QWidget* form_Main::buildContactPage()
{
    auto* page = new QWidget;
    page->setMouseTracking(true);
    page->installEventFilter(this);
    auto* box = new QVBoxLayout(page);
    auto text = [page](const QString& html) {
        auto* l = new QLabel(html, page);
        l->setTextFormat(Qt::RichText);
        l->setWordWrap(true);
        l->setMouseTracking(true);
        return l;
    };
    box->addWidget(text(QStringLiteral("Do you have any Problems, Suggestions or Questions about <b>Scenecase</b>?")));
    box->addWidget(text(QStringLiteral("Send an Email to:")));
    lab_Email = makeLink(QStringLiteral("lab_Email"), QStringLiteral("email"), page);
    lab_Email->setToolTip(QStringLiteral("Click here to start Default Email Client"));
    box->addWidget(lab_Email);
    box->addWidget(separator(page));
    box->addWidget(text(QStringLiteral("Do you want to keep informed about the latest <b>Updates</b> for "
                                       "<b>Scenecase</b>?")));
    box->addWidget(text(QStringLiteral("Click here to visit the...")));
    lab_PageLink = makeLink(QStringLiteral("lab_PageLink"), QStringLiteral("Korvel Software Website"), page);
    box->addWidget(lab_PageLink);
    box->addStretch(1);
    return page;
}

// ------------------------------------------------------------------ credits

void form_Main::tim_Thanks_Timer()
{
    // Once the start delay is over, the picture's top after tick t is 315 - 15t twips. The cue's
    // tick numbers rely on this: it shows for three ticks from 471 and again from 501, about 0.2
    // seconds each time.
    ++ThanksTick;
    // The count stops at 21, so the pause happens once per window and not on every pass.
    if (ThanksDelay <= kThanksStartDelay)
        ++ThanksDelay;
    // The cue flashes twice a pass.
    if (ThanksTick == 471 || ThanksTick == 472 || ThanksTick == 501 || ThanksTick == 502)
        pic_ThanksCigBurn->show();
    else if (ThanksTick == 474 || ThanksTick == 504)
        pic_ThanksCigBurn->hide();
    if (ThanksDelay > kThanksStartDelay)
        thanksTop_ -= kThanksStep;
    // At -14010 the last row has just left the box. The next step gives -14025, at tick 956, and
    // starts a new pass of 1007 ticks, about 70 seconds.
    if (thanksTop_ < -kThanksHeight) {
        // Out of the box at the top: in again from the bottom edge.
        pic_Thanks->hide();
        thanksTop_ = kThanksReentry;
        pic_Thanks->move(pic_Thanks->x(), px(thanksTop_));
        pic_Thanks->show();
        // Keeps the cue at the same place in the picture on every pass. At tick 471 the top is 15
        // - 451 x 15 = -6750 on the first pass and 1080 - 522 x 15 = -6750 on later ones. Work it
        // out again if the first top, the re-entry, the step or the start delay changes.
        ThanksTick = -51;
        return;
    }
    pic_Thanks->move(pic_Thanks->x(), thanksTop_ / kTwipsPerPixel);
}

// Compares pointers, so only this window's own labels match, and another label gives an empty
// string. The two contact addresses are read from the settings at each call; the credits links are
// constants.
QString form_Main::linkAddress(const QLabel* link) const
{
    if (link == lab_Email)
        return QStringLiteral("mailto:") + sc::settingText(m_, QStringLiteral("Email"));
    if (link == lab_PageLink)
        return sc::settingText(m_, QStringLiteral("PageURL"));
    if (link == lab_ThanksLink1)
        return kLink1;
    if (link == lab_ThanksLink2)
        return kLink2;
    if (link == lab_ThanksLink3)
        return kLink3;
    if (link == lab_ThanksLink4)
        return kLink4;
    return QString();
}

// ------------------------------------------------------------------ mouse

QString form_Main::dragFormat() { return QStringLiteral("application/x-korvel-scenecase-label"); }

void form_Main::setUnderlined(QLabel* link, bool on)
{
    QFont f = link->font();
    // This runs on every mouse move over a page, so an unchanged font is left alone to spare a new
    // layout and repaint.
    if (f.underline() == on)
        return;
    f.setUnderline(on);
    link->setFont(f);
}

// Called on the press itself, so the drag starts without a minimum distance. The caption travels
// as UTF-8 under dragFormat, and the drop branch of eventFilter compares it with the label's text.
void form_Main::startDrag()
{
    auto* data = new QMimeData;
    data->setData(dragFormat(), lab_EasterEgg->text().toUtf8());
    // Must be on the heap, because Qt deletes the QDrag itself after the drag.
    auto* drag = new QDrag(lab_EasterEgg);
    drag->setMimeData(data);
    drag->setPixmap(images::dragIcon());
    // The middle of the 24 pixel star, so it is centred on the pointer.
    drag->setHotSpot(QPoint(12, 12));
    drag->exec(Qt::MoveAction);
}

bool form_Main::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    auto* link = qobject_cast<QLabel*>(watched);
    // The test for a null link matters while the window is being built: a page is no QLabel, so
    // link is null for its events, and it would equal a lab_Email that does not exist yet.
    const bool contactLink = link && (link == lab_Email || link == lab_PageLink);
    const bool creditsLink = link && (link == lab_ThanksLink1 || link == lab_ThanksLink2 ||
                                      link == lab_ThanksLink3 || link == lab_ThanksLink4);

    if (contactLink && (type == QEvent::MouseMove || type == QEvent::Enter)) {
        setUnderlined(link, true);
        // Not on to the page below, which would take the underline off.
        return type == QEvent::MouseMove;
    }
    // The watched objects that are not labels are the two pages and the tab bar.
    if (!link && type == QEvent::MouseMove && watched->isWidgetType()) {
        // Over the page strip the links lose their underline.
        setUnderlined(lab_Email, false);
        setUnderlined(lab_PageLink, false);
    }

    if ((contactLink || creditsLink) && type == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // Opened on release of the left button; other buttons fall through to QDialog. Returning
        // true keeps the event from the label.
        sc::RunLink(linkAddress(link), this);
        return true;
    }
    if (watched == lab_EasterEgg && type == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        startDrag();
        return true;
    }
    if (watched == img_Logo) {
        if (type == QEvent::DragEnter || type == QEvent::DragMove) {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both. Data of a
            // foreign format is refused here already, before any drop.
            auto* e = static_cast<QDragMoveEvent*>(event);
            if (e->mimeData()->hasFormat(dragFormat())) {
                e->setDropAction(Qt::MoveAction);
                e->accept();
            } else {
                e->ignore();
            }
            return true;
        }
        if (type == QEvent::Drop) {
            auto* e = static_cast<QDropEvent*>(event);
            const QMimeData* data = e->mimeData();
            if (data->hasFormat(dragFormat()) && QString::fromUtf8(data->data(dragFormat())) == lab_EasterEgg->text()) {
                // The swap goes one way: no code in this class shows img_Logo again, so the night
                // logo stays for the life of the window.
                img_LogoEvil->show();
                img_Logo->hide();
                e->setDropAction(Qt::MoveAction);
                e->accept();
            } else {
                e->ignore();
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace about
