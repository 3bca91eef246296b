/*
 * Builds the main window's controls from the constants in the layout header and connects them to
 * the window's data and handlers. Two data sources feed the screen: the one on TTransformacao
 * drives the code text, the navigator and the Projeto edit, while the one on TFormulacao1 drives
 * the grid of lines. User actions leave through small callbacks that forward to the window's own
 * handlers, so no business rule lives here. The control pointers of the window are null until
 * createControls has run, so a handler that touches a control depends on it.
 */
#include "workbench/FFormula02.h"

#include "platform/forms/DBControls.h"
#include "platform/forms/DBGrid.h"
#include "platform/forms/DBNavigator.h"
#include "platform/forms/Menus.h"
#include "resources/Glyphs.h"
#include "resources/MainWindowLayout.h"

using namespace plat;
namespace L = layout::mainwindow;

namespace {

// The parent owns the box, and the rectangle is relative to that parent, so the same layout entry
// under another panel would land elsewhere.
TGroupBox* groupBox(QWidget* parent, const layout::Caption& entry) {
    auto* box = new TGroupBox(entry.text.toString(), parent);
    box->setFont(layout::fontOf(L::CaptionFont));
    box->setGeometry(layout::rectOf(entry.rect));
    return box;
}

// ETotal and LCusto: fixed size, right-aligned, wrapping, blue.
TLabel* totalLabel(QWidget* parent, const layout::Rect& rect) {
    auto* label = new TLabel(QString(), parent);
    label->setAutoSize(false);
    label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    label->setWordWrap(true);
    label->setFont(layout::fontOf(L::TotalFont));
    setFontColor(label, QColor(L::TotalColor));
    label->setToolTip(L::TotalHint.toString());
    // This caption stands until other code writes a total.
    label->setCaption(L::TotalInitialCaption.toString());
    label->setGeometry(layout::rectOf(rect));
    return label;
}

// The callback is moved into the button and kept there, so whatever it captures must live as long
// as the button; the callers capture the window that holds the button.
TSpeedButton* speedButton(QWidget* parent, const layout::SpeedButton& entry, std::function<void()> onClick) {
    auto* button = new TSpeedButton(parent);
    button->setGlyph(layout::glyph(entry.glyph));
    button->setToolTip(entry.hint.toString());
    button->setGeometry(layout::rectOf(entry.rect));
    button->onClick = std::move(onClick);
    return button;
}

} // namespace

// Parents are created before their children: panels, then group boxes, then the controls inside.
// It is meant to run once, since a second run would add a second set of controls and redirect the
// pointers to it.
void TFFormula02::createControls() {
    setCaption(L::Caption.toString());
    setClientSize(L::ClientWidth, L::ClientHeight);
    setFont(layout::fontOf(L::FormFont));

    Panel1 = new TPanel(this);
    // The height is set before docking because top alignment keeps it; Panel6 then takes the space
    // left below.
    Panel1->resize(L::ClientWidth, L::HeaderHeight);
    setAlign(Panel1, TAlign::Top);
    Panel6 = new TPanel(this);
    setAlign(Panel6, TAlign::Client);

    GroupBox1 = groupBox(Panel1, L::GroupBox1);
    ETotal = totalLabel(GroupBox1, L::ETotal);
    GroupBox2 = groupBox(Panel1, L::GroupBox2);
    LCusto = totalLabel(GroupBox2, L::LCusto);

    GroupBox5 = groupBox(Panel1, L::GroupBox5);
    ELocalizar = new TEdit(GroupBox5);
    ELocalizar->setGeometry(layout::rectOf(L::ELocalizar));
    ELocalizar->onChange = [this] { ELocalizarChange(); };

    GroupBox4 = groupBox(Panel1, L::GroupBox4);
    DBText1 = new TDBText(GroupBox4);
    DBText1->setFont(layout::fontOf(L::CodeFont));
    setFontColor(DBText1, QColor(L::CodeColor));
    DBText1->setDataSource(&DSTransformacao4);
    DBText1->setDataField(QStringLiteral("Transformacao"));
    DBText1->setGeometry(layout::rectOf(L::DBText1));

    GroupBox3 = groupBox(Panel1, L::GroupBox3);
    DBNavigator9 = new TDBNavigator(GroupBox3);
    DBNavigator9->setVisibleButtons({TNavigateBtn::First, TNavigateBtn::Prior, TNavigateBtn::Next,
                                     TNavigateBtn::Last, TNavigateBtn::Insert, TNavigateBtn::Delete,
                                     TNavigateBtn::Edit, TNavigateBtn::Post, TNavigateBtn::Cancel});
    // The index is cast straight to the button type, so the hint array must follow the order of
    // the TNavigateBtn values: entry 0 belongs to the button whose value is 0.
    for (size_t i = 0; i < L::NavigatorHints.size(); ++i)
        DBNavigator9->setHint(TNavigateBtn(i), L::NavigatorHints[i].toString());
    DBNavigator9->setFlat(true);
    // The navigator's own question is off because ConfirmarExclusao governs whether a header
    // deletion asks; with both, the user could be asked twice.
    DBNavigator9->setConfirmDelete(false);
    DBNavigator9->setDataSource(&DSTransformacao4);
    DBNavigator9->setGeometry(layout::rectOf(L::DBNavigator9));

    SBKVR = speedButton(GroupBox3, L::SBKVR, [this] { SBKVRClick(); });
    SBClientesSimples = speedButton(GroupBox3, L::SBClientesSimples, [this] { SBClientesSimplesClick(); });
    SpeedButton2 = speedButton(GroupBox3, L::SpeedButton2, [this] { SpeedButton2Click(); });

    Label1 = new TLabel(L::Label1.text.toString(), Panel1);
    Label1->setAutoSize(false);
    Label1->setFont(layout::fontOf(L::CaptionFont));
    Label1->setGeometry(layout::rectOf(L::Label1.rect));

    DBEdit1 = new TDBEdit(Panel1);
    DBEdit1->setFont(layout::fontOf(L::DescriptionFont));
    DBEdit1->setDataSource(&DSTransformacao4);
    DBEdit1->setDataField(QStringLiteral("Projeto"));
    DBEdit1->setGeometry(layout::rectOf(L::DBEdit1));

    DBGForSai = new TDBGrid(Panel6);
    for (TGridOption option :
         {TGridOption::Titles, TGridOption::Indicator, TGridOption::ColumnResize, TGridOption::GridLines})
        DBGForSai->setOption(option, true);
    // Columns appear in the order of the layout table, and each field name there must match a
    // field of TFormulacao1.
    for (const layout::GridColumn& entry : L::GridColumns) {
        TColumn& column = DBGForSai->addColumn(entry.fieldName.toString());
        column.setTitle(entry.title.toString());
        column.setWidth(entry.width);
        column.setReadOnly(entry.readOnly);
        column.setFont(layout::fontOf(L::GridFont));
        column.setTitleAlignment(Qt::AlignCenter);
        column.setTitleFont(layout::fontOf(L::GridTitleFont));
        column.setTitleColor(QColor(L::GridTitleColor));
        column.setTitleFontColor(QColor(L::GridTitleFontColor));
    }
    DBGForSai->setDataSource(&DSFormulacao1);
    setAlign(DBGForSai, TAlign::Client);
    // The key is passed by reference, so a change the handler makes to it reaches the grid.
    DBGForSai->onKeyDown = [this](int& key, Qt::KeyboardModifiers shift) { DBGForSaiKeyDown(key, shift); };

    PopupMenu1 = new TPopupMenu(this);
    Produtos1 = PopupMenu1->addItem(L::Produtos1Caption.toString(), QKeySequence(L::Produtos1ShortCut));
    Produtos1->onClick = [this] { Produtos1Click(); };
    setPopupMenu(this, PopupMenu1);

    // The grid first and focused when the window opens, then the description, then the search box.
    setTabOrder(DBGForSai, DBEdit1);
    // Each call places its second control right after its first, so the pairs must be chained from
    // the front; in reverse order, moving DBEdit1 behind the grid would separate it from
    // ELocalizar.
    setTabOrder(DBEdit1, ELocalizar);
    DBGForSai->setFocus();

    // FormClose receives the action by reference and can thereby decide how the close proceeds.
    onClose = [this](TCloseAction& action) { FormClose(action); };
}
