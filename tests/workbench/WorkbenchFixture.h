#pragma once

#include "platform/forms/Dialogs.h"
#include "tests/support/TestDatabase.h"
#include "workbench/FFormula02.h"

#include <QDir>
#include <QSqlQuery>
#include <QStringList>
#include <QtTest>
#include <memory>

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

    int count(const QString& sql) {
        QSqlQuery q(db.raw());
        if (!q.exec(sql) || !q.next())
            return -1;
        return q.value(0).toInt();
    }
    QStringList column(const QString& sql) {
        QStringList values;
        QSqlQuery q(db.raw());
        q.exec(sql);
        while (q.next())
            values << q.value(0).toString();
        return values;
    }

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
