"""Runs the examples of the documentation through velkora-rewrite.

Every Markdown file of this folder may hold examples in three kinds of fenced
block. A `velkora-config` block is a configuration file; the blocks after it, up
to the next `velkora-config` block of the same file, are checked against it:

- `velkora-requests`: lines "HOST PORT URL -> RESULT". RESULT is the URL the
  request continues with (exit status 0), or the word "unchanged" when the
  request must pass as it came (exit status 1).
- `velkora-trace`: a first line "$ velkora-rewrite --trace HOST PORT URL", then
  exactly what the program writes, its trace lines and the resulting URL.

A configuration block that nothing checks is an error, so that no example can
stay untested.

    python3 cookbook_test.py --rewrite PATH/velkora-rewrite [unittest options]
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
REWRITE = None

FENCE = re.compile(r"^```(\S*)\s*$")
REQUEST = re.compile(r"^(\S+)\s+(\S+)\s+(\S+)\s+->\s+(\S+)$")
TRACE_COMMAND = re.compile(r"^\$ velkora-rewrite --trace (\S+) (\S+) (\S+)$")
KINDS = ("velkora-config", "velkora-requests", "velkora-trace")


class Example:
    """One check: a request, the configuration it runs against, and what must come out."""

    def __init__(self, where, config, host, port, url, expected=None, output=None):
        self.where = where
        self.config = config
        self.host, self.port, self.url = host, port, url
        self.expected = expected  # the resulting URL, or "unchanged"
        self.output = output  # for a trace: every line the program writes

    def __str__(self):
        return "%s: %s %s %s" % (self.where, self.host, self.port, self.url)


def blocks(text, name):
    """(kind, first line number, lines) of every velkora-* fenced block."""
    found = []
    lines = text.splitlines()
    number = 0
    while number < len(lines):
        match = FENCE.match(lines[number])
        number += 1
        if not match:
            continue
        kind, start, body = match.group(1), number, []
        while number < len(lines) and not lines[number].startswith("```"):
            body.append(lines[number])
            number += 1
        if number == len(lines):
            raise ValueError("%s:%d: the block is not closed" % (name, start))
        number += 1
        if kind.startswith("velkora"):
            if kind not in KINDS:
                raise ValueError("%s:%d: unknown block kind %s" % (name, start, kind))
            found.append((kind, start, body))
    return found


def examples(text, name):
    """Every example of one Markdown text, in order."""
    found = []
    config, config_line, checked = None, 0, True
    for kind, start, body in blocks(text, name):
        if kind == "velkora-config":
            if not checked:
                raise ValueError("%s:%d: no requests check this configuration" % (name, config_line))
            config, config_line, checked = "\n".join(body) + "\n", start, False
            continue
        if config is None:
            raise ValueError("%s:%d: %s before any velkora-config block" % (name, start, kind))
        checked = True
        if kind == "velkora-requests":
            for offset, line in enumerate(body):
                if not line.strip():
                    continue
                match = REQUEST.match(line.strip())
                if not match:
                    raise ValueError("%s:%d: expected HOST PORT URL -> RESULT" % (name, start + offset + 1))
                host, port, url, expected = match.groups()
                found.append(Example("%s:%d" % (name, start + offset + 1), config, host, port, url, expected))
        else:
            match = TRACE_COMMAND.match(body[0]) if body else None
            if not match:
                raise ValueError("%s:%d: a trace starts with $ velkora-rewrite --trace HOST PORT URL"
                                 % (name, start + 1))
            found.append(Example("%s:%d" % (name, start + 1), config, *match.groups(),
                                 output="\n".join(body[1:]) + "\n"))
    if not checked:
        raise ValueError("%s:%d: no requests check this configuration" % (name, config_line))
    return found


def run(example, folder):
    """None when the program does what the example says, otherwise what it did instead."""
    path = os.path.join(folder, "velkora.conf")
    with open(path, "w", newline="\n") as out:
        out.write(example.config)
    command = [REWRITE, "--config", path]
    if example.output is not None:
        command.append("--trace")
    command += [example.host, example.port, example.url]
    # The trace goes to standard error, the URL after it to standard output.
    result = subprocess.run(command, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT if example.output is not None else subprocess.PIPE,
                            timeout=60)
    got = result.stdout.decode("latin-1")
    if example.output is not None:
        if got != example.output:
            return "the output is\n%s" % got
        return None
    if example.expected == "unchanged":
        want_status, want = 1, example.url
    else:
        want_status, want = 0, example.expected
    if result.returncode != want_status or got != want + "\n":
        errors = result.stderr.decode("latin-1").strip()
        return "expected %s (exit %d), got %r (exit %d)%s" % (
            example.expected, want_status, got.rstrip("\n"), result.returncode,
            "; " + errors if errors else "")
    return None


def failures(found):
    """The examples that fail, each with what happened."""
    problems = []
    with tempfile.TemporaryDirectory() as folder:
        for example in found:
            problem = run(example, folder)
            if problem:
                problems.append("%s: %s" % (example, problem))
    return problems


def documents():
    """(name, text) of every Markdown file of this folder."""
    found = []
    for name in sorted(os.listdir(HERE)):
        if name.endswith(".md"):
            with open(os.path.join(HERE, name), encoding="utf-8") as document:
                found.append((name, document.read()))
    return found


class DocumentationExamples(unittest.TestCase):
    def test_every_example_holds(self):
        found = []
        for name, text in documents():
            found += examples(text, name)
        problems = failures(found)
        self.assertFalse(problems, "\n" + "\n\n".join(problems))

    def test_the_cookbook_and_the_reference_hold_examples(self):
        # An empty result would let a broken extraction pass.
        texts = dict(documents())
        for name in ("cookbook.md", "configuration.md", "troubleshooting.md"):
            with self.subTest(name):
                self.assertIn(name, sorted(texts))
                self.assertTrue(examples(texts[name], name))


CONFIG = "```velkora-config\n{ MAIN:\n} MAIN;\n{ COMPURLS:\n    { h/a:\n        (int)Scheme=1\n" \
         "        (string)Script=/s\n    } h/a;\n} COMPURLS;\n```\n"


class TheCheckerItself(unittest.TestCase):
    def test_malformed_documents_are_refused(self):
        cases = [
            ("requests before a configuration", "```velkora-requests\nh 80 /a -> /s\n```\n", "before any"),
            ("configuration without requests", CONFIG, "no requests check"),
            ("second configuration leaves the first unchecked", CONFIG + CONFIG + "```velkora-requests\n```\n",
             "no requests check"),
            ("request line without an arrow", CONFIG + "```velkora-requests\nh 80 /a /s\n```\n", "HOST PORT URL"),
            ("trace without its command", CONFIG + "```velkora-trace\n/s\n```\n", "a trace starts"),
            ("misspelt kind", CONFIG + "```velkora-request\nh 80 /a -> /s\n```\n", "unknown block kind"),
            ("unclosed block", CONFIG + "```velkora-requests\nh 80 /a -> /s\n", "not closed"),
        ]
        for label, text, message in cases:
            with self.subTest(label):
                with self.assertRaisesRegex(ValueError, message):
                    examples(text, "doc.md")

    def test_wrong_expectations_are_reported(self):
        cases = [
            ("wrong result", "h 80 /a/x/1 -> /s?x=2", "expected /s?x=2"),
            ("rewritten, said unchanged", "h 80 /a/x/1 -> unchanged", "expected unchanged"),
            ("unchanged, said rewritten", "h 80 /b/x/1 -> /b/x/1", "exit 1"),
        ]
        for label, line, message in cases:
            with self.subTest(label):
                found = examples(CONFIG + "```velkora-requests\n%s\n```\n" % line, "doc.md")
                problems = failures(found)
                self.assertEqual(len(problems), 1)
                self.assertIn(message, problems[0])

    def test_a_wrong_trace_is_reported(self):
        text = CONFIG + "```velkora-trace\n$ velkora-rewrite --trace h 80 /a/x/1\nGenerated URL '/s?x=1'\n/s?x=1\n```\n"
        problems = failures(examples(text, "doc.md"))
        self.assertEqual(len(problems), 1)
        self.assertIn("Parsing URL 'h/a/x/1'", problems[0])


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rewrite", default=os.environ.get("VELKORA_REWRITE"),
                        help="path of the velkora-rewrite program")
    arguments, rest = parser.parse_known_args()
    if not arguments.rewrite:
        parser.error("--rewrite PATH is required")
    REWRITE = arguments.rewrite
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
