// The tooltip, as the tooltip pool of CHUDSystem holds it.
// PLACEHOLDER: only what the pool needs (construction and the virtual
// destructor) exists; the tooltip's content and drawing do not yet.
#pragma once

class CHUDTips {
public:
    CHUDTips() = default;
    virtual ~CHUDTips() = default;
    CHUDTips(const CHUDTips&) = delete;
    CHUDTips& operator=(const CHUDTips&) = delete;
};
