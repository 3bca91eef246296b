/*
 * Fills existing tables with a made-up clothing catalogue: company, groups, suppliers, prices,
 * products with their movements, and three formulas. One writer object carries state from step to
 * step: the group and supplier counts bound the products' random references, and the products
 * leave the code width and made product that the formulas need, so the order of the steps matters.
 * Values come from a generator with a fixed seed and from remainders of the product number, so the
 * same count gives the same rows. One transaction encloses all steps; a failed statement throws
 * and the whole fill is rolled back.
 */
#include "schema/DemoData.h"

#include "platform/text/Exceptions.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace schema {

namespace {

using plat::EDatabaseError;
using plat::SqlDbms;

// Changing the seed, or adding, removing or moving a draw, changes the values drawn after it.
constexpr quint32 Seed = 20240517;
// The formulas consume products 1 to 9, so the made product, which is the last one, must be number
// 10 or higher.
constexpr int MinimumForFormulas = 10;
constexpr int ServiceGroup = 10; // "Serviços", the last of the named groups

// One transaction on a plain Qt connection; rolled back unless committed.
class Transaction {
public:
    explicit Transaction(QSqlDatabase& db) : m_db(db) {
        // When this throws, no object exists, so the destructor does not run for a transaction
        // that never began.
        if (!m_db.transaction())
            throw EDatabaseError(m_db.lastError().text());
    }
    ~Transaction() {
        // m_done is still false after an exception in a fill step or a failed commit, so both end
        // in a rollback.
        if (!m_done)
            m_db.rollback();
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit() {
        if (!m_db.commit())
            throw EDatabaseError(m_db.lastError().text());
        m_done = true;
    }

private:
    QSqlDatabase& m_db;
    bool m_done = false;
};

// A prepared INSERT of the given columns, run once per row with bound values.
class Inserter {
public:
    // Table and column names go straight into the SQL text, so pass fixed names; row values are
    // bound instead. Columns A, B and C give "VALUES (?, ?, ?)".
    Inserter(QSqlDatabase& db, const QString& table, const QStringList& columns)
        : m_query(db), m_table(table) {
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        m_query.setForwardOnly(true);
        const QString sql =
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        if (!m_query.prepare(sql))
            fail();
    }
    // Binds by position: pass one value for each column, in the order given to the constructor.
    void add(std::initializer_list<QVariant> values) {
        int i = 0;
        for (const QVariant& value : values)
            m_query.bindValue(i++, value);
        if (!m_query.exec())
            fail();
    }

private:
    [[noreturn]] void fail() const {
        throw EDatabaseError(QStringLiteral("%1: %2").arg(m_table, m_query.lastError().text()));
    }
    QSqlQuery m_query;
    QString m_table;
};

// Typed nulls are stored as SQL NULL while still telling the driver which kind of value the column
// takes.
const QVariant NullText{QMetaType::fromType<QString>()};
const QVariant NullNumber{QMetaType::fromType<double>()};

// Unit and cf stay beside the noun so that one random pick gives a product a description, Unidade
// and CF that belong together.
struct Material {
    const char16_t* noun;
    const char16_t* unit;
    const char16_t* cf;
};

// products() takes entry 16, the Camiseta, by its index for the made product; an entry inserted
// before it shifts that choice.
const Material Materials[] = {
    {u"Tecido", u"M", u"52085200"},    {u"Malha", u"KG", u"60063200"},    {u"Linha", u"CX", u"54011011"},
    {u"Botão", u"UN", u"96062100"},    {u"Zíper", u"UN", u"96071100"},    {u"Elástico", u"M", u"58062000"},
    {u"Etiqueta", u"UN", u"58071000"}, {u"Entretela", u"M", u"56031230"}, {u"Viés", u"RL", u"58063200"},
    {u"Renda", u"M", u"58041000"},     {u"Fita", u"RL", u"58063200"},     {u"Ribana", u"KG", u"60063200"},
    {u"Forro", u"M", u"54075200"},     {u"Ilhós", u"CT", u"83089010"},    {u"Cordão", u"M", u"56090000"},
    {u"Velcro", u"M", u"58061000"},    {u"Camiseta", u"PC", u"61091000"}, {u"Camisa", u"PC", u"62052000"},
    {u"Calça", u"PC", u"62034200"},    {u"Bermuda", u"PC", u"62034200"},  {u"Vestido", u"PC", u"62044200"},
    {u"Jaqueta", u"PC", u"62019300"},
};
const char16_t* const Fibres[] = {u"algodão", u"poliéster", u"viscose", u"linho",    u"jeans",
                                  u"sarja",   u"tricoline", u"nylon",   u"elastano", u"cetim",
                                  u"oxford",  u"moletom",   u"metal",   u"poliamida"};
const char16_t* const Colours[] = {u"branco", u"preto", u"azul-marinho", u"vermelho", u"verde",
                                   u"cinza",  u"bege",  u"amarelo",      u"rosa",     u"marrom",
                                   u"vinho",  u"caqui", u"azul royal",   u"off-white"};
const char16_t* const Sizes[] = {u"1,50 m", u"1,60 m", u"20 mm", u"12 mm", u"nº 40", u"nº 120", u"2 cm",
                                 u"P",      u"M",      u"G",     u"GG",    u"35 cm", u"500 m",  u"14 L"};
const char16_t* const Uses[] = {u"Camisaria", u"Jeanswear",  u"Malharia", u"Alfaiataria", u"Uniformes",
                                u"Infantil",  u"Moda praia", u"Lingerie", u"Moda fitness"};

// Must hold ServiceGroup entries with the services last: groupsAndSuppliers() indexes the list up
// to that constant and leaves out the last name when it builds further groups.
const QString GroupNames[] = {
    u"Tecidos planos"_qs, u"Malhas"_qs,    u"Aviamentos"_qs, u"Linhas e fios"_qs, u"Etiquetas e tags"_qs,
    u"Embalagens"_qs,     u"Camisaria"_qs, u"Calças"_qs,     u"Vestidos"_qs,      u"Serviços"_qs,
};
const QString Suppliers[] = {
    u"Têxtil Vale do Itajaí"_qs, u"Fiação Santa Clara"_qs,
    u"Aviamentos Paulista"_qs,   u"Malharia Serra Gaúcha"_qs,
    u"Botões Minas Gerais"_qs,   u"Zíperes do Brasil"_qs,
    u"Etiquetas Nordeste"_qs,    u"Linhas Corrente"_qs,
    u"Tecelagem São João"_qs,    u"Rendas Cearenses"_qs,
    u"Embalagens Sul"_qs,        u"Elásticos Blumenau"_qs,
    u"Jeans Goiânia"_qs,         u"Tinturaria Americana"_qs,
    u"Entretelas Joinville"_qs,  u"Fitas e Viés Recife"_qs,
    u"Metais Franca"_qs,         u"Tecidos Brás"_qs,
    u"Confecções Apucarana"_qs,  u"Importadora Porto Seguro"_qs,
};

// Pads with zeros on the left but never cuts: code(7, 6) gives "000007", and a number longer than
// the width keeps all its digits.
QString code(int number, int width) {
    return QStringLiteral("%1").arg(number, width, 10, QLatin1Char('0'));
}

// Weights the twelve digits 1, 3, 1, 3 and so on, then adds the digit that brings the sum to a
// multiple of ten. For 1 the digits are 789000000001, the sum is 7 + 24 + 9 + 3 = 43, and the
// check digit is 7. The outer % 10 turns a result of 10 into 0.
QString ean13(int number) {
    const QString digits = QStringLiteral("789") + code(number, 9);
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += digits.at(i).digitValue() * (i % 2 ? 3 : 1);
    return digits + QString::number((10 - sum % 10) % 10);
}

double cents(double value) {
    return std::round(value * 100.0) / 100.0;
}

// The array size is deduced, so braced lists work too. For such a list the reference is valid only
// until the end of the full expression; use or copy the value there.
template <typename T, size_t N> const T& pick(QRandomGenerator& rng, const T (&items)[N]) {
    return items[rng.bounded(quint32(N))];
}

// Writes one part of the catalogue per method. It keeps a reference to the connection, which must
// outlive it, and starts no transaction itself.
class DemoWriter {
public:
    DemoWriter(QSqlDatabase& db, SqlDbms dbms) : m_db(db), m_dbms(dbms) {}

    void company() {
        Inserter rows(m_db, QStringLiteral("Cad_Empresa"),
                      {"RazaoSocial", "Endereco", "Bairro", "Cidade", "UF", "CEP", "Inscricao", "CGC",
                       "Email", "Fone"});
        rows.add({u"Confecções Serra Azul Ltda."_qs, u"Rua dos Imigrantes, 1250"_qs,
                  u"Distrito Industrial"_qs, u"Caxias do Sul"_qs, u"RS"_qs, u"95045-000"_qs,
                  u"029/0123456"_qs, u"87.542.136/0001-01"_qs, u"contato@serraazul.com.br"_qs,
                  u"(54)3222-1234"_qs});
    }

    // Ten groups (the tenth for services) and twenty suppliers, more in larger catalogues:
    // one group per 500 products and one supplier per 100, numbered on after the named ones.
    void groupsAndSuppliers(int products) {
        const int named = int(std::size(Suppliers));
        // The upper limits keep group codes within four digits and supplier codes within five. Up
        // to 5499 products there are 10 groups; 5500 give 11.
        m_groups = std::clamp(products / 500, ServiceGroup, 9999);
        m_suppliers = std::clamp(products / 100, named, 99999);
        Inserter groups(m_db, QStringLiteral("Cad_Grupos"), {"Grupo", "Descricao"});
        for (int i = 0; i < m_groups; ++i) {
            const QString grupo = code(i + 1, 4);
            // The remainder by 9 skips the services' name, so a further group is never a second
            // services group. Group 11 has i = 10, takes name 1 and becomes "Malhas 0011".
            groups.add({grupo, i < ServiceGroup ? GroupNames[i]
                                                : GroupNames[i % (ServiceGroup - 1)] + u' ' + grupo});
        }
        Inserter suppliers(m_db, QStringLiteral("Cad_Fornecedores"), {"Fornecedor", "Fantasia"});
        for (int i = 0; i < m_suppliers; ++i) {
            const QString fornecedor = code(i + 1, 5);
            suppliers.add({fornecedor, i < named ? Suppliers[i] : Suppliers[i % named] + u' ' + fornecedor});
        }
    }

    void priceTableAndCustomer() {
        Inserter prices(m_db, QStringLiteral("TabelaPrecos"),
                        {"Titulo1", "Titulo2", "Titulo3", "Titulo4", "Titulo5", "Titulo6", "Percentual1",
                         "Percentual2", "Percentual3", "Percentual4", "Percentual5", "Percentual6",
                         "Comissao1", "Comissao2", "Comissao3", "Comissao4", "Comissao5", "Comissao6"});
        // The six percentages match the factors products() applies to the list price: -10 with
        // 0.90, 25 with 1.25, and so on to 30 with 1.30. Change both together.
        prices.add({u"Atacado"_qs, u"Varejo"_qs, u"Revenda"_qs, u"Especial"_qs, u"Promoção"_qs, u"Cartão"_qs,
                    -10.0, 25.0, 5.0, -5.0, -15.0, 30.0, 2.0, 3.0, 2.5, 1.5, 1.0, 3.0});
        Inserter ecf(m_db, QStringLiteral("ECF"), {"NF"});
        ecf.add({0});
    }

    // Products 1..count; remembers the costs of the first ones, used by the formulas.
    void products(int count) {
        // Six digits up to 999999 products, more beyond that, so all codes of one run have the
        // same length.
        const int width = std::max(6, int(QString::number(count).size()));
        Inserter rows(m_db, QStringLiteral("Cad_Produtos"),
                      {"Produto",
                       "Descricao",
                       "Custo",
                       "Preco_Tabela",
                       "PrecoTabela01",
                       "PrecoTabela02",
                       "PrecoTabela03",
                       "PrecoTabela04",
                       "PrecoTabela05",
                       "PrecoTabela06",
                       "Tabela",
                       "Inativo",
                       "Servico",
                       "Grupo",
                       "Codigo",
                       "Referencia",
                       "Aplicacao",
                       "Localizacao",
                       "CodigoBarras",
                       "Minimo",
                       "Mensagem",
                       "UCompra",
                       "Grosso",
                       "Liquido",
                       "Bruto",
                       "ICMS",
                       "ICMS2",
                       "IPI",
                       "CF",
                       "ST",
                       "Garantia",
                       "Unidade",
                       "Promocao"});
        Inserter stock(m_db, QStringLiteral("Estoque"), {"Produto", "Quantidade", "Cancelado"});
        Inserter orders(m_db, QStringLiteral("MovimentoPedidos"),
                        {"Produto", "Quantidade", "Cancelado", "Tipo"});
        const QDateTime firstPurchase(QDate(2023, 1, 2), QTime(8, 0), Qt::UTC); // UTC: no time-zone look-ups
        const bool formulas = count >= MinimumForFormulas;

        for (int i = 1; i <= count; ++i) {
            const QString produto = code(i, width);
            const bool made = formulas && i == count; // the made product of formula 00001
            const Material& material = made ? Materials[16] : pick(m_rng, Materials); // made: a T-shirt
            const char16_t* fibre = pick(m_rng, Fibres);
            const char16_t* colour = pick(m_rng, Colours);
            const char16_t* size = pick(m_rng, Sizes);
            // The cut at 50 is a guard for longer words: the longest text the present lists can
            // form has 39 characters, such as "Entretela tricoline azul-marinho 1,50 m".
            QString descricao = QStringLiteral("%1 %2 %3 %4")
                                    .arg(QString::fromUtf16(material.noun), QString::fromUtf16(fibre),
                                         QString::fromUtf16(colour), QString::fromUtf16(size))
                                    .left(50);
            double custo = cents(0.5 + m_rng.bounded(250.0));
            // The made product comes last, so the costs of products 1 to 9 are already known when
            // madeCost() adds them up. Its random description and cost are replaced after the
            // draws.
            if (made) {
                descricao = madeProjeto();
                custo = cents(madeCost());
            }
            if (i <= 9)
                m_costs[i] = custo;
            // The list price is 1.4 to 2.2 times the cost. A cost of 10.00 with factor 1.5 gives
            // 15.00, from which the first two table prices become 13.50 and 18.75.
            const double preco = cents(custo * (1.4 + m_rng.bounded(0.8)));
            // The made product is exempt from these three marks. With 142 products, number 142 is
            // a multiple of 71 but remains an active, unblocked item and not a service.
            const bool servico = !made && i % 71 == 0;
            const bool inativo = !made && i % 97 == 0;
            const bool bloqueado = !made && i % 53 == 0;
            int grupo = ServiceGroup;
            if (!servico) { // any group but the services'
                // Draws from one value fewer than there are groups, then steps over the services'
                // number. With 11 groups the draw gives 1 to 10, and 10 becomes 11. Needs m_groups
                // to be set by groupsAndSuppliers() first.
                grupo = 1 + int(m_rng.bounded(quint32(m_groups - 1)));
                if (grupo >= ServiceGroup)
                    ++grupo;
            }
            // Falls between 2 January 2023 and 24 June 2024, from 08:00:00 to 16:59:59.
            const QDateTime compra =
                firstPurchase.addDays(m_rng.bounded(540)).addSecs(m_rng.bounded(9 * 3600));
            const double minimo = double(m_rng.bounded(30));
            const QVariant fornecedor =
                i % 43 == 0 ? NullText : QVariant(code(1 + int(m_rng.bounded(quint32(m_suppliers))), 5));

            // The order must match the column list above. A braced list is evaluated left to
            // right, so the draws inside it also happen in a fixed order. The remainders scatter
            // nulls and rare values over the rows: every 41st product has no group, every 13th no
            // minimum.
            rows.add({produto,
                      descricao,
                      custo,
                      preco,
                      cents(preco * 0.90),
                      cents(preco * 1.25),
                      cents(preco * 1.05),
                      cents(preco * 0.95),
                      cents(preco * 0.85),
                      cents(preco * 1.30),
                      bloqueado ? u"F"_qs : u"T"_qs,
                      inativo ? u"T"_qs : u"F"_qs,
                      servico ? u"T"_qs : u"F"_qs,
                      i % 41 == 0 ? NullText : QVariant(code(grupo, 4)),
                      fornecedor,
                      QStringLiteral("%1-%2")
                          .arg(QChar(u'A' + i % 26))
                          .arg(int(m_rng.bounded(100000)), 5, 10, QLatin1Char('0')),
                      QString::fromUtf16(pick(m_rng, Uses)),
                      QStringLiteral("Depósito %1, corredor %2, prateleira %3")
                          .arg(1 + i % 3)
                          .arg(QChar(u'A' + i % 8))
                          .arg(1 + i % 6),
                      ean13(i),
                      i % 13 == 0 ? NullNumber : QVariant(minimo),
                      i % 10 == 0 ? QVariant(u"Consultar prazo de entrega com o fornecedor."_qs) : NullText,
                      i % 11 == 0 ? dateNull() : dateValue(compra),
                      cents(preco * 0.8),
                      cents(0.05 + m_rng.bounded(2.0)),
                      cents(0.10 + m_rng.bounded(2.5)),
                      double(pick(m_rng, {18, 12, 7, 17})),
                      double(pick(m_rng, {12, 0})),
                      double(pick(m_rng, {0, 5, 10, 15})),
                      QString::fromUtf16(material.cf),
                      QString::fromUtf16(pick(m_rng, {u"000", u"020", u"060"})),
                      i % 17 == 0 ? 6 : 0,
                      QString::fromUtf16(material.unit),
                      i % 37 == 0 ? u"T"_qs : u"F"_qs});

            // Services and the made product get no stock or order lines.
            if (servico || made)
                continue;
            // Every third product is left without stock lines, whatever its other remainders: 87
            // is a multiple of 29 but also of 3, so it gets no cancelled line either.
            if (i % 3 != 0) {
                const double entrada = double(10 + m_rng.bounded(300));
                stock.add({produto, entrada, u"F"_qs});
                // Takes out between 1 and the full quantity that came in, so the lines not
                // cancelled never add up to less than zero.
                if (i % 2 == 0)
                    stock.add({produto, -double(1 + m_rng.bounded(int(entrada))), u"F"_qs});
                if (i % 29 == 0)
                    stock.add({produto, 50.0, u"T"_qs});
            }
            // These conditions are independent of the stock lines and of each other. Product 60
            // has no stock lines but gets all three order lines: a negative Pedido, an Entrada of
            // 25 and a cancelled Pedido of -15.
            if (i % 4 == 0)
                orders.add({produto, -double(1 + m_rng.bounded(40)), u"F"_qs, u"Pedido"_qs});
            if (i % 12 == 0)
                orders.add({produto, 25.0, u"F"_qs, u"Entrada"_qs});
            if (i % 20 == 0)
                orders.add({produto, -15.0, u"T"_qs, u"Pedido"_qs});
        }
        // An empty code tells formulas() that there were too few products. The width is kept so
        // that the formula lines spell product codes exactly as they were stored here.
        m_madeProduct = formulas ? code(count, width) : QString();
        m_width = width;
    }

    // Three provisional formulas over the products 1..9; the first has its made product.
    void formulas() {
        if (m_madeProduct.isEmpty())
            return;
        Inserter headers(m_db, QStringLiteral("Transformacao2"), {"Transformacao", "Produto", "Projeto"});
        Inserter lines(m_db, QStringLiteral("FormulacaoConfig2"),
                       {"Chave", "Produto", "Quantidade", "ENSA", "Unidade", "Percentual"});
        headers.add({u"00001"_qs, m_madeProduct, madeProjeto()});
        headers.add({u"00002"_qs, NullText, u"Camisa social manga longa"_qs});
        headers.add({u"00003"_qs, NullText, u"Bermuda sarja com elástico"_qs});
        // Consumed products are stored with a negative quantity and ENSA "2"; the made product's
        // line below is positive with ENSA "1". Product 1 of formula 00001 is stored as -1.2.
        for (const Line& line : Lines)
            lines.add({QString::fromUtf16(line.chave), code(line.product, m_width), -line.quantity, u"2"_qs,
                       line.unidade, line.percentual});
        lines.add({u"00001"_qs, m_madeProduct, 1.0, u"1"_qs, 0, 100.0});
    }

private:
    // The product is a number from 1 to 9, turned into a code only when written; madeCost() also
    // uses it as an index into m_costs.
    struct Line {
        const char16_t* chave;
        int product;
        double quantity; // consumed, stored negated
        int unidade;
        double percentual;
    };
    // The percentages of each formula add up to 100, as 60 + 25 + 15 do for 00001; keep that when
    // changing a line.
    static constexpr Line Lines[] = {
        {u"00001", 1, 1.2, 1, 60.0}, {u"00001", 2, 0.5, 1, 25.0},  {u"00001", 3, 6.0, 6, 15.0},
        {u"00002", 4, 1.8, 2, 70.0}, {u"00002", 5, 0.25, 1, 10.0}, {u"00002", 6, 8.0, 8, 10.0},
        {u"00002", 7, 1.0, 1, 10.0}, {u"00003", 8, 0.9, 1, 80.0},  {u"00003", 9, 2.0, 2, 20.0},
    };

    // Shared by the product's description and the header of formula 00001, so the two texts agree.
    static QString madeProjeto() { return u"Camiseta básica algodão"_qs; }

    // Sums quantity times cost over the lines of formula 00001. Costs of 10, 20 and 1 for products
    // 1 to 3 give 12 + 10 + 6 = 28. Call it only after those costs are recorded.
    double madeCost() const {
        double total = 0;
        for (const Line& line : Lines)
            if (QStringView(line.chave) == u"00001")
                total += line.quantity * m_costs[line.product];
        return total;
    }

    QVariant dateValue(const QDateTime& value) const {
        // SQLite keeps date-times as ISO text.
        if (m_dbms == SqlDbms::SQLite)
            return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return value;
    }
    // Has the same type as dateValue() gives for the database: text for SQLite, a date-time
    // otherwise.
    QVariant dateNull() const {
        return m_dbms == SqlDbms::SQLite ? NullText : QVariant(QMetaType::fromType<QDateTime>());
    }

    QSqlDatabase& m_db;
    SqlDbms m_dbms;
    QRandomGenerator m_rng{Seed};
    // Indexed by product number, so slot 0 stays unused; a formula line with a product above 9
    // would need a larger array and a higher limit in products().
    double m_costs[10] = {};
    QString m_madeProduct;
    int m_width = 6;
    int m_groups = 0;
    int m_suppliers = 0;
};

} // namespace

// Only inserts: the tables must exist, and rows already there are not cleared. A negative count is
// treated as 0, which still writes the company, groups, suppliers and price titles but no products
// or formulas.
void fillDemo(QSqlDatabase& db, plat::SqlDbms dbms, int products) {
    Transaction transaction(db);
    DemoWriter writer(db, dbms);
    writer.company();
    writer.groupsAndSuppliers(std::max(0, products));
    writer.priceTableAndCustomer();
    writer.products(std::max(0, products));
    writer.formulas();
    // Reached only when all steps succeeded; each step's prepared statements are local to it and
    // gone by now.
    transaction.commit();
}

} // namespace schema
