/*
 * Looks for an equal font and appends only when none matches, so indices already handed out stay
 * valid.
 */
#include "platform/reports/ReportPages.h"

#include <algorithm>

namespace plat {

int ReportPages::fontIndex(const ReportFont& font) {
    const auto found = std::find(fonts.begin(), fonts.end(), font);
    if (found != fonts.end())
        return int(found - fonts.begin());
    fonts.push_back(font);
    return int(fonts.size()) - 1;
}

} // namespace plat
