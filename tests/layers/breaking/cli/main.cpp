// A command line that reaches into the window; painting with Qt Gui is
// allowed.
#include "gui/window/MainWindow.h"

#include <QApplication>
#include <QPainter>
