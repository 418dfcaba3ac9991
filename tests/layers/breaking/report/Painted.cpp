// A report that paints with widgets and reaches into the window and the
// command line: the layer test must name each line but the painter's.
#include "cli/Commands.h"
#include "gui/window/MainWindow.h"
#include <QPainter>
#include <QWidget>
