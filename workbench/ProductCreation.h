#pragma once

#include <QString>

class TFFormula02;
class CommandTransaction;

// The product creation of the main window's "Criar Produto" button: the made product of
// the current provisional formula goes into the catalogue under the next product code,
// with the header's description and the formula's cost, becomes the header's made product
// and gets its input line; all of it in one database transaction.
class ProductCreation {
public:
    explicit ProductCreation(TFFormula02& window) : w(window) {}
    void run();

private:
    void steps();
    void totalCost();
    QString largestCode();
    QString storeNewProduct();
    void storeMadeProduct(const QString& code);
    void storeInputLine(const QString& code);

    TFFormula02& w;
};
