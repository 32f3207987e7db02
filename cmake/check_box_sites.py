#!/usr/bin/env python3
"""Checks every call that waits for the player.

    check_box_sites.py ROOT FOLDER... [--types FOLDER...] [--known FILE] [--list] [--requests] [--why NAME]

A modal loop (a blocking box's, any ShowModal, the window manager's drag
loop, any loop that runs frames until the player lets go) runs game frames
and server messages while it waits: the window that asked may be hidden or
destroyed, a list it pointed into refilled, and the world left, before the
loop ends. So is everything that calls it: a call waits when a modal loop can
be reached from it, however many functions lie between, whatever they return.

The check reads every .h and .cpp under the FOLDERs of ROOT (quenlo and
hudlib) and derives the waiting set from the code:

- a modal loop is a loop (while, for, do) that runs the engine's frame pass
  (ILTClient::IsShutdownRequested, or a function that calls it) in its body
  or its condition; the function holding it waits;
- a function waits when it calls one that waits: the call is resolved by
  name and place as the compiler would, near enough: a qualified call
  (Class::F, ns::F) through the class and its bases or the namespace; a
  call through an object (obj.F, p->F, Get()->F) through the object's type
  (a local, a parameter, a member, a global, an auto made from new, a cast
  or a call's return type), with the overrides of a virtual member; a bare
  call through the caller's class and its bases, else the free functions
  (those of an unnamed namespace or static in the caller's file only); a
  lambda kept in a local, or a function or member pointer taken in the
  caller (or its file), through what it holds; a lambda handed straight to
  a function that calls that parameter;
- repeated until no new function turns up;
- a function that waits only under a test of one of its parameters against
  constants (if (action == 258 || action == 259) ...), or only through a
  call that passes its parameter on to such a test, waits only for those
  values: a call passing another constant does not wait.

Callbacks stored for later (event handlers, a box's answer callback) run
from the toolkit's dispatch, which watches its source: a callback that waits
is checked like any other function, but its dispatch is not followed.

For every call of a waiting function it reports:

- a read of this, a member (m_...), a member function of the caller's class
  or of its bases, or a pointer, reference or view found before the call (a
  local or a parameter), after the call without the owner check (a
  CHUDBoxOwner made before the call) asked between: Shown() before any
  read; Exists() only where what follows merely tidies the caller's own
  state (a member set, cleared or tested, a Clear..., Reset...,
  Restore..., Release..., End..., Stop..., Unlock..., Enable..., Hide...,
  Close..., Remove... or Focus... of its own or of a part it holds, its
  own Show(false)). A pointer assigned again after the call is found again, and an
  out-parameter only stored into is the caller's own. "After" follows the
  function's statements from the call: out of the blocks it stands in, past
  the other branches of its if, to the first return every path reaches;
- an answer (of a function that returns a number) compared only against
  Cancel or No, so that a loop ended another way answers for the player.

A function that answers one of a few constants whenever it waited (a flag
that is false after its box, -1 after it told the player; a return after
its own Shown() does not count for a call through this) lets its caller's
test of the answer decide: if (!F()) return; goes on only when nothing
waited. A flag that is false whenever it waited, but where its own Shown()
held (a call through this), is an owner check: a read under if (flag) is
covered. The message a handler is handed (a CHUD...Message, a message
reader) lives in the frame of the dispatch that runs it and outlasts the
wait.

The box a function makes itself (a local made with new, on which it calls
ShowModal) is its own and may be read after it.

--requests reports a request to the server (ToServer, Send..., Request...)
made after a wait without the owner check, as a read (a survey: a request
may act for the player rather than for the window). --why NAME prints the
chain by which NAME waits.

--types names folders whose classes are known by name only (a receiver of
such a type reaches nothing here). KNOWN lists exceptions, one "path:
function: why it is safe" a line (path relative to ROOT). --list prints
every waiting function and every waiting call with what guards it.

Prints how many waiting calls and functions it found, each fault, and exits
1 when there is one.
"""
import os
import re
import sys

SOURCES = ('.h', '.cpp')
# The engine's frame pass: one frame, then whether the engine shuts down.
FRAME_PASS = 'IsShutdownRequested'

PATTERNS = {}


def cached(pattern):
    if pattern not in PATTERNS:
        PATTERNS[pattern] = re.compile(pattern)
    return PATTERNS[pattern]


KEYWORDS = {
    'if', 'for', 'while', 'switch', 'return', 'sizeof', 'catch', 'new', 'delete', 'static_cast', 'dynamic_cast',
    'reinterpret_cast', 'const_cast', 'decltype', 'alignof', 'noexcept', 'static_assert', 'operator', 'defined',
    'typeid', 'throw', 'do', 'else', 'case', 'default', 'using', 'template', 'typename', 'explicit', 'assert',
}

# Answers that mean the player declined (or nothing at all).
CANCELISH = re.compile(r'(?:Cancel|NotShown|\bk\w*No\b|_NO\b|\bk\w*Refuse\w*)')
# Strings held by value (a pointer to one's characters, a reference to one
# or a view of one is no copy).
STRING_TYPES = re.compile(r'\b(?:std::)?(?:u16string|string|wstring)\b(?!\s*[*&])|'
                          r'\bfunction\s*<')


LEXEMES = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)


def blank(text):
    """Comments and the insides of string and character literals as spaces,
    so that positions and line numbers stay right."""
    def keep(m):
        t = m.group(0)
        if t[0] in '"\'':
            return t[0] + re.sub(r'[^\n]', ' ', t[1:-1]) + t[-1]
        return re.sub(r'[^\n]', ' ', t)
    return LEXEMES.sub(keep, text)


def line_of(text, index):
    return text.count('\n', 0, index) + 1


def matching(text, start, opening, closing):
    """The index of the bracket closing the one at text[start]."""
    depth = 0
    for i in range(start, len(text)):
        if text[i] == opening:
            depth += 1
        elif text[i] == closing:
            depth -= 1
            if not depth:
                return i
    return len(text) - 1


def opening_of(text, end, opening, closing):
    """The index of the bracket opening the one closing at text[end]."""
    depth = 0
    for i in range(end, -1, -1):
        if text[i] == closing:
            depth += 1
        elif text[i] == opening:
            depth -= 1
            if not depth:
                return i
    return 0



LAMBDA = re.compile(r'\[[^\[\];]*\]\s*(?:\(([^()]*(?:\([^()]*\)[^()]*)*)\))?\s*(?:mutable\s*)?(?:->\s*[\w:<>]+\s*)?\{')


def lambdas_in(fn, text):
    """The lambdas written in a function's body, each a function of its own
    (a lambda kept in a local, auto ask = [...](...) { ... }, named after it)."""
    found = []
    i = fn.body_start + 1
    while True:
        m = LAMBDA.search(text, i, fn.body_end)
        if not m:
            break
        # An index or an array, not a lambda: the bracket follows a name or a bracket.
        before = text[max(0, m.start() - 1):m.start()]
        if re.match(r'[\w\])]', before):
            i = m.start() + 1
            continue
        open_ = m.end() - 1
        end = matching(text, open_, '{', '}')
        named = re.search(r'\bauto\s+(\w+)\s*=\s*$', text[max(0, m.start() - 60):m.start()])
        name = named.group(1) if named else '<lambda>'
        lam = Function(fn.path, (fn.name + '::' + name) if not named else name, fn.cls, m.group(1) or '',
                       open_, end, True, fn)
        found.append(lam)
        found += lambdas_in(lam, text)
        i = end + 1
    return found


def innermost(functions, index):
    best = None
    for f in functions:
        if f.body_start < index < f.body_end and (best is None or f.body_start > best.body_start):
            best = f
    return best



def call_end(text, match_end):
    """The index just past the call whose '(' ends match_end (or is inside it)."""
    open_ = text.rfind('(', 0, match_end)
    return matching(text, open_, '(', ')') + 1


def statement_start(text, index, lower):
    i = index
    while i > lower:
        if text[i - 1] in ';{}':
            break
        i -= 1
    return i


def statement_end(text, index, upper):
    depth = 0
    for i in range(index, upper):
        c = text[i]
        if c in '({[':
            depth += 1
        elif c in ')}]':
            if depth == 0:
                return i
            depth -= 1
        elif c == ';' and depth == 0:
            return i
    return upper


DECL_POINTER = re.compile(
    r'(?:^\s*|[;{}(,]\s*|\bconst\s+)(?:const\s+)?(?:[\w:]+(?:\s*<[^;=(){}]*>)?)\s*(?:const\s*)?([*&]+)\s*(?:const\s+)?(\w+)\s*'
    r'(?:[=;,){\[]|$)', re.M)
DECL_VIEW = re.compile(r'\b(?:const\s+)?(\w*View)\s+(\w+)\s*[{(=]')
DECL_VIEW_LIST = re.compile(r'\b(?:const\s+)?(\w*View)\s+(\w+\s*\{[^{};]*\}(?:\s*,\s*\w+\s*\{[^{};]*\})+)')
DECL_OWNER = re.compile(r'\bCHUDBoxOwner\s+(\w+)\s*[({]')
DECL_NEW = re.compile(r'\b(\w+)\s*=\s*new\b')


DISPATCHED = re.compile(r'\b\w*(?:Message|MessageReader)\s*\*')


def pointer_names(decls_text, params):
    """Names of pointers, references and views declared in the text, and in the parameters."""
    names = {}
    for m in DECL_POINTER.finditer(decls_text):
        whole = decls_text[max(0, m.start() - 60):m.end()]
        if STRING_TYPES.search(whole[-(m.end() - m.start()) - 10:]):
            continue
        # The message being handled (or its reader) lives in the frame of the
        # dispatch that runs the handler: it outlasts the wait.
        stmt_end = decls_text.find(';', m.end())
        declared = decls_text[m.start():stmt_end if stmt_end >= 0 else m.end()]
        if DISPATCHED.search(declared):
            continue
        names[m.group(2)] = 'pointer' if '*' in m.group(1) else 'reference'
    for m in DECL_VIEW.finditer(decls_text):
        names[m.group(2)] = 'view'
    for m in DECL_VIEW_LIST.finditer(decls_text):
        for v in re.findall(r'(\w+)\s*\{', m.group(2)):
            names[v] = 'view'
    for p in split_params(params):
        if STRING_TYPES.search(p) or DISPATCHED.search(p):
            continue
        m = re.search(r'([*&]+)\s*(\w+)\s*(?:=[^,]*)?$', p.strip())
        if m:
            names[m.group(2)] = 'pointer parameter' if '*' in m.group(1) else 'reference parameter'
    for k in list(names):
        if k in KEYWORDS or k in ('this', 'nullptr', 'const'):
            del names[k]
    return names


def split_params(params):
    out, depth, cur = [], 0, []
    for c in params:
        if c in '(<[{':
            depth += 1
        elif c in ')>]}':
            depth -= 1
        if c == ',' and depth == 0:
            out.append(''.join(cur))
            cur = []
        else:
            cur.append(c)
    if ''.join(cur).strip():
        out.append(''.join(cur))
    return out



def is_inside(fn, outer):
    while fn is not None:
        if fn is outer:
            return True
        fn = fn.parent
    return False



def answer_variable(text, call, fn):
    """The variable the call's answer goes into, or None."""
    s = statement_start(text, call.start, fn.body_start + 1)
    head = text[s:call.start]
    m = re.search(r'(\w+)\s*=\s*$', head)
    if m and not re.search(r'[=!<>]=\s*$', head):
        return m.group(1)
    return None



def comparisons(text, fn, call):
    """The constants the answer is compared against (or tested as a truth)."""
    found = []
    tail = text[call.end:call.end + 120]
    m = re.match(r'\s*([=!]=)\s*([\w:]+)', tail)
    if m:
        found.append(m.group(2))
    head = text[max(fn.body_start, call.start - 80):call.start]
    m = re.search(r'([\w:]+)\s*([=!]=)\s*$', head)
    if m:
        found.append(m.group(1))
    var = answer_variable(text, call, fn)
    if var:
        after = text[call.end:fn.body_end]
        for m in re.finditer(r'\b%s\s*([=!]=)\s*([\w:]+)' % re.escape(var), after):
            found.append(m.group(2))
        for m in re.finditer(r'([\w:]+)\s*([=!]=)\s*%s\b' % re.escape(var), after):
            found.append(m.group(1))
        for m in re.finditer(r'\bswitch\s*\(\s*%s\s*\)' % re.escape(var), after):
            sw_open = after.find('{', m.end())
            sw_end = matching(after, sw_open, '{', '}')
            found += re.findall(r'\bcase\s+([\w:]+)\s*:', after[sw_open:sw_end])
    return found


def cancelish(constant):
    """An answer that is no yes: 0 (no answer), No (4) or Cancel (8), by
    number or by a name that says Cancel or No."""
    if re.fullmatch(r'\d+', constant):
        return int(constant) in (0, 4, 8)
    return bool(CANCELISH.search(constant))


def reached_after(text, fn, call):
    """The spans of the function's text that may run after the call, in
    order: from the call on, statement by statement, out of the blocks it
    stands in, past the else branches of an if whose branch it is in and past
    the rest of a switch or loop it breaks out of, up to the first return
    every path reaches or the function's end. A loop that holds the call may
    run its body again: the whole body counts then."""
    spans = []
    upper = fn.body_end
    head = text[statement_start(text, call.start, fn.body_start + 1):call.start]
    head = re.sub(r'^(?:\s*(?:case\s+(?:[^:;]|::)*[^:]|default)\s*:(?!:))*', '', head)
    stmt_end = statement_end(text, call.end, upper)
    if re.match(r'\s*return\b', head):
        return [(call.end, stmt_end)]
    seg = call.end
    decided = decide(text, fn, call, stmt_end, upper)
    if decided is not None:
        if decided[0] == 'only':
            return [(call.end, decided[1])]
        seg = decided[1]
        if decided[0] == 'past':
            stmt_end = decided[2]
    if text[stmt_end] == ';':
        i = stmt_end + 1
        # The controlled statement of an if: its else branches do not run.
        skipped = False
        while True:
            m = re.compile(r'\s*else\b').match(text, i)
            if not m:
                break
            i = skip_statement(text, m.end(), upper)
            skipped = True
        if skipped:
            spans.append((seg, stmt_end + 1))
            seg = i
    else:
        # A call in the condition of an if, a loop or a switch: the
        # controlled statements may run, then what follows the whole thing.
        s = statement_start(text, call.start, fn.body_start + 1)
        s = re.compile(r'(?:\s*(?:case\s+(?:[^:;]|::)*|default)\s*:)*\s*').match(text, s).end()
        i = skip_statement(text, s, upper)
        while True:
            m = re.compile(r'\s*else\b').match(text, i)
            if not m:
                break
            i = skip_statement(text, m.end(), upper)
    while True:
        kind, pos = scan_level(text, i, upper)
        if kind == 'return':
            spans.append((seg, pos))
            return spans
        if kind in ('break', 'continue'):
            spans.append((seg, pos))
            loop = enclosing_block(text, pos, fn, kind == 'continue')
            if loop is None:
                return spans
            open_, close, what = loop
            if what == 'loop':
                spans.append((open_, close))
            i = skip_loop_tail(text, close + 1, upper)
            seg = i
            continue
        # The end of the block (pos is its '}').
        spans.append((seg, pos))
        if pos >= upper:
            return spans
        open_ = opening_of(text, pos, '{', '}')
        what = block_kind(text, open_, fn)
        i = pos + 1
        if what == 'loop':
            spans.append((open_, pos))
            i = skip_loop_tail(text, i, upper)
        elif what == 'if':
            while True:
                m = re.compile(r'\s*else\b').match(text, i)
                if not m:
                    break
                i = skip_statement(text, m.end(), upper)
        seg = i


def test_value(cond, values):
    """Whether the test (!X, X, X op C with X the answer) holds for every
    answer in values (True), for none (False), or it depends (None)."""
    m = re.fullmatch(r'\s*(!\s*)?X\s*(?:(==|!=|<=|>=|<|>)\s*(-?\d+))?\s*', cond)
    if not m:
        return None
    outcomes = set()
    for v in values:
        if m.group(2):
            c = int(m.group(3))
            r = {'==': v == c, '!=': v != c, '<': v < c, '>': v > c, '<=': v <= c, '>=': v >= c}[m.group(2)]
        else:
            r = v != 0
        outcomes.add(bool(r) != bool(m.group(1)))
    return outcomes.pop() if len(outcomes) == 1 else None


def decide(text, fn, call, stmt_end, upper):
    """For a call whose callee answers one of a few constants whenever it
    waited (call.answers): the if that tests the answer, when its test has
    the same outcome for all of them. ('only', end): just its branch runs
    after the wait, and returns; ('skip', start): its branch does not run;
    ('past', start, end) likewise for a test in the next statement. None:
    nothing decided."""
    values = getattr(call, 'answers', None)
    if not values:
        return None
    lead = text[max(fn.body_start, call.start - 40):call.start]
    if text[stmt_end] != ';':
        head = re.search(r'\bif\s*\(\s*(!\s*)?$', lead)
        tail = re.compile(r'\s*(?:(==|!=|<=|>=|<|>)\s*(-?\d+)\s*)?\)').match(text, call.end)
        if not head or not tail:
            return None
        cond = (head.group(1) or '') + 'X' + (' %s %s' % (tail.group(1), tail.group(2)) if tail.group(1) else '')
        branch = tail.end()
        skip = None
    else:
        # const T v = F(...); if (v ...)
        var = re.search(r'(\w+)\s*=\s*$', lead)
        if not var:
            return None
        nxt = re.compile(r'\s*if\s*\(\s*(!\s*)?%s\s*(?:(==|!=|<=|>=|<|>)\s*(-?\d+)\s*)?\)' % var.group(1)).match(
            text, stmt_end + 1)
        if not nxt:
            return None
        cond = (nxt.group(1) or '') + 'X' + (' %s %s' % (nxt.group(2), nxt.group(3)) if nxt.group(2) else '')
        branch = nxt.end()
        skip = stmt_end
    holds = test_value(cond, values)
    if holds is None:
        return None
    end = skip_statement(text, branch, upper)
    if holds:
        first = re.compile(r'\s*').match(text, branch).end()
        kind = 'return' if re.match(r'return\b', text[first:]) else (
            scan_level(text, first + 1, upper)[0] if text[first] == '{' else 'end')
        return ('only', end) if kind == 'return' else None
    if skip is None:
        return ('skip', end)
    return ('past', end, end - 1)


def block_kind(text, open_, fn):
    """What the brace at open_ opens: 'loop', 'switch', 'if' (an if or else
    branch), or 'block'."""
    lo = max(fn.body_start, open_ - 400)
    before = text[lo:open_].rstrip()
    if before.endswith(')'):
        o = opening_of(text, lo + len(before) - 1, '(', ')')
        word = re.search(r'(\w+)\s*$', text[max(0, o - 40):o])
        w = word.group(1) if word else ''
        if w in ('for', 'while'):
            return 'loop'
        if w == 'switch':
            return 'switch'
        if w == 'if':
            return 'if'
        return 'block'
    if re.search(r'\belse$', before):
        return 'if'
    if re.search(r'\bdo$', before):
        return 'loop'
    return 'block'


def enclosing_block(text, pos, fn, loops_only):
    """The innermost switch or loop block around pos: (open, close, kind)."""
    i = pos
    while True:
        # The '{' of the block holding i.
        depth = 0
        j = i - 1
        while j > fn.body_start:
            if text[j] == '}':
                depth += 1
            elif text[j] == '{':
                if not depth:
                    break
                depth -= 1
            j -= 1
        if j <= fn.body_start:
            return None
        what = block_kind(text, j, fn)
        if what == 'loop' or (what == 'switch' and not loops_only):
            return j, matching(text, j, '{', '}'), what
        i = j


def skip_loop_tail(text, i, upper):
    """Past the while (...); of a do loop whose body ends before i."""
    m = re.compile(r'\s*while\s*\(').match(text, i)
    if m:
        close = matching(text, m.end() - 1, '(', ')')
        return statement_end(text, close + 1, upper) + 1
    return i


def skip_statement(text, i, upper):
    """The index past the statement at i (an if, a loop with its condition
    and controlled statement, a block, or a plain statement)."""
    i = re.compile(r'\s*').match(text, i).end()
    if text[i] == '{':
        return matching(text, i, '{', '}') + 1
    word = re.compile(r'(\w+)').match(text, i)
    if word and word.group(1) in ('if', 'while', 'for', 'switch'):
        open_ = text.find('(', i)
        return skip_statement(text, matching(text, open_, '(', ')') + 1, upper)
    if word and word.group(1) == 'do':
        return skip_loop_tail(text, skip_statement(text, word.end(), upper), upper)
    return statement_end(text, i, upper) + 1


def scan_level(text, start, upper):
    """Walks the statements of one block from start: ('return', end) at the
    first return every path through them reaches, ('break' or 'continue',
    position) likewise, or ('end', position of the block's closing brace)."""
    i = start
    while i < upper:
        i = re.compile(r'\s*').match(text, i).end()
        if i >= upper:
            return 'end', upper
        if text[i] == '}':
            return 'end', i
        if text[i] == ';':
            i += 1
            continue
        if text[i] == '{':
            # A plain block runs through: its statements are walked.
            kind, pos = scan_level(text, i + 1, upper)
            if kind != 'end':
                return kind, pos
            i = pos + 1
            continue
        word = re.compile(r'(\w+)').match(text, i)
        w = word.group(1) if word else ''
        if w in ('if', 'while', 'for', 'switch', 'do'):
            i = skip_statement(text, i, upper)
            while w == 'if':
                m = re.compile(r'\s*else\b').match(text, i)
                if not m:
                    break
                i = skip_statement(text, m.end(), upper)
            continue
        if w in ('case', 'default') and re.compile(r'(?:case\b(?:[^:;]|::)*|default\s*):(?!:)').match(text, i):
            i = re.compile(r'(?:case\b(?:[^:;]|::)*|default\s*):').match(text, i).end()
            continue
        end = statement_end(text, i, upper)
        if w == 'return':
            return 'return', end
        if w in ('break', 'continue'):
            return w, i
        i = end + 1
    return 'end', upper


def out_parameter(region, name):
    """Whether every use of the parameter in the region stores into what it
    points at (*amount = ...) or tests it for null: the caller's own variable."""
    n = re.escape(name)
    uses = list(re.finditer(r'(?<![\w.>:])%s\b' % n, region))
    if not uses:
        return False
    for u in uses:
        before = region[max(0, u.start() - 12):u.start()]
        after = region[u.end():u.end() + 12]
        if re.search(r'\*\s*$', before) and re.match(r'\s*=(?!=)', after):
            continue
        wide = region[max(0, u.start() - 40):u.start()]
        if re.match(r'\s*(?:&&|\)|\|\|)', after) and re.search(r'(?:&&|\|\||!)\s*$|(?:\bif|\bwhile|[^\w\s])\s*\(\s*$',
                                                             wide):
            continue
        return False
    return True




class Function:
    def __init__(self, path, name, cls, params, body_start, body_end, local, parent=None, ns=''):
        self.parent = parent      # the function a lambda is written in
        self.path = path
        self.name = name          # as written: Class::Method or Name
        self.cls = cls            # the class whose member it is, or None
        self.params = params      # the parameter text
        self.body_start = body_start  # index of '{'
        self.body_end = body_end      # index of '}'
        self.local = local        # in an unnamed namespace or static: seen in its file only
        self.ns = ns              # the innermost named namespace it is written in
        self.ret = ''             # the text before the name: the return type
        self._body = None
        self.short = name.split('::')[-1]
        self.calls = None         # [(Call, candidates)] once resolved
        self.lambdas = []         # the lambdas written directly in it

    def body_text(self, text):
        if self._body is None:
            self._body = text[self.body_start:self.body_end + 1]
        return self._body


HEADER_END = re.compile(r'\)\s*(?:const\s*)?(?:noexcept\s*)?(?:override\s*)?(?:final\s*)?(?:->\s*[\w:<>*&\s]+)?'
                        r'(?::\s*[^{;]*)?$')


def functions_in(path, text):
    """Every function body at namespace or class level, with its class."""
    found = []
    # What each open brace is: ('ns', name) ('' unnamed), ('class', name), ('other', None).
    stack = []
    i, n = 0, len(text)
    last = 0  # where the text before the next brace starts
    while i < n:
        c = text[i]
        if c == '{':
            head = text[last:i]
            kind = ('other', None)
            ns = re.search(r'\bnamespace\s*(\w*)\s*$', head)
            cl = re.search(r'\b(?:class|struct)\s+(\w+)\b[^;{()]*$', head)
            if ns:
                kind = ('ns', ns.group(1))
            elif cl and not re.search(r'\benum\b', head):
                kind = ('class', cl.group(1))
            elif not re.search(r'=\s*$', head.rstrip()) and re.search(r'\)[^()]*$', head):
                stripped = head.rstrip()
                m = HEADER_END.search(stripped)
                if m:
                    close = last + m.start()
                    open_ = opening_of(text, close, '(', ')')
                    nm = re.search(r'((?:\w+\s*::\s*)*~?\w+)\s*$', text[last:open_])
                    if nm and nm.group(1).split('::')[-1].strip() not in KEYWORDS:
                        name = re.sub(r'\s+', '', nm.group(1))
                        classes = [v for k, v in stack if k == 'class']
                        cls = None
                        if '::' in name:
                            cls = name.split('::')[-2]
                        elif classes:
                            cls = classes[-1]
                            name = cls + '::' + name
                        before = text[max(0, open_ - 200):open_]
                        local = any(k == 'ns' and not v for k, v in stack) or (
                            not classes and bool(re.search(r'\bstatic\b[^;{}]*$', before)))
                        names = [v for k, v in stack if k == 'ns' and v]
                        end = matching(text, i, '{', '}')
                        fn = Function(path, name, cls, text[open_ + 1:close], i, end, local,
                                      ns=names[-1] if names else '')
                        fn.ret = text[last:open_ - len(nm.group(1))]
                        found.append(fn)
                        # Skip the body: nested functions (lambdas) belong to it.
                        i = end + 1
                        last = i
                        continue
            stack.append(kind)
            last = i + 1
        elif c == '}':
            if stack:
                stack.pop()
            last = i + 1
        elif c == ';':
            last = i + 1
        i += 1
    return found


# --- classes, their members and the types of names ----------------------------------

class ClassInfo:
    def __init__(self, name, bases, path=''):
        self.path = path
        self.name = name
        self.bases = bases
        self.members = set()      # every member's name
        self.types = {}           # data member -> its type's name
        self.returns = {}         # member function -> its return type's name
        self.virtual = set()
        self.static = set()


TYPE_NAME = re.compile(r'u?int\d*_t|size_t|float|double|int|bool|char|unsigned|long|short|void|auto|\w+_t')
CLASS_HEAD = re.compile(r'\b(?:class|struct)\s+(\w+)\s*(?:final\s*)?(:[^{;]*)?\{')
WRAPPERS = re.compile(r'\b(?:std::)?(?:unique_ptr|shared_ptr|weak_ptr|THUDBoxRef|optional)\s*<\s*(?:const\s+)?([\w:]+)')


def type_name(text):
    """The class a declared type names (its last component), or None."""
    if text is None:
        return None
    t = text.strip()
    m = WRAPPERS.search(t)
    if m:
        return m.group(1).split('::')[-1]
    t = re.sub(r'<[^<>]*(?:<[^<>]*>[^<>]*)*>', '', t)
    t = re.sub(r'\b(?:const|volatile|static|inline|virtual|mutable|struct|class|explicit|extern|constexpr|'
               r'typename|friend|unsigned|signed)\b', ' ', t)
    t = re.sub(r'[*&\s]+', ' ', t).strip()
    if not t:
        return None
    last = t.split()[-1].split('::')[-1]
    if not re.fullmatch(r'\w+', last) or TYPE_NAME.fullmatch(last):
        return None
    return last


def flat_level(body):
    """The text at a class's own level, the bodies of its inline functions
    cut out (each ends its declaration)."""
    depth = 0
    flat = []
    for ch in body:
        if ch == '{':
            depth += 1
            flat.append(' ')
        elif ch == '}':
            depth -= 1
            flat.append(';')
        elif depth == 0:
            flat.append(ch)
    return ''.join(flat)


def classes_in(text, out, path=''):
    for m in CLASS_HEAD.finditer(text):
        name = m.group(1)
        bases = re.findall(r'(?:public|protected|private)?\s*((?:\w+::)*\w+)\s*(?:<[^>]*>)?\s*(?:,|$)',
                           (m.group(2) or ':')[1:].strip()) if m.group(2) else []
        bases = [b.split('::')[-1] for b in bases if b and b not in ('public', 'protected', 'private', 'virtual')]
        start = m.end() - 1
        end = matching(text, start, '{', '}')
        info = ClassInfo(name, bases, path)
        for decl in flat_level(text[start + 1:end]).split(';'):
            decl = re.sub(r'\b(?:public|protected|private)\s*:', ' ', decl).strip()
            if not decl or decl.startswith(('using ', 'friend ', 'typedef ', 'enum ', 'template')):
                if not decl.startswith('template'):
                    continue
                decl = re.sub(r'^template\s*<[^<>]*(?:<[^<>]*>[^<>]*)*>\s*', '', decl)
            f = None
            for cand in re.finditer(r'(~?\w+)\s*\(', decl):
                word = cand.group(1)
                if word in KEYWORDS or TYPE_NAME.fullmatch(word) or word in ('operator',):
                    continue
                # Not inside a template argument (std::function<void(int)>).
                if decl[:cand.start()].count('<') > decl[:cand.start()].count('>'):
                    continue
                f = cand
                break
            if f and f.group(1) != name and not f.group(1).startswith('~'):
                member = f.group(1)
                info.members.add(member)
                prefix = decl[:f.start()]
                tail = decl[f.end():]
                if re.search(r'\bvirtual\b', prefix) or re.search(r'\b(?:override|final)\b', tail):
                    info.virtual.add(member)
                if re.search(r'\bstatic\b', prefix):
                    info.static.add(member)
                ret = type_name(prefix)
                if ret and member not in info.returns:
                    info.returns[member] = ret
            elif not f:
                d = re.search(r'(\w+)\s*(?:\[[^\]]*\])?\s*(?:[={][^;]*)?$', decl)
                if d and re.search(r'\w[\w:<>,\s*&]*\s+[*&]?\s*\w+', decl):
                    info.members.add(d.group(1))
                    t = type_name(decl[:d.start()])
                    if t:
                        info.types[d.group(1)] = t
        if name not in out or (not out[name].members and info.members):
            out[name] = info


GLOBAL_DECL = re.compile(r'^[ \t]*(?:extern\s+|static\s+|inline\s+)*(?:const\s+)?([A-Za-z_][\w:]*(?:<[^;=(){}]*>)?)'
                         r'\s*([*&]*)\s*(?:const\s+)?(g_\w+|s_\w+)\s*(?:=[^;]*)?;', re.M)
FREE_DECL = re.compile(r'^[ \t]*(?:static\s+|inline\s+|extern\s+|\[\[\w+\]\]\s*)*((?:const\s+)?[A-Za-z_][\w:]*'
                       r'(?:<[^;(){}]*>)?\s*[*&]*)\s+[*&]?(\w+)\s*\([^;{}]*\)\s*(?:noexcept\s*)?;', re.M)


class Index:
    def __init__(self):
        self.classes = {}
        self.known_types = set()   # class names from --types folders
        self.children = {}
        self.methods = {}          # (class, name) -> [Function]
        self.free = {}             # name -> [Function]
        self.free_returns = {}     # name -> type name
        self.globals = {}          # name -> type name
        self.functions = []
        self.texts = {}
        self.addresses = {}        # path -> [(class or None, name)] taken with &
        self.layers = []           # the folders, the upper layer first

    def finish(self):
        for info in self.classes.values():
            for b in info.bases:
                self.children.setdefault(b, []).append(info.name)
        for fn in self.functions:
            if fn.parent is not None:
                continue
            if fn.cls:
                self.methods.setdefault((fn.cls, fn.short), []).append(fn)
            else:
                self.free.setdefault(fn.short, []).append(fn)
                t = type_name(fn.ret)
                if t:
                    self.free_returns.setdefault(fn.short, t)
        for path, text in self.texts.items():
            for m in GLOBAL_DECL.finditer(text):
                t = type_name(m.group(1))
                if t:
                    self.globals.setdefault(m.group(3), t)
            for m in FREE_DECL.finditer(text):
                if m.group(2) in KEYWORDS:
                    continue
                t = type_name(m.group(1))
                if t:
                    self.free_returns.setdefault(m.group(2), t)
            self.addresses[path] = [(m.group(1), m.group(2)) for m in
                                    re.finditer(r'&\s*(?:(\w+)\s*::\s*)?(\w+)\b(?!\s*[(\[.]|\s*->)', text)]

    def chain(self, cls):
        """The class and its bases, nearest first."""
        out, todo = [], [cls]
        while todo:
            c = todo.pop(0)
            if c in out:
                continue
            out.append(c)
            if c in self.classes:
                todo += self.classes[c].bases
        return out

    def descendants(self, cls):
        out, todo = [], list(self.children.get(cls, []))
        while todo:
            c = todo.pop(0)
            if c in out:
                continue
            out.append(c)
            todo += self.children.get(c, [])
        return out

    def member_type(self, cls, name):
        for c in self.chain(cls):
            info = self.classes.get(c)
            if info and name in info.types:
                return info.types[name]
        return None

    def member_return(self, cls, name):
        for c in self.chain(cls):
            info = self.classes.get(c)
            if info and name in info.returns:
                return info.returns[name]
            for fn in self.methods.get((c, name), []):
                t = type_name(fn.ret)
                if t:
                    return t
        return None

    def has_member(self, cls, name):
        for c in self.chain(cls):
            info = self.classes.get(c)
            if (info and name in info.members) or (c, name) in self.methods:
                return True
        return False

    def lookup(self, cls, name, dispatch):
        """The definitions a call of cls's member name may run: the nearest
        one up the bases, and (dispatch) every override below cls of a
        virtual member, but for a handler the toolkit declares: it calls
        those (its dispatch), an upper layer's override of one is not
        followed."""
        out = []
        declared = None   # the furthest base that declares it virtual
        for c in self.chain(cls):
            info = self.classes.get(c)
            if info and name in info.virtual:
                declared = info
        for c in self.chain(cls):
            info = self.classes.get(c)
            defs = self.methods.get((c, name))
            if defs:
                out = list(defs)
                break
            if info and name in info.members:
                # Declared here, defined nowhere we read (or pure).
                break
        if dispatch:
            below = self.descendants(cls)
            if declared is None:
                for d in below:
                    info = self.classes.get(d)
                    if info and name in info.virtual:
                        declared = info
                        break
            if declared is not None:
                for d in below:
                    info = self.classes.get(d)
                    if info and name in info.static:
                        continue
                    out += [f for f in self.methods.get((d, name), []) if self.dispatches(declared.path, f.path)]
        return out

    def dispatches(self, declared, target):
        """Whether a virtual member declared in the file declared is followed
        into an override in the file target: not from a lower layer's
        declaration (the toolkit's handlers) into an upper one."""
        a, b = declared.split('/')[0], target.split('/')[0]
        order = self.layers
        return a == b or a not in order or b not in order or order.index(a) <= order.index(b)


# --- the calls -----------------------------------------------------------------------

class Call:
    def __init__(self, fn, start, end, name, kind, qualifier=None, receiver=None):
        self.fn = fn
        self.start = start        # where the callee's name starts (its qualifier or receiver before it)
        self.end = end            # just past the closing parenthesis
        self.name = name
        self.kind = kind          # 'qualified', 'member', 'bare', 'pointer'
        self.qualifier = qualifier
        self.receiver = receiver
        self.what = name


CALL = re.compile(r'(~?\b[A-Za-z_]\w*)\s*(?:<[^;(){}<>]*(?:<[^;(){}<>]*>[^;(){}<>]*)*>\s*)?\(')
NOT_CALLS = KEYWORDS | {'this', 'nullptr', 'true', 'false', 'return', 'sizeof', 'alignas', 'co_await'}


def receiver_before(text, end, lower):
    """The postfix expression that ends just before text[end] (an identifier,
    a call, a member access chain), or None."""
    i = end
    while True:
        while i > lower and text[i - 1] in ' \t\n':
            i -= 1
        if i <= lower:
            return None
        c = text[i - 1]
        if c == ')' or c == ']':
            o = opening_of(text, i - 1, '(' if c == ')' else '[', c)
            i = o
            continue
        m = re.search(r'(?:~?\b\w+)$', text[max(lower, i - 80):i])
        if not m:
            return None
        i -= len(m.group(0))
        j = i
        while j > lower and text[j - 1] in ' \t\n':
            j -= 1
        if text[max(lower, j - 2):j] in ('->', '::'):
            i = j - 2
            continue
        if j > lower and text[j - 1] == '.':
            i = j - 1
            continue
        return i


def calls_in(fn, text, nested):
    """The calls whose innermost function is fn (calls in a lambda written
    in fn belong to the lambda)."""
    body_start, body_end = fn.body_start + 1, fn.body_end
    calls = []
    for m in CALL.finditer(text, body_start, body_end):
        name = m.group(1)
        if name in NOT_CALLS or TYPE_NAME.fullmatch(name):
            continue
        start = m.start(1)
        if innermost([fn] + nested, start) is not fn:
            continue
        open_ = m.end() - 1
        end = matching(text, open_, '(', ')') + 1
        j = start
        while j > body_start and text[j - 1] in ' \t\n':
            j -= 1
        before = text[max(body_start, j - 2):j]
        if before == '::':
            q = re.search(r'((?:\w+\s*::\s*)*\w+)\s*::\s*$', text[max(body_start, j - 200):j])
            if not q:
                continue
            qual = re.sub(r'\s+', '', q.group(1)).split('::')
            calls.append(Call(fn, j - len(q.group(0)), end, name, 'qualified', qualifier=qual))
        elif before == '->' or before.endswith('.'):
            op = 2 if before == '->' else 1
            if text[max(body_start, j - op - 1):j - op].endswith('.'):
                continue  # a number such as 1.f
            r = receiver_before(text, j - op, body_start)
            if r is None:
                continue
            recv = text[r:j - op].strip()
            if re.fullmatch(r'\d[\w.]*', recv):
                continue
            calls.append(Call(fn, r, end, name, 'member', receiver=recv))
        else:
            # A declaration (Type name(args)) is no call: the word before a
            # bare name is a type then.
            w = re.search(r'([\w>]+)\s*[*&]*\s*$', text[max(body_start, start - 80):start])
            if w and not re.fullmatch(r'return|else|do|case|throw|new|delete|co_return|and|or|not', w.group(1)) \
                    and not re.search(r'\bnew\s+$', text[max(body_start, start - 20):start]):
                if w.group(1) not in KEYWORDS:
                    continue
            calls.append(Call(fn, start, end, name, 'bare'))
    # A call through a member pointer: (object->*held)(...).
    for m in re.finditer(r'(?:->|\.)\*\s*(\w+)\s*\)\s*\(', text[body_start:body_end]):
        start = body_start + m.start()
        if innermost([fn] + nested, start) is not fn:
            continue
        open_ = body_start + m.end() - 1
        calls.append(Call(fn, start, matching(text, open_, '(', ')') + 1, m.group(1), 'pointer'))
    calls.sort(key=lambda c: c.start)
    return calls


class Resolver:
    def __init__(self, index, named_lambdas):
        self.ix = index
        self.named_lambdas = named_lambdas   # id(parent) -> {name: lambda}

    # The types of names and expressions, as far as the text tells them.
    def local_type(self, fn, text, name, before):
        """The class of a local or a parameter named name, declared before
        index before in fn (or the functions a lambda is written in)."""
        f = fn
        while f is not None:
            body = text[f.body_start + 1:min(before, f.body_end)]
            pat = cached(r'(?:^|[;{}(,:])\s*(?:const\s+|static\s+)?((?:\w+\s*::\s*)*\w+(?:\s*<[^;(){}]*?>)?)\s*'
                         r'(?:const\s*)?[*&]*\s*(?:const\s+)?\b%s\s*([=;,)({\[:])' % re.escape(name))
            last = None
            for m in pat.finditer(body):
                if m.group(1) in KEYWORDS or m.group(1) in ('return', 'delete'):
                    continue
                last = m
            if last:
                t = last.group(1)
                if re.fullmatch(r'auto', t):
                    if last.group(2) == '=':
                        init_end = statement_end(body, last.end(), len(body))
                        return ('expr', body[last.end():init_end].strip(), f, f.body_start + 1 + last.end())
                    return None
                return ('type', type_name(t))
            for p in split_params(f.params):
                pm = re.search(r'\b%s\s*(?:=[^,]*)?$' % re.escape(name), p.strip())
                if pm:
                    return ('type', type_name(p.strip()[:pm.start()]))
            f = f.parent
        return None

    def name_type(self, fn, text, name, at, depth):
        found = self.local_type(fn, text, name, at)
        if found:
            if found[0] == 'type':
                return found[1]
            return self.expr_type(found[2], text, found[1], found[3], depth + 1)
        if fn.cls:
            t = self.ix.member_type(fn.cls, name)
            if t:
                return t
        return self.ix.globals.get(name)

    def expr_type(self, fn, text, expr, at, depth=0):
        """The class of an expression's value, or None."""
        if depth > 6:
            return None
        e = expr.strip()
        while e.startswith('(') and matching(e, 0, '(', ')') == len(e) - 1:
            e = e[1:-1].strip()
        if e == 'this':
            return fn.cls
        m = re.match(r'new\s+((?:\w+::)*\w+)', e)
        if m:
            return m.group(1).split('::')[-1]
        m = re.match(r'(?:static_cast|dynamic_cast|reinterpret_cast|const_cast)\s*<([^>]*)>', e)
        if m:
            return type_name(m.group(1))
        if e.endswith(')'):
            o = opening_of(e, len(e) - 1, '(', ')')
            head = e[:o].rstrip()
            hm = re.search(r'(\w+)\s*(?:<[^<>]*>)?$', head)
            if not hm:
                return None
            fname = hm.group(1)
            rest = head[:hm.start()].rstrip()
            if rest.endswith('::'):
                q = re.search(r'(\w+)\s*::$', rest).group(1)
                if q in self.ix.classes:
                    return self.ix.member_return(q, fname)
                return self.ix.free_returns.get(fname)
            if rest.endswith('->') or rest.endswith('.'):
                base = rest[:-2] if rest.endswith('->') else rest[:-1]
                bt = self.expr_type(fn, text, base, at, depth + 1)
                return self.ix.member_return(bt, fname) if bt else None
            if rest:
                return None
            if fn.cls and self.ix.has_member(fn.cls, fname):
                return self.ix.member_return(fn.cls, fname)
            if fname in self.ix.classes:
                return fname
            return self.ix.free_returns.get(fname)
        m = re.fullmatch(r'(.*?)\s*(->|\.)\s*(\w+)', e, re.S)
        if m and m.group(1):
            bt = self.expr_type(fn, text, m.group(1), at, depth + 1)
            return self.ix.member_type(bt, m.group(3)) if bt else None
        m = re.fullmatch(r'(?:(\w+)\s*::\s*)?(\w+)', e)
        if m:
            if m.group(1):
                return self.ix.member_type(m.group(1), m.group(2)) or self.ix.globals.get(m.group(2))
            return self.name_type(fn, text, m.group(2), at, depth)
        return None

    def callable_targets(self, fn, text, name, at):
        """What a local or a member holding a function (a lambda, a function
        or member pointer) may run."""
        f = fn
        while f is not None:
            lam = self.named_lambdas.get(id(f), {}).get(name)
            if lam is not None:
                return [lam]
            f = f.parent
        found = self.local_type(fn, text, name, at)
        if found and found[0] == 'expr':
            m = re.fullmatch(r'&?\s*(?:(\w+)\s*::\s*)?(\w+)', found[1])
            if m:
                if m.group(1) and m.group(1) in self.ix.classes:
                    return self.ix.lookup(m.group(1), m.group(2), True)
                return self.ix.free.get(m.group(2), [])
        return []

    def resolve(self, call, text):
        ix = self.ix
        fn = call.fn
        name = call.name
        if call.kind == 'qualified':
            q = call.qualifier[-1]
            if q in ix.classes or any(k[0] == q for k in ix.methods if k[1] == name):
                if name == q:
                    return ix.methods.get((q, q), [])
                return ix.lookup(q, name, False)
            defs = [d for d in ix.free.get(name, []) if d.ns == q] or ix.free.get(name, [])
            return [d for d in defs if not d.local or d.path == fn.path]
        if call.kind == 'member':
            t = self.expr_type(fn, text, call.receiver, call.start)
            if t is None:
                if call.receiver.endswith(')') or not re.fullmatch(r'\w+', call.receiver):
                    return self.unresolved(name)
                # A local or member holding a callable: obj.F is not it.
                return self.unresolved(name)
            if t in ix.classes:
                return ix.lookup(t, name, True)
            return []
        if call.kind == 'pointer':
            out = []
            for cls, nm in ix.addresses.get(fn.path, []):
                if cls and cls in ix.classes:
                    out += ix.methods.get((cls, nm), [])
            return out
        # A bare name: a callable held in a local first, then the class, then free.
        held = self.callable_targets(fn, text, name, call.start)
        if held:
            return held
        if fn.cls and ix.has_member(fn.cls, name):
            return ix.lookup(fn.cls, name, True)
        if name in ix.classes:
            return ix.methods.get((name, name), [])
        defs = ix.free.get(name, [])
        return [d for d in defs if not d.local or d.path == fn.path]

    def unresolved(self, name):
        """A member call whose object's type the text does not tell: the
        members of that name when they all belong to one line of classes
        (one overrides the other), else nothing (a common name such as
        Reset or Start tells nothing without the type)."""
        out = []
        classes = []
        for (cls, nm), defs in self.ix.methods.items():
            if nm == name:
                info = self.ix.classes.get(cls)
                if info and name in info.static:
                    continue
                out += defs
                classes.append(cls)
        for a in classes:
            for b in classes:
                if a != b and b not in self.ix.chain(a) and a not in self.ix.chain(b):
                    return []
        return out


# --requests: a request to the server after a wait is reported like a read.
REQUESTS = [False]
NUMBER_RETURN = re.compile(r'\b(?:u?int\d*_t|int|long|unsigned|short|HUDRC\w*)\b')
TIDY = re.compile(r'(?:Clear|Reset|Restore|Release|End|Stop|Unlock|Enable|Hide|Close|Remove|Focus)\w*$')


def all_members(index, cls):
    out = set()
    for c in index.chain(cls):
        info = index.classes.get(c)
        if info:
            out |= info.members
    return out


def uses_after(text, fn, call, members, pointers, own_boxes):
    """(offset, name, kind) of each read after the call that needs the owner
    check, in the order the function may run them, with the text the call
    reaches (the offsets are into it) and a map back to the file."""
    spans = reached_after(text, fn, call)
    region = ''.join(text[a:b] for a, b in spans)

    def at(offset):
        for a, b in spans:
            if offset < b - a:
                return a + offset
            offset -= b - a
        return fn.body_end

    hits = []
    for m in re.finditer(r'\bthis\b', region):
        hits.append((m.start(), 'this', 'this'))
    for m in re.finditer(r'(?<![\w.>:])(m_\w+)', region):
        if members:
            hits.append((m.start(), m.group(1), 'a member'))
    if members and REQUESTS[0]:
        # A request to the server acts for the window that asked.
        for m in re.finditer(r'\b(ToServer|Send\w*|Request\w*)\s*\(', region):
            hits.append((m.start(), m.group(1), 'a request'))
    if members:
        for m in re.finditer(r'(?<![\w.>:~])(\w+)\s*\(', region):
            if m.group(1) in members and m.group(1) not in KEYWORDS and not TYPE_NAME.fullmatch(m.group(1)):
                hits.append((m.start(), m.group(1), 'a member function'))
    for name, kind in pointers.items():
        if name in own_boxes:
            continue
        if kind == 'pointer parameter' and out_parameter(region, name):
            continue
        if kind == 'reference parameter' and all(
                re.match(r'\s*=(?!=)', region[u.end():]) for u in
                re.finditer(r'(?<![\w.>:])%s\b' % re.escape(name), region)):
            continue
        first = re.search(r'(?<![\w.>:])%s\b' % re.escape(name), region)
        if not first:
            continue
        # Assigned again after the call: found again.
        if kind in ('pointer', 'pointer parameter') and re.match(r'\s*=(?!=)', region[first.end():]):
            continue
        hits.append((first.start(), name, 'a %s found before the call' % kind))
    hits.sort()
    return hits, region, at


def tidies(region, offset, name, kind):
    """Whether the read at offset only tidies the caller's own state."""
    after = region[offset + len(name):offset + len(name) + 60]
    # Handed to one of its own tidying calls (FocusBox(m_pEdtAccount, ...)).
    inside = re.search(r'(?<![\w.>:])(\w+)\s*\([^;()]*$', region[max(0, offset - 120):offset])
    if kind == 'a member' and inside and TIDY.match(inside.group(1)):
        return True
    if kind == 'a member':
        # Set, cleared, tested, or its own part tidied (m_pPart->RemoveState).
        return bool(re.match(r'\s*=(?!=)', after) or
                    re.match(r'\s*\.\s*(?:clear|reset)\s*\(\s*\)', after) or
                    re.match(r'\s*(?:\)|&&|\|\|)', after) or
                    re.match(r'\s*(?:->|\.)\s*(\w+)\s*\(', after) and
                    TIDY.match(re.match(r'\s*(?:->|\.)\s*(\w+)', after).group(1)))
    if kind == 'a member function':
        return bool(TIDY.match(name) or (name == 'Show' and re.match(r'\s*\(\s*false\s*\)', after)))
    return False


def first_fault(hits, region, guards, flag=None):
    """The first read the owner check does not cover: (offset, name, kind,
    how), or None; and the guard that covers the reads. flag names a local
    holding an answer that is true only when nothing waited or the window
    still showed: a read under a test of it is covered."""
    used = None
    for offset, name, kind in hits:
        before = region[:offset]
        shown = [g for g in guards if re.search(r'\b%s\s*\.\s*Shown\s*\(\s*\)' % re.escape(g), before)]
        if flag and re.search(r'\bif\s*\(\s*%s\s*(?:\)|&&)' % re.escape(flag), before):
            shown.append(flag)
        if shown:
            return None, shown[0] + ('.Shown()' if shown[0] != flag else ' (true only while shown)')
        exists = [g for g in guards if re.search(r'\b%s\s*\.\s*Exists\s*\(\s*\)' % re.escape(g), before)]
        if exists:
            if tidies(region, offset, name, kind):
                used = exists[0] + '.Exists()'
                continue
            return (offset, name, kind, 'with only %s.Exists() asked, which allows no more than tidying' % exists[0]), None
        return (offset, name, kind, 'without the owner check'), None
    return None, used


def read_known(path):
    known = {}
    if not path:
        return known
    with open(path, encoding='utf-8') as f:
        for line in f:
            line = line.split('#', 1)[0].strip()
            if not line:
                continue
            # The function's name holds "::": the fields end in ": ".
            m = re.match(r'(\S+?):\s+(\S+):\s+(.*)$', line)
            parts = [m.group(1), m.group(2), m.group(3).strip()] if m else []
            if len(parts) < 3 or not parts[2]:
                print('%s: an exception without its reason: %s' % (path, line))
                sys.exit(2)
            known[(parts[0], parts[1])] = parts[2]
    return known


CONSTANT = re.compile(r'\b(k\w+)\s*=\s*(-?\d+)\s*[;,}]')


def constants_in(texts):
    """The named integer constants (kName = 5), by name; a name with two
    values is no constant."""
    out = {}
    for text in texts.values():
        for m in CONSTANT.finditer(text):
            v = int(m.group(2))
            if out.setdefault(m.group(1), v) != v:
                out[m.group(1)] = None
    return {k: v for k, v in out.items() if v is not None}


def param_names(params):
    out = []
    for p in split_params(params):
        m = re.search(r'(\w+)\s*(?:\[[^\]]*\])?\s*(?:=[^,]*)?$', p.strip())
        out.append(m.group(1) if m and p.strip() not in ('void', '...') else None)
    return out


def arguments(text, call):
    close = call.end - 1
    open_ = opening_of(text, close, '(', ')')
    return [a.strip() for a in split_params(text[open_ + 1:close])]


def value_of(arg, constants):
    m = re.fullmatch(r'\(?\s*(-?\d+)[uUlL]*\s*\)?', arg)
    if m:
        return int(m.group(1))
    m = re.fullmatch(r'(?:\w+::)*(k\w+)', arg)
    if m and m.group(1) in constants:
        return constants[m.group(1)]
    return None


def top_level_and(condition):
    out, depth, cur, i = [], 0, [], 0
    while i < len(condition):
        c = condition[i]
        if c in '([{':
            depth += 1
        elif c in ')]}':
            depth -= 1
        if depth == 0 and condition.startswith('&&', i):
            out.append(''.join(cur))
            cur = []
            i += 2
            continue
        cur.append(c)
        i += 1
    out.append(''.join(cur))
    return out


def parameter_test(condition, params, constants):
    """(index, values) when one of the conjuncts of condition holds only
    for the parameter at index being one of values (p == 4 || p == 5)."""
    for conj in top_level_and(condition):
        c = conj.strip()
        while c.startswith('(') and matching(c, 0, '(', ')') == len(c) - 1:
            c = c[1:-1].strip()
        tests = [t.strip() for t in re.split(r'\|\|', c)]
        name, values = None, set()
        for t in tests:
            m = re.fullmatch(r'\(?\s*(\w+)\s*==\s*([\w:-]+)\s*\)?', t)
            if not m or (name and m.group(1) != name):
                name = None
                break
            v = value_of(m.group(2), constants)
            if v is None:
                name = None
                break
            name = m.group(1)
            values.add(v)
        if name and name in params:
            return params.index(name), values
    return None


def guard_at(text, fn, pos, params, constants):
    """The test of a parameter against constants that an if around pos (or
    the part of its condition before pos) makes: (index, values) or None."""
    depth_p = depth_b = 0
    i = pos - 1
    while i > fn.body_start:
        c = text[i]
        if c == ')':
            depth_p += 1
        elif c == '(':
            if depth_p == 0:
                if re.search(r'\bif\s*$', text[max(0, i - 10):i]):
                    conjuncts = top_level_and(text[i + 1:pos])
                    found = parameter_test(' && '.join(conjuncts[:-1]), params, constants) if len(conjuncts) > 1 \
                        else None
                    if found:
                        return found
            else:
                depth_p -= 1
        elif c == '}':
            depth_b += 1
        elif c == '{':
            if depth_b == 0:
                before = text[fn.body_start:i].rstrip()
                if before.endswith(')'):
                    o = opening_of(text, fn.body_start + len(before) - 1, '(', ')')
                    if re.search(r'\bif\s*$', text[max(0, o - 10):o]):
                        found = parameter_test(text[o + 1:fn.body_start + len(before) - 1], params, constants)
                        if found:
                            return found
            else:
                depth_b -= 1
        i -= 1
    return None


def join(a, b):
    """Joins two reach conditions: None (never), True (always) or (index, values)."""
    if a is None:
        return b
    if b is None:
        return a
    if a is True or b is True or a[0] != b[0]:
        return True
    return (a[0], a[1] | b[1])


def read_tree(root, folder, into):
    base = os.path.join(root, folder)
    for top, dirs, names in os.walk(base):
        dirs.sort()
        for name in sorted(names):
            if name.endswith(SOURCES):
                path = os.path.join(top, name)
                rel = os.path.relpath(path, root).replace(os.sep, '/')
                with open(path, encoding='utf-8', errors='replace') as f:
                    into[rel] = blank(f.read())


def in_loop(text, fn, pos):
    """Whether pos stands in a loop's body or condition in fn."""
    if enclosing_block(text, pos, fn, True) is not None:
        return True
    s = statement_start(text, pos, fn.body_start + 1)
    return bool(re.match(r'\s*(?:while|for)\s*\(|\s*do\b', text[s:pos]))


def main(argv):
    args = []
    known_path = None
    types = []
    listing = False
    whys = []
    i = 1
    mode = None
    while i < len(argv):
        a = argv[i]
        if a == '--known':
            known_path = argv[i + 1]
            i += 2
            continue
        if a == '--list':
            listing = True
        elif a == '--requests':
            REQUESTS[0] = True
        elif a == '--why':
            whys.append(argv[i + 1])
            i += 2
            continue
        elif a == '--types':
            mode = 'types'
        elif mode == 'types':
            types.append(a)
        else:
            args.append(a)
        i += 1
    if len(args) < 2:
        print(__doc__.strip().splitlines()[2].strip())
        return 2
    root = os.path.normpath(args[0])
    known = read_known(known_path)

    ix = Index()
    ix.layers = [f.strip('/') for f in args[1:]]
    for folder in args[1:]:
        read_tree(root, folder, ix.texts)
    for folder in types:
        names = {}
        read_tree(root, folder, names)
        for text in names.values():
            ix.known_types |= set(re.findall(r'\b(?:class|struct)\s+(\w+)', text))
    for rel in sorted(ix.texts):
        classes_in(ix.texts[rel], ix.classes, rel)

    nested = {}
    named_lambdas = {}
    for rel, text in ix.texts.items():
        outer = functions_in(rel, text)
        lambdas = []
        for fn in outer:
            lambdas += lambdas_in(fn, text)
        for lam in lambdas:
            if '::' not in lam.name:
                named_lambdas.setdefault(id(lam.parent), {})[lam.name] = lam
                lam.short = lam.name
                lam.name = lam.parent.name + '::' + lam.name
            lam.ns = lam.parent.ns
            lam.parent.lambdas.append(lam)
        nested[rel] = lambdas
        ix.functions += outer + lambdas
    ix.finish()
    resolver = Resolver(ix, named_lambdas)

    # Every call, resolved when its name is one that may wait.
    calls_by_name = {}
    lambda_calls = {}
    for fn in ix.functions:
        text = ix.texts[fn.path]
        fn.calls = calls_in(fn, text, nested[fn.path])
        for call in fn.calls:
            calls_by_name.setdefault(call.name, []).append(call)
        for lam in fn.lambdas:
            for call in fn.calls:
                if call.start < lam.body_start < call.end:
                    lambda_calls[id(lam)] = call
    resolved = {}
    why = {}

    def targets_of(call):
        if id(call) not in resolved:
            resolved[id(call)] = resolver.resolve(call, ix.texts[call.fn.path])
        return resolved[id(call)]

    # Calls through what a variable holds (a function or member pointer, a
    # lambda): their name is not the callee's, so they are tried each round.
    indirect = [c for fn in ix.functions for c in fn.calls
                if c.kind == 'pointer' or (c.kind == 'bare' and c.name[0].islower())]

    def spread(start_names, member, accept):
        """Adds to member every caller of a member, by the calls accept takes."""
        todo = list(start_names)
        seen = set()
        while True:
            while todo:
                name = todo.pop()
                if name in seen:
                    continue
                seen.add(name)
                for call in calls_by_name.get(name, []):
                    hit = [t for t in targets_of(call) if id(t) in member]
                    if name == FRAME_PASS or hit:
                        if accept(call) and id(call.fn) not in member:
                            member[id(call.fn)] = call.fn
                            why[id(call.fn)] = (call, hit[0] if hit else None)
                            todo.append(call.fn.short)
                            seen.discard(call.fn.short)
            for call in indirect:
                if id(call.fn) in member:
                    continue
                hit = [t for t in targets_of(call) if id(t) in member]
                if hit and accept(call):
                    member[id(call.fn)] = call.fn
                    why[id(call.fn)] = (call, hit[0])
                    todo.append(call.fn.short)
            if not todo:
                return

    text_of = lambda call: ix.texts[call.fn.path]

    def looped(call):
        return in_loop(text_of(call), call.fn, call.start)

    # The frame pass and the functions that run it once.
    frame = {}
    spread([FRAME_PASS], frame, lambda call: not looped(call))
    # The modal loops: a loop that runs the frame pass.
    waiting = {}
    loops = 0
    for name in [FRAME_PASS] + sorted({f.short for f in frame.values()}):
        for call in calls_by_name.get(name, []):
            if (name == FRAME_PASS or any(id(t) in frame for t in targets_of(call))) and looped(call):
                waiting[id(call.fn)] = call.fn
                why[id(call.fn)] = (call, None)
                loops += 1
    seeds = set(waiting)

    def calls_parameter(g):
        params = set()
        for p in split_params(g.params):
            m = re.search(r'(\w+)\s*(?:=[^,]*)?$', p.strip())
            if m:
                params.add(m.group(1))
        return any(c.kind == 'bare' and c.name in params for c in g.calls)

    # Everything that calls a waiting function, to a fixed point; a lambda
    # that waits makes the call it is handed to wait when the callee calls
    # its parameter.
    todo = [f.short for f in waiting.values()]
    while True:
        before = len(waiting)
        spread(todo, waiting, lambda call: True)
        for lam_id, call in lambda_calls.items():
            if lam_id in waiting and id(call.fn) not in waiting and \
                    any(calls_parameter(t) for t in targets_of(call)):
                waiting[id(call.fn)] = call.fn
                why[id(call.fn)] = (call, next(f for f in ix.functions if id(f) == lam_id))
        if len(waiting) == before:
            break
        todo = [f.short for f in waiting.values()]

    # When a function waits: always (True), or only for some values of one
    # of its parameters ((index, values): the wait stands under a test of
    # that parameter, or is reached through a call that passes it on). A
    # call passing a constant the test refuses does not wait.
    constants = constants_in(ix.texts)
    reach = {k: None for k in waiting}
    for k in seeds:
        reach[k] = True
    params_of = {}

    def names_of(fn):
        if id(fn) not in params_of:
            params_of[id(fn)] = param_names(fn.params)
        return params_of[id(fn)]

    def passes(call, target):
        """The condition a call of target carries into its caller (before
        the caller's own tests): None when it cannot wait."""
        r = reach.get(id(target))
        if r is None or r is True:
            return r
        args = arguments(ix.texts[call.fn.path], call)
        if r[0] >= len(args):
            return True
        v = value_of(args[r[0]], constants)
        if v is not None:
            return True if v in r[1] else None
        names = names_of(call.fn)
        if args[r[0]] in names:
            return (names.index(args[r[0]]), r[1])
        return True

    def lambda_passes(fn, call):
        lams = [lam for lam in fn.lambdas if reach.get(id(lam)) is not None and lambda_calls.get(id(lam)) is call]
        return True if lams and any(calls_parameter(t) for t in targets_of(call)) else None

    changed = True
    while changed:
        changed = False
        for k, fn in waiting.items():
            if k in seeds:
                continue
            text = ix.texts[fn.path]
            r = None
            for call in fn.calls:
                got = None
                for t in targets_of(call):
                    if id(t) in waiting:
                        got = join(got, passes(call, t))
                got = join(got, lambda_passes(fn, call))
                if got is None:
                    continue
                guard = guard_at(text, fn, call.start, names_of(fn), constants)
                if guard and (got is True or got[0] == guard[0]):
                    got = guard if got is True else (got[0], got[1] & guard[1])
                r = join(r, got)
            if r != reach[k]:
                reach[k] = r
                changed = True
    for k in [k for k, r in reach.items() if r is None]:
        del waiting[k]

    def waits(fn, call):
        got = None
        for t in targets_of(call):
            if id(t) in waiting:
                got = join(got, passes(call, t))
        got = join(got, lambda_passes(fn, call))
        return got is not None

    # A function that answers one of a few constants whenever it waited (a
    # flag false after its box, -1 when it told the player): its caller's
    # test of the answer tells whether anything after it ran after a wait.
    # A return after the function's own Shown() (through this) is no answer
    # after a wait of this's.
    answered = {}

    def mark(call):
        ts = [t for t in targets_of(call) if id(t) in waiting]
        values = set()
        for t in ts:
            got = answers(t, call.kind == 'bare' or call.receiver == 'this')
            if got is None:
                values = None
                break
            values |= got
        call.answers = values if ts else None

    def answers(g, through_this):
        key = (id(g), through_this)
        if key in answered:
            return answered[key]
        answered[key] = None
        if id(g) in seeds or not re.search(r'\b(?:bool|u?int\d*_t|int|long)\b', g.ret) or '*' in g.ret:
            return None
        result = set()
        text = ix.texts[g.path]
        owners = [m.group(1) for m in re.finditer(
            r'\bCHUDBoxOwner\s+(\w+)\s*[({]\s*(?:const_cast\s*<[^>]*>\s*\()?\s*this\b', g.body_text(text))]
        for call in g.calls:
            if not waits(g, call):
                continue
            mark(call)
            head = text[statement_start(text, call.start, g.body_start + 1):call.start]
            if re.match(r'\s*return\s*$', head) and re.match(r'\s*;', text[call.end:]):
                if call.answers is None:
                    result = None
                    break
                result |= call.answers
                continue
            if re.match(r'\s*return\b', head):
                # The answer worked into what it returns.
                result = None
                break
            spans = reached_after(text, g, call)
            region = ''.join(text[a:b] for a, b in spans)
            end = spans[-1][1] if spans else g.body_end
            if not re.match(r'\s*return\b', text[statement_start(text, end, g.body_start + 1):end]):
                result = None
                break
            for r in re.finditer(r'\breturn\b([^;]*);', region + ';'):
                # After a statement that left unless this still shows.
                shown = through_this and any(re.search(r'\b%s\s*\.\s*Shown\s*\([^;]*;' % o, region[:r.start()])
                                             for o in owners)
                if shown:
                    continue
                v = r.group(1).strip()
                v = {'false': '0', 'true': '1'}.get(v, v)
                v = value_of(v, constants)
                if v is None:
                    result = None
                    break
                result.add(v)
            if result is None:
                break
        if not result:
            result = None
        answered[key] = result
        return result

    names_waiting = {f.short for f in waiting.values()} | {
        call.name for lam_id, call in lambda_calls.items() if lam_id in waiting}
    indirect_ids = {id(c) for c in indirect}
    faults = []
    sites = 0
    used_known = set()
    listed = []
    for fn in ix.functions:
        text = ix.texts[fn.path]
        sites_here = [(c, targets_of(c)) for c in fn.calls
                      if (c.name in names_waiting or id(c) in indirect_ids) and c.name != FRAME_PASS and waits(fn, c)
                      and not any(id(t) in frame for t in targets_of(c))]
        if not sites_here:
            continue
        top = fn
        while top.parent is not None:
            top = top.parent
        static = bool(top.cls) and top.cls in ix.classes and top.short in ix.classes[top.cls].static
        members = all_members(ix, fn.cls) if fn.cls and not static else set()
        body = text[fn.body_start:fn.body_end + 1]
        guards_all = []
        f = fn
        while f is not None:
            guards_all += [(m.start(), m.group(1))
                           for m in DECL_OWNER.finditer(text, f.body_start, f.body_end)]
            f = f.parent
        own_boxes = {m.group(1) for m in DECL_NEW.finditer(body)}
        for call, targets in sites_here:
            sites += 1
            line = line_of(text, call.start)
            where = '%s:%d: %s' % (fn.path, line, fn.name)
            key = (fn.path, fn.name)
            waiting_targets = [t for t in targets if id(t) in waiting]
            what = waiting_targets[0].name if waiting_targets else call.name + ' (a lambda that waits)'
            # The answer.
            numeric = any(NUMBER_RETURN.search(t.ret) and not re.search(r'[*&]|\bbool\b', t.ret)
                          for t in waiting_targets)
            found = comparisons(text, fn, call) if numeric else []
            answer_fault = bool(found) and all(cancelish(c) for c in found)
            # What is read after the wait.
            earlier = text[fn.body_start + 1:call.start]
            pointers = pointer_names(earlier, fn.params)
            outer, inner = fn.parent, fn
            while outer is not None:
                # What a lambda captures from the functions it is written in.
                for k, v in pointer_names(text[outer.body_start + 1:inner.body_start], outer.params).items():
                    pointers.setdefault(k, v)
                outer, inner = outer.parent, outer
            receiver = re.match(r'(\w+)\s*->', text[call.start:call.end])
            own = set(own_boxes)
            if receiver and receiver.group(1) in own_boxes:
                own.add(receiver.group(1))
            mark(call)
            hits, region, at = uses_after(text, fn, call, members, pointers, own)
            guards = [g for pos, g in guards_all if pos < call.start]
            flag = answer_variable(text, call, fn) if call.answers == {0} else None
            fault, guard = first_fault(hits, region, guards, flag)
            problems = []
            if fault:
                offset, name, kind, how = fault
                problems.append('reads %s (%s, line %d) after the wait %s'
                                % (name, kind, line_of(text, at(offset)), how))
            if answer_fault:
                problems.append('compares the answer only against %s' % ', '.join(sorted(set(found))))
            status = ('owner check %s' % guard) if guard else ('locals only' if not hits else 'UNGUARDED')
            if fault and guard is None and hits:
                status = 'UNGUARDED'
            listed.append('%s: %s: %s%s' % (where, what, status,
                                            '' if not answer_fault else ', answer only against Cancel/No'))
            if problems:
                if key in known:
                    used_known.add(key)
                    continue
                for p in problems:
                    faults.append('%s: %s %s' % (where, what, p))
    print('%d waiting calls of %d functions from which a modal loop can be reached (%d loops in %d functions)'
          % (sites, len(waiting), loops, len(seeds)))
    for name in whys:
        for fn in waiting.values():
            if fn.name == name or fn.short == name:
                print('why %s waits:' % fn.name)
                f = fn
                while f is not None and id(f) in why:
                    call, f = why[id(f)]
                    print('  %s:%d: %s calls %s' % (call.fn.path, line_of(ix.texts[call.fn.path], call.start),
                                                 call.fn.name, f.name if f else call.name + ' in a loop'))
    if listing:
        for fn in sorted(waiting.values(), key=lambda f: (f.path, f.body_start)):
            print('waits: %s:%d: %s%s' % (fn.path, line_of(ix.texts[fn.path], fn.body_start), fn.name,
                                          ' (modal loop)' if id(fn) in seeds else ''))
        for line in listed:
            print(line)
    for f in faults:
        print(f)
    stale = [k for k in known if k not in used_known]
    for path, name in stale:
        print('%s: %s: listed as an exception, but no fault is found there any more' % (path, name))
    if faults or stale:
        print('%d box site fault%s' % (len(faults) + len(stale), '' if len(faults) + len(stale) == 1 else 's'))
        return 1
    print('every caller checks its owner after the wait and acts on an explicit yes, beyond the %d known'
          % len(known))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
