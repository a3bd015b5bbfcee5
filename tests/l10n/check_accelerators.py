#!/usr/bin/env python3
"""The access keys (the letter after '&') of each menu and dialog stay unique
in every shipped language. Usage: check_accelerators.py <po dir>"""
import os
import re
import sys

ROWS = ['Player &One:', 'Player &Two:', 'Player Th&ree:', 'Player &Four:', 'Player F&ive:', 'Player &Six:',
        'Player S&even:', 'Player Ei&ght:']
COLOR_LABELS = ['&Roll Again Dice:', 'Al&most Dead Dice:', '&Dead Dice:', 'D&ice Dots:', 'Dice C&olumn Hdr:',
                '&Screen:', '&Continue Message:', '&Kestro Message:', '&Winner Message:', 'Score &Box:',
                'C&urrent Player:', 'Total Score Line&:', 'Player &Numbers:', '&Player Names:', 'Pla&yer Scores:']
GROUPS = {
    'main window': ['&Game', '&Options', '&Modem', '&Help', '&Stop/Score', '&Roll', '&Continue'],
    'Game menu': ['&New Game', '&Player Standings', '&Center Window', 'E&xit'],
    'Center Window menu': ['P&layer Standings Window', '&Modem Messages Window'],
    'Options menu': ['C&omputer speed', '&Playing Order is Random', '&Beep on Kestro message', '&Colors...',
                     '&Messages...'],
    'Computer speed menu': ['&Normal', '&Fast'],
    'Modem menu': ['&Send Message', '&Disconnect'],
    'Help menu': ['&Search for Help on...', '&Help with Main Screen', '&About'],
    'Players dialog': ['&Number of Players:'] + ROWS + ['&Playing Order is Random', '&Modem...', '&Help', 'E&xit'],
    'Colors dialog': COLOR_LABELS + ['&Edit Messages...', '&Apply', 'De&faults', '&Help'],
    'Messages dialog, Continue list': ['A&dd', 'Ed&it', 'De&lete', '&Use All Continue Messages', '&Random Order',
                                       'I&n Order Above', '&Apply', 'De&faults', '&Edit Colors...', '&Help'],
    'Messages dialog, Kestro list': ['A&dd', 'Ed&it', 'De&lete', '&Use All Kestro Messages', '&Random Order',
                                     'I&n Order Above', '&Apply', 'De&faults', '&Edit Colors...', '&Help'],
    'connection dialog': ['&Name:', 'Co&mputer Players:', 'Pla&yer Order:', 'C&onnect Mode:', '&Phone Number:',
                          'C&W', 'COM Po&rt:', '&Baud Rate:', '&Dial:', '&Connect', '&Setup...', '&Help'],
    'connection dialog, disconnecting': ['&Name:', 'Co&mputer Players:', 'Pla&yer Order:', 'C&onnect Mode:',
                                         '&Phone Number:', 'C&W', 'COM Po&rt:', '&Baud Rate:', '&Dial:',
                                         'Disconn&ect', '&Setup...', '&Help'],
    'connection dialog, beginning': ['&Name:', 'Co&mputer Players:', 'Pla&yer Order:', 'Be&gin', '&Help'],
    'Modem Messages window': ['&Message:', '&Send', 'Cl&ear', '&Close', '&Receiving Messages:'],
    'Modem Setup dialog': ['&Initialization String:', '&Modems:', '&Clear Modem String', '&Device for COM Port %1:'],
    'final standings': ['&Yes', '&No'],
    'standings': ['&Update', '&Close'],
    'Help window': ['&Contents', '&Back', '&Forward', '&Find topics with the words:'],
}


def catalogue(path):
    entries = {}
    msgid = msgstr = None
    field = None
    for line in open(path, encoding='utf-8'):
        line = line.rstrip('\n')
        if line.startswith('msgid "'):
            msgid, field = line[7:-1], 'id'
        elif line.startswith('msgstr "'):
            msgstr, field = line[8:-1], 'str'
        elif line.startswith('"') and field == 'id':
            msgid += line[1:-1]
        elif line.startswith('"') and field == 'str':
            msgstr += line[1:-1]
        elif not line.strip() and msgid is not None:
            entries[msgid] = msgstr
            msgid = msgstr = field = None
    if msgid is not None:
        entries[msgid] = msgstr
    return entries


def key(text):
    found = re.search(r'&(.)', text.replace('&&', ''))
    return found.group(1).lower() if found else None


def main():
    folder = sys.argv[1]
    languages = open(os.path.join(folder, 'LINGUAS')).read().split()
    failed = False
    for language in languages:
        texts = catalogue(os.path.join(folder, language + '.po'))
        for group, ids in GROUPS.items():
            seen = {}
            for msgid in ids:
                shown = texts.get(msgid) or msgid
                letter = key(shown)
                if letter is None:
                    print(f'FAIL: {language}, {group}: "{shown}" has no access key')
                    failed = True
                elif letter in seen:
                    print(f'FAIL: {language}, {group}: "{shown}" and "{seen[letter]}" share the key {letter}')
                    failed = True
                else:
                    seen[letter] = shown
    if not failed:
        print(f'access keys unique in every menu and dialog ({", ".join(languages)})')
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
