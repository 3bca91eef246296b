#include "workbench/ContarRegistro.h"

#include "platform/text/Convert.h"

void TContarRegistro::setCasasDecimais(int width) {
    FCasasDecimais = width;
    recompute();
}

void TContarRegistro::setAnterior(int number) {
    FAnterior = number;
    recompute();
}

void TContarRegistro::recompute() {
    // The zeros go in front of the whole text, a minus sign included.
    QString text = plat::intToStr(FAnterior);
    for (int missing = FCasasDecimais - int(text.size()); missing > 0; --missing)
        text.prepend(QLatin1Char('0'));
    FNovo = text;
}
