// A core file that breaks every rule: the layer test must name each line.
#include "core/records/RecordText.h"
#include "gui/form/MainForm.h"
#include "ui_frmMain.h"

#include <QLineEdit>
#include <QString>
#include <QtGui/QTextDocument>
