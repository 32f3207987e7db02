// The common interface: message writers and object flags.
#include "EngineCommon.h"

#include "EngineCore.h"
#include "EngineMessage.h"

LTRESULT CEngineCommon::CreateMessage(IMessageWriter** message)
{
    if (!message)
        return LT_INVALIDPARAMS;
    *message = new CEngineMessageWriter(&m_pEngine->m_MessageContext);
    return LT_OK;
}

LTRESULT CEngineCommon::SetObjectFlags(HOBJECT object, uint32_t kind, uint32_t flags, uint32_t mask)
{
    LTObjectHandle* target = m_pEngine->m_Objects.Resolve(object);
    if (!target || kind >= OFT_Count)
        return LT_INVALIDPARAMS;
    target->m_Flags[kind] = (target->m_Flags[kind] & ~mask) | (flags & mask);
    return LT_OK;
}

LTRESULT CEngineCommon::GetObjectFlags(HOBJECT object, uint32_t kind, uint32_t* flags)
{
    LTObjectHandle* target = m_pEngine->m_Objects.Resolve(object);
    if (!target || kind >= OFT_Count || !flags)
        return LT_INVALIDPARAMS;
    *flags = target->m_Flags[kind];
    return LT_OK;
}
