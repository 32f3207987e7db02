// One line of the multi-line edit box, as the edit-line pool of CHUDSystem
// holds it.
// PLACEHOLDER: only what the pool needs (construction and destruction)
// exists; the line's runs and drawing do not yet.
#pragma once

class CHUDEditLine {
public:
    CHUDEditLine() = default;
    ~CHUDEditLine() = default;
    CHUDEditLine(const CHUDEditLine&) = delete;
    CHUDEditLine& operator=(const CHUDEditLine&) = delete;
};
