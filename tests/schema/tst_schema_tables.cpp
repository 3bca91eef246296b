// The tables and the demo data on every available database kind (SQLite, Firebird, ODBC).

#include "platform/data/Query.h"
#include "platform/data/Table.h"
#include "schema/DemoData.h"
#include "schema/Tables.h"
#include "tests/support/TestDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

using testsupport::DbKind;
using testsupport::TestDatabase;

namespace {

// Gives the first column of the first row. A failed statement and an empty result both log a
// warning and give an invalid QVariant, which toInt reads as 0 and toString as an empty string.
QVariant scalar(const QSqlDatabase& db, const QString& sql) {
    QSqlQuery query(db);
    if (!query.exec(sql) || !query.next()) {
        qWarning("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
        return {};
    }
    return query.value(0);
}

// The argument is pasted behind FROM, so it may be a bare table name or a name followed by a WHERE
// clause.
int count(const QSqlDatabase& db, const QString& tableAndCondition) {
    return scalar(db, QStringLiteral("SELECT COUNT(*) FROM ") + tableAndCondition).toInt();
}

// Declares fields from "Name Type[Size], ..." with the types S(tring), F(loat), C(urrency),
// I(nteger), D(ate-time), A(uto-increment).
void declare(plat::TDataSet& dataSet, const QString& fields) {
    using plat::TFieldType;
    // The position of a letter here is the index into kinds, so the two lists must keep the same
    // order. A letter outside this list gives index -1, so declarations may use only these six.
    const QString types = QStringLiteral("SFCIDA");
    const TFieldType kinds[] = {TFieldType::String,  TFieldType::Float,    TFieldType::Currency,
                                TFieldType::Integer, TFieldType::DateTime, TFieldType::AutoInc};
    for (const QString& item : fields.split(u',')) {
        // Trimming removes the space after each comma; without it the split would give an empty
        // first part as the name.
        const QStringList parts = item.trimmed().split(u' ');
        // For "Produto S15" the front letter S has index 0, a String, and the rest "15" is the
        // size. For "Quantidade F" nothing follows the letter, so the size is 0.
        dataSet.addField(parts[0], kinds[types.indexOf(parts[1].front())], parts[1].mid(1).toInt());
    }
}

// Repeats a declaration for the numbers 1 to 6: "Titulo%1" with "S30" gives "Titulo1 S30, Titulo2
// S30" and so on up to "Titulo6 S30".
QString numbered(const QString& pattern, const QString& type) {
    QStringList items;
    for (int i = 1; i <= 6; ++i)
        items << pattern.arg(i) + u' ' + type;
    return items.join(QStringLiteral(", "));
}

// Every row of every table, as text, in a fixed order.
QStringList dump(const QSqlDatabase& db) {
    QStringList rows;
    for (const QString& table : schema::tableNames()) {
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(table)))
            return {query.lastError().text()};
        while (query.next()) {
            // Each line starts with the table name, as in "ECF|0", so rows of different tables
            // cannot be mistaken for each other.
            QStringList values{table};
            for (int i = 0; i < query.record().count(); ++i)
                values << query.value(i).toString();
            rows << values.join(u'|');
        }
    }
    return rows;
}

} // namespace

// The tests with a _data function run once for each database kind and build a fresh TestDatabase
// every time, so none depends on rows another has written. Only demoDataIsDeterministic makes its
// own SQLite files.
class SchemaTablesTest : public QObject {
    Q_OBJECT

private slots:
    // Filled through the program's connection, checked through the plain one.
    void demoData_data() { testsupport::addKindRows(); }
    void demoData() {
        QFETCH(DbKind, kind);
        TestDatabase db(kind);
        QSqlDatabase connection = db.database().connection();
        // Confirms that the row really runs on the driver of its kind before anything is filled.
        QCOMPARE(connection.driverName(), kind == DbKind::SQLite     ? QStringLiteral("QSQLITE")
                                          : kind == DbKind::Firebird ? QStringLiteral("QIBASE")
                                                                     : QStringLiteral("QODBC"));
        // The last argument is the number of products. The counts below, and those in
        // programDatasetsOpen, hold for 300.
        schema::fillDemo(connection, db.database().dialect().dbms(), 300);

        const QSqlDatabase raw = db.raw();
        QCOMPARE(count(raw, "Cad_Produtos"), 300);
        QCOMPARE(count(raw, "Cad_Produtos WHERE Inativo = 'T'"), 3);
        QCOMPARE(count(raw, "Cad_Produtos WHERE Tabela = 'F'"), 5);
        QCOMPARE(count(raw, "Cad_Produtos WHERE Servico = 'T'"), 4);
        // Codes are text padded with zeros to six digits, so the text maximum is also the numeric
        // one; without padding "99" would sort after "300".
        QCOMPARE(scalar(raw, "SELECT MAX(Produto) FROM Cad_Produtos").toString(), QStringLiteral("000300"));
        QCOMPARE(count(raw, "Cad_Grupos"), 10);
        QCOMPARE(count(raw, "Cad_Fornecedores"), 20);
        QCOMPARE(count(raw, "Cad_Empresa"), 1);
        QCOMPARE(count(raw, "TabelaPrecos"), 1);
        QCOMPARE(scalar(raw, "SELECT Titulo1 FROM TabelaPrecos").toString(), QStringLiteral("Atacado"));
        QCOMPARE(count(raw, "ECF"), 1);
        QCOMPARE(scalar(raw, "SELECT NF FROM ECF").toInt(), 0);
        // Stock and order movements are checked by a lower bound only, so their exact number may
        // change without touching this test.
        QVERIFY(count(raw, "Estoque") > 150);
        QVERIFY(count(raw, "MovimentoPedidos WHERE Quantidade < 0 AND Cancelado = 'F'") > 50);

        QCOMPARE(count(raw, "Transformacao2"), 3);
        QCOMPARE(count(raw, "Transformacao"), 0);
        // Together with the next line this shows that every line with ENSA '2' and a quantity has
        // a negative one, the opposite sign of the '1' line checked below.
        QCOMPARE(count(raw, "FormulacaoConfig2 WHERE ENSA = '2' AND Quantidade < 0"), 9);
        QCOMPARE(count(raw, "FormulacaoConfig2 WHERE ENSA = '2' AND Quantidade >= 0"), 0);
        // 00001 is made into the catalogue's last product, with its input line.
        QCOMPARE(scalar(raw, "SELECT Produto FROM Transformacao2 WHERE Transformacao = '00001'").toString(),
                 QStringLiteral("000300"));
        QCOMPARE(count(raw, "FormulacaoConfig2 WHERE ENSA = '1' AND Chave = '00001' AND Produto = '000300' "
                            "AND Quantidade = 1 AND Unidade = 0 AND Percentual = 100"),
                 1);
        // With the detailed check above this proves that the line just found is the only one with
        // ENSA '1'.
        QCOMPARE(count(raw, "FormulacaoConfig2 WHERE ENSA = '1'"), 1);
        // Projeto repeats the description of the product made, so it is compared with the
        // catalogue and not with a fixed text.
        QCOMPARE(scalar(raw, "SELECT Projeto FROM Transformacao2 WHERE Transformacao = '00001'").toString(),
                 scalar(raw, "SELECT Descricao FROM Cad_Produtos WHERE Produto = '000300'").toString());
        // Accented text survives the round trip.
        QCOMPARE(scalar(raw, "SELECT Cidade FROM Cad_Empresa").toString(), QStringLiteral("Caxias do Sul"));
        QCOMPARE(scalar(raw, "SELECT Titulo5 FROM TabelaPrecos").toString(), QStringLiteral("Promoção"));
    }

    // A catalogue row given only its code gets the flags the program relies on.
    void newProductDefaults_data() { testsupport::addKindRows(); }
    // The row goes in through the program's connection and is read back through the plain one, so
    // the defaults must come from the table itself and be visible outside the inserting
    // connection.
    void newProductDefaults() {
        QFETCH(DbKind, kind);
        TestDatabase db(kind);
        QSqlQuery insert(db.database().connection());
        QVERIFY2(insert.exec("INSERT INTO Cad_Produtos (Produto) VALUES ('000001')"),
                 qPrintable(insert.lastError().text()));

        QSqlQuery query(db.raw());
        QVERIFY(
            query.exec("SELECT Inativo, Servico, Tabela, Custo FROM Cad_Produtos WHERE Produto = '000001'"));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toString(), QStringLiteral("F"));
        QCOMPARE(query.value(1).toString(), QStringLiteral("F"));
        QCOMPARE(query.value(2).toString(), QStringLiteral("T"));
        // Custo has no default: an unknown cost stays null and does not turn into zero.
        QVERIFY(query.value(3).isNull());
    }

    // The auto-increment keys number new rows.
    void autoIncrement_data() { testsupport::addKindRows(); }
    void autoIncrement() {
        QFETCH(DbKind, kind);
        TestDatabase db(kind);
        // Chave2 is left out of both inserts, so the database has to supply it.
        db.exec("INSERT INTO FormulacaoConfig2 (Chave, Produto, ENSA) VALUES ('00001', '000001', '2')");
        db.exec("INSERT INTO FormulacaoConfig2 (Chave, Produto, ENSA) VALUES ('00001', '000002', '2')");
        const int first = scalar(db.raw(), "SELECT MIN(Chave2) FROM FormulacaoConfig2").toInt();
        const int second = scalar(db.raw(), "SELECT MAX(Chave2) FROM FormulacaoConfig2").toInt();
        // Exact numbers are not expected, only positive and growing ones. If both rows got the
        // same key, or one insert were missing, MIN and MAX would be equal and the next check
        // would fail.
        QVERIFY(first > 0);
        QVERIFY(second > first);
    }

    void dropTablesRemovesAll_data() { testsupport::addKindRows(); }
    void dropTablesRemovesAll() {
        QFETCH(DbKind, kind);
        TestDatabase db(kind);
        // The program's connection is closed first, so the drop runs through the plain connection
        // alone.
        db.database().close();
        QSqlDatabase raw = db.raw();
        schema::dropTables(raw, db.dbms());
        const QStringList left = raw.tables();
        // Unquoted names may come back in another case, as Firebird stores them in upper case, so
        // an exact comparison could miss a table that is still there.
        for (const QString& table : schema::tableNames())
            QVERIFY2(!left.contains(table, Qt::CaseInsensitive), qPrintable(table));
        // Creating the tables again on the same database shows that it can be set up anew after a
        // drop, and the new catalogue must start empty.
        schema::createTables(raw, db.dbms());
        QCOMPARE(count(raw, "Cad_Produtos"), 0);
    }

    // The datasets of the program open over the tables with their declared fields and types.
    void programDatasetsOpen_data() { testsupport::addKindRows(); }
    void programDatasetsOpen() {
        QFETCH(DbKind, kind);
        TestDatabase db(kind);
        QSqlDatabase connection = db.database().connection();
        schema::fillDemo(connection, db.database().dialect().dbms(), 300);

        // One table as the program opens it: the index fields and the filter may be empty, fields
        // is in the format of declare, and rows is what must remain after the filter.
        struct TableCase {
            const char* table;
            const char* order;
            const char* filter;
            QString fields;
            int rows;
        };
        // The row counts follow from the demo data checked in demoData: 297 active products are
        // 300 less the 3 inactive ones, and the 9 lines are those with ENSA '2'. FormulacaoConfig
        // and Transformacao exist but hold no matching rows.
        const TableCase tables[] = {
            {"Transformacao2", "Transformacao", "",
             "Descricao S50, Produto S15, Manipulacao S1, Transformacao S5, Projeto S50, Variante S5", 3},
            {"FormulacaoConfig2", "Chave", "ENSA = '2'",
             "Chave2 A, Produto S15, Quantidade F, ENSA S1, Unidade I, Percentual F, Chave S5", 9},
            {"Cad_Produtos", "Descricao", "Inativo = 'F'",
             "Produto S15, Descricao S50, Grosso C, Preco_Tabela C, Liquido F, Bruto F, Codigo S15, Tabela "
             "S1, "
             "UCompra D, Grupo S4, ICMS F, ICMS2 F, CF S8, IPI F, ST S3, Garantia I, Unidade S10, Inativo "
             "S1, "
             "Promocao S1, Custo C",
             297},
            {"Transformacao", "Transformacao", "", "Transformacao S5, Produto S15", 0},
            {"FormulacaoConfig", "Chave;Chave2", "ENSA = '1'",
             "Chave S5, Chave2 A, Produto S15, Quantidade F, ENSA S1, Unidade I, Percentual F", 0},
            {"TabelaPrecos", "", "",
             numbered("Titulo%1", "S30") + ", " + numbered("Percentual%1", "F") + ", " +
                 numbered("Comissao%1", "F"),
             1},
            {"ECF", "", "", "NF I", 1},
            {"Cad_Empresa", "", "",
             "RazaoSocial S45, Endereco S55, Bairro S20, Cidade S20, UF S2, CEP S9, Inscricao S18, CGC S18, "
             "Email S36, Fone S13",
             1},
        };
        for (const TableCase& c : tables) {
            plat::TTable table(QStringLiteral("T") + QString::fromLatin1(c.table));
            // Table, order, filter and fields are all set before open, so the table opens with its
            // declared fields and the count already reflects the filter.
            table.setTableName(QString::fromLatin1(c.table));
            table.setIndexFieldNames(QString::fromLatin1(c.order));
            table.setFilter(QString::fromLatin1(c.filter));
            declare(table, c.fields);
            table.open();
            QCOMPARE(table.recordCount(), c.rows);
        }

        // The finder's product list and its stock and reservation summaries.
        plat::TQuery products(QStringLiteral("QProdutos"));
        // The LEFT JOINs keep products without a matching group or supplier, and an Inativo of
        // null counts as active. The "1 = 1" lines are true for every row and leave the result as
        // it is. The alias DescricaoGrupo keeps the group's description apart from the product's.
        products.setSql(
            {"SELECT Cad_Produtos.Minimo, Cad_Produtos.Produto, Cad_Produtos.Descricao, Cad_Produtos.Custo, "
             "Cad_Produtos.Preco_Tabela, Cad_Produtos.Grupo, Cad_Produtos.Referencia, Cad_Produtos.Codigo, "
             "Cad_Produtos.Mensagem, Cad_Produtos.Tabela, Cad_Produtos.UCompra, Cad_Grupos.Descricao "
             "DescricaoGrupo, "
             "Cad_Produtos.Aplicacao, Cad_Produtos.Localizacao, Cad_Fornecedores.Fantasia, "
             "Cad_Produtos.PrecoTabela01, "
             "Cad_Produtos.PrecoTabela02, Cad_Produtos.PrecoTabela03, Cad_Produtos.PrecoTabela04, "
             "Cad_Produtos.PrecoTabela05, Cad_Produtos.PrecoTabela06",
             "FROM Cad_Produtos", "  LEFT JOIN Cad_Grupos ON Cad_Produtos.Grupo = Cad_Grupos.Grupo",
             "  LEFT JOIN Cad_Fornecedores ON Cad_Produtos.Codigo = Cad_Fornecedores.Fornecedor",
             "WHERE Cad_Produtos.Servico = 'F' and (Cad_Produtos.Inativo <> 'T' or Cad_Produtos.Inativo is "
             "Null)",
             "  AND 1 = 1", "  AND 1 = 1", "  AND 1 = 1", "  AND 1 = 1", "ORDER BY Cad_Produtos.Descricao"});
        // The order differs from the SELECT list, where Minimo comes first, so the fields have to
        // be found by name and not by position.
        declare(products,
                "Produto S15, Descricao S50, Custo C, Preco_Tabela C, Grupo S4, Referencia S50, Codigo S15, "
                "Mensagem S200, Tabela S1, UCompra D, DescricaoGrupo S50, Aplicacao S255, "
                "Localizacao S100, Minimo F, Fantasia S50, " +
                    numbered("PrecoTabela0%1", "C"));
        products.open();
        // 300 products less 4 services and 3 inactive ones leave 293, which also shows that no
        // product is both.
        QCOMPARE(products.recordCount(), 293);

        plat::TQuery stock(QStringLiteral("QEstoque"));
        // Gives one row per product with at least one stock movement not cancelled, so the count
        // below is of products and not of movements.
        stock.setSql({"SELECT Produto, SUM(Quantidade) Estoque", "FROM Estoque", "WHERE Cancelado = 'F'",
                      "GROUP BY Produto"});
        declare(stock, "Estoque C, Produto S15");
        stock.open();
        QVERIFY(stock.recordCount() > 150);

        plat::TQuery reservations(QStringLiteral("QReservas"));
        // Orders are stored as negative quantities, and the factor -1 turns their sum into a
        // positive reservation: -2 and -3 give 5. A null Tipo does not pass the comparison with
        // 'Entrada', so such rows stay out.
        reservations.setSql({"SELECT Produto, SUM(Quantidade * (-1)) Reserva", "FROM MovimentoPedidos",
                             "WHERE Cancelado <> 'T'", "  AND Tipo <> 'Entrada'", "  AND Quantidade < 0",
                             "  AND Cancelado = 'F'", "GROUP BY Produto"});
        declare(reservations, "Produto S15, Reserva F");
        reservations.open();
        // This counts products with a reservation, so it asks for more than the check of over 50
        // single movements in demoData.
        QVERIFY(reservations.recordCount() > 50);
    }

    // The same call writes the same rows.
    void demoDataIsDeterministic() {
        QTemporaryDir dir;
        QStringList dumps;
        // Each name serves both as the file name and as the Qt connection name, so the two fills
        // share neither data nor connection.
        for (const char* name : {"a.db", "b.db"}) {
            {
                QSqlDatabase db =
                    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QString::fromLatin1(name));
                db.setDatabaseName(dir.filePath(QString::fromLatin1(name)));
                QVERIFY(db.open());
                schema::createTables(db, plat::SqlDbms::SQLite);
                schema::fillDemo(db, plat::SqlDbms::SQLite, 40);
                // The rows are joined to one text while the connection is still open; nothing of
                // the database is needed after this line.
                dumps << dump(db).join(u'\n');
                db.close();
            }
            // The inner block has ended the life of the handle by now, which Qt requires before a
            // connection is removed.
            QSqlDatabase::removeDatabase(QString::fromLatin1(name));
        }
        // Two equal but nearly empty dumps would prove nothing, and a failed query makes dump
        // return just its error text. Asking for more than 100 line breaks rules out both before
        // the comparison.
        QVERIFY(dumps[0].count(u'\n') > 100);
        QCOMPARE(dumps[0], dumps[1]);
    }
};

QTEST_GUILESS_MAIN(SchemaTablesTest)
#include "tst_schema_tables.moc"
