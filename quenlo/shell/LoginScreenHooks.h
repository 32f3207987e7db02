// What the client shell asks of the login screen's windows, which are built
// above it. Each window fills its entries while it exists and clears them
// when it goes; an empty entry means the window is not there, and the
// caller does nothing.
#pragma once

struct LoginScreenHooks {
    // The server list: fetch the level descriptions from "svrlevel.xml"
    // beside the executable (console command "TestSvrLevel").
    void (*testLocalServerLevel)() = nullptr;
};

LoginScreenHooks& GetLoginScreenHooks();
