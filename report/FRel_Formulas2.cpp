/*
 * Sets up the letterhead table of the formula report and computes its cost figures while the bands
 * print. The header band's after-print handler zeroes TotalRelatorio, each output line adds its
 * cost, and the footer band prints the sum, so the figures depend on that order. The total is a
 * global shared by all report forms, not a member.
 */
#include "report/FRel_Formulas2.h"

#include "platform/forms/Application.h"
#include "platform/text/NumberFormat.h"
#include "workbench/FFormula02.h"

#include <cmath>

using namespace plat;

TFRel_Formulas2* FRel_Formulas2 = nullptr;
double TotalRelatorio = 0.0;

TFRel_Formulas2::TFRel_Formulas2(QWidget* parent) : TForm(parent) {
    FRel_Formulas2 = this;
    TEmpresa.setTableName(QStringLiteral("Cad_Empresa"));
    TEmpresaRazaoSocial = &TEmpresa.addField(QStringLiteral("RazaoSocial"), TFieldType::String, 45);
    TEmpresaEndereco = &TEmpresa.addField(QStringLiteral("Endereco"), TFieldType::String, 55);
    TEmpresaBairro = &TEmpresa.addField(QStringLiteral("Bairro"), TFieldType::String, 20);
    TEmpresaCidade = &TEmpresa.addField(QStringLiteral("Cidade"), TFieldType::String, 20);
    TEmpresaUF = &TEmpresa.addField(QStringLiteral("UF"), TFieldType::String, 2);
    TEmpresaCEP = &TEmpresa.addField(QStringLiteral("CEP"), TFieldType::String, 9);
    TEmpresaInscricao = &TEmpresa.addField(QStringLiteral("Inscricao"), TFieldType::String, 18);
    TEmpresaCGC = &TEmpresa.addField(QStringLiteral("CGC"), TFieldType::String, 18);
    TEmpresaEmail = &TEmpresa.addField(QStringLiteral("Email"), TFieldType::String, 36);
    TEmpresaFone = &TEmpresa.addField(QStringLiteral("Fone"), TFieldType::String, 13);
    createReport();
}

// The pointer is cleared only if it still refers to this form; destroying an older form leaves a
// newer one registered.
TFRel_Formulas2::~TFRel_Formulas2() {
    if (FRel_Formulas2 == this)
        FRel_Formulas2 = nullptr;
}

TFRel_Formulas2& TFRel_Formulas2::create() {
    return *Application::instance()->createForm<TFRel_Formulas2>();
}

// Quantity counts by its absolute value: -2.5 at a cost of 4 adds 10. The caption is rounded to
// two decimals but the total adds the unrounded cost, so three lines of 0.334 show 0.33 each and a
// total of 1.00, not 0.99. Without the main window both factors are 0.
void TFRel_Formulas2::QRSubDetail2BeforePrint(TQRBand&, bool&) {
    const double quantity = FFormula02 ? FFormula02->TFormulacao1Quantidade->asFloat() : 0.0;
    const double cost = FFormula02 ? FFormula02->TFormulacao1CustoCadastro->asFloat() : 0.0;
    const double lineCost = std::fabs(quantity) * cost;
    QRLTotalCusto->setCaption(formatNumber(QStringLiteral("%n"), lineCost));
    TotalRelatorio = TotalRelatorio + lineCost;
}

void TFRel_Formulas2::QRBand1AfterPrint(TQRBand&, bool) {
    TotalRelatorio = 0;
}

void TFRel_Formulas2::QRBand2BeforePrint(TQRBand&, bool&) {
    QRLTotalGeral->setCaption(formatNumber(QStringLiteral("%n"), TotalRelatorio));
}
