/*
 * Drives a product search window: a grid over one query whose text is kept as numbered lines. The
 * search boxes swap condition and order lines by index and reopen the query, or move the cursor
 * within it. Stock and reservation sums come in through lookup fields, and calculated fields turn
 * them into a balance and six prices. A customer number read at creation picks the column layout
 * and the search variants. The chosen code leaves through a global, while the last row is
 * remembered at closing and found again after each opening.
 */
#include "finder/FProdutosQuindelmar.h"

#include "platform/data/Database.h"
#include "platform/forms/Column.h"
#include "platform/forms/DBGrid.h"
#include "platform/forms/Dialogs.h"
#include "platform/text/TextSize.h"

using namespace plat;

// The result for the caller, set by a double click or Enter in the grid. Closing the window
// another way leaves the earlier value in place.
QString ProdutoSelecionado;
// The code of the row that was current when a finder last closed. Being global, it carries over
// from one finder window to the next.
QString UltimoProduto;
// Read from TECF in FormCreate and compared with the customer constants below. It stays 0 until
// the first finder is created.
int NumeroCliente = 0;
TFProdutosQuindelmar* FProdutosQuindelmar = nullptr;

namespace {

// A filter line while its search is not in force.
const QString NoFilter = QStringLiteral("  AND 1 = 1");
const QString ByDescricao = QStringLiteral("ORDER BY Cad_Produtos.Descricao");

// Customers whose finder differs from the common one.
constexpr int SupplierInGroupColumn = 294;
// Puts the message text where the first price column would be and hides the four columns after it.
constexpr int MessageInPriceColumns = 192;
// The cell drawing handler leaves at once for this customer.
constexpr int Uncoloured = 4;
// Typing in EAuxiliar moves the cursor at each change, and Enter does not filter.
constexpr int ReferenceByTyping = 107;
// Referencia and Aplicacao hold several elements parted by " / ", and a search must match one of
// them whole.
constexpr int ListElements = 206;

// Grid columns of the column layout.
constexpr int GroupColumn = 3;
// Price k, counted from 1 to 6, sits in column FirstPriceColumn + k - 1, which makes 7 to 12.
constexpr int FirstPriceColumn = 7;
constexpr int LastPriceColumn = 12;
// What each price column dropped takes off the grid, the two boxes and the window.
constexpr int PriceColumnWidth = 50;

const QColor Red{255, 0, 0};
const QColor Green{0, 128, 0};

bool isEnter(QChar key) {
    return key == QChar(13);
}

// The typed text t as one whole element of a list "a / b / c" held in `column`.
QString listElementCondition(const QString& column, const QString& t) {
    // The four patterns cover the element in the middle, at the start, at the end and alone. "A1"
    // is found in "C / A1 / D", "A1 / B2", "B2 / A1" and "A1", but not in "A10 / B2". One arg()
    // call with all the values fills the places in a single pass, so a percent sign in the typed
    // text is not taken for a place to fill.
    return QStringLiteral("  AND (%1 LIKE %2 OR %1 LIKE %3 OR %1 LIKE %4 OR %1 = %5)")
        .arg(column, quotedStr(QStringLiteral("%/ ") + t + QStringLiteral(" /%")),
             quotedStr(t + QStringLiteral(" /%")), quotedStr(QStringLiteral("%/ ") + t), quotedStr(t));
}

QString containsPattern(const QString& text) {
    return QLatin1Char('%') + text + QLatin1Char('%');
}

} // namespace

TFProdutosQuindelmar::TFProdutosQuindelmar(QWidget* parent) : TForm(parent) {
    // Set before the creation event runs: the newest finder window.
    FProdutosQuindelmar = this;
    createDataSets();
    createControls();
    // The handlers are attached once datasets and controls exist. FormCreate opens the former and
    // lays out the columns of the latter.
    onCreate = [this] { FormCreate(); };
    onShow = [this] { FormShow(); };
    onClose = [this](TCloseAction& action) { FormClose(action); };
}

TFProdutosQuindelmar::~TFProdutosQuindelmar() {
    // With several finders alive the global points to the newest, so destroying an older one must
    // leave it alone.
    if (FProdutosQuindelmar == this)
        FProdutosQuindelmar = nullptr;
}

void TFProdutosQuindelmar::createDataSets() {
    // One row per product with the sum of its quantities, cancelled entries left out. Grouping
    // keeps the code unique, as the lookup field below needs.
    QEstoque.setSql({
        QStringLiteral("SELECT Produto, SUM(Quantidade) Estoque"),
        QStringLiteral("FROM Estoque"),
        QStringLiteral("WHERE Cancelado = 'F'"),
        QStringLiteral("GROUP BY Produto"),
    });
    QEstoqueEstoque = &QEstoque.addField(QStringLiteral("Estoque"), TFieldType::Currency);
    QEstoqueProduto = &QEstoque.addField(QStringLiteral("Produto"), TFieldType::String, 15);

    // Reserved quantities are stored as negative numbers and turned round here: entries of -3 and
    // -2 give a reservation of 5. Rows of the type 'Entrada' are left out.
    QReservas.setSql({
        QStringLiteral("SELECT Produto, SUM(Quantidade * (-1)) Reserva"),
        QStringLiteral("FROM MovimentoPedidos"),
        QStringLiteral("WHERE Cancelado <> 'T'"),
        QStringLiteral("  AND Tipo <> 'Entrada'"),
        QStringLiteral("  AND Quantidade < 0"),
        QStringLiteral("  AND Cancelado = 'F'"),
        QStringLiteral("GROUP BY Produto"),
    });
    QReservasProduto = &QReservas.addField(QStringLiteral("Produto"), TFieldType::String, 15);
    QReservasReserva = &QReservas.addField(QStringLiteral("Reserva"), TFieldType::Float);

    // The position of each line matters, because searches replace lines by index: 0 is the column
    // list, 1 to 3 the tables, 4 the fixed condition, 5 to 8 the replaceable conditions and 9 the
    // order. A line added or removed before these would send a search to the wrong place. The left
    // joins keep products that have no group or supplier.
    QProdutos.setSql({
        QStringLiteral(
            "SELECT Cad_Produtos.Minimo, Cad_Produtos.Produto, Cad_Produtos.Descricao, Cad_Produtos.Custo, "
            "Cad_Produtos.Preco_Tabela, Cad_Produtos.Grupo, Cad_Produtos.Referencia, Cad_Produtos.Codigo, "
            "Cad_Produtos.Mensagem, Cad_Produtos.Tabela, Cad_Produtos.UCompra, Cad_Grupos.Descricao "
            "DescricaoGrupo, Cad_Produtos.Aplicacao, Cad_Produtos.Localizacao, Cad_Fornecedores.Fantasia, "
            "Cad_Produtos.PrecoTabela01, Cad_Produtos.PrecoTabela02, Cad_Produtos.PrecoTabela03, "
            "Cad_Produtos.PrecoTabela04, Cad_Produtos.PrecoTabela05, Cad_Produtos.PrecoTabela06"),
        QStringLiteral("FROM Cad_Produtos"),
        QStringLiteral("  LEFT JOIN Cad_Grupos ON Cad_Produtos.Grupo = Cad_Grupos.Grupo"),
        QStringLiteral("  LEFT JOIN Cad_Fornecedores ON Cad_Produtos.Codigo = Cad_Fornecedores.Fornecedor"),
        QStringLiteral("WHERE Cad_Produtos.Servico = 'F' and (Cad_Produtos.Inativo <> 'T' or "
                       "Cad_Produtos.Inativo is Null)"),
        NoFilter,
        NoFilter,
        NoFilter,
        NoFilter,
        ByDescricao,
    });
    // Works beside the WHERE clause: a row must meet both to be listed.
    QProdutos.setFilter(QStringLiteral("Tabela = 'T'"));
    QProdutos.setFiltered(true);
    // The number is padded to two digits, so the names run from Preco01 to Preco06. They are
    // calculated here, unlike PrecoTabela01 to PrecoTabela06, which come from the table.
    for (int k = 0; k < 6; ++k) {
        QProdutosPreco[size_t(k)] = &QProdutos.addCalcField(
            QStringLiteral("Preco%1").arg(k + 1, 2, 10, QLatin1Char('0')), TFieldType::Currency);
        QProdutosPreco[size_t(k)]->setDisplayFormat(QStringLiteral("#,##0.00##"));
    }
    QProdutosProduto = &QProdutos.addField(QStringLiteral("Produto"), TFieldType::String, 15);
    QProdutosDescricao = &QProdutos.addField(QStringLiteral("Descricao"), TFieldType::String, 50);
    QProdutosCusto = &QProdutos.addField(QStringLiteral("Custo"), TFieldType::Currency);
    QProdutosPreco_Tabela = &QProdutos.addField(QStringLiteral("Preco_Tabela"), TFieldType::Currency);
    QProdutosPreco_Tabela->setCurrency(true);
    QProdutosGrupo = &QProdutos.addField(QStringLiteral("Grupo"), TFieldType::String, 4);
    // The product's code is looked up in QEstoque and its sum brought over, so that query has to
    // be open for a value to appear. Reservas works the same way with QReservas.
    QProdutosEstoque =
        &QProdutos.addLookupField(QStringLiteral("Estoque"), TFieldType::Float, 0, QStringLiteral("Produto"),
                                  QEstoque, QStringLiteral("Produto"), QStringLiteral("Estoque"));
    QProdutosEstoque->setDisplayFormat(QStringLiteral("#,##0.###"));
    QProdutosReferencia = &QProdutos.addField(QStringLiteral("Referencia"), TFieldType::String, 50);
    QProdutosCodigo = &QProdutos.addField(QStringLiteral("Codigo"), TFieldType::String, 15);
    QProdutosReservas =
        &QProdutos.addLookupField(QStringLiteral("Reservas"), TFieldType::Float, 0, QStringLiteral("Produto"),
                                  QReservas, QStringLiteral("Produto"), QStringLiteral("Reserva"));
    // Filled by QProdutosCalcFields, which also sets the six prices.
    QProdutosSaldoEstoque = &QProdutos.addCalcField(QStringLiteral("SaldoEstoque"), TFieldType::Float);
    QProdutosSaldoEstoque->setDisplayFormat(QStringLiteral("#,##0.####"));
    QProdutosMensagem = &QProdutos.addField(QStringLiteral("Mensagem"), TFieldType::String, 200);
    QProdutosTabela = &QProdutos.addField(QStringLiteral("Tabela"), TFieldType::String, 1);
    QProdutosUCompra = &QProdutos.addField(QStringLiteral("UCompra"), TFieldType::DateTime);
    QProdutosDescricaoGrupo = &QProdutos.addField(QStringLiteral("DescricaoGrupo"), TFieldType::String, 50);
    QProdutosAplicacao = &QProdutos.addField(QStringLiteral("Aplicacao"), TFieldType::String, 255);
    QProdutosLocalizacao = &QProdutos.addField(QStringLiteral("Localizacao"), TFieldType::String, 100);
    QProdutosMinimo = &QProdutos.addField(QStringLiteral("Minimo"), TFieldType::Float);
    QProdutosFantasia = &QProdutos.addField(QStringLiteral("Fantasia"), TFieldType::String, 50);
    for (int k = 0; k < 6; ++k)
        QProdutosPrecoTabela[size_t(k)] = &QProdutos.addField(
            QStringLiteral("PrecoTabela%1").arg(k + 1, 2, 10, QLatin1Char('0')), TFieldType::Currency);
    QProdutos.afterOpen = [this](TDataSet& ds) { QProdutosAfterOpen(ds); };
    QProdutos.onCalcFields = [this](TDataSet& ds) { QProdutosCalcFields(ds); };
    DSProdutos.setAutoEdit(false);

    TTabelaPrecos.setTableName(QStringLiteral("TabelaPrecos"));
    // The three arrays share one index: place 2 holds Titulo3, Percentual3 and Comissao3, which
    // belong to the same price.
    for (int k = 0; k < 6; ++k)
        TTabelaPrecosTitulo[size_t(k)] =
            &TTabelaPrecos.addField(QStringLiteral("Titulo%1").arg(k + 1), TFieldType::String, 30);
    for (int k = 0; k < 6; ++k)
        TTabelaPrecosPercentual[size_t(k)] =
            &TTabelaPrecos.addField(QStringLiteral("Percentual%1").arg(k + 1), TFieldType::Float);
    for (int k = 0; k < 6; ++k)
        TTabelaPrecosComissao[size_t(k)] =
            &TTabelaPrecos.addField(QStringLiteral("Comissao%1").arg(k + 1), TFieldType::Float);

    TECF.setTableName(QStringLiteral("ECF"));
    TECFNF = &TECF.addField(QStringLiteral("NF"), TFieldType::Integer);
}

// ---------------------------------------------------------------- creation, show, close

void TFProdutosQuindelmar::FormCreate() {
    // The customer number must be known before layOutColumns runs. One value is all that is
    // needed, so the table is closed again at once.
    TECF.open();
    NumeroCliente = TECFNF->asInteger(); // 0 without a row or with a null NF
    TECF.close();
    QProdutos.open();
    QEstoque.open();
    QReservas.open();
    TTabelaPrecos.open();
    // Comes last, since it depends on the customer number and on the titles in the opened
    // TTabelaPrecos.
    layOutColumns();
}

// Settles the columns once, at creation. One of three layouts results: message text, application
// and location, or titled prices; the first two return early.
void TFProdutosQuindelmar::layOutColumns() {
    TDBGrid& grid = *DBGProdutos;
    // Just the field changes here, and the choice of the other columns goes on below.
    if (NumeroCliente == SupplierInGroupColumn)
        grid.column(GroupColumn).setFieldName(QStringLiteral("Fantasia"));

    if (NumeroCliente == MessageInPriceColumns) {
        // Hides columns 8 to 11. Column 7 becomes the wide message column, and column 12 stays as
        // it was.
        for (int i = FirstPriceColumn + 1; i <= LastPriceColumn - 1; ++i)
            grid.column(i).setVisible(false);
        TColumn& message = grid.column(FirstPriceColumn);
        message.setTitle(QStringLiteral("Inf. complementares"));
        message.setFieldName(QStringLiteral("Mensagem"));
        message.setWidth(275);
        return;
    }

    // Lets the code below count titles from 1, as the field names do, over an array that starts at
    // 0.
    auto title = [this](int k) -> TField& { return *TTabelaPrecosTitulo[size_t(k - 1)]; };
    // With the first four titles all null, columns 7 and 8 show application and location instead.
    // Titles 5 and 6 are not looked at in this case.
    if (title(1).isNull() && title(2).isNull() && title(3).isNull() && title(4).isNull()) {
        TColumn& application = grid.column(FirstPriceColumn);
        application.setTitle(QStringLiteral("Aplicação"));
        application.setFieldName(QStringLiteral("Aplicacao"));
        application.setWidth(150);
        TColumn& location = grid.column(FirstPriceColumn + 1);
        location.setTitle(QStringLiteral("Localizacao"));
        location.setFieldName(QStringLiteral("Localizacao"));
        location.setWidth(50);
        return;
    }

    TColumn& last = grid.column(LastPriceColumn);
    // The last column does not disappear: without a sixth title it shows the reserved quantity in
    // place of a price.
    if (title(6).isNull())
        last.setFieldName(QStringLiteral("Reservas"));
    else
        last.setTitle(title(6).asString());
    // Goes through columns 11 down to 7. Each price without a title is hidden and takes 50 pixels
    // off the window, so two missing titles make it 100 narrower.
    for (int k = 5; k >= 1; --k) {
        TColumn& price = grid.column(FirstPriceColumn + k - 1);
        if (title(k).isNull()) {
            price.setVisible(false);
            narrowBy(PriceColumnWidth);
        } else {
            price.setTitle(k == 5 ? title(k).asString() : cutToSize(title(k).asString(), 6));
        }
    }
}

// Grid, both boxes and window lose the same width, which keeps the space at their right unchanged.
// Calls add up, as each starts from the present widths.
void TFProdutosQuindelmar::narrowBy(int pixels) {
    for (QWidget* control : {static_cast<QWidget*>(DBGProdutos), static_cast<QWidget*>(EGrupo),
                             static_cast<QWidget*>(EFornecedor)})
        control->resize(control->width() - pixels, control->height());
    setOuterWidth(outerWidth() - pixels);
}

void TFProdutosQuindelmar::FormShow() {
    ELocalizar->setFocus();
    QProdutos.removeSqlLine(9);
    QProdutos.appendSqlLine(ByDescricao);
    TTabelaPrecos.open();
    // FormClose closes these queries, so a window shown again has to reopen them. By the time
    // QProdutos opens, the sums and percentages its calculated fields read are available.
    QEstoque.open();
    QReservas.open();
    QProdutos.open();
}

// Runs after each opening, thus after each search as well, and tries to return to the product of
// the last closing. The result of locate is not used: the product may be missing from a narrowed
// list.
void TFProdutosQuindelmar::QProdutosAfterOpen(TDataSet&) {
    if (UltimoProduto.isEmpty())
        return;
    QProdutos.locate(QStringLiteral("Produto"), {UltimoProduto});
}

void TFProdutosQuindelmar::DBGProdutosDblClick() {
    // Taken before close(), because FormClose shuts the query the code is read from.
    ProdutoSelecionado = QProdutosProduto->asString(); // empty without a row
    close();
}

void TFProdutosQuindelmar::DBGProdutosKeyPress(QChar& key) {
    if (isEnter(key))
        DBGProdutosDblClick();
}

void TFProdutosQuindelmar::FormClose(TCloseAction&) {
    // Must come before the query closes. QProdutosAfterOpen uses this code at the next opening.
    UltimoProduto = QProdutosProduto->asString(); // empty without a row
    QProdutos.close();
    QEstoque.close();
    QReservas.close();
}

void TFProdutosQuindelmar::SubstituirLinhasSQL(std::initializer_list<std::pair<int, QString>> lines) {
    QProdutos.close();
    for (const auto& [index, text] : lines)
        QProdutos.setSqlLine(index, text);
    QProdutos.open();
}

// ---------------------------------------------------------------- searches

void TFProdutosQuindelmar::ELocalizarKeyPress(QChar& key) {
    if (!isEnter(key))
        return;
    // The key is passed by reference, so setting it to 0 keeps Enter from being handled further.
    // The other search boxes do the same.
    key = QChar(0);
    // There is nothing to search for, and ELocalizarChange has already dropped the condition when
    // the box was emptied, so just the focus moves.
    if (ELocalizar->text().isEmpty()) {
        DBGProdutos->setFocus();
        return;
    }
    QString words = ELocalizar->text();
    // Spaces become wildcards: "tinta azul" turns into "%tinta%azul%", which finds both words in
    // this order with anything between them.
    const QString pattern = containsPattern(words.replace(QLatin1Char(' '), QLatin1Char('%')));
    SubstituirLinhasSQL(
        {{5, QStringLiteral("  AND Cad_Produtos.Descricao LIKE ") + quotedStr(pattern)}, {9, ByDescricao}});
    DBGProdutos->setFocus();
}

void TFProdutosQuindelmar::ELocalizarChange() {
    // Emptying the box brings back the full list at once, while other changes wait for Enter.
    if (ELocalizar->text().isEmpty())
        SubstituirLinhasSQL({{5, NoFilter}});
}

void TFProdutosQuindelmar::EReferenciaKeyPress(QChar& key) {
    if (!isEnter(key))
        return;
    key = QChar(0);
    if (EReferencia->text().isEmpty()) {
        DBGProdutos->setFocus();
        return;
    }
    // This box does not filter. It sorts by product code and then moves the cursor, after
    // QProdutosAfterOpen has placed it. Conditions from other boxes stay in force, so a product
    // they exclude is not found.
    SubstituirLinhasSQL({{9, QStringLiteral("ORDER BY Cad_Produtos.Produto")}});
    if (QProdutos.locate(QStringLiteral("Produto"), {EReferencia->text()}, {true, true}))
        DBGProdutos->setFocus();
    else
        showMessage(QStringLiteral("Sem correspondência."));
}

void TFProdutosQuindelmar::EAuxiliarKeyPress(QChar& key) {
    // For the customer who searches by typing, Enter passes through untouched, since
    // EAuxiliarChange has already moved the cursor.
    if (!isEnter(key) || NumeroCliente == ReferenceByTyping)
        return;
    key = QChar(0);
    const QString text = EAuxiliar->text();
    // An empty box is not turned away here: in the common case the pattern becomes "%%", which
    // lists products whose reference is not null.
    const QString condition =
        NumeroCliente == ListElements
            ? listElementCondition(QStringLiteral("Referencia"), text)
            : QStringLiteral("  AND Cad_Produtos.Referencia LIKE ") + quotedStr(containsPattern(text));
    SubstituirLinhasSQL({{6, condition}, {9, QStringLiteral("ORDER BY Cad_Produtos.Referencia")}});
    DBGProdutos->setFocus();
}

void TFProdutosQuindelmar::EAuxiliarChange() {
    const QString text = EAuxiliar->text();
    if (NumeroCliente == ReferenceByTyping) {
        // Moves within the list as it stands; an emptied box moves nothing.
        if (!text.isEmpty() && QProdutos.active())
            QProdutos.locate(QStringLiteral("Referencia"), {text}, {true, true});
        return;
    }
    if (text.isEmpty())
        SubstituirLinhasSQL({{6, NoFilter}});
}

void TFProdutosQuindelmar::EAplicacaoKeyPress(QChar& key) {
    if (!isEnter(key))
        return;
    key = QChar(0);
    const QString text = EAplicacao->text();
    const QString condition =
        NumeroCliente == ListElements
            ? listElementCondition(QStringLiteral("Aplicacao"), text)
            : QStringLiteral("  AND Cad_Produtos.Aplicacao LIKE ") + quotedStr(containsPattern(text));
    SubstituirLinhasSQL({{7, condition}, {9, ByDescricao}});
    DBGProdutos->setFocus();
}

void TFProdutosQuindelmar::EAplicacaoChange() {
    if (EAplicacao->text().isEmpty())
        SubstituirLinhasSQL({{7, NoFilter}});
}

void TFProdutosQuindelmar::ECodigoBarrasKeyPress(QChar& key) {
    if (!isEnter(key))
        return;
    key = QChar(0);
    if (ECodigoBarras->text().isEmpty()) {
        DBGProdutos->setFocus();
        return;
    }
    SubstituirLinhasSQL(
        {{5, QStringLiteral("  AND Cad_Produtos.CodigoBarras = ") + quotedStr(ECodigoBarras->text())},
         {9, QStringLiteral("ORDER BY Cad_Produtos.CodigoBarras")}});
    DBGProdutos->setFocus();
}

// ---------------------------------------------------------------- prices and colours

void TFProdutosQuindelmar::QProdutosCalcFields(TDataSet&) {
    // Stock less reservations: 10 in stock with 4 reserved gives 6. The lookup fields supply both
    // numbers, and the result also decides the colour of the row.
    QProdutosSaldoEstoque->setAsFloat(QProdutosEstoque->asFloat() - QProdutosReservas->asFloat());
    const double listPrice = QProdutosPreco_Tabela->asFloat();
    for (size_t k = 0; k < 6; ++k)
        QProdutosPreco[k]->setAsFloat(TTabelaPrecosPercentual[k]->asFloat() * listPrice / 100 + listPrice);
}

void TFProdutosQuindelmar::DBGProdutosDrawColumnCell(const QRect& rect, int dataCol, TColumn& column,
                                                     TGridDrawState state) {
    if (NumeroCliente == Uncoloured)
        return;
    const double balance = QProdutosSaldoEstoque->asFloat();
    QColor color;
    // The order of the tests decides. With a minimum of 5, a balance of 0 is red although it is
    // also below the minimum, 5 is green, and 6 has the normal text colour.
    if (balance <= 0)
        color = Red;
    else if (QProdutosMinimo->asFloat() >= balance)
        color = Green;
    else
        color = DBGProdutos->palette().color(QPalette::Active, QPalette::Text);
    // Set for each cell, the normal colour included, so that no cell depends on the colour used
    // for the one before.
    DBGProdutos->canvas().fontColor = color;
    DBGProdutos->defaultDrawColumnCell(rect, dataCol, column, state);
}
