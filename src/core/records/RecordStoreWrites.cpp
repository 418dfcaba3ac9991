/*
 * Empties the record count or the record pointer by writing zero bytes and hands each result to
 * check, which for the count decides whether the coil write follows.
 */
#include "core/records/RecordStoreWrites.h"

#include "core/device/Registers.h"

namespace tq::records {

void clearCount(RequestCycle &link, const WriteCheck &check)
{
    WriteResult result = WriteResult::Sent;
    const QString echo =
        link.writeRegisters(device::kRecordCountRegister, QByteArray(2, '\0'), &result);
    // check comes first, so it sees the result even when the program is closing.
    if (!check(result, echo) || link.waiter().stopped())
        return;
    check(link.writeCoil(0x00, device::kTakeRecordCountCoil, 1), std::nullopt);
}

void clearPointer(RequestCycle &link, const WriteCheck &check)
{
    WriteResult result = WriteResult::Sent;
    const QString echo =
        link.writeRegisters(device::kRecordPointerRegister, QByteArray(4, '\0'), &result);
    check(result, echo);
}

} // namespace tq::records
