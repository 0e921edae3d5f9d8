#pragma once
#include <QMainWindow>

class QLabel;

namespace sc {
struct Module;
}

// The main window. For now a placeholder that shows which collection is
// to be opened; the lists, menus and commands come with its own work.
class form_Main : public QMainWindow {
    Q_OBJECT
public:
    explicit form_Main(sc::Module& m, QWidget* parent = nullptr);
    ~form_Main() override;

    QLabel* lab_Collection = nullptr;

private:
    sc::Module& m_;
};
