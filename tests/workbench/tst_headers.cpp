// Provisional headers: deletion with its confirmation, the search box, the description.
#include "WorkbenchFixture.h"

#include "platform/forms/DBControls.h"
#include "platform/forms/DBNavigator.h"
#include "platform/text/Exceptions.h"
#include "platform/text/NumberFormat.h"

using namespace plat;
using testsupport::DbKind;

namespace {

// Header 00002 is the main case: two plain lines (-2 of 000010 and -0.5 of 000020), one marked "1"
// and one marked "3". Its shown totals come from the plain lines alone: 2 + 0.5 = 2.5 in quantity
// and 2 x 10 + 0.5 x 4 = 22 in cost. 00001 has no lines and 00003 has one, so a deletion that
// touches a neighbour shows up in the counts.
QStringList formulaFixture() {
    return {productSql("000010", "Linha", 10.0), productSql("000020", "Agulha", 4.0),
            headerSql("00001", "Primeira"),      headerSql("00002", "Segunda"),
            headerSql("00003", "Terceira"),      lineSql("00002", "000010", -2),
            lineSql("00002", "000020", -0.5),    lineSql("00002", "000010", 1, "1"),
            lineSql("00002", "000020", 7, "3"),  lineSql("00003", "000010", -1)};
}

} // namespace

// Each test builds its own WorkbenchFixture with its own rows, then drives the form's datasets and
// checks both the screen state and the stored rows. Answers to message boxes are queued in
// f.dialogs before the action that asks, since the question comes up inside the call.
class TestHeaders : public QObject {
    Q_OBJECT

    static DbKind kind() { return testsupport::globalKind(); }

private slots:
    // Rows added here are global data in Qt Test: the whole set of tests runs once for each
    // database kind, and kind() gives the current one.
    void initTestCase_data() { testsupport::addKindRows(); }
    // Runs before each test and each data row. The expected captions, such as "2,500000", depend
    // on the comma being the decimal separator.
    void init() { setFormatSettings({QLatin1Char('.'), QLatin1Char(','), QStringLiteral("R$")}); }

    void deletionAnswers_data() {
        QTest::addColumn<bool>("armed");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("Não keeps everything") << true << int(TModalResult::No) << false;
        QTest::newRow("Sim deletes") << true << int(TModalResult::Yes) << true;
        QTest::newRow("close box deletes") << true << int(TModalResult::Closed) << true;
        QTest::newRow("disarmed asks nothing") << false << int(TModalResult::None) << true;
    }
    void deletionAnswers() {
        // ConfirmarExclusao is shared by the whole program, so it must be found armed before a row
        // changes it. With the flag off, no answer is queued and no dialog may appear, yet the
        // record still goes. A refusal surfaces as EAbort, not as a normal return.
        QFETCH(bool, armed);
        QFETCH(int, answer);
        QFETCH(bool, deleted);
        WorkbenchFixture f(kind(), formulaFixture());
        TFFormula02& w = f.w();
        QVERIFY(ConfirmarExclusao);
        ConfirmarExclusao = armed;
        w.TTransformacao.next();
        QCOMPARE(w.TTransformacaoTransformacao->asString(), QStringLiteral("00002"));
        if (armed)
            f.dialogs.answer(TModalResult(answer));
        if (deleted)
            w.TTransformacao.deleteRecord();
        else
            QVERIFY_THROWS_EXCEPTION(EAbort, w.TTransformacao.deleteRecord());

        if (armed) {
            QCOMPARE(f.dialogs.shown().size(), size_t(1));
            QCOMPARE(f.dialogs.shown()[0].caption, QStringLiteral("Confirmar"));
            QCOMPARE(f.dialogs.shown()[0].text, QStringLiteral("Deseja excluir ?"));
        } else {
            QVERIFY(f.dialogs.shown().empty());
        }
        QVERIFY(ConfirmarExclusao);                // re-armed by a deletion, kept by a refusal
        const int expectedLines = deleted ? 1 : 4; // the ENSA "3" line always stays
        QCOMPARE(f.count("SELECT COUNT(*) FROM FormulacaoConfig2 WHERE Chave = '00002'"), expectedLines);
        // The header itself goes only on a deletion, and the line of 00003 stays in both cases, so
        // the delete is limited to the current key.
        QCOMPARE(f.count("SELECT COUNT(*) FROM Transformacao2 WHERE Transformacao = '00002'"),
                 deleted ? 0 : 1);
        QCOMPARE(f.count("SELECT COUNT(*) FROM FormulacaoConfig2 WHERE Chave = '00003'"), 1);
        // After a deletion the cursor stands on the header that followed, and the lines follow.
        QCOMPARE(w.TTransformacaoTransformacao->asString(), QLatin1String(deleted ? "00003" : "00002"));
        // 00003 has one plain line; 00002 shows two of its four, because the marked lines are not
        // in TFormulacao1.
        QCOMPARE(w.TFormulacao1.recordCount(), deleted ? 1 : 2);
    }

    void deletingTheLastAndTheOnlyHeader() {
        // Deleting 00003, the last header, leaves nothing after it, so the cursor falls back to
        // 00002 and the total becomes 2 + 0.5. The loop then removes 00002 and 00001. One answer
        // is queued per deletion because each one asks again.
        WorkbenchFixture f(kind(), formulaFixture());
        TFFormula02& w = f.w();
        w.TTransformacao.last();
        f.dialogs.answer(TModalResult::Yes);
        w.TTransformacao.deleteRecord();
        QCOMPARE(w.TTransformacaoTransformacao->asString(), QStringLiteral("00002"));
        QCOMPARE(w.ETotal->caption(), QStringLiteral("2,500000"));
        for (int i = 0; i < 2; ++i) {
            f.dialogs.answer(TModalResult::Yes);
            w.TTransformacao.deleteRecord();
        }
        // With no header left, the key reads as empty text and both totals must be recomputed to
        // zero, not left at the last header's values. The cost caption is padded with blanks to
        // eight characters.
        QVERIFY(w.TTransformacao.isEmpty());
        QVERIFY(w.TTransformacaoTransformacao->asString().isEmpty());
        QCOMPARE(w.ETotal->caption(), QStringLiteral("0,000000"));
        QCOMPARE(w.LCusto->caption(), QStringLiteral("    0,00"));
    }

    // A failure in the middle of a deletion leaves the header and its lines as they were.
    void failedDeletionChangesNothing() {
        // The trigger refuses the delete of header 00002 only, inside the database and after the
        // user has said yes. Firebird needs a named exception to exist before the trigger can
        // raise it; SQLite raises from the trigger body.
        WorkbenchFixture f(kind(), formulaFixture());
        if (f.db.dbms() == SqlDbms::Firebird) {
            f.db.exec("CREATE OR ALTER EXCEPTION E_QUINDELMAR_BLOQUEIO 'cabecalho bloqueado'");
            f.db.exec("CREATE TRIGGER TG_BLOQUEIO FOR Transformacao2 BEFORE DELETE AS BEGIN "
                      "IF (OLD.Transformacao = '00002') THEN EXCEPTION E_QUINDELMAR_BLOQUEIO; END");
        } else {
            f.db.exec(
                "CREATE TRIGGER TG_BLOQUEIO BEFORE DELETE ON Transformacao2 WHEN OLD.Transformacao = '00002' "
                "BEGIN SELECT RAISE(ABORT, 'cabecalho bloqueado'); END");
        }
        TFFormula02& w = f.w();
        w.TTransformacao.next();
        f.dialogs.answer(TModalResult::Yes);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, w.TTransformacao.deleteRecord());
        // All four lines must still be stored, the two marked ones included, so line deletions
        // cannot survive a header that was refused.
        QCOMPARE(f.count("SELECT COUNT(*) FROM FormulacaoConfig2 WHERE Chave = '00002'"), 4);
        QCOMPARE(f.count("SELECT COUNT(*) FROM Transformacao2"), 3);
        // The datasets must match the database again: same header, two plain lines in TFormulacao1
        // and the "1" line in TFormulacao2.
        QCOMPARE(w.TTransformacaoTransformacao->asString(), QStringLiteral("00002"));
        QCOMPARE(w.TFormulacao1.recordCount(), 2);
        QCOMPARE(w.TFormulacao2.recordCount(), 1);
        // The totals are those of the lines shown again.
        QCOMPARE(w.ETotal->caption(), QStringLiteral("2,500000"));
        QCOMPARE(CustoTotal, 22.0);
        f.db.exec("DROP TRIGGER TG_BLOQUEIO");
    }

    // The question comes first; the pending line is stored (with its check) only when the
    // deletion goes on.
    void pendingLineAndTheQuestion() {
        WorkbenchFixture f(kind(), formulaFixture());
        TFFormula02& w = f.w();
        w.TTransformacao.next();
        // The quantity is changed but not posted. After the refusal the line must still be in edit
        // state with -7 unsaved, which the count of zero in the table confirms.
        w.TFormulacao1.edit();
        w.TFormulacao1Quantidade->setAsFloat(-7);
        f.dialogs.answer(TModalResult::No);
        QVERIFY_THROWS_EXCEPTION(EAbort, w.TTransformacao.deleteRecord());
        QCOMPARE(w.TFormulacao1.state(), TDataSetState::Edit);
        QCOMPARE(f.count("SELECT COUNT(*) FROM FormulacaoConfig2 WHERE Quantidade = -7"), 0);

        // The same edit is still open, so the product can be changed directly to a code missing
        // from the catalogue. Clearing the dialogs first leaves only this attempt's messages,
        // whose order proves that the question precedes the check of the line. The failed check
        // aborts the deletion before any row is removed.
        w.TFormulacao1Produto->setAsString("999999");
        f.dialogs.clear();
        f.dialogs.answer(TModalResult::Yes);
        QVERIFY_THROWS_EXCEPTION(EAbort, w.TTransformacao.deleteRecord());
        QCOMPARE(f.dialogs.texts(), (QStringList{"Deseja excluir ?", "Produto não cadastrado."}));
        QCOMPARE(f.count("SELECT COUNT(*) FROM FormulacaoConfig2 WHERE Chave = '00002'"), 4);
        QCOMPARE(f.count("SELECT COUNT(*) FROM Transformacao2"), 3);
        QVERIFY(ConfirmarExclusao);
    }

    // The navigator's delete button while the header is being inserted or edited.
    void deleteButtonWhileEditing() {
        // The code "ABCDE" is not a number, so working out the next header code fails with
        // EConvertError and leaves the dataset in insert mode.
        WorkbenchFixture f(kind(), {headerSql("00001"), headerSql("ABCDE"), lineSql("ABCDE", "000010", -1)});
        TFFormula02& w = f.w();
        w.show();
        QWidget* deleteButton = w.DBNavigator9->button(TNavigateBtn::Delete);
        // A header left in insert mode by a failed numbering is only abandoned.
        QVERIFY_THROWS_EXCEPTION(EConvertError, w.TTransformacao.insert());
        QVERIFY(deleteButton->isEnabled());
        // No answer is queued: abandoning a header that was never stored must not ask anything,
        // and both stored headers remain.
        QTest::mouseClick(deleteButton, Qt::LeftButton);
        QVERIFY(f.dialogs.shown().empty());
        QCOMPARE(w.TTransformacao.state(), TDataSetState::Browse);
        QCOMPARE(f.count("SELECT COUNT(*) FROM Transformacao2"), 2);
        // A header with a pending description goes after the question, with its lines.
        w.TTransformacao.last();
        w.TTransformacao.edit();
        w.TTransformacao.fieldByName("Projeto").setAsString("Rascunho");
        QVERIFY(deleteButton->isEnabled());
        f.dialogs.answer(TModalResult::Yes);
        QTest::mouseClick(deleteButton, Qt::LeftButton);
        QCOMPARE(f.dialogs.texts(), QStringList{"Deseja excluir ?"});
        QCOMPARE(f.count("SELECT COUNT(*) FROM Transformacao2"), 1);
        QCOMPARE(f.count("SELECT COUNT(*) FROM FormulacaoConfig2"), 0);
        QCOMPARE(w.TTransformacao.state(), TDataSetState::Browse);
    }

    void changedDescriptionIsStoredByTheSearchBox() {
        WorkbenchFixture f(kind(), formulaFixture());
        TFFormula02& w = f.w();
        w.show();
        w.DBEdit1->setFocus();
        // The caret goes to the end first, so the typed text is appended to "Primeira" instead of
        // replacing or preceding it. Typing alone puts the dataset in edit state.
        QTest::keyClick(w.DBEdit1, Qt::Key_End);
        QTest::keyClicks(w.DBEdit1, " nova");
        QCOMPARE(w.TTransformacao.state(), TDataSetState::Edit);
        w.ELocalizar->setFocus();
        // The search text "0" matches 00001, the header being edited, so the store cannot be
        // explained by a move to another record.
        QTest::keyClicks(w.ELocalizar, "0");
        QCOMPARE(w.TTransformacao.state(), TDataSetState::Browse);
        QCOMPARE(f.column("SELECT Projeto FROM Transformacao2 WHERE Transformacao = '00001'"),
                 QStringList{"Primeira nova"});
    }

    // An ordinary store keeps the header's made product, wherever the catalogue view stands.
    void storingAHeaderKeepsItsMadeProduct() {
        // The header's product is 000010 while the catalogue view stands on 000020, because Agulha
        // sorts before Linha. If a store copied the product from the catalogue's current row, the
        // first check would read 000020.
        WorkbenchFixture f(kind(), formulaFixture() << "UPDATE Transformacao2 SET Produto = '000010' "
                                                       "WHERE Transformacao = '00001'");
        TFFormula02& w = f.w();
        QCOMPARE(w.TProdutosProduto->asString(), QStringLiteral("000020")); // first by description
        w.TTransformacao.edit();
        w.TTransformacaoProjeto->setAsString("Outra descrição");
        w.TTransformacao.post();
        QCOMPARE(f.column("SELECT Produto FROM Transformacao2 WHERE Transformacao = '00001'"),
                 QStringList{"000010"});
        // The new header is already in the table as 00004, one above the highest code, without a
        // separate post. Its product must be empty and not taken from the catalogue.
        w.TTransformacao.insert();
        QCOMPARE(f.column("SELECT Produto FROM Transformacao2 WHERE Transformacao = '00004'"),
                 QStringList{""});
    }
};

// The search runs on the rows in memory: one database kind is enough.
class TestSearchBox : public QObject {
    Q_OBJECT
private slots:
    void init() { setFormatSettings({QLatin1Char('.'), QLatin1Char(','), QStringLiteral("R$")}); }

    void searchBox_data() {
        // The expected results fit a search for the first code not below the text, or the last
        // code when there is none. "0001" skips 00001, which sorts before it, and stops at 00010;
        // "9" is above all 150 codes and gives 00150. Text is cut to five characters, so "001234"
        // searches for 00123.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0") << "0"
                           << "00001";
        QTest::newRow("00") << "00"
                            << "00001";
        QTest::newRow("000") << "000"
                             << "00001";
        QTest::newRow("0001") << "0001"
                              << "00010";
        QTest::newRow("00123") << "00123"
                               << "00123";
        QTest::newRow("9 lands on the last") << "9"
                                             << "00150";
        QTest::newRow("sixth character ignored") << "001234"
                                                 << "00123";
        QTest::newRow("empty box") << ""
                                   << "00001";
    }
    void searchBox() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // Only 00123 has a line, of -3, so the total shows 3,000000 there and zero elsewhere. This
        // proves that the lines follow the search.
        QStringList fixture{productSql("000010", "Linha", 10.0), lineSql("00123", "000010", -3)};
        for (int i = 1; i <= 150; ++i)
            fixture << headerSql(QString::number(i).rightJustified(5, '0'));
        WorkbenchFixture f(DbKind::SQLite, fixture);
        TFFormula02& w = f.w();
        w.TTransformacao.last();
        // The placeholder text makes each row a real change, the empty one included: setting a
        // line edit to the text it already has sends no change signal.
        w.ELocalizar->setText(QStringLiteral("x"));
        w.ELocalizar->setText(text);
        QCOMPARE(w.TTransformacaoTransformacao->asString(), expected);
        QCOMPARE(w.ETotal->caption(), QLatin1String(expected == "00123" ? "3,000000" : "0,000000"));
        QVERIFY(f.dialogs.shown().empty());
    }
};

// QTEST_MAIN takes a single class, so two classes need their own main. The bitwise or runs both,
// even when the first fails, and the exit code is nonzero if either has failures.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TestHeaders headers;
    TestSearchBox search;
    return QTest::qExec(&headers, argc, argv) | QTest::qExec(&search, argc, argv);
}
#include "tst_headers.moc"
