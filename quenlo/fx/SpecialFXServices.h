// The client effects' side of the client shell's special-effect service:
// installed at the module's load, taken out at its unload.
#pragma once

class ISpecialFXService;

void InstallSpecialFXService();
void UninstallSpecialFXService();
// The implementation the load installs.
ISpecialFXService* GetSpecialFXServiceImpl();
