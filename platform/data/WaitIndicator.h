#pragma once

namespace plat {

// Shows the user that the program is waiting for the database; the user interface
// installs one (the wait cursor). Every statement runs inside a Scope; nested scopes
// show one wait.
class WaitIndicator {
public:
    virtual ~WaitIndicator() = default;

    // The indicator to use from now on; nullptr for none.
    static void install(WaitIndicator* indicator);

    class Scope {
    public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

protected:
    virtual void beginWait() = 0;
    virtual void endWait() = 0;
};

} // namespace plat
