/*
 * Builds the program's database tables from one description in code, with SQL spelled for SQLite,
 * for Firebird and, for any other SqlDbms value, in a third dialect. tables() holds the
 * description, createStatements() turns it into CREATE TABLE and CREATE INDEX text with the help
 * of typeName() and columnDefinition(), and run() executes one statement or throws. createTables()
 * and dropTables() work on a connection that is already open and start no transaction of their
 * own. A column or index is added in tables() or the column helpers it calls, and from there
 * reaches every dialect.
 */
#include "schema/Tables.h"

#include "platform/text/Exceptions.h"

#include <QSqlError>
#include <QSqlQuery>
#include <vector>

namespace schema {

namespace {

using plat::SqlDbms;

// Logical column types, mapped to SQL by typeName() alone. Float and Money come out the same on
// SQLite and Firebird and differ only in the remaining dialect.
enum class Type { Text, Float, Money, Integer, DateTime, AutoKey };

// Entries are written as aggregates, so the field order matters: {"Tabela", Type::Text, 1, "'T'"}
// sets size and default and leaves key false. The pointers must refer to string literals or other
// static storage, because the list of tables lives until the program ends.
struct Column {
    const char* name;
    Type type;
    int size = 0;              // text only
    // Pasted into the statement as it stands, so a text default carries its own single quotes;
    // null leaves out the DEFAULT clause.
    const char* def = nullptr; // SQL literal of the default value
    // Must stay false on an AutoKey column, whose SQL type already says PRIMARY KEY, and may be
    // true for one column of a table at most.
    bool key = false;          // text primary key
};

// Firebird reads an index one way only: a list read backwards too (a jump to its end, a scroll
// up, the rows before a key) needs a descending index there, named with a trailing "_D".
enum class Reading { Forwards, BothWays, BackwardsOnly /* the primary key reads forwards */ };

// The column list is pasted between the parentheses of CREATE INDEX, so several names are
// separated by commas within the one string.
struct Index {
    const char* name;
    const char* columns;
    Reading reading = Reading::Forwards;
};

struct Table {
    const char* name;
    std::vector<Column> columns;
    std::vector<Index> indexes;
};

// Shared by Transformacao and Transformacao2: a change here alters both tables alike.
std::vector<Column> transformacaoColumns() {
    return {
        {"Transformacao", Type::Text, 5, nullptr, true},
        {"Produto", Type::Text, 15},
        {"Descricao", Type::Text, 50},
        {"Projeto", Type::Text, 50},
        {"Manipulacao", Type::Text, 1},
        {"Variante", Type::Text, 5},
    };
}

// Shared by FormulacaoConfig and FormulacaoConfig2. Chave is not unique here; rows with the same
// Chave are told apart by the generated Chave2, and the index on both columns gives them a fixed
// order.
std::vector<Column> formulacaoColumns() {
    return {
        {"Chave2", Type::AutoKey},   {"Chave", Type::Text, 5}, {"Produto", Type::Text, 15},
        {"Quantidade", Type::Float}, {"ENSA", Type::Text, 1},  {"Unidade", Type::Integer},
        {"Percentual", Type::Float},
    };
}

// Yields 18 columns grouped by kind, not by number: Titulo1 to Titulo6 first, then the six
// percentages, then the six commissions.
std::vector<Column> precosColumns() {
    static const char* const titles[] = {"Titulo1", "Titulo2", "Titulo3", "Titulo4", "Titulo5", "Titulo6"};
    static const char* const percents[] = {"Percentual1", "Percentual2", "Percentual3",
                                           "Percentual4", "Percentual5", "Percentual6"};
    static const char* const commissions[] = {"Comissao1", "Comissao2", "Comissao3",
                                              "Comissao4", "Comissao5", "Comissao6"};
    std::vector<Column> columns;
    for (const char* name : titles)
        columns.push_back({name, Type::Text, 30});
    for (const char* name : percents)
        columns.push_back({name, Type::Float});
    for (const char* name : commissions)
        columns.push_back({name, Type::Float});
    return columns;
}

// Built on the first call and kept, so the returned reference stays valid. The order of the
// entries is the creation order that tableNames() reports and dropTables() walks backwards.
const std::vector<Table>& tables() {
    static const std::vector<Table> all = {
        {"Transformacao2",
         transformacaoColumns(),
         {{"IX_Transformacao2", "Transformacao", Reading::BackwardsOnly}}},
        {"FormulacaoConfig2", formulacaoColumns(), {{"IX_FormulacaoConfig2_Chave", "Chave, Chave2"}}},
        {"Transformacao", transformacaoColumns(), {}},
        {"FormulacaoConfig", formulacaoColumns(), {{"IX_FormulacaoConfig_Chave", "Chave, Chave2"}}},
        {"Cad_Produtos",
         {
             {"Produto", Type::Text, 15, nullptr, true},
             {"Descricao", Type::Text, 50},
             {"Custo", Type::Money},
             {"Preco_Tabela", Type::Money},
             {"PrecoTabela01", Type::Money},
             {"PrecoTabela02", Type::Money},
             {"PrecoTabela03", Type::Money},
             {"PrecoTabela04", Type::Money},
             {"PrecoTabela05", Type::Money},
             {"PrecoTabela06", Type::Money},
             {"Tabela", Type::Text, 1, "'T'"},
             {"Inativo", Type::Text, 1, "'F'"},
             {"Servico", Type::Text, 1, "'F'"},
             {"Grupo", Type::Text, 4},
             {"Codigo", Type::Text, 15},
             {"Referencia", Type::Text, 50},
             {"Aplicacao", Type::Text, 255},
             {"Localizacao", Type::Text, 100},
             {"CodigoBarras", Type::Text, 20},
             {"Minimo", Type::Float},
             {"Mensagem", Type::Text, 200},
             {"UCompra", Type::DateTime},
             {"Grosso", Type::Money},
             {"Liquido", Type::Float},
             {"Bruto", Type::Float},
             {"ICMS", Type::Float},
             {"ICMS2", Type::Float},
             {"IPI", Type::Float},
             {"CF", Type::Text, 8},
             {"ST", Type::Text, 3},
             {"Garantia", Type::Integer},
             {"Unidade", Type::Text, 10},
             {"Promocao", Type::Text, 1},
         },
         // The catalogue view's order: the description, then the code among equal ones.
         {{"IX_Cad_Produtos_Descricao", "Descricao, Produto", Reading::BothWays},
          {"IX_Cad_Produtos_CodigoBarras", "CodigoBarras"}}},
        {"Cad_Grupos", {{"Grupo", Type::Text, 4, nullptr, true}, {"Descricao", Type::Text, 50}}, {}},
        {"Cad_Fornecedores",
         {{"Fornecedor", Type::Text, 15, nullptr, true}, {"Fantasia", Type::Text, 50}},
         {}},
        {"Cad_Empresa",
         {
             {"RazaoSocial", Type::Text, 45},
             {"Endereco", Type::Text, 55},
             {"Bairro", Type::Text, 20},
             {"Cidade", Type::Text, 20},
             {"UF", Type::Text, 2},
             {"CEP", Type::Text, 9},
             {"Inscricao", Type::Text, 18},
             {"CGC", Type::Text, 18},
             {"Email", Type::Text, 36},
             {"Fone", Type::Text, 13},
         },
         {}},
        {"Estoque",
         {
             {"Sequencia", Type::AutoKey},
             {"Produto", Type::Text, 15},
             {"Quantidade", Type::Float},
             {"Cancelado", Type::Text, 1},
         },
         {}},
        {"MovimentoPedidos",
         {
             {"Sequencia", Type::AutoKey},
             {"Produto", Type::Text, 15},
             {"Quantidade", Type::Float},
             {"Cancelado", Type::Text, 1},
             {"Tipo", Type::Text, 10},
         },
         {}},
        {"TabelaPrecos", precosColumns(), {}},
        {"ECF", {{"NF", Type::Integer}}, {}},
    };
    return all;
}

// A Text column needs its size set, since the default of 0 would give VARCHAR(0); the other types
// ignore it.
QString typeName(const Column& column, SqlDbms dbms) {
    switch (column.type) {
    case Type::Text:
        // Firebird counts VARCHAR sizes in characters only with a multi-byte character set.
        return dbms == SqlDbms::Firebird ? QStringLiteral("VARCHAR(%1) CHARACTER SET UTF8").arg(column.size)
                                         : QStringLiteral("VARCHAR(%1)").arg(column.size);
    case Type::Float:
        return dbms == SqlDbms::SQLite     ? QStringLiteral("DOUBLE")
               : dbms == SqlDbms::Firebird ? QStringLiteral("DOUBLE PRECISION")
                                           : QStringLiteral("float");
    case Type::Money:
        return dbms == SqlDbms::SQLite     ? QStringLiteral("DOUBLE")
               : dbms == SqlDbms::Firebird ? QStringLiteral("DOUBLE PRECISION")
                                           : QStringLiteral("money");
    case Type::Integer:
        return QStringLiteral("INTEGER");
    case Type::DateTime:
        return dbms == SqlDbms::SQLite     ? QStringLiteral("DATETIME")
               : dbms == SqlDbms::Firebird ? QStringLiteral("TIMESTAMP")
                                           : QStringLiteral("datetime");
    case Type::AutoKey:
        // SQLite accepts AUTOINCREMENT only on a column declared exactly INTEGER PRIMARY KEY, so
        // INT would fail there. BY DEFAULT lets an insert on Firebird supply its own key value.
        return dbms == SqlDbms::SQLite ? QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")
               : dbms == SqlDbms::Firebird
                   ? QStringLiteral("INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
                   : QStringLiteral("INT IDENTITY(1,1) PRIMARY KEY");
    }
    // Reached only by a value without a case above; a new enumerator needs its own case, or its
    // columns would be declared without a type.
    return {};
}

// On SQLite the Tabela column of Cad_Produtos becomes: Tabela VARCHAR(1) DEFAULT 'T'. The default
// is added before NOT NULL because Firebird's grammar wants that order.
QString columnDefinition(const Column& column, SqlDbms dbms) {
    QString text = QString::fromLatin1(column.name) + u' ' + typeName(column, dbms);
    if (column.def)
        text += QStringLiteral(" DEFAULT ") + QString::fromLatin1(column.def);
    // NOT NULL is spelled out because SQLite otherwise admits NULL in a text primary key.
    if (column.key)
        text += QStringLiteral(" NOT NULL PRIMARY KEY");
    return text;
}

// Each table's statement comes directly before those of its indexes, since an index can only be
// created on a table that exists.
QStringList createStatements(SqlDbms dbms) {
    QStringList statements;
    for (const Table& table : tables()) {
        QStringList columns;
        for (const Column& column : table.columns)
            columns << columnDefinition(column, dbms);
        statements << QStringLiteral("CREATE TABLE %1 (%2)")
                          .arg(QString::fromLatin1(table.name), columns.join(QStringLiteral(", ")));
        for (const Index& index : table.indexes) {
            // On Firebird, IX_Cad_Produtos_Descricao (BothWays) gives a descending index with the
            // suffix _D and a plain one; elsewhere it gives just the plain one, which can be read
            // in both directions.
            if (index.reading != Reading::Forwards && dbms == SqlDbms::Firebird)
                statements << QStringLiteral("CREATE DESCENDING INDEX %1_D ON %2 (%3)")
                                  .arg(QString::fromLatin1(index.name), QString::fromLatin1(table.name),
                                       QString::fromLatin1(index.columns));
            // The primary key already covers forward reading. IX_Transformacao2 therefore exists
            // only as IX_Transformacao2_D on Firebird, and on the other databases no statement is
            // made for it.
            if (index.reading == Reading::BackwardsOnly)
                continue;
            statements << QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                              .arg(QString::fromLatin1(index.name), QString::fromLatin1(table.name),
                                   QString::fromLatin1(index.columns));
        }
    }
    return statements;
}

// The exception carries the failed SQL in parentheses below the database's message, so that the
// user can tell which table or index it was.
void run(QSqlDatabase& db, const QString& sql) {
    QSqlQuery query(db);
    if (!query.exec(sql))
        throw plat::EDatabaseError(QStringLiteral("%1\n(%2)").arg(query.lastError().text(), sql));
}

} // namespace

QStringList tableNames() {
    QStringList names;
    for (const Table& table : tables())
        names << QString::fromLatin1(table.name);
    return names;
}

// Stops at the first statement that fails. Existing tables are not skipped, so the caller has to
// remove them first.
void createTables(QSqlDatabase& db, plat::SqlDbms dbms) {
    for (const QString& sql : createStatements(dbms))
        run(db, sql);
}

void dropTables(QSqlDatabase& db, plat::SqlDbms dbms) {
    Q_UNUSED(dbms);
    // Firebird stores unquoted names in upper case, so Cad_Produtos is listed as CAD_PRODUTOS;
    // both sides are compared in lower case.
    QStringList existing = db.tables();
    for (QString& name : existing)
        name = name.toLower();
    // Kept in a variable because both reverse iterators must come from the same list.
    const QStringList names = tableNames();
    for (auto it = names.crbegin(); it != names.crend(); ++it)
        if (existing.contains(it->toLower()))
            run(db, QStringLiteral("DROP TABLE ") + *it);
}

} // namespace schema
