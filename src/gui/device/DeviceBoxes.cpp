/*
 * Checks the operator's input for the device controllers and shows the warnings that go with it. A
 * check that fails has already told the operator through tellBadBox, so its caller only has to
 * stop; a second message there would be a duplicate.
 */
#include "gui/device/DeviceBoxes.h"

#include "core/link/NumberText.h"
#include "gui/form/Messages.h"

#include <QLineEdit>

namespace tq::device {

namespace {
QString range(int lo, int hi, const QString &unit)
{
    // For 0, 65535 and "秒" this gives "0到65535之间的整数（秒）"; without a unit the bracket is left out.
    QString text = QStringLiteral("%1到%2之间的整数").arg(lo).arg(hi);
    if (!unit.isEmpty())
        text += QStringLiteral("（%1）").arg(unit);
    return text;
}

const QString kStationCaption = QStringLiteral("设备地址");
} // namespace

void tellBadBox(AppContext &ctx, const QString &caption, const QString &expected)
{
    ctx.messages.show(badBoxText(caption, expected), title::kSystemPrompt, MessageIcon::Warning);
}

std::optional<quint8> readDevice(AppContext &ctx)
{
    const auto device = ctx.link.stationId();
    if (!device)
        tellBadBox(ctx, kStationCaption, range(0, 255, QString()));
    return device;
}

bool writeDeviceUsable(AppContext &ctx)
{
    // The address is only tested, not returned: the link's write calls take no address from the
    // caller.
    if (ctx.link.writeStationId())
        return true;
    tellBadBox(ctx, kStationCaption, range(1, 255, QString()));
    return false;
}

std::optional<int> boxNumber(AppContext &ctx, const QLineEdit *box, int lo, int hi,
                             const QString &caption, const QString &unit)
{
    const auto v = number::whole(box->text(), lo, hi, number::Rounding::Exact);
    if (!v) {
        tellBadBox(ctx, caption, range(lo, hi, unit));
        return std::nullopt;
    }
    return int(*v);
}

void tellWriteResult(AppContext &ctx, WriteResult result)
{
    // There is no default case, so a compiler that checks enum switches can point out a result
    // added later.
    switch (result) {
    case WriteResult::BadAddress:
        tellBadBox(ctx, kStationCaption, range(1, 255, QString()));
        break;
    case WriteResult::BadArgument: // the callers check their values first
    case WriteResult::Sent:
    case WriteResult::PortClosed:
    case WriteResult::Busy:
        break;
    }
}

} // namespace tq::device
