// The finder window's layout and datasets as designed, built without a database (the
// creation event does not run).

#include "finder/FProdutosQuindelmar.h"
#include "platform/forms/Column.h"
#include "platform/forms/DBControls.h"
#include "platform/forms/DBGrid.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Menus.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QScreen>
#include <QtTest>

using namespace plat;

namespace {

// Maps each control's name to its widget, so geometry() can look one up from a data row and
// tabOrderAndFocus() can walk through all of them. A control added to the window needs an entry
// here and a row in geometry_data() to be covered by both.
QHash<QString, QWidget*> controlsOf(TFProdutosQuindelmar& w) {
    return {
        {"Label1", w.Label1},           {"ELocalizar", w.ELocalizar},
        {"Label8", w.Label8},           {"ECodigoBarras", w.ECodigoBarras},
        {"BBGrupo", w.BBGrupo},         {"LGrupo", w.LGrupo},
        {"EGrupo", w.EGrupo},           {"Label6", w.Label6},
        {"DBEdit2", w.DBEdit2},         {"Label2", w.Label2},
        {"EReferencia", w.EReferencia}, {"Label3", w.Label3},
        {"EAuxiliar", w.EAuxiliar},     {"Label5", w.Label5},
        {"EAplicacao", w.EAplicacao},   {"BBFornecedor", w.BBFornecedor},
        {"Label4", w.Label4},           {"EFornecedor", w.EFornecedor},
        {"Label7", w.Label7},           {"DBEdit1", w.DBEdit1},
        {"DBGProdutos", w.DBGProdutos},
    };
}

// What one dataset field is expected to look like. Its place in the array counts too, as
// productQuery() compares by index.
struct FieldSpec {
    const char* name;
    TFieldKind kind;
    TFieldType type;
    // Length for texts; 0 for numbers, currencies and dates.
    int size;
    // An empty string means that the field has no format of its own.
    const char* displayFormat;
};

} // namespace

// Each test constructs the window directly instead of through the application, so it sees the
// designed state, before customer or price titles rearrange the columns.
class TestFinderLayout : public QObject {
    Q_OBJECT

    // Without a database the show step's opens fail: their error boxes are answered here.
    DialogScript m_dialogs;

private slots:
    void window() {
        TFProdutosQuindelmar w;
        // Constructing the form is enough to set the global pointer.
        QCOMPARE(FProdutosQuindelmar, &w);
        QCOMPARE(w.caption(), QStringLiteral("Localizar produtos"));
        QCOMPARE(w.outerWidth(), 1013);
        // size() covers the client area only. Two frame widths in each direction and the caption
        // height are added to reach the outer 1013 by 635.
        QCOMPARE(w.size() + QSize(2 * TForm::FrameWidth, 2 * TForm::FrameWidth + TForm::CaptionHeight),
                 QSize(1013, 635));
        QCOMPARE(w.font().family(), QStringLiteral("MS Sans Serif"));
        // Font sizes are checked in pixels, which keeps the test independent of the screen's
        // resolution.
        QCOMPARE(w.font().pixelSize(), 13);
        // Close box only; the border stays sizeable.
        QVERIFY(w.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!w.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!w.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        // Equal minimum and maximum sizes would pin the window, so the difference shows that it
        // can still be resized.
        QVERIFY(w.minimumSize() != w.maximumSize());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The frame is compared with the available area, which leaves out task bars. The distance
        // is the horizontal plus the vertical offset, and 2 allows for the rounding of halves in
        // both centres.
        const QPoint offCentre = w.frameGeometry().center() - w.screen()->availableGeometry().center();
        QVERIFY(offCentre.manhattanLength() <= 2);
        w.close();
    }

    void geometry_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("rect"); // labels: only the position counts
        // A width of 0 marks a label. The others fit a common grid: DBEdit2 ends at 703 + 290 =
        // 993, as does DBGProdutos at 2 + 991, and EGrupo ends at 455 + 238 = 693, ten pixels
        // before the next box.
        const std::pair<const char*, QRect> rows[] = {
            {"Label1", {2, 0, 0, 0}},           {"ELocalizar", {2, 17, 300, 24}},
            {"Label8", {312, 0, 0, 0}},         {"ECodigoBarras", {312, 17, 100, 24}},
            {"BBGrupo", {422, 17, 24, 24}},     {"LGrupo", {455, 0, 0, 0}},
            {"EGrupo", {455, 17, 238, 24}},     {"Label6", {703, 0, 0, 0}},
            {"DBEdit2", {703, 17, 290, 24}},    {"Label2", {2, 40, 0, 0}},
            {"EReferencia", {2, 57, 100, 24}},  {"Label3", {112, 40, 0, 0}},
            {"EAuxiliar", {112, 57, 100, 24}},  {"Label5", {222, 40, 0, 0}},
            {"EAplicacao", {222, 57, 190, 24}}, {"BBFornecedor", {422, 57, 24, 24}},
            {"Label4", {455, 40, 0, 0}},        {"EFornecedor", {455, 57, 238, 24}},
            {"Label7", {703, 40, 0, 0}},        {"DBEdit1", {703, 57, 290, 24}},
            {"DBGProdutos", {2, 84, 991, 509}},
        };
        // The control's name doubles as the row name, so a failure report says which control is
        // misplaced.
        for (const auto& [name, rect] : rows)
            QTest::newRow(name) << name << rect;
    }

    void geometry() {
        QFETCH(QString, name);
        QFETCH(QRect, rect);
        TFProdutosQuindelmar w;
        // A name missing from the map gives a null pointer, which the next check reports before it
        // can be dereferenced.
        QWidget* control = controlsOf(w).value(name);
        QVERIFY(control);
        // Positions are relative to the parent, so the expected numbers hold only for direct
        // children of the window.
        QCOMPARE(control->parentWidget(), &w);
        // Labels are compared by position alone, because their size depends on the text and the
        // font in use.
        if (rect.width() == 0)
            QCOMPARE(control->pos(), rect.topLeft());
        else
            QCOMPARE(control->geometry(), rect);
    }

    void captions() {
        TFProdutosQuindelmar w;
        const std::pair<TLabel*, const char*> labels[] = {
            {w.Label1, "Descrição"},   {w.Label8, "Cod. barras"},
            {w.LGrupo, "Grupo"},       {w.Label6, "Aplicação"},
            {w.Label2, "Código"},      {w.Label3, "Referência"},
            {w.Label5, "Aplicação"},   {w.Label4, "Fornecedor / Fabricante"},
            {w.Label7, "Localização"},
        };
        // The expected captions are plain char literals with accented letters, so they must be
        // decoded as UTF-8 before comparing.
        for (const auto& [label, caption] : labels)
            QCOMPARE(label->caption(), QString::fromUtf8(caption));
        // The boxes a user types into start empty and writable.
        for (TEdit* box : {w.ELocalizar, w.ECodigoBarras, w.EReferencia, w.EAuxiliar, w.EAplicacao}) {
            QVERIFY(box->text().isEmpty());
            QVERIFY(!box->isReadOnly());
        }
        for (TEdit* box : {w.EGrupo, w.EFornecedor}) {
            QCOMPARE(box->text(), QStringLiteral("Todos"));
            QVERIFY(box->isReadOnly());
        }
        // Both boxes follow the current record of the product query through the same data source
        // as the grid. Their numbering runs against their position: DBEdit2 is the upper one,
        // DBEdit1 the lower.
        QCOMPARE(w.DBEdit2->dataSource(), &w.DSProdutos);
        QCOMPARE(w.DBEdit2->dataField(), QStringLiteral("Aplicacao"));
        QCOMPARE(w.DBEdit1->dataSource(), &w.DSProdutos);
        QCOMPARE(w.DBEdit1->dataField(), QStringLiteral("Localizacao"));
        QVERIFY(w.DBEdit1->isReadOnly() && w.DBEdit2->isReadOnly());
    }

    // Only the grid is a tab stop; the description box has the focus when the window shows.
    void tabOrderAndFocus() {
        TFProdutosQuindelmar w;
        // Comparing two booleans checks both directions at once: the grid must accept Tab, and
        // every other control in the map must not.
        for (QWidget* control : controlsOf(w))
            QCOMPARE(bool(control->focusPolicy() & Qt::TabFocus), control == w.DBGProdutos);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // Focus can arrive a little after the window becomes active, so the check is repeated
        // until it holds or times out.
        QTRY_COMPARE(QApplication::focusWidget(), w.ELocalizar);
        // The description box is not a tab stop itself, yet Tab pressed inside it must still lead
        // to the grid.
        QTest::keyClick(w.ELocalizar, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w.DBGProdutos);
        w.close();
    }

    void buttons() {
        TFProdutosQuindelmar w;
        for (TSpeedButton* button : {w.BBGrupo, w.BBFornecedor}) {
            // Disabled by design; this is the state before any event of the window has run.
            QVERIFY(!button->isEnabled());
            QVERIFY(button->isCheckable());
            QVERIFY(!button->isChecked());
            QCOMPARE(button->toolTip(), QStringLiteral("Filtrar CAR por vencimento"));
            QCOMPARE(button->iconSize(), QSize(16, 16));
            // The disabled state must have a picture of its own, so the pixmap is first checked to
            // exist and then to differ from the normal one.
            QVERIFY(!button->icon().pixmap(16, QIcon::Disabled).isNull());
            QVERIFY(button->icon().pixmap(16).toImage() !=
                    button->icon().pixmap(16, QIcon::Disabled).toImage());
        }
        // A disabled button still shows its hint: Qt delivers tool-tip events to it.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The event carries the same point twice, in button coordinates and in screen coordinates,
        // as a real hover would.
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), w.BBGrupo->mapToGlobal(QPoint(5, 5)));
        // sendEvent() returns whether the receiver handled the event, so true means that the
        // button reacted to the hint request.
        QVERIFY(QApplication::sendEvent(w.BBGrupo, &help));
        w.close();
    }

    void gridAndMenu() {
        TFProdutosQuindelmar w;
        TDBGrid* grid = w.DBGProdutos;
        QCOMPARE(grid->dataSource(), &w.DSProdutos);
        // The list is for choosing a product, not for editing one.
        QVERIFY(grid->readOnly());
        for (TGridOption option :
             {TGridOption::Titles, TGridOption::Indicator, TGridOption::ColumnResize, TGridOption::GridLines,
              TGridOption::RowSelect, TGridOption::AlwaysShowSelection})
            QVERIFY(grid->option(option));
        QCOMPARE(grid->font().family(), QStringLiteral("Times New Roman"));
        QCOMPARE(grid->font().pixelSize(), 12);
        QCOMPARE(grid->titleFont().family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(grid->titleFont().pixelSize(), 13);
        QVERIFY(grid->defaultDrawing());

        // The menu must be attached to the grid itself, not merely exist on the form.
        QCOMPARE(popupMenuOf(grid), w.PopupMenu1);
        QCOMPARE(w.PopupMenu1->items().size(), size_t(2));
        QCOMPARE(w.TMIFoto->caption(), QStringLiteral("Foto do produto"));
        // The shortcuts are compared as key sequences, so the way a platform spells them does not
        // matter.
        QCOMPARE(w.TMIFoto->shortCut(), QKeySequence(Qt::CTRL | Qt::Key_F));
        QCOMPARE(w.ProdutosSimilares1->caption(), QStringLiteral("Produtos Similares"));
        QCOMPARE(w.ProdutosSimilares1->shortCut(), QKeySequence(Qt::CTRL | Qt::Key_S));
        QVERIFY(!w.TMIFoto->onClick && !w.ProdutosSimilares1->onClick);

        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Sent to the viewport, the inner widget that receives mouse events over the cells, with
        // the point given in the viewport's own coordinates and in screen coordinates.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(3, 3),
                                grid->viewport()->mapToGlobal(QPoint(3, 3)));
        QApplication::sendEvent(grid->viewport(), &event);
        // The menu may open only after the event loop has run, hence the repeated check.
        QTRY_VERIFY(w.PopupMenu1->menu()->isVisible());
        // An open popup holds the mouse and keyboard, so it is hidden before the window closes.
        w.PopupMenu1->menu()->hide();
        w.close();
    }

    void gridColumns() {
        TFProdutosQuindelmar w;
        // Field, heading and width in grid order. The order matters beyond appearance: the
        // creation step rearranges columns 3 and 7 to 12 by index.
        const std::tuple<const char*, const char*, int> columns[] = {
            {"Produto", "Código", 60},        {"Referencia", "Referência", 60},
            {"Descricao", "Descrição", 250},  {"DescricaoGrupo", "Grupo", 110},
            {"UCompra", "U. Compra", 62},     {"SaldoEstoque", "Saldo", 50},
            {"Preco_Tabela", "$ padrão", 55}, {"Preco01", "Preco01", 50},
            {"Preco02", "Preco02", 50},       {"Preco03", "Preco03", 50},
            {"Preco04", "Preco04", 50},       {"Preco05", "Preco05", 50},
            {"Preco06", "Preco06", 50},
        };
        TDBGrid* grid = w.DBGProdutos;
        // Checked before the loop, so that no index runs past the grid's columns.
        QCOMPARE(grid->columnCount(), 13);
        for (int i = 0; i < 13; ++i) {
            const auto& [field, title, width] = columns[i];
            TColumn& column = grid->column(i);
            QCOMPARE(column.fieldName(), QString::fromUtf8(field));
            // A field name alone could be misspelt; a non-null field shows that the column found
            // its match in the dataset.
            QVERIFY(column.field());
            QCOMPARE(column.title(), QString::fromUtf8(title));
            QCOMPARE(column.width(), width);
            // All columns start visible; hiding some is left to the creation step.
            QVERIFY(column.visible());
            QCOMPARE(column.titleAlignment(), Qt::AlignCenter);
            QCOMPARE(column.titleFont().family(), QStringLiteral("Times New Roman"));
            QCOMPARE(column.titleFont().pixelSize(), 12);
            QCOMPARE(column.titleColor(), QColor(Qt::blue));
            QCOMPARE(column.titleFontColor(), QColor(Qt::white));
            QCOMPARE(column.font().family(), QStringLiteral("Times New Roman"));
            QCOMPARE(column.font().pixelSize(), 12);
        }
    }

    void productQuery() {
        TFProdutosQuindelmar w;
        // Each list entry is one line of the statement, and adjacent literals without a comma form
        // a single entry. The four "AND 1 = 1" lines change nothing by themselves and hold places
        // for search conditions. Counted from zero they are entries 5 to 8, so a line added above
        // them would shift every replacement made by line number.
        const QStringList expected = {
            "SELECT Cad_Produtos.Minimo, Cad_Produtos.Produto, Cad_Produtos.Descricao, Cad_Produtos.Custo, "
            "Cad_Produtos.Preco_Tabela, Cad_Produtos.Grupo, Cad_Produtos.Referencia, Cad_Produtos.Codigo, "
            "Cad_Produtos.Mensagem, Cad_Produtos.Tabela, Cad_Produtos.UCompra, Cad_Grupos.Descricao "
            "DescricaoGrupo, Cad_Produtos.Aplicacao, Cad_Produtos.Localizacao, Cad_Fornecedores.Fantasia, "
            "Cad_Produtos.PrecoTabela01, Cad_Produtos.PrecoTabela02, Cad_Produtos.PrecoTabela03, "
            "Cad_Produtos.PrecoTabela04, Cad_Produtos.PrecoTabela05, Cad_Produtos.PrecoTabela06",
            "FROM Cad_Produtos",
            "  LEFT JOIN Cad_Grupos ON Cad_Produtos.Grupo = Cad_Grupos.Grupo",
            "  LEFT JOIN Cad_Fornecedores ON Cad_Produtos.Codigo = Cad_Fornecedores.Fornecedor",
            "WHERE Cad_Produtos.Servico = 'F' and (Cad_Produtos.Inativo <> 'T' or Cad_Produtos.Inativo is "
            "Null)",
            "  AND 1 = 1",
            "  AND 1 = 1",
            "  AND 1 = 1",
            "  AND 1 = 1",
            "ORDER BY Cad_Produtos.Descricao",
        };
        QCOMPARE(w.QProdutos.sql(), expected);
        // The design filter is active from the start and keeps only products whose Tabela is 'T'.
        // Code that needs the other products has to clear it, as the finder fixture does before
        // showing the window.
        QCOMPARE(w.QProdutos.filter(), QStringLiteral("Tabela = 'T'"));
        QVERIFY(w.QProdutos.filtered());
        // With autoEdit off, typing in a bound control does not put the dataset into edit mode.
        QVERIFY(!w.DSProdutos.autoEdit());
        QCOMPARE(w.DSProdutos.dataSet(), &w.QProdutos);

        // There are 30 fields: 21 of kind Data, one for each column of the SELECT, seven
        // Calculated and two Lookup. The last nine have no column in the statement, so a change to
        // the SELECT has to be matched among the Data rows only.
        const FieldSpec fields[] = {
            {"Preco01", TFieldKind::Calculated, TFieldType::Currency, 0, "#,##0.00##"},
            {"Preco02", TFieldKind::Calculated, TFieldType::Currency, 0, "#,##0.00##"},
            {"Preco03", TFieldKind::Calculated, TFieldType::Currency, 0, "#,##0.00##"},
            {"Preco04", TFieldKind::Calculated, TFieldType::Currency, 0, "#,##0.00##"},
            {"Preco05", TFieldKind::Calculated, TFieldType::Currency, 0, "#,##0.00##"},
            {"Preco06", TFieldKind::Calculated, TFieldType::Currency, 0, "#,##0.00##"},
            {"Produto", TFieldKind::Data, TFieldType::String, 15, ""},
            {"Descricao", TFieldKind::Data, TFieldType::String, 50, ""},
            {"Custo", TFieldKind::Data, TFieldType::Currency, 0, ""},
            {"Preco_Tabela", TFieldKind::Data, TFieldType::Currency, 0, ""},
            {"Grupo", TFieldKind::Data, TFieldType::String, 4, ""},
            {"Estoque", TFieldKind::Lookup, TFieldType::Float, 0, "#,##0.###"},
            {"Referencia", TFieldKind::Data, TFieldType::String, 50, ""},
            {"Codigo", TFieldKind::Data, TFieldType::String, 15, ""},
            {"Reservas", TFieldKind::Lookup, TFieldType::Float, 0, ""},
            {"SaldoEstoque", TFieldKind::Calculated, TFieldType::Float, 0, "#,##0.####"},
            {"Mensagem", TFieldKind::Data, TFieldType::String, 200, ""},
            {"Tabela", TFieldKind::Data, TFieldType::String, 1, ""},
            {"UCompra", TFieldKind::Data, TFieldType::DateTime, 0, ""},
            {"DescricaoGrupo", TFieldKind::Data, TFieldType::String, 50, ""},
            {"Aplicacao", TFieldKind::Data, TFieldType::String, 255, ""},
            {"Localizacao", TFieldKind::Data, TFieldType::String, 100, ""},
            {"Minimo", TFieldKind::Data, TFieldType::Float, 0, ""},
            {"Fantasia", TFieldKind::Data, TFieldType::String, 50, ""},
            {"PrecoTabela01", TFieldKind::Data, TFieldType::Currency, 0, ""},
            {"PrecoTabela02", TFieldKind::Data, TFieldType::Currency, 0, ""},
            {"PrecoTabela03", TFieldKind::Data, TFieldType::Currency, 0, ""},
            {"PrecoTabela04", TFieldKind::Data, TFieldType::Currency, 0, ""},
            {"PrecoTabela05", TFieldKind::Data, TFieldType::Currency, 0, ""},
            {"PrecoTabela06", TFieldKind::Data, TFieldType::Currency, 0, ""},
        };
        // Guards the loop: the macro leaves the test on a mismatch, so fields[i] stays within the
        // array.
        QCOMPARE(w.QProdutos.fieldCount(), int(std::size(fields)));
        for (int i = 0; i < w.QProdutos.fieldCount(); ++i) {
            const TField& f = w.QProdutos.field(i);
            QCOMPARE(f.fieldName(), QString::fromUtf8(fields[i].name));
            QCOMPARE(f.fieldKind(), fields[i].kind);
            QCOMPARE(f.dataType(), fields[i].type);
            QCOMPARE(f.size(), fields[i].size);
            QCOMPARE(f.displayFormat(), QString::fromUtf8(fields[i].displayFormat));
            // Only Preco_Tabela carries the currency flag, although other fields share the
            // Currency type; type and flag are separate settings.
            QCOMPARE(f.currency(), f.fieldName() == QLatin1String("Preco_Tabela"));
        }
        // For each product the lookup finds the QEstoque row with the same Produto and takes its
        // Estoque sum. QEstoque groups by Produto, so at most one row can match.
        QCOMPARE(w.QProdutosEstoque->lookupDataSet(), &w.QEstoque);
        QCOMPARE(w.QProdutosEstoque->keyFields(), QStringLiteral("Produto"));
        QCOMPARE(w.QProdutosEstoque->lookupKeyFields(), QStringLiteral("Produto"));
        QCOMPARE(w.QProdutosEstoque->lookupResultField(), QStringLiteral("Estoque"));
        QCOMPARE(w.QProdutosReservas->lookupDataSet(), &w.QReservas);
        // The names differ by one letter: the product field is Reservas, the column it reads is
        // Reserva.
        QCOMPARE(w.QProdutosReservas->lookupResultField(), QStringLiteral("Reserva"));
    }

    void otherDataSets() {
        TFProdutosQuindelmar w;
        // Cancelled movements are left out and the rest add up to one row per product, which is
        // what the stock lookup relies on.
        QCOMPARE(w.QEstoque.sql(), QStringList({"SELECT Produto, SUM(Quantidade) Estoque", "FROM Estoque",
                                                "WHERE Cancelado = 'F'", "GROUP BY Produto"}));
        QCOMPARE(w.QEstoque.fieldCount(), 2);
        QCOMPARE(w.QEstoqueEstoque->dataType(), TFieldType::Currency);
        QCOMPARE(w.QEstoqueProduto->size(), 15);
        // Outgoing orders are stored as negative quantities, so the sign is flipped: rows of -4
        // and -6 give a reservation of 10. Positive quantities and rows of type 'Entrada' do not
        // count.
        QCOMPARE(w.QReservas.sql(),
                 QStringList({"SELECT Produto, SUM(Quantidade * (-1)) Reserva", "FROM MovimentoPedidos",
                              "WHERE Cancelado <> 'T'", "  AND Tipo <> 'Entrada'", "  AND Quantidade < 0",
                              "  AND Cancelado = 'F'", "GROUP BY Produto"}));
        QCOMPARE(w.QReservas.fieldCount(), 2);
        QCOMPARE(w.QReservasReserva->dataType(), TFieldType::Float);

        QCOMPARE(w.TTabelaPrecos.tableName(), QStringLiteral("TabelaPrecos"));
        // No index or filter is set, so the table is read whole and in its own order.
        QVERIFY(w.TTabelaPrecos.indexFieldNames().isEmpty() && w.TTabelaPrecos.filter().isEmpty());
        QCOMPARE(w.TTabelaPrecos.fieldCount(), 18);
        // Three blocks of six: titles at 0 to 5, percentages at 6 to 11, commissions at 12 to 17.
        // For k = 2 the checks meet Titulo3 at 2, Percentual3 at 8 and Comissao3 at 14.
        for (int k = 0; k < 6; ++k) {
            QCOMPARE(w.TTabelaPrecos.field(k).fieldName(), QStringLiteral("Titulo%1").arg(k + 1));
            QCOMPARE(w.TTabelaPrecos.field(k).size(), 30);
            QCOMPARE(w.TTabelaPrecos.field(6 + k).fieldName(), QStringLiteral("Percentual%1").arg(k + 1));
            QCOMPARE(w.TTabelaPrecos.field(12 + k).fieldName(), QStringLiteral("Comissao%1").arg(k + 1));
        }
        QCOMPARE(w.TECF.tableName(), QStringLiteral("ECF"));
        // Only NF is declared, so the table's other columns, if there are any, play no part here.
        QCOMPARE(w.TECF.fieldCount(), 1);
        QCOMPARE(w.TECFNF->dataType(), TFieldType::Integer);
    }
};

// Creates the QApplication that widgets need before any test constructs a window.
QTEST_MAIN(TestFinderLayout)
#include "tst_finder_layout.moc"
