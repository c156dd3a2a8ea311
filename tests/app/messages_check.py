#!/usr/bin/env python3
"""The program's own messages against po/de.po: every message the code passes to Tr has a German
entry with the same {N} values, de.po holds no entry the code no longer uses, and Tr is called
only with string literals (else no check could find its messages).

usage: messages_check.py SOURCE-ROOT [--list] | --self-test"""
import tempfile
import pathlib
import re
import sys

LITERAL = r'"(?:[^"\\\n]|\\.)*"'
# Tr( or win::Tr( with its argument: one or more adjacent literals.
CALL = re.compile(r'(?<![\w:])(?:win::)?Tr\(\s*((?:' + LITERAL + r'\s*)+)\)')
ANY_CALL = re.compile(r'(?<![\w:])(?:win::)?Tr\(')
PLACEHOLDER = re.compile(r'\{[1-9]\}')


def code_messages(root):
    found, bad = {}, []
    for folder in ('app', 'platform', 'lock'):
        for path in sorted((root / folder).rglob('*')):
            if path.suffix not in ('.cpp', '.h', '.cc'):
                continue
            text = path.read_text(encoding='utf-8')
            text = re.sub(r'//[^\n]*', lambda m: ' ' * len(m.group(0)), text)  # comments say "Tr(...)" too
            good = set()
            for m in CALL.finditer(text):
                parts = re.findall(LITERAL, m.group(1))
                found.setdefault(''.join(p[1:-1] for p in parts), f'{path.relative_to(root)}:{text.count(chr(10), 0, m.start()) + 1}')
                good.add(m.start())
            for m in ANY_CALL.finditer(text):
                if m.start() in good:
                    continue
                line = text[text.rfind('\n', 0, m.start()) + 1:text.find('\n', m.start())]
                if re.search(r'const char\* Tr\(const char\*', line):
                    continue  # the declaration and the definition
                bad.append(f'{path.relative_to(root)}:{text.count(chr(10), 0, m.start()) + 1}: Tr without a literal: {line.strip()}')
    return found, bad


def catalog(path):
    entries, key, current = {}, None, None
    msgid = msgstr = None
    for line in path.read_text(encoding='utf-8').splitlines() + ['']:
        line = line.strip()
        if line.startswith('msgid '):
            if msgid is not None:
                entries[msgid] = msgstr
            msgid, msgstr, current = line[7:-1], None, 'id'
        elif line.startswith('msgstr '):
            msgstr, current = line[8:-1], 'str'
        elif line.startswith('"') and current:
            if current == 'id':
                msgid += line[1:-1]
            else:
                msgstr += line[1:-1]
        elif not line or line.startswith('#'):
            current = None
    if msgid is not None:
        entries[msgid] = msgstr
    entries.pop('', None)
    return entries


def check(root):
    used, problems = code_messages(root)
    german = catalog(root / 'po' / 'de.po')
    for message, where in sorted(used.items(), key=lambda item: item[1]):
        if message not in german:
            problems.append(f'{where}: no German entry in po/de.po for "{message}"')
        elif not german[message]:
            problems.append(f'{where}: the German entry of "{message}" is empty')
        elif set(PLACEHOLDER.findall(message)) != set(PLACEHOLDER.findall(german[message])):
            problems.append(f'{where}: "{message}" and its German text have different values {{N}}')
    for message in sorted(set(german) - set(used)):
        problems.append(f'po/de.po: "{message}" is no message of the code any more')
    return used, german, problems


def self_test():
    """A small tree with one fault of each kind: each must be found, and only those."""
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        for sub in ('app', 'platform', 'lock', 'po'):
            (root / sub).mkdir()
        (root / 'app' / 'a.cpp').write_text(
            'const char* Tr(const char* english);\n'
            'void F(const char* v) {\n'
            '    Say(Tr("kept"));  // Tr("in a comment") is no call\n'
            '    Say(Tr("split "\n           "in two {1}"));\n'
            '    Say(win::Tr("missing"));\n'
            '    Say(Tr(v));\n'
            '}\n')
        (root / 'lock' / 'b.cpp').write_text('x = Tr("values {1} {2}");\n')
        (root / 'po' / 'de.po').write_text(
            'msgid ""\nmsgstr "Language: de\\n"\n\n'
            'msgid "kept"\nmsgstr "behalten"\n\n'
            'msgid "split in two {1}"\nmsgstr ""\n"in zwei {1} "\n"geteilt"\n\n'
            'msgid "values {1} {2}"\nmsgstr "Werte {1}"\n\n'
            'msgid "gone"\nmsgstr "weg"\n', encoding='utf-8')
        used, german, problems = check(root)
        expected = ['Tr without a literal', 'no German entry in po/de.po for "missing"',
                    '"values {1} {2}" and its German text have different values', '"gone" is no message']
        ok = sorted(used) == ['kept', 'missing', 'split in two {1}', 'values {1} {2}'] and \
            german['split in two {1}'] == 'in zwei {1} geteilt' and len(problems) == len(expected) and \
            all(any(e in p for p in problems) for e in expected)
        print('\n'.join(problems))
        print('self-test', 'ok' if ok else 'FAILED')
        return 0 if ok else 1


def main():
    if sys.argv[1:] == ['--self-test']:
        return self_test()
    used, german, problems = check(pathlib.Path(sys.argv[1]))
    if '--list' in sys.argv:
        for message in sorted(used):
            print(message)
        return 0
    for p in problems:
        print(p)
    print(f'{len(used)} messages, {len(german)} German entries, {len(problems)} problems')
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
