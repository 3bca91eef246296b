#pragma once

#include <QColor>
#include <QStringView>
#include <array>

// The formula report's layout: bands and their elements, positions and sizes in
// millimetres (left, top within the band; width, height), fonts in points.
namespace layout::formulareport {

struct Font {
    QStringView family;
    double points;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QRgb color = qRgb(0, 0, 0);
};

enum class Content { Label, Field };
enum class Align { Left, Center, Right };

struct Element {
    QStringView name;
    Content content;
    QStringView text; // the caption of a label, the field of a data-aware text
    double left;
    double top;
    double width; // 0: sized to the text
    double height;
    Font font;
    bool wordWrap = false;
};

// A cell of the two line blocks: framed, Times New Roman 9 pt.
struct Cell {
    QStringView name;
    Content content;
    QStringView text;
    int column; // 0 to 4
    Align align;
    QStringView mask = {};
};

inline constexpr double SizedToText = 0;

inline constexpr Font Arial10{u"Arial", 10};
inline constexpr Font Arial12{u"Arial", 12};
inline constexpr Font CompanyFont{u"Arial", 14, true, true, true, qRgb(0, 0, 255)};
inline constexpr Font TitleFont{u"Arial", 12, true, true, true};
inline constexpr Font CellFont{u"Times New Roman", 9};
inline constexpr double CellFrameWidth = 0.2;
inline constexpr double RuleWidth = 0.3;

// PageHeaderBand1: the letterhead, fields of TEmpresa.
inline constexpr double PageHeaderHeight = 20.64;
inline constexpr std::array<Element, 14> PageHeader{{
    {u"QRDBText7", Content::Field, u"RazaoSocial", 0.0, 0.0, 165.1, 6.0, CompanyFont, true},
    {u"QRDBText8", Content::Field, u"Endereco", 0.0, 8.5, 73.0, 4.2, Arial10, true},
    {u"QRLabel11", Content::Label, u" - ", 72.5, 8.5, SizedToText, 4.2, Arial10},
    {u"QRDBText9", Content::Field, u"Bairro", 77.9, 8.5, 42.5, 4.2, Arial10, true},
    {u"QRLabel9", Content::Label, u" - ", 120.1, 8.5, SizedToText, 4.2, Arial10},
    {u"QRDBText10", Content::Field, u"Cidade", 125.3, 8.5, 34.1, 4.2, Arial10, true},
    {u"QRLabel10", Content::Label, u" - ", 159.0, 8.5, SizedToText, 4.2, Arial10},
    {u"QRDBText11", Content::Field, u"UF", 164.3, 8.5, 8.7, 4.2, Arial10, true},
    {u"QRLabel13", Content::Label, u"EMail:", -0.3, 13.5, SizedToText, 4.2, Arial10},
    {u"QRDBText14", Content::Field, u"Email", 11.9, 13.5, 57.8, 4.2, Arial10, true},
    {u"QRLabel12", Content::Label, u"CGC:", 70.9, 13.5, SizedToText, 4.2, Arial10},
    {u"QRDBText12", Content::Field, u"CGC", 84.7, 13.5, 40.9, 4.2, Arial10, true},
    {u"QRLabel14", Content::Label, u"Inscrição:", 125.1, 13.5, SizedToText, 4.2, Arial10},
    {u"QRDBText13", Content::Field, u"Inscricao", 143.9, 13.5, 40.9, 4.2, Arial10, true},
}};

// TitleBand1: fields of the main window's provisional header view.
inline constexpr double TitleHeight = 23.81;
inline constexpr std::array<Element, 5> Title{{
    {u"QRLabel1", Content::Label, u"Quindelmar de produção", 60.9, 1.6, SizedToText, 5.0, TitleFont},
    {u"QRLabel2", Content::Label, u"DP:", 0.0, 13.5, SizedToText, 5.0, Arial12},
    {u"QRDBText3", Content::Field, u"Transformacao", 7.9, 13.5, 23.8, 5.0, Arial12},
    {u"QRLabel4", Content::Label, u"Descrição:", 48.7, 13.5, SizedToText, 5.0, Arial12},
    {u"QRDBText4", Content::Field, u"Projeto", 71.4, 13.5, 117.2, 5.0, Arial12},
}};

// The five columns of the line blocks: left and width.
struct Column {
    double left;
    double width;
};
inline constexpr std::array<Column, 5> Columns{
    {{0.0, 25.4}, {25.4, 88.9}, {114.3, 25.4}, {139.7, 25.4}, {165.1, 24.3}}};
inline constexpr double HeaderCellHeight = 5.8;
inline constexpr double LineCellHeight = 5.9;

inline constexpr double BlockHeaderHeight = 5.82; // QRBand1, QRBand3
inline constexpr double LineHeight = 6.09;        // QRSubDetail2, QRSubDetail1
inline constexpr double BlockFooterHeight = 8.47; // QRBand2, QRBand4
inline constexpr double SummaryHeight = 8.47;

// Output lines: QRBand1, QRSubDetail2 (fields of TFormulacao1) and QRBand2.
inline constexpr std::array<Cell, 5> OutputHeader{{
    {u"QRLabel6", Content::Label, u"Produto", 0, Align::Center},
    {u"QRLabel7", Content::Label, u"Descrição", 1, Align::Center},
    {u"QRLabel8", Content::Label, u"Qtd(saída)", 2, Align::Center},
    {u"QRLabel15", Content::Label, u"Custo", 3, Align::Center},
    {u"QRLabel16", Content::Label, u"Total", 4, Align::Center},
}};
inline constexpr std::array<Cell, 5> OutputLine{{
    {u"QRDBText17", Content::Field, u"Produto", 0, Align::Left},
    {u"QRDBText18", Content::Field, u"Descricao", 1, Align::Left},
    {u"QRDBText20", Content::Field, u"Quantidade", 2, Align::Right, u"#,##0.00000 "},
    {u"QRDBText19", Content::Field, u"CustoCadastro", 3, Align::Right, u"#,##0.00"},
    {u"QRLTotalCusto", Content::Label, u" ", 4, Align::Right},
}};
inline constexpr Cell OutputFooter{u"QRLTotalGeral", Content::Label, u" ", 4, Align::Right};

// Input lines: QRBand3 (captions wrap), QRSubDetail1 (fields of TFormulacao2); QRBand4 is empty.
inline constexpr std::array<Cell, 5> InputHeader{{
    {u"QRLabel17", Content::Label, u"Produto", 0, Align::Center},
    {u"QRLabel18", Content::Label, u"Descrição", 1, Align::Center},
    {u"QRLabel19", Content::Label, u"Unidade(Entrada)", 2, Align::Center},
    {u"QRLabel20", Content::Label, u"Qtd(entrada)", 3, Align::Center},
    {u"QRLabel3", Content::Label, u"Percentual", 4, Align::Center},
}};
inline constexpr std::array<Cell, 5> InputLine{{
    {u"QRDBText1", Content::Field, u"Produto", 0, Align::Left},
    {u"QRDBText2", Content::Field, u"Descricao", 1, Align::Left},
    {u"QRDBText15", Content::Field, u"Unidade", 2, Align::Right, u"#,##0 "},
    {u"QRDBText16", Content::Field, u"Quantidade", 3, Align::Right, u"#,##0.000 "},
    {u"QRDBText5", Content::Field, u"Percentual", 4, Align::Right, u"#,##0.00 "},
}};

} // namespace layout::formulareport
