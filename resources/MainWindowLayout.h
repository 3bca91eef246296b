#pragma once

#include "resources/LayoutTypes.h"

#include <QStringView>
#include <Qt>
#include <array>

// The main window's layout: positions and sizes in pixels (left, top within the parent;
// width x height), captions, hints, fonts and colours.
namespace layout {

namespace mainwindow {

inline constexpr QStringView Caption = u"Quindelmar      v 3.23";
inline constexpr int ClientWidth = 798;
inline constexpr int ClientHeight = 451;
inline constexpr Font FormFont{SansSerif, 13};

// Panel1, docked at the top; Panel6 takes the rest and the grid fills it.
inline constexpr int HeaderHeight = 50;

// Group box captions and Label1.
inline constexpr Font CaptionFont{Times, 13};

inline constexpr layout::Caption GroupBox1{u"Quantidade saída", {5, 1, 110, 45}};
inline constexpr layout::Caption GroupBox2{u"Custo total", {120, 1, 110, 45}};
inline constexpr layout::Caption GroupBox5{u"Localização", {235, 1, 95, 45}};
inline constexpr layout::Caption GroupBox4{u"DP", {335, 1, 58, 45}};
inline constexpr layout::Caption GroupBox3{u"Movimentação", {398, 1, 283, 45}};

// The totals labels ETotal (in GroupBox1) and LCusto (in GroupBox2).
inline constexpr Rect ETotal{2, 15, 100, 22};
inline constexpr Rect LCusto{2, 15, 100, 22};
inline constexpr Font TotalFont{Times, 20};
inline constexpr QRgb TotalColor = Blue;
inline constexpr QStringView TotalHint = u"Total da venda/devolução";
inline constexpr QStringView TotalInitialCaption = u" ";

inline constexpr Rect ELocalizar{8, 16, 79, 23}; // font of GroupBox5

inline constexpr Rect DBText1{2, 15, 50, 22};
inline constexpr Font CodeFont{Times, 20};
inline constexpr QRgb CodeColor = Blue;

inline constexpr Rect DBNavigator9{9, 16, 198, 23};
// First, prior, next, last, insert, delete, edit, post, cancel.
inline constexpr std::array<QStringView, 9> NavigatorHints{
    u"Primeiro Registro", u"Registro Anterior",  u"Próximo Registro",
    u"Último Registro",   u"Adicionar Registro", u"Excluir Registro",
    u"Editar Registro",   u"Gravar Registro",    u"Cancelar alterações",
};

inline constexpr SpeedButton SBKVR{{207, 16, 22, 23}, u"Criar Produto", u":/glyphs/film.png"};
inline constexpr SpeedButton SBClientesSimples{
    {229, 16, 22, 23}, u"Imprimir quindelmar", u":/glyphs/printer.png"};
inline constexpr SpeedButton SpeedButton2{{251, 16, 22, 23}, u"Executar fórmula", u":/glyphs/tick.png"};

inline constexpr layout::Caption Label1{u"Descrição", {686, 6, 53, 15}};
inline constexpr Rect DBEdit1{686, 22, 107, 23};
inline constexpr Font DescriptionFont{Times, 12};

// DBGForSai, in column order.
inline constexpr std::array<GridColumn, 5> GridColumns{{
    {u"Produto", u"Produto", 77, false},
    {u"Descricao", u"Descrição", 469, false},
    {u"Unidade", u"Saída(unid)", 70, false},
    {u"Quantidade", u"Saída(qtd)", 70, false},
    {u"CustoCadastro", u"Custo", 70, true},
}};
inline constexpr Font GridFont{Times, 12};
inline constexpr Font GridTitleFont{Times, 12};
inline constexpr QRgb GridTitleColor = Blue;
inline constexpr QRgb GridTitleFontColor = White;

inline constexpr QStringView Produtos1Caption = u"Produtos";
inline constexpr Qt::Key Produtos1ShortCut = Qt::Key_F2;

} // namespace mainwindow

} // namespace layout
