// The module's instance-handle object, published as
// "IInstanceHandleServer.Default" (version 1).
#pragma once

#include "iservershell.h"

// Keeps one opaque instance handle for other code to set and read back; it is null until
// SetInstanceHandle is called, and the pointer is stored without taking ownership.
class CInstanceHandleServer final : public IInstanceHandleServer {
public:
    constexpr CInstanceHandleServer() = default;

    const char* GetClassName() override { return "CInstanceHandleServer"; }
    void SetInstanceHandle(void* handle) override { m_hInstance = handle; }
    void* GetInstanceHandle() override { return m_hInstance; }

private:
    void* m_hInstance = nullptr;
};

extern CInstanceHandleServer g_InstanceHandleServer;
