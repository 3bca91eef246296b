#pragma once

#include "report/FRel_Formulas2.h"
#include "tests/support/PdfText.h"
#include "tests/workbench/WorkbenchFixture.h"

#include <QPrinter>

// The main window on a fresh database with a report form made after it, as the program
// makes them; pdf() renders the report through the print path into a PDF and reads it back.
struct ReportFixture : WorkbenchFixture {
    explicit ReportFixture(testsupport::DbKind kind, const QStringList& fixtureSql = {})
        : WorkbenchFixture(kind, fixtureSql), report(std::make_unique<TFRel_Formulas2>()) {}
    ~ReportFixture() { report.reset(); }

    TFRel_Formulas2& r() { return *report; }

    // Prints the report into a PDF file of the database's directory and reads it back.
    QList<testsupport::PdfPage> pdf(const QString& name = QStringLiteral("report.pdf")) {
        const QString path = QDir(db.dir()).filePath(name);
        QPrinter& printer = r().QRFormulas.printer();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        const bool openHere = !r().TEmpresa.active();
        if (openHere)
            r().TEmpresa.open();
        r().QRFormulas.print();
        if (openHere)
            r().TEmpresa.close();
        return testsupport::readPdf(path);
    }

    std::unique_ptr<TFRel_Formulas2> report;
};

inline QString companySql(const QString& razao = QStringLiteral("Confecções Serra Azul Ltda.")) {
    return QStringLiteral(
               "INSERT INTO Cad_Empresa (RazaoSocial, Endereco, Bairro, Cidade, UF, CEP, Inscricao, "
               "CGC, Email, Fone) VALUES ('%1', 'Rua dos Imigrantes, 1250', 'Distrito Industrial', "
               "'Caxias do Sul', 'RS', '95045-000', '029/0123456', '87.542.136/0001-01', "
               "'contato@serraazul.com.br', '(54)3222-1234')")
        .arg(razao);
}
