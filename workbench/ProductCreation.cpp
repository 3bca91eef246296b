#include "workbench/ProductCreation.h"

#include "platform/data/Query.h"
#include "platform/forms/Dialogs.h"
#include "platform/text/Convert.h"
#include "platform/text/Exceptions.h"
#include "workbench/CommandTransaction.h"
#include "workbench/FFormula02.h"

#include <limits>

using namespace plat;

namespace {

// A new product code that exists already is replaced by the next one this many times at most.
constexpr int kCodeAttempts = 10;

int successor(int number) {
    if (number == std::numeric_limits<int>::max())
        throw Exception(QStringLiteral("Não há código livre: o código do produto não pode passar de %1")
                            .arg(std::numeric_limits<int>::max()));
    return number + 1;
}

} // namespace

void ProductCreation::run() {
    CommandTransaction command(w.Database1,
                               {&w.TTransformacao, &w.TFormulacao1, &w.TFormulacao2, &w.TProdutos});
    // Another workstation creating the made product of this formula waits for this one.
    try {
        command.run([this] { w.lockHeader(); }, [this] { steps(); });
    } catch (const EDatabaseError& e) {
        if (e.isRowChanged())
            w.showStoredHeader();
        throw;
    }
}

void ProductCreation::steps() {
    // A description being typed is the new product's description.
    w.TTransformacao.updateRecord();
    // Without one, the made-product line would refuse the new product at the end: refused
    // before anything is written, so that a line being typed stays as the user gave it.
    w.TFormulacao1.updateRecord();
    const bool lines = !w.TFormulacao1.isEmpty() || (w.TFormulacao1.editing() && w.TFormulacao1.modified());
    if (w.TTransformacaoProjeto->isNull() && lines) {
        showMessage(QStringLiteral("Produto não cadastrado."));
        return;
    }
    TDataSet::ControlsDisabled suspended(w.TFormulacao1);
    w.TFormulacao1.first();
    // The cost is that of the lines as stored.
    w.checkLinesAsStored();
    w.TFormulacao1.first();
    if (w.TFormulacao1.isEmpty()) {
        showMessage(QStringLiteral("Este produto não possui fórmula"));
        return;
    }
    totalCost();
    const QString code = storeNewProduct();
    storeMadeProduct(code);
    storeInputLine(code);
}

// The walk ends on the last output line; the on-screen totals are not redrawn.
void ProductCreation::totalCost() {
    CustoTotal = 0;
    while (!w.TFormulacao1.eof()) {
        CustoTotal =
            CustoTotal - w.TFormulacao1Quantidade->asFloat() * w.TFormulacao1CustoCadastro->asFloat();
        w.TFormulacao1.next();
    }
}

// The largest code of the whole catalogue, inactive products included, as the database
// orders text.
QString ProductCreation::largestCode() {
    TQuery query(QStringLiteral("QMaiorProduto"));
    TField& produto = query.addField(QStringLiteral("Produto"), TFieldType::String, 15);
    query.setSql({QStringLiteral("SELECT MAX(Produto) Produto FROM Cad_Produtos")});
    query.open();
    return produto.asString();
}

QString ProductCreation::storeNewProduct() {
    const QString largest = largestCode();
    const int next = successor(strToInt(largest));
    w.ContarRegistro.setCasasDecimais(int(largest.size()));
    w.ContarRegistro.setAnterior(next);
    w.TProdutos.insert();
    w.TProdutosProduto->setAsString(w.ContarRegistro.Novo());
    w.TProdutosDescricao->setAsString(w.TTransformacaoProjeto->asString());
    w.TProdutosCusto->setAsFloat(CustoTotal);
    for (int attempt = 1;; ++attempt) {
        try {
            w.TProdutos.post();
            return w.ContarRegistro.Novo();
        } catch (const EDatabaseError& e) {
            // The code exists: codes compare as text (beside 999, 1000 is not the largest),
            // or another workstation has just stored it. The next one.
            if (!e.isKeyViolation() || attempt >= kCodeAttempts)
                throw;
            w.ContarRegistro.setAnterior(successor(w.ContarRegistro.Anterior()));
            w.TProdutosProduto->setAsString(w.ContarRegistro.Novo());
        }
    }
}

// The header keeps its code: the line views stay where they are.
void ProductCreation::storeMadeProduct(const QString& code) {
    w.TTransformacao.edit();
    w.TTransformacaoProduto->setAsString(code);
    w.TTransformacao.post();
}

// The input-line check refuses a product that the catalogue lookup does not find.
void ProductCreation::storeInputLine(const QString& code) {
    w.TFormulacao2.insert();
    w.TFormulacao2Produto->setAsString(code);
    w.TFormulacao2Quantidade->setAsFloat(1.0);
    w.TFormulacao2Unidade->setAsInteger(0);
    w.TFormulacao2Percentual->setAsFloat(100.0);
    w.TFormulacao2.post();
}
