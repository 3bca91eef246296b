#pragma once

#include "resources/LayoutTypes.h"

#include <QKeySequence>
#include <QStringView>
#include <array>

// The product finder's layout at design time; the column layout of a customer or of the
// price titles changes it when a finder window is created.
namespace layout::finder {

inline constexpr QStringView Caption = u"Localizar produtos";
inline constexpr int OuterWidth = 1013;
inline constexpr int OuterHeight = 635;
inline constexpr Font FormFont{SansSerif, 13};

inline constexpr int EditHeight = 24;

inline constexpr layout::Label Label1{u"Descrição", 2, 0};
inline constexpr Rect ELocalizar{2, 17, 300, EditHeight};
inline constexpr layout::Label Label8{u"Cod. barras", 312, 0};
inline constexpr Rect ECodigoBarras{312, 17, 100, EditHeight};
inline constexpr layout::Label LGrupo{u"Grupo", 455, 0};
inline constexpr Rect EGrupo{455, 17, 238, EditHeight};
inline constexpr layout::Label Label6{u"Aplicação", 703, 0};
inline constexpr Rect DBEdit2{703, 17, 290, EditHeight};

inline constexpr layout::Label Label2{u"Código", 2, 40};
inline constexpr Rect EReferencia{2, 57, 100, EditHeight};
inline constexpr layout::Label Label3{u"Referência", 112, 40};
inline constexpr Rect EAuxiliar{112, 57, 100, EditHeight};
inline constexpr layout::Label Label5{u"Aplicação", 222, 40};
inline constexpr Rect EAplicacao{222, 57, 190, EditHeight};
inline constexpr layout::Label Label4{u"Fornecedor / Fabricante", 455, 40};
inline constexpr Rect EFornecedor{455, 57, 238, EditHeight};
inline constexpr layout::Label Label7{u"Localização", 703, 40};
inline constexpr Rect DBEdit1{703, 57, 290, EditHeight};

// The text of the read-only group and supplier boxes.
inline constexpr QStringView AllText = u"Todos";

// BBGrupo and BBFornecedor: disabled toggle buttons.
inline constexpr SpeedButton BBGrupo{{422, 17, 24, 24}, u"Filtrar CAR por vencimento", u":/glyphs/group.png"};
inline constexpr SpeedButton BBFornecedor{
    {422, 57, 24, 24}, u"Filtrar CAR por vencimento", u":/glyphs/supplier.png"};

// DBGProdutos and its design columns; the price columns 7 to 12 carry no title of their own.
inline constexpr Rect DBGProdutos{2, 84, 991, 509};
inline constexpr Font GridFont{Times, 12};
inline constexpr Font GridTitleFont{SansSerif, 13};
inline constexpr Font ColumnTitleFont{Times, 12};
inline constexpr QRgb ColumnTitleColor = Blue;
inline constexpr QRgb ColumnTitleFontColor = White;
inline constexpr std::array<GridColumn, 13> GridColumns{{
    {u"Produto", u"Código", 60, true},
    {u"Referencia", u"Referência", 60, true},
    {u"Descricao", u"Descrição", 250, true},
    {u"DescricaoGrupo", u"Grupo", 110, true},
    {u"UCompra", u"U. Compra", 62, true},
    {u"SaldoEstoque", u"Saldo", 50, true},
    {u"Preco_Tabela", u"$ padrão", 55, true},
    {u"Preco01", QStringView(), 50, true},
    {u"Preco02", QStringView(), 50, true},
    {u"Preco03", QStringView(), 50, true},
    {u"Preco04", QStringView(), 50, true},
    {u"Preco05", QStringView(), 50, true},
    {u"Preco06", QStringView(), 50, true},
}};

// PopupMenu1 of the grid.
inline constexpr QStringView TMIFotoCaption = u"Foto do produto";
inline constexpr QKeyCombination TMIFotoShortCut{Qt::ControlModifier, Qt::Key_F};
inline constexpr QStringView ProdutosSimilares1Caption = u"Produtos Similares";
inline constexpr QKeyCombination ProdutosSimilares1ShortCut{Qt::ControlModifier, Qt::Key_S};

} // namespace layout::finder
