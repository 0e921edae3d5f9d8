#pragma once
// The About window: the logo, the page "About " with the version and the
// scrolling credits, and the page "Contacting Us " with the maker's links.

#include <QDialog>
#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class QTabWidget;
class QTimer;

namespace sc {
struct Module;
}

namespace about {

class form_Main : public QDialog {
    Q_OBJECT
public:
    // page: the page shown first (0 About, 1 Contacting Us).
    form_Main(sc::Module& m, int page, QWidget* parent = nullptr);

    // --- controls, named as the program names them ---
    QLabel *img_Logo = nullptr, *img_LogoEvil = nullptr;
    QTabWidget* tab_Main = nullptr;
    QPushButton* cmd_Close = nullptr;
    QLabel *img_Icon = nullptr, *img_Tapewright = nullptr, *lab_Version = nullptr;
    QFrame* frm_Thanks = nullptr;
    QLabel *pic_Thanks = nullptr, *pic_ThanksCigBurn = nullptr;
    QLabel *lab_ThanksLink1 = nullptr, *lab_ThanksLink2 = nullptr, *lab_ThanksLink3 = nullptr,
           *lab_ThanksLink4 = nullptr, *lab_EasterEgg = nullptr;
    QLabel *lab_Email = nullptr, *lab_PageLink = nullptr;
    QTimer* tim_Thanks = nullptr;

    // The credits scroll: its counters and the credits picture's top in twips.
    int ThanksTick = 0;
    int ThanksDelay = 0;
    int thanksTop() const { return thanksTop_; }
    // One tick of tim_Thanks.
    void tim_Thanks_Timer();

    // The address behind each link label.
    QString linkAddress(const QLabel* link) const;
    // The type of what a drag of lab_EasterEgg carries: its caption.
    static QString dragFormat();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildAboutPage();
    QWidget* buildContactPage();
    QLabel* makeLink(const QString& name, const QString& text, QWidget* parent);
    void setUnderlined(QLabel* link, bool on);
    void startDrag();

    sc::Module& m_;
    int thanksTop_ = 15;
};

} // namespace about
