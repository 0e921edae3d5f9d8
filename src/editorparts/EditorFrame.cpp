/*
 * Builds the shared dialog frame in two stages and serves its keys through an event filter on the
 * whole application. A window calls openFrame, adds its pages, then calls closeFrame; enableStore,
 * setOkDefault and FrameKeyUp work on widgets made there and must not run earlier. The filter
 * notes a key when it goes down and passes its release to serveKey, which by default leads to
 * FrameKeyUp and on to a command, a page turn or the virtual step method. Focus changes decide
 * alongside this whether Enter presses OK.
 */
#include "editorparts/EditorFrame.h"

#include "editorparts/EditorParts.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace sc {

EditorFrame::EditorFrame(QWidget* parent, Qt::WindowFlags extraFlags) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | extraFlags);
    // The window sees every key of its controls first.
    qApp->installEventFilter(this);
    // Focus can move before closeFrame has made the buttons, hence the test of ok_. The two memo
    // tests are separate and in this order on purpose: going from one memo to another first
    // restores the default and then takes it away, so OK ends up not being the default.
    focusWatch_.watch(this, [this](QWidget* old, QWidget* now) {
        if (!ok_)
            return;
        if (isMemo(old))
            setOkDefault(ok_->isEnabled());
        if (isMemo(now))
            setOkDefault(false);
    });
}

// The body runs before the members are destroyed, so the filter is off before keyOnce_ and
// servedAt_ go.
EditorFrame::~EditorFrame() { qApp->removeEventFilter(this); }

void EditorFrame::openFrame()
{
    outer_ = new QVBoxLayout(this);
    tab_Main = new QTabWidget(this);
    tab_Main->setObjectName(QStringLiteral("tab_Main"));
    // Every page caption whole: the window is at least as wide as the strip.
    tab_Main->tabBar()->setUsesScrollButtons(false);
    tab_Main->tabBar()->setElideMode(Qt::ElideNone);
    outer_->addWidget(tab_Main);
}

// Needs outer_ and tab_Main from openFrame. The foot is filled from left to right: command bar,
// step bar, a stretch that pushes the rest to the right, then OK, Apply and the closing button.
void EditorFrame::closeFrame(const Foot& foot, const std::function<void(QToolBar*)>& commands, const QIcon& stepBack,
                             const QIcon& stepForward)
{
    auto* bottom = new QHBoxLayout;
    tlb_Buttons = MakeToolBar(QStringLiteral("tlb_Buttons"), this);
    if (commands)
        commands(tlb_Buttons);
    bottom->addWidget(tlb_Buttons);
    tlb_Step = MakeToolBar(QStringLiteral("tlb_Step"), this);
    connect(AddToolButton(tlb_Step, QStringLiteral("Minus"), QStringLiteral("Step Back"), stepBack),
            &QAction::triggered, this, [this] { tlb_Step_ButtonClick(QStringLiteral("Minus")); });
    connect(AddToolButton(tlb_Step, QStringLiteral("Plus"), QStringLiteral("Step Forward"), stepForward),
            &QAction::triggered, this, [this] { tlb_Step_ButtonClick(QStringLiteral("Plus")); });
    bottom->addWidget(tlb_Step);
    bottom->addStretch(1);

    auto button = [this, bottom](const char* name, const QString& text, const std::function<void()>& onClick) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // Qt makes push buttons in a dialog auto-default, which would let Enter press Apply or the
        // closing button. It is turned off for all three here, and setOkDefault turns it on for OK
        // alone.
        b->setAutoDefault(false);
        bottom->addWidget(b);
        // An empty function is left unconnected, since calling one throws. The lambda holds its
        // own copy, so the Foot may be a temporary.
        if (onClick)
            connect(b, &QPushButton::clicked, this, [onClick] { onClick(); });
        return b;
    };
    ok_ = button(foot.okName, QStringLiteral("OK"), foot.onOk);
    apply_ = button(foot.applyName, QStringLiteral("Apply"), foot.onApply);
    close_ = button(foot.closeName, foot.closeText, foot.onClose);
    ok_->setEnabled(false);
    apply_->setEnabled(false);
    outer_->addLayout(bottom);
    outer_->setSizeConstraint(QLayout::SetFixedSize);
    // Connected last, so that the pages added before this don't call tab_Main_Click when the first
    // one becomes current.
    connect(tab_Main, &QTabWidget::currentChanged, this, [this] { tab_Main_Click(); });
}

void EditorFrame::tlb_Step_ButtonClick(const QString&) {}

void EditorFrame::tab_Main_Click() {}

// Null counts as no memo, which covers focus arriving from or leaving to nowhere. Classes derived
// from QPlainTextEdit count, but a memo in another window doesn't.
bool EditorFrame::isMemo(const QWidget* w) const
{
    return w && qobject_cast<const QPlainTextEdit*>(w) && w->window() == this;
}

void EditorFrame::enableStore(bool on)
{
    ok_->setEnabled(on);
    apply_->setEnabled(on);
    setOkDefault(on && !isMemo(QApplication::focusWidget()));
}

// Both properties change together: with auto-default left on, OK could become the default again
// just by getting the focus.
void EditorFrame::setOkDefault(bool on)
{
    ok_->setAutoDefault(on);
    ok_->setDefault(on);
}

bool EditorFrame::FrameKeyUp(int key)
{
    const int pages = tab_Main->count();
    switch (key) {
    case Qt::Key_F2:
    case Qt::Key_F3:
    case Qt::Key_F4: {
        static const char* const commands[] = {"New", "Standards", "Download"};
        // The codes of F2 to F4 are consecutive, so F4 gives index 2, "Download".
        QAction* a = ToolButtonAction(tlb_Buttons, QLatin1String(commands[key - Qt::Key_F2]));
        if (a && a->isEnabled())
            a->trigger();
        // A command that exists but is disabled still counts as handled; only a missing one gives
        // false.
        return a != nullptr;
    }
    case Qt::Key_F11:
        // Paging wraps around: with five pages, F11 on page 0 goes to page 4, and F12 on page 4
        // goes back to 0.
        tab_Main->setCurrentIndex(tab_Main->currentIndex() == 0 ? pages - 1 : tab_Main->currentIndex() - 1);
        return true;
    case Qt::Key_F12:
        tab_Main->setCurrentIndex(tab_Main->currentIndex() == pages - 1 ? 0 : tab_Main->currentIndex() + 1);
        return true;
    case Qt::Key_PageUp:
        tlb_Step_ButtonClick(QStringLiteral("Minus"));
        return true;
    case Qt::Key_PageDown:
        tlb_Step_ButtonClick(QStringLiteral("Plus"));
        return true;
    default:
        return false;
    }
}

// Modifiers are ignored here, so Ctrl+F12 turns the page like F12; a window that wants chords must
// override this.
void EditorFrame::serveKey(int key, Qt::KeyboardModifiers) { FrameKeyUp(key); }

// Key events are never swallowed: each path returns false, so the control still gets them. The
// filter sees the events of the whole application, hence the tests for a widget and for this
// window. Auto-repeats are dropped, so holding Page Down steps once.
bool EditorFrame::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type t = event->type();
    if ((t == QEvent::KeyPress || t == QEvent::KeyRelease) && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->isAutoRepeat() || w->window() != this)
            return false;
        if (t == QEvent::KeyPress) {
            keyOnce_.pressed(key);
            servedRelease_ = nullptr;
            return false;
        }
        // A key let go while a pick menu is up is the menu's.
        if (QApplication::activePopupWidget())
            return false;
        QWidget* focus = QApplication::focusWidget();
        const bool focusHere = focus && focus->window() == this;
        // With the focus in this window, only the focused widget's release is served; otherwise
        // only one that arrives at the window itself.
        if (!servedAlready(event, w) && (w == focus || (!focusHere && w == this))) {
            // Taken before serving, because serveKey may destroy the widget; the pointer then
            // turns null and servedAlready gives false.
            const QPointer<QWidget> at(w);
            // The modifiers held when the key went down: a chord whose Ctrl
            // is let go first still is the chord.
            serveKey(key->key(), keyOnce_.modifiers(key));
            keyOnce_.served(event);
            servedRelease_ = event;
            servedKey_ = key->key();
            servedAt_ = at;
        }
        return false;
    }
    return QDialog::eventFilter(watched, event);
}

// A release served at a text box and left unaccepted is offered to its page next: same event, same
// key, and the page is an ancestor of the box, so it is skipped. servedRelease_ is only compared,
// never read through, as that event may be gone.
bool EditorFrame::servedAlready(const QEvent* release, const QWidget* at) const
{
    // Another release may come at the same place in memory, but it starts
    // again where the keyboard is, not at a parent of where the last went.
    return release == servedRelease_ && static_cast<const QKeyEvent*>(release)->key() == servedKey_ && servedAt_ &&
           at != servedAt_ && at->isAncestorOf(servedAt_);
}

} // namespace sc
