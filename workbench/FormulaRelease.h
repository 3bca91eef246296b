#pragma once

#include <QString>

class TFFormula02;

namespace plat {
class TDataSet;
class TTable;
} // namespace plat

// The release of the main window's "Executar fórmula" button: the current provisional
// formula is copied into the released formula tables under a new code, after its cost is
// stored as its made product's catalogue cost; refused when the made product has been
// released already or was never created. All of it in one database transaction.
class FormulaRelease {
public:
    explicit FormulaRelease(TFFormula02& window) : w(window) {}
    void run();

private:
    bool steps(const QString& produto); // false: refused
    void checkMadeProduct(const QString& produto);
    bool releasedBefore(const QString& produto);
    void storeCost(const QString& produto);
    QString storeReleasedHeader(const QString& produto);
    void copyLines(plat::TDataSet& lines, plat::TTable& released, const QString& code);

    TFFormula02& w;
};
