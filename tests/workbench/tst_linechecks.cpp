// The checks before an output or input line is stored, and the blocked-product check.
#include "WorkbenchFixture.h"

#include "platform/forms/DBGrid.h"
#include "platform/text/Exceptions.h"

using namespace plat;
using testsupport::DbKind;

namespace {

// Checks what happens to an output or input line between typing and storing: an unknown or
// inactive product is refused, a positive output quantity is negated, and a blocked product is
// reported as soon as its code is assigned. The tests drive the window's datasets directly, then
// compare the dialogs, the dataset's state and the rows of FormulacaoConfig2. The catalogue built
// here has three products, 000020 to 000022, that differ in the blocking flag, and one header,
// 00001, for the lines to belong to. Tests build their own WorkbenchFixture, so no stored line
// passes from one to the next.
QStringList fixture() {
    return {productSql("000010", "Linha", 10.0),
            productSql("000020", "Agulha bloqueada", 4.0, "F"),
            productSql("000021", "Agulha minúscula", 4.0, "f"),
            productSql("000022", "Agulha sem tabela", 4.0, ""),
            productSql("000030", "Botão inativo", 1.0, "T", "T"),
            headerSql("00001")};
}

} // namespace

class TestLineChecks : public QObject {
    Q_OBJECT

    static DbKind kind() { return testsupport::globalKind(); }

private slots:
    // Global data: the tests run once for each row added here, and kind() reads the current row.
    void initTestCase_data() { testsupport::addKindRows(); }

    void signRule_data() {
        QTest::addColumn<QVariant>("typed");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("positive is negated") << QVariant(5.0) << QVariant(-5.0);
        QTest::newRow("negative kept") << QVariant(-5.0) << QVariant(-5.0);
        QTest::newRow("zero kept") << QVariant(0.0) << QVariant(0.0);
        QTest::newRow("empty kept") << QVariant() << QVariant();
    }
    void signRule() {
        QFETCH(QVariant, typed);
        QFETCH(QVariant, stored);
        WorkbenchFixture f(kind(), fixture());
        TFFormula02& w = f.w();
        w.TFormulacao1.append();
        w.TFormulacao1Produto->setAsString("000010");
        w.TFormulacao1Quantidade->setValue(typed);
        w.TFormulacao1.post();
        // The test sets neither ENSA nor Chave, so both must have been filled in on the way to the
        // table.
        QCOMPARE(f.count("SELECT COUNT(*) FROM FormulacaoConfig2 WHERE ENSA = '2' AND Chave = '00001'"), 1);
        const QStringList quantity = f.column("SELECT Quantidade FROM FormulacaoConfig2");
        QCOMPARE(quantity.size(), 1);
        // An empty text would convert to 0.0 as well, so a null quantity is proved with IS NULL
        // instead of a number.
        if (stored.isValid())
            QCOMPARE(quantity[0].toDouble(), stored.toDouble());
        else
            QCOMPARE(f.count("SELECT COUNT(*) FROM FormulacaoConfig2 WHERE Quantidade IS NULL"), 1);
        QVERIFY(f.dialogs.shown().empty());
        // Storing the stored line again without touching its quantity keeps the sign.
        w.TFormulacao1.edit();
        // A changed unit gives the second post something to write. The quantity is already -5 by
        // then and must not turn back into 5.
        w.TFormulacao1Unidade->setAsString("2");
        w.TFormulacao1.post();
        if (stored.isValid())
            QCOMPARE(f.column("SELECT Quantidade FROM FormulacaoConfig2")[0].toDouble(), stored.toDouble());
    }

    // Only the first code is absent altogether. ABC differs from the stored abc in case alone, and
    // 000050 is in the table but has an empty description, which is refused like a missing
    // product.
    void unknownProductIsRefusedOnce_data() {
        QTest::addColumn<QString>("code");
        QTest::newRow("not in the catalogue") << "999999";
        QTest::newRow("inactive") << "000030";
        QTest::newRow("other letter case") << "ABC";
        QTest::newRow("empty") << "";
        QTest::newRow("product without a description") << "000050";
    }
    void unknownProductIsRefusedOnce() {
        QFETCH(QString, code);
        WorkbenchFixture f(kind(), fixture() << productSql("abc", "minúsculas", 1.0)
                                             << productSql("000050", "", 1.0));
        TFFormula02& w = f.w();
        w.TFormulacao1.append();
        w.TFormulacao1Produto->setAsString(code);
        w.TFormulacao1Quantidade->setAsFloat(5);
        QVERIFY_THROWS_EXCEPTION(EAbort, w.TFormulacao1.post());
        // Comparing the whole list also proves that the message came once: a repeat would make it
        // two entries long.
        QCOMPARE(f.dialogs.texts(), QStringList{"Produto não cadastrado."});
        // Nothing stamped or negated; the line is still being inserted.
        QCOMPARE(w.TFormulacao1.state(), TDataSetState::Insert);
        QVERIFY(w.TFormulacao1ENSA->isNull());
        QCOMPARE(w.TFormulacao1Quantidade->asFloat(), 5.0);
        QCOMPARE(f.count("SELECT COUNT(*) FROM FormulacaoConfig2"), 0);
    }

    void blockedProductOnlyForCapitalF() {
        WorkbenchFixture f(kind(), fixture());
        TFFormula02& w = f.w();
        w.TFormulacao1.append();
        // Starts away from the product column, so that the jump back to column 0 after the refusal
        // can be seen.
        w.DBGForSai->setSelectedIndex(2);
        QVERIFY_THROWS_EXCEPTION(EAbort, w.TFormulacao1Produto->setAsString("000020"));
        QCOMPARE(f.dialogs.texts(), QStringList{"Produto bloqueado para venda."});
        QCOMPARE(w.DBGForSai->selectedIndex(), 0);
        // The code stays in the line being edited, and storing it is governed by the
        // check before storing alone.
        QCOMPARE(w.TFormulacao1Produto->asString(), QStringLiteral("000020"));
        f.dialogs.clear();
        w.TFormulacao1Produto->setAsString("000021"); // "f" passes
        w.TFormulacao1Produto->setAsString("000022"); // so does an empty one
        w.TFormulacao1Produto->setAsString("999999"); // not in the catalogue: no flag
        QVERIFY(f.dialogs.shown().empty());
        w.TFormulacao1.cancel();
        w.TFormulacao1.append();
        try {
            w.TFormulacao1Produto->setAsString("000020");
        } catch (const EAbort&) {
        }
        // The blocking flag does not stop the post: 000020 is active and has a description, which
        // is enough here.
        w.TFormulacao1.post();
        QCOMPARE(f.count("SELECT COUNT(*) FROM FormulacaoConfig2 WHERE Produto = '000020'"), 1);
    }

    // Without a current header a line would be stored under no code: it is refused.
    void noLineWithoutAHeader() {
        WorkbenchFixture f(kind(), {productSql("000010", "Linha", 10.0)});
        TFFormula02& w = f.w();
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, w.TFormulacao1.append());
        QCOMPARE(w.TFormulacao1.state(), TDataSetState::Browse);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, w.TFormulacao1.edit());
        QCOMPARE(f.count("SELECT COUNT(*) FROM FormulacaoConfig2"), 0);
    }

    void inputLineCheck() {
        WorkbenchFixture f(kind(), fixture());
        TFFormula02& w = f.w();
        w.TFormulacao2.insert();
        w.TFormulacao2Produto->setAsString("000030");
        QVERIFY_THROWS_EXCEPTION(EAbort, w.TFormulacao2.post());
        QCOMPARE(f.dialogs.texts(), QStringList{"Produto não cadastrado."});
        // The refused post left the line being inserted, so a corrected code can be stored without
        // a second insert.
        w.TFormulacao2Produto->setAsString("000010");
        w.TFormulacao2Quantidade->setAsFloat(1.0);
        w.TFormulacao2.post();
        QCOMPARE(f.column("SELECT ENSA FROM FormulacaoConfig2 WHERE Chave = '00001'"), QStringList{"1"});
        // An input line keeps its positive quantity, unlike an output line.
        QCOMPARE(f.column("SELECT Quantidade FROM FormulacaoConfig2")[0].toDouble(), 1.0);
        QCOMPARE(w.TFormulacao1.recordCount(), 0);
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included after it.
QTEST_MAIN(TestLineChecks)
#include "tst_linechecks.moc"
