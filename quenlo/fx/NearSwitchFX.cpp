/*
 * Fills an effect switch with the handle and code lists of a server message. InitFromMessage reads
 * through ReadUpdate and follows its StoreLists with SetLists, while a ReadUpdate on its own stops
 * at StoreLists.
 */
#include "NearSwitchFX.h"

#include <vector>

#include "iltmessage.h"

bool CNearSwitchFX::InitFromMessage(HOBJECT serverObject, IMessageReader* message)
{
    if (!CSpecialFX::InitFromMessage(serverObject, message))
        return false;
    ReadUpdate(message);
    // Copies: the lists are set from themselves.
    const std::vector<uint32_t> handles = m_Switch.GetHandles();
    const std::vector<uint8_t> codes = m_Switch.GetCodes();
    m_Switch.SetLists(handles, codes);
    return true;
}

bool CNearSwitchFX::ReadUpdate(IMessageReader* message)
{
    if (!message)
        return false;
    const uint32_t handleCount = message->ReadBits(8);
    std::vector<uint32_t> handles;
    handles.reserve(CEffectSwitch::kMaxHandles);
    for (uint32_t i = 0; i < handleCount; ++i) {
        // Read before the size check: a count of 12 uses up 12 handles of 32 bits but keeps 10,
        // leaving the reader at the code count.
        const uint32_t handle = message->ReadBits(32);
        if (handles.size() < CEffectSwitch::kMaxHandles)
            handles.push_back(handle);
    }
    const uint32_t codeCount = message->ReadBits(8);
    std::vector<uint8_t> codes;
    codes.reserve(CEffectSwitch::kMaxCodes);
    for (uint32_t i = 0; i < codeCount; ++i) {
        const uint8_t code = uint8_t(message->ReadBits(8));
        if (codes.size() < CEffectSwitch::kMaxCodes)
            codes.push_back(code);
    }
    m_Switch.StoreLists(handles, codes);
    return true;
}
