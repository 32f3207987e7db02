// The client effects' part of the module's load: the shell's effect service.
#pragma once

void InstallClientFXService();
void UninstallClientFXService();
