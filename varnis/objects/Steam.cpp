/*
 * Reads the jet's properties at creation, stores its particle parameters as effect data at the
 * initial update, and switches the jet on if it is set to start active. Being active shows as a
 * user flag on the object, and a jet with a positive damage or lifetime then keeps itself updating
 * every 0.1 s.
 */
#include "Steam.h"

#include "EngineInterfaces.h"
#include "EngineTypes.h"
#include "ServerUtilities.h"
#include "iltcommon.h"
#include "iltserver.h"

namespace {

constexpr uint32_t kSteamFlags = 0x1000100;
constexpr uint32_t kFlagActive = 128; // kind 2
constexpr float kSteamUpdate = 0.1f;

} // namespace

uint32_t Steam::EngineMessageFn(uint32_t code, void* data, float parameter)
{
    switch (code) {
    case MID_PRECREATE:
        if (auto* record = static_cast<ObjectCreateStruct*>(data))
            record->m_Flags |= kSteamFlags;
        // For other kinds of creation the fields keep their defaults.
        if ((parameter == PRECREATE_WORLDFILE || parameter == PRECREATE_STRINGPROP) && g_pClassLTServer) {
            GenericProp prop;
            if (g_pClassLTServer->GetPropGeneric("Damage", &prop) == LT_OK)
                m_fDamage = prop.m_Float;
            if (g_pClassLTServer->GetPropGeneric("Lifetime", &prop) == LT_OK)
                m_fLifetime = prop.m_Float;
            if (g_pClassLTServer->GetPropGeneric("StartActive", &prop) == LT_OK)
                m_bStartActive = prop.m_Bool ? 1 : 0;
            m_Steam.ReadProps();
        }
        break;
    case MID_INITIALUPDATE:
        // An object restored from a save game skips both the effect message and the activation.
        if (parameter != INITIALUPDATE_SAVEGAME && g_pClassLTServer) {
            CMessageRef message;
            message.Create();
            if (IMessageWriter* writer = message.Writer()) {
                writer->WriteBits(kEffectType, 8);
                m_Steam.Write(writer);
                CMessageRef read;
                message.GetRead(read);
                if (read.Reader())
                    g_pClassLTServer->SetObjectEffectMessage(m_hObject, read.Reader());
            }
            if (m_bStartActive)
                Activate();
            else
                ScheduleObjectUpdate(m_hObject, 0.0f);
        }
        break;
    case MID_UPDATE:
        ScheduleObjectUpdate(m_hObject, kSteamUpdate);
        break;
    default:
        break;
    }
    return BaseClass::EngineMessageFn(code, data, parameter);
}

void Steam::Activate()
{
    if (m_bActive)
        return;
    // The same bit is passed as value and mask, so the object's other user flags stay as they are.
    if (g_pClassLTCommon)
        g_pClassLTCommon->SetObjectFlags(m_hObject, OFT_User, kFlagActive, kFlagActive);
    // The default lifetime of -1 asks for no updates.
    if (m_fDamage > 0.0f || m_fLifetime > 0.0f)
        ScheduleObjectUpdate(m_hObject, kSteamUpdate);
    m_bActive = 1;
}
