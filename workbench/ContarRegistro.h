#pragma once

#include <QString>

// Formats a number as decimal text left-padded with "0" to a width (never cut).
class TContarRegistro {
public:
    int CasasDecimais() const { return FCasasDecimais; }
    void setCasasDecimais(int width);
    int Anterior() const { return FAnterior; }
    void setAnterior(int number);
    const QString& Novo() const { return FNovo; }
    // The formatted text cannot be assigned: the value is ignored.
    void setNovo(const QString&) {}

private:
    void recompute();
    int FCasasDecimais = 0;
    int FAnterior = 0;
    QString FNovo;
};
