#pragma once

#include "report/ReportData.h"

#include <QByteArray>
#include <QString>

// The fingerprint a report gives of its records, so that anyone can check a
// report against the data it claims to come from.
//
// The canonical text: UTF-8, every line ended by LF (0x0A), fields separated
// by commas. The first line is "time" and the values' headings
// ("time,1#温度,1#湿度"); then one line per record in the report's order: its
// time as "yyyy-MM-dd HH:mm:ss", then each value with two decimals
// ("25.30", "-1.20"), or nothing where there is no reading. The fingerprint
// is the SHA-256 of that text in lowercase hexadecimal.
namespace tq::report {

QByteArray canonicalRecords(const ReportData &data);
QString recordFingerprint(const ReportData &data);

} // namespace tq::report
