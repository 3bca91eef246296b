/*
 * Builds the finder window's controls from the constants in layout::finder and stores them in the
 * form's members. Small helpers set the traits that controls of one kind share; createControls
 * places the controls and joins their events to the form's handlers through lambdas that capture
 * the form. The two bound boxes and the grid read through DSProdutos, so they follow the current
 * row of QProdutos. The popup menu and the initial focus come last, once the grid exists.
 */
#include "finder/FProdutosQuindelmar.h"

#include "platform/forms/Column.h"
#include "platform/forms/DBControls.h"
#include "platform/forms/DBGrid.h"
#include "platform/forms/Menus.h"
#include "resources/FinderLayout.h"
#include "resources/Glyphs.h"

using namespace plat;
namespace L = layout::finder;

namespace {

// Only the position comes from the layout entry; no size is set here, unlike the boxes, which get
// a whole rectangle.
TLabel* label(QWidget* parent, const layout::Label& entry) {
    auto* label = new TLabel(entry.text.toString(), parent);
    label->move(entry.left, entry.top);
    return label;
}

// A box that Tab passes by.
TEdit* edit(QWidget* parent, const layout::Rect& rect) {
    auto* box = new TEdit(parent);
    box->setTabStop(false);
    box->setGeometry(layout::rectOf(rect));
    return box;
}

// Builds on edit, so Tab passes this box as well; the program sets the text and the user cannot
// type over it.
TEdit* readOnlyEdit(QWidget* parent, const layout::Rect& rect, const QString& text) {
    TEdit* box = edit(parent, rect);
    box->setReadOnly(true);
    box->setText(text);
    return box;
}

// The box is tied to its column by name, so the field must be one that the source's dataset has.
// ClickFocus takes it out of the Tab order but still lets a mouse click focus it.
TDBEdit* dbEdit(QWidget* parent, const layout::Rect& rect, TDataSource* source, const QString& field) {
    auto* box = new TDBEdit(parent);
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::ClickFocus);
    box->setDataSource(source);
    box->setDataField(field);
    box->setGeometry(layout::rectOf(rect));
    return box;
}

// A disabled toggle button, alone in its group; its hint still shows.
TSpeedButton* toggleButton(QWidget* parent, const layout::SpeedButton& entry) {
    auto* button = new TSpeedButton(parent);
    button->setCheckable(true);
    button->setGlyph(layout::glyph(entry.glyph));
    button->setToolTip(entry.hint.toString());
    button->setEnabled(false);
    button->setGeometry(layout::rectOf(entry.rect));
    return button;
}

} // namespace

// Meant to run once for a window: each run would create a second set of children and overwrite the
// member pointers to the first.
void TFProdutosQuindelmar::createControls() {
    setCaption(L::Caption.toString());
    setOuterSize(L::OuterWidth, L::OuterHeight);
    setMinimizeMaximize(false);
    // Children without a font of their own inherit this one; the grid and its titles get theirs
    // further down.
    setFont(layout::fontOf(L::FormFont));

    Label1 = label(this, L::Label1);
    ELocalizar = edit(this, L::ELocalizar);
    // The lambda keeps a bare this. The box is a child of the window, so it does not outlive the
    // form it calls.
    ELocalizar->onKeyPress = [this](QChar& key) { ELocalizarKeyPress(key); };
    ELocalizar->onChange = [this] { ELocalizarChange(); };
    Label8 = label(this, L::Label8);
    ECodigoBarras = edit(this, L::ECodigoBarras);
    ECodigoBarras->onKeyPress = [this](QChar& key) { ECodigoBarrasKeyPress(key); };
    BBGrupo = toggleButton(this, L::BBGrupo);
    LGrupo = label(this, L::LGrupo);
    EGrupo = readOnlyEdit(this, L::EGrupo, L::AllText.toString());
    Label6 = label(this, L::Label6);
    // Shares DSProdutos with the grid, so moving the grid's row changes the text shown here
    // without any code in the form.
    DBEdit2 = dbEdit(this, L::DBEdit2, &DSProdutos, QStringLiteral("Aplicacao"));

    Label2 = label(this, L::Label2);
    EReferencia = edit(this, L::EReferencia);
    EReferencia->onKeyPress = [this](QChar& key) { EReferenciaKeyPress(key); };
    Label3 = label(this, L::Label3);
    EAuxiliar = edit(this, L::EAuxiliar);
    EAuxiliar->onKeyPress = [this](QChar& key) { EAuxiliarKeyPress(key); };
    EAuxiliar->onChange = [this] { EAuxiliarChange(); };
    Label5 = label(this, L::Label5);
    EAplicacao = edit(this, L::EAplicacao);
    EAplicacao->onKeyPress = [this](QChar& key) { EAplicacaoKeyPress(key); };
    EAplicacao->onChange = [this] { EAplicacaoChange(); };
    BBFornecedor = toggleButton(this, L::BBFornecedor);
    Label4 = label(this, L::Label4);
    EFornecedor = readOnlyEdit(this, L::EFornecedor, L::AllText.toString());
    Label7 = label(this, L::Label7);
    DBEdit1 = dbEdit(this, L::DBEdit1, &DSProdutos, QStringLiteral("Localizacao"));

    DBGProdutos = new TDBGrid(this);
    DBGProdutos->setReadOnly(true);
    for (TGridOption option :
         {TGridOption::Titles, TGridOption::Indicator, TGridOption::ColumnResize, TGridOption::GridLines,
          TGridOption::RowSelect, TGridOption::AlwaysShowSelection})
        DBGProdutos->setOption(option, true);
    DBGProdutos->setFont(layout::fontOf(L::GridFont));
    DBGProdutos->setTitleFont(layout::fontOf(L::GridTitleFont));
    for (const layout::GridColumn& entry : L::GridColumns) {
        TColumn& column = DBGProdutos->addColumn(entry.fieldName.toString());
        // A null title leaves the column with the title it already has; an empty title that is not
        // null would still be set.
        if (!entry.title.isNull())
            column.setTitle(entry.title.toString());
        column.setWidth(entry.width);
        column.setReadOnly(entry.readOnly);
        column.setTitleAlignment(Qt::AlignCenter);
        column.setTitleFont(layout::fontOf(L::ColumnTitleFont));
        column.setTitleColor(QColor(L::ColumnTitleColor));
        column.setTitleFontColor(QColor(L::ColumnTitleFontColor));
    }
    // Attached after the columns are added, so that the grid already has its layout when it first
    // hears from the data source.
    DBGProdutos->setDataSource(&DSProdutos);
    DBGProdutos->setGeometry(layout::rectOf(L::DBGProdutos));
    DBGProdutos->onDblClick = [this] { DBGProdutosDblClick(); };
    DBGProdutos->onKeyPress = [this](QChar& key) { DBGProdutosKeyPress(key); };
    DBGProdutos->onDrawColumnCell = [this](const QRect& rect, int dataCol, TColumn& column,
                                           TGridDrawState state) {
        DBGProdutosDrawColumnCell(rect, dataCol, column, state);
    };

    PopupMenu1 = new TPopupMenu(this);
    TMIFoto = PopupMenu1->addItem(L::TMIFotoCaption.toString(), QKeySequence(L::TMIFotoShortCut));
    ProdutosSimilares1 = PopupMenu1->addItem(L::ProdutosSimilares1Caption.toString(),
                                             QKeySequence(L::ProdutosSimilares1ShortCut));
    setPopupMenu(DBGProdutos, PopupMenu1);

    // The grid is the only control that Tab reaches; the description box has the focus.
    DBGProdutos->setFocusPolicy(Qt::StrongFocus);
    // Focus set by the program does not depend on the Tab order, so this works although edit made
    // the box no Tab stop. Before the window is shown, Qt remembers the choice and applies it when
    // the window becomes active.
    ELocalizar->setFocus();
}
