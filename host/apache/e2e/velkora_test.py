"""The real filter and dumper in Apache: rules reach dumper, configuration
edits take effect without a restart, ports count, a rewritten request keeps
the site it was sent to, long URLs pass, the filter log is written, and
nothing breaks under load while the rules change."""

import html
import itertools
import os
import re
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import config_text, rule  # noqa: E402

ARGUMENTS = None
HOST = "host1"

# Distinct modification times, so that every save counts as a change.
_stamps = itertools.count(1_600_000_000)

# One row of dumper's environment table: name, then value.
_ENVIRONMENT_ROW = re.compile(r"<TR><TD>\s*<FONT size=3><B>\s*(.*?)\t</B></FONT>\s*</TD>\s*"
                              r"<TD width=\"100%\">\s*<FONT size=3>\n\t\t(.*?)\n\t</FONT>", re.S)


def dumped_environment(text):
    return {html.unescape(name): html.unescape(value) for name, value in _ENVIRONMENT_ROW.findall(text)}


class VelkoraTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(os.path.join(ARGUMENTS.templates, "site.conf.in")) as site:
            cls.server = harness.Apache(ARGUMENTS, site=site.read(), extra_ports=1)
        server = cls.server
        server.install_program(ARGUMENTS.dumper, "dumper")
        server.write("htdocs/static.txt", "static file\n")
        server.write("htdocs/old.txt", "old\n")
        server.write("htdocs/new.txt", "new\n")
        server.write("htdocs/folder/index.html", "folder index\n")
        cls.config = server.path("velkora.conf")
        cls.log = server.path("filter.log")
        registry = server.path("registry")
        value = os.path.join(registry, *harness.REGISTRY_VALUE)
        os.makedirs(os.path.dirname(value))
        with open(value, "w") as out:
            out.write(cls.config)
        server.env["VELKORA_REGISTRY"] = registry
        # The rules name the ports, which are known once Apache runs; until the
        # file exists the filter passes every request.
        server.start()
        cls.port2 = server.ports[1]

    @classmethod
    def tearDownClass(cls):
        cls.server.finish()

    @classmethod
    def base_rules(cls):
        port = cls.server.port
        return [
            rule("%s|%d/catalog" % (HOST, port), 1, "/cgi-bin/dumper"),
            rule("%s|%d/files" % (HOST, port), 3, "/cgi-bin/dumper?kind=file", SubURLVar="path"),
        ]

    @classmethod
    def save(cls, rules, disable=0, atomic=False):
        """Writes the configuration file with a modification time of its own;
        atomic saves replace the file whole, as an editor does."""
        target = cls.config + ".new" if atomic else cls.config
        with open(target, "w") as out:
            out.write(config_text(rules, cls.log, disable))
        stamp = next(_stamps)
        os.utime(target, (stamp, stamp))
        # Owned by the children's user, the filter may take a read lease on it
        # and load it at once instead of waiting for it to settle.
        cls.server._give_to_children(target)
        if atomic:
            os.replace(target, cls.config)
        # A process looks at the file at most every 10 ms; past that, its next
        # request loads the save.
        time.sleep(0.03)

    def setUp(self):
        self.save(self.base_rules())

    def wait_until_served(self, path, text, in_a_row=60, timeout=20):
        """Until in_a_row answers, spread over the server's processes by
        fresh connections, are text."""
        deadline = time.monotonic() + timeout
        streak = 0
        while streak < in_a_row:
            self.assertLess(time.monotonic(), deadline, "%s never served %r" % (path, text))
            streak = streak + 1 if self.get(path).text == text else 0

    def get(self, path, port=None):
        return self.server.request(path, headers={"Host": HOST}, port=port)

    def assertReachesDumper(self, response, *values):
        self.assertEqual(response.status, 200, response.text[:500])
        for value in values:
            self.assertIn(value, response.text)

    def test_rules_reach_dumper(self):
        self.assertReachesDumper(self.get("/catalog/cat/12/page/3"), "cat[1]=12", "page[1]=3",
                                 "cat=12&amp;page=3")
        self.assertReachesDumper(self.get("/files/docs/a.txt"), "kind[1]=file", "path[1]=docs/a.txt")
        # Exactly: a rule name ending inside a segment does not match.
        self.assertEqual(self.get("/catalogue/cat/12").status, 404)
        response = self.get("/static.txt")
        self.assertEqual((response.status, response.text), (200, "static file\n"))

    def test_filter_log(self):
        self.get("/catalog/cat/12/page/3")
        self.get("/static.txt")
        with open(self.log) as log:
            text = log.read()
        key = "%s|%d" % (HOST, self.server.port)
        self.assertIn("Parsing URL '%s/catalog/cat/12/page/3' with parameters '/cat/12/page/3'" % key, text)
        self.assertIn("Generated URL '/cgi-bin/dumper?cat=12&page=3'", text)
        self.assertIn("Can't find a match for URL '%s/static.txt' -> exiting" % key, text)

    def test_edits_take_effect_without_restart(self):
        port = self.server.port
        self.save([rule("%s|%d/catalog" % (HOST, port), 1, "/cgi-bin/dumper?edited=yes")])
        self.assertReachesDumper(self.get("/catalog/cat/12"), "edited[1]=yes", "cat[1]=12")
        self.save(self.base_rules(), disable=1)
        self.assertEqual(self.get("/catalog/cat/12").status, 404)
        self.save(self.base_rules())
        self.assertReachesDumper(self.get("/catalog/cat/12"), "cat[1]=12")

    def test_rule_with_port_matches_that_port_only(self):
        self.save(self.base_rules() + [rule("%s|%d/ported" % (HOST, self.port2), 1, "/cgi-bin/dumper")])
        self.assertReachesDumper(self.get("/ported/a/1", port=self.port2), "a[1]=1")
        self.assertEqual(self.get("/ported/a/1").status, 404)
        # And the first port's rules do not answer on the second.
        self.assertEqual(self.get("/catalog/cat/12", port=self.port2).status, 404)

    def save_site_rules(self):
        """Rules for two hosts on both ports; returns the Host headers to send
        with their ports, as a browser names the site."""
        rules, sites = [], []
        for port in (self.server.port, self.port2):
            for host in (HOST, "127.0.0.1"):
                rules.append(rule("%s|%d/catalog" % (host, port), 1, "/cgi-bin/dumper"))
                rules.append(rule("%s|%d/old-folder" % (host, port), 1, "/folder"))
                sites.append((host, port))
        self.save(rules)
        return sites

    def test_target_sees_the_site_the_request_was_sent_to(self):
        # Apache goes on as if the client had sent the new URL, so the CGI
        # environment matches that of the target asked directly.
        for host, port in self.save_site_rules():
            sent = "%s:%d" % (host, port)
            with self.subTest(host=sent):
                headers = {"Host": sent}
                response = self.server.request("/catalog/cat/12", headers=headers, port=port)
                self.assertReachesDumper(response, "cat[1]=12")
                rewritten = dumped_environment(response.text)
                self.assertEqual((rewritten.get("SERVER_NAME"), rewritten.get("SERVER_PORT"),
                                  rewritten.get("HTTP_HOST")), (host, str(port), sent))
                direct = dumped_environment(
                    self.server.request("/cgi-bin/dumper?cat=12", headers=headers, port=port).text)
                for name in ("SERVER_NAME", "SERVER_PORT", "HTTP_HOST", "REQUEST_SCHEME", "SERVER_ADDR"):
                    self.assertEqual(rewritten.get(name), direct.get(name), name)

    def test_redirect_after_rewrite_keeps_the_site(self):
        # A folder named without its slash: mod_dir sends the browser to the
        # address with the slash, which must be on the same host and port.
        for host, port in self.save_site_rules():
            sent = "%s:%d" % (host, port)
            with self.subTest(host=sent):
                headers = {"Host": sent}
                response = self.server.request("/old-folder", headers=headers, port=port)
                self.assertEqual(response.status, 301, response.text[:300])
                self.assertEqual(response.header("Location"), "http://%s/folder/" % sent)
                response = self.server.request("/folder/", headers=headers, port=port)
                self.assertEqual((response.status, response.text), (200, "folder index\n"))

    def test_long_url_passes_unchanged(self):
        response = self.get("/catalog/cat/" + "1" * 3000)
        self.assertEqual(response.status, 404)
        self.assertReachesDumper(self.get("/catalog/cat/12"), "cat[1]=12")

    def test_load_while_rules_change(self):
        port = self.server.port
        versions = [
            ([rule("%s|%d/catalog" % (HOST, port), 1, "/old.txt")], "old\n"),
            ([rule("%s|%d/catalog" % (HOST, port), 1, "/new.txt")], "new\n"),
        ]
        self.save(versions[0][0])
        # A request that comes while its process loads goes on with the rules
        # before; the count starts once every process serves the first version.
        self.wait_until_served("/catalog/cat/0", versions[0][1])
        failures, counts, seen = [], [], set()
        stop = threading.Event()

        def client(index):
            done = 0
            while not stop.is_set():
                response = self.get("/catalog/cat/%d/page/%d" % (index, done))
                if response.status != 200 or response.text not in ("old\n", "new\n"):
                    failures.append((response.status, response.text[:200]))
                seen.add(response.text)
                done += 1
            counts.append(done)

        threads = [threading.Thread(target=client, args=(i,)) for i in range(8)]
        for thread in threads:
            thread.start()
        deadline = time.monotonic() + 4
        saves = 0
        while time.monotonic() < deadline:
            saves += 1
            self.save(versions[saves % 2][0], atomic=True)
            time.sleep(0.05)
        stop.set()
        for thread in threads:
            thread.join()
        self.assertEqual(failures[:5], [])
        self.assertEqual(seen, {"old\n", "new\n"})
        print("%d requests, %d saves" % (sum(counts), saves), file=sys.stderr)
        self.assertEqual(self.get("/catalog/cat/1").text, versions[saves % 2][1])
        self.assertEqual(self.server.crashes(), [])


if __name__ == "__main__":
    ARGUMENTS, argv = harness.parse_arguments(["--dumper"])
    unittest.main(argv=argv, verbosity=2)
