/*
 * Keeps the registers, clock and record memory of a simulated logger and changes them on request
 * or as time passes. Time comes in as nowMs, and the device clock is derived from it through the
 * pair m_clockBase and m_clockBaseMs. A request is tested with checkWrite or checkCoil first,
 * because write and setCoil report no errors. Scheduled records are stored only by advance, so the
 * count, pointer and memory read back are as of its last call. Live registers and stored records
 * draw on the same ChannelSource, so both show the same values for the same second.
 */
#include "LoggerModel.h"

#include <algorithm>
#include <cmath>

namespace tq::sim {

namespace {

// A stateless mixing function: equal input gives equal output, which makes the simulated values
// repeatable for a seed. The unsigned arithmetic wraps by design.
quint64 splitMix(quint64 x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Rounds down where C++ division rounds towards zero: -500 ms over 1000 gives -1, not 0. Records
// stored before the start of the monotonic clock need this to land in the right second.
qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// 45 becomes 0x45; hundreds are dropped, so 123 would become 0x23.
quint8 bcd(int v)
{
    return quint8(((v / 10) % 10) << 4 | (v % 10));
}

// Does not check the digits: 0x1A would give 20, so callers test with isBcd first.
int fromBcd(quint8 b)
{
    return (b >> 4) * 10 + (b & 0x0F);
}

quint16 word(quint8 high, quint8 low)
{
    return quint16(high << 8 | low);
}

// Wall time as the device keeps it: no time zone, no daylight saving.
QDateTime wallTime(const QDate &d, const QTime &t)
{
    return QDateTime(d, t, Qt::UTC);
}

} // namespace

// Depends on nothing but the seed and the second, so asking again for a past second gives the
// values it had then.
std::array<quint16, 10> ChannelSource::valuesAt(qint64 second) const
{
    // Temperature and humidity of channels 1-4 in hundredths; they drift
    // on a five-minute wave with a little noise, so that successive reads
    // differ but stay plausible.
    static constexpr int kBase[8] = {2345, 5520, 2510, 4830, -500, 8000, 1850, 6000};
    // Amplitude of the wave around kBase. Index 4 stays within -535 to -465 with noise, so it is
    // negative throughout.
    static constexpr int kSwing[8] = {50, 150, 40, 120, 30, 60, 80, 200};
    constexpr double kTwoPi = 6.283185307179586;

    std::array<quint16, 10> values{};
    for (int k = 0; k < 8; ++k) {
        // Each value gets its own fixed offset, 0 to 0.999 of a wave, so the curves do not move in
        // step.
        const double phase = double(splitMix(m_seed * 16 + quint64(k)) % 1000) / 1000.0;
        const double wave = std::sin(kTwoPi * (double(second) / 300.0 + phase));
        // The index goes into the top byte, clear of ordinary second counts, so the values get
        // separate noise.
        const quint64 h = splitMix(m_seed ^ (quint64(k) << 56) ^ quint64(second));
        const int noise = int(h % 11) - 5;
        int v = kBase[k] + int(std::lround(kSwing[k] * wave)) + noise;
        if (k % 2 == 1)
            v = std::clamp(v, 0, 10000);
        // For example, -500 is stored as 65036.
        values[size_t(k)] = quint16(qint16(v)); // negative as 65536 + v
    }
    values[8] = 0xFFFF; // channel 5: no sensor
    values[9] = 0xFFFF;
    return values;
}

LoggerModel::LoggerModel(const Settings &settings, qint64 nowMs)
    : m_channels(settings.seed), m_address(settings.address), m_lastAddress(settings.lastAddress),
      m_baudCode(settings.baudCode), m_interval(settings.interval), m_clockBaseMs(nowMs),
      m_memory(kMemoryBytes, char(0xFF))
{
    const QDateTime clock =
        settings.clock.isValid() ? settings.clock : QDateTime::currentDateTime();
    // Milliseconds are cut off, so the device clock turns to a new second at whole seconds after
    // nowMs.
    m_clockBase = wallTime(
        clock.date(), QTime(clock.time().hour(), clock.time().minute(), clock.time().second()));
    m_weekdayDate = m_clockBase.date();
    // Qt counts Monday as 1 to Sunday as 7; this turns Sunday into 1, Monday into 2 and Saturday
    // into 7.
    m_weekdayOnDate = m_weekdayDate.dayOfWeek() % 7 + 1;

    // The stored records lie in the past, one recording interval apart (a
    // minute when recording is off), the last one an interval ago.
    const int records = std::clamp(settings.records, 0, kMaxRecords);
    const qint64 periodMs = qint64(m_interval > 0 ? m_interval : 60) * 1000;
    // With 120 records and a 60 s interval the first lies 7200 s back and the last 60 s. The clock
    // base has to be set by now, because storeRecord stamps records through clockAt.
    for (int i = 0; i < records; ++i)
        storeRecord(nowMs - (records - i) * periodMs);

    // The start block shows the minute of the oldest stored record, or the current minute when
    // there are none.
    QDateTime start = clockAt(records > 0 ? nowMs - records * periodMs : nowMs);
    start.setTime(QTime(start.time().hour(), start.time().minute(), 0));
    m_startBlock = clockRegisters(start, weekdayAt(start));
    m_startCommitted = m_startBlock;

    if (m_interval > 0)
        m_nextRecordMs = nowMs + qint64(m_interval) * 1000;
}

QDateTime LoggerModel::clockAt(qint64 nowMs) const
{
    // Also holds for times before the base, where the difference is negative.
    return m_clockBase.addMSecs(nowMs - m_clockBaseMs);
}

qint64 LoggerModel::msOfClock(const QDateTime &t, qint64 nowMs) const
{
    // The inverse of clockAt; a wall time already past gives a result below nowMs.
    return nowMs + clockAt(nowMs).msecsTo(t);
}

int LoggerModel::weekdayAt(const QDateTime &t) const
{
    const qint64 days = m_weekdayDate.daysTo(t.date());
    // The second modulo handles dates before the reference: one day before a Sunday, -1 becomes 6
    // and the result is 7, Saturday.
    return int(((m_weekdayOnDate - 1 + days) % 7 + 7) % 7) + 1;
}

// Tuesday 2024-03-05 14:30:09 gives 0x3009, 0x0514, 0x0303, 0x2024. decodeBlock reads the same
// layout, so the two must change together.
std::array<quint16, 4> LoggerModel::clockRegisters(const QDateTime &t, int weekday) const
{
    const QDate d = t.date();
    const QTime c = t.time();
    return {word(bcd(c.minute()), bcd(c.second())), word(bcd(d.day()), bcd(c.hour())),
            word(bcd(weekday), bcd(d.month())), word(0x20, bcd(d.year() % 100))};
}

bool LoggerModel::isBcd(quint16 w)
{
    for (int shift = 0; shift < 16; shift += 4) {
        if (((w >> shift) & 0x0F) > 9)
            return false;
    }
    return true;
}

// Fills out only on success. Without needWeekday the weekday is passed on unchecked.
bool LoggerModel::decodeBlock(const quint16 *block, BcdTime *out, bool needWeekday)
{
    for (int i = 0; i < 4; ++i) {
        if (!isBcd(block[i]))
            return false;
    }
    const int minute = fromBcd(quint8(block[0] >> 8));
    const int second = fromBcd(quint8(block[0]));
    const int day = fromBcd(quint8(block[1] >> 8));
    const int hour = fromBcd(quint8(block[1]));
    const int weekday = fromBcd(quint8(block[2] >> 8));
    const int month = fromBcd(quint8(block[2]));
    const quint8 century = quint8(block[3] >> 8);
    const int year = fromBcd(quint8(block[3]));
    // QDate turns down impossible days such as 30 February, which the digit test lets through.
    const QDate date(2000 + year, month, day);
    if (century != 0x20 || !date.isValid() || hour > 23 || minute > 59 || second > 59)
        return false;
    if (needWeekday && (weekday < 1 || weekday > 7))
        return false;
    out->when = wallTime(date, QTime(hour, minute, second));
    out->weekday = weekday;
    return true;
}

LoggerModel::State LoggerModel::state() const
{
    // A pending start is reported ahead of everything else, even with a full memory.
    if (m_startAtMs >= 0)
        return WaitingForStart;
    if (m_interval == 0)
        return Stopped;
    // Full means no room for another whole record: the limit is 1638 * 28 = 45864 bytes, not the
    // whole memory.
    if (m_pointer + kRecordBytes > quint32(kMaxRecords * kRecordBytes))
        return MemoryFull;
    return Recording;
}

QList<quint16> LoggerModel::holding(quint16 start, int count, qint64 nowMs) const
{
    const auto live = m_channels.valuesAt(floorDiv(nowMs, 1000));
    const QDateTime now = clockAt(nowMs);
    const auto clock = clockRegisters(now, weekdayAt(now));
    // Counted from the pointer, not from m_count, so clearing the count frees nothing. After 120
    // records from byte 0, (45864 - 3360) / 28 = 1518 remain.
    const int freeRecords =
        std::max(0, (kMaxRecords * kRecordBytes - int(m_pointer)) / kRecordBytes);

    QList<quint16> out;
    out.reserve(count);
    for (int reg = start; reg < start + count; ++reg) {
        // Registers without a branch below read as 0.
        quint16 v = 0;
        if (reg < 10)
            v = live[size_t(reg)];
        else if (reg >= kStartBlock && reg < kStartBlock + 4)
            v = m_startBlock[size_t(reg - kStartBlock)];
        else if (reg >= kClockBlock && reg < kClockBlock + 4)
            v = clock[size_t(reg - kClockBlock)];
        else if (reg >= kClockSet && reg < kClockSet + 4)
            v = m_clockSet[size_t(reg - kClockSet)];
        else if (reg == kBaudCode)
            v = m_baudCode;
        else if (reg == kAddress)
            v = m_address;
        else if (reg == kRecordCount)
            v = quint16(m_count);
        else if (reg == kPointerLow)
            v = quint16(m_pointer & 0xFFFF);
        else if (reg == kPointerHigh)
            v = quint16(m_pointer >> 16);
        else if (reg == kStorageState)
            v = state();
        else if (reg == kFreeRecords)
            v = quint16(freeRecords);
        else if (reg == kInterval)
            v = m_interval;
        out.append(v);
    }
    return out;
}

QList<quint16> LoggerModel::memoryWords(quint16 byteAddress, int count) const
{
    QList<quint16> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Computed as int, so an address past 65535 does not wrap to the start but reads as 0xFF.
        const int at = byteAddress + 2 * i;
        const quint8 high = at < kMemoryBytes ? quint8(m_memory.at(at)) : 0xFF;
        const quint8 low = at + 1 < kMemoryBytes ? quint8(m_memory.at(at + 1)) : 0xFF;
        out.append(word(high, low));
    }
    return out;
}

int LoggerModel::checkWrite(quint16 start, const QList<quint16> &values) const
{
    const quint8 high = quint8(start >> 8);
    const quint8 low = quint8(start);
    // With address 2 in use, writing 7 to 0x0B02 is accepted, while 0x0B03 is refused with
    // kIllegalAddress.
    if (values.size() == 1 && (high == kChangeAddressHigh || high == kChangeBaudHigh)) {
        // The low byte must name the value now in use: a request meant for
        // another setting is refused rather than applied.
        if (high == kChangeAddressHigh) {
            if (low != m_address)
                return kIllegalAddress;
            return values[0] >= 1 && values[0] <= 249 ? kNoException : kIllegalValue;
        }
        if (low != m_baudCode)
            return kIllegalAddress;
        return values[0] >= 1 && values[0] <= 6 ? kNoException : kIllegalValue;
    }
    // The first register that fails decides the code, and as nothing is stored here a block is
    // taken whole or not at all.
    for (int i = 0; i < values.size(); ++i) {
        const int reg = start + i;
        const quint16 v = values[i];
        if ((reg >= kStartBlock && reg < kStartBlock + 4) ||
            (reg >= kClockSet && reg < kClockSet + 4)) {
            // Only the digits are tested, as a block may arrive register by register; whether it
            // forms a real date is tested when its coil is set.
            if (!isBcd(v))
                return kIllegalValue;
        } else if (reg == kRecordCount || reg == kPointerLow || reg == kPointerHigh) {
            if (v != 0) // only clearing is offered
                return kIllegalValue;
        } else if (reg != kInterval) {
            return kIllegalAddress;
        }
    }
    return kNoException;
}

// Relies on checkWrite having accepted the same values; nothing is tested again.
void LoggerModel::write(quint16 start, const QList<quint16> &values, qint64 nowMs)
{
    const quint8 high = quint8(start >> 8);
    if (values.size() == 1 && high == kChangeAddressHigh) {
        m_address = quint8(values[0]);
        return;
    }
    if (values.size() == 1 && high == kChangeBaudHigh) {
        m_baudCode = values[0];
        return;
    }
    for (int i = 0; i < values.size(); ++i) {
        const int reg = start + i;
        const quint16 v = values[i];
        if (reg >= kStartBlock && reg < kStartBlock + 4) {
            m_startBlock[size_t(reg - kStartBlock)] = v;
        } else if (reg >= kClockSet && reg < kClockSet + 4) {
            m_clockSet[size_t(reg - kClockSet)] = v;
        } else if (reg == kRecordCount) {
            // The records and the pointer stay, so the next record still goes behind the last one.
            m_count = 0;
        } else if (reg == kPointerLow) {
            // New records start again at byte 0; what lay behind is gone.
            m_pointer = 0;
            m_memory.fill(char(0xFF));
        } else if (reg == kInterval) {
            // Setting the interval starts recording at once (0 stops it).
            m_interval = v;
            // A start still waited for is dropped, and the first record comes one full interval
            // after this write.
            m_startAtMs = -1;
            m_nextRecordMs = v > 0 ? nowMs + qint64(v) * 1000 : -1;
        }
    }
}

int LoggerModel::checkCoil(quint16 coil, bool on) const
{
    if (coil >= kCoilCount)
        return kIllegalAddress;
    // Switching a known coil off is accepted and has no effect in setCoil.
    if (!on)
        return kNoException;
    BcdTime t;
    if (coil == kCoilSetClock && !decodeBlock(m_clockSet.data(), &t, true))
        return kIllegalValue;
    if (coil == kCoilTakeStart && !decodeBlock(m_startBlock.data(), &t, false))
        return kIllegalValue;
    return kNoException;
}

void LoggerModel::setCoil(quint16 coil, bool on, qint64 nowMs)
{
    if (!on)
        return;
    switch (coil) {
    case kCoilManualRecord:
        // An extra record; the schedule in m_nextRecordMs is left as it was.
        storeRecord(nowMs);
        break;
    case kCoilClearCount:
        m_count = 0;
        break;
    case kCoilSetClock:
        setClock(nowMs);
        break;
    case kCoilTakeStart:
        takeStartBlock(nowMs);
        break;
    default:
        break;
    }
}

void LoggerModel::setClock(qint64 nowMs)
{
    BcdTime t;
    if (!decodeBlock(m_clockSet.data(), &t, true))
        return;
    // These four move together: the time with its base and the weekday with its date. Recurring
    // records keep their monotonic due times.
    m_clockBase = t.when;
    m_clockBaseMs = nowMs;
    m_weekdayDate = t.when.date();
    m_weekdayOnDate = t.weekday;
    // With a start at 10:00, setting the clock from 9:00 to 9:50 cuts the wait to ten minutes. If
    // the new clock is already past it, the start falls due at nowMs.
    if (m_startAtMs >= 0) {
        // A start time still ahead keeps its place on the new clock.
        m_startAtMs = std::max(nowMs, msOfClock(m_startTime, nowMs));
    }
}

void LoggerModel::takeStartBlock(qint64 nowMs)
{
    BcdTime t;
    if (!decodeBlock(m_startBlock.data(), &t, false))
        return;
    // The start counts in whole minutes, and only for today's date: any
    // other day leaves the previous start time in force.
    const QDateTime now = clockAt(nowMs);
    if (t.when.date() != now.date()) {
        // Puts back the block in force, so reads do not show the rejected one.
        m_startBlock = m_startCommitted;
        return;
    }
    // Clears the seconds byte: 0x3045 becomes 0x3000.
    m_startBlock[0] &= 0xFF00;
    m_startCommitted = m_startBlock;
    const QDateTime start =
        wallTime(t.when.date(), QTime(t.when.time().hour(), t.when.time().minute(), 0));
    // With recording off the start time is kept for reading, but nothing is scheduled.
    if (m_interval == 0)
        return;
    // A start still ahead suspends regular recording until then. One that is now or past cancels
    // the wait and leaves a running schedule alone.
    if (start > now) {
        m_startTime = start;
        m_startAtMs = msOfClock(start, nowMs);
        m_nextRecordMs = -1;
    } else {
        m_startAtMs = -1;
        if (m_nextRecordMs < 0)
            m_nextRecordMs = nowMs + qint64(m_interval) * 1000;
    }
}

void LoggerModel::storeRecord(qint64 atMs)
{
    if (m_pointer + kRecordBytes > quint32(kMaxRecords * kRecordBytes))
        return; // memory full: the record is lost
    // The stamp and values belong to atMs, the due time, so a record stored late still carries the
    // right second.
    const QDateTime t = clockAt(atMs);
    const auto values = m_channels.valuesAt(floorDiv(atMs, 1000));
    QByteArray r;
    r.reserve(kRecordBytes);
    // Two marker bytes, six time bytes and ten words make 28, exactly kRecordBytes; replace then
    // leaves the size of the memory unchanged.
    r.append(char(0x5B)).append(char(0x5D));
    for (int v : {t.date().year() % 100, t.date().month(), t.date().day(), t.time().hour(),
                  t.time().minute(), t.time().second()})
        r.append(char(bcd(v)));
    for (quint16 v : values)
        r.append(char(v >> 8)).append(char(v & 0xFF));
    m_memory.replace(int(m_pointer), kRecordBytes, r);
    m_pointer += kRecordBytes;
    // Held at 0xFFFF because the count is read through one 16-bit register.
    m_count = std::min(m_count + 1, 0xFFFF);
}

void LoggerModel::advance(qint64 nowMs)
{
    const qint64 periodMs = qint64(m_interval) * 1000;
    if (m_startAtMs >= 0 && nowMs >= m_startAtMs) {
        // Copied before the reset; the first record falls exactly on the start time and the
        // following ones are spaced from it.
        const qint64 at = m_startAtMs;
        m_startAtMs = -1;
        if (periodMs > 0) {
            storeRecord(at);
            m_nextRecordMs = at + periodMs;
        }
    }
    // Catches up after a long gap: with a 60 s interval, a record due at 60000 and nowMs at
    // 200000, it stores 60000, 120000 and 180000 and leaves 240000 as next. A full memory does not
    // halt the schedule.
    while (m_nextRecordMs >= 0 && periodMs > 0 && nowMs >= m_nextRecordMs) {
        storeRecord(m_nextRecordMs);
        m_nextRecordMs += periodMs;
    }
}

qint64 LoggerModel::nextEventMs() const
{
    // Both are tested because a plain minimum would let the -1 of an unset time win.
    if (m_startAtMs >= 0 && m_nextRecordMs >= 0)
        return std::min(m_startAtMs, m_nextRecordMs);
    return m_startAtMs >= 0 ? m_startAtMs : m_nextRecordMs;
}

} // namespace tq::sim
