#include "workbench/FormulaRelease.h"

#include "platform/data/Database.h"
#include "platform/data/Query.h"
#include "platform/forms/Dialogs.h"
#include "platform/text/Convert.h"
#include "platform/text/Exceptions.h"
#include "workbench/CommandTransaction.h"
#include "workbench/FFormula02.h"
#include "workbench/OpenedFor.h"

using namespace plat;

namespace {

// A released code that exists already is replaced by the next one this many times at most.
constexpr int kCodeAttempts = 10;

} // namespace

void FormulaRelease::run() {
    bool released = false;
    CommandTransaction command(w.Database1,
                               {&w.TFormulacao1, &w.TFormulacao2, &w.TProdutos, &w.TFormulacao1Real});
    // Two workstations releasing one made product take turns, and the second finds the
    // first one's release.
    const QString produto = w.TTransformacaoProduto->asString();
    try {
        command.run(
            [&] {
                w.lockHeader();
                checkMadeProduct(produto);
                w.Database1.lockRows(w.TProdutos.tableName(), w.TProdutosProduto->fieldName(), produto);
            },
            [&] { released = steps(produto); });
    } catch (const EDatabaseError& e) {
        if (e.isRowChanged())
            w.showStoredHeader();
        throw;
    }
    // The next header deletion asks no question.
    if (released)
        ConfirmarExclusao = false;
}

bool FormulaRelease::steps(const QString& produto) {
    if (releasedBefore(produto)) {
        showMessage(
            QStringLiteral("Esta formula já foi criada anteriormente e não vai ser criada novamente"));
        return false;
    }
    w.TFormulacao2.first();
    if (w.TFormulacao2.isEmpty()) {
        showMessage(QStringLiteral("O KVR precisa ser criado."));
        return false;
    }
    // A pending output line is stored first (its checks, then the totals): the cost
    // stored and the released copy then agree, and are those of the lines as stored.
    w.TFormulacao1.checkBrowseMode();
    w.checkLinesAsStored();
    storeCost(produto);

    OpenedFor header(w.TTransformacaoReal);
    const QString code = storeReleasedHeader(produto);
    w.TFormulacao1Real.open(); // stays open
    copyLines(w.TFormulacao1, w.TFormulacao1Real, code);
    OpenedFor inputLines(w.TFormulacao2Real);
    copyLines(w.TFormulacao2, w.TFormulacao2Real, code);
    return true;
}

// The made product as the header stores it: another workstation may have created it since
// this window read the header.
void FormulaRelease::checkMadeProduct(const QString& produto) {
    TQuery query(QStringLiteral("QTransformacao"));
    TField& stored = query.addField(QStringLiteral("Produto"), TFieldType::String, 15);
    query.setSql({QStringLiteral("SELECT Produto FROM Transformacao2 WHERE Transformacao = ") +
                  quotedStr(w.TTransformacaoTransformacao->asString())});
    query.open();
    if (stored.asString() != produto)
        TFFormula02::refuseChangedRows();
}

// The first row decides; several rows for one product are no error.
bool FormulaRelease::releasedBefore(const QString& produto) {
    TQuery query(QStringLiteral("QTransformacaoReal"));
    TField& code = query.addField(QStringLiteral("Transformacao"), TFieldType::String, 5);
    query.setSql(
        {QStringLiteral("SELECT Transformacao FROM Transformacao WHERE Produto = ") + quotedStr(produto)});
    query.open();
    return !code.isNull();
}

// The current total; a made product missing from the catalogue view gets no cost.
void FormulaRelease::storeCost(const QString& produto) {
    w.TProdutos.refresh();
    if (!w.TProdutos.locate(w.TProdutosProduto->fieldName(), {produto}))
        return;
    w.TProdutos.edit();
    w.TProdutosCusto->setAsFloat(CustoTotal);
    w.TProdutos.post();
}

QString FormulaRelease::storeReleasedHeader(const QString& produto) {
    w.TTransformacaoReal.insert(); // numbered by its insert handler
    w.TTransformacaoRealProduto->setAsString(produto);
    for (int attempt = 1;; ++attempt) {
        try {
            w.TTransformacaoReal.post();
            return w.TTransformacaoRealTransformacao->asString();
        } catch (const EDatabaseError& e) {
            // The code exists: one that sorts out of order, or another workstation's release
            // stored after this transaction began. The next one.
            if (!e.isKeyViolation() || attempt >= kCodeAttempts)
                throw;
            w.setCodeAfter(*w.TTransformacaoRealTransformacao,
                           strToInt(w.TTransformacaoRealTransformacao->asString()));
        }
    }
}

// Every line, in the order of the view; a field without a value is copied as 0 or as an
// empty text. The view ends on its first line.
void FormulaRelease::copyLines(TDataSet& lines, TTable& released, const QString& code) {
    TDataSet::ControlsDisabled suspended(lines);
    for (lines.first(); !lines.eof(); lines.next()) {
        released.insert();
        released.fieldByName(QStringLiteral("Chave")).setAsString(code);
        for (const char* text : {"Produto", "ENSA"}) {
            const QString name = QString::fromLatin1(text);
            released.fieldByName(name).setAsString(lines.fieldByName(name).asString());
        }
        for (const char* number : {"Quantidade", "Percentual"}) {
            const QString name = QString::fromLatin1(number);
            released.fieldByName(name).setAsFloat(lines.fieldByName(name).asFloat());
        }
        released.fieldByName(QStringLiteral("Unidade"))
            .setAsInteger(lines.fieldByName(QStringLiteral("Unidade")).asInteger());
        released.post();
    }
    lines.first();
}
