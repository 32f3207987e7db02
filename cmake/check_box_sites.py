#!/usr/bin/env python3
"""Checks the callers of the blocking boxes.

    check_box_sites.py FOLDER [HEADERS...] [--known FILE] [--list]

A blocking box (a message box, an input box, a number or money box, the
multi-line input box, the rich and the tick box, any ShowModal) runs game
frames and server messages while it waits: the window that asked may be
hidden or destroyed, a list it pointed into refilled, and the world left,
before the box returns. So once the box returns its caller touches only its
locals, finds its objects again by key, asks the owner check (a CHUDBoxOwner
made before the box: Shown() or Exists()) before it touches this, a member or
anything it found before the box, and acts only on an explicit OK or Yes.

This check reads every .h and .cpp under FOLDER (the headers of the toolkit's
window classes come from the HEADERS folders as well, for the members a
window inherits) and finds every blocking-box call:

- the toolkit's boxes and the client's own: CHUDMessageBox::Show,
  CHUDInputBox::Show, CHUDInputBoxNumber::Show, ShowRichMessageBox,
  ShowTickMessageBox, DlgMoneyInputBox::DoModal and any ShowModal();
- the wrappers: a function whose body returns a box call's answer (or a
  comparison of it), found again and again until no new one turns up; a
  call of a wrapper is a box call too.

It reports, for each call:

- a read of this, a member (m_...), a member function of the caller's class
  or of its bases, or a pointer, reference or view found before the call
  (a local or a parameter), after the call without the owner check between
  (a pointer assigned again after the box is found again: no fault);
- an answer compared only against Cancel or No (so that a box closed in
  another way answers for the player).

The box a function makes itself (a local made with new, on which it calls
ShowModal) is the function's own and may be read after it.

KNOWN lists exceptions, one "path: function: why it is safe" a line (path
relative to FOLDER). --list prints every call with what guards it.

Prints each fault and exits 1 when there is one.
"""
import os
import re
import sys

SOURCES = ('.h', '.cpp')

DIRECT = [
    r'\bCHUDMessageBox\s*::\s*Show\s*\(',
    r'\bCHUDInputBox\s*::\s*Show\s*\(',
    r'\bCHUDInputBoxNumber\s*::\s*Show\s*\(',
    r'(?<![\w:])ShowRichMessageBox\s*\(',
    r'(?<![\w:])ShowTickMessageBox\s*\(',
    r'\bDlgMoneyInputBox\s*::\s*DoModal\s*\(',
    r'(?<![\w:])ShowModal\s*\(\s*\)',
]

DIRECT_PATTERNS = [re.compile(p) for p in DIRECT]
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
STRING_TYPES = re.compile(r'\b(?:std::)?(?:u16string|string|wstring|string_view|u16string_view)\b|\bchar16_t\s*\*|'
                          r'\bchar\s*\*|\bfunction\s*<')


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


class Function:
    def __init__(self, path, name, cls, params, body_start, body_end, local, parent=None):
        self.parent = parent      # the function a lambda is written in
        self.path = path
        self.name = name          # as written: Class::Method or Name
        self.cls = cls            # the class whose member it is, or None
        self.params = params      # the parameter text
        self.body_start = body_start  # index of '{'
        self.body_end = body_end      # index of '}'
        self.local = local        # in an unnamed namespace or static: seen in its file only
        self.ret = ''             # the text before the name: the return type
        self._body = None
        self.short = name.split('::')[-1]

    def body_text(self, text):
        if self._body is None:
            self._body = text[self.body_start:self.body_end + 1]
        return self._body



HEADER_END = re.compile(r'\)\s*(?:const\s*)?(?:noexcept\s*)?(?:override\s*)?(?:final\s*)?(?:->\s*[\w:<>*&\s]+)?'
                        r'(?::\s*[^{;]*)?$')


def functions_in(path, text):
    """Every function body at namespace or class level, with its class."""
    found = []
    # A stack of what each open brace is: ('ns', local), ('class', name), ('fn', None), ('other', None).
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
            in_fn = any(k == 'fn' for k, _ in stack)
            if ns and not in_fn:
                kind = ('ns', ns.group(1) == '')
            elif cl and not in_fn and not re.search(r'\benum\b', head):
                kind = ('class', cl.group(1))
            elif not in_fn and not re.search(r'=\s*$', head.rstrip()) and re.search(r'\)[^()]*$', head):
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
                        local = any(k == 'ns' and v for k, v in stack) or bool(
                            re.search(r'\bstatic\b[^;{}]*$', before))
                        end = matching(text, i, '{', '}')
                        fn = Function(path, name, cls, text[open_ + 1:close], i, end, local)
                        fn.ret = text[last:open_ - len(nm.group(1))]
                        found.append(fn)
                        kind = ('fn', None)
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


# --- classes and their members -------------------------------------------------

class ClassInfo:
    def __init__(self, name, bases, members):
        self.name = name
        self.bases = bases
        self.members = members


TYPE_NAME = re.compile(r'u?int\d*_t|size_t|float|double|int|bool|char|unsigned|long|short|void|auto|\w+_t')
CLASS_HEAD = re.compile(r'\b(?:class|struct)\s+(\w+)\s*(?:final\s*)?(:[^{;]*)?\{')


def classes_in(text):
    out = {}
    for m in CLASS_HEAD.finditer(text):
        name = m.group(1)
        bases = re.findall(r'(?:public|protected|private)?\s*((?:\w+::)*\w+)\s*(?:<[^>]*>)?\s*(?:,|$)',
                           (m.group(2) or ':')[1:].strip()) if m.group(2) else []
        bases = [b.split('::')[-1] for b in bases if b and b not in ('public', 'protected', 'private', 'virtual')]
        start = m.end() - 1
        end = matching(text, start, '{', '}')
        body = text[start + 1:end]
        members = set()
        # Member functions and data members declared at the class's own level.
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
        flat = ''.join(flat)
        for decl in flat.split(';'):
            decl = re.sub(r'\b(?:public|protected|private)\s*:', ' ', decl)
            f = re.search(r'(~?\w+)\s*\(', decl)
            if f and (f.group(1) in KEYWORDS or TYPE_NAME.fullmatch(f.group(1))):
                f = None
            if f and f.group(1) != name:
                members.add(f.group(1))
            else:
                d = re.search(r'(\w+)\s*(?:\[[^\]]*\])?\s*(?:=[^;]*)?$', decl.strip())
                if d and re.search(r'\w[\w:<>,\s*&]*\s+[*&]?\s*\w+', decl.strip()):
                    members.add(d.group(1))
        out.setdefault(name, ClassInfo(name, bases, members))
    return out


def all_members(classes, name, seen=None):
    seen = seen or set()
    if name in seen or name not in classes:
        return set()
    seen.add(name)
    info = classes[name]
    members = set(info.members)
    for base in info.bases:
        members |= all_members(classes, base, seen)
    return members


# --- the calls -----------------------------------------------------------------------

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


def pointer_names(decls_text, params):
    """Names of pointers, references and views declared in the text, and in the parameters."""
    names = {}
    for m in DECL_POINTER.finditer(decls_text):
        whole = decls_text[max(0, m.start() - 60):m.end()]
        if STRING_TYPES.search(whole[-(m.end() - m.start()) - 10:]):
            continue
        names[m.group(2)] = 'pointer' if '*' in m.group(1) else 'reference'
    for m in DECL_VIEW.finditer(decls_text):
        names[m.group(2)] = 'view'
    for m in DECL_VIEW_LIST.finditer(decls_text):
        for v in re.findall(r'(\w+)\s*\{', m.group(2)):
            names[v] = 'view'
    for p in split_params(params):
        if STRING_TYPES.search(p):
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


class Call:
    def __init__(self, fn, start, end, what, via=None):
        self.fn = fn
        self.start = start
        self.end = end
        self.what = what
        self.via = via


def find_calls(fn, text, wrappers, nested):
    """The box calls whose innermost function is fn (calls in a lambda written
    in fn belong to the lambda)."""
    body = fn.body_text(text)
    calls = []
    patterns = [(p, None) for p in DIRECT_PATTERNS] if ('Show' in body or 'DoModal' in body) else []
    for w in wrappers.values():
        if w.fn is fn or w.fn.short not in body:
            continue
        if w.fn.parent is not None:
            # A lambda kept in a local: called in the function that holds it.
            if w.fn.parent is not fn and not is_inside(fn, w.fn.parent):
                continue
            pat = r'(?<![\w:.>])%s\s*\(' % re.escape(w.fn.short)
        elif w.fn.local:
            if w.fn.path != fn.path:
                continue
            pat = r'(?<![\w:.>])%s\s*\(' % re.escape(w.fn.short)
        elif w.fn.cls:
            # A member: through its class, from the class's own functions, or
            # through a pointer named after the class (g_pDlgStall_SetUniPrice->Run).
            cls = re.escape(w.fn.cls)
            bare = re.escape(w.fn.cls[1:] if re.match(r'C[A-Z]', w.fn.cls) else w.fn.cls)
            alternatives = [r'\b%s\s*::\s*' % cls, r'\b\w*%s\w*\s*(?:->|\.)\s*' % bare]
            if fn.cls == w.fn.cls:
                alternatives.append(r'(?<![\w:.>])')
            pat = r'(?:%s)%s\s*\(' % ('|'.join(alternatives), re.escape(w.fn.short))
        else:
            pat = r'(?<![\w:.>])%s\s*\(' % re.escape(w.fn.short)
        patterns.append((cached(pat), w))
    for pat, w in patterns:
        for m in pat.finditer(body):
            start = fn.body_start + m.start()
            if innermost([fn] + nested, start) is not fn:
                continue
            end = call_end(text, fn.body_start + m.end())
            what = w.fn.name if w else re.sub(r'\s+', '', m.group(0)).rstrip('(')
            calls.append(Call(fn, start, end, what, w))
    calls.sort(key=lambda c: c.start)
    # One call found through two patterns counts once.
    unique = []
    for c in calls:
        if not unique or unique[-1].start != c.start:
            unique.append(c)
    return unique


def is_inside(fn, outer):
    while fn is not None:
        if fn is outer:
            return True
        fn = fn.parent
    return False


class Wrapper:
    def __init__(self, fn, passes):
        self.fn = fn
        self.passes = passes  # True: returns the answer; False: returns a decision


def answer_variable(text, call, fn):
    """The variable the call's answer goes into, or None."""
    s = statement_start(text, call.start, fn.body_start + 1)
    head = text[s:call.start]
    m = re.search(r'(\w+)\s*=\s*$', head)
    if m and not re.search(r'[=!<>]=\s*$', head):
        return m.group(1)
    return None


def is_wrapper(fn, text, call):
    """None, or whether the function passes the answer on (True) or decides (False)."""
    s = statement_start(text, call.start, fn.body_start + 1)
    head = text[s:call.start]
    stmt_end = statement_end(text, call.end, fn.body_end)
    tail = text[call.end:stmt_end]
    if re.match(r'\s*return\b', head):
        rest = head[re.match(r'\s*return\b', head).end():]
        if not rest.strip() and not re.match(r'\s*(?:[=!]=|[<>])', tail):
            return True
        return False
    var = answer_variable(text, call, fn)
    after = text[call.end:fn.body_end]
    if var:
        if re.search(r'\breturn\s+%s\s*;' % re.escape(var), after):
            return True
        # Handed to an out-parameter.
        if re.search(r'\*\s*\w+\s*=\s*%s\s*;' % re.escape(var), after):
            return True
        # A decision drawn from the answer.
        if re.search(r'\breturn\b[^;]*\b%s\s*[=!]=' % re.escape(var), after):
            return False
    elif call.what.endswith('ShowModal()'):
        # A ShowModal whose dialog's answer the function returns.
        if re.search(r'\breturn\s+(?:\w+\s*->\s*)?Get(?:Modal)?Result\s*\(\s*\)\s*;', after):
            return True
        m = re.search(r'\b(\w+)\s*=\s*(?:\w+\s*->\s*)?Get(?:Modal)?Result\s*\(\s*\)', after)
        if m and re.search(r'\breturn\s+%s\s*;' % m.group(1), after):
            return True
    # A yes or no that depends on the answer: a bool function that answers
    # both after the call.
    if re.search(r'\bbool\b', fn.ret) and fn.parent is None:
        if re.search(r'\breturn\s+false\s*;', after) and re.search(r'\breturn\s+true\s*;', after):
            return False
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


def uses_after(text, fn, call, members, pointers, own_boxes):
    """(index, name, kind) of each read after the call that needs the owner
    check, in the order the function may run them, and the text between
    the call and each read (in which a guard must be asked)."""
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
        hits.append((m.start(), m.group(1), 'a member'))
    if members:
        for m in re.finditer(r'(?<![\w.>:~])(\w+)\s*\(', region):
            if m.group(1) in members and m.group(1) not in KEYWORDS and not TYPE_NAME.fullmatch(m.group(1)):
                hits.append((m.start(), m.group(1), 'a member function'))
    for name, kind in pointers.items():
        if name in own_boxes:
            continue
        if kind == 'pointer parameter' and out_parameter(region, name):
            continue
        first = re.search(r'(?<![\w.>:])%s\b' % re.escape(name), region)
        if not first:
            continue
        # Assigned again after the box: found again.
        if kind in ('pointer', 'pointer parameter') and re.match(r'\s*=(?!=)', region[first.end():]):
            continue
        hits.append((first.start(), name, 'a %s found before the box' % kind))
    hits.sort()
    return [(at(i), n, k, region[:i]) for i, n, k in hits]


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
    stmt_end = statement_end(text, call.end, upper)
    if re.match(r'\s*return\b', head):
        return [(call.end, stmt_end)]
    if text[stmt_end] == ';':
        i = stmt_end + 1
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
    seg = call.end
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
        if re.match(r'\s*(?:&&|\)|\|\|)', after) and re.search(r'(?:&&|\(|\|\||!)\s*$', before):
            continue
        return False
    return True


def guarded(before_use, guards):
    for g in guards:
        if re.search(r'\b%s\s*\.\s*(?:Shown|Exists)\s*\(\s*\)' % re.escape(g), before_use):
            return g
    return None


def read_known(path):
    known = {}
    if not path:
        return known
    with open(path, encoding='utf-8') as f:
        for line in f:
            line = line.split('#', 1)[0].strip()
            if not line:
                continue
            parts = [p.strip() for p in line.split(':', 2)]
            if len(parts) < 3 or not parts[2]:
                print('%s: an exception without its reason: %s' % (path, line))
                sys.exit(2)
            known[(parts[0], parts[1])] = parts[2]
    return known


def main(argv):
    args = [a for a in argv[1:] if not a.startswith('--')]
    known_path = None
    listing = '--list' in argv
    if '--known' in argv:
        known_path = argv[argv.index('--known') + 1]
        args.remove(known_path)
    if not args:
        print(__doc__.strip().splitlines()[2].strip())
        return 2
    folder = os.path.normpath(args[0])
    header_folders = args[1:]
    known = read_known(known_path)

    texts = {}
    for root, dirs, names in os.walk(folder):
        dirs.sort()
        for name in sorted(names):
            if name.endswith(SOURCES):
                path = os.path.join(root, name)
                rel = os.path.relpath(path, folder).replace(os.sep, '/')
                with open(path, encoding='utf-8', errors='replace') as f:
                    texts[rel] = blank(f.read())
    classes = {}
    for hf in header_folders:
        for root, dirs, names in os.walk(hf):
            for name in sorted(names):
                if name.endswith('.h'):
                    with open(os.path.join(root, name), encoding='utf-8', errors='replace') as f:
                        for k, v in classes_in(blank(f.read())).items():
                            classes.setdefault(k, v)
    for rel, text in texts.items():
        for k, v in classes_in(text).items():
            classes[k] = v

    functions = []
    nested = {}
    for rel, text in texts.items():
        outer = functions_in(rel, text)
        lambdas = []
        for fn in outer:
            lambdas += lambdas_in(fn, text)
        nested[rel] = lambdas
        functions += outer + lambdas

    # The wrappers, until no new one turns up.
    wrappers = {}
    while True:
        added = False
        for fn in functions:
            if fn.name in wrappers or fn.name.endswith('::ShowModal'):
                continue
            text = texts[fn.path]
            for call in find_calls(fn, text, wrappers, nested[fn.path]):
                kind = is_wrapper(fn, text, call)
                if kind is not None:
                    wrappers[fn.name] = Wrapper(fn, kind)
                    added = True
                    break
        if not added:
            break

    faults = []
    direct = through = 0
    used_wrappers = set()
    used_known = set()
    listed = []
    for fn in functions:
        text = texts[fn.path]
        calls = find_calls(fn, text, wrappers, nested[fn.path])
        if not calls:
            continue
        members = all_members(classes, fn.cls) if fn.cls else set()
        body = text[fn.body_start:fn.body_end + 1]
        guards_all = [(fn.body_start + m.start(), m.group(1)) for m in DECL_OWNER.finditer(body)]
        own_boxes = {m.group(1) for m in DECL_NEW.finditer(body)}
        for call in calls:
            if call.via:
                through += 1
                used_wrappers.add(call.via.fn.name)
            else:
                direct += 1
            line = line_of(text, call.start)
            where = '%s:%d: %s' % (fn.path, line, fn.name)
            key = (fn.path, fn.name)
            # The answer.
            passes = call.via is None or call.via.passes
            found = comparisons(text, fn, call) if passes else []
            answer_fault = bool(found) and all(cancelish(c) for c in found)
            # What is read after the box.
            earlier = text[fn.body_start + 1:call.start]
            pointers = pointer_names(earlier, fn.params)
            receiver = re.search(r'(\w+)\s*->\s*$', text[max(0, call.start - 40):call.start])
            own = set(own_boxes)
            if receiver and receiver.group(1) in own_boxes:
                own.add(receiver.group(1))
            # A dialog's own ShowModal inside its own method reads its own members.
            uses = uses_after(text, fn, call, members, pointers, own)
            guards = [g for at, g in guards_all if at < call.start]
            use_fault = None
            guard = None
            if uses:
                at, name, kind, before_use = uses[0]
                guard = guarded(before_use, guards)
                if not guard:
                    use_fault = (line_of(text, at), name, kind)
            problems = []
            if use_fault:
                problems.append('reads %s (%s, line %d) after the box without the owner check'
                                % (use_fault[1], use_fault[2], use_fault[0]))
            if answer_fault:
                problems.append('compares the answer only against %s' % ', '.join(sorted(set(found))))
            status = ('owner check %s' % guard) if guard else ('locals only' if not uses else 'UNGUARDED')
            listed.append('%s: %s%s: %s%s' % (where, call.what, (' (wrapper %s)' % call.via.fn.name) if call.via else '',
                                              status, '' if not answer_fault else ', answer only against Cancel/No'))
            if problems:
                if key in known:
                    used_known.add(key)
                    continue
                for p in problems:
                    faults.append('%s: %s %s' % (where, call.what, p))
    if listing:
        for line in listed:
            print(line)
        print('wrappers: %s' % ', '.join(sorted(wrappers)))
    for f in faults:
        print(f)
    stale = [k for k in known if k not in used_known]
    for path, name in stale:
        print('%s: %s: listed as an exception, but no fault is found there any more' % (path, name))
    if faults or stale:
        print('%d box site fault%s' % (len(faults) + len(stale), '' if len(faults) + len(stale) == 1 else 's'))
        return 1
    print('%d blocking-box calls checked (%d direct, %d through %d wrappers): every caller checks its owner '
          'after the box and acts on an explicit yes, beyond the %d known'
          % (direct + through, direct, through, len(used_wrappers), len(known)))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
