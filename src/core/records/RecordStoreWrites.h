#pragma once

#include "core/link/RequestCycle.h"

#include <QString>
#include <functional>
#include <optional>

// The writes that empty the record memory: "清除记录条数" and "清除记录指针".
namespace tq::records {

// Looks at one write of a clearing once it is done: its result and, for a
// register write, its reply echo (nothing for a coil write, which shows its
// reply itself). False stops the clearing there.
using WriteCheck = std::function<bool(WriteResult result, const std::optional<QString> &echo)>;

// Zero into the record count, then the coil that makes the logger take it.
// The coil goes out only when check allows it and the program is not
// closing.
void clearCount(RequestCycle &link, const WriteCheck &check);

// Zero into the record pointer (two registers).
void clearPointer(RequestCycle &link, const WriteCheck &check);

} // namespace tq::records
