/*
 * Holds the one hook table, created empty on first use.
 */
#include "LoginScreenHooks.h"

LoginScreenHooks& GetLoginScreenHooks()
{
    static LoginScreenHooks hooks;
    return hooks;
}
