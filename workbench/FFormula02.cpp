/*
 * Keeps headers in Transformacao2 and two lists of their lines in FormulacaoConfig2, told apart by
 * ENSA, in step with each other and with the totals on screen. The constructor declares the tables
 * and ties their events to methods here, so most of the work happens when a dataset is inserted
 * into, posted, deleted from or scrolled, not through direct calls. FormCreate must connect the
 * database and open the headers before the lines. A new header is numbered and stored at once,
 * lines are checked and stamped before they are stored, and TotalizarCusto then recomputes the
 * shared totals. The larger commands are handed to objects of their own.
 */
#include "workbench/FFormula02.h"

#include "finder/FProdutosQuindelmar.h"
#include "platform/forms/Application.h"
#include "platform/forms/DBGrid.h"
#include "platform/forms/Dialogs.h"
#include "platform/text/Convert.h"
#include "platform/text/Exceptions.h"
#include "platform/text/NumberFormat.h"
#include "schema/Connection.h"
#include "workbench/FormulaRelease.h"
#include "workbench/FormulaReport.h"
#include "workbench/OpenedFor.h"
#include "workbench/ProductCreation.h"

#include <QDir>
#include <QRandomGenerator>
#include <QThread>

using namespace plat;

// False until FormCreate has finished. Code that clears it gets one header deletion without the
// question, because TTransformacaoBeforeDelete sets it to true again once the lines are gone.
bool ConfirmarExclusao = false;
// Written by TotalizarCusto, with the sign opposite to that of the stored quantities.
double QuantidadeTotal = 0.0;
double CustoTotal = 0.0;
TFFormula02* FFormula02 = nullptr;
// May be empty; SBClientesSimplesClick then does nothing.
std::function<FormulaReport&()> NewFormulaReport;

namespace {

// A new provisional header whose code was taken by another workstation is numbered
// again, this many times at most.
constexpr int kNumberingAttempts = 10;

// The index on Chave is what a master link set afterwards matches against the header's code. The
// filter on ENSA separates two lists that share one table.
void declareLines(TTable& lines, const QString& tableName, const QString& filter) {
    lines.setTableName(tableName);
    lines.setFilter(filter);
    lines.setIndexFieldNames(QStringLiteral("Chave"));
}

} // namespace

TFFormula02::TFFormula02(QWidget* parent) : TForm(parent) {
    // Set before the creation event runs, as windows made by the application are.
    FFormula02 = this;
    // Datasets and controls must both exist before the creation event: FormCreate opens
    // TFormulacao1, whose afterOpen handler writes the totals to ETotal and LCusto.
    createDataSets();
    createControls();
    onCreate = [this] { FormCreate(); };
}

TFFormula02::~TFFormula02() {
    // Another window may have taken the global pointer since; it is cleared only if it still
    // points here.
    if (FFormula02 == this)
        FFormula02 = nullptr;
}

void TFFormula02::createDataSets() {
    // Catalogue view: the active products, the source of the lines' lookups.
    TProdutos.setTableName(QStringLiteral("Cad_Produtos"));
    // This filter also decides which lines can be stored: an inactive product is not found by the
    // lookups, so its line has a null Descricao and the beforePost handlers refuse it.
    TProdutos.setFilter(QStringLiteral("Inativo = 'F'"));
    TProdutos.setIndexFieldNames(QStringLiteral("Descricao"));
    TProdutosProduto = &TProdutos.addField(QStringLiteral("Produto"), TFieldType::String, 15);
    TProdutosDescricao = &TProdutos.addField(QStringLiteral("Descricao"), TFieldType::String, 50);
    TProdutos.addField(QStringLiteral("Grosso"), TFieldType::Currency);
    TProdutos.addField(QStringLiteral("Preco_Tabela"), TFieldType::Currency);
    TProdutos.addField(QStringLiteral("Liquido"), TFieldType::Float);
    TProdutos.addField(QStringLiteral("Bruto"), TFieldType::Float);
    TProdutos.addField(QStringLiteral("Codigo"), TFieldType::String, 15);
    TProdutosTabela = &TProdutos.addField(QStringLiteral("Tabela"), TFieldType::String, 1);
    TProdutos.addField(QStringLiteral("UCompra"), TFieldType::DateTime);
    TProdutos.addField(QStringLiteral("Grupo"), TFieldType::String, 4);
    TProdutos.addField(QStringLiteral("ICMS"), TFieldType::Float);
    TProdutos.addField(QStringLiteral("ICMS2"), TFieldType::Float);
    TProdutos.addField(QStringLiteral("CF"), TFieldType::String, 8);
    TProdutos.addField(QStringLiteral("IPI"), TFieldType::Float);
    TProdutos.addField(QStringLiteral("ST"), TFieldType::String, 3);
    TProdutos.addField(QStringLiteral("Garantia"), TFieldType::Integer);
    TProdutos.addField(QStringLiteral("Unidade"), TFieldType::String, 10);
    TProdutos.addField(QStringLiteral("Inativo"), TFieldType::String, 1);
    TProdutos.addField(QStringLiteral("Promocao"), TFieldType::String, 1);
    TProdutosCusto = &TProdutos.addField(QStringLiteral("Custo"), TFieldType::Currency);

    TTransformacao.setTableName(QStringLiteral("Transformacao2"));
    TTransformacao.setIndexFieldNames(QStringLiteral("Transformacao"));
    // Goes with the beginPendingTransaction call in TTransformacaoBeforeDelete, so that a header
    // and its lines are deleted in one transaction.
    TTransformacao.setDeleteInTransaction(true);
    TTransformacaoDescricao = &TTransformacao.addField(QStringLiteral("Descricao"), TFieldType::String, 50);
    TTransformacaoProduto = &TTransformacao.addField(QStringLiteral("Produto"), TFieldType::String, 15);
    TTransformacaoManipulacao =
        &TTransformacao.addField(QStringLiteral("Manipulacao"), TFieldType::String, 1);
    TTransformacaoTransformacao =
        &TTransformacao.addField(QStringLiteral("Transformacao"), TFieldType::String, 5);
    TTransformacaoProjeto = &TTransformacao.addField(QStringLiteral("Projeto"), TFieldType::String, 50);
    TTransformacaoVariante = &TTransformacao.addField(QStringLiteral("Variante"), TFieldType::String, 5);

    declareLines(TFormulacao1, QStringLiteral("FormulacaoConfig2"), QStringLiteral("ENSA = '2'"));
    // Limits the list to lines whose Chave equals the current header's Transformacao, so moving to
    // another header changes the lines too.
    TFormulacao1.setMasterSource(&DSTransformacao4, QStringLiteral("Transformacao"));
    TFormulacao1Chave2 = &TFormulacao1.addField(QStringLiteral("Chave2"), TFieldType::AutoInc);
    TFormulacao1Produto = &TFormulacao1.addField(QStringLiteral("Produto"), TFieldType::String, 15);
    TFormulacao1Quantidade = &TFormulacao1.addField(QStringLiteral("Quantidade"), TFieldType::Float);
    TFormulacao1Quantidade->setDisplayFormat(QStringLiteral("#,##0.000000"));
    TFormulacao1ENSA = &TFormulacao1.addField(QStringLiteral("ENSA"), TFieldType::String, 1);
    TFormulacao1Unidade = &TFormulacao1.addField(QStringLiteral("Unidade"), TFieldType::Integer);
    TFormulacao1Percentual = &TFormulacao1.addField(QStringLiteral("Percentual"), TFieldType::Float);
    // More than a display column: TFormulacao1BeforePost takes a null here to mean that the
    // product is not in the active catalogue.
    TFormulacao1Descricao = &TFormulacao1.addLookupField(
        QStringLiteral("Descricao"), TFieldType::String, 50, QStringLiteral("Produto"), TProdutos,
        QStringLiteral("Produto"), QStringLiteral("Descricao"));
    TFormulacao1Chave = &TFormulacao1.addField(QStringLiteral("Chave"), TFieldType::String, 5);
    // The catalogue's present cost, not one stored with the line, so the cost total changes when
    // the product's Custo does.
    TFormulacao1CustoCadastro = &TFormulacao1.addLookupField(
        QStringLiteral("CustoCadastro"), TFieldType::Currency, 0, QStringLiteral("Produto"), TProdutos,
        QStringLiteral("Produto"), QStringLiteral("Custo"));
    TFormulacao1CustoCadastro->setDisplayFormat(QStringLiteral("#,##0.00"));
    TFormulacao1Tabela = &TFormulacao1.addLookupField(QStringLiteral("Tabela"), TFieldType::String, 1,
                                                      QStringLiteral("Produto"), TProdutos,
                                                      QStringLiteral("Produto"), QStringLiteral("Tabela"));

    declareLines(TFormulacao2, QStringLiteral("FormulacaoConfig2"), QStringLiteral("ENSA = '1'"));
    TFormulacao2.setMasterSource(&DSTransformacao4, QStringLiteral("Transformacao"));
    TFormulacao2Chave2 = &TFormulacao2.addField(QStringLiteral("Chave2"), TFieldType::AutoInc);
    TFormulacao2Produto = &TFormulacao2.addField(QStringLiteral("Produto"), TFieldType::String, 15);
    TFormulacao2Quantidade = &TFormulacao2.addField(QStringLiteral("Quantidade"), TFieldType::Float);
    TFormulacao2Quantidade->setDisplayFormat(QStringLiteral("#,##0.000000"));
    TFormulacao2ENSA = &TFormulacao2.addField(QStringLiteral("ENSA"), TFieldType::String, 1);
    TFormulacao2Unidade = &TFormulacao2.addField(QStringLiteral("Unidade"), TFieldType::Integer);
    TFormulacao2Percentual = &TFormulacao2.addField(QStringLiteral("Percentual"), TFieldType::Float);
    TFormulacao2Descricao = &TFormulacao2.addLookupField(
        QStringLiteral("Descricao"), TFieldType::String, 50, QStringLiteral("Produto"), TProdutos,
        QStringLiteral("Produto"), QStringLiteral("Descricao"));
    TFormulacao2Chave = &TFormulacao2.addField(QStringLiteral("Chave"), TFieldType::String, 5);

    // A second cursor on the header table. numberHeader moves it to the last code while
    // TTransformacao stays on the row being inserted.
    TTransformacao2.setTableName(QStringLiteral("Transformacao2"));
    TTransformacao2.setIndexFieldNames(QStringLiteral("Transformacao"));
    TTransformacao2Transformacao =
        &TTransformacao2.addField(QStringLiteral("Transformacao"), TFieldType::String, 5);

    // Two cursors on one table again: TTransformacaoReal takes the new row and TTransformacaoReal2
    // finds its number.
    for (TTable* released : {&TTransformacaoReal, &TTransformacaoReal2}) {
        released->setTableName(QStringLiteral("Transformacao"));
        released->setIndexFieldNames(QStringLiteral("Transformacao"));
    }
    TTransformacaoRealTransformacao =
        &TTransformacaoReal.addField(QStringLiteral("Transformacao"), TFieldType::String, 5);
    TTransformacaoRealProduto =
        &TTransformacaoReal.addField(QStringLiteral("Produto"), TFieldType::String, 15);
    TTransformacaoReal2Transformacao =
        &TTransformacaoReal2.addField(QStringLiteral("Transformacao"), TFieldType::String, 5);
    TTransformacaoReal2Produto =
        &TTransformacaoReal2.addField(QStringLiteral("Produto"), TFieldType::String, 15);

    declareLines(TFormulacao1Real, QStringLiteral("FormulacaoConfig"), QStringLiteral("ENSA = '2'"));
    declareLines(TFormulacao2Real, QStringLiteral("FormulacaoConfig"), QStringLiteral("ENSA = '1'"));
    for (TTable* released : {&TFormulacao1Real, &TFormulacao2Real}) {
        // Replaces the index that declareLines has just set. With Chave2 as second key, the lines
        // of one header come in a fixed order.
        released->setIndexFieldNames(QStringLiteral("Chave;Chave2"));
        released->addField(QStringLiteral("Chave"), TFieldType::String, 5);
        released->addField(QStringLiteral("Chave2"), TFieldType::AutoInc);
        released->addField(QStringLiteral("Produto"), TFieldType::String, 15);
        released->addField(QStringLiteral("Quantidade"), TFieldType::Float);
        released->addField(QStringLiteral("ENSA"), TFieldType::String, 1);
        released->addField(QStringLiteral("Unidade"), TFieldType::Integer);
        released->addField(QStringLiteral("Percentual"), TFieldType::Float);
    }

    TTransformacao.afterInsert = [this](TDataSet& ds) { TTransformacaoAfterInsert(ds); };
    TTransformacao.beforePost = [this](TDataSet& ds) { TTransformacaoBeforePost(ds); };
    // The result tells whether the row was given a new code and its store should be tried again;
    // false lets the error stand.
    TTransformacao.onPostError = [this](TDataSet& ds, const EDatabaseError& e) {
        return TTransformacaoPostError(ds, e);
    };
    TTransformacao2.beforePost = [this](TDataSet& ds) { TTransformacaoBeforePost(ds); };
    TTransformacao.beforeDelete = [this](TDataSet& ds) { TTransformacaoBeforeDelete(ds); };
    TTransformacao.afterScroll = [this](TDataSet& ds) { TTransformacaoAfterScroll(ds); };
    TFormulacao1.afterOpen = [this](TDataSet& ds) { TFormulacao1AfterOpen(ds); };
    TFormulacao1.beforePost = [this](TDataSet& ds) { TFormulacao1BeforePost(ds); };
    TFormulacao1.afterPost = [this](TDataSet& ds) { TFormulacao1AfterPost(ds); };
    TFormulacao1.afterDelete = [this](TDataSet& ds) { TFormulacao1AfterDelete(ds); };
    TFormulacao1Produto->onChange = [this](TField& f) { TFormulacao1ProdutoChange(f); };
    TFormulacao2.beforePost = [this](TDataSet& ds) { TFormulacao2BeforePost(ds); };
    TTransformacaoReal.afterInsert = [this](TDataSet& ds) { TTransformacaoRealAfterInsert(ds); };

    // The stored layout's values: Anterior 0, CasasDecimais 0 (Novo "0").
    ContarRegistro.setAnterior(0);
    ContarRegistro.setCasasDecimais(0);
}

// ---------------------------------------------------------------- start and end

void TFFormula02::FormCreate() {
    // The settings file is looked for in the current working directory, which need not be the
    // program's own.
    const schema::ConnectionSetup setup =
        schema::connectionSetupFromSettings(QDir::current().filePath(QStringLiteral("Brivanta.ini")));
    schema::applyConnectionSetup(Database1, setup);
    Database1.open();
    // The headers come first, being the master of both line lists. Scrolling during this open
    // already calls for totals, which is why TotalizarCusto returns early while TFormulacao1 is
    // closed.
    TTransformacao.open();
    TFormulacao1.open();
    TFormulacao2.open();
    ConfirmarExclusao = true;
}

void TFFormula02::FormClose(TCloseAction& action) {
    // The reverse of the opening order: the lines go before their master, so no header movement
    // can reach an open list while closing.
    TFormulacao1.close();
    TFormulacao2.close();
    TTransformacao.close();
    action = TCloseAction::Free;
}

// ---------------------------------------------------------------- numbering

void TFFormula02::numberHeader(TTable& cursor, TField& cursorCode, TField& newCode) {
    // Codes are padded to five digits, so their order as text is their order as numbers and last()
    // on the Transformacao index finds the highest. Gaps lower down are not filled, but the code
    // of a deleted last header is given out again: with 00001 left after 00002 is deleted, the
    // next header is 00002.
    OpenedFor opened(cursor);
    cursor.last();
    ContarRegistro.setCasasDecimais(5);
    if (!cursor.isEmpty())
        setCodeAfter(newCode, strToInt(cursorCode.asString()));
    else
        newCode.setAsString(QStringLiteral("00001"));
}

// With last = 41 the number 42 becomes "00042"; 99998 still gives "99999". Beyond that the text
// would have six digits, as the padding never cuts, and the code field holds five, so the limit is
// checked before anything is assigned.
void TFFormula02::setCodeAfter(TField& newCode, int last) {
    if (last >= 99999)
        throw Exception(
            QStringLiteral("Não há código livre: o código da transformação não pode passar de 99999"));
    ContarRegistro.setCasasDecimais(5);
    ContarRegistro.setAnterior(last + 1);
    newCode.setAsString(ContarRegistro.Novo());
}

// The header is stored at once so that lines can be entered under it. When the store fails, the
// error leaves insert() and the row stays in the Insert state with its code, ready to be posted
// later.
void TFFormula02::TTransformacaoAfterInsert(TDataSet&) {
    numberHeader(TTransformacao2, *TTransformacao2Transformacao, *TTransformacaoTransformacao);
    TTransformacao.post();
}

// The counter stands last in the condition, so other errors and other states do not use up
// attempts. The tenth key violation counted since TTransformacaoBeforePost zeroed it returns
// false, which leaves nine renumberings. The wait grows with the count: 10 to 39 ms at the first
// violation, 30 to 117 ms at the third.
bool TFFormula02::TTransformacaoPostError(TDataSet&, const EDatabaseError& error) {
    // Another workstation stored the same code meanwhile (also while a header whose first
    // store failed waited to be stored again): it takes the next one.
    if (!error.isKeyViolation() || TTransformacao.state() != TDataSetState::Insert ||
        ++m_numberingAttempts >= kNumberingAttempts)
        return false;
    // A moment's wait, of a length of its own, so that the one that lost is not always
    // beaten again by the one that took the code and numbers its next header at once.
    QThread::msleep(QRandomGenerator::global()->bounded(10, 40) * unsigned(m_numberingAttempts));
    // Read after the wait, not before it, so that codes stored in the meantime are counted.
    numberHeader(TTransformacao2, *TTransformacao2Transformacao, *TTransformacaoTransformacao);
    return true;
}

// Numbers the row from the codes of the Transformacao table, a sequence separate from that of
// Transformacao2. Unlike TTransformacaoAfterInsert it does not post: the code that inserts the row
// still has to fill it in and store it.
void TFFormula02::TTransformacaoRealAfterInsert(TDataSet&) {
    numberHeader(TTransformacaoReal2, *TTransformacaoReal2Transformacao, *TTransformacaoRealTransformacao);
}

// ---------------------------------------------------------------- headers

void TFFormula02::lockHeader() {
    // Without a stored header the commands refuse on their own.
    if (TTransformacao.isEmpty() || TTransformacao.state() == TDataSetState::Insert)
        return;
    // A false result means that no stored row has this code any more, for instance because another
    // workstation deleted the header while it was still shown here. The exception stops the
    // command before it works on a header that is gone.
    if (!Database1.lockRows(TTransformacao.tableName(), TTransformacaoTransformacao->fieldName(),
                            TTransformacaoTransformacao->asString()))
        throw EDatabaseError(QStringLiteral("Record not found or deleted by another user"),
                             EDatabaseError::Kind::RowChanged);
}

// Reads the header again at the position it already has. The method is noexcept, so an error
// escaping from resync would end the program; it is swallowed instead.
void TFFormula02::showStoredHeader() noexcept {
    // The error that led here is the one to report.
    try {
        TTransformacao.resync(TTransformacao.recNo());
    } catch (...) {
    }
}

namespace {

// The stored values of the rows of `lines`, in no particular order; the numbers that the
// database gives new rows are left out.
QStringList storedRows(TDataSet& lines) {
    // Lookup fields are skipped, so a changed description or cost in the catalogue does not count
    // as a changed line. Nulls get a mark of their own to differ from empty text. A line of header
    // 00001 with product 000010, quantity -2 and null Unidade and Percentual reads
    // "000010|-2|2|<null>|<null>|00001". The walk leaves the cursor at the end of the list.
    QStringList rows;
    TDataSet::ControlsDisabled suspended(lines);
    for (lines.first(); !lines.eof(); lines.next()) {
        QStringList row;
        for (int i = 0; i < lines.fieldCount(); ++i) {
            const TField& field = lines.field(i);
            if (field.fieldKind() == TFieldKind::Data && field.dataType() != TFieldType::AutoInc)
                row << (field.isNull() ? QStringLiteral("<null>") : field.value().toString());
        }
        rows << row.join(u'|');
    }
    // The lines' index covers only Chave, so lines of one header may come back in another order
    // after a refresh. Sorting keeps that from looking like a change, while duplicate lines still
    // count separately.
    rows.sort();
    return rows;
}

} // namespace

// Compares what the window had read with what the database holds now, and throws if they differ.
// Both lists are refreshed before the decision, so after a refusal the user sees the stored state
// of both, not just of the first that differed.
void TFFormula02::checkLinesAsStored() {
    bool changed = false;
    for (TDataSet* lines : {static_cast<TDataSet*>(&TFormulacao1), static_cast<TDataSet*>(&TFormulacao2)}) {
        const QStringList read = storedRows(*lines);
        lines->refresh();
        // The earlier result is kept with "|| changed"; without it, an unchanged second list would
        // hide a change in the first.
        changed = storedRows(*lines) != read || changed;
    }
    if (!changed)
        return;
    // Must come before the throw, or the totals on screen would still belong to the old lines.
    TotalizarCusto();
    refuseChangedRows();
}

// Never returns normally; checkLinesAsStored ends with it when a difference was found.
void TFFormula02::refuseChangedRows() {
    throw EDatabaseError(
        QStringLiteral(
            "The row was changed by another user since it was read; it is shown now as it is stored"),
        EDatabaseError::Kind::RowChanged);
}

// Gives each new post the full number of renumbering attempts; without the reset, violations from
// earlier headers would add up until TTransformacaoPostError gave up too soon.
void TFFormula02::TTransformacaoBeforePost(TDataSet&) {
    // A header's made product is written only by the product creation; an ordinary
    // store keeps it.
    m_numberingAttempts = 0;
}

// Deletes the header's lines before the header itself goes. A "No" leaves through EAbort before
// the transaction begins and before a line is touched. The question comes first so that no
// transaction stays open while the user thinks.
void TFFormula02::TTransformacaoBeforeDelete(TDataSet&) {
    if (ConfirmarExclusao && confirmYesNo(QStringLiteral("Deseja excluir ?")) == TModalResult::No)
        throw EAbort();
    // The lines as stored, also those that another workstation added or removed since they
    // were read; from here on the deletion's transaction keeps them so.
    Database1.beginPendingTransaction();
    TFormulacao1.refresh();
    TFormulacao2.refresh();
    TFormulacao1.first();
    // There is no next() because each deletion runs TFormulacao1AfterDelete, and TotalizarCusto
    // puts the cursor back on the first remaining line. The loop ends when none is left.
    while (!TFormulacao1.eof())
        TFormulacao1.deleteRecord();
    TFormulacao2.first();
    // This list has no afterDelete handler; the loop relies on deleteRecord itself to bring the
    // following line under the cursor.
    while (!TFormulacao2.eof())
        TFormulacao2.deleteRecord();
    ConfirmarExclusao = true;
}

// The headers are indexed by Transformacao, so the typed text is matched against header codes, not
// descriptions. When the cursor moves, the lines and totals follow as with any other move.
void TFFormula02::ELocalizarChange() {
    TTransformacao.findNearest({ELocalizar->text()});
}

// ---------------------------------------------------------------- lines

void TFFormula02::DBGForSaiKeyDown(int& key, Qt::KeyboardModifiers) {
    // Key 13 walks the columns 0, 1, 2, 3 and back to 0; other keys are left to the grid.
    if (key != 13)
        return;
    switch (DBGForSai->selectedIndex()) {
    case 0:
        DBGForSai->setSelectedIndex(1);
        break;
    case 1:
        DBGForSai->setSelectedIndex(2);
        break;
    case 2:
        DBGForSai->setSelectedIndex(3);
        break;
    case 3:
        DBGForSai->setSelectedIndex(0);
        // After the last column the entry goes on with a new line at the end. If the last line has
        // no product yet, it is used instead of adding another blank one.
        TFormulacao1.last();
        if (!TFormulacao1Produto->asString().isEmpty())
            TFormulacao1.append();
        break;
    default:
        break;
    }
}

// The last check before a line is stored; EAbort stops the store and leaves the row as typed, so
// the product can be corrected.
void TFFormula02::TFormulacao1BeforePost(TDataSet&) {
    if (TFormulacao1Descricao->isNull()) {
        showMessage(QStringLiteral("Produto não cadastrado."));
        throw EAbort();
    }
    // The line must carry the value that the table's filter asks for, or it would drop out of this
    // list once stored.
    TFormulacao1ENSA->setAsString(QStringLiteral("2"));
    const double quantity = TFormulacao1Quantidade->asFloat();
    // These lines are stored as negative amounts whichever sign was typed: 3 becomes -3, while -3
    // and 0 stay as they are. The test also keeps a second post of the same line from turning it
    // positive again.
    if (quantity > 0)
        TFormulacao1Quantidade->setAsFloat(quantity * -1);
}

// The same product check as for TFormulacao1, but the quantity keeps the sign it was typed with.
void TFFormula02::TFormulacao2BeforePost(TDataSet&) {
    if (TFormulacao2Descricao->isNull()) {
        showMessage(QStringLiteral("Produto não cadastrado."));
        throw EAbort();
    }
    TFormulacao2ENSA->setAsString(QStringLiteral("1"));
}

// Tabela is looked up through the product just set. A code missing from the active catalogue gives
// no "F" and passes here; TFormulacao1BeforePost refuses it when the line is stored.
void TFFormula02::TFormulacao1ProdutoChange(TField&) {
    if (TFormulacao1Tabela->asString() == QLatin1String("F") && !TFormulacao1Produto->isNull()) {
        showMessage(QStringLiteral("Produto bloqueado para venda."));
        DBGForSai->setSelectedIndex(0);
        throw EAbort();
    }
}

void TFFormula02::Produtos1Click() {
    if (DBGForSai->selectedIndex() != 0)
        return;
    // Cleared first, so that closing the finder without a choice cannot bring back the product of
    // an earlier search.
    ProdutoSelecionado.clear();
    FProdutosQuindelmar = Application::instance()->createForm<TFProdutosQuindelmar>();
    // Filtering off first: the open query then runs again once, not once for each.
    FProdutosQuindelmar->QProdutos.setFiltered(false);
    FProdutosQuindelmar->QProdutos.setFilter(QString());
    FProdutosQuindelmar->showModal();
    if (ProdutoSelecionado.isEmpty())
        return;
    // On an existing line the choice replaces its product. Nothing is posted here, so the checks
    // in TFormulacao1BeforePost still lie ahead.
    TFormulacao1.edit(); // an empty list: a new line
    TFormulacao1Produto->setAsString(ProdutoSelecionado);
}

// ---------------------------------------------------------------- totals

void TFFormula02::TotalizarCusto() {
    // Header scrolls also arrive while the lines are closed, at opening and at closing; there is
    // nothing to add up then.
    if (!TFormulacao1.active())
        return;
    {
        // The inner block ends before the captions are set, so the controls of the list are
        // released as soon as the walk is over, also if it throws.
        TDataSet::ControlsDisabled suspended(TFormulacao1);
        TFormulacao1.first();
        QuantidadeTotal = 0;
        CustoTotal = 0;
        while (!TFormulacao1.eof()) {
            // Subtracting turns the stored negative amounts into positive totals. Lines of -2 at
            // cost 10 and -0.5 at cost 4 give a quantity of 2.5 and a cost of 20 + 2 = 22; a line
            // stored as +2.5 at cost 10 gives -2.5 and -25.
            QuantidadeTotal = QuantidadeTotal - TFormulacao1Quantidade->asFloat();
            // A line whose product is not found has no cost and adds 0 here, though its quantity
            // has been counted.
            CustoTotal =
                CustoTotal - TFormulacao1Quantidade->asFloat() * TFormulacao1CustoCadastro->asFloat();
            TFormulacao1.next();
        }
        // Leaves the user on the first line after any recomputation, whichever line was current
        // before. The first loop in TTransformacaoBeforeDelete depends on this.
        TFormulacao1.first();
    }
    // At least eight characters with six decimals, padded on the left: 2.5 fills them exactly as
    // "2,500000", while the cost 22 below becomes "   22,00" with two decimals.
    ETotal->setCaption(formatNumber(QStringLiteral("%8.6n"), QuantidadeTotal));
    LCusto->setCaption(formatNumber(QStringLiteral("%8.2n"), CustoTotal));
}

void TFFormula02::TFormulacao1AfterPost(TDataSet&) {
    TotalizarCusto();
}
// Counts on the lines already being those of the new header when this event arrives; otherwise the
// totals would be those of the header just left.
void TFFormula02::TTransformacaoAfterScroll(TDataSet&) {
    TotalizarCusto();
}
void TFFormula02::TFormulacao1AfterOpen(TDataSet&) {
    TotalizarCusto();
}
// Runs for each line that a header deletion removes as well, not only for lines the user deletes.
void TFFormula02::TFormulacao1AfterDelete(TDataSet&) {
    TotalizarCusto();
}

// ---------------------------------------------------------------- commands

void TFFormula02::SBKVRClick() {
    // The command object lives only for this statement; what has to last beyond it belongs in the
    // window or the database.
    ProductCreation(*this).run();
}

void TFFormula02::SpeedButton2Click() {
    FormulaRelease(*this).run();
}

void TFFormula02::SBClientesSimplesClick() {
    if (!NewFormulaReport)
        return;
    // The report is returned by reference, so it is not owned or freed here.
    FormulaReport& report = NewFormulaReport();
    OpenedFor letterhead(report.letterhead()); // closed however the preview ends
    report.preview();
}
