/*
 * Reads a line limit when its object is created, hangs an effect message holding only the effect
 * type on the object at the first update, and then keeps itself scheduled by booking the next
 * update during each one.
 */
#include "DebugLineSystem.h"

#include "EngineInterfaces.h"
#include "EngineTypes.h"
#include "ServerUtilities.h"
#include "iltserver.h"

uint32_t DebugLineSystem::EngineMessageFn(uint32_t code, void* data, float parameter)
{
    switch (code) {
    case MID_PRECREATE:
        if ((parameter == PRECREATE_WORLDFILE || parameter == PRECREATE_STRINGPROP) && g_pClassLTServer) {
            int32_t maxLines = 0;
            if (g_pClassLTServer->GetPropLongInt("MaxLines", &maxLines) == LT_OK)
                m_nMaxLines = maxLines;
        }
        break;
    case MID_INITIALUPDATE: {
        if (!m_hObject)
            return 0;
        // The base class runs first here and its result is returned directly, so this message does
        // not reach the shared base call at the end a second time.
        const uint32_t result = BaseClass::EngineMessageFn(code, data, parameter);
        CMessageRef message;
        message.Create();
        if (message.Writer() && g_pClassLTServer) {
            message.Writer()->WriteBits(kEffectType, 8);
            CMessageRef read;
            message.GetRead(read);
            if (read.Reader())
                g_pClassLTServer->SetObjectEffectMessage(m_hObject, read.Reader());
        }
        ScheduleObjectUpdate(m_hObject, 0.1f);
        return result;
    }
    case MID_UPDATE:
        if (!m_hObject)
            return 0;
        ScheduleObjectUpdate(m_hObject, 0.1f);
        break;
    default:
        break;
    }
    return BaseClass::EngineMessageFn(code, data, parameter);
}
