// Dataset semantics, run once per database kind (SQLite, Firebird, ODBC).
#include "platform/data/Database.h"
#include "platform/data/Query.h"
#include "platform/data/Table.h"
#include "platform/text/Exceptions.h"
#include "tests/support/TestDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using namespace plat;
using testsupport::DbKind;
using testsupport::TestDatabase;

namespace {

// Reads through the raw connection, past the datasets, so a test sees what is really stored. A
// statement that fails or gives no row returns -1, which cannot be mistaken for an expected count
// of 0.
int countRows(TestDatabase& db, const QString& sql) {
    QSqlQuery q(db.raw());
    if (!q.exec(sql) || !q.next())
        return -1;
    return q.value(0).toInt();
}

// The header table and its two line views, as the workbench declares them.
struct Workbench {
    // Nothing is opened by the constructor. A test can therefore set handlers or start the trace
    // before or after the first open, whichever part of the event order it wants to see.
    TTable produtos{QStringLiteral("TProdutos")};
    TTable headers{QStringLiteral("TTransformacao")};
    TTable lines{QStringLiteral("TFormulacao1")};
    TDataSource headerSource{&headers};
    QStringList trace;

    Workbench() {
        produtos.setTableName(QStringLiteral("Cad_Produtos"));
        // Keeps the inactive fixture product 000030 out of this view, and so out of the lookup
        // below. The table filter works without a setFiltered call, unlike the query in
        // queryFilterAndSqlText.
        produtos.setFilter(QStringLiteral("Inativo = 'F'"));
        produtos.setIndexFieldNames(QStringLiteral("Descricao"));
        produtos.addField(QStringLiteral("Produto"), TFieldType::String, 15);
        produtos.addField(QStringLiteral("Descricao"), TFieldType::String, 50);
        produtos.addField(QStringLiteral("Tabela"), TFieldType::String, 1);
        produtos.addField(QStringLiteral("Custo"), TFieldType::Currency);

        headers.setTableName(QStringLiteral("Transformacao2"));
        headers.setIndexFieldNames(QStringLiteral("Transformacao"));
        headers.addField(QStringLiteral("Produto"), TFieldType::String, 15);
        // The size of 5 matters to several tests: longer text is cut when it is assigned, and a
        // search key is cut before it is compared.
        headers.addField(QStringLiteral("Transformacao"), TFieldType::String, 5);
        headers.addField(QStringLiteral("Projeto"), TFieldType::String, 50);

        lines.setTableName(QStringLiteral("FormulacaoConfig2"));
        // Header 00001 has three stored lines in the fixture, but one carries ENSA '1', so this
        // view shows two. Counts taken with countRows see all three.
        lines.setFilter(QStringLiteral("ENSA = '2'"));
        lines.setIndexFieldNames(QStringLiteral("Chave"));
        // Ties the index field Chave to the current header's Transformacao. It selects the rows
        // shown and also gives a new line its Chave value.
        lines.setMasterSource(&headerSource, QStringLiteral("Transformacao"));
        // The database generates this value, so it is known only once a new line has been posted
        // and read back.
        lines.addField(QStringLiteral("Chave2"), TFieldType::AutoInc);
        lines.addField(QStringLiteral("Produto"), TFieldType::String, 15);
        lines.addField(QStringLiteral("Quantidade"), TFieldType::Float);
        lines.addField(QStringLiteral("ENSA"), TFieldType::String, 1);
        // The description is not stored with the line: the line's Produto is searched in the
        // Produto field of produtos and the Descricao found there is shown. Opening lines also
        // opens produtos for this reason.
        lines.addLookupField(QStringLiteral("Descricao"), TFieldType::String, 50, QStringLiteral("Produto"),
                             produtos, QStringLiteral("Produto"), QStringLiteral("Descricao"));
        lines.addField(QStringLiteral("Chave"), TFieldType::String, 5);
    }

    // Replaces the handlers of fourteen events with ones that append "name.event" to trace.
    // Calling it after open leaves the opening events out of the list, which is how most event
    // tests get a short trace.
    void traceEvents(TDataSet& ds) {
        const QString n = ds.name() + QLatin1Char('.');
        // The dataset name and the event text are captured by value because the handlers outlive
        // this call. They also hold this, so the Workbench must stay where it is while its
        // datasets can still fire events.
        auto ev = [this, n](const char* what) { return [this, n, what](TDataSet&) { trace << n + what; }; };
        ds.beforeOpen = ev("beforeOpen");
        ds.afterOpen = ev("afterOpen");
        ds.beforeInsert = ev("beforeInsert");
        ds.afterInsert = ev("afterInsert");
        ds.beforeEdit = ev("beforeEdit");
        ds.afterEdit = ev("afterEdit");
        ds.beforePost = ev("beforePost");
        ds.afterPost = ev("afterPost");
        ds.beforeCancel = ev("beforeCancel");
        ds.afterCancel = ev("afterCancel");
        ds.beforeDelete = ev("beforeDelete");
        ds.afterDelete = ev("afterDelete");
        ds.beforeScroll = ev("beforeScroll");
        ds.afterScroll = ev("afterScroll");
    }
};

// Gives the tests four products (three active), three headers and four lines. Header 00001 has
// lines of both ENSA kinds, 00002 has one line with the inactive product, and 00005 has none. Many
// expected counts depend on these numbers, so a new row here changes them.
void fillFixture(TestDatabase& db) {
    db.exec(QStringLiteral("INSERT INTO Cad_Produtos (Produto, Descricao, Tabela, Custo, Inativo) "
                           "VALUES ('000010', 'Linha azul', 'T', 10.0, 'F')"));
    db.exec(QStringLiteral("INSERT INTO Cad_Produtos (Produto, Descricao, Tabela, Custo, Inativo) "
                           "VALUES ('000020', 'Agulha', 'F', 4.0, 'F')"));
    db.exec(QStringLiteral("INSERT INTO Cad_Produtos (Produto, Descricao, Tabela, Custo, Inativo) "
                           "VALUES ('000030', 'Botao velho', 'T', 1.0, 'T')"));
    // The lower-case code tests exact letter case. In the orders expected here it also sorts after
    // the digits and the capital P, which makes it the last row by Produto.
    db.exec(QStringLiteral("INSERT INTO Cad_Produtos (Produto, Descricao, Tabela, Custo, Inativo) "
                           "VALUES ('ab1', 'Minusculo', 'T', 1.0, 'F')"));
    // The gap between 00002 and 00005 leaves room for inserting 00003 and for a key search that
    // falls between two rows. One arg call fills both %1 places, so header 00001 gets the project
    // 'Projeto 00001'.
    for (const char* code : {"00001", "00002", "00005"})
        db.exec(
            QStringLiteral("INSERT INTO Transformacao2 (Transformacao, Projeto) VALUES ('%1', 'Projeto %1')")
                .arg(QLatin1String(code)));
    db.exec(QStringLiteral("INSERT INTO FormulacaoConfig2 (Chave, Produto, Quantidade, ENSA) "
                           "VALUES ('00001', '000010', -2, '2')"));
    db.exec(QStringLiteral("INSERT INTO FormulacaoConfig2 (Chave, Produto, Quantidade, ENSA) "
                           "VALUES ('00001', '000020', -0.5, '2')"));
    // Belongs to the same header but has ENSA '1', so it proves that the filter and the master
    // link are applied together.
    db.exec(QStringLiteral("INSERT INTO FormulacaoConfig2 (Chave, Produto, Quantidade, ENSA) "
                           "VALUES ('00001', '000010', 1, '1')"));
    db.exec(QStringLiteral("INSERT INTO FormulacaoConfig2 (Chave, Produto, Quantidade, ENSA) "
                           "VALUES ('00002', '000030', -1, '2')"));
}

// `count` further active products "P0000".."P...", described "Item 0000".. (sorting between
// "Agulha" and "Linha azul"), costing their number.
void addCatalogue(TestDatabase& db, int count) {
    // One transaction and one prepared statement serve all the rows, instead of a commit per
    // insert. The helper must return void because QVERIFY leaves the function without a value when
    // it fails.
    QSqlDatabase raw = db.raw();
    QVERIFY(raw.transaction());
    QSqlQuery q(raw);
    QVERIFY(q.prepare(QStringLiteral(
        "INSERT INTO Cad_Produtos (Produto, Descricao, Tabela, Custo, Inativo) VALUES (?, ?, 'T', ?, 'F')")));
    for (int i = 0; i < count; ++i) {
        // Zero padding makes text order equal to number order: P0002 comes before P0010. Four
        // digits are enough up to a count of 10000; a code P10000 would sort between P1000 and
        // P1001. The three values must be bound in the order of the placeholders.
        q.addBindValue(QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("Item %1").arg(i, 4, 10, QLatin1Char('0')));
        q.addBindValue(double(i));
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
    QVERIFY(raw.commit());
}

// Selects without a filter, so the inactive product is included: with a catalogue of 1000 the
// result has 1004 rows, against 1003 in the filtered produtos table. By code, rows 0 to 2 are the
// digit codes, row 3 is P0000 and the last is ab1.
void openByCode(TQuery& q) {
    q.setSql({QStringLiteral("SELECT Produto, Descricao FROM Cad_Produtos ORDER BY Produto")});
    q.open();
}

QString text(TDataSet& ds, const char* field) {
    return ds.fieldByName(QLatin1String(field)).asString();
}

} // namespace

// Qt Test calls init and cleanup around each test function and each of its data rows, so a test
// starts from the plain fixture. The datasets are locals of the test functions and are destroyed
// before cleanup lets go of the database they read.
class TestDataset : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;

    // Reads the global data row that is current at the moment, so it has a meaning only while Qt
    // Test is running the functions for that row.
    static DbKind kind() { return testsupport::globalKind(); }

private slots:
    // Global test data: Qt Test runs the whole set of test functions once for each row added here,
    // which is how one source covers the different databases.
    void initTestCase_data() { testsupport::addKindRows(); }

    void init() {
        m_db = std::make_unique<TestDatabase>(kind());
        fillFixture(*m_db);
    }
    void cleanup() { m_db.reset(); }

    void openPlacesOnFirstRowInIndexOrder() {
        Workbench w;
        w.traceEvents(w.headers);
        w.headers.open();
        // Opening places the cursor on the first row and reports that with afterScroll. There is
        // no beforeScroll, since no row was current before.
        QCOMPARE(w.trace, (QStringList{"TTransformacao.beforeOpen", "TTransformacao.afterOpen",
                                       "TTransformacao.afterScroll"}));
        QCOMPARE(w.headers.state(), TDataSetState::Browse);
        QCOMPARE(w.headers.recordCount(), 3);
        QCOMPARE(w.headers.fieldByName("Transformacao").asString(), QStringLiteral("00001"));
        QVERIFY(w.headers.bof());
        w.headers.last();
        QVERIFY(w.headers.eof());
        QCOMPARE(w.headers.fieldByName("Transformacao").asString(), QStringLiteral("00005"));
        // The cursor is already on the last row. A further next keeps eof set and leaves 00005
        // current, so the fields stay readable after the end is reached.
        w.headers.next();
        QVERIFY(w.headers.eof());
        // The lower-case spelling is deliberate: field names are found regardless of letter case.
        QCOMPARE(w.headers.fieldByName("transformacao").asString(), QStringLiteral("00005"));
    }

    void eventOrderOfInsertPostEditCancelDelete() {
        Workbench w;
        w.headers.open();
        // The trace starts after the open, so the list below begins with the insert.
        w.traceEvents(w.headers);
        w.headers.insert();
        QCOMPARE(w.headers.state(), TDataSetState::Insert);
        w.headers.fieldByName("Transformacao").setAsString("00003");
        w.headers.post();
        // An insert leaves the current row, so the scroll events are interleaved with the insert
        // events: both "before" events come first, then both "after" events. The post adds no
        // scroll event, although the row takes its place in the index order.
        QCOMPARE(w.trace, (QStringList{"TTransformacao.beforeInsert", "TTransformacao.beforeScroll",
                                       "TTransformacao.afterInsert", "TTransformacao.afterScroll",
                                       "TTransformacao.beforePost", "TTransformacao.afterPost"}));
        // The posted row keeps its place in the order.
        QCOMPARE(w.headers.recNo(), 2);
        // The row number counts from 0: after 00001 and 00002, the new 00003 is row 2, ahead of
        // 00005.
        QCOMPARE(w.headers.fieldByName("Transformacao").asString(), QStringLiteral("00003"));
        w.trace.clear();
        w.headers.edit();
        w.headers.fieldByName("Projeto").setAsString("mudado");
        w.headers.cancel();
        // The inserted row was posted without a Projeto, so cancelling brings back an empty value
        // and discards the typed text.
        QCOMPARE(w.headers.fieldByName("Projeto").asString(), QString());
        w.headers.deleteRecord();
        // The cancel restores the row without a scroll, while the delete makes another row current
        // and so has scroll events interleaved as in the insert.
        QCOMPARE(w.trace, (QStringList{"TTransformacao.beforeEdit", "TTransformacao.afterEdit",
                                       "TTransformacao.beforeCancel", "TTransformacao.afterCancel",
                                       "TTransformacao.beforeDelete", "TTransformacao.beforeScroll",
                                       "TTransformacao.afterDelete", "TTransformacao.afterScroll"}));
        QCOMPARE(countRows(*m_db, "SELECT COUNT(*) FROM Transformacao2"), 3);
    }

    void silentAbortLeavesRowAsTyped() {
        Workbench w;
        w.headers.open();
        // EAbort is the way for a handler to refuse an action. It passes out through post to the
        // caller, and nothing is sent to the database.
        w.headers.beforePost = [](TDataSet&) { throw EAbort(); };
        w.headers.insert();
        w.headers.fieldByName("Transformacao").setAsString("00009");
        QVERIFY_THROWS_EXCEPTION(EAbort, w.headers.post());
        // A refused post must lose nothing: the dataset stays in the insert state with the typed
        // key, so the user can correct the row or cancel it.
        QCOMPARE(w.headers.state(), TDataSetState::Insert);
        QCOMPARE(w.headers.fieldByName("Transformacao").asString(), QStringLiteral("00009"));
        QCOMPARE(countRows(*m_db, "SELECT COUNT(*) FROM Transformacao2 WHERE Transformacao = '00009'"), 0);
        // A move tries to post again and is refused the same way: the cursor stays.
        QVERIFY_THROWS_EXCEPTION(EAbort, w.headers.first());
        QCOMPARE(w.headers.state(), TDataSetState::Insert);
        // Cancel is the way out while the handler keeps refusing. It drops the unsaved row, which
        // leaves the three headers of the fixture.
        w.headers.cancel();
        QCOMPARE(w.headers.recordCount(), 3);
    }

    void duplicateKeyIsRefusedByTheDatabase() {
        Workbench w;
        w.headers.open();
        w.headers.insert();
        w.headers.fieldByName("Transformacao").setAsString("00002");
        // A try block is used because the exception's contents are examined. QFAIL does not throw;
        // it records the failure and returns, so the catch below cannot hide it.
        try {
            w.headers.post();
            QFAIL("a duplicate key was stored");
        } catch (const EDatabaseError& e) {
            QVERIFY(e.isKeyViolation());
            QVERIFY(!e.message().isEmpty());
        }
        // The same unsaved row is used again for the second attempt below, which works only
        // because the refused post left the insert state in place.
        QCOMPARE(w.headers.state(), TDataSetState::Insert);
        // A missing key is refused before the database sees it (and is no duplicate).
        w.headers.fieldByName("Transformacao").clear();
        try {
            w.headers.post();
            QFAIL("a row without its key was stored");
        } catch (const EDatabaseError& e) {
            QVERIFY2(!e.isKeyViolation(), qPrintable(e.message()));
            // The exact text shows that the message comes from the dataset's own check and is the
            // same for each kind of database, not a driver's wording.
            QCOMPARE(e.message(), QStringLiteral("Field 'Transformacao' must have a value"));
        }
        QCOMPARE(countRows(*m_db, "SELECT COUNT(*) FROM Transformacao2"), 3);
    }

    void keyViolationIsOnlyADuplicate() {
        // The table has two constraints that can fail independently, so an error can be caused by
        // the key alone or by the CHECK alone.
        m_db->exec(QStringLiteral(
            "CREATE TABLE TChecada (K INTEGER NOT NULL PRIMARY KEY, A INTEGER CHECK (A > 0))"));
        m_db->exec(QStringLiteral("INSERT INTO TChecada (K, A) VALUES (1, 1)"));
        const SqlDialect dialect(m_db->dbms());
        // Returns an invalid QSqlError when the statement succeeds. The isValid checks below
        // therefore prove that the database really refused the row before the kind of error is
        // judged.
        const auto failure = [&](const char* sql) {
            QSqlQuery q(m_db->raw());
            return q.exec(QString::fromLatin1(sql)) ? QSqlError() : q.lastError();
        };
        // Key 1 exists already and A = 2 satisfies the CHECK, so the key is the only possible
        // cause.
        const QSqlError duplicate = failure("INSERT INTO TChecada (K, A) VALUES (1, 2)");
        QVERIFY(duplicate.isValid());
        QVERIFY2(dialect.isKeyViolation(duplicate), qPrintable(duplicate.text()));
        // Key 2 is free and A = -1 breaks the CHECK. Taking this for a duplicate would give the
        // user the wrong reason for the refusal.
        const QSqlError check = failure("INSERT INTO TChecada (K, A) VALUES (2, -1)");
        QVERIFY(check.isValid());
        QVERIFY2(!dialect.isKeyViolation(check), qPrintable(check.text()));
        m_db->exec(QStringLiteral("DROP TABLE TChecada"));
    }

    void detailHoldsItsMastersRowsAndFollowsIt() {
        Workbench w;
        w.headers.open();
        w.lines.open();
        QVERIFY(w.produtos.active()); // opened as the lookup source
        // Header 00001 has three stored lines; the ENSA filter leaves two. The two moves that
        // follow give one line for 00002 and none for 00005, without the detail being reopened.
        QCOMPARE(w.lines.recordCount(), 2);
        w.headers.next();
        QCOMPARE(w.lines.recordCount(), 1);
        QCOMPARE(w.lines.fieldByName("Produto").asString(), QStringLiteral("000030"));
        w.headers.next();
        QCOMPARE(w.lines.recordCount(), 0);
        // A new line gets the master's key before any handler runs.
        QString keyInNewRecord;
        // Chave is read inside the handler, which shows that the master's key is already there
        // when onNewRecord runs and that a handler may rely on it.
        w.lines.onNewRecord = [&](TDataSet& ds) { keyInNewRecord = ds.fieldByName("Chave").asString(); };
        w.lines.append();
        QCOMPARE(keyInNewRecord, QStringLiteral("00005"));
        // Filling in the master's key does not count as a change. If it did, the move below would
        // post an empty line instead of dropping it.
        QVERIFY(!w.lines.modified());
        // An untouched new line is dropped by a move of the master.
        w.headers.first();
        QCOMPARE(w.lines.state(), TDataSetState::Browse);
        QCOMPARE(countRows(*m_db, "SELECT COUNT(*) FROM FormulacaoConfig2 WHERE Chave = '00005'"), 0);
        // A changed line is posted first, with its checks.
        w.lines.append();
        w.lines.fieldByName("Produto").setAsString("000020");
        w.lines.fieldByName("ENSA").setAsString("2");
        w.headers.next();
        // The line was added under 00001, the header that was current before the move: three
        // fixture lines and this one make four. The count ignores ENSA, so the hidden line is
        // included.
        QCOMPARE(countRows(*m_db, "SELECT COUNT(*) FROM FormulacaoConfig2 WHERE Chave = '00001'"), 4);
        QCOMPARE(w.lines.fieldByName("Chave").asString(), QStringLiteral("00002"));
        // A refused post keeps the master where it is.
        w.lines.beforePost = [](TDataSet&) { throw EAbort(); };
        w.lines.edit();
        w.lines.fieldByName("Quantidade").setAsFloat(-3);
        // The detail's exception comes out of the master's next. The detail is posted before the
        // master leaves its row, so a refusal can still stop the move; the other order would leave
        // the line under the wrong header.
        QVERIFY_THROWS_EXCEPTION(EAbort, w.headers.next());
        QCOMPARE(w.headers.fieldByName("Transformacao").asString(), QStringLiteral("00002"));
        QCOMPARE(w.lines.state(), TDataSetState::Edit);
    }

    void editedRowKeepsItsPlaceAmongEqualKeys() {
        Workbench w;
        w.headers.open();
        w.lines.open();
        // Both visible lines have Chave 00001, so the index field alone does not decide which
        // comes first.
        QCOMPARE(w.lines.fieldByName("Produto").asString(), QStringLiteral("000010"));
        w.lines.edit();
        w.lines.fieldByName("Quantidade").setAsFloat(-9);
        w.lines.post();
        // A changed Quantidade must not reshuffle rows with equal keys. If the row were put behind
        // its equal, the user would see it jump and next would not reach 000020.
        QCOMPARE(w.lines.recNo(), 0);
        w.lines.next();
        QCOMPARE(w.lines.fieldByName("Produto").asString(), QStringLiteral("000020"));
    }

    void lookupIsExactAmongTheViewsRowsAndDoesNotMove() {
        Workbench w;
        w.headers.open();
        w.lines.open();
        // Opening lines has opened produtos as well, and its cursor stands on the first row by
        // description. The value is kept to prove later that the lookups did not move it.
        const QString first = w.produtos.fieldByName("Produto").asString();
        QCOMPARE(first, QStringLiteral("000020")); // "Agulha": smallest description of the active ones
        QCOMPARE(w.lines.fieldByName("Descricao").asString(), QStringLiteral("Linha azul"));
        w.lines.edit();
        struct Case {
            const char* code;
            const char* description;
        };
        // The inactive 000030 exists in the table but not in the filtered view, so it has no
        // description. AB1 and ab1 differ only in letter case, and only the stored spelling is
        // found.
        for (const Case c : {Case{"000020", "Agulha"}, Case{"000030", ""} /* inactive */, Case{"AB1", ""},
                             Case{"ab1", "Minusculo"}, Case{"", ""}, Case{"999", ""}}) {
            // The row is not posted between the cases: the lookup follows the value as it is typed
            // in the edit buffer.
            w.lines.fieldByName("Produto").setAsString(QLatin1String(c.code));
            QCOMPARE(w.lines.fieldByName("Descricao").asString(), QLatin1String(c.description));
            // A code that is not found gives a null description, not merely an empty text, and the
            // description of the previous case must not remain.
            QCOMPARE(w.lines.fieldByName("Descricao").isNull(), QLatin1String(c.description).isEmpty());
        }
        QCOMPARE(w.produtos.fieldByName("Produto").asString(), first);
        w.lines.cancel();
    }

    void displayRowReadsWithoutMovingOrEvents() {
        Workbench w;
        w.headers.open();
        w.traceEvents(w.headers);
        {
            // While this object lives, the fields read from row 2, counted from 0, although the
            // cursor stays on row 0. The inner block ends its life, after which the fields show
            // the current row again.
            TDataSet::DisplayRow row(w.headers, 2);
            QCOMPARE(w.headers.fieldByName("Transformacao").asString(), QStringLiteral("00005"));
        }
        QCOMPARE(w.headers.recNo(), 0);
        QCOMPARE(w.headers.fieldByName("Transformacao").asString(), QStringLiteral("00001"));
        // A grid can paint other rows in this way without running the scroll handlers, which might
        // do real work such as moving details.
        QVERIFY(w.trace.isEmpty());
    }

    void keySearchGoesToNearestKey_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        // The search stops at the first row whose key is not smaller than the one given, or at the
        // last row if there is none. An empty key is smaller than all the others and gives the
        // first row.
        QTest::newRow("empty") << ""
                               << "00001";
        QTest::newRow("exact") << "00002"
                               << "00002";
        QTest::newRow("between") << "00003"
                                 << "00005";
        QTest::newRow("prefix") << "0000"
                                << "00001";
        // No key is as great as "9", so the cursor goes to the last row instead of staying where
        // it was.
        QTest::newRow("greater than all") << "9"
                                          << "00005";
        // The key is cut to five characters and becomes 00002, an exact match. Compared uncut,
        // 000021 would be greater than 00002 and the search would land on 00005.
        QTest::newRow("cut to the field size") << "000021"
                                               << "00002";
    }
    void keySearchGoesToNearestKey() {
        QFETCH(QString, key);
        QFETCH(QString, expected);
        Workbench w;
        w.headers.open();
        w.headers.findNearest({key});
        QCOMPARE(w.headers.fieldByName("Transformacao").asString(), expected);
    }

    void locateOptions_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("caseInsensitive");
        QTest::addColumn<bool>("partial");
        // An empty text here means that nothing is expected to be found; the test derives the
        // expected result of locate from it.
        QTest::addColumn<QString>("found");
        QTest::newRow("exact") << "Agulha" << false << false << "000020";
        QTest::newRow("case differs") << "agulha" << false << false << "";
        QTest::newRow("case-insensitive") << "agulha" << true << false << "000020";
        QTest::newRow("partial") << "Lin" << false << true << "000010";
        QTest::newRow("partial case-insensitive") << "lin" << true << true << "000010";
        QTest::newRow("prefix without partial") << "Lin" << false << false << "";
    }
    void locateOptions() {
        QFETCH(QString, text);
        QFETCH(bool, caseInsensitive);
        QFETCH(bool, partial);
        QFETCH(QString, found);
        Workbench w;
        w.produtos.open();
        // Starting from the last row shows two things: the search also finds rows before the
        // cursor, and a failed search leaves the cursor on that row rather than on the first.
        w.produtos.last();
        const QString before = w.produtos.fieldByName("Produto").asString();
        const bool ok = w.produtos.locate("Descricao", {text}, {caseInsensitive, partial});
        QCOMPARE(ok, !found.isEmpty());
        QCOMPARE(w.produtos.fieldByName("Produto").asString(), ok ? found : before);
    }

    void textIsCutToItsSize() {
        Workbench w;
        w.headers.open();
        w.headers.edit();
        w.headers.fieldByName("Transformacao").setAsString("1234567");
        // The text is cut on assignment, so the user sees the shortened value before any post.
        QCOMPARE(w.headers.fieldByName("Transformacao").asString(), QStringLiteral("12345"));
        w.headers.cancel();
    }

    // Text is cut at whole characters, whichever way it is written, and the database stores
    // and returns it as it was cut: a character outside the Basic Multilingual Plane (a
    // surrogate pair in UTF-16) is kept or dropped whole.
    void textIsCutAtWholeCharacters_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("asString");
        // One character, but two UTF-16 units, so the length of a QString is not its number of
        // characters.
        const QString emoji = QStringLiteral("\U0001F600");
        const QString letters49 = QString(49, u'a');
        for (const bool asString : {true, false}) {
            const char* how = asString ? "as text" : "as value";
            // 50 characters in 51 UTF-16 units: it fits the field of 50 and must stay whole. A
            // limit counted in units would split the pair.
            QTest::addRow("49 letters and an emoji, %s", how)
                << letters49 + emoji << letters49 + emoji << asString;
            // Here the emoji is the 51st character and is dropped completely, leaving no half of
            // the pair behind.
            QTest::addRow("50 letters and an emoji, %s", how)
                << letters49 + "b" + emoji << letters49 + "b" << asString;
            // 102 units are cut to 100, which are 50 whole characters.
            QTest::addRow("51 emoji, %s", how) << emoji.repeated(51) << emoji.repeated(50) << asString;
        }
    }
    void textIsCutAtWholeCharacters() {
        QFETCH(QString, text);
        QFETCH(QString, stored);
        QFETCH(bool, asString);
        {
            Workbench w;
            w.headers.open();
            w.headers.append();
            w.headers.fieldByName("Transformacao").setAsString("00009");
            TField& projeto = w.headers.fieldByName("Projeto");
            // The two ways of assigning must cut alike, so the data rows run each text through
            // both.
            asString ? projeto.setAsString(text) : projeto.setValue(text);
            QCOMPARE(projeto.asString(), stored);
            w.headers.post();
        }
        // A raw query reads the stored text first, so a fault in writing can be told from one in
        // reading. The Workbench that wrote the row is already gone, and the one below reads it
        // anew through a dataset.
        QSqlQuery q(m_db->raw());
        QVERIFY(q.exec(QStringLiteral("SELECT Projeto FROM Transformacao2 WHERE Transformacao = '00009'")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), stored);
        Workbench again;
        again.headers.open();
        // 00009 is the greatest key, so the new header is the last row.
        again.headers.last();
        QCOMPARE(again.headers.fieldByName("Transformacao").asString(), QStringLiteral("00009"));
        QCOMPARE(again.headers.fieldByName("Projeto").asString(), stored);
    }

    void postedRowIsReadBack() {
        Workbench w;
        w.produtos.open();
        w.produtos.insert();
        w.produtos.fieldByName("Produto").setAsString("000040");
        w.produtos.fieldByName("Descricao").setAsString("Novo");
        w.produtos.post();
        // Tabela was not assigned. Its value can be seen without a refresh because the post reads
        // the stored row back into the dataset.
        QCOMPARE(w.produtos.fieldByName("Tabela").asString(), QStringLiteral("T")); // database default
        QCOMPARE(w.produtos.fieldByName("Produto").asString(), QStringLiteral("000040"));
        // Inativo and Servico are not declared as fields, so the insert leaves them to the
        // database. The default 'F' of Inativo also lets the new product pass the view's filter.
        QCOMPARE(countRows(*m_db,
                           "SELECT COUNT(*) FROM Cad_Produtos WHERE Produto = '000040' AND Inativo = 'F' "
                           "AND Servico = 'F'"),
                 1);
        w.headers.open();
        w.lines.open();
        w.lines.append();
        w.lines.fieldByName("Produto").setAsString("000010");
        w.lines.fieldByName("ENSA").setAsString("2");
        w.lines.post();
        // The number exists only in the database until the post. Reading it here shows that the
        // right new row was found again, even though its key was not known beforehand.
        const int id = w.lines.fieldByName("Chave2").asInteger();
        QVERIFY(id > 0);
        // Looking the row up by the generated number also confirms that Chave came from the
        // current header, as the test did not assign it.
        QCOMPARE(
            countRows(*m_db, QStringLiteral("SELECT COUNT(*) FROM FormulacaoConfig2 WHERE Chave2 = %1 AND "
                                            "Chave = '00001'")
                                 .arg(id)),
            1);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, w.lines.fieldByName("Chave2").setAsInteger(5));
    }

    void openingChecksTheDeclaredFields() {
        m_db->exec(QStringLiteral("CREATE TABLE SemPromocao (Produto VARCHAR(15) NOT NULL PRIMARY KEY, "
                                  "Quantidade VARCHAR(10))"));
        TTable missing(QStringLiteral("TFalta"));
        missing.setTableName(QStringLiteral("SemPromocao"));
        missing.addField(QStringLiteral("Produto"), TFieldType::String, 15);
        missing.addField(QStringLiteral("Promocao"), TFieldType::String, 1);
        try {
            // Promocao is declared but is not a column of the table. Opening reports this at once,
            // by name, instead of leaving it to the first use of the field, and the dataset stays
            // closed.
            missing.open();
            QFAIL("opened");
        } catch (const EDatabaseError& e) {
            QCOMPARE(e.message(), QStringLiteral("Field 'Promocao' not found"));
        }
        QVERIFY(!missing.active());
        TTable wrongType(QStringLiteral("TTipo"));
        wrongType.setTableName(QStringLiteral("SemPromocao"));
        // The column is text and the field is declared as a number, so the declaration is refused
        // although the name exists.
        wrongType.addField(QStringLiteral("Quantidade"), TFieldType::Float);
        try {
            wrongType.open();
            QFAIL("opened");
        } catch (const EDatabaseError& e) {
            QVERIFY2(e.message().startsWith("Type mismatch for field 'Quantidade'"), qPrintable(e.message()));
        }
        TTable noTable(QStringLiteral("TNada"));
        noTable.setTableName(QStringLiteral("NaoExiste"));
        noTable.addField(QStringLiteral("A"), TFieldType::String, 1);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, noTable.open());
        // A detail of an empty master reads no rows, yet its table must exist.
        TTable emptyMaster(QStringLiteral("TVazio"));
        emptyMaster.setTableName(QStringLiteral("SemPromocao"));
        emptyMaster.addField(QStringLiteral("Produto"), TFieldType::String, 15);
        // The table has no rows, so this master is open without a current record and there is no
        // key to select details by.
        emptyMaster.open();
        TDataSource masterSource(&emptyMaster);
        noTable.setMasterSource(&masterSource, QStringLiteral("Produto"));
        try {
            noTable.open();
            QFAIL("opened");
        } catch (const EDatabaseError& e) {
            QCOMPARE(e.message(), QStringLiteral("Table 'NaoExiste' not found"));
        }
        // The master is closed before its table is dropped, so that no open dataset still uses the
        // table.
        emptyMaster.close();
        m_db->exec(QStringLiteral("DROP TABLE SemPromocao"));
    }

    void queryFilterAndSqlText() {
        TQuery q(QStringLiteral("QProdutos"));
        q.setSql({QStringLiteral("SELECT Produto, Descricao, Tabela FROM Cad_Produtos"),
                  QStringLiteral("ORDER BY Produto")});
        q.setFilter(QStringLiteral("Tabela = 'T'"));
        q.setFiltered(true);
        q.open();
        // The rows with Tabela 'T' are 000010, 000030 and ab1. The inactive product counts, as
        // this query does not test Inativo.
        QCOMPARE(q.recordCount(), 3);
        // A filter change shows the new rows from the first one on.
        q.last();
        q.setFiltered(false);
        QCOMPARE(q.recNo(), 0);
        QVERIFY(q.bof());
        QCOMPARE(q.recordCount(), 4);
        // Changing the SQL closes the query, because its rows no longer belong to the text. The
        // caller has to open it again.
        q.setSqlLine(1, QStringLiteral("ORDER BY Descricao"));
        QVERIFY(!q.active());
        q.open();
        QCOMPARE(q.fieldByName("Descricao").asString(), QStringLiteral("Agulha"));
        // The query is read-only: edit throws before any value can be changed.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.edit());
        // A run-time query without declared fields gets one per column.
        TQuery max(QStringLiteral("QMax"));
        max.setSql({QStringLiteral("SELECT MAX(Produto) Produto FROM Cad_Produtos")});
        max.open();
        // The lower-case code is the greatest because small letters sort after digits in the order
        // expected of all the databases.
        QCOMPARE(max.fieldByName("Produto").asString(), QStringLiteral("ab1"));
        max.close();
        // The fields created by the open disappear with the close, so a reference to one of them
        // must not be kept beyond it. Declared fields do not depend on the result's columns in
        // this way.
        QCOMPARE(max.fieldCount(), 0);
    }

    void calculatedFieldsAreFilledPerRow() {
        TQuery q(QStringLiteral("QCalc"));
        q.setSql({QStringLiteral("SELECT Produto, Custo FROM Cad_Produtos ORDER BY Produto")});
        q.addField(QStringLiteral("Produto"), TFieldType::String, 15);
        q.addField(QStringLiteral("Custo"), TFieldType::Currency);
        // The reference stays valid across rows; what it returns follows the row that is current
        // or being displayed.
        TField& dobro = q.addCalcField(QStringLiteral("Dobro"), TFieldType::Float);
        // The handler may assign the calculated field although the dataset is not being edited: it
        // runs in a state of its own, CalcFields, with the other fields of the same row readable.
        q.onCalcFields = [](TDataSet& ds) {
            QCOMPARE(ds.state(), TDataSetState::CalcFields);
            ds.fieldByName("Dobro").setAsFloat(2 * ds.fieldByName("Custo").asFloat());
        };
        q.open();
        QCOMPARE(dobro.asFloat(), 20.0);
        // Row 1 is product 000020 with a cost of 4, so the calculation runs for the displayed row
        // and gives 8. The state is Browse again afterwards, even while the row object still
        // lives.
        TDataSet::DisplayRow row(q, 1);
        QCOMPARE(dobro.asFloat(), 8.0);
        QCOMPARE(q.state(), TDataSetState::Browse);
    }

    // Rows read on demand, over a catalogue larger than one read of rows.
    void movesReadAsFarAsTheyGoAndBackOverWhatWasRead() {
        addCatalogue(*m_db, 1000);
        Workbench w;
        w.produtos.open();
        // The open must not read the entire result; this is what keeps a large catalogue quick to
        // show.
        QVERIFY(w.produtos.fetchedCount() < 1000);
        // By description, "Agulha" is row 0 and "Item 0000" row 1, so row 600 is "Item 0599".
        // moveBy returns the distance really moved, with its sign.
        QCOMPARE(w.produtos.moveBy(600), 600);
        QCOMPARE(text(w.produtos, "Descricao"), QStringLiteral("Item 0599"));
        w.produtos.next();
        QCOMPARE(text(w.produtos, "Produto"), QStringLiteral("P0600"));
        QVERIFY(w.produtos.fetchedCount() < 1003);
        // From row 601 back to row 0, over rows that were read earlier and must still be available
        // in the same order.
        QCOMPARE(w.produtos.moveBy(-601), -601);
        QCOMPARE(text(w.produtos, "Descricao"), QStringLiteral("Agulha"));
        // A move before the first row sets bof and leaves the cursor on row 0.
        w.produtos.prior();
        QVERIFY(w.produtos.bof());
        QCOMPARE(w.produtos.recNo(), 0);
    }

    void lastOnALargeResultAndBackToTheFirst() {
        addCatalogue(*m_db, 1000);
        Workbench w;
        w.produtos.open();
        w.produtos.last();
        QVERIFY(w.produtos.eof());
        QCOMPARE(text(w.produtos, "Descricao"), QStringLiteral("Minusculo"));
        int rows = 1;
        // prior sets bof only when it cannot move any further, so the loop counts each row once.
        // The count starts at 1 for the last row, where the walk begins.
        for (w.produtos.prior(); !w.produtos.bof(); w.produtos.prior())
            ++rows;
        QCOMPARE(rows, 1003); // 1000 items, "Agulha", "Linha azul" and "Minusculo"
        QCOMPARE(text(w.produtos, "Descricao"), QStringLiteral("Agulha"));
        QCOMPARE(w.produtos.recordCount(), 1003);
        // A query result is read to its end the same way.
        TQuery q(QStringLiteral("QTodos"));
        openByCode(q);
        QVERIFY(q.fetchedCount() < 1004);
        q.last();
        QCOMPARE(text(q, "Produto"), QStringLiteral("ab1"));
        // ab1 is row 1003; 1000 rows back is row 3, the first after the three digit codes.
        q.moveBy(-1000);
        QCOMPARE(text(q, "Produto"), QStringLiteral("P0000"));
        QCOMPARE(q.recordCount(), 1004);
    }

    void locateAndKeySearchReadFurther() {
        addCatalogue(*m_db, 1000);
        Workbench w;
        w.produtos.open();
        // The search field is not the one the table is ordered by. The row is still found, and the
        // count below shows that this did not need the whole table to be read.
        QVERIFY(w.produtos.locate("Produto", {"P0900"}));
        QCOMPARE(text(w.produtos, "Descricao"), QStringLiteral("Item 0900"));
        QVERIFY(w.produtos.fetchedCount() < 1003);
        // The neighbours are checked after the jump because rows reached by a search must join
        // those around them without a gap or a repetition.
        w.produtos.next();
        QCOMPARE(text(w.produtos, "Produto"), QStringLiteral("P0901"));
        w.produtos.moveBy(-2);
        QCOMPARE(text(w.produtos, "Produto"), QStringLiteral("P0899"));
        // Missing, or only in another letter case: not found, the cursor stays.
        QVERIFY(!w.produtos.locate("Produto", {"p0500"}));
        QVERIFY(!w.produtos.locate("Produto", {"P0000X"}));
        QCOMPARE(text(w.produtos, "Produto"), QStringLiteral("P0899"));
        // With a partial match, ten descriptions begin with "Item 095"; the first of them in the
        // table's order is taken.
        QVERIFY(w.produtos.locate("Descricao", {"Item 095"}, {false, true}));
        QCOMPARE(text(w.produtos, "Produto"), QStringLiteral("P0950"));
        QVERIFY(w.produtos.locate("Descricao", {"Agulha"}));
        QCOMPARE(w.produtos.recNo(), 0);

        // The key search of a table ordered by description.
        TTable byName(QStringLiteral("TPorNome"));
        byName.setTableName(QStringLiteral("Cad_Produtos"));
        byName.setIndexFieldNames(QStringLiteral("Descricao"));
        byName.addField(QStringLiteral("Produto"), TFieldType::String, 15);
        byName.addField(QStringLiteral("Descricao"), TFieldType::String, 50);
        byName.open();
        // The text is only the start of a key. The first description not smaller than it is "Item
        // 0700", and the row before it must be "Item 0699".
        byName.findNearest({"Item 07"});
        QCOMPARE(text(byName, "Descricao"), QStringLiteral("Item 0700"));
        byName.prior();
        QCOMPARE(text(byName, "Descricao"), QStringLiteral("Item 0699"));
        // Greater than all descriptions, so the search ends on the last row; the next call then
        // finds nothing beyond it.
        byName.findNearest({"Zz"});
        QCOMPARE(text(byName, "Descricao"), QStringLiteral("Minusculo"));
        byName.next();
        QVERIFY(byName.eof());

        // A query reads on until it meets the row.
        TQuery q(QStringLiteral("QTodos"));
        openByCode(q);
        QVERIFY(q.locate("Produto", {"P0800"}));
        QCOMPARE(q.recNo(), 803); // after the three codes made of digits
        // A search without success may have read to the end of the result, but the cursor must
        // return to where it was.
        QVERIFY(!q.locate("Produto", {"P5000"}));
        QCOMPARE(q.recNo(), 803);
    }

    void refreshReadsWhatAnotherConnectionChanged() {
        addCatalogue(*m_db, 1000);
        Workbench w;
        w.produtos.open();
        w.produtos.moveBy(500);
        QCOMPARE(text(w.produtos, "Produto"), QStringLiteral("P0499"));
        // Three changes around the current row: its cost is changed, the row after it is removed,
        // and a new row is put in that place.
        m_db->exec(QStringLiteral("UPDATE Cad_Produtos SET Custo = 77 WHERE Produto = 'P0499'"));
        m_db->exec(QStringLiteral("DELETE FROM Cad_Produtos WHERE Produto = 'P0500'"));
        m_db->exec(QStringLiteral("INSERT INTO Cad_Produtos (Produto, Descricao, Custo, Inativo) "
                                  "VALUES ('P0499A', 'Item 0499a', 1, 'F')"));
        // Rows already read keep their old values until a refresh, so the cost is still the 499
        // given by addCatalogue.
        QCOMPARE(w.produtos.fieldByName("Custo").asFloat(), 499.0);
        // The refresh reads the data again and finds the current row by its identity, not by its
        // row number, so changes before it would not shift the cursor to another product.
        w.produtos.refresh();
        QCOMPARE(text(w.produtos, "Produto"), QStringLiteral("P0499"));
        QCOMPARE(w.produtos.fieldByName("Custo").asFloat(), 77.0);
        w.produtos.next();
        QCOMPARE(text(w.produtos, "Produto"), QStringLiteral("P0499A"));
        w.produtos.next();
        QCOMPARE(text(w.produtos, "Produto"), QStringLiteral("P0501"));
        // Back over P0499A and P0499 to P0498: the rows before the current one are also right
        // after the refresh.
        w.produtos.moveBy(-3);
        QCOMPARE(text(w.produtos, "Produto"), QStringLiteral("P0498"));
    }

    void editAndPostInThePartlyReadMiddle() {
        addCatalogue(*m_db, 1000);
        Workbench w;
        w.produtos.open();
        w.produtos.moveBy(300);
        QCOMPARE(text(w.produtos, "Produto"), QStringLiteral("P0299"));
        const int place = w.produtos.recNo();
        w.produtos.edit();
        w.produtos.fieldByName("Custo").setAsFloat(12.5);
        w.produtos.post();
        // Custo is not part of the index, so posting must leave the row number as it was.
        QCOMPARE(w.produtos.recNo(), place);
        QCOMPARE(text(w.produtos, "Produto"), QStringLiteral("P0299"));
        QCOMPARE(
            countRows(*m_db, "SELECT COUNT(*) FROM Cad_Produtos WHERE Produto = 'P0299' AND Custo = 12.5"),
            1);
        // One back and two forward crosses the edited row, which shows that it is there once and
        // between the right neighbours.
        w.produtos.prior();
        QCOMPARE(text(w.produtos, "Produto"), QStringLiteral("P0298"));
        w.produtos.moveBy(2);
        QCOMPARE(text(w.produtos, "Produto"), QStringLiteral("P0300"));

        // A new description that sorts after every row read: the row is shown in its place.
        w.produtos.edit();
        w.produtos.fieldByName("Descricao").setAsString("Zz ultimo");
        // "Zz ultimo" moves the row from the middle to the very end, beyond what was read. The
        // cursor goes with it: next finds the end and prior finds "Minusculo", formerly the last.
        w.produtos.post();
        QCOMPARE(text(w.produtos, "Produto"), QStringLiteral("P0300"));
        w.produtos.next();
        QVERIFY(w.produtos.eof());
        w.produtos.prior();
        QCOMPARE(text(w.produtos, "Descricao"), QStringLiteral("Minusculo"));

        // A new row in the middle of what was not read yet.
        w.produtos.first();
        w.produtos.insert();
        w.produtos.fieldByName("Produto").setAsString("N0700");
        // Sorts between "Item 0700" and "Item 0701", so both neighbours are known and are checked
        // after the post.
        w.produtos.fieldByName("Descricao").setAsString("Item 0700b");
        w.produtos.post();
        QCOMPARE(text(w.produtos, "Produto"), QStringLiteral("N0700"));
        w.produtos.prior();
        QCOMPARE(text(w.produtos, "Produto"), QStringLiteral("P0700"));
        w.produtos.moveBy(2);
        QCOMPARE(text(w.produtos, "Produto"), QStringLiteral("P0701"));
        QCOMPARE(countRows(*m_db, "SELECT COUNT(*) FROM Cad_Produtos WHERE Produto = 'N0700'"), 1);
    }

    void partlyReadResultLetsOthersWrite() {
        addCatalogue(*m_db, 1000);
        TQuery q(QStringLiteral("QTodos"));
        openByCode(q);
        // Makes sure that the result is still open and partly read; otherwise the write below
        // would prove nothing.
        QVERIFY(q.canFetchMore());
        q.moveBy(10);
        // Between two user actions the result holds no lock: another connection writes.
        QCoreApplication::processEvents();
        // This insert fails if the partly read result still holds a lock. Q0001 sorts after the P
        // codes, in the part not read yet, so it must appear later.
        m_db->exec(QStringLiteral("INSERT INTO Cad_Produtos (Produto, Descricao, Inativo) "
                                  "VALUES ('Q0001', 'Outro', 'F')"));
        q.next();
        // moveBy(10) reached row 10, which is P0007 after the three digit codes, so reading goes
        // on with P0008 as if there had been no pause.
        QCOMPARE(text(q, "Produto"), QStringLiteral("P0008"));
        q.last();
        q.prior();
        QCOMPARE(text(q, "Produto"), QStringLiteral("Q0001"));
        // The 1004 rows of the fixture and catalogue, and the one inserted during the pause.
        QCOMPARE(q.recordCount(), 1005);
    }

    // Another workstation changes rows that the result has already passed while it is let go:
    // the reading goes on after the row read last, each row once.
    void resumedResultGoesOnAfterTheLastRowRead_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("nothing before it") << "UPDATE Cad_Produtos SET Custo = 1 WHERE Produto = 'P0900'";
        // A new row earlier in the order shifts the rest by one. Continuing by row count would
        // list the last row read twice.
        QTest::newRow("row added before it") << "INSERT INTO Cad_Produtos (Produto, Descricao, Inativo) "
                                                "VALUES ('A0001', 'Novo', 'F')";
        // The opposite shift: continuing by row count would skip one row that was not read yet.
        QTest::newRow("row removed before it") << "DELETE FROM Cad_Produtos WHERE Produto = 'P0005'";
        // The product was listed as P0005 and comes again under its new code Z0005. Both entries
        // are right, since the reading follows the key values.
        QTest::newRow("row moved past it")
            << "UPDATE Cad_Produtos SET Produto = 'Z0005' WHERE Produto = 'P0005'";
    }
    void resumedResultGoesOnAfterTheLastRowRead() {
        QFETCH(QString, change);
        addCatalogue(*m_db, 1000);
        TQuery q(QStringLiteral("QTodos"));
        openByCode(q);
        QStringList listed;
        const int read = q.fetchedCount();
        // More than ten rows must be read at the start so that P0005, which is row 8, is among
        // those already passed when it is changed.
        QVERIFY(read > 10 && q.canFetchMore());
        // Makes one move fewer than the rows read and so stops on the last of them. One more next
        // would read further before the change is made.
        for (int i = 0; i < read - 1; ++i, q.next())
            listed << text(q, "Produto");
        listed << text(q, "Produto");
        QCoreApplication::processEvents(); // the result is let go
        m_db->exec(change);
        for (q.next(); !q.eof(); q.next())
            listed << text(q, "Produto");

        // What was listed before the pause stays as it was. After it come the rows that the
        // database now has beyond the last code read, so the expected list takes in the change.
        QStringList expected = listed.mid(0, read);
        QSqlQuery now(m_db->raw());
        QVERIFY(
            now.exec(QStringLiteral("SELECT Produto FROM Cad_Produtos WHERE Produto > '%1' ORDER BY Produto")
                         .arg(expected.last())));
        while (now.next())
            expected << now.value(0).toString();
        QCOMPARE(listed, expected);
    }

    void disabledControlsAreNotToldButDetailsFollow() {
        // Counts both kinds of notice together, as a control would have to repaint on either.
        struct Counter : TDataLink {
            int changes = 0;
            void dataSetChanged() override { ++changes; }
            void dataSetScrolled() override { ++changes; }
        } counter;
        Workbench w;
        TDataSource linesSource(&w.lines);
        counter.setDataSource(&linesSource);
        w.headers.open();
        w.lines.open();
        // Attaching the link and opening the tables may already have sent notices, so the count
        // starts here.
        counter.changes = 0;
        {
            // Notices for lines are held back while this object lives, although the cursor really
            // moves.
            TDataSet::ControlsDisabled suspended(w.lines);
            w.lines.next();
            w.lines.first();
            QCOMPARE(counter.changes, 0);
            TDataSet::ControlsDisabled nested(w.lines);
        }
        // The inner object is destroyed first and must not release the notices while the outer one
        // still holds them. When the outer one ends, the two moves are reported as a single
        // change.
        QCOMPARE(counter.changes, 1);
    }
};

// A QCoreApplication without a user interface is enough here, and the processEvents calls above
// need it.
QTEST_GUILESS_MAIN(TestDataset)
#include "tst_dataset.moc"
