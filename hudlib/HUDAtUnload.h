// CHUDAtUnload: the toolkit's singletons are torn down with the module that
// holds them. A function-local one runs its function when the module is
// unloaded (or the program ends, whichever comes first), as any static of
// the module is destroyed. std::atexit would not do: a handler registered
// through it may run at process exit, after the module's code has gone
// (a thread sanitizer's interceptor does exactly that).
#pragma once

class CHUDAtUnload {
public:
    explicit CHUDAtUnload(void (*function)()) : m_pFunction(function) {}
    ~CHUDAtUnload()
    {
        if (m_pFunction)
            m_pFunction();
    }
    CHUDAtUnload(const CHUDAtUnload&) = delete;
    CHUDAtUnload& operator=(const CHUDAtUnload&) = delete;

private:
    void (*m_pFunction)();
};
