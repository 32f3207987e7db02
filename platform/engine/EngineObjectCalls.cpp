// What the object system answers: the object calls of the server interface
// and the engine's object API for the host and the tests.
#include <cstdio>
#include <string>
#include <vector>

#include "EngineCore.h"
#include "EngineServer.h"
#include "KyvEngine.h"

HCLASS CEngineServer::GetClass(const char* name)
{
    return m_pEngine->m_ObjectSystem.GetClass(name);
}

HCLASS CEngineServer::GetObjectClass(HOBJECT object)
{
    return m_pEngine->m_ObjectSystem.GetObjectClass(object);
}

LTRESULT CEngineServer::IsKindOf(HCLASS object, HCLASS base)
{
    return m_pEngine->m_ObjectSystem.IsKindOf(object, base) ? LT_YES : LT_NO;
}

ILTBaseClass* CEngineServer::CreateObject(HCLASS objectClass, ObjectCreateStruct* record)
{
    return m_pEngine->m_ObjectSystem.Create(objectClass, record, nullptr, PRECREATE_NORMAL);
}

LTRESULT CEngineServer::GetPropGeneric(const char* name, GenericProp* value)
{
    return m_pEngine->m_ObjectSystem.GetPropGeneric(name, value);
}

LTRESULT CEngineServer::GetPropString(const char* name, char* buffer, uint32_t size)
{
    return m_pEngine->m_ObjectSystem.GetPropString(name, buffer, size);
}

LTRESULT CEngineServer::GetPropVector(const char* name, LTVector* value)
{
    return m_pEngine->m_ObjectSystem.GetPropVector(name, value);
}

LTRESULT CEngineServer::GetPropReal(const char* name, float* value)
{
    return m_pEngine->m_ObjectSystem.GetPropReal(name, value);
}

LTRESULT CEngineServer::GetPropLongInt(const char* name, int32_t* value)
{
    return m_pEngine->m_ObjectSystem.GetPropLongInt(name, value);
}

LTRESULT CEngineServer::SetObjectLightValue(HOBJECT object)
{
    if (!m_pEngine->m_Objects.Resolve(object))
        return LT_INVALIDPARAMS;
    m_pEngine->m_ObjectSystem.LogCall("SetObjectLightValue " + std::to_string(m_pEngine->m_Objects.GetId(object)));
    return LT_OK;
}

LTRESULT CEngineServer::SetLightData(HOBJECT object, float radius)
{
    if (!m_pEngine->m_Objects.Resolve(object))
        return LT_INVALIDPARAMS;
    char line[96];
    std::snprintf(line, sizeof(line), "SetLightData %u %g", m_pEngine->m_Objects.GetId(object), radius);
    m_pEngine->m_ObjectSystem.LogCall(line);
    return LT_OK;
}

LTRESULT CEngineServer::SetObjectColor(HOBJECT object, float r, float g, float b, float a)
{
    if (!m_pEngine->m_Objects.Resolve(object))
        return LT_INVALIDPARAMS;
    char line[128];
    std::snprintf(line, sizeof(line), "SetObjectColor %u %g %g %g %g", m_pEngine->m_Objects.GetId(object), r, g, b, a);
    m_pEngine->m_ObjectSystem.LogCall(line);
    return LT_OK;
}

LTRESULT CEngineServer::SetSkyDims(const LTVector* outerMin, const LTVector* outerMax, const LTVector* innerMin,
                                   const LTVector* innerMax)
{
    if (!outerMin || !outerMax || !innerMin || !innerMax)
        return LT_INVALIDPARAMS;
    char line[256];
    std::snprintf(line, sizeof(line), "SetSkyDims %g %g %g %g %g %g %g %g %g %g %g %g", outerMin->x, outerMin->y,
                  outerMin->z, outerMax->x, outerMax->y, outerMax->z, innerMin->x, innerMin->y, innerMin->z,
                  innerMax->x, innerMax->y, innerMax->z);
    m_pEngine->m_ObjectSystem.LogCall(line);
    return LT_OK;
}

LTRESULT CEngineServer::AddObjectToSky(HOBJECT object, uint32_t index)
{
    if (!m_pEngine->m_Objects.Resolve(object))
        return LT_INVALIDPARAMS;
    char line[96];
    std::snprintf(line, sizeof(line), "AddObjectToSky %u %u", m_pEngine->m_Objects.GetId(object), index);
    m_pEngine->m_ObjectSystem.LogCall(line);
    return LT_OK;
}

void CKyvEngine::RegisterObjectClasses(ClassDef** classes, int32_t count)
{
    m_pImpl->m_ObjectSystem.RegisterClasses(classes, count);
}

void CKyvEngine::ReleaseObjectClasses()
{
    m_pImpl->m_ObjectSystem.ReleaseAll();
}

ILTBaseClass* CKyvEngine::CreateWorldObject(const char* className, const std::vector<CWorldProp>& props,
                                            ObjectCreateStruct* record)
{
    ObjectCreateStruct local{};
    local.m_Scale = LTVector(1.0f, 1.0f, 1.0f);
    ObjectCreateStruct* target = record ? record : &local;
    return m_pImpl->m_ObjectSystem.Create(m_pImpl->m_ObjectSystem.GetClass(className), target, &props,
                                          PRECREATE_WORLDFILE);
}

ILTBaseClass* CKyvEngine::GetServerObject(HOBJECT object) const
{
    return m_pImpl->m_ObjectSystem.GetServerObject(object);
}

std::vector<std::string> CKyvEngine::GetObjectCallLog() const
{
    return m_pImpl->m_ObjectSystem.GetCallLog();
}
