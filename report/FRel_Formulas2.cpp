#include "report/FRel_Formulas2.h"

TFRel_Formulas2* FRel_Formulas2 = nullptr;

TFRel_Formulas2::TFRel_Formulas2(QWidget* parent) : TForm(parent) {}

TFRel_Formulas2::~TFRel_Formulas2() {
    if (FRel_Formulas2 == this)
        FRel_Formulas2 = nullptr;
}
