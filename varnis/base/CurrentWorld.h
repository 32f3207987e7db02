// The running world's name. The server shell keeps it and tells the client;
// it sits above the specs that start worlds, so it installs itself here when
// it is made. Nothing is recorded while none is installed.
#pragma once

class ICurrentWorldKeeper {
public:
    virtual ~ICurrentWorldKeeper() = default;
    // Null is ignored; otherwise stored and sent to every client as {17, name}.
    virtual void SetCurrentWorld(const char* fileName) = 0;
};

// The installed keeper, or null.
void SetCurrentWorldKeeper(ICurrentWorldKeeper* keeper);
ICurrentWorldKeeper* GetCurrentWorldKeeper();
