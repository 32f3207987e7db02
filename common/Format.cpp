/*
 * Formats printf-style text, narrow or UTF-16, from an array of typed arguments instead of a
 * va_list. The entry points at the end go through FormatCore, which sets up a Sink over the output
 * buffer and a Formatter that walks the format string. Run parses each conversion into a Spec,
 * takes the next argument and hands both to Convert. A conversion whose argument is absent or of
 * the wrong kind is copied to the output as written, so a mismatch shows in the text instead of
 * misreading memory. Output that does not fit is dropped, and the result is terminated whenever
 * there is a buffer to write to.
 */
#include "KyvFormat.h"

#include "KyvCodePage.h"

#include <cstdio>
#include <cstring>

namespace {

// Output into a caller's buffer, cut at capacity - 1 units.
template <typename C>
struct Sink {
    // Holds one unit more than limit; FormatCore puts the terminator there, so length never passes
    // limit.
    C* buffer;
    size_t limit; // units that may be written before the terminator
    size_t length = 0;

    bool Full() const { return length >= limit; }
    void Put(C c)
    {
        if (length < limit)
            buffer[length++] = c;
    }
    void Put(const C* s, size_t n)
    {
        // Cannot wrap, because length stays at or below limit. Text that is too long is cut, not
        // refused.
        size_t room = limit - length;
        if (n > room)
            n = room;
        if (n) {
            std::memcpy(buffer + length, s, n * sizeof(C));
            length += n;
        }
    }
    void Fill(C c, size_t n)
    {
        for (size_t i = 0; i < n && length < limit; ++i)
            buffer[length++] = c;
    }
};

enum class Size { kDefault, kChar, kShort, kLong, kLongLong, kPtr, kI32, kLongDouble, kWide };

struct Spec {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool alt = false;
    bool zero = false;
    int width = 0;
    // -1 means none was given. It has to differ from 0, since %.0s prints nothing while %s prints
    // the whole text.
    int precision = -1;
    Size size = Size::kDefault;
    char conv = 0;
};

// Widths and precisions past the buffer cannot show anyway; keeping them
// small keeps the run-time's own formatter inside its scratch buffer.
constexpr int kMaxField = static_cast<int>(KYV_FORMAT_BUFFER_SIZE);

// Only the upper end is limited; callers deal with negative values first.
int ClampField(long long v) { return v > kMaxField ? kMaxField : static_cast<int>(v); }

bool IsIntegerArg(const KyvFormatArg& a)
{
    return a.kind == KyvFormatArg::kSigned || a.kind == KyvFormatArg::kUnsigned ||
           a.kind == KyvFormatArg::kPointer;
}

// Signed values are sign-extended to 64 bits, so -1 becomes all ones and narrowing it to any
// smaller size still gives -1.
uint64_t RawBits(const KyvFormatArg& a)
{
    switch (a.kind) {
    case KyvFormatArg::kSigned:
        return static_cast<uint64_t>(a.i);
    case KyvFormatArg::kUnsigned:
        return a.u;
    case KyvFormatArg::kPointer:
        return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(a.p));
    default:
        return 0;
    }
}

template <typename C>
size_t UnitLength(const C* s, int precision)
{
    size_t n = 0;
    // With a precision the text is read no further than that: it need not be
    // terminated.
    if (precision >= 0) {
        while (n < static_cast<size_t>(precision) && s[n])
            ++n;
    } else {
        while (s[n])
            ++n;
    }
    return n;
}

// Builds the run-time's own conversion for numbers: flags, width, precision.
size_t BuildNumberFormat(char* f, const Spec& spec, const char* length, char conv)
{
    size_t n = 0;
    f[n++] = '%';
    if (spec.left)
        f[n++] = '-';
    if (spec.plus)
        f[n++] = '+';
    if (spec.space)
        f[n++] = ' ';
    if (spec.alt)
        f[n++] = '#';
    if (spec.zero)
        f[n++] = '0';
    // A width of 0 is written too; the run-time reads that 0 as the zero flag, which does nothing
    // without a width.
    n += static_cast<size_t>(std::snprintf(f + n, 16, "%d", spec.width));
    if (spec.precision >= 0)
        n += static_cast<size_t>(std::snprintf(f + n, 16, ".%d", spec.precision));
    while (*length)
        f[n++] = *length++;
    f[n++] = conv;
    f[n] = 0;
    return n;
}

template <typename C>
void PutNarrowDigits(Sink<C>& out, const char* s, size_t n)
{
    if constexpr (sizeof(C) == 1) {
        out.Put(s, n);
    } else {
        // Number text is widened unit by unit without the code page. The cast through unsigned
        // char keeps a high byte from being sign-extended.
        for (size_t i = 0; i < n && !out.Full(); ++i)
            out.Put(static_cast<C>(static_cast<unsigned char>(s[i])));
    }
}

// Writes text of n units padded to the field width. The Windows run-time pads
// strings and characters with zeros too when the 0 flag is given.
template <typename C>
void PutPadded(Sink<C>& out, const Spec& spec, const C* s, size_t n)
{
    size_t width = spec.width > 0 ? static_cast<size_t>(spec.width) : 0;
    // The comparison guards the unsigned subtraction: text wider than its field gets no padding
    // and is not cut.
    size_t pad = width > n ? width - n : 0;
    if (!spec.left)
        out.Fill(spec.zero ? C('0') : C(' '), pad);
    out.Put(s, n);
    if (spec.left)
        out.Fill(C(' '), pad);
}

// State of one formatting run. The next index is shared by conversions and by '*' widths and
// precisions, so arguments must be taken strictly in the order the format names them.
template <typename C>
struct Formatter {
    Sink<C>& out;
    const KyvFormatArg* args;
    size_t argCount;
    size_t next = 0;
    char* scratch; // KYV_FORMAT_BUFFER_SIZE bytes for the run-time's number formatting

    static constexpr bool kWideFormat = sizeof(C) == 2;

    const KyvFormatArg* Take()
    {
        if (next < argCount)
            return &args[next++];
        // Counts on past the end and returns null, which the conversions refuse, so a format with
        // too few arguments shows its surplus conversions as text.
        ++next;
        return nullptr;
    }

    // Returns false when the argument does not fit the conversion; the
    // caller then copies the conversion as text.
    bool Convert(const Spec& spec, const KyvFormatArg* a)
    {
        switch (spec.conv) {
        case 'd':
        case 'i':
        case 'u':
        case 'o':
        case 'x':
        case 'X':
            return Integer(spec, a);
        case 'e':
        case 'E':
        case 'f':
        case 'F':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            return Floating(spec, a);
        case 'c':
        case 'C':
            return Character(spec, a);
        case 's':
        case 'S':
            return String(spec, a);
        case 'p':
            return Pointer(spec, a);
        default:
            return false; // %n is never written
        }
    }

    // Tells whether %c or %s expects UTF-16. An h prefix forces narrow and l or w forces wide;
    // otherwise lower case follows the format's own width and upper case is the opposite. So %S in
    // a narrow format takes wide text, and in a wide format narrow text.
    bool WideOperand(const Spec& spec) const
    {
        if (spec.size == Size::kShort)
            return false;
        if (spec.size == Size::kLong || spec.size == Size::kWide)
            return true;
        bool lower = spec.conv == 'c' || spec.conv == 's';
        return lower == kWideFormat;
    }

    bool Integer(const Spec& spec, const KyvFormatArg* a)
    {
        if (!a || !IsIntegerArg(*a))
            return false;
        uint64_t bits = RawBits(*a);
        bool isSigned = spec.conv == 'd' || spec.conv == 'i';
        long long sv = 0;
        unsigned long long uv = 0;
        // The prefix, not the argument's stored type, sets how many bits count: %hhd of 200 prints
        // -56.
        switch (spec.size) {
        case Size::kChar:
            sv = static_cast<int8_t>(bits), uv = static_cast<uint8_t>(bits);
            break;
        case Size::kShort:
            sv = static_cast<int16_t>(bits), uv = static_cast<uint16_t>(bits);
            break;
        case Size::kLongLong:
        case Size::kPtr:
            sv = static_cast<int64_t>(bits), uv = bits;
            break;
        // Plain, l and I32 all mean 32 bits, as long does on Windows. A 64-bit value needs ll,
        // I64, j, I, z or t: %d of 5000000000 prints 705032704.
        default:
            sv = static_cast<int32_t>(bits), uv = static_cast<uint32_t>(bits);
            break;
        }
        // The common case, a plain %d, %u or %x, without the run-time's formatter.
        if (!spec.left && !spec.plus && !spec.space && !spec.alt && !spec.zero && spec.width == 0 &&
            spec.precision < 0 && spec.conv != 'o') {
            char digits[24];
            char* end = digits + sizeof(digits);
            char* p = end;
            bool negative = isSigned && sv < 0;
            // Negating in unsigned arithmetic keeps the lowest 64-bit value correct, where
            // negating sv itself would overflow.
            unsigned long long v = isSigned ? (negative ? 0ull - static_cast<unsigned long long>(sv)
                                                        : static_cast<unsigned long long>(sv))
                                            : uv;
            unsigned base = (spec.conv == 'x' || spec.conv == 'X') ? 16 : 10;
            const char* set = spec.conv == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
            // Digits are produced from the last to the first, filling the array from its end. The
            // loop runs at least once so that zero prints as "0".
            do {
                *--p = set[v % base];
                v /= base;
            } while (v);
            if (negative)
                *--p = '-';
            PutNarrowDigits(out, p, static_cast<size_t>(end - p));
            return true;
        }
        char f[64];
        // Always "ll", because sv and uv are 64-bit variables by now, already narrowed to the size
        // the format asked for.
        BuildNumberFormat(f, spec, "ll", spec.conv);
        int n = isSigned ? std::snprintf(scratch, KYV_FORMAT_BUFFER_SIZE, f, sv)
                         : std::snprintf(scratch, KYV_FORMAT_BUFFER_SIZE, f, uv);
        PutScratch(n);
        return true;
    }

    bool Floating(const Spec& spec, const KyvFormatArg* a)
    {
        if (!a || a->kind != KyvFormatArg::kDouble)
            return false;
        char f[64];
        // No length prefix is passed on: the argument is held as a double, and an L would make the
        // run-time read a long double.
        BuildNumberFormat(f, spec, "", spec.conv);
        PutScratch(std::snprintf(scratch, KYV_FORMAT_BUFFER_SIZE, f, a->d));
        return true;
    }

    bool Pointer(const Spec& spec, const KyvFormatArg* a)
    {
        if (!a || a->kind == KyvFormatArg::kDouble)
            return false;
        // Any pointer shows its address, text pointers included.
        uint64_t bits = a->kind == KyvFormatArg::kStringA   ? reinterpret_cast<uintptr_t>(a->s)
                        : a->kind == KyvFormatArg::kStringW ? reinterpret_cast<uintptr_t>(a->w)
                                                            : RawBits(*a);
        char digits[32];
        // Zero-padded upper-case hex without 0x, as wide as the pointer: in a 64-bit build 0x7FF6
        // prints as 0000000000007FF6.
        int n = std::snprintf(digits, sizeof(digits), "%0*llX", static_cast<int>(2 * sizeof(void*)),
                              static_cast<unsigned long long>(bits));
        C text[32];
        for (int i = 0; i < n; ++i)
            text[i] = static_cast<C>(digits[i]);
        Spec padded = spec;
        // The address already has its leading zeros, so a wider field is filled with spaces even
        // if the 0 flag was given.
        padded.zero = false;
        PutPadded(out, padded, text, static_cast<size_t>(n));
        return true;
    }

    void PutScratch(int n)
    {
        if (n <= 0)
            return;
        size_t len = static_cast<size_t>(n);
        // snprintf returns the length it wanted, not what it stored, so the count is brought back
        // to what scratch really holds.
        if (len >= KYV_FORMAT_BUFFER_SIZE)
            len = KYV_FORMAT_BUFFER_SIZE - 1;
        PutNarrowDigits(out, scratch, len);
    }

    bool Character(const Spec& spec, const KyvFormatArg* a)
    {
        if (!a || (a->kind != KyvFormatArg::kSigned && a->kind != KyvFormatArg::kUnsigned))
            return false;
        uint64_t bits = RawBits(*a);
        if constexpr (kWideFormat) {
            char16_t unit;
            if (WideOperand(spec)) {
                unit = static_cast<char16_t>(bits);
            } else {
                char byte = static_cast<char>(bits);
                std::u16string w;
                KyvAnsiToWide(&byte, 1, w);
                // A single byte may convert to nothing; a question mark then keeps the field one
                // unit wide.
                unit = w.empty() ? u'?' : w[0];
            }
            PutPadded(out, spec, &unit, 1);
        } else {
            if (WideOperand(spec)) {
                char16_t unit = static_cast<char16_t>(bits);
                std::string s;
                KyvWideToAnsi(&unit, 1, s);
                PutPadded(out, spec, s.data(), s.size());
            } else {
                char byte = static_cast<char>(bits);
                PutPadded(out, spec, &byte, 1);
            }
        }
        return true;
    }

    bool String(const Spec& spec, const KyvFormatArg* a)
    {
        bool wide = WideOperand(spec);
        // The argument's kind must match exactly, since reading narrow text as wide or the reverse
        // would run past its terminator.
        if (!a || a->kind != (wide ? KyvFormatArg::kStringW : KyvFormatArg::kStringA))
            return false;
        if (wide ? a->w == nullptr : a->s == nullptr) {
            static const char16_t kNullW[] = u"(null)";
            static const char kNullA[] = "(null)";
            size_t n = 6;
            if (spec.precision >= 0 && static_cast<size_t>(spec.precision) < n)
                n = static_cast<size_t>(spec.precision);
            if constexpr (kWideFormat)
                PutPadded(out, spec, kNullW, n);
            else
                PutPadded(out, spec, kNullA, n);
            return true;
        }
        if constexpr (kWideFormat) {
            if (wide) {
                PutPadded(out, spec, a->w, UnitLength(a->w, spec.precision));
            } else {
                std::u16string w;
                // Precision counts converted units, so the source is measured to its terminator,
                // converted whole and cut afterwards.
                KyvAnsiToWide(a->s, UnitLength(a->s, -1), w);
                if (spec.precision >= 0 && w.size() > static_cast<size_t>(spec.precision))
                    w.resize(static_cast<size_t>(spec.precision));
                PutPadded(out, spec, w.data(), w.size());
            }
        } else {
            if (wide) {
                std::string s;
                KyvWideToAnsi(a->w, UnitLength(a->w, -1), s);
                if (spec.precision >= 0 && s.size() > static_cast<size_t>(spec.precision))
                    s.resize(static_cast<size_t>(spec.precision));
                PutPadded(out, spec, s.data(), s.size());
            } else {
                PutPadded(out, spec, a->s, UnitLength(a->s, spec.precision));
            }
        }
        return true;
    }

    void Run(const C* format)
    {
        if (!format)
            return;
        const C* p = format;
        while (*p && !out.Full()) {
            if (*p != C('%')) {
                const C* run = p;
                while (*p && *p != C('%'))
                    ++p;
                out.Put(run, static_cast<size_t>(p - run));
                continue;
            }
            const C* start = p++;
            if (*p == C('%')) {
                out.Put(C('%'));
                ++p;
                continue;
            }
            Spec spec;
            bool ok = true;
            for (;; ++p) {
                if (*p == C('-'))
                    spec.left = true;
                else if (*p == C('+'))
                    spec.plus = true;
                else if (*p == C(' '))
                    spec.space = true;
                else if (*p == C('#'))
                    spec.alt = true;
                else if (*p == C('0'))
                    spec.zero = true;
                else
                    break;
            }
            if (*p == C('*')) {
                ++p;
                const KyvFormatArg* w = Take();
                if (!w || (w->kind != KyvFormatArg::kSigned && w->kind != KyvFormatArg::kUnsigned)) {
                    ok = false;
                } else {
                    long long v = static_cast<int32_t>(RawBits(*w));
                    // A negative '*' width means left-justify: -8 becomes the left flag and width
                    // 8. Negating as long long is safe even for the lowest int.
                    if (v < 0) {
                        spec.left = true;
                        v = -v;
                    }
                    spec.width = ClampField(v);
                }
            } else {
                long long v = 0;
                while (*p >= C('0') && *p <= C('9')) {
                    // Once past the limit v stops growing, so a long row of digits cannot overflow
                    // it, yet the digits are still consumed.
                    if (v <= kMaxField)
                        v = v * 10 + (*p - C('0'));
                    ++p;
                }
                spec.width = ClampField(v);
            }
            if (*p == C('.')) {
                ++p;
                if (*p == C('*')) {
                    ++p;
                    const KyvFormatArg* pr = Take();
                    if (!pr || (pr->kind != KyvFormatArg::kSigned && pr->kind != KyvFormatArg::kUnsigned)) {
                        ok = false;
                    } else {
                        long long v = static_cast<int32_t>(RawBits(*pr));
                        // A negative '*' precision counts as none given, whereas a bare '.' below
                        // gives precision 0.
                        spec.precision = v < 0 ? -1 : ClampField(v);
                    }
                } else {
                    long long v = 0;
                    while (*p >= C('0') && *p <= C('9')) {
                        if (v <= kMaxField)
                            v = v * 10 + (*p - C('0'));
                        ++p;
                    }
                    spec.precision = ClampField(v);
                }
            }
            // Longer prefixes are tested before their shorter beginnings: hh before h, ll before
            // l, and I64 and I32 before a lone I.
            if (p[0] == C('h') && p[1] == C('h')) {
                spec.size = Size::kChar, p += 2;
            } else if (p[0] == C('h')) {
                spec.size = Size::kShort, ++p;
            } else if (p[0] == C('l') && p[1] == C('l')) {
                spec.size = Size::kLongLong, p += 2;
            } else if (p[0] == C('l')) {
                spec.size = Size::kLong, ++p;
            } else if (p[0] == C('I') && p[1] == C('6') && p[2] == C('4')) {
                spec.size = Size::kLongLong, p += 3;
            } else if (p[0] == C('I') && p[1] == C('3') && p[2] == C('2')) {
                spec.size = Size::kI32, p += 3;
            } else if (p[0] == C('I') || p[0] == C('z') || p[0] == C('t')) {
                spec.size = Size::kPtr, ++p;
            } else if (p[0] == C('j')) {
                spec.size = Size::kLongLong, ++p;
            } else if (p[0] == C('L')) {
                spec.size = Size::kLongDouble, ++p;
            } else if (p[0] == C('w')) {
                spec.size = Size::kWide, ++p;
            }
            static const char kConversions[] = "diouxXeEfFgGaAcCsSpn";
            // The terminator needs its own test because strchr also finds the 0 that ends the
            // list. The 0x7F test stops a wide unit such as 0x0164 from being cut down to 'd'.
            if (*p == 0 || *p > 0x7F || !std::strchr(kConversions, static_cast<char>(*p))) {
                // Not a conversion: the text stays as written, no argument used.
                out.Put(start, static_cast<size_t>(p - start));
                // p stays on the unit that did not fit, and the loop goes on from there: "%5%d"
                // prints "%5" and then handles %d as usual.
                continue;
            }
            spec.conv = static_cast<char>(*p++);
            // Taken even when the '*' argument was bad, and for %n, which Convert refuses, so
            // later conversions still get their own arguments.
            const KyvFormatArg* a = Take();
            if (!ok || !Convert(spec, a))
                out.Put(start, static_cast<size_t>(p - start));
        }
    }
};

// One set per thread, so threads can format at the same time without a lock, and large buffers
// stay off the stack.
thread_local char t_scratch[KYV_FORMAT_BUFFER_SIZE];
thread_local char t_bufferA[KYV_FORMAT_BUFFER_SIZE];
thread_local char16_t t_bufferW[KYV_FORMAT_BUFFER_SIZE];

template <typename C>
size_t FormatCore(C* buffer, size_t capacity, const C* format, const KyvFormatArg* args, size_t argCount)
{
    // Must come before capacity - 1, which would wrap at zero. A capacity of 1 yields just the
    // terminator.
    if (!buffer || capacity == 0)
        return 0;
    Sink<C> sink{buffer, capacity - 1};
    Formatter<C> f{sink, args, argCount, 0, t_scratch};
    f.Run(format);
    buffer[sink.length] = 0;
    // The units actually written, without the terminator. Unlike snprintf, it does not tell how
    // long the uncut text would have been.
    return sink.length;
}

} // namespace

size_t KyvFormatToBufferA(char* buffer, size_t capacity, const char* format, const KyvFormatArg* args,
                          size_t argCount)
{
    return FormatCore(buffer, capacity, format, args, argCount);
}

size_t KyvFormatToBufferW(char16_t* buffer, size_t capacity, const char16_t* format,
                          const KyvFormatArg* args, size_t argCount)
{
    return FormatCore(buffer, capacity, format, args, argCount);
}

void FormatArgsA(std::string& out, const char* format, const KyvFormatArg* args, size_t argCount)
{
    // The text is finished in the thread's buffer before out changes, so an argument may point
    // into out itself. Results longer than KYV_FORMAT_BUFFER_SIZE - 1 units are cut.
    size_t n = FormatCore(t_bufferA, KYV_FORMAT_BUFFER_SIZE, format, args, argCount);
    out.assign(t_bufferA, n);
}

void FormatArgsW(std::u16string& out, const char16_t* format, const KyvFormatArg* args, size_t argCount)
{
    size_t n = FormatCore(t_bufferW, KYV_FORMAT_BUFFER_SIZE, format, args, argCount);
    out.assign(t_bufferW, n);
}
