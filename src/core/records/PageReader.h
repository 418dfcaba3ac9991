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
    bool fileFailed = false; // page.txt could not take its line (fileError says why)
    QString fileError;
    bool good() const { return status == Status::Good; }
};

constexpr int kReadsPerPage = 3; // a damaged reply is read again at most twice

// Reads count registers of the record memory at a byte address (function 4:
// the register address is a byte offset) and appends one line to page.txt
// for the call. Only a frame that answers the request is taken; bytes that
// answer nothing are read again, and are never used. Each request waits the
// fixed time of its size, or with onReply only as long as its reply needs.
PageRead ReadPage(CoreContext &ctx, qint64 address, int count, const LineTiming *onReply = nullptr);

} // namespace tq::records
