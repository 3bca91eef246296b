// Quindelmar: the provisional production formulas workbench.

#include "platform/forms/Application.h"
#include "report/FRel_Formulas2.h"
#include "workbench/FFormula02.h"

// Creates the two forms, stores them in their globals and sets NewFormulaReport to the report's
// factory before app.run() starts.
int main(int argc, char** argv) {
    plat::Application app(argc, argv);
    FFormula02 = app.createForm<TFFormula02>();
    FRel_Formulas2 = app.createForm<TFRel_Formulas2>();
    NewFormulaReport = &TFRel_Formulas2::create;
    app.run();
    return 0;
}
