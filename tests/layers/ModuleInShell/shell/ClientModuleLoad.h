/*
 * Declares the load step that QuenloModuleLoad hands straight on to.
 */
#pragma once

void ClientModuleLoad();
