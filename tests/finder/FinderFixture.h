/*
 * Gives each finder test a database, a scripted dialog handler and an application, and opens
 * finder windows over them. A test builds the fixture, inserts rows through the add and set
 * helpers, then calls open(), which creates and shows the window. Rows have to be in place before
 * open(), because the window reads them while being created and shown. The reading helpers then
 * work on the window opened last. The constructor also resets the finder's global variables, which
 * would otherwise carry values from one test to the next.
 */
#pragma once

#include "finder/FProdutosQuindelmar.h"
#include "platform/data/Query.h"
#include "platform/forms/Application.h"
#include "platform/forms/Dialogs.h"
#include "platform/text/Exceptions.h"
#include "tests/support/TestDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QtTest>

// A catalogue product of the fixtures; texts left null stay null in the table.
struct Product {
    QString code;
    QString descricao;
    QString referencia = {};
    QString aplicacao = {};
    QString codigoBarras = {};
    QVariant preco = {};
    QVariant minimo = {};
    QString tabela = QStringLiteral("T");
    QString inativo = QStringLiteral("F");
    QString servico = QStringLiteral("F");
    QString grupo = {};
    QString codigo = {};
    QString mensagem = {};
    QString localizacao = {};
};

// A null text becomes a typed null and is stored as NULL; an empty but non-null text stays an
// empty string.
inline QVariant nullable(const QString& text) {
    return text.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

inline QVariant nullableNumber(const QVariant& value) {
    return value.isValid() ? value : QVariant(QMetaType::fromType<double>());
}

// A fresh database of one kind, filled row by row, and finder windows opened over it as
// the workbench opens them.
struct FinderFixture {
    explicit FinderFixture(testsupport::DbKind kind) : db(kind) {
        UltimoProduto.clear();
        ProdutoSelecionado.clear();
        NumeroCliente = 0;
    }

    // Table and column names go into the statement text and the values are bound by position, so
    // both lists need the same length and order. Three columns give "VALUES (?, ?, ?)".
    void insert(const QString& table, const QStringList& columns, const QVariantList& values) {
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        QSqlQuery q(db.raw());
        const QString sql =
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        if (!q.prepare(sql))
            throw plat::EDatabaseError(q.lastError().text());
        for (const QVariant& value : values)
            q.addBindValue(value);
        if (!q.exec())
            throw plat::EDatabaseError(q.lastError().text() + QStringLiteral(" (") + sql + QLatin1Char(')'));
    }

    void add(const Product& p) {
        insert(QStringLiteral("Cad_Produtos"),
               {"Produto", "Descricao", "Referencia", "Aplicacao", "CodigoBarras", "Preco_Tabela", "Minimo",
                "Tabela", "Inativo", "Servico", "Grupo", "Codigo", "Mensagem", "Localizacao"},
               {p.code, nullable(p.descricao), nullable(p.referencia), nullable(p.aplicacao),
                nullable(p.codigoBarras), nullableNumber(p.preco), nullableNumber(p.minimo),
                nullable(p.tabela), nullable(p.inativo), nullable(p.servico), nullable(p.grupo),
                nullable(p.codigo), nullable(p.mensagem), nullable(p.localizacao)});
    }

    // Each call adds a row, and the stock query sums the rows not cancelled: 5 and then -2 for one
    // product give 3.
    void addStock(const QString& code, double quantity, const QString& cancelado = QStringLiteral("F")) {
        insert(QStringLiteral("Estoque"), {"Produto", "Quantidade", "Cancelado"},
               {code, quantity, cancelado});
    }

    // The reservations query counts only negative quantities and flips their sign, so -4 with the
    // default type reserves 4.
    void addOrder(const QString& code, double quantity, const QString& cancelado = QStringLiteral("F"),
                  const QString& tipo = QStringLiteral("Pedido")) {
        insert(QStringLiteral("MovimentoPedidos"), {"Produto", "Quantidade", "Cancelado", "Tipo"},
               {code, quantity, cancelado, tipo});
    }

    // The price table's row: six titles (null QVariant: no title) and six percentages.
    void setPrices(const QVariantList& titles, const QVariantList& percentages) {
        QStringList columns;
        QVariantList values;
        // Lists shorter than six are padded with nulls, so an empty percentage list stores six
        // nulls.
        for (int k = 0; k < 6; ++k) {
            columns << QStringLiteral("Titulo%1").arg(k + 1) << QStringLiteral("Percentual%1").arg(k + 1);
            const QVariant title = k < titles.size() ? titles[k] : QVariant();
            const QVariant percentage = k < percentages.size() ? percentages[k] : QVariant();
            values << (title.isValid() ? title : QVariant(QMetaType::fromType<QString>()))
                   << nullableNumber(percentage);
        }
        insert(QStringLiteral("TabelaPrecos"), columns, values);
    }

    void setCustomer(const QVariant& nf) {
        insert(QStringLiteral("ECF"), {"NF"}, {nf.isValid() ? nf : QVariant(QMetaType::fromType<int>())});
    }

    // Created through the application, its design filter cleared, shown: as the workbench does.
    TFProdutosQuindelmar& open() {
        finder = app.createForm<TFProdutosQuindelmar>();
        // The designed filter is removed before show(), since showing is the step that opens the
        // datasets.
        finder->QProdutos.setFiltered(false);
        finder->QProdutos.setFilter(QString());
        finder->show();
        if (!QTest::qWaitForWindowActive(finder))
            qWarning("finder window not active");
        return *finder;
    }
    TFProdutosQuindelmar& f() { return *finder; }

    // The codes of the list, in its order.
    QStringList listed() const {
        QStringList codes;
        plat::TQuery& q = finder->QProdutos;
        if (!q.active())
            return codes;
        for (int i = 0; i < q.recordCount(); ++i) {
            // The row object makes the field read record i while it lives, so it is created anew
            // in each pass.
            plat::TDataSet::DisplayRow row(q, i);
            codes << finder->QProdutosProduto->asString();
        }
        return codes;
    }
    QString current() const { return finder->QProdutosProduto->asString(); }

    // Enter typed into a box of the finder.
    void enterIn(QWidget* box) { QTest::keyClick(box, Qt::Key_Return); }
    // Each character as the window system delivers it (QTest's ASCII table knows no accents).
    void typeIn(QWidget* box, const QString& text) {
        box->setFocus();
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, box,
                                c.unicode() < 128 ? QTest::asciiToKey(char(c.unicode())) : Qt::Key_unknown,
                                QString(c), Qt::NoModifier);
    }

    // Static storage keeps these valid for as long as the application may refer to them.
    static inline int argc = 1;
    static inline char argv0[] = "quindelmar";
    static inline char* argv[] = {argv0, nullptr};

    // Members are destroyed in reverse order, so the application goes before the dialog script and
    // the database.
    testsupport::TestDatabase db;
    plat::DialogScript dialogs;
    plat::Application app{argc, argv};
    // Null until open() runs; f(), listed() and current() dereference it without a check.
    TFProdutosQuindelmar* finder = nullptr;
};
