#pragma once

#include <functional>

namespace plat {
class TTable;
}

// What the print button needs of a report form. The report subsystem implements it; the
// workbench does not link the report, so the program hands it the factory at start-up.
class FormulaReport {
public:
    // The letterhead table, opened around the preview.
    virtual plat::TTable& letterhead() = 0;
    // Produces the report, shows its preview and returns once the preview has closed.
    virtual void preview() = 0;

protected:
    ~FormulaReport() = default;
};

// Creates a further report form, owned by the application; empty until the program sets it.
extern std::function<FormulaReport&()> NewFormulaReport;
