// The finder's creation step: the customer number, the column layouts of customers and
// price titles, and what remains of them when a table is missing.

#include "FinderFixture.h"

#include "platform/forms/Column.h"
#include "platform/forms/DBControls.h"
#include "platform/forms/DBGrid.h"

using namespace plat;
using testsupport::DbKind;

namespace {

// Columns 3 and 7 to 12, each "field|title|width" or "hidden".
QStringList layoutOf(TFProdutosQuindelmar& w) {
    QStringList columns;
    // Positions in the result differ from grid indexes: entry 0 is column 3, entry 1 is column 7
    // and entry 6 is column 12.
    for (int i : {3, 7, 8, 9, 10, 11, 12}) {
        const TColumn& c = w.DBGProdutos->column(i);
        columns << (c.visible() ? QStringLiteral("%1|%2|%3").arg(c.fieldName(), c.title()).arg(c.width())
                                : QStringLiteral("hidden"));
    }
    return columns;
}

// Grid, group box, supplier box, window.
QList<int> widthsOf(TFProdutosQuindelmar& w) {
    return {w.DBGProdutos->width(), w.EGrupo->width(), w.EFornecedor->width(), w.outerWidth()};
}

// Titles 5 and 6 are 30 characters long, the full size of a title field, so any shortening of them
// would show up in the layouts.
const QString Title5 = QStringLiteral("Promoção de fim de estação 30c");
const QString Title6 = QStringLiteral("Cartão de crédito parcelado 30");

// "Atacado", "Revenda" and "Especial" exceed six characters and "Varejo" has exactly six, which
// covers both sides of the cut applied to titles 1 to 4.
QVariantList allTitles() {
    return {QStringLiteral("Atacado"),
            QStringLiteral("Varejo"),
            QStringLiteral("Revenda"),
            QStringLiteral("Especial"),
            Title5,
            Title6};
}

// Same order as widthsOf(). Each hidden price column takes its 50 pixels off all four numbers in
// the rows that expect a narrower window.
const QList<int> DesignWidths{991, 238, 238, 1013};
// Built from Title5 and Title6, so it must stay below them: globals of one source file are
// initialised in the order they are defined.
const QStringList AllTitlesLayout{
    "DescricaoGrupo|Grupo|110", "Preco01|Atacad|50",         "Preco02|Varejo|50",        "Preco03|Revend|50",
    "Preco04|Especi|50",        "Preco05|" + Title5 + "|50", "Preco06|" + Title6 + "|50"};

} // namespace

// Every test builds its own fixture, so tables dropped or altered in one do not affect the next.
class TestFinderColumns : public QObject {
    Q_OBJECT

private slots:
    void layouts_data() {
        QTest::addColumn<QVariantList>("customers"); // the rows of ECF
        QTest::addColumn<bool>("priceRow");
        QTest::addColumn<QVariantList>("titles");
        // The value NumeroCliente must hold after the window opens, not an input.
        QTest::addColumn<int>("customer");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QList<int>>("widths");
        // An invalid variant, which setCustomer() and setPrices() turn into a typed null.
        const QVariant none;

        // Without a row in ECF the customer number becomes 0, and the general layout with all six
        // titles applies.
        QTest::newRow("ECF empty, every title")
            << QVariantList() << true << allTitles() << 0 << AllTitlesLayout << DesignWidths;
        // Only the first row counts, and its null reads as 0. Were the 192 of the second row
        // taken, column 7 would show Mensagem instead of the first price.
        QTest::newRow("first NF null, then 192")
            << QVariantList{none, 192} << true << allTitles() << 0 << AllTitlesLayout << DesignWidths;
        // Customer 294 sees Fantasia in column 3 under the unchanged heading "Grupo". Titles 3 to
        // 5 are null, so their columns hide, while the sixth price column turns into Reservas
        // instead of hiding. Three hidden columns of 50 make 150: 991 becomes 841, 238 becomes 88
        // and 1013 becomes 863.
        QTest::newRow("294, titles 1 and 2")
            << QVariantList{294} << true
            << QVariantList{QStringLiteral("Atacado"), QStringLiteral("Varejo"), none, none, none, none}
            << 294 << QStringList{"Fantasia|Grupo|110",
                                  "Preco01|Atacad|50",
                                  "Preco02|Varejo|50",
                                  "hidden",
                                  "hidden",
                                  "hidden",
                                  "Reservas|Reservas|50"}
            << QList<int>{841, 88, 88, 863};
        // Customer 192 gets a fixed layout whatever the titles say: Mensagem takes column 7, the
        // next four hide and the last keeps its design heading. The window keeps its design width
        // although four columns are hidden.
        QTest::newRow("192, every title") << QVariantList{192} << true << allTitles() << 192
                                          << QStringList{"DescricaoGrupo|Grupo|110",
                                                         "Mensagem|Inf. complementares|275",
                                                         "hidden",
                                                         "hidden",
                                                         "hidden",
                                                         "hidden",
                                                         "Preco06|Preco06|50"}
                                          << DesignWidths;
        // Expected when titles 1 to 4 are all null: columns 7 and 8 show Aplicacao and
        // Localizacao, and the remaining price columns keep their design headings.
        const QStringList applicationLayout{"DescricaoGrupo|Grupo|110",   "Aplicacao|Aplicação|150",
                                            "Localizacao|Localizacao|50", "Preco03|Preco03|50",
                                            "Preco04|Preco04|50",         "Preco05|Preco05|50",
                                            "Preco06|Preco06|50"};
        // Titles 5 and 6 are filled here but do not reach the headings, so only the first four
        // decide on this layout.
        QTest::newRow("titles 1 to 4 null")
            << QVariantList{7} << true << QVariantList{none, none, none, none, Title5, Title6} << 7
            << applicationLayout << DesignWidths;
        // A missing price row has the same effect as a row whose first four titles are null.
        QTest::newRow("price table empty")
            << QVariantList{7} << false << QVariantList() << 7 << applicationLayout << DesignWidths;
        // One title among the first four is enough to leave the application layout. Four columns
        // hide, so the widths shrink by 4 * 50 = 200: 991 becomes 791 and 238 becomes 38.
        QTest::newRow("only title 4")
            << QVariantList{0} << true
            << QVariantList{none, none, none, QStringLiteral("Especialíssimo"), none, none} << 0
            << QStringList{"DescricaoGrupo|Grupo|110",
                           "hidden",
                           "hidden",
                           "hidden",
                           "Preco04|Especi|50",
                           "hidden",
                           "Reservas|Reservas|50"}
            << QList<int>{791, 38, 38, 813};
        // With no title missing, nothing hides and the design widths stay; the customer number
        // then changes column 3 alone.
        QTest::newRow("294, every title")
            << QVariantList{294} << true << allTitles() << 294
            << QStringList{"Fantasia|Grupo|110",       "Preco01|Atacad|50", "Preco02|Varejo|50",
                           "Preco03|Revend|50",        "Preco04|Especi|50", "Preco05|" + Title5 + "|50",
                           "Preco06|" + Title6 + "|50"}
            << DesignWidths;
        // A title outside the BMP counts its characters, not its code units.
        QTest::newRow("six characters, one outside the BMP")
            << QVariantList{0} << true
            << QVariantList{QStringLiteral("A\U0001F600cdefgh"),
                            QStringLiteral("Varejo"),
                            QStringLiteral("R"),
                            QStringLiteral("E"),
                            QStringLiteral("P"),
                            QStringLiteral("C")}
            << 0
            << QStringList{"DescricaoGrupo|Grupo|110",
                           QStringLiteral("Preco01|A\U0001F600cdef|50"),
                           "Preco02|Varejo|50",
                           "Preco03|R|50",
                           "Preco04|E|50",
                           "Preco05|P|50",
                           "Preco06|C|50"}
            << DesignWidths;
    }

    void layouts() {
        QFETCH(QVariantList, customers);
        QFETCH(bool, priceRow);
        QFETCH(QVariantList, titles);
        QFETCH(int, customer);
        QFETCH(QStringList, columns);
        QFETCH(QList<int>, widths);
        FinderFixture fx(DbKind::SQLite);
        for (const QVariant& nf : customers)
            fx.setCustomer(nf);
        if (priceRow)
            fx.setPrices(titles, {});
        // A value no row expects, so a result of 0 proves that creating the window assigned it.
        NumeroCliente = -1;
        TFProdutosQuindelmar& w = fx.open();
        // An error box would mean that creation had stopped early, making the layout checks below
        // misleading.
        QVERIFY(fx.dialogs.shown().empty());
        QCOMPARE(NumeroCliente, customer);
        QCOMPARE(layoutOf(w), columns);
        QCOMPARE(widthsOf(w), widths);
        // Only the widths change: the boxes keep their left edges, the others their place.
        QCOMPARE(w.EGrupo->x(), 455);
        // With the left edge fixed at 455, a narrower supplier box gives up space on its right
        // side only.
        QCOMPARE(w.EFornecedor->x(), 455);
        QCOMPARE(w.DBEdit2->geometry(), QRect(703, 17, 290, 24));
        QCOMPARE(w.DBEdit1->geometry(), QRect(703, 57, 290, 24));
        // These are the columns layoutOf() leaves out; together the two checks cover all 13.
        for (int i : {0, 1, 2, 4, 5, 6})
            QVERIFY(w.DBGProdutos->column(i).visible());
        // The layout stays through a search.
        w.SubstituirLinhasSQL({{5, QStringLiteral("  AND 1 = 1")}});
        QCOMPARE(layoutOf(w), columns);
    }

    // A second window follows a changed customer number; the first keeps its layout.
    void secondWindowFollowsTheNewCustomer() {
        FinderFixture fx(DbKind::SQLite);
        fx.setCustomer(192);
        fx.setPrices(allTitles(), {});
        TFProdutosQuindelmar& first = fx.open();
        // Closing only hides the first window: its columns are still read at the end of this test.
        first.close();
        // The row is changed in place, since a second row would be ignored in favour of the first.
        fx.db.exec(QStringLiteral("UPDATE ECF SET NF = 294"));
        TFProdutosQuindelmar& second = fx.open();
        QCOMPARE(NumeroCliente, 294);
        QVERIFY(&first != &second);
        // The global pointer follows the window created last, while the references above keep both
        // reachable.
        QCOMPARE(FProdutosQuindelmar, &second);
        QCOMPARE(layoutOf(second).first(), QStringLiteral("Fantasia|Grupo|110"));
        QCOMPARE(layoutOf(first).at(1), QStringLiteral("Mensagem|Inf. complementares|275"));
        QCOMPARE(layoutOf(first).first(), QStringLiteral("DescricaoGrupo|Grupo|110"));
    }

    // ECF missing: the error box, the customer number and the design layout kept; the show
    // step opens the datasets and the list is there.
    void customerTableMissing() {
        FinderFixture fx(DbKind::SQLite);
        fx.add({"000001", "Linha"});
        // Title 4 is set so that a layout step that ran after all would show up, as "Especi"
        // instead of "Preco04".
        fx.setPrices({QVariant(), QVariant(), QVariant(), QStringLiteral("Especial")}, {});
        fx.db.exec(QStringLiteral("DROP TABLE ECF"));
        // Set after the fixture is built, because its constructor resets the number to 0.
        NumeroCliente = 294;
        TFProdutosQuindelmar& w = fx.open();
        // Exactly one box: the show step does not fail over ECF a second time.
        QCOMPARE(fx.dialogs.shown().size(), size_t(1));
        QCOMPARE(fx.dialogs.shown().front().type, TMsgDlgType::Error);
        QVERIFY(fx.dialogs.shown().front().text.contains(QStringLiteral("ECF")));
        QCOMPARE(NumeroCliente, 294);
        QCOMPARE(layoutOf(w), QStringList({"DescricaoGrupo|Grupo|110", "Preco01|Preco01|50",
                                           "Preco02|Preco02|50", "Preco03|Preco03|50", "Preco04|Preco04|50",
                                           "Preco05|Preco05|50", "Preco06|Preco06|50"}));
        QCOMPARE(widthsOf(w), DesignWidths);
        QVERIFY(w.isVisible());
        QVERIFY(w.QProdutos.active() && w.QEstoque.active() && w.QReservas.active() &&
                w.TTabelaPrecos.active());
        QCOMPARE(fx.listed(), QStringList({"000001"}));
    }

    // TabelaPrecos without one of its eighteen fields: the error box at creation (the
    // layout not reached), again at the show step, which then leaves the list empty.
    void priceTableLacksAField() {
        FinderFixture fx(DbKind::SQLite);
        fx.add({"000001", "Linha"});
        fx.setCustomer(294);
        // The layout takes nothing from this column, yet the table declares it as a field, so
        // opening the table fails.
        fx.db.exec(QStringLiteral("ALTER TABLE TabelaPrecos DROP COLUMN Comissao4"));
        TFProdutosQuindelmar& w = fx.open();
        const QStringList texts = fx.dialogs.texts();
        // One box comes from the creation step and one from the show step.
        QCOMPARE(texts.size(), 2);
        for (const QString& text : texts)
            QVERIFY2(text.contains(QStringLiteral("Comissao4")), qPrintable(text));
        // ECF is read before the price table fails, so the number is already set.
        QCOMPARE(NumeroCliente, 294);
        // For customer 294 a finished layout would show Fantasia here.
        QCOMPARE(layoutOf(w).first(), QStringLiteral("DescricaoGrupo|Grupo|110"));
        QVERIFY(w.isVisible());
        QVERIFY(!w.QProdutos.active());
        QVERIFY(fx.listed().isEmpty());
        // A hand-back then gives nothing, and closing empties the remembered product.
        UltimoProduto = QStringLiteral("000001");
        // The double click takes the hand-back path without a current product, and the window must
        // still close.
        w.DBGProdutosDblClick();
        QVERIFY(ProdutoSelecionado.isEmpty());
        QVERIFY(UltimoProduto.isEmpty());
        QVERIFY(!w.isVisible());
    }
};

// Supplies main() and runs the private slots as tests. The generated moc file has to be included
// after it because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestFinderColumns)
#include "tst_finder_columns.moc"
