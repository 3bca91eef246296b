#pragma once

#include "finder/FProdutosQuindelmar.h"
#include "platform/forms/Dialogs.h"
#include "tests/support/TestDatabase.h"
#include "workbench/FFormula02.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSqlQuery>
#include <QStringList>
#include <QTimer>
#include <QtTest>
#include <memory>

// The command line of the tests' application objects.
inline int g_argc = 1;
inline char g_argv0[] = "quindelmar";
inline char* g_argv[] = {g_argv0, nullptr};

// The working directory for a scope.
class CurrentDir {
public:
    explicit CurrentDir(const QString& dir) : m_previous(QDir::currentPath()) { QDir::setCurrent(dir); }
    ~CurrentDir() { QDir::setCurrent(m_previous); }
    CurrentDir(const CurrentDir&) = delete;
    CurrentDir& operator=(const CurrentDir&) = delete;

private:
    QString m_previous;
};

// The first column of the first row of a query (-1 when there is none), and of every row.
inline int countOf(const QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
        return -1;
    return q.value(0).toInt();
}

inline QStringList columnOf(const QSqlDatabase& db, const QString& sql) {
    QStringList values;
    QSqlQuery q(db);
    q.exec(sql);
    while (q.next())
        values << q.value(0).toString();
    return values;
}

// The main window on a fresh database of one kind, started as the program starts it:
// from the Brivanta.ini of the database's directory, with every dialog answered by a script.
struct WorkbenchFixture {
    explicit WorkbenchFixture(testsupport::DbKind kind, const QStringList& fixtureSql = {})
        : db(kind), previousDir(QDir::currentPath()) {
        QSqlDatabase raw = db.raw();
        raw.transaction();
        for (const QString& sql : fixtureSql)
            db.exec(sql);
        raw.commit();
        QDir::setCurrent(db.dir());
        window = std::make_unique<TFFormula02>();
        window->FormCreate();
    }
    ~WorkbenchFixture() {
        window.reset();
        QDir::setCurrent(previousDir);
    }
    TFFormula02& w() { return *window; }

    int count(const QString& sql) { return countOf(db.raw(), sql); }
    QStringList column(const QString& sql) { return columnOf(db.raw(), sql); }

    testsupport::TestDatabase db;
    QString previousDir;
    plat::DialogScript dialogs;
    std::unique_ptr<TFFormula02> window;
};

inline QString headerSql(const QString& code, const QString& projeto = QString()) {
    return QStringLiteral("INSERT INTO Transformacao2 (Transformacao, Projeto) VALUES ('%1', '%2')")
        .arg(code, projeto);
}

inline QString productSql(const QString& code, const QString& description, double cost,
                          const QString& tabela = "T", const QString& inativo = "F") {
    return QStringLiteral("INSERT INTO Cad_Produtos (Produto, Descricao, Custo, Tabela, Inativo) "
                          "VALUES ('%1', '%2', %3, '%4', '%5')")
        .arg(code, description, QString::number(cost), tabela, inativo);
}

inline QString lineSql(const QString& chave, const QString& produto, double quantidade,
                       const QString& ensa = "2") {
    return QStringLiteral("INSERT INTO FormulacaoConfig2 (Chave, Produto, Quantidade, ENSA) VALUES ('%1', "
                          "'%2', %3, '%4')")
        .arg(chave, produto, QString::number(quantidade), ensa);
}

// Acts on the new finder window once it is shown and has the focus, from inside the modal
// loop that F2 runs; gives up after five seconds. The window is closed afterwards when `act`
// left it open.
inline void onFinderShown(std::function<void(TFProdutosQuindelmar&)> act) {
    const TFProdutosQuindelmar* previous = FProdutosQuindelmar;
    auto* timer = new QTimer(qApp);
    QElapsedTimer waited;
    waited.start();
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        TFProdutosQuindelmar* finder = FProdutosQuindelmar;
        const bool shown = finder && finder != previous && finder->isVisible() &&
                           QGuiApplication::focusWindow() == finder->windowHandle();
        if (!shown && waited.elapsed() < 5000)
            return;
        timer->stop();
        timer->deleteLater();
        if (!shown)
            return;
        act(*finder);
        if (finder->isVisible()) // a failed check left it open: end the modal loop
            finder->close();
    });
    timer->start(10);
}
