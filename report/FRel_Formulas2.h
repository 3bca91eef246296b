#pragma once

#include "platform/data/Table.h"
#include "platform/forms/Controls.h"
#include "platform/reports/QuickRep.h"
#include "workbench/FormulaReport.h"

// The sum of the line costs printed since the output-lines header band last printed;
// shared by every report form.
extern double TotalRelatorio;

// The holder of the formula report and its letterhead table; never shown. The report
// prints the main window's current transformation and its lines.
class TFRel_Formulas2 : public plat::TForm, public FormulaReport {
    Q_OBJECT
public:
    explicit TFRel_Formulas2(QWidget* parent = nullptr);
    ~TFRel_Formulas2() override;

    plat::TQuickRep QRFormulas;

    // The letterhead: table Cad_Empresa, first row.
    plat::TTable TEmpresa{QStringLiteral("TEmpresa")};
    plat::TField* TEmpresaRazaoSocial;
    plat::TField* TEmpresaEndereco;
    plat::TField* TEmpresaBairro;
    plat::TField* TEmpresaCidade;
    plat::TField* TEmpresaUF;
    plat::TField* TEmpresaCEP;
    plat::TField* TEmpresaInscricao;
    plat::TField* TEmpresaCGC;
    plat::TField* TEmpresaEmail;
    plat::TField* TEmpresaFone;

    // Bands, in the order they print (owned by QRFormulas).
    plat::TQRBand* PageHeaderBand1 = nullptr;
    plat::TQRBand* TitleBand1 = nullptr;
    plat::TQRBand* QRBand1 = nullptr;
    plat::TQRSubDetail* QRSubDetail2 = nullptr;
    plat::TQRBand* QRBand2 = nullptr;
    plat::TQRBand* QRBand3 = nullptr;
    plat::TQRSubDetail* QRSubDetail1 = nullptr;
    plat::TQRBand* QRBand4 = nullptr;
    plat::TQRBand* SummaryBand1 = nullptr;
    plat::TQRLabel* QRLTotalCusto = nullptr;
    plat::TQRLabel* QRLTotalGeral = nullptr;

    void QRSubDetail2BeforePrint(plat::TQRBand& sender, bool& printBand);
    void QRBand1AfterPrint(plat::TQRBand& sender, bool bandPrinted);
    void QRBand2BeforePrint(plat::TQRBand& sender, bool& printBand);

    plat::TTable& letterhead() override { return TEmpresa; }
    void preview() override { QRFormulas.preview(); }

    // Makes a further report form through the application, which owns it.
    static TFRel_Formulas2& create();

private:
    void createReport(); // the report's layout
};

// The report form created last.
extern TFRel_Formulas2* FRel_Formulas2;
