/*
 * Runs an action and turns any exception into false, so that none unwinds into the Qt code that
 * called.
 */
#include "platform/forms/Guard.h"

#include "platform/forms/Application.h"
#include "platform/text/Exceptions.h"

namespace plat {

bool guarded(const std::function<void()>& action) noexcept {
    try {
        action();
        return true;
    } catch (const EAbort&) {
        return false;
    } catch (...) {
        Application::handleException(std::current_exception());
        return false;
    }
}

} // namespace plat
