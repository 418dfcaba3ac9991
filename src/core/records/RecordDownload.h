#pragma once

#include "core/CoreContext.h"
#include "core/records/DownloadView.h"

#include <QList>

namespace tq::records {

// The download of the record memory one record at a time: each step reads
// the record the number box names, decodes it into the lines that data.txt
// keeps, and moves the number on. The timed download runs a step at every
// tick of the view's steps until the number passes the record count; a
// single step ("单条") may run by hand, also during the timed download.
class RecordDownload
{
public:
    static constexpr int kStepMs = 500;

    RecordDownload(CoreContext &ctx, DownloadView &view) : m_ctx(ctx), m_view(view) {}

    // "按条读取所有记录": the first step follows one interval later, from the
    // number in the number box.
    void start();
    // One step: by hand, or a tick of the timed download. A timed step that
    // cannot go on ends the download; one by hand tells why.
    enum class Step { ByHand, Timed };
    void step(Step kind);
    // "停止": ends the timed download, after the step that waits for its
    // record when one does.
    void stop();
    bool running() const;

private:
    // Ends the timed download with the cause (may be empty) and the records
    // it could not read.
    void end(const QString &cause);

    CoreContext &m_ctx;
    DownloadView &m_view;
    bool m_endAfterStep = false; // "停止" came while a step waited
    QList<qint64> m_missed;      // records (from 1) of the timed download not read
};

} // namespace tq::records
