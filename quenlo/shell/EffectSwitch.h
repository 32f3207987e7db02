// The near and far switch of a switchable special-effect object: engine
// elements by handle that are on while the object is near the camera, and
// elements by code that are on while it is far.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CEffectSwitch {
public:
    enum : uint8_t { kFar = 0, kNear = 1 };
    // At most this many handles and codes.
    static constexpr size_t kMaxHandles = 10;
    static constexpr size_t kMaxCodes = 20;

    // The lists of the effect's creation message (extra entries are
    // dropped): the object counts as near, with its handles off, so that the
    // first far switches its codes on.
    void SetLists(const std::vector<uint32_t>& handles, const std::vector<uint8_t>& codes);
    // Only keeps the lists (extra entries dropped); nothing is switched.
    void StoreLists(const std::vector<uint32_t>& handles, const std::vector<uint8_t>& codes);
    void EnableHandles(bool on);
    void EnableCodes(bool on);
    // Nothing when the state is already 'nearState'; otherwise the codes
    // follow "far", the handles "near".
    void SetNear(int32_t nearState);

    uint8_t GetState() const { return m_nState; }
    const std::vector<uint32_t>& GetHandles() const { return m_Handles; }
    const std::vector<uint8_t>& GetCodes() const { return m_Codes; }

private:
    uint8_t m_nState = kFar;
    std::vector<uint32_t> m_Handles;
    std::vector<uint8_t> m_Codes;
};
