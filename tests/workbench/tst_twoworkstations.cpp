// The main window beside another workstation (a second connection to the same database):
// a header still to be stored, a failed move, and the header deletion's transaction.
#include "WorkbenchFixture.h"

#include "platform/forms/DBControls.h"
#include "platform/forms/DBNavigator.h"
#include "platform/text/Exceptions.h"
#include "platform/text/NumberFormat.h"

#include <QLineEdit>

using namespace plat;
using testsupport::DbKind;
using testsupport::errorOf;

namespace {

QStringList formulaFixture() {
    return {productSql("000010", "Linha", 10.0), productSql("000020", "Agulha", 4.0),
            headerSql("00001", "Camisa"),        headerSql("00002", "Calça"),
            lineSql("00001", "000010", -2),      lineSql("00001", "000020", -1),
            lineSql("00002", "000010", -4)};
}

// The other workstation: a transaction of its own on the same database.
void beginOther(WorkbenchFixture& f) {
    if (f.db.dbms() == SqlDbms::SQLite)
        f.db.exec(QStringLiteral("BEGIN IMMEDIATE"));
    else
        QVERIFY(f.db.raw().transaction());
}
void commitOther(WorkbenchFixture& f) {
    if (f.db.dbms() == SqlDbms::SQLite)
        f.db.exec(QStringLiteral("COMMIT"));
    else
        QVERIFY(f.db.raw().commit());
}

} // namespace

class TestTwoWorkstations : public QObject {
    Q_OBJECT

    static DbKind kind() { return testsupport::globalKind(); }

private slots:
    void initTestCase_data() { testsupport::addKindRows(); }
    void init() { setFormatSettings({QLatin1Char('.'), QLatin1Char(','), QStringLiteral("R$")}); }

    // This workstation's new header fails to store while the other one stores the same
    // code: no line goes in under the header that is not stored, and the header, stored
    // later, takes the next free code.
    void pendingHeaderTakesTheNextFreeCode() {
        WorkbenchFixture f(kind(), formulaFixture());
        TFFormula02& w = f.w();
        beginOther(f);
        f.db.exec(headerSql("00003", "da outra estação"));
        QVERIFY(!errorOf([&] { w.TTransformacao.insert(); }).isEmpty());
        QCOMPARE(w.TTransformacao.state(), TDataSetState::Insert);
        QCOMPARE(w.TTransformacaoTransformacao->asString(), QStringLiteral("00003"));
        commitOther(f);

        w.TFormulacao1.append();
        w.TFormulacao1Produto->setAsString(QStringLiteral("000010"));
        w.TFormulacao1Quantidade->setAsFloat(3);
        const QString refused = errorOf([&] { w.TFormulacao1.post(); });
        QVERIFY2(refused.contains(QLatin1String("is not stored")), qPrintable(refused));
        QCOMPARE(w.TFormulacao1.state(), TDataSetState::Insert);
        QCOMPARE(w.TFormulacao1Produto->asString(), QStringLiteral("000010"));
        QCOMPARE(w.TFormulacao1Quantidade->asFloat(), 3.0); // as typed, not negated
        QCOMPARE(f.count("SELECT COUNT(*) FROM FormulacaoConfig2 WHERE Chave = '00003'"), 0);
        w.TFormulacao1.cancel();

        w.TTransformacao.post();
        QCOMPARE(w.TTransformacao.state(), TDataSetState::Browse);
        QCOMPARE(w.TTransformacaoTransformacao->asString(), QStringLiteral("00004"));
        QCOMPARE(f.column("SELECT Projeto FROM Transformacao2 WHERE Transformacao = '00003'"),
                 QStringList{"da outra estação"});
        w.TFormulacao1.append();
        w.TFormulacao1Produto->setAsString(QStringLiteral("000010"));
        w.TFormulacao1.post();
        QCOMPARE(f.count("SELECT COUNT(*) FROM FormulacaoConfig2 WHERE Chave = '00004'"), 1);
        QCOMPARE(f.count("SELECT COUNT(*) FROM FormulacaoConfig2 WHERE Chave = '00003'"), 0);
    }

    // "Próximo Registro" fails on a locked database: the window goes back to the header it
    // shows, with its lines and totals, and a description typed then is stored there.
    void failedMoveShowsTheHeaderItEdits() {
        WorkbenchFixture f(kind(), formulaFixture());
        TFFormula02& w = f.w();
        const QString total = w.ETotal->caption();
        QCOMPARE(w.DBText1->text(), QStringLiteral("00001"));
        if (f.db.kind() == DbKind::Firebird) {
            // The server drops the connection: reading anything fails.
            f.db.dropConnection(w.Database1);
        } else {
            f.db.exec(QStringLiteral("BEGIN EXCLUSIVE"));
            f.db.exec(QStringLiteral("UPDATE Transformacao2 SET Variante = 'x'"));
        }
        w.DBNavigator9->button(TNavigateBtn::Next)->click();
        QCOMPARE(f.dialogs.shown().size(), size_t(1));
        QCOMPARE(w.TTransformacaoTransformacao->asString(), QStringLiteral("00001"));
        QCOMPARE(w.DBText1->text(), QStringLiteral("00001"));
        QCOMPARE(w.DBEdit1->text(), QStringLiteral("Camisa"));
        QCOMPARE(w.TFormulacao1.recordCount(), 2);
        QCOMPARE(w.TFormulacao1Chave->asString(), QStringLiteral("00001"));
        QCOMPARE(w.ETotal->caption(), total);
        if (f.db.kind() == DbKind::Firebird)
            return;
        f.db.exec(QStringLiteral("ROLLBACK"));
        w.DBEdit1->setFocus();
        w.DBEdit1->end(false);
        QTest::keyClicks(w.DBEdit1, QStringLiteral(" social"));
        w.DBNavigator9->button(TNavigateBtn::Post)->click();
        QCOMPARE(f.column("SELECT Transformacao FROM Transformacao2 WHERE Projeto = 'Camisa social'"),
                 QStringList{"00001"});
        QCOMPARE(f.column("SELECT Projeto FROM Transformacao2 WHERE Transformacao = '00002'"),
                 QStringList{"Calça"});
    }

    // The header deletion's transaction begins after "Deseja excluir ?" is answered: what
    // another workstation stores while the question is open does not make it fail.
    void deletionBeginsAfterTheQuestion() {
        WorkbenchFixture f(kind(), formulaFixture());
        TFFormula02& w = f.w();
        const TDataSet::Event handler = w.TTransformacao.beforeDelete;
        bool inTransaction = true;
        w.TTransformacao.beforeDelete = [&](TDataSet& ds) {
            inTransaction = w.Database1.inTransaction();
            // Meanwhile the other workstation changes a line of the header and stores it.
            f.db.exec(QStringLiteral("UPDATE FormulacaoConfig2 SET Quantidade = -3 WHERE Chave = '00001' AND "
                                     "Produto = '000020'"));
            handler(ds);
        };
        f.dialogs.answer(TModalResult::Yes);
        w.TTransformacao.deleteRecord();
        QVERIFY(!inTransaction);
        QCOMPARE(f.dialogs.texts(), QStringList{"Deseja excluir ?"});
        QCOMPARE(f.count("SELECT COUNT(*) FROM Transformacao2 WHERE Transformacao = '00001'"), 0);
        QCOMPARE(f.count("SELECT COUNT(*) FROM FormulacaoConfig2 WHERE Chave = '00001'"), 0);
        QCOMPARE(w.TTransformacaoTransformacao->asString(), QStringLiteral("00002"));
    }

    // The other workstation added lines to the header, or removed one, after this window
    // read them: the deletion takes the header's lines as stored (a line of another ENSA
    // stays), and the next header numbered with the same code has none.
    void deletionTakesTheLinesAsStored_data() {
        QTest::addColumn<QStringList>("otherSql");
        QTest::newRow("lines added") << QStringList{lineSql("00002", "000020", -1),
                                                    lineSql("00002", "000020", 1, "1")};
        QTest::newRow("line removed")
            << QStringList{"DELETE FROM FormulacaoConfig2 WHERE Chave = '00002' AND Produto = '000010'"};
    }
    void deletionTakesTheLinesAsStored() {
        QFETCH(QStringList, otherSql);
        WorkbenchFixture f(kind(), formulaFixture() << lineSql("00002", "000020", 1, "3"));
        TFFormula02& w = f.w();
        w.TTransformacao.last();
        QCOMPARE(w.TFormulacao1.recordCount(), 1);
        for (const QString& sql : otherSql)
            f.db.exec(sql);
        w.TTransformacao.deleteRecord();
        QCOMPARE(f.dialogs.texts(), QStringList{"Deseja excluir ?"});
        QCOMPARE(f.count("SELECT COUNT(*) FROM Transformacao2 WHERE Transformacao = '00002'"), 0);
        QCOMPARE(f.column("SELECT ENSA FROM FormulacaoConfig2 WHERE Chave = '00002'"), QStringList{"3"});
        w.TTransformacao.insert();
        QCOMPARE(w.TTransformacaoTransformacao->asString(), QStringLiteral("00002"));
        QVERIFY(w.TFormulacao1.isEmpty());
        QVERIFY(w.TFormulacao2.isEmpty());
    }
};

QTEST_MAIN(TestTwoWorkstations)
#include "tst_twoworkstations.moc"
