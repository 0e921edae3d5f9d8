/*
 * Shows one picture in a frameless tool window, under a thin strip that stands in for a title bar.
 * ShowPicture fills it in one of two modes chosen by the "PictureFormat" setting: either the
 * window takes the picture's size, or the picture area follows the window and sc::DisplayPicture
 * draws it. Each resize runs Form_Resize, which enforces the first mode or starts a timer that
 * redraws in the second. The path kept in the tooltip of pic_Picture is the shared state that the
 * popup commands and the timer work from. Closing saves the placement and detaches the window from
 * the main window.
 */
#include "mainwin/form_Picture.h"

#include "mainwin/form_Main.h"
#include "core/BusyCursor.h"
#include "core/Dialogs.h"
#include "core/ErrorTrap.h"
#include "store/Common.h"
#include "store/Module.h"
#include "store/Picture.h"
#include "storewin/PictureDisplay.h"
#include "store/Settings.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

using platform::ErrorTrap;

namespace {

constexpr const char* kFile = "form_Picture";
constexpr int kTwipsPerPixel = 15;

// Rounds to the nearest pixel, halves away from zero: 165 twips give 11, 100 twips (6.67) give 7.
int px(double twips) { return int(std::lround(twips / kTwipsPerPixel)); }

} // namespace

form_Picture::form_Picture(sc::Module& m, form_Main& f)
    : QWidget(&f, Qt::Tool | Qt::FramelessWindowHint), m_(m), f_(f)
{
    setObjectName(QStringLiteral("form_Picture"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);

    lab_TitleBar = new QLabel(this);
    lab_TitleBar->setObjectName(QStringLiteral("lab_TitleBar"));
    lab_TitleBar->setToolTip(QStringLiteral("Show Picture"));
    lab_TitleBar->setAutoFillBackground(true);
    QPalette bar = lab_TitleBar->palette();
    // The active group's highlight colour is set for all colour groups, so the strip looks the
    // same when the window loses focus.
    bar.setColor(QPalette::Window, palette().color(QPalette::Active, QPalette::Highlight));
    lab_TitleBar->setPalette(bar);
    form_Main::setTwipsGeometry(lab_TitleBar, 0, 0, 2000, 120);

    pic_Picture = new QFrame(this);
    pic_Picture->setObjectName(QStringLiteral("pic_Picture"));
    pic_Picture->setFrameShape(QFrame::NoFrame);
    form_Main::setTwipsGeometry(pic_Picture, 0, 165, 2000, 2000);
    img_Picture = new QLabel(pic_Picture);
    img_Picture->setObjectName(QStringLiteral("img_Picture"));
    img_Picture->hide();

    // Re-fitting waits for a pause in a series of resizes.
    tim_Resize = new QTimer(pic_Picture);
    tim_Resize->setObjectName(QStringLiteral("tim_Resize"));
    // Each resize restarts the wait: resizes at 0, 100 and 150 ms give a single redraw at about
    // 350 ms.
    tim_Resize->setInterval(200);
    tim_Resize->setSingleShot(true);
    connect(tim_Resize, &QTimer::timeout, this, &form_Picture::tim_Resize_Timer);

    cmd_Cancel = new QPushButton(this);
    cmd_Cancel->setObjectName(QStringLiteral("cmd_Cancel"));
    // Lies outside the window's visible area and takes no focus. It exists so that Escape can
    // close through its click.
    cmd_Cancel->setGeometry(-100, -100, 10, 10);
    cmd_Cancel->setFocusPolicy(Qt::NoFocus);
    connect(cmd_Cancel, &QPushButton::clicked, this, &QWidget::close);

    mnu_Popup = new QMenu(QStringLiteral("Popup"), this);
    mnu_Popup->setObjectName(QStringLiteral("mnu_Popup"));
    mnu_Viewer = mnu_Popup->addAction(QStringLiteral("Launch Picture Viewer"));
    mnu_Viewer->setObjectName(QStringLiteral("mnu_Viewer"));
    mnu_Popup->addSeparator();
    mnu_Clipboard = mnu_Popup->addAction(QStringLiteral("Copy to Clipboard"));
    mnu_Clipboard->setObjectName(QStringLiteral("mnu_Clipboard"));
    mnu_Popup->addSeparator();
    mnu_Close = mnu_Popup->addAction(QStringLiteral("Close"));
    mnu_Close->setObjectName(QStringLiteral("mnu_Close"));
    connect(mnu_Viewer, &QAction::triggered, this, &form_Picture::mnu_Viewer_Click);
    connect(mnu_Clipboard, &QAction::triggered, this, &form_Picture::mnu_Clipboard_Click);
    connect(mnu_Close, &QAction::triggered, this, &QWidget::close);

    // Mouse presses on these three reach eventFilter first, so dragging and the popup work
    // wherever the person presses on them.
    for (QWidget* w : {static_cast<QWidget*>(lab_TitleBar), static_cast<QWidget*>(pic_Picture),
                       static_cast<QWidget*>(img_Picture)})
        w->installEventFilter(this);

    f_.picture_ = this;
}

// The main window's pointer clears itself; the main window may already be
// half destroyed when its children go.
form_Picture::~form_Picture() = default;

// Only the exact text "0" turns fitting off; any other text, an empty one included, makes the
// window follow the picture. The setting is read at each call, so a change counts from the next
// call on.
bool form_Picture::fitWindow() const { return sc::settingText(m_, QStringLiteral("PictureFormat")) != QLatin1String("0"); }

QString form_Picture::pictureFile() const { return pic_Picture->toolTip(); }

// Keeps only the file name of the remembered path and has sc::PicturePathFor build the path again,
// so "a/b/cover.jpg" is looked up as "cover.jpg". Empty while no picture is remembered.
QString form_Picture::picturePath() const
{
    const QString file = pictureFile();
    return file.isEmpty() ? QString() : sc::PicturePathFor(m_, QFileInfo(file).fileName());
}

// An empty path or an unreadable file is no error in the fitting mode: the image stays null with
// size 0 x 0, the label is emptied, and Form_Resize then holds the window at its minimum size.
void form_Picture::ShowPicture(const QString& path, const QString& caption)
{
    if (!fitWindow()) {
        natural_ = QSize();
        sc::DisplayPicture(m_, path, this, QStringLiteral("ShowPicture"));
        img_Picture->setToolTip(caption);
        return;
    }
    QImage picture;
    if (!path.isEmpty()) {
        QImageReader reader(path);
        // Applies the orientation stored in the file, so a 4000 x 3000 photo marked as turned by
        // 90 degrees is measured below as 3000 x 4000.
        reader.setAutoTransform(true);
        picture = reader.read();
    }
    img_Picture->setScaledContents(false);
    img_Picture->setPixmap(picture.isNull() ? QPixmap() : QPixmap::fromImage(picture));
    img_Picture->setGeometry(0, 0, picture.width(), picture.height());
    // Must be set before the window is resized below: that resize runs Form_Resize, which would
    // otherwise force the window back to the previous picture's size.
    natural_ = picture.size();
    pic_Picture->setToolTip(path);
    img_Picture->setToolTip(caption);
    // Form_Resize leaves the picture area alone in this mode, so its size has to be set here.
    pic_Picture->resize(picture.size());
    resize(picture.width() + px(kFrameMarginWidth), picture.height() + px(kFrameMarginHeight));
    img_Picture->show();
}

void form_Picture::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

// Works out the size the window should have, then applies it only if it differs. The minimum size
// holds in both modes.
void form_Picture::Form_Resize()
{
    ErrorTrap::run(kFile, "Form_Resize", [this] {
        const int W = width() * kTwipsPerPixel;
        form_Main::setTwipsGeometry(lab_TitleBar, 0, 0, W + 50, 120);
        QSize want = size();
        if (!fitWindow()) {
            tim_Resize->stop();
            const int H = height() * kTwipsPerPixel;
            form_Main::setTwipsGeometry(pic_Picture, 0, 165, W - kFrameMarginWidth, H - kFrameMarginHeight);
            tim_Resize->start();
        } else {
            // The window keeps the picture's size; the person cannot change it.
            want = QSize(natural_.width() + px(kFrameMarginWidth), natural_.height() + px(kFrameMarginHeight));
        }
        if (want.height() < px(kMinHeight))
            want.setHeight(px(kMinHeight));
        if (want.width() < px(kMinWidth))
            want.setWidth(px(kMinWidth));
        // This resize comes back through resizeEvent. The second pass finds the wanted size
        // already in place and so ends the recursion.
        if (want != size())
            resize(want);
    });
}

void form_Picture::tim_Resize_Timer()
{
    ErrorTrap::run(kFile, "tim_Resize_Timer", [this] {
        tim_Resize->stop();
        sc::DisplayPicture(m_, picturePath(), this, QStringLiteral("ShowPicture"));
    });
}

void form_Picture::preparePopup()
{
    const bool any = !pictureFile().isEmpty();
    mnu_Viewer->setEnabled(any);
    mnu_Clipboard->setEnabled(any);
}

// Returning true keeps a handled press from the label or frame. A right press on the strip is
// passed on, so the popup opens only over the picture area.
bool form_Picture::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton) {
            // The strip and the picture stand in for a caption bar.
            if (QWindow* w = windowHandle())
                w->startSystemMove();
            return true;
        }
        if (e->button() == Qt::RightButton && watched != lab_TitleBar) {
            preparePopup();
            mnu_Popup->popup(e->globalPosition().toPoint());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void form_Picture::mnu_Viewer_Click()
{
    ErrorTrap::run(kFile, "mnu_Viewer_Click", [this] {
        // Only a picture inside the picture folder is handed to the desktop.
        const QString path = picturePath();
        if (path.isEmpty())
            return;
        const QFileInfo fi(path);
        // The format is recognised from the file's contents, not its extension. A missing file
        // skips this test and goes on to RunFile.
        if (fi.isFile() && QImageReader::imageFormat(path).isEmpty()) {
            platform::Dialogs::message(this, QStringLiteral("The File is not a valid Picture."),
                                       platform::Dialogs::Icon::Warning);
            return;
        }
        // RunFile reports a file that has gone.
        sc::RunFile(fi.fileName(), fi.absolutePath());
    });
}

void form_Picture::mnu_Clipboard_Click()
{
    ErrorTrap::run(kFile, "mnu_Clipboard_Click", [this] {
        platform::BusyCursor busy;
        QClipboard* clip = QApplication::clipboard();
        // Cleared before loading, so a picture that cannot be read leaves the clipboard empty
        // instead of holding its former contents.
        clip->clear();
        // The picture as loaded from its file, not as scaled on screen.
        const QImage picture(picturePath());
        if (!picture.isNull())
            clip->setImage(picture);
    });
}

void form_Picture::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        cmd_Cancel->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void form_Picture::keyReleaseEvent(QKeyEvent* event)
{
    // A held key also sends release events marked as auto-repeat; only the real release closes the
    // window.
    if (event->key() == Qt::Key_F7 && !event->isAutoRepeat()) {
        close();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void form_Picture::closeEvent(QCloseEvent* event)
{
    ErrorTrap::run(kFile, "Form_Unload", [this] {
        // A pending redraw must not fire once the window is closing.
        tim_Resize->stop();
        // The end of the program leaves the window to open again at the next start.
        if (programEnding_)
            return;
        // Closed by the person: it stays closed at the next start, as the
        // Show Picture command leaves it.
        sc::saveSetting(m_, QStringLiteral("StartUpShowShowPicture"), QStringLiteral("0"));
        // Saved in twips like the other positions: x = 100 pixels is stored as 1500.
        sc::saveSettingNumber(m_, QStringLiteral("PictureLeft"), double(x() * kTwipsPerPixel));
        sc::saveSettingNumber(m_, QStringLiteral("PictureTop"), double(y() * kTwipsPerPixel));
        sc::saveSettingNumber(m_, QStringLiteral("PictureHeight"), double(height() * kTwipsPerPixel));
        sc::saveSettingNumber(m_, QStringLiteral("PictureWidth"), double(width() * kTwipsPerPixel));
        if (f_.mnu_FeaturesShowPicture)
            f_.mnu_FeaturesShowPicture->setChecked(false);
    });
    // The early return above leaves only the lambda, so the close is accepted at program end too.
    // Qt deletes the window later, from the event loop, so the main window's pointer would still
    // lead to this closing window if it were not cleared by hand.
    event->accept();
    // Unloaded: the next Show Picture makes a new window.
    if (f_.picture_ == this)
        f_.picture_ = nullptr;
}
