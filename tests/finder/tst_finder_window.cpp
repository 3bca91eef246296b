// One finder window in use: the remembered product across windows, the hand-back, the
// derived prices and balances, their display and the row colours as painted.

#include "FinderFixture.h"

#include "platform/forms/DBGrid.h"
#include "platform/forms/Menus.h"
#include "platform/text/NumberFormat.h"

#include <QApplication>
#include <QHeaderView>

using namespace plat;
using testsupport::DbKind;

namespace {

// In description order: 000001 ... 000005.
void fillFive(FinderFixture& fx) {
    fx.add({"000001", "Agulha", "R1"});
    fx.add({"000002", "Botao", "R2"});
    fx.add({"000003", "Linha", "R3"});
    fx.add({"000004", "Tecido", "R4"});
    fx.add({"000005", "Ziper", "R5"});
}

enum class Ink { None, Red, Green, Dark, Light };

// The text colour painted in one cell: the kind of the most frequent strongly coloured pixel.
Ink inkOf(const QImage& image, const QRect& cell) {
    int red = 0, green = 0, dark = 0, light = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 150 && c.green() < 90 && c.blue() < 90)
                ++red;
            else if (c.green() > 90 && c.red() < 60 && c.blue() < 60)
                ++green;
            else if (c.red() < 70 && c.green() < 70 && c.blue() < 70)
                ++dark;
            else if (c.red() > 235 && c.green() > 235 && c.blue() > 235)
                ++light;
        }
    const int most = std::max({red, green, dark});
    if (most < 3)
        return Ink::None;
    return most == red ? Ink::Red : most == green ? Ink::Green : Ink::Dark;
}

QRect cellRect(TDBGrid* grid, int row, int column) {
    return QRect(grid->columnViewportPosition(column), grid->rowViewportPosition(row),
                 grid->columnWidth(column), grid->rowHeight(row))
        .adjusted(1, 1, -2, -2);
}

// A visible column whose cell in `row` has a text and lies wholly in the viewport.
bool shownWithText(TDBGrid* grid, int row, int column) {
    return grid->column(column).visible() && !grid->cellText(row, column).isEmpty() &&
           grid->viewport()->rect().contains(cellRect(grid, row, column));
}

} // namespace

class TestFinderWindow : public QObject {
    Q_OBJECT

private slots:
    void init() { setFormatSettings({QLatin1Char('.'), QLatin1Char(','), QStringLiteral("R$")}); }

    // The product current when a window closed is current in the next one, after its
    // opening and after every search that lists it; whole code, letter case included.
    void rememberedProductAcrossWindows() {
        FinderFixture fx(DbKind::SQLite);
        fillFive(fx);
        TFProdutosQuindelmar& first = fx.open();
        QCOMPARE(fx.current(), QStringLiteral("000001"));
        QVERIFY(first.QProdutos.locate("Produto", {"000003"}));
        first.close(); // the close box
        QVERIFY(!first.isVisible());
        QCOMPARE(UltimoProduto, QStringLiteral("000003"));
        QVERIFY(ProdutoSelecionado.isEmpty());
        QVERIFY(!first.QProdutos.active() && !first.QEstoque.active() && !first.QReservas.active());
        QVERIFY(first.TTabelaPrecos.active());

        TFProdutosQuindelmar& second = fx.open();
        QVERIFY(&second != &first);
        QCOMPARE(fx.current(), QStringLiteral("000003"));
        QVERIFY(second.QProdutos.locate("Produto", {"000005"}));
        fx.typeIn(second.EAuxiliar, "R");
        fx.enterIn(second.EAuxiliar); // lists 000003 again: back to it, not to 000005
        QCOMPARE(fx.current(), QStringLiteral("000003"));
        fx.typeIn(second.ELocalizar, "Ziper");
        fx.enterIn(second.ELocalizar); // does not list it: the first row
        QCOMPARE(fx.current(), QStringLiteral("000005"));
        second.ELocalizar->clear();
        QCOMPARE(fx.current(), QStringLiteral("000003"));

        for (const QString& remembered : {QStringLiteral("00000"), QStringLiteral("Z00003")}) {
            UltimoProduto = remembered;
            second.SubstituirLinhasSQL({{8, QStringLiteral("  AND 1 = 1")}});
            QCOMPARE(fx.current(), QStringLiteral("000001"));
        }
        fx.db.exec("UPDATE Cad_Produtos SET Produto = 'abc' WHERE Produto = '000004'");
        UltimoProduto = QStringLiteral("ABC");
        second.SubstituirLinhasSQL({{8, QStringLiteral("  AND 1 = 1")}});
        QCOMPARE(fx.current(), QStringLiteral("000001"));
        QVERIFY(fx.dialogs.shown().empty());
    }

    // Enter in the grid and a double click anywhere in it hand the current product back and
    // close the window; Ctrl+F and Ctrl+S do nothing.
    void handBack() {
        FinderFixture fx(DbKind::SQLite);
        fillFive(fx);
        TFProdutosQuindelmar& w = fx.open();
        TDBGrid* grid = w.DBGProdutos;
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
        QTest::keyClick(grid, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(w.isVisible());
        QCOMPARE(fx.current(), QStringLiteral("000002"));
        QTest::keyClick(grid, Qt::Key_Return);
        QVERIFY(!w.isVisible());
        QCOMPARE(ProdutoSelecionado, QStringLiteral("000002"));
        QCOMPARE(UltimoProduto, QStringLiteral("000002"));

        TFProdutosQuindelmar& byMouse = fx.open();
        QCOMPARE(fx.current(), QStringLiteral("000002"));
        // As the window system delivers a double click: press, release, double click.
        const QPoint fourth = cellRect(byMouse.DBGProdutos, 3, 2).center();
        QTest::mouseClick(byMouse.DBGProdutos->viewport(), Qt::LeftButton, {}, fourth);
        QTest::mouseDClick(byMouse.DBGProdutos->viewport(), Qt::LeftButton, {}, fourth);
        QVERIFY(!byMouse.isVisible());
        QCOMPARE(ProdutoSelecionado, QStringLiteral("000004"));

        TFProdutosQuindelmar& byTitle = fx.open();
        QHeaderView* titles = byTitle.DBGProdutos->horizontalHeader();
        const QPoint title(titles->sectionPosition(2) + 5, 5);
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, title);
        QTest::mouseDClick(titles->viewport(), Qt::LeftButton, {}, title);
        QVERIFY(!byTitle.isVisible());
        QCOMPARE(ProdutoSelecionado, QStringLiteral("000004"));
        QVERIFY(fx.dialogs.shown().empty());
    }

    // A hand-back on an empty list gives nothing; closing then empties the remembered product.
    void handBackOnAnEmptyList() {
        FinderFixture fx(DbKind::SQLite);
        fillFive(fx);
        UltimoProduto = QStringLiteral("000003");
        TFProdutosQuindelmar& w = fx.open();
        fx.typeIn(w.ELocalizar, "nada");
        fx.enterIn(w.ELocalizar);
        QVERIFY(fx.listed().isEmpty());
        ProdutoSelecionado = QStringLiteral("x");
        QTest::keyClick(w.DBGProdutos, Qt::Key_Return);
        QVERIFY(!w.isVisible());
        QVERIFY(ProdutoSelecionado.isEmpty());
        QVERIFY(UltimoProduto.isEmpty());
    }

    void prices_data() {
        QTest::addColumn<QVariant>("listPrice");
        QTest::addColumn<bool>("priceRow");
        QTest::addColumn<QList<double>>("prices");
        QTest::newRow("100") << QVariant(100.0) << true << QList<double>{110, 95, 100, 102.5, 100, 200};
        QTest::newRow("empty list price") << QVariant() << true << QList<double>{0, 0, 0, 0, 0, 0};
        QTest::newRow("empty price table")
            << QVariant(100.0) << false << QList<double>{100, 100, 100, 100, 100, 100};
        // The product first, then divided by 100, then the list price added: no rounding.
        QTest::newRow("0.1") << QVariant(0.1) << true << QList<double>{10.0 * 0.1 / 100 + 0.1,
                                                                       -5.0 * 0.1 / 100 + 0.1,
                                                                       0.1,
                                                                       2.5 * 0.1 / 100 + 0.1,
                                                                       0.1,
                                                                       100.0 * 0.1 / 100 + 0.1};
    }

    void prices() {
        QFETCH(QVariant, listPrice);
        QFETCH(bool, priceRow);
        QFETCH(QList<double>, prices);
        FinderFixture fx(DbKind::SQLite);
        Product p{"000001", "Linha"};
        p.preco = listPrice;
        fx.add(p);
        if (priceRow)
            fx.setPrices({"A", "B", "C", "D", "E", "F"}, {10.0, -5.0, 0.0, 2.5, QVariant(), 100.0});
        TFProdutosQuindelmar& w = fx.open();
        for (int k = 0; k < 6; ++k)
            QCOMPARE(w.QProdutosPreco[size_t(k)]->asFloat(), prices[k]);
        // Rows calculated while the price table is closed carry the list price.
        w.TTabelaPrecos.close();
        w.QProdutos.refresh();
        for (int k = 0; k < 6; ++k)
            QCOMPARE(w.QProdutosPreco[size_t(k)]->asFloat(), listPrice.toDouble());
    }

    void balances_data() {
        QTest::addColumn<QList<double>>("stock");  // of the product's stock rows, 'F'
        QTest::addColumn<QList<double>>("orders"); // of its order rows, 'F', "Pedido"
        QTest::addColumn<QVariant>("minimo");
        QTest::addColumn<double>("balance");
        QTest::addColumn<int>("ink");
        QTest::newRow("12 - 5, minimum 7")
            << QList<double>{10, 2} << QList<double>{-3, -2} << QVariant(7.0) << 7.0 << int(Ink::Green);
        QTest::newRow("12 - 5, minimum 8")
            << QList<double>{10, 2} << QList<double>{-3, -2} << QVariant(8.0) << 7.0 << int(Ink::Green);
        QTest::newRow("12 - 5, minimum 6")
            << QList<double>{10, 2} << QList<double>{-3, -2} << QVariant(6.0) << 7.0 << int(Ink::Dark);
        QTest::newRow("no rows") << QList<double>{} << QList<double>{} << QVariant(-5.0) << 0.0
                                 << int(Ink::Red);
        QTest::newRow("reserved above stock")
            << QList<double>{4} << QList<double>{-9} << QVariant() << -5.0 << int(Ink::Red);
        QTest::newRow("empty minimum")
            << QList<double>{0.5} << QList<double>{} << QVariant() << 0.5 << int(Ink::Dark);
    }

    // The balance is stock minus reservations (only uncancelled order rows with negative
    // quantities that are no "Entrada"); the row's text colour follows it and the minimum.
    void balances() {
        QFETCH(QList<double>, stock);
        QFETCH(QList<double>, orders);
        QFETCH(QVariant, minimo);
        QFETCH(double, balance);
        QFETCH(int, ink);
        FinderFixture fx(DbKind::SQLite);
        fx.add({"000001", "Agulha"}); // current row: checked on the highlight below
        Product p{"000002", "Linha"};
        p.minimo = minimo;
        fx.add(p);
        for (double q : stock)
            fx.addStock("000002", q);
        for (double q : orders)
            fx.addOrder("000002", q);
        // Rows that count for nothing.
        fx.addStock("000002", 50, "T");
        fx.addOrder("000002", -1, "F", "Entrada");
        fx.addOrder("000002", -4, "T");
        fx.addOrder("000002", 7);
        TFProdutosQuindelmar& w = fx.open();
        QVERIFY(w.QProdutos.locate("Produto", {"000002"}));
        QCOMPARE(w.QProdutosSaldoEstoque->asFloat(), balance);
        w.QProdutos.first();
        w.show();
        const QImage image = w.DBGProdutos->viewport()->grab().toImage();
        for (int column = 0; column < 13; ++column)
            if (shownWithText(w.DBGProdutos, 1, column))
                QCOMPARE(int(inkOf(image, cellRect(w.DBGProdutos, 1, column))), ink);
    }

    // Colours on every column, rebound ones included; the current row keeps the colour on
    // the highlight; customer 4 has none.
    void coloursOfTheCurrentRowAndOfCustomer4_data() {
        QTest::addColumn<int>("customer");
        QTest::newRow("common") << 0;
        QTest::newRow("294") << 294;
        QTest::newRow("4") << 4;
    }

    void coloursOfTheCurrentRowAndOfCustomer4() {
        QFETCH(int, customer);
        FinderFixture fx(DbKind::SQLite);
        Product p{"000001", "Agulha", "R1", "Camisaria", QString(), 3.0};
        p.codigo = "00001";
        p.grupo = "0001";
        p.localizacao = "Depósito";
        fx.add(p);
        fx.insert("Cad_Grupos", {"Grupo", "Descricao"}, {"0001", "Aviamentos"});
        fx.add({"000002", "Botao", "R2", "Jeans"});
        fx.addStock("000002", 100);
        fx.insert("Cad_Fornecedores", {"Fornecedor", "Fantasia"}, {"00001", "Fornecedor"});
        fx.setCustomer(customer);
        TFProdutosQuindelmar& w = fx.open();
        TDBGrid* grid = w.DBGProdutos;
        const QImage image = grid->viewport()->grab().toImage();
        const QColor highlight = grid->palette().color(QPalette::Active, QPalette::Highlight);
        int checked = 0;
        for (int column = 0; column < 13; ++column) {
            const QRect current = cellRect(grid, 0, column);
            if (!grid->column(column).visible() || !grid->viewport()->rect().contains(current))
                continue;
            QCOMPARE(image.pixelColor(current.topLeft()), highlight);
            // Row 0 (balance 0): red on the highlight, or the highlight text for customer 4.
            if (shownWithText(grid, 0, column)) {
                QCOMPARE(int(inkOf(image, current)), int(customer == 4 ? Ink::None : Ink::Red));
                ++checked;
            }
            // Row 1 (balance 100, no minimum): the window text colour.
            if (shownWithText(grid, 1, column))
                QCOMPARE(int(inkOf(image, cellRect(grid, 1, column))), int(Ink::Dark));
        }
        QVERIFY(checked >= 9);
        QCOMPARE(grid->cellText(0, 3),
                 customer == 294 ? QStringLiteral("Fornecedor") : QStringLiteral("Aviamentos"));
    }

    void displayFormats() {
        FinderFixture fx(DbKind::SQLite);
        Product p{"000001", "Linha"};
        p.preco = 1234.5678;
        fx.add(p);
        fx.addStock("000001", 12.3456);
        fx.addOrder("000001", -0.00004);
        fx.setPrices({"A", "B", "C", "D", "E", "F"}, {0.0, 10.0, QVariant(), QVariant(), QVariant(), -100.0});
        TFProdutosQuindelmar& w = fx.open();
        TDBGrid* grid = w.DBGProdutos;
        QCOMPARE(grid->cellText(0, 6), formatCurrency(1234.5678));
        QCOMPARE(grid->cellText(0, 7), QStringLiteral("1.234,5678"));
        QCOMPARE(grid->cellText(0, 8), QStringLiteral("1.358,0246")); // 1358.02458
        QCOMPARE(grid->cellText(0, 12), QStringLiteral("0,00"));
        QCOMPARE(w.QProdutosEstoque->displayText(), QStringLiteral("12,346"));
        QCOMPARE(grid->cellText(0, 5), QStringLiteral("12,3456")); // 12.34556
    }
};

QTEST_MAIN(TestFinderWindow)
#include "tst_finder_window.moc"
