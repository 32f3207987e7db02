// The client's parts, bound in the order the client module's load binds them:
// its state, the effect services, the script bindings, the screens and every
// window family's hooks. The module's load runs it; a program that links the
// client's code (the world benchmark) runs the same.
#pragma once

void StartClientParts();
