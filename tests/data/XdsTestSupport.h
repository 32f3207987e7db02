// Shared fixture of the data tests: a temp folder, the stream error hook
// captured, and a stream read to its end with every record handler call
// recorded.
#pragma once

#include "XdsWriter.h"
#include "LocalDataLoader.h"
#include "xds.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace kyvtest {

struct XdsEvent {
    uint16_t id;
    bool hasData;
    Bytes data;
    bool operator==(const XdsEvent&) const = default;
};

inline XdsEvent Start(uint16_t id)
{
    return {id, false, {}};
}
inline XdsEvent Data(uint16_t id, Bytes data)
{
    return {id, true, std::move(data)};
}
inline XdsEvent EndCode()
{
    return {0, false, {}};
}

inline void PrintTo(const XdsEvent& e, std::ostream* os)
{
    *os << "{" << e.id << (e.hasData ? " data " + std::to_string(e.data.size()) : std::string(" -")) << "}";
}

struct XdsRun {
    bool opened = false;
    std::vector<XdsEvent> events;
    std::vector<bool> results; // what each xdsReadRecord returned
};

class XdsFixture : public ::testing::Test {
protected:
    static std::vector<std::string>& Errors()
    {
        static std::vector<std::string> errors;
        return errors;
    }
    static int Hook(const char* message)
    {
        Errors().push_back(message);
        return 0;
    }

    void SetUp() override
    {
        Errors().clear();
        m_previousHook = xdsSetErrorHook(&XdsFixture::Hook);
        FreeLocalDataLoader();
        m_dir = std::filesystem::temp_directory_path() /
                ("kyv_data_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override
    {
        FreeLocalDataLoader();
        xdsSetErrorHook(m_previousHook);
        std::filesystem::remove_all(m_dir);
    }

    std::string PathOf(const std::string& name) const { return (m_dir / name).string(); }

    std::string WriteTemp(const std::string& name, const Bytes& bytes) const
    {
        std::string path = PathOf(name);
        WriteFileBytes(path, bytes);
        return path;
    }

    static void Record(void* context, uint16_t id, const void* data, uint32_t size)
    {
        auto* events = static_cast<std::vector<XdsEvent>*>(context);
        if (data) {
            const uint8_t* p = static_cast<const uint8_t*>(data);
            events->push_back({id, true, Bytes(p, p + size)});
        } else {
            events->push_back({id, false, {}});
        }
    }

    // Opens the bytes as a stream against the definition and reads it to its
    // end (at most 'maxReads' records). Shared: against the definition parsed
    // once beforehand (xdsOpenShared), as the table loader reads.
    // With 'unknownSize' the bytes come from memory, whose size the reader
    // cannot ask, as from a pipe.
    XdsRun ReadAll(const Bytes& bytes, const Bytes& definition, int maxReads = 32, bool shared = false,
                   bool unknownSize = false)
    {
        XdsRun run;
        Bytes copy = bytes;
        FILE* file = unknownSize ? fmemopen(copy.data(), copy.size(), "rb")
                                 : std::fopen(WriteTemp("stream.xds", bytes).c_str(), "rb");
        CxdsStream* parsed = shared ? xdsParseDefinition(definition.data(), definition.size()) : nullptr;
        CxdsStream* stream = shared ? xdsOpenShared(file, "LocalDatas", parsed, 'r')
                                    : xdsOpen(file, "LocalDatas", definition.empty() ? nullptr : definition.data(),
                                              definition.size(), 'r');
        run.opened = stream != nullptr;
        if (stream) {
            xdsSetRecordHandler(stream, &XdsFixture::Record, &run.events);
            for (int i = 0; i < maxReads; ++i) {
                bool more = xdsReadRecord(stream);
                run.results.push_back(more);
                if (!more)
                    break;
            }
            xdsClose(stream);
        }
        xdsClose(parsed);
        std::fclose(file);
        return run;
    }
    XdsRun ReadAll(const std::string& text, const Bytes& definition, bool shared = false)
    {
        return ReadAll(Bytes(text.begin(), text.end()), definition, 32, shared);
    }

    std::filesystem::path m_dir;
    xdsErrorHookFn m_previousHook = nullptr;
};

template <class T>
Bytes BytesOf(const T& value)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&value);
    return Bytes(p, p + sizeof(T));
}

} // namespace kyvtest
