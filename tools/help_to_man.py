#!/usr/bin/env python3
"""Writes a manual page from a program's --help text and a template.

    help_to_man.py TEMPLATE HELP VERSION DATE OUTPUT

The template is roff with the placeholders @VERSION@, @DATE@, @SYNOPSIS@
(the usage lines) and @BODY@ (the rest of the help text). The help text
follows these conventions, which are checked: a first paragraph of usage
lines ("usage: prog ..." and lines indented to "prog"); paragraphs at column
0; a heading at column 0 directly followed by indented text, which becomes a
section (upper-cased, unless it is an option); lists of "  term  description" items whose continuation lines are
indented to the description; indented paragraphs; anything indented deeper
than its paragraph is shown as it is.
"""
import re
import sys

ITEM = re.compile(r"^( +)(\S(?:\S| (?! ))*)( {2,})(\S.*)$")


def escape(text):
    text = text.replace("\\", "\\e").replace("-", "\\-")
    if text.startswith((".", "'")):
        text = "\\&" + text
    return text


def blocks(lines):
    """Splits lines into blocks separated by blank lines."""
    block = []
    for line in lines:
        if line.strip():
            block.append(line)
        elif block:
            yield block
            block = []
    if block:
        yield block


def indent_of(line):
    return len(line) - len(line.lstrip(" "))


def body_block(block, out):
    """One block of indented or unindented text, without its heading."""
    base = indent_of(block[0])
    i = 0
    while i < len(block):
        line = block[i]
        item = ITEM.match(line)
        if indent_of(line) == base and item and base > 0:
            column = len(item.group(1)) + len(item.group(2)) + len(item.group(3))
            words = [item.group(4)]
            i += 1
            while i < len(block) and indent_of(block[i]) == column:
                words.append(block[i].strip())
                i += 1
            out += [".TP", escape(item.group(2)), escape(" ".join(words))]
        elif indent_of(line) == base:
            words = []
            while i < len(block) and indent_of(block[i]) == base and not (base > 0 and ITEM.match(block[i])):
                words.append(block[i].strip())
                i += 1
            out += [".PP", escape(" ".join(words))]
        elif indent_of(line) > base:
            shown = []
            while i < len(block) and indent_of(block[i]) > base:
                shown.append(block[i][base:])
                i += 1
            out += [".PP", ".RS 2", ".nf"] + [escape(s) for s in shown] + [".fi", ".RE"]
        else:
            sys.exit(f"help_to_man: line less indented than its paragraph: {line!r}")


def convert(help_text):
    lines = help_text.rstrip("\n").split("\n")
    parts = list(blocks(lines))
    usage = parts.pop(0)
    if not usage[0].startswith("usage: "):
        sys.exit("help_to_man: the help text does not start with usage lines")
    synopsis = []
    for line in usage:
        synopsis += [escape(line.removeprefix("usage: ").strip()), ".br"]
    body = []
    for block in parts:
        if indent_of(block[0]) == 0 and len(block) > 1 and indent_of(block[1]) > 0:
            heading = block[0] if block[0].startswith("-") else block[0].upper()
            body += [".SH " + escape(heading)]
            block = block[1:]
        body_block(block, body)
    return "\n".join(synopsis[:-1]), "\n".join(body)


def main():
    template, help_path, version, date, output = sys.argv[1:]
    with open(help_path, encoding="utf-8") as f:
        synopsis, body = convert(f.read())
    with open(template, encoding="utf-8") as f:
        page = f.read()
    for key, value in (("@VERSION@", version), ("@DATE@", date), ("@SYNOPSIS@", synopsis), ("@BODY@", body)):
        if key not in page:
            sys.exit(f"help_to_man: {template} has no {key}")
        page = page.replace(key, value)
    with open(output, "w", encoding="utf-8") as f:
        f.write(page)


if __name__ == "__main__":
    main()
