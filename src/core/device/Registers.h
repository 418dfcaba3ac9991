#pragma once

#include <QtGlobal>

// The logger's registers and coils, as the commands use them.
namespace tq::device {

// Every logger answers at 250 whatever its own address (1-249), so its
// address can be asked for when it is not known.
inline constexpr quint8 kAnyLogger = 0xFA;

inline constexpr quint16 kBaudRegister = 0x0020;
inline constexpr quint16 kAddressRegister = 0x0021;
// A change of address or baud rate goes to register <fixed byte> <current
// value>.
inline constexpr quint8 kChangeBaud = 0x0A;
inline constexpr quint8 kChangeAddress = 0x0B;

inline constexpr quint16 kRecordCountRegister = 0x0026;
inline constexpr quint16 kRecordPointerRegister = 0x0027; // two registers
inline constexpr quint16 kStorageStateRegister = 0x0029;  // two registers
inline constexpr quint16 kIntervalRegister = 0x002D;

// The logger takes a new record count from this coil after the register
// write; the other coil makes it take a record now.
inline constexpr quint8 kTakeRecordCountCoil = 0x03;
inline constexpr quint8 kRecordNowCoil = 0x00;

} // namespace tq::device
