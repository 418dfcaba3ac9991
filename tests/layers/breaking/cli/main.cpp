// A command line that reaches into the window.
#include "gui/window/MainWindow.h"

#include <QApplication>
