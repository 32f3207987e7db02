// The process-wide registry of the world models that change with the game
// (doors, switches, gates): each registers itself under its 32-bit id, and
// the game keeps a 32-bit state per id, which outlives the object so that a
// model made again takes the state it had.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

class BaseClass;

class CActiveWorldModelManage {
public:
    // Built on first use, destroyed at exit.
    static CActiveWorldModelManage& GetInstance();

    CActiveWorldModelManage(const CActiveWorldModelManage&) = delete;
    CActiveWorldModelManage& operator=(const CActiveWorldModelManage&) = delete;

    // A model registered again under the same id replaces the first.
    void RegisterModel(uint32_t id, BaseClass* model);
    // Only the registered model itself leaves; a later one under the id stays.
    void UnregisterModel(uint32_t id, BaseClass* model);
    // Null for an id nobody registered.
    BaseClass* FindModel(uint32_t id) const;

    void SetModelState(uint32_t id, uint32_t state);
    // False (and 'state' untouched) for an id without a state.
    bool GetModelState(uint32_t id, uint32_t& state) const;

    // Forgets the models and the states (a new world).
    void Clear();
    size_t GetModelCount() const { return m_Models.size(); }

private:
    CActiveWorldModelManage() = default;

    std::unordered_map<uint32_t, BaseClass*> m_Models;
    std::unordered_map<uint32_t, uint32_t> m_States;
};
