#include "store/Module.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    sc::Module module;
    return 0;
}
