/*
 * Stores the handler records that RaiseEvent looks up and turns a message into a Lua call on the
 * source's own script thread. That thread has to exist first: until CreateScriptState or
 * LoadScriptFile has made one, exports and script calls return 0. Watches form a list through the
 * source, and its destructor clears them, which is how a raise in progress learns that the source
 * is gone.
 */
#include "HUDEventSource.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "HUDScriptHost.h"
#include "HUDSystem.h"

CHUDSourceWatch::CHUDSourceWatch(CHUDEventSource* source) : m_pSource(source), m_pNext(source->m_pWatches)
{
    source->m_pWatches = this;
}

CHUDSourceWatch::~CHUDSourceWatch()
{
    if (!m_pSource)
        return;
    // Walking the addresses of the links lets the head and a later entry be unlinked by the same
    // assignment.
    for (CHUDSourceWatch** link = &m_pSource->m_pWatches; *link; link = &(*link)->m_pNext)
        if (*link == this) {
            *link = m_pNext;
            break;
        }
}

CHUDEventSource::~CHUDEventSource()
{
    ForgetScriptObject(this);
    // The watches outlive this object on the stacks of the raising calls; from here on their
    // Alive() is false and their destructors leave the source alone.
    for (CHUDSourceWatch* watch = m_pWatches; watch; watch = watch->m_pNext)
        watch->m_pSource = nullptr;
}

int CHUDEventSource::AddEventHandler(void* target, int32_t eventId, std::function<void(CHUDMessage*)> method)
{
    // Makes the record if the id is new. Only the native half is written, so a script handler
    // under the same id stays.
    HUD_EVENT_HANDLER& record = m_Handlers[eventId];
    record.target = target;
    record.method = std::move(method);
    return 1;
}

int CHUDEventSource::AddScriptHandler(CHUDEventSource* scriptOwner, int32_t eventId, const std::string& function)
{
    HUD_EVENT_HANDLER& record = m_Handlers[eventId];
    record.scriptOwner = scriptOwner;
    record.scriptFunction = function;
    return 1;
}

int CHUDEventSource::RemoveEventHandler(int32_t eventId)
{
    // Drops the native and the script half together. A handler may do this during a raise, so
    // RaiseEvent looks the record up again after each call.
    return m_Handlers.erase(eventId) ? 1 : 0;
}

HUD_EVENT_HANDLER* CHUDEventSource::GetEventHandler(int32_t eventId)
{
    auto found = m_Handlers.find(eventId);
    return found == m_Handlers.end() ? nullptr : &found->second;
}

int CHUDEventSource::CreateScriptState()
{
    m_pScriptState = GetScriptHost()->NewThread();
    return m_pScriptState ? 1 : 0;
}

int CHUDEventSource::LoadScriptFile(const std::string& path)
{
    if (!CreateScriptState())
        return 0;
    std::string text;
    // An unreadable file returns 0 but keeps the new thread, whereas a script that fails to
    // compile or run resets it to null below.
    if (!GetHUDSystem()->ReadTextFile(path.c_str(), text))
        return 0;
    if (luaL_loadstring(m_pScriptState, text.c_str()) == 0 && lua_pcall(m_pScriptState, 0, LUA_MULTRET, 0) == 0) {
        lua_settop(m_pScriptState, 0);
        return 1;
    }
    lua_settop(m_pScriptState, 0);
    m_pScriptState = nullptr;
    return 0;
}

int CHUDEventSource::ExportToScript(void* object, const char* className, const char* globalName)
{
    if (!m_pScriptState)
        return 0;
    ExportScriptObject(m_pScriptState, object, className, globalName);
    return 1;
}

int CHUDEventSource::CallScriptHandler(const std::string& function, CHUDMessage* message)
{
    lua_State* state = m_pScriptState;
    if (!state || !message)
        return 0;
    // lua_pcall expects the function below its arguments, so it is pushed first; each path that
    // makes no call has to pop it again.
    lua_getfield(state, LUA_GLOBALSINDEX, function.c_str());
    int arguments = 0;
    // Null for a message that is no notify message; the cases below then pass 0 or a null pointer
    // as the second argument.
    auto* notify = dynamic_cast<CHUDNotifyMessage*>(message);
    switch (message->GetType()) {
    case 102:
    case 103:
    case 104:
        break;
    case 107:
    case 112:
    case 113:
    case 115:
        lua_pushnumber(state, message->GetSenderID());
        arguments = 1;
        break;
    case 109:
        lua_pushnumber(state, message->GetSenderID());
        lua_pushnumber(state, notify ? notify->GetWord(0) : 0u);
        arguments = 2;
        break;
    case 117:
        lua_pushnumber(state, message->GetSenderID());
        lua_pushlightuserdata(state, notify ? notify->GetObject<void>(0) : nullptr);
        arguments = 2;
        break;
    case 122:
    case 123:
    case 124:
        lua_pushnumber(state, message->GetSenderID());
        lua_pushnumber(state, notify ? notify->GetInt(0) : 0);
        arguments = 2;
        break;
    case 114: {
        if (!notify) {
            lua_pop(state, 1);
            return 1;
        }
        lua_pushnumber(state, message->GetSenderID());
        lua_pushnumber(state, notify->GetWord(0));
        // One result is requested, so a function that returns nothing yields nil. Lua also counts
        // a numeric string as a number, so "0" refuses like 0.
        if (lua_pcall(state, 2, 1, 0) != 0) {
            lua_settop(state, 0);
            return 0;
        }
        // The filter's answer: false or 0 refuses the character; no answer
        // (nil) leaves it accepted.
        if (lua_isboolean(state, -1))
            notify->SetWord(1, lua_toboolean(state, -1) ? 1u : 0u);
        else if (lua_isnumber(state, -1))
            notify->SetWord(1, lua_tonumber(state, -1) != 0 ? 1u : 0u);
        lua_pop(state, 1);
        return 1;
    }
    default:
        // Other types never reach the script, yet count as handled.
        lua_pop(state, 1);
        return 1;
    }
    if (lua_pcall(state, arguments, 0, 0) == 0)
        return 1;
    lua_settop(state, 0);
    return 0;
}
