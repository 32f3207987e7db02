// Windows that write what reaches them into a shared log, for the tests of
// the toolkit's windows, screens and window manager.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "HUDDialog.h"
#include "HUDLabel.h"
#include "HUDPanel.h"
#include "HUDScreen.h"

using ProbeLog = std::vector<std::string>;

inline std::string ProbeEntry(const std::string& name, const char* what, const HUD_POSITION& at)
{
    return name + " " + what + " " + std::to_string(at.x) + "," + std::to_string(at.y);
}

// Logs every mouse and key handler ("A ldown 5,5", "A keydown 13") and the
// render state, then runs the base behaviour of Base.
template <typename Base>
class CProbe : public Base {
public:
    template <typename... Args>
    CProbe(ProbeLog* log, std::string name, Args&&... args) : Base(std::forward<Args>(args)...), m_pLog(log), m_Name(std::move(name))
    {
        Base::EnableKeyInput(true);
    }

    void OnLButtonDown(CHUDMouseMessage* m) override { Log("ldown", m); Base::OnLButtonDown(m); }
    void OnLButtonUp(CHUDMouseMessage* m) override { Log("lup", m); Base::OnLButtonUp(m); }
    void OnRButtonDown(CHUDMouseMessage* m) override { Log("rdown", m); Base::OnRButtonDown(m); }
    void OnRButtonUp(CHUDMouseMessage* m) override { Log("rup", m); Base::OnRButtonUp(m); }
    void OnLButtonDblClk(CHUDMouseMessage* m) override { Log("ldbl", m); Base::OnLButtonDblClk(m); }
    void OnRButtonDblClk(CHUDMouseMessage* m) override { Log("rdbl", m); Base::OnRButtonDblClk(m); }
    void OnMouseMove(CHUDMouseMessage* m) override { Log("move", m); Base::OnMouseMove(m); }
    void OnMouseWheel(CHUDMouseMessage* m) override { Log("wheel", m); Base::OnMouseWheel(m); }
    void OnMouseEnter(CHUDMouseMessage* m) override { m_pLog->push_back(m_Name + " enter"); Base::OnMouseEnter(m); }
    void OnMouseLeave() override { m_pLog->push_back(m_Name + " leave"); Base::OnMouseLeave(); }
    void OnKeyDown(CHUDKeyMessage* m) override { m_pLog->push_back(m_Name + " keydown " + std::to_string(m->m_Key)); Base::OnKeyDown(m); }
    void OnKeyUp(CHUDKeyMessage* m) override { m_pLog->push_back(m_Name + " keyup " + std::to_string(m->m_Key)); Base::OnKeyUp(m); }
    void OnChar(CHUDKeyMessage* m) override { m_pLog->push_back(m_Name + " char " + std::to_string(int(m->m_Char))); Base::OnChar(m); }
    int Render(CHUDRenderMessage* m) override
    {
        m_pLog->push_back(m_Name + " render " + std::to_string(m->m_State));
        return Base::Render(m);
    }

    // Clears the log entries of this window only.
    const std::string& Name() const { return m_Name; }

private:
    void Log(const char* what, CHUDMouseMessage* m) { m_pLog->push_back(ProbeEntry(m_Name, what, m->m_Pos)); }

    ProbeLog* m_pLog;
    std::string m_Name;
};

using CProbeWindow = CProbe<CHUDWindow>;

// Runs a step once, from inside its next draw, as a window's own Render may
// show or move other windows.
template <typename Base>
class CActsOnDraw : public Base {
public:
    using Base::Base;
    int Render(CHUDRenderMessage* m) override
    {
        if (std::function<void()> step = std::exchange(m_Next, nullptr))
            step();
        return Base::Render(m);
    }
    std::function<void()> m_Next;
};
using CProbeDialog = CProbe<CHUDDialog>;
using CProbeContainer = CProbe<CHUDContainer>;

// A plain window of type 2 under a parent.
inline CProbeWindow* MakeProbeWindow(ProbeLog* log, const char* name, CHUDContainer* parent, int32_t id,
                                     const HUD_RECT& rect)
{
    return new CProbeWindow(log, name, 2, parent, id, rect);
}

// A dialog added to the screen, visible.
inline CProbeDialog* MakeProbeDialog(ProbeLog* log, const char* name, CHUDScreen* screen, int32_t id,
                                     const HUD_RECT& rect)
{
    auto* dialog = new CProbeDialog(log, name, nullptr, id, rect);
    if (screen)
        screen->AddWindow(dialog);
    return dialog;
}

// The log entries that begin with the prefix.
inline ProbeLog Entries(const ProbeLog& log, const std::string& prefix)
{
    ProbeLog out;
    for (const std::string& entry : log)
        if (entry.compare(0, prefix.size(), prefix) == 0)
            out.push_back(entry);
    return out;
}
