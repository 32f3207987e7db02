// The engine's records of calls (the client's calls, the object system's
// log) keep the latest ones only: a long run (the chaos player's, a session
// left running) draws frames for hours, and every frame adds a few lines.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

// The most lines a call record holds; once full, the older half goes.
inline constexpr size_t kCallRecordLimit = size_t(1) << 16;

template <class Line>
void AppendCallRecord(std::vector<Line>& record, Line line)
{
    if (record.size() >= kCallRecordLimit)
        record.erase(record.begin(), record.begin() + kCallRecordLimit / 2);
    record.push_back(std::move(line));
}
