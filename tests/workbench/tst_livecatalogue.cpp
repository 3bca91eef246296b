// The lines see the catalogue as it is now: what another workstation changes after the
// window opened is what the next line read, the next line stored and the totals use.
#include "WorkbenchFixture.h"

#include "platform/text/Exceptions.h"
#include "platform/text/NumberFormat.h"

using namespace plat;
using testsupport::DbKind;

class TestLiveCatalogue : public QObject {
    Q_OBJECT

    static DbKind kind() { return testsupport::globalKind(); }

    static QStringList fixture() {
        return {productSql("000010", "Linha", 10.0),
                productSql("000020", "Agulha", 4.0),
                headerSql("00001"),
                headerSql("00002"),
                lineSql("00001", "000010", -2),
                lineSql("00001", "000020", -0.5)};
    }

    // Stores a new output line of the current header.
    static void storeLine(TFFormula02& w, const QString& code, double quantity) {
        w.TFormulacao1.append();
        w.TFormulacao1Produto->setAsString(code);
        w.TFormulacao1Quantidade->setAsFloat(quantity);
        w.TFormulacao1.post();
    }

private slots:
    void initTestCase_data() { testsupport::addKindRows(); }

    void productAddedByAnotherWorkstationIsUsableAtOnce() {
        WorkbenchFixture f(kind(), fixture());
        TFFormula02& w = f.w();
        QCOMPARE(CustoTotal, 22.0);
        f.db.exec(productSql("000099", "Botão novo", 3.0));
        storeLine(w, "000099", 2);
        QVERIFY(f.dialogs.shown().empty());
        QCOMPARE(
            f.count("SELECT COUNT(*) FROM FormulacaoConfig2 WHERE Produto = '000099' AND Quantidade = -2"),
            1);
        QCOMPARE(CustoTotal, 28.0);
        w.TFormulacao1.last();
        QCOMPARE(w.TFormulacao1Descricao->asString(), QStringLiteral("Botão novo"));
        QCOMPARE(w.TFormulacao1CustoCadastro->asFloat(), 3.0);
    }

    void costChangedMeanwhileCountsWhenTheLinesAreReadAgain() {
        WorkbenchFixture f(kind(), fixture());
        TFFormula02& w = f.w();
        f.db.exec("UPDATE Cad_Produtos SET Custo = 20 WHERE Produto = '000010'");
        // The lines of a header are read again when the header cursor comes to it.
        w.TTransformacao.next();
        w.TTransformacao.prior();
        QCOMPARE(w.TFormulacao1CustoCadastro->asFloat(), 20.0);
        QCOMPARE(CustoTotal, 42.0);
        QCOMPARE(w.LCusto->caption().trimmed(), formatNumber(QStringLiteral("%8.2n"), 42.0).trimmed());
        // A stored line is read back with the cost of that moment.
        f.db.exec("UPDATE Cad_Produtos SET Custo = 5 WHERE Produto = '000020'");
        w.TFormulacao1.first();
        w.TFormulacao1.next();
        w.TFormulacao1.edit();
        w.TFormulacao1Quantidade->setAsFloat(-1);
        w.TFormulacao1.post();
        QCOMPARE(CustoTotal, 45.0);
    }

    void productBlockedMeanwhileIsRefused() {
        WorkbenchFixture f(kind(), fixture());
        TFFormula02& w = f.w();
        f.db.exec("UPDATE Cad_Produtos SET Tabela = 'F' WHERE Produto = '000020'");
        w.TFormulacao1.append();
        QVERIFY_THROWS_EXCEPTION(EAbort, w.TFormulacao1Produto->setAsString("000020"));
        QCOMPARE(f.dialogs.texts(), QStringList{"Produto bloqueado para venda."});
        w.TFormulacao1.cancel();
    }

    void productMadeInactiveMeanwhileIsNoLongerInTheCatalogue() {
        WorkbenchFixture f(kind(), fixture());
        TFFormula02& w = f.w();
        f.db.exec("UPDATE Cad_Produtos SET Inativo = 'T' WHERE Produto = '000020'");
        w.TFormulacao1.append();
        w.TFormulacao1Produto->setAsString("000020");
        QVERIFY(w.TFormulacao1Descricao->isNull());
        QVERIFY_THROWS_EXCEPTION(EAbort, w.TFormulacao1.post());
        QCOMPARE(f.dialogs.texts(), QStringList{"Produto não cadastrado."});
        w.TFormulacao1.cancel();
        QCOMPARE(f.count("SELECT COUNT(*) FROM FormulacaoConfig2 WHERE Chave = '00001'"), 2);
        // Read again, its stored line has no description and no cost.
        w.TTransformacao.next();
        w.TTransformacao.prior();
        QCOMPARE(CustoTotal, 20.0);
        w.TFormulacao1.last();
        QCOMPARE(w.TFormulacao1Produto->asString(), QStringLiteral("000020"));
        QVERIFY(w.TFormulacao1Descricao->isNull());
        QVERIFY(w.TFormulacao1CustoCadastro->isNull());
    }

    // The lookups do not move the catalogue view, and read no rows into it.
    void lookupsLeaveTheCatalogueViewAlone() {
        WorkbenchFixture f(kind(), fixture());
        TFFormula02& w = f.w();
        QCOMPARE(w.TProdutosProduto->asString(), QStringLiteral("000020")); // "Agulha"
        const int read = w.TProdutos.fetchedCount();
        f.db.exec(productSql("000001", "AAA primeiro", 1.0));
        storeLine(w, "000001", 1);
        QCOMPARE(w.TProdutosProduto->asString(), QStringLiteral("000020"));
        QCOMPARE(w.TProdutos.fetchedCount(), read);
    }
};

QTEST_MAIN(TestLiveCatalogue)
#include "tst_livecatalogue.moc"
