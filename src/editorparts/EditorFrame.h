#pragma once
// The frame the editor windows are built in (the title editor, the title
// viewer, the customer dialog): pages in a strip, and under them the command
// bar, the step bar and OK, Apply and a closing button. Every key is served once, when it
// is let go, at the control that has the focus; the control gets it as well.
// Enter in a memo box starts a new line rather than pressing OK.

#include "platform/FocusWatch.h"
#include "platform/KeyOnce.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <functional>

class QIcon;
class QPushButton;
class QTabWidget;
class QToolBar;
class QVBoxLayout;

namespace sc {

class EditorFrame : public QDialog {
    Q_OBJECT
public:
    ~EditorFrame() override;

    QTabWidget* tab_Main = nullptr;
    QToolBar* tlb_Buttons = nullptr;
    QToolBar* tlb_Step = nullptr;

    // Steps to the previous ("Minus") or next ("Plus") record: the step bar
    // and Page Up, Page Down.
    virtual void tlb_Step_ButtonClick(const QString& key);
    // Another page was chosen.
    virtual void tab_Main_Click();

protected:
    // The buttons at the foot: object names, the closing button's caption,
    // and what each does when clicked.
    struct Foot {
        const char* okName;
        const char* applyName;
        const char* closeName;
        QString closeText;
        std::function<void()> onOk, onApply, onClose;
    };

    // A fixed-size dialog with a close box; `extraFlags` are added.
    explicit EditorFrame(QWidget* parent, Qt::WindowFlags extraFlags = {});

    // The page strip; the window adds its pages to tab_Main, then closes the
    // frame.
    void openFrame();
    // The foot: the command bar (`commands` puts its buttons in), the step
    // bar with the given pictures and the three buttons. OK and Apply start
    // disabled. From here on the window keeps the size its layout asks for.
    void closeFrame(const Foot& foot, const std::function<void(QToolBar*)>& commands, const QIcon& stepBack,
                    const QIcon& stepForward);

    QPushButton* okButton() const { return ok_; }
    QPushButton* applyButton() const { return apply_; }
    QPushButton* closeButton() const { return close_; }
    // OK and Apply enabled; OK the default unless a memo box has the focus.
    void enableStore(bool on);
    void setOkDefault(bool on);

    // The keys every frame knows: F2, F3 and F4 press the command bar's
    // "New", "Standards" and "Download" where it has them; F11 and F12 turn
    // the pages; Page Up and Page Down step. False for any other key.
    bool FrameKeyUp(int key);
    // A key let go in the window, with the modifiers it was let go with.
    virtual void serveKey(int key, Qt::KeyboardModifiers modifiers);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isMemo(const QWidget* w) const;
    bool servedAlready(const QEvent* release, const QWidget* at) const;

    QVBoxLayout* outer_ = nullptr;
    QPushButton *ok_ = nullptr, *apply_ = nullptr, *close_ = nullptr;
    platform::KeyOnce keyOnce_;
    // The release served last and where: on its way up through the parents
    // it is not served again (a dialog it opened may have moved the focus).
    const QEvent* servedRelease_ = nullptr;
    int servedKey_ = 0;
    QPointer<QWidget> servedAt_;
    platform::FocusWatch focusWatch_;   // last: it goes first
};

} // namespace sc
