#pragma once

#include "report/ReportData.h"
#include "report/ReportFacts.h"
#include "report/ReportLayout.h"
#include "report/ReportStyle.h"

class QPainter;

// What the report holds and in which order: the header, the verdict, the
// statistics, the curves, the alarm events, the source of the records, the
// lines to sign, and the records themselves after them.
namespace tq::report {

// The records table has this many rows on each of its pages.
inline constexpr int kRecordRowsPerPage = 50;
// Values in one records table; more go into further tables.
inline constexpr int kRecordValueColumns = 10;

void layOutReport(ReportLayout &layout, const ReportStyle &style, const ReportData &data,
                  const ReportFacts &facts);

// The foot of every page: the report's time, "第 n 页 / 共 N 页" and the
// fingerprint.
void paintFooter(QPainter &painter, const ReportStyle &style, const ReportData &data,
                 const ReportFacts &facts, int page, int pages);

} // namespace tq::report
