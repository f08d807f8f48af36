"""The Apache module with the test filter: what the filter is offered, how
Apache goes on with a URL the filter sets, and what it does with the filter's
answers."""

import os
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

ARGUMENTS = None

SITE = """
Alias /new/ "@STATE@/aliased/"
<Directory "@STATE@/aliased">
    Require all granted
</Directory>
DirectoryIndex index.html
ErrorDocument 404 /errors/404.html
Header always set X-Echo-Injected "expr=%{req:X-Injected}"
Header always set X-Echo-Probe "expr=%{req:X-Probe}"
"""


def make_server(**options):
    server = harness.Apache(ARGUMENTS, site=SITE, **options)
    server.write("aliased/page.txt", "aliased page\n")
    server.write("htdocs/new/page.txt", "document root page\n")
    server.write("htdocs/plain.txt", "plain\n")
    server.write("htdocs/dir/index.html", "index\n")
    server.write("htdocs/errors/404.html", "not here\n")
    return server


class ModuleTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = make_server()
        cls.calls = cls.server.path("logs", "calls.txt")
        cls.server.env["VELKORA_TEST_FILTER_CALLS"] = cls.calls
        cls.server.start()

    @classmethod
    def tearDownClass(cls):
        cls.server.finish()

    def calls_for(self, marker):
        with open(self.calls) as calls:
            return [line for line in calls.read().splitlines() if marker in line]

    def test_server_variables(self):
        port = str(self.server.port)
        cases = [
            # (Host header, expected SERVER_NAME); the port is always the connection's.
            ("example.test:8080", "example.test"),
            ("Other.Example", "other.example"),
            ("127.0.0.1:" + port, "127.0.0.1"),
        ]
        for host, server_name in cases:
            with self.subTest(host=host):
                headers = {"X-Probe": "probe value", "Host": host}
                response = self.server.request("/plain.txt?a=1&b=%20x", headers=headers)
                self.assertEqual(response.status, 200)
                self.assertEqual(response.header("X-Url"), "/plain.txt?a=1&b=%20x")
                self.assertEqual(response.header("X-Var-SERVER_NAME"), server_name)
                self.assertEqual(response.header("X-Var-SERVER_PORT"), port)
                self.assertEqual(response.header("X-Var-QUERY_STRING"), "a=1&b=%20x")
                self.assertEqual(response.header("X-Var-URL"), "/plain.txt")
                self.assertEqual(response.header("X-Var-REQUEST_METHOD"), "GET")
                self.assertEqual(response.header("X-Var-REMOTE_ADDR"), "127.0.0.1")
                self.assertEqual(response.header("X-Var-HTTPS"), "off")
                self.assertEqual(response.header("X-Var-HTTP_X_PROBE"), "probe value")
                self.assertEqual(response.header("X-Var-HTTP_HOST"), host)
                self.assertEqual(response.header("X-Host-Header"), host)

    def test_buffer_protocol(self):
        # Too small: FALSE and the size needed; that size fits exactly; an
        # unknown variable fails.
        response = self.server.request("/plain.txt?q=1", headers={"Host": "abcdef"})
        self.assertEqual(response.header("X-Buffers"),
                         "small=0 needed=7 exact=1 copied=7 unknown=0 url=0 urlNeeded=15")

    def test_new_url_goes_through_apache_mapping(self):
        cases = [
            # (sent, status, body); /new/ is an Alias, so the files come from it.
            ("/old/page.txt", 200, "aliased page\n"),
            ("/old/page.txt?x=1", 200, "aliased page\n"),
            ("/old/sub/../page.txt", 200, "aliased page\n"),
            ("/old/p%61ge.txt", 200, "aliased page\n"),
            ("/old/missing.txt", 404, "not here\n"),
            ("/old/../../etc/passwd", 400, None),
        ]
        for sent, status, body in cases:
            with self.subTest(url=sent):
                response = self.server.request(sent)
                self.assertEqual(response.status, status)
                if body is not None:
                    self.assertEqual(response.text, body)
                self.assertEqual(response.header("X-Set-Url"), "1")
                self.assertEqual(response.header("X-Url-After"), "/new/" + sent[len("/old/"):])

    def test_unusable_url_is_refused(self):
        response = self.server.request("/relative-test")
        self.assertEqual(response.header("X-Set-Url"), "0")
        self.assertEqual(response.status, 404)
        self.assertIn("unusable URL", self.server.error_log())

    def test_request_headers_set_by_the_filter(self):
        response = self.server.request("/inject/plain.txt", headers={"X-Probe": "gone"})
        self.assertEqual(response.header("X-Echo-Injected"), "from-filter")
        self.assertIn(response.header("X-Echo-Probe"), ("", "(null)"))

    def test_subrequests_and_internal_redirects_are_not_filtered(self):
        # mod_dir looks up the index by a subrequest; ErrorDocument redirects.
        response = self.server.request("/dir/?marker-index")
        self.assertEqual((response.status, response.text), (200, "index\n"))
        response = self.server.request("/nothing?marker-missing")
        self.assertEqual((response.status, response.text), (404, "not here\n"))
        for marker in ("marker-index", "marker-missing"):
            self.assertEqual(len(self.calls_for(marker)), 1, marker)
        self.assertEqual(self.calls_for("/errors/404.html"), [])
        self.assertEqual(self.calls_for("index.html"), [])

    def test_other_statuses(self):
        cases = [
            ("/status/odd", 404, "0x00012345"),
            ("/status/finished", 404, "0x08000000"),
            ("/status/error", 500, None),
        ]
        for url, status, logged in cases:
            with self.subTest(url=url):
                self.assertEqual(self.server.request(url).status, status)
                if logged:
                    self.assertIn("unsupported status " + logged, self.server.error_log())
        self.assertEqual(self.server.request("/plain.txt").status, 200)

    def test_url_too_long_for_the_filter(self):
        response = self.server.request("/old/" + "x" * 3000)
        self.assertEqual(response.header("X-Url"), "(too long)")
        self.assertEqual(response.status, 404)
        self.assertEqual(self.server.request("/old/page.txt").status, 200)

    def test_concurrent_requests(self):
        failures = []
        counts = []
        deadline = time.monotonic() + 3

        def client(index):
            done = 0
            while time.monotonic() < deadline:
                url, body = (("/old/page.txt?c=%d" % index, "aliased page\n") if done % 2
                             else ("/plain.txt?c=%d" % index, "plain\n"))
                response = self.server.request(url)
                if response.status != 200 or response.text != body:
                    failures.append((url, response.status, response.text))
                done += 1
            counts.append(done)

        threads = [threading.Thread(target=client, args=(i,)) for i in range(8)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        self.assertEqual(failures, [])
        self.assertEqual(len(counts), 8)
        self.assertEqual(self.server.crashes(), [])


class RegistrationTest(unittest.TestCase):
    """The registration flags decide which requests reach the filter."""

    def test_flags(self):
        cases = [
            ("44003", True),   # both kinds of port
            ("44002", True),   # plain port only
            ("44001", False),  # secure port only: this server has none
            ("40003", False),  # no pre-processing-headers notification
        ]
        for flags, filtered in cases:
            with self.subTest(flags=flags):
                server = make_server(env={"VELKORA_TEST_FILTER_FLAGS": flags})
                try:
                    server.start()
                    response = server.request("/old/page.txt")
                    self.assertEqual(response.status, 200 if filtered else 404)
                    self.assertEqual(response.header("X-Url") is not None, filtered)
                finally:
                    server.cleanup()


class StartupTest(unittest.TestCase):
    """A library that cannot serve as a filter stops Apache with its path."""

    def test_unusable_libraries(self):
        def missing(server):
            return "/nonexistent/libNoFilter.so", "No such file"

        def not_a_library(server):
            return server.write("lib/notalibrary.so", "not a library\n" * 100), "invalid ELF header"

        def no_exports(server):
            return server.filter, "does not export GetFilterVersion"

        for case in (missing, not_a_library, no_exports):
            with self.subTest(case=case.__name__):
                server = make_server(filter_path=ARGUMENTS.module)
                try:
                    server.filter, reason = case(server)
                    output = server.start(expect_failure=True)
                    self.assertIsNotNone(output, "Apache started")
                    self.assertIn("cannot load filter library %s: " % server.filter, output)
                    self.assertIn(reason, output)
                finally:
                    server.cleanup()

if __name__ == "__main__":
    ARGUMENTS, argv = harness.parse_arguments()
    unittest.main(argv=argv, verbosity=2)
