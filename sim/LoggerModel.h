#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <array>

namespace tq::sim {

// Modbus exception codes the logger answers with.
enum Exception : int {
    kNoException = 0,
    kIllegalFunction = 1,
    kIllegalAddress = 2,
    kIllegalValue = 3,
    kDeviceFailure = 4,
};

// The ten live values (five channels, temperature then humidity, in
// hundredths) at a whole second of the simulator's run. Channel 3 sits in a
// freezer (negative temperatures, stored as 65536 - v) and channel 5 has no
// sensor (0xFFFF).
class ChannelSource
{
public:
    explicit ChannelSource(quint64 seed) : m_seed(seed) {}
    std::array<quint16, 10> valuesAt(qint64 second) const;

private:
    quint64 m_seed;
};

// The TQ8860M as seen through its registers and coils. Time is handed in
// as milliseconds on a monotonic clock, so the model itself never sleeps.
class LoggerModel
{
public:
    static constexpr int kRecordBytes = 28;
    static constexpr int kMemoryBytes = 65536;
    static constexpr int kMaxRecords = 1638;
    static constexpr int kHoldingCount = 0x100; // registers 0x0000-0x00FF
    static constexpr int kCoilCount = 16;
    static constexpr quint8 kAddressReadId = 250;

    // Holding registers.
    static constexpr quint16 kStartBlock = 0x0018; // 4 registers, BCD
    static constexpr quint16 kClockBlock = 0x001C; // 4 registers, BCD (read)
    static constexpr quint16 kBaudCode = 0x0020;
    static constexpr quint16 kAddress = 0x0021;
    static constexpr quint16 kClockSet = 0x0022; // 4 registers, BCD (written)
    static constexpr quint16 kRecordCount = 0x0026;
    static constexpr quint16 kPointerLow = 0x0027;
    static constexpr quint16 kPointerHigh = 0x0028;
    static constexpr quint16 kStorageState = 0x0029;
    static constexpr quint16 kFreeRecords = 0x002A;
    static constexpr quint16 kInterval = 0x002D;
    // Function 6 only: high byte fixed, low byte the current value.
    static constexpr quint8 kChangeBaudHigh = 0x0A;
    static constexpr quint8 kChangeAddressHigh = 0x0B;

    // Coils.
    static constexpr quint16 kCoilManualRecord = 0x0000;
    static constexpr quint16 kCoilClearCount = 0x0003;
    static constexpr quint16 kCoilSetClock = 0x0008;
    static constexpr quint16 kCoilTakeStart = 0x000A;

    // Values of the storage-state register.
    enum State : quint16 { Stopped = 0, Recording = 1, WaitingForStart = 2, MemoryFull = 3 };

    struct Settings {
        quint8 address = 2;
        // The last of a run of addresses answered from address on, as several
        // loggers behind one server would; address alone when not above it.
        quint8 lastAddress = 0;
        quint16 baudCode = 2;
        int records = 120;
        quint16 interval = 60;
        quint64 seed = 1;
        QDateTime clock; // the device clock at nowMs (wall time, no zone)
    };

    LoggerModel(const Settings &settings, qint64 nowMs);

    quint8 address() const { return m_address; }
    quint16 baudCode() const { return m_baudCode; }
    bool answersTo(quint8 id) const
    {
        return id == m_address || (id > m_address && id <= m_lastAddress) || id == kAddressReadId;
    }

    // Reads; the caller has checked that the range lies in the map.
    QList<quint16> holding(quint16 start, int count, qint64 nowMs) const;
    // Function 4: count registers = 2 * count bytes from a byte address;
    // 0xFF past the end of the memory.
    QList<quint16> memoryWords(quint16 byteAddress, int count) const;

    // Writes (functions 6 and 16): an exception code, or kNoException when
    // write() would accept the values. A refused write changes nothing.
    int checkWrite(quint16 start, const QList<quint16> &values) const;
    void write(quint16 start, const QList<quint16> &values, qint64 nowMs);

    // Function 5, same contract.
    int checkCoil(quint16 coil, bool on) const;
    void setCoil(quint16 coil, bool on, qint64 nowMs);

    // Stores the records that have fallen due by nowMs.
    void advance(qint64 nowMs);
    // When the next record falls due, or -1 when none will.
    qint64 nextEventMs() const;

    int recordCount() const { return m_count; }
    quint32 pointer() const { return m_pointer; }
    const QByteArray &memory() const { return m_memory; }
    QDateTime clockAt(qint64 nowMs) const;

private:
    struct BcdTime {
        QDateTime when;
        int weekday = 1; // Sunday = 1 .. Saturday = 7
    };

    std::array<quint16, 4> clockRegisters(const QDateTime &t, int weekday) const;
    int weekdayAt(const QDateTime &t) const;
    static bool decodeBlock(const quint16 *block, BcdTime *out, bool needWeekday);
    static bool isBcd(quint16 word);
    State state() const;

    void storeRecord(qint64 atMs);
    void takeStartBlock(qint64 nowMs);
    void setClock(qint64 nowMs);
    qint64 msOfClock(const QDateTime &t, qint64 nowMs) const;

    ChannelSource m_channels;
    quint8 m_address;
    quint8 m_lastAddress;
    quint16 m_baudCode;
    quint16 m_interval;

    // The device clock: wall time m_clockBase at m_clockBaseMs; the weekday
    // is kept as set and moves on with the date, as in an RTC chip.
    QDateTime m_clockBase;
    qint64 m_clockBaseMs;
    QDate m_weekdayDate;
    int m_weekdayOnDate = 1;

    std::array<quint16, 4> m_startBlock{};
    std::array<quint16, 4> m_startCommitted{}; // the start time in force
    std::array<quint16, 4> m_clockSet{};

    QByteArray m_memory;
    int m_count = 0;
    quint32 m_pointer = 0;

    qint64 m_nextRecordMs = -1; // -1: not recording
    qint64 m_startAtMs = -1;    // waiting for the start-of-recording time
    QDateTime m_startTime;
};

} // namespace tq::sim
