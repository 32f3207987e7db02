/*
 * Gives a server object the alpha sent in its create record. Read unpacks the message,
 * InitFromStruct keeps the alpha and looks up the object's kind, and Init uses both, so it must
 * run after InitFromStruct.
 */
#include "ObjectAlphaFX.h"

#include <cstring>

#include "ClientInterfaces.h"
#include "ClientUtilities.h"
#include "MessageRef.h"
#include "iltclient.h"
#include "iltcommon.h"
#include "iltmessage.h"

namespace {

constexpr uint32_t kTranslucentFlag = 4096;

} // namespace

void ObjectAlphaCreateStruct::Read(IMessageReader* reader)
{
    // The values carry no tags, so order and bit widths must match the sender; fAlpha comes last
    // and is reached by reading the rest.
    bFlag1 = reader->ReadBits(1);
    nValue2 = reader->ReadBits(32);
    nValue3 = reader->ReadBits(32);
    vVector4 = ReadVector(reader);
    vVector5 = ReadVector(reader);
    vVector6 = ReadVector(reader);
    nValue7 = reader->ReadBits(8);
    bFlag8 = reader->ReadBits(1);
    nValue9 = reader->ReadBits(8);
    vVector10 = ReadVector(reader);
    nValue11 = reader->ReadBits(32);
    nValue12 = reader->ReadBits(32);
    nValue13 = reader->ReadBits(32);
    nValue14 = reader->ReadBits(8);
    fAlpha = ReadFloat(reader);
}

bool CObjectAlphaFX::InitFromStruct(const SFXCREATESTRUCT* record)
{
    if (!CSpecialFX::InitFromStruct(record))
        return false;
    m_fAlpha = static_cast<const ObjectAlphaCreateStruct*>(record)->fAlpha;
    m_nObjectKind = 0;
    if (m_hServerObject && g_pLTClient)
        g_pLTClient->GetObjectKind(m_hServerObject, &m_nObjectKind);
    return true;
}

bool CObjectAlphaFX::Init(ILTClient* client)
{
    if (!CSpecialFX::Init(client))
        return false;
    // Objects of other kinds, or with a kind left at 0, keep their look, yet the effect still
    // starts successfully.
    if (!m_hServerObject || (m_nObjectKind != 1 && m_nObjectKind != 2 && m_nObjectKind != 4))
        return true;
    if (g_pLTCommon)
        g_pLTCommon->SetObjectFlags(m_hServerObject, 0, kTranslucentFlag, kTranslucentFlag);
    // SetObjectColor takes all four channels, so the current red, green and blue are read and
    // passed back; the old alpha is dropped.
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
    m_pClientDE->GetObjectColor(m_hServerObject, &r, &g, &b, &a);
    m_pClientDE->SetObjectColor(m_hServerObject, r, g, b, m_fAlpha);
    return true;
}
