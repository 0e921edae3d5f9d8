#pragma once
#include <QImage>
#include <QWidget>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;
class form_Main;

namespace sc {
struct Module;
}

// The floating picture window beside the main window: the current title's
// picture, fitted to the window ("PictureFormat" "0") or the window fitted
// to the picture. No caption bar: the strip at the top moves it, a right
// click on the picture offers the viewer, the clipboard and Close. It keeps
// its place and size in the settings when it closes.
class form_Picture : public QWidget {
    Q_OBJECT
public:
    // Made by the Show Picture command; owned by (and registered with) f.
    form_Picture(sc::Module& m, form_Main& f);
    ~form_Picture() override;

    QLabel* lab_TitleBar = nullptr;
    QFrame* pic_Picture = nullptr;
    QLabel* img_Picture = nullptr;
    QTimer* tim_Resize = nullptr;
    QPushButton* cmd_Cancel = nullptr;
    QMenu* mnu_Popup = nullptr;
    QAction *mnu_Viewer = nullptr, *mnu_Clipboard = nullptr, *mnu_Close = nullptr;

    // Layout in twips.
    static constexpr int kMinWidth = 930, kMinHeight = 1125;
    static constexpr int kFrameMarginWidth = 120, kFrameMarginHeight = 280;

    // Shows the picture file `path` ("" for none) with its caption in the
    // way "PictureFormat" asks for.
    void ShowPicture(const QString& path, const QString& caption);
    // The window's picture file: a bare name (fit-picture mode), the full
    // path (fit-window mode) or "" when the title has no picture.
    QString pictureFile() const;
    // Enables the viewer and clipboard items for the picture file.
    void preparePopup();

    // The end of the program closes the window without unloading it.
    void setProgramEnding(bool ending) { programEnding_ = ending; }

    void tim_Resize_Timer();
    void mnu_Viewer_Click();
    void mnu_Clipboard_Click();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool fitWindow() const;
    QString picturePath() const;   // the picture file inside the picture folder
    void Form_Resize();

    sc::Module& m_;
    form_Main& f_;
    QSize natural_;                 // the picture's size in fit-window mode
    bool programEnding_ = false;
};
