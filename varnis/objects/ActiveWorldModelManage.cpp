/*
 * Keeps two independent maps under the same ids, one of live models and one of states. The model
 * pointers are not owned, so a model has to unregister before it is destroyed.
 */
#include "ActiveWorldModelManage.h"

CActiveWorldModelManage& CActiveWorldModelManage::GetInstance()
{
    static CActiveWorldModelManage instance;
    return instance;
}

void CActiveWorldModelManage::RegisterModel(uint32_t id, BaseClass* model)
{
    if (model)
        m_Models[id] = model;
}

void CActiveWorldModelManage::UnregisterModel(uint32_t id, BaseClass* model)
{
    const auto found = m_Models.find(id);
    // If B has replaced A under id 7, A's late unregistering finds B there and changes nothing.
    if (found != m_Models.end() && found->second == model)
        m_Models.erase(found);
}

BaseClass* CActiveWorldModelManage::FindModel(uint32_t id) const
{
    const auto found = m_Models.find(id);
    return found != m_Models.end() ? found->second : nullptr;
}

void CActiveWorldModelManage::SetModelState(uint32_t id, uint32_t state)
{
    // Needs no registered model, and overwrites any earlier state.
    m_States[id] = state;
}

bool CActiveWorldModelManage::GetModelState(uint32_t id, uint32_t& state) const
{
    const auto found = m_States.find(id);
    if (found == m_States.end())
        return false;
    state = found->second;
    return true;
}

void CActiveWorldModelManage::Clear()
{
    m_Models.clear();
    m_States.clear();
}
