#pragma once

#include "core/link/RequestCycle.h"
#include "gui/window/AppContext.h"

#include <QString>
#include <optional>

class QLineEdit;

// What the configuration controllers share: the device address of a
// request, a box read as a number, and telling the operator about a box that
// stops a request.
namespace tq::device {

// txtStationID as the address of a read (0-255). When it is not one, the
// operator is told and nothing is sent.
std::optional<quint8> readDevice(AppContext &ctx);

// A box as a whole number in [lo, hi]. A fraction is refused rather than
// rounded: the logger would be set to a value the operator did not type.
// When the box holds no such number, the operator is told, naming the box
// by its caption.
std::optional<int> boxNumber(AppContext &ctx, const QLineEdit *box, int lo, int hi,
                             const QString &caption, const QString &unit = QString());

// Tells the operator why a write sent nothing, when it was something they
// can mend (the device address box). A busy link or a closed port is quiet:
// a click during another request is dropped, and a closed port shows in the
// empty traffic boxes as for any other command.
void tellWriteResult(AppContext &ctx, WriteResult result);

// True when txtStationID holds an address that a write may go to (1-255);
// otherwise the operator is told.
bool writeDeviceUsable(AppContext &ctx);

void tellBadBox(AppContext &ctx, const QString &caption, const QString &expected);

} // namespace tq::device
