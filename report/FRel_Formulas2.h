#pragma once

#include "platform/forms/Controls.h"

// The holder of the formula report; never shown.
class TFRel_Formulas2 : public plat::TForm {
    Q_OBJECT
public:
    explicit TFRel_Formulas2(QWidget* parent = nullptr);
    ~TFRel_Formulas2() override;
};

// The report form created last.
extern TFRel_Formulas2* FRel_Formulas2;
