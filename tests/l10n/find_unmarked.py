#!/usr/bin/env python3
"""Finds texts a player sees that are not marked for translation.

A practical look at the sources: a string literal given straight to a call
that shows it (a widget's caption, title, tool tip or accessible name, a
menu, a message box, an input box, the Modem Messages window's notices, the
engine's captions and status lines) must be inside Tr(), QTr(), TrN(), QTrN()
or N_(). Texts that are never translated (the program's name, wire keywords,
settings keys, object names) are listed in unmarked_allowed.txt.
Usage: find_unmarked.py <src dir>
"""
import os
import re
import sys

LITERAL = r'"((?:[^"\\\n]|\\.)*)"'
# Calls whose first argument is shown to the player.
SHOWN_FIRST = [
    r'\b(?:setText|setWindowTitle|setToolTip|setStatusTip|setPlaceholderText|setAccessibleName|'
    r'setAccessibleDescription|setLabelText|addMenu|addAction|ShowMessage|InputBox|'
    r'ShowModemSystemMessage|KeepNoticeForTheGame|Announce|Say)\(\s*' + LITERAL,
    r'\bnew\s+Q(?:PushButton|Label|GroupBox|CheckBox|RadioButton|Action|Menu)\(\s*' + LITERAL,
    r'\baddItems\(\s*\{\s*' + LITERAL,
]
# Calls whose later argument is shown: a message box's or input box's title,
# the windows' helpers that take an object name first.
SHOWN_LATER = [
    r'\b(?:ShowMessage|InputBox)\([^;]*?,\s*' + LITERAL + r'\s*,\s*(?:MessageButtons|"|\w+\))',
    r'\b(?:makeButton|MakeButton|addItem|MakeLabel|MakeLine|AddList)\((?:\w+,\s*)?"[^"]*",\s*' + LITERAL,
]
# Engine fields that hold a caption or a status line.
SHOWN_FIELDS = [
    r'\b(?:status_|caption_|connectCaption_|winnerText_|refreshCaption_|closeCaption_|connectedText|'
    r'pointsText|place)\s*=\s*' + LITERAL,
]


def strip_comments(text):
    text = re.sub(r'/\*.*?\*/', lambda m: '\n' * m.group(0).count('\n'), text, flags=re.S)
    return re.sub(r'//[^\n]*', '', text)


def main():
    root = sys.argv[1]
    here = os.path.dirname(os.path.abspath(__file__))
    allowed = set()
    with open(os.path.join(here, 'unmarked_allowed.txt'), encoding='utf-8') as listing:
        for line in listing:
            line = line.rstrip('\n')
            if line and not line.startswith('#'):
                allowed.add(line)
    found = []
    for folder, _, files in os.walk(root):
        for name in sorted(files):
            if not name.endswith(('.cpp', '.h')):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding='utf-8') as source:
                text = strip_comments(source.read())
            for pattern in SHOWN_FIRST + SHOWN_LATER + SHOWN_FIELDS:
                for match in re.finditer(pattern, text, flags=re.S):
                    literal = match.group(1)
                    if literal == '' or not re.search(r'[A-Za-z]', literal):
                        continue
                    if literal in allowed:
                        continue
                    line = text.count('\n', 0, match.start(1)) + 1
                    found.append(f'{os.path.relpath(path, os.path.dirname(root))}:{line}: "{literal}"')
    for entry in found:
        print('unmarked text:', entry)
    if found:
        print(f'FAIL: {len(found)} texts shown to the player are not marked (Tr/QTr/N_), '
              'or belong in tests/l10n/unmarked_allowed.txt')
        return 1
    print('every text shown to the player is marked')
    return 0


if __name__ == '__main__':
    sys.exit(main())
