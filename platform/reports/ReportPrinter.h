#pragma once

class QPrinter;

namespace plat {

struct ReportPages;

// Prints produced pages on `printer` (page range, copies and collation as it is set),
// showing the printing progress window; returns false when the user cancelled it.
// Throws plat::Exception when the printer cannot start.
bool printPages(const ReportPages& pages, QPrinter& printer);

} // namespace plat
