// What a module's load built, in build order; unload destroys it backwards.
// Both modules keep their load-time objects this way.
#pragma once

#include <memory>
#include <utility>
#include <vector>

class CModuleObjects {
public:
    template <typename T, typename... Args>
    T* Make(Args&&... args)
    {
        auto object = std::make_unique<TOwned<T>>(std::forward<Args>(args)...);
        T* raw = &object->m_Object;
        m_Objects.push_back(std::move(object));
        return raw;
    }
    void DestroyAll()
    {
        while (!m_Objects.empty())
            m_Objects.pop_back();
    }
    bool IsEmpty() const { return m_Objects.empty(); }

private:
    struct IOwned {
        virtual ~IOwned() = default;
    };
    template <typename T>
    struct TOwned final : IOwned {
        template <typename... Args>
        explicit TOwned(Args&&... args) : m_Object(std::forward<Args>(args)...) {}
        T m_Object;
    };
    std::vector<std::unique_ptr<IOwned>> m_Objects;
};
