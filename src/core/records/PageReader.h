#pragma once

#include "core/CoreContext.h"
#include "core/link/LineTiming.h"
#include "core/records/RecordText.h"

#include <QString>

namespace tq::records {

// The outcome of one ReadPage call.
struct PageRead {
    enum class Status {
        Good,       // the data text is what the logger holds
        NotRead,    // no reply, a refusal, or a reply still damaged after the re-reads
        PortClosed, // nothing sent
        Busy,       // nothing sent: another request waits, or the program is closing
        OutOfRange, // nothing sent: the address or count does not fit the request
    };
    Status status = Status::NotRead;
    // The data text; the gap mark of the block when requests went out but it
    // could not be read; empty when nothing was sent.
    QString text;
    int reads = 0;           // requests sent
    bool silent = false;     // not read, and not one byte came back
    bool fileFailed = false; // page.txt could not take its line (fileError says why)
    QString fileError;
    bool good() const { return status == Status::Good; }
};

constexpr int kReadsPerPage = 3; // a failed read is asked again at most twice

// How a block is read.
struct ReadPlan {
    // Each request ends as soon as its reply is whole (else on the fixed
    // wait of its size).
    const LineTiming *onReply = nullptr;
    // Requests at most.
    int reads = kReadsPerPage;
    // Silence and a passing refusal (device failure 04, busy 06) are asked
    // again too, not only a damaged reply: on RS-485 a lost reply is the
    // commonest fault of all, and a page lost for it is lost data.
    bool askAgainWhenLost = false;
};

// Reads count registers of the record memory at a byte address (function 4:
// the register address is a byte offset) and appends one line to page.txt
// for the call. Only a frame that answers the request is taken; bytes that
// answer nothing, and data whose record markers are out of place for the
// address, are read again and never used.
PageRead ReadPage(CoreContext &ctx, qint64 address, int count, const ReadPlan &plan);
inline PageRead ReadPage(CoreContext &ctx, qint64 address, int count,
                         const LineTiming *onReply = nullptr)
{
    return ReadPage(ctx, address, count, ReadPlan{onReply});
}

} // namespace tq::records
