#pragma once

#include <QString>

namespace tq {

// One entry of the account table: a name and its stored credential.
struct Account {
    QString name;
    QString credential;
};

namespace accounts {
// The account table holds this many entries; accounts beyond them in
// login.set are not read.
inline constexpr int kTableEntries = 101;
} // namespace accounts

} // namespace tq
