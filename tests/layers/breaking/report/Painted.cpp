// A report that paints with widgets and reaches into the window and the
// command line: the layer test must name each line but the painter's.
#include "gui/window/MainWindow.h"
#include "cli/Commands.h"
#include <QPainter>
#include <QWidget>
