#pragma once

#include <QString>

namespace plat {

struct ReportPages;

// The saved-report file ("QuickReport file", *.QRP): a header naming the format and its
// version, then the pages as drawn, guarded by a checksum.
//
// Writes `pages` to `path`, replacing the file only once it is written in full.
// Throws plat::Exception with the reason when it cannot.
void saveReportFile(const ReportPages& pages, const QString& path);
// Reads pages saved by saveReportFile. Throws plat::Exception: "File does not exist"
// when there is no such file, and a clear message when it cannot be read, is not such a
// file, is damaged or comes from a newer version.
ReportPages loadReportFile(const QString& path);

} // namespace plat
