#pragma once

#include <functional>

namespace plat {

// Every entry from Qt into the program's code (slots, event overrides, timers) runs
// through here: the silent abort ends the action quietly, any other exception is shown
// in the standard error box. Returns whether `action` completed.
bool guarded(const std::function<void()>& action) noexcept;

} // namespace plat
