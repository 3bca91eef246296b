#include "platform/data/WaitIndicator.h"

namespace plat {

namespace {

WaitIndicator* g_installed = nullptr;
WaitIndicator* g_showing = nullptr; // the indicator the outermost open scope began
int g_depth = 0;

} // namespace

void WaitIndicator::install(WaitIndicator* indicator) {
    if (g_showing == g_installed)
        g_showing = nullptr; // a scope still open ends nothing
    g_installed = indicator;
}

WaitIndicator::Scope::Scope() {
    if (g_depth++ > 0)
        return;
    g_showing = g_installed;
    if (g_showing)
        g_showing->beginWait();
}

WaitIndicator::Scope::~Scope() {
    if (--g_depth > 0 || !g_showing)
        return;
    WaitIndicator* indicator = g_showing;
    g_showing = nullptr;
    indicator->endWait();
}

} // namespace plat
