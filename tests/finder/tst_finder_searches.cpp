// The finder's searches on every database kind: the lines each search writes into the
// product query, the rows then listed, the customer rules, bad input and engine errors.

#include "FinderFixture.h"

#include "platform/forms/DBGrid.h"

#include <QApplication>

using namespace plat;
using testsupport::DbKind;

namespace {

// Stands in a condition line that restricts nothing: 1 = 1 is true for any row, so the line stays
// in place and the lines after it keep their numbers. The text is compared exactly, its two
// leading blanks included.
const QString Neutral = QStringLiteral("  AND 1 = 1");
// The order after showing the window and after the description and application searches; the code,
// reference and bar-code searches each put their own ORDER BY in the same line.
const QString ByDescricao = QStringLiteral("ORDER BY Cad_Produtos.Descricao");

// Goods listed, services and inactive products not; in description order:
// 000013, 000012, 000001, 000002, 000009, 000015, 000003, 000004, 000005, 000006, 000007, 000008.
void fillCatalogue(FinderFixture& fx) {
    // The references hold AB as the first element (000001), the last (000002), a middle one
    // (000003) and the whole text (000007), but also inside ABC (000004, 000006) and without
    // blanks round the slash (000005). A search for a part of the text and one for an element
    // therefore list different rows.
    fx.add({"000001", "Botao azul grande", "AB / CD", "Camisaria / Jeans", "7890000000001"});
    fx.add({"000002", "Botao verde", "XY / AB", "Jeans", "7890000000002"});
    fx.add({"000003", "Linha azul", "XY / AB / CD", "Camisaria", "7890000000003"});
    fx.add({"000004", "Linha verde", "ABC", "Malharia / Camisaria", "7890000000004"});
    fx.add({"000005", "Tecido azul", "AB/CD", "Malharia", "7890000000005"});
    fx.add({"000006", "Tecido verde", "XY / ABC", "Infantil", "7890000000006"});
    fx.add({"000007", "Ziper azul", "AB", "Uniformes", "7890000000007"});
    // Quotes, a percent sign and an underscore, spread over the text fields, show whether typed
    // text reaches the SQL correctly quoted.
    fx.add({"000008", "Ziper d'agua 50%_off", "O'Neil", "100% algodão d'agua", "12'34"});
    fx.add({"000009", "Botão ação", "Ação", "Lingerie", "7890000000009"});
    // Reference and application match common searches on purpose: only the condition on services
    // keeps this row out of their results.
    Product service{"000010", "Botao servico", "AB", "Camisaria"};
    service.servico = "T";
    fx.add(service);
    Product inactive{"000011", "Botao inativo", "AB", "Camisaria"};
    inactive.inativo = "T";
    fx.add(inactive);
    Product noGroup{"000012", "Agulha sem grupo", "QQ", "Camisaria"};
    noGroup.inativo = QString(); // empty counts as active
    fx.add(noGroup);
    // The one row with a group and a supplier, matching the two inserts at the end, and the one
    // that the design filter leaves out in creationAndShow.
    Product blocked{"000013", "Agulha bloqueada", "QR", "Jeans"};
    blocked.tabela = "F";
    blocked.grupo = "0001";
    blocked.codigo = "00001";
    fx.add(blocked);
    Product noService{"000014", "Botao sem servico", "AB", "Camisaria"};
    noService.servico = QString(); // only 'F' is goods
    fx.add(noService);
    // The reference is stored as NULL, and NULL LIKE '%%' is not true, so even the search with an
    // empty reference box leaves this row out.
    fx.add({"000015", "Elastico", QString(), "Camisaria"});
    fx.insert("Cad_Grupos", {"Grupo", "Descricao"}, {"0001", "Aviamentos"});
    fx.insert("Cad_Fornecedores", {"Fornecedor", "Fantasia"}, {"00001", "Botões Minas"});
}

// Fifteen products less 000010, 000011 and 000014. "Botão ação" comes after "Botao verde" because
// ã sorts behind the plain a; a change to a description in fillCatalogue can change this order.
const QStringList AllListed{"000013", "000012", "000001", "000002", "000009", "000015",
                            "000003", "000004", "000005", "000006", "000007", "000008"};

QStringList filterLines(TFProdutosQuindelmar& w) {
    // Positions count from 0. 5 holds the description or bar-code condition, 6 the reference, 7
    // the application, 8 stays neutral and 9 is the ORDER BY, the last of the ten lines.
    return w.QProdutos.sql().mid(5, 5);
}

// Counts the openings of the product query.
struct OpenCounter {
    // Puts itself in front of the handler already set and calls that one afterwards, so whatever
    // the window does after an opening still happens while the test counts.
    explicit OpenCounter(TQuery& query) : m_query(query), m_previous(query.afterOpen) {
        query.afterOpen = [this](TDataSet& ds) {
            ++count;
            m_previous(ds);
        };
    }
    // The installed handler holds a pointer to this counter, so it has to go before the counter
    // does. The tests declare the counter after the fixture, which makes it the first of the two
    // to be destroyed.
    ~OpenCounter() { m_query.afterOpen = m_previous; }
    int count = 0;

private:
    TQuery& m_query;
    TDataSet::Event m_previous;
};

} // namespace

// Drives the finder through its edit boxes as a user would and compares the SQL lines, the listed
// codes, the current row, the focus and the dialogs with the expected ones. Each test builds its
// own fixture and catalogue, so dropped tables and changed codes do not reach the next test.
class TestFinderSearches : public QObject {
    Q_OBJECT

    static DbKind kind() { return testsupport::globalKind(); }

private slots:
    // Qt Test takes this as the global data table: each test below runs once for each row added
    // here, and the table-driven one once for each pair of global and own row. kind() tells which
    // database the current run uses.
    void initTestCase_data() { testsupport::addKindRows(); }

    // The design filter governs only the opening made during creation; the show step lists
    // by description, without it; lines 4 to 8 keep services and inactive products out.
    void creationAndShow() {
        FinderFixture fx(kind());
        fillCatalogue(fx);
        // Created directly instead of through fx.open(), so that the list can be checked between
        // creation and showing.
        fx.finder = fx.app.createForm<TFProdutosQuindelmar>();
        QVERIFY(fx.dialogs.shown().empty());
        QStringList filtered = AllListed;
        filtered.removeOne("000013");
        QCOMPARE(fx.listed(), filtered);
        // With the filter off, the list after show() is the full result of the query, 000013
        // included.
        fx.f().QProdutos.setFilter(QString());
        fx.f().QProdutos.setFiltered(false);
        fx.f().show();
        // QApplication::focusWidget() reports a widget only while one of the application's windows
        // is active, so the focus check has to wait for this.
        QVERIFY(QTest::qWaitForWindowActive(fx.finder));
        QCOMPARE(fx.listed(), AllListed);
        QCOMPARE(fx.current(), QStringLiteral("000013"));
        QCOMPARE(QApplication::focusWidget(), fx.f().ELocalizar);
        QCOMPARE(filterLines(fx.f()), QStringList({Neutral, Neutral, Neutral, Neutral, ByDescricao}));
        // Fixes the length of the statement: the tests address lines by number, and a line added
        // or removed before the ORDER BY would shift them.
        QCOMPARE(fx.f().QProdutos.sql().size(), 10);
        // Products without a group or supplier are listed with empty texts.
        QVERIFY(fx.f().QProdutos.locate("Produto", {"000013"}));
        QCOMPARE(fx.f().QProdutosDescricaoGrupo->asString(), QStringLiteral("Aviamentos"));
        QCOMPARE(fx.f().QProdutosFantasia->asString(), QStringLiteral("Botões Minas"));
        // Only 000013 has a group and a supplier, so a join that demanded them would lose the
        // other eleven rows.
        QVERIFY(fx.f().QProdutos.locate("Produto", {"000012"}));
        QVERIFY(fx.f().QProdutosDescricaoGrupo->isNull());
        QVERIFY(fx.f().QProdutosFantasia->isNull());
    }

    void enterSearches_data() {
        QTest::addColumn<int>("customer");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines"); // lines 5 to 9 afterwards
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("message"); // empty: none, focus in the grid

        const QString byCode = "ORDER BY Cad_Produtos.Produto";
        const QString byReference = "ORDER BY Cad_Produtos.Referencia";
        const QString byBarCode = "ORDER BY Cad_Produtos.CodigoBarras";
        // Builds the five expected lines. Description and bar code fill the same first place and
        // differ in the order, so the later of the two searches replaces the earlier.
        auto descricao = [&](const QString& like) {
            return QStringList{"  AND Cad_Produtos.Descricao LIKE " + like, Neutral, Neutral, Neutral,
                               ByDescricao};
        };
        auto referencia = [&](const QString& condition) {
            return QStringList{Neutral, condition, Neutral, Neutral, byReference};
        };
        auto aplicacao = [&](const QString& condition) {
            return QStringList{Neutral, Neutral, condition, Neutral, ByDescricao};
        };
        auto barras = [&](const QString& literal) {
            return QStringList{"  AND Cad_Produtos.CodigoBarras = " + literal, Neutral, Neutral, Neutral,
                               byBarCode};
        };
        // The code search writes no condition, only the order: it moves to a row in the list
        // instead of narrowing it.
        const QStringList byCodeLines{Neutral, Neutral, Neutral, Neutral, byCode};
        QStringList inCodeOrder = AllListed;
        // The codes are digits of equal length, so sorting them as text gives the order the
        // database returns.
        inCodeOrder.sort();

        QTest::newRow("description") << 0 << "ELocalizar"
                                     << "azul" << descricao("'%azul%'")
                                     << QStringList{"000001", "000003", "000005", "000007"} << "000001"
                                     << "";
        QTest::newRow("description, two words")
            << 0 << "ELocalizar"
            << "Botao grande" << descricao("'%Botao%grande%'") << QStringList{"000001"} << "000001"
            << "";
        // Each blank becomes its own percent sign, so two blanks give %%, which matches the same
        // texts as a single one.
        QTest::newRow("description, two blanks")
            << 0 << "ELocalizar"
            << "Linha  verde" << descricao("'%Linha%%verde%'") << QStringList{"000004"} << "000004"
            << "";
        QTest::newRow("description, quote")
            << 0 << "ELocalizar"
            << "d'agua" << descricao("'%d''agua%'") << QStringList{"000008"} << "000008"
            << "";
        // Percent and underscore are the database's LIKE wildcards.
        QTest::newRow("description, percent and underscore")
            << 0 << "ELocalizar"
            << "50%_o" << descricao("'%50%_o%'") << QStringList{"000008"} << "000008"
            << "";
        QTest::newRow("description, accents")
            << 0 << "ELocalizar"
            << "ação" << descricao("'%ação%'") << QStringList{"000009"} << "000009"
            << "";
        // An empty result is no error: no message appears, there is no current row and the focus
        // still goes to the grid.
        QTest::newRow("description, nothing") << 0 << "ELocalizar"
                                              << "nada" << descricao("'%nada%'") << QStringList() << ""
                                              << "";

        // The start of a code is enough. The first match in code order becomes current, here
        // 000001, and all twelve products stay listed.
        QTest::newRow("code, prefix") << 0 << "EReferencia"
                                      << "00000" << byCodeLines << inCodeOrder << "000001"
                                      << "";
        QTest::newRow("code, whole") << 0 << "EReferencia"
                                     << "000013" << byCodeLines << inCodeOrder << "000013"
                                     << "";
        // Without a match the list is still reopened in code order and stands on its first row,
        // but a message appears and the focus stays in the box.
        QTest::newRow("code, quote") << 0 << "EReferencia"
                                     << "0'1" << byCodeLines << inCodeOrder << "000001"
                                     << "Sem correspondência.";
        // The product is in the table but not in the list, and the search looks only at listed
        // rows.
        QTest::newRow("code, service not listed") << 0 << "EReferencia"
                                                  << "000010" << byCodeLines << inCodeOrder << "000001"
                                                  << "Sem correspondência.";

        // The order is that of the reference text: after AB a blank sorts before the slash and the
        // slash before C, giving "AB", "AB / CD", "AB/CD", "ABC", then the ones starting with XY.
        QTest::newRow("reference") << 0 << "EAuxiliar"
                                   << "AB" << referencia("  AND Cad_Produtos.Referencia LIKE '%AB%'")
                                   << QStringList{"000007", "000001", "000005", "000004",
                                                  "000002", "000003", "000006"}
                                   << "000007"
                                   << "";
        // Unlike the description, code and bar-code boxes, an empty reference box does search.
        // Eleven of the twelve products match; 000015 has no reference.
        QTest::newRow("reference, empty")
            << 0 << "EAuxiliar"
            << "" << referencia("  AND Cad_Produtos.Referencia LIKE '%%'")
            << QStringList{"000007", "000001", "000005", "000004", "000009", "000008",
                           "000012", "000013", "000002", "000003", "000006"}
            << "000007"
            << "";
        QTest::newRow("reference, quote")
            << 0 << "EAuxiliar"
            << "O'N" << referencia("  AND Cad_Produtos.Referencia LIKE '%O''N%'") << QStringList{"000008"}
            << "000008"
            << "";
        QTest::newRow("reference, accents") << 0 << "EAuxiliar"
                                            << "çã" << referencia("  AND Cad_Produtos.Referencia LIKE '%çã%'")
                                            << QStringList{"000009"} << "000009"
                                            << "";

        QTest::newRow("application, by description")
            << 0 << "EAplicacao"
            << "Camisaria" << aplicacao("  AND Cad_Produtos.Aplicacao LIKE '%Camisaria%'")
            << QStringList{"000012", "000001", "000015", "000003", "000004"} << "000012"
            << "";
        // The quote is doubled, since it would otherwise end the literal, while the typed percent
        // sign passes through as a wildcard, which also matches the percent sign in the stored
        // text.
        QTest::newRow("application, percent and quote")
            << 0 << "EAplicacao"
            << "100% algodão d'" << aplicacao("  AND Cad_Produtos.Aplicacao LIKE '%100% algodão d''%'")
            << QStringList{"000008"} << "000008"
            << "";

        QTest::newRow("bar code") << 0 << "ECodigoBarras"
                                  << "7890000000002" << barras("'7890000000002'") << QStringList{"000002"}
                                  << "000002"
                                  << "";
        QTest::newRow("bar code, quote") << 0 << "ECodigoBarras"
                                         << "12'34" << barras("'12''34'") << QStringList{"000008"} << "000008"
                                         << "";
        // The bar code is compared with =, so the percent sign is an ordinary character here and
        // no product has that code.
        QTest::newRow("bar code, no pattern") << 0 << "ECodigoBarras"
                                              << "789%" << barras("'789%'") << QStringList() << ""
                                              << "";

        // One alternative for each place of an element in a list separated by " / ": middle,
        // first, last and alone. For AB these find 000003, 000001, 000002 and 000007 in turn.
        const QString elements206 =
            "  AND (Referencia LIKE '%/ AB /%' OR Referencia LIKE 'AB /%' OR Referencia LIKE '%/ AB' OR "
            "Referencia = 'AB')";
        // Four rows instead of the seven of the common search: ABC (000004, 000006) and AB/CD
        // (000005) do not hold AB as an element of its own.
        QTest::newRow("206 reference") << 206 << "EAuxiliar"
                                       << "AB" << referencia(elements206)
                                       << QStringList{"000007", "000001", "000002", "000003"} << "000007"
                                       << "";
        QTest::newRow("206 reference, quote")
            << 206 << "EAuxiliar"
            << "O'Neil"
            << referencia(
                   "  AND (Referencia LIKE '%/ O''Neil /%' OR Referencia LIKE 'O''Neil /%' OR Referencia "
                   "LIKE '%/ O''Neil' OR Referencia = 'O''Neil')")
            << QStringList{"000008"} << "000008"
            << "";
        // Lists the same five products as the common search, because Camisaria is a whole element
        // wherever it occurs in the catalogue. Only the SQL line tells the two rules apart.
        QTest::newRow("206 application")
            << 206 << "EAplicacao"
            << "Camisaria"
            << aplicacao(
                   "  AND (Aplicacao LIKE '%/ Camisaria /%' OR Aplicacao LIKE 'Camisaria /%' OR Aplicacao "
                   "LIKE '%/ Camisaria' OR Aplicacao = 'Camisaria')")
            << QStringList{"000012", "000001", "000015", "000003", "000004"} << "000012"
            << "";
        QTest::newRow("206 application, last element")
            << 206 << "EAplicacao"
            << "Jeans"
            << aplicacao("  AND (Aplicacao LIKE '%/ Jeans /%' OR Aplicacao LIKE 'Jeans /%' OR Aplicacao LIKE "
                         "'%/ Jeans' OR Aplicacao = 'Jeans')")
            << QStringList{"000013", "000001", "000002"} << "000013"
            << "";
        // 107's application search is the common one.
        QTest::newRow("107 application")
            << 107 << "EAplicacao"
            << "Jeans" << aplicacao("  AND Cad_Produtos.Aplicacao LIKE '%Jeans%'")
            << QStringList{"000013", "000001", "000002"} << "000013"
            << "";
    }

    void enterSearches() {
        QFETCH(int, customer);
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, listed);
        QFETCH(QString, current);
        QFETCH(QString, message);
        FinderFixture fx(kind());
        fillCatalogue(fx);
        fx.setCustomer(customer);
        TFProdutosQuindelmar& w = fx.open();
        // A box name missing from this table gives a null pointer, which the check below turns
        // into a failure before the box is used.
        TEdit* edit = QHash<QString, TEdit*>{{"ELocalizar", w.ELocalizar},
                                             {"EReferencia", w.EReferencia},
                                             {"EAuxiliar", w.EAuxiliar},
                                             {"EAplicacao", w.EAplicacao},
                                             {"ECodigoBarras", w.ECodigoBarras}}
                          .value(box);
        QVERIFY(edit);
        fx.typeIn(edit, text);
        // Set up after the typing, so the single opening expected below is the one Enter causes.
        OpenCounter opens(w.QProdutos);
        fx.enterIn(edit);
        QCOMPARE(opens.count, 1);
        QCOMPARE(filterLines(w), lines);
        QCOMPARE(fx.listed(), listed);
        QCOMPARE(fx.current(), current);
        QCOMPARE(edit->text(), text); // Enter was swallowed, the text stays
        if (message.isEmpty()) {
            QVERIFY(fx.dialogs.shown().empty());
            QCOMPARE(QApplication::focusWidget(), w.DBGProdutos);
        } else {
            // A search that finds nothing shows a Custom box; an engine error shows an Error box,
            // see engineErrorWhileReopening.
            QCOMPARE(fx.dialogs.texts(), QStringList{message});
            QCOMPARE(fx.dialogs.shown().front().type, TMsgDlgType::Custom);
            QCOMPARE(QApplication::focusWidget(), edit);
        }
        // Whatever the search, every listed product is goods and active.
        for (int i = 0; i < w.QProdutos.recordCount(); ++i) {
            // Has to be a named object: the field on the next line is read as that of row i while
            // it lives, and a temporary would be gone by then.
            TDataSet::DisplayRow row(w.QProdutos, i);
            QVERIFY(!QStringList({"000010", "000011", "000014"}).contains(w.QProdutosProduto->asString()));
        }
    }

    // LIKE compares as the database does: SQLite (and the ODBC data source on it) ignores
    // the case of ASCII letters only, Firebird never.
    void letterCaseIsTheDatabases() {
        FinderFixture fx(kind());
        fillCatalogue(fx);
        TFProdutosQuindelmar& w = fx.open();
        // "AZUL" matches the four descriptions with "azul" where ASCII case is ignored and none on
        // Firebird. "AÇÃO" matches nowhere, as Ç and Ã are outside ASCII.
        const bool foldsAscii = kind() != DbKind::Firebird;
        fx.typeIn(w.ELocalizar, "AZUL");
        fx.enterIn(w.ELocalizar);
        QCOMPARE(fx.listed().size(), foldsAscii ? 4 : 0);
        // typeIn adds to the text already in the box, so without this the next search would be for
        // "AZULAÇÃO".
        w.ELocalizar->clear();
        fx.typeIn(w.ELocalizar, "AÇÃO");
        fx.enterIn(w.ELocalizar);
        QCOMPARE(fx.listed(), QStringList());
        // The code search's locate ignores case on every kind.
        fx.db.exec("UPDATE Cad_Produtos SET Produto = 'abc01' WHERE Produto = '000007'");
        // Emptying the box removes the description condition, which matches no row. Were it still
        // in force, the code search would have an empty list to look in.
        w.ELocalizar->clear();
        fx.typeIn(w.EReferencia, "ABC");
        fx.enterIn(w.EReferencia);
        QCOMPARE(fx.current(), QStringLiteral("abc01"));
        QVERIFY(fx.dialogs.shown().empty());
    }

    // Enter on an empty description, code or bar-code box only moves the focus.
    void enterOnAnEmptyBox() {
        FinderFixture fx(kind());
        fillCatalogue(fx);
        TFProdutosQuindelmar& w = fx.open();
        const QStringList before = w.QProdutos.sql();
        OpenCounter opens(w.QProdutos);
        // The reference box is not among these, since Enter on it searches even when it is empty.
        // Each box needs the focus set anew because the Enter before moved it to the grid.
        for (TEdit* box : {w.ELocalizar, w.EReferencia, w.ECodigoBarras}) {
            box->setFocus();
            fx.enterIn(box);
            QCOMPARE(QApplication::focusWidget(), w.DBGProdutos);
        }
        QCOMPARE(opens.count, 0);
        QCOMPARE(w.QProdutos.sql(), before);
        QVERIFY(fx.dialogs.shown().empty());
    }

    // Conditions combine; the description and bar-code searches share line 5; emptying a
    // box resets its line (and reopens even when it was neutral); line 8 never changes.
    void searchesCombineAndReset() {
        FinderFixture fx(kind());
        fillCatalogue(fx);
        TFProdutosQuindelmar& w = fx.open();
        fx.typeIn(w.ELocalizar, "azul");
        fx.enterIn(w.ELocalizar);
        fx.typeIn(w.EAuxiliar, "CD");
        fx.enterIn(w.EAuxiliar);
        // Both conditions hold at once: of the four products with "azul", 000007 drops out for
        // want of CD. The last search decides the order, here "AB / CD", "AB/CD", "XY / AB / CD".
        QCOMPARE(fx.listed(), QStringList({"000001", "000005", "000003"})); // by reference
        fx.typeIn(w.EAplicacao, "Camisaria");
        fx.enterIn(w.EAplicacao);
        // 000005 drops out because its application is Malharia, and the order goes back to the
        // description.
        QCOMPARE(fx.listed(), QStringList({"000001", "000003"})); // by description

        fx.typeIn(w.ECodigoBarras, "7890000000003");
        fx.enterIn(w.ECodigoBarras);
        QCOMPARE(w.QProdutos.sql()[5], QStringLiteral("  AND Cad_Produtos.CodigoBarras = '7890000000003'"));
        QCOMPARE(fx.listed(), QStringList({"000003"}));
        fx.typeIn(w.ELocalizar, " grande"); // "azul grande"
        fx.enterIn(w.ELocalizar);
        QCOMPARE(w.QProdutos.sql()[5], QStringLiteral("  AND Cad_Produtos.Descricao LIKE '%azul%grande%'"));
        QCOMPARE(fx.listed(), QStringList({"000001"}));
        fx.enterIn(w.ECodigoBarras); // the bar code again replaces the description
        QCOMPARE(fx.listed(), QStringList({"000003"}));

        // A code search for a product the conditions leave out: not found, list by code.
        fx.typeIn(w.EReferencia, "000001");
        fx.enterIn(w.EReferencia);
        QCOMPARE(fx.dialogs.texts(), QStringList{"Sem correspondência."});
        QCOMPARE(w.QProdutos.sql()[9], QStringLiteral("ORDER BY Cad_Produtos.Produto"));
        fx.dialogs.clear();

        // Emptying the description box drops the bar-code condition too; the order stays.
        OpenCounter opens(w.QProdutos);
        w.ELocalizar->clear();
        QCOMPARE(opens.count, 1);
        QCOMPARE(w.QProdutos.sql()[5], Neutral);
        QCOMPARE(w.QProdutos.sql()[9], QStringLiteral("ORDER BY Cad_Produtos.Produto"));
        QCOMPARE(fx.listed(), QStringList({"000001", "000003"}));
        w.EAuxiliar->clear();
        QCOMPARE(w.QProdutos.sql()[6], Neutral);
        w.EAplicacao->clear();
        QCOMPARE(w.QProdutos.sql()[7], Neutral);
        // One opening for each of the three boxes emptied since the counter was set up.
        QCOMPARE(opens.count, 3);
        QCOMPARE(fx.listed().size(), AllListed.size());
        // A box that becomes empty again reopens though its line is neutral already.
        fx.typeIn(w.EAplicacao, "x");
        // The typed x opened nothing; the change from one character to none does, which makes the
        // fourth opening.
        QTest::keyClick(w.EAplicacao, Qt::Key_Backspace);
        QCOMPARE(opens.count, 4);
        // Typing alone never searches, and the bar-code box's changes do nothing.
        fx.typeIn(w.ELocalizar, "zz");
        fx.typeIn(w.EAuxiliar, "zz");
        w.ECodigoBarras->clear();
        fx.typeIn(w.ECodigoBarras, "1");
        QCOMPARE(opens.count, 4);
        QCOMPARE(w.QProdutos.sql()[8], Neutral);
        QVERIFY(fx.dialogs.shown().empty());
    }

    // Customer 107: the reference box moves the cursor while typing, without a reopen, and
    // Enter there is neither swallowed nor acted on.
    void customer107TypesTheReference() {
        FinderFixture fx(kind());
        fillCatalogue(fx);
        fx.setCustomer(107);
        TFProdutosQuindelmar& w = fx.open();
        OpenCounter opens(w.QProdutos);
        const QStringList before = w.QProdutos.sql();
        // The typed text is compared with the start of the reference, ignoring case. Three
        // references start with XY, and 000002 is the first of them in the list, which stays in
        // description order.
        fx.typeIn(w.EAuxiliar, "xy");
        QCOMPARE(fx.current(), QStringLiteral("000002")); // the first in description order
        // The box now holds "xy / ab /", and only "XY / AB / CD" starts with that.
        fx.typeIn(w.EAuxiliar, " / ab /");
        QCOMPARE(fx.current(), QStringLiteral("000003"));
        fx.typeIn(w.EAuxiliar, "q"); // none: the row stays
        QCOMPARE(fx.current(), QStringLiteral("000003"));
        // Sent by hand because the test needs the event afterwards. An event starts out accepted,
        // so finding it not accepted shows that it was ignored.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(w.EAuxiliar, &enter);
        QVERIFY(!enter.isAccepted()); // passed on
        w.EAuxiliar->clear();         // emptied: nothing moves
        QCOMPARE(fx.current(), QStringLiteral("000003"));
        QCOMPARE(opens.count, 0);
        QCOMPARE(w.QProdutos.sql(), before);
        QCOMPARE(QApplication::focusWidget(), w.EAuxiliar);
        QVERIFY(fx.dialogs.shown().empty());
    }

    // An engine error while a search reopens the query: the error box, an empty list, the
    // focus stays; the next search works again.
    void engineErrorWhileReopening() {
        FinderFixture fx(kind());
        fillCatalogue(fx);
        TFProdutosQuindelmar& w = fx.open();
        // The product query takes the group descriptions from this table, so the next opening
        // fails in the engine although the products are untouched.
        fx.db.exec("DROP TABLE Cad_Grupos");
        fx.typeIn(w.ELocalizar, "azul");
        fx.enterIn(w.ELocalizar);
        QCOMPARE(fx.dialogs.shown().size(), size_t(1));
        QCOMPARE(fx.dialogs.shown().front().type, TMsgDlgType::Error);
        QVERIFY(!w.QProdutos.active());
        QVERIFY(fx.listed().isEmpty());
        // The condition is written before the opening is tried and stays in the statement when
        // that fails.
        QCOMPARE(w.QProdutos.sql()[5], QStringLiteral("  AND Cad_Produtos.Descricao LIKE '%azul%'"));
        QCOMPARE(QApplication::focusWidget(), w.ELocalizar);
        QCOMPARE(w.ELocalizar->text(), QStringLiteral("azul")); // the Enter went nowhere

        // An empty table will do: the query only has to run again, and products without a group
        // are listed anyway.
        fx.db.exec(
            kind() == DbKind::Firebird
                ? "CREATE TABLE Cad_Grupos (Grupo VARCHAR(4) CHARACTER SET UTF8 NOT NULL PRIMARY KEY, "
                  "Descricao VARCHAR(50) CHARACTER SET UTF8)"
                : "CREATE TABLE Cad_Grupos (Grupo VARCHAR(4) NOT NULL PRIMARY KEY, Descricao VARCHAR(50))");
        fx.typeIn(w.EAuxiliar, "CD");
        fx.enterIn(w.EAuxiliar);
        // Still the one box from the failed search; the second search adds none.
        QCOMPARE(fx.dialogs.shown().size(), size_t(1));
        QCOMPARE(fx.listed(), QStringList({"000001", "000005", "000003"}));
        QCOMPARE(QApplication::focusWidget(), w.DBGProdutos);
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc file has to be included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestFinderSearches)
#include "tst_finder_searches.moc"
