// The Datalayer: registration, the pending table, removal marks, dispatch
// and its edge cases, as one table of scenarios.
#include "ShellTestSupport.h"

#include "Datalayer.h"

namespace {

using shelltest::ClientTest;

// A subscriber that logs each call as name:event:first-payload-word, runs
// an optional action inside its handler and answers its answer.
struct Target {
    std::string name;
    // All targets of a test write to one shared log, so it shows the call order across targets.
    std::vector<std::string>* log = nullptr;
    uint32_t answer = 1;
    std::function<void()> inside;

    uint32_t Handle(uint32_t eventId, IMessageReader* reader)
    {
        // Reading a word moves the reader on, so a log line ending in 42 shows that this handler
        // started at the first payload word. The line is logged before "inside" runs, so entries
        // from nested calls come after it.
        log->push_back(name + ":" + std::to_string(eventId) + ":" + std::to_string(reader->ReadBits(32)));
        if (inside)
            inside();
        return answer;
    }
};

class DatalayerTest : public ClientTest {
public:
    // Fetched anew on each call, because EdgeCases destroys the instance between its cases and a
    // kept reference would dangle.
    Datalayer& Bus() { return *Datalayer::GetInstance(); }

    bool Register(uint32_t eventId, Target& target)
    {
        // Each call wraps the target in a new callback object, so a refused second registration
        // shows that the target is compared, not the callback pointer.
        return Bus().Register(eventId, NewDatalayerCallback(&target, &Target::Handle));
    }
    // Dispatches {7, event, 42, 43}: each handler must read 42 first.
    bool Dispatch(uint32_t eventId)
    {
        IMessageWriter* writer = nullptr;
        m_Engine.GetCommon()->CreateMessage(&writer);
        writer->AddRef();
        writer->WriteBits(7, 32);
        writer->WriteBits(eventId, 32);
        writer->WriteBits(42, 32);
        writer->WriteBits(43, 32);
        IMessageReader* reader = writer->CreateReader();
        reader->AddRef();
        // Skips the 7 and the event number, which leaves the reader at 42.
        reader->ReadBits(32);
        reader->ReadBits(32);
        const bool answer = Bus().Dispatch(eventId, reader);
        reader->Release();
        writer->Release();
        return answer;
    }

    std::vector<std::string> m_Log;
    Target A{"A", &m_Log, 1, nullptr}, B{"B", &m_Log, 1, nullptr}, C{"C", &m_Log, 1, nullptr};
    // Lets an "inside" action do its work once per case. Without it, a handler that dispatches its
    // own event would recurse without end.
    bool m_bNestedDone = false;
};

std::string Join(const std::vector<std::string>& parts)
{
    std::string text;
    // Empty parts add no space, so a case that calls no handler yields just its letters, such as
    // "TFT".
    for (const std::string& part : parts)
        if (!part.empty())
            text += (text.empty() ? "" : " ") + part;
    return text;
}

TEST_F(DatalayerTest, EdgeCases)
{
    // "run" returns one letter per answer; "expected" is those letters followed by the log entries
    // in call order.
    struct Case {
        const char* name;
        std::function<std::string(DatalayerTest&)> run;
        const char* expected;
    };
    // The answers in order (a braced list is evaluated left to right).
    auto Seq = [](std::initializer_list<bool> answers) {
        std::string text;
        for (bool answer : answers)
            text += answer ? "T" : "F";
        return text;
    };
    const Case cases[] = {
        {"a second registration of a target, before a dispatch, is refused",
         [&](DatalayerTest& t) { return Seq({t.Register(1, t.A), t.Register(1, t.A), t.Dispatch(1)}); },
         "TFT A:1:42"},
        {"a second registration of a target, after a dispatch, is refused",
         [&](DatalayerTest& t) {
             // The dispatch has merged A by now, so the refusal must come from the merged
             // handlers, not from the pending table.
             return Seq({t.Register(1, t.A), t.Dispatch(1), t.Register(1, t.A), t.Dispatch(1)});
         },
         "TTFT A:1:42 A:1:42"},
        {"one target may serve two events",
         [&](DatalayerTest& t) {
             return Seq({t.Register(1, t.A), t.Register(2, t.A), t.Dispatch(2), t.Dispatch(1)});
         },
         "TTTT A:2:42 A:1:42"},
        {"a handler registered from inside a handler waits for the next dispatch",
         [&](DatalayerTest& t) {
             // The action runs in both dispatches. The second time B is already merged, so that
             // registration is refused and B still runs once.
             t.A.inside = [&t] { t.Register(1, t.B); };
             return Seq({t.Register(1, t.A), t.Dispatch(1), t.Dispatch(1)});
         },
         "TTT A:1:42 A:1:42 B:1:42"},
        {"a handler unregistered by an earlier one is skipped, by a later one it already ran",
         [&](DatalayerTest& t) {
             // In the first dispatch A removes C before its turn, and B removes A after it ran.
             // The second dispatch therefore reaches B alone.
             t.A.inside = [&t] { t.Bus().Unregister(1, &t.C); };
             t.B.inside = [&t] { t.Bus().Unregister(1, &t.A); };
             return Seq({t.Register(1, t.A), t.Register(1, t.B), t.Register(1, t.C), t.Dispatch(1), t.Dispatch(1)});
         },
         "TTTTT A:1:42 B:1:42 B:1:42"},
        {"an event without handlers answers false, and pending ones are merged all the same",
         [&](DatalayerTest& t) {
             // The last T proves the merge: unregistering a target that is still pending answers
             // false, as a later case shows.
             return Seq({t.Register(2, t.A), t.Dispatch(1), t.Bus().Unregister(2, &t.A)});
         },
         "TFT"},
        {"an entry emptied by removals answers false",
         [&](DatalayerTest& t) {
             // The first dispatch after the removal still finds the marked entry, so it answers
             // true while calling nobody. It also clears the entry away, and the next one answers
             // false.
             return Seq({t.Register(1, t.A), t.Dispatch(1), t.Bus().Unregister(1, &t.A), t.Dispatch(1), t.Dispatch(1)});
         },
         "TTTTF A:1:42"},
        {"unregistering an unknown event or target answers false",
         [&](DatalayerTest& t) {
             return Seq({t.Bus().Unregister(5, &t.A), t.Register(1, t.A), t.Dispatch(1), t.Bus().Unregister(1, &t.B)});
         },
         "FTTF A:1:42"},
        // An object that unregisters and goes can be followed by a new one at
        // its address: the new registration stands, the old one goes.
        {"unregister then register before a dispatch keeps the new handler only",
         [&](DatalayerTest& t) {
             // The removal mark keeps the new registration from being refused as a duplicate.
             // Three dispatches give three log lines, so the old and the new handler never both
             // run.
             return Seq({t.Register(1, t.A), t.Dispatch(1), t.Bus().Unregister(1, &t.A), t.Register(1, t.A),
                         t.Dispatch(1), t.Dispatch(1)});
         },
         "TTTTTT A:1:42 A:1:42 A:1:42"},
        {"unregister then register inside a handler: the target hears the next dispatch once",
         [&](DatalayerTest& t) {
             // A returns as a new registration behind B, hence "B:1:42 A:1:42" in the second
             // dispatch.
             t.B.inside = [&t] {
                 if (t.m_bNestedDone)
                     return;
                 t.m_bNestedDone = true;
                 t.Bus().Unregister(1, &t.A);
                 t.Register(1, t.A);
             };
             return Seq({t.Register(1, t.A), t.Register(1, t.B), t.Dispatch(1), t.Dispatch(1)});
         },
         "TTTT A:1:42 B:1:42 B:1:42 A:1:42"},
        {"a failing handler is reported and the others still run",
         [&](DatalayerTest& t) {
             t.B.answer = 0;
             return Seq({t.Register(1, t.A), t.Register(1, t.B), t.Register(1, t.C), t.Dispatch(1)});
         },
         "TTTT A:1:42 B:1:42 C:1:42"},
        {"a subscriber gone while its registration is pending is never called",
         [&](DatalayerTest& t) {
             // Unregister answers false for the pending B yet cancels it: the first dispatch calls
             // only A, and B can then register again without being refused.
             return Seq({t.Register(1, t.A), t.Register(1, t.B), t.Bus().Unregister(1, &t.B), t.Dispatch(1),
                         t.Register(1, t.B), t.Dispatch(1)});
         },
         "TTFTTT A:1:42 A:1:42 B:1:42"},
        {"a dispatch from inside a handler neither merges nor disturbs the running one",
         [&](DatalayerTest& t) {
             // The nested dispatch of event 1 calls A again, and the guard makes that inner call
             // return at once. C shows up only in the last dispatch, after the outer one has
             // ended.
             t.A.inside = [&t] {
                 if (t.m_bNestedDone)
                     return;
                 t.m_bNestedDone = true;
                 t.Register(1, t.C);
                 t.Bus().Unregister(2, &t.B);
                 // The nested dispatch runs while the argument is built, so its handlers' entries
                 // stand before its own "n2=" or "n1=" entry.
                 t.m_Log.push_back(std::string("n2=") + (t.Dispatch(2) ? "T" : "F"));
                 t.m_Log.push_back(std::string("n1=") + (t.Dispatch(1) ? "T" : "F"));
             };
             return Seq({t.Register(1, t.A), t.Register(2, t.B), t.Register(1, t.B), t.Dispatch(1), t.Dispatch(2),
                         t.Dispatch(1)});
         },
         // Inside, event 2's one handler is marked and skipped, and the
         // registration of C waits; the outer loop then goes on to B. The
         // mark takes effect at the outer end.
         "TTTTFT A:1:42 n2=T A:1:42 B:1:42 n1=T B:1:42 A:1:42 B:1:42 C:1:42"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new instance gives every case empty tables; the targets and the log are reset below
        // for the same reason.
        Datalayer::DestroyInstance();
        m_Log.clear();
        m_bNestedDone = false;
        for (Target* target : {&A, &B, &C}) {
            target->answer = 1;
            target->inside = nullptr;
        }
        const std::string result = c.run(*this);
        EXPECT_EQ(Join({result, Join(m_Log)}), c.expected);
    }
}

TEST_F(DatalayerTest, AFailingHandlerPrintsOneLine)
{
    B.answer = 0;
    Register(1, A);
    Register(1, B);
    Register(1, C);
    // Cleared after the registrations, since the whole console is compared and must hold only what
    // the dispatch printed.
    m_Engine.ClearConsoleLines();
    EXPECT_TRUE(Dispatch(1));
    EXPECT_EQ(m_Engine.GetConsoleLines(),
              std::vector<std::string>{"Error, Call Datalayer Message Function return LTFALSE, MessageID=1"});
}

TEST_F(DatalayerTest, ACallbackWithoutTargetAnswersZero)
{
    DatalayerCallback* callback = NewDatalayerCallback(&A, &Target::Handle);
    EXPECT_EQ(callback->GetTarget(), &A);
    callback->ClearTarget();
    // The null reader would be used if Target::Handle ran, so the 0 comes from the callback
    // itself.
    EXPECT_EQ(callback->Invoke(1, nullptr), 0u);
    EXPECT_EQ(callback->GetTarget(), nullptr);
    // A callback that has lost its target is still accepted; only a null callback is refused.
    EXPECT_TRUE(Bus().Register(1, callback));
    EXPECT_FALSE(Bus().Register(1, nullptr));
}

} // namespace
