"""The administration tool behind Apache, at the HTTP level: the password,
the pictures served beside it, cross-site posts refused, and a rule added
through the tool rewriting the next request without a restart."""

import os
import sys
import time
import unittest
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import admin_site  # noqa: E402
import harness  # noqa: E402

ARGUMENTS = None


def form(**fields):
    return urllib.parse.urlencode(fields)


class AdminHttpTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.site = admin_site.AdminSite(ARGUMENTS)
        cls.server = cls.site.server

    @classmethod
    def tearDownClass(cls):
        cls.server.finish()

    def setUp(self):
        self.site.write_config([harness.rule(self.site.rule_name("catalog"), 1, "/cgi-bin/dumper")])

    def assertPage(self, response, *texts):
        self.assertEqual(response.status, 200, response.text[:500])
        for text in texts:
            self.assertIn(text, response.text)

    def test_password_required(self):
        for name, password in (("no password", None), ("wrong password", "wrong")):
            with self.subTest(name):
                headers = {"Authorization": self.site.authorization(password)} if password else None
                response = self.site.tool(headers=headers, login=False)
                self.assertEqual(response.status, 401)
                self.assertIn("Basic", response.header("WWW-Authenticate"))
                self.assertNotIn("Login information", response.text)
        response = self.site.tool()
        self.assertTrue(response.header("Content-Type").startswith("text/html"))
        # The login panel names the user and the way it logged in.
        self.assertPage(response, "This is main administration tool", "<TD><I>admin</I></TD>",
                        "<TD><I>Basic</I></TD>", 'value="%s"' % self.site.config)

    def test_pictures_are_files_beside_the_program(self):
        self.assertIn('src="Orlimar-logo.gif"', self.site.tool().text)
        for picture in self.site.pictures:
            name = os.path.basename(picture)
            with self.subTest(name):
                response = self.server.request("/cgi-bin/" + name)
                self.assertEqual(response.status, 200)
                self.assertEqual(response.header("Content-Type"), "image/gif")
                with open(picture, "rb") as source:
                    self.assertEqual(response.body, source.read())
        # Only the two programs run; another executable there is a file.
        script = "#!/bin/sh\necho 'Content-Type: text/plain'\necho\necho ran\n"
        self.server.write("cgi-bin/probe.sh", script, mode=0o755)
        response = self.server.request("/cgi-bin/probe.sh")
        self.assertEqual((response.status, response.text), (200, script))

    def test_cross_site_posts_refused(self):
        own = self.site.base
        refused = [
            ("another site's Origin", {"Origin": "http://evil.example"}),
            ("another port's Origin", {"Origin": "http://127.0.0.1:1"}),
            ("an opaque Origin", {"Origin": "null"}),
            ("another site's Referer", {"Referer": "http://evil.example/form.html"}),
            ("a Referer that only starts with the host", {"Referer": own + ".evil.example/"}),
            ("a foreign Origin with an own Referer",
             {"Origin": "http://evil.example", "Referer": own + "/"}),
        ]
        before = self.site.read(self.site.config)
        for name, headers in refused:
            with self.subTest(name):
                response = self.site.tool("?Action=DoGeneral", form(Disable="ON", LogFile="/tmp/x"),
                                          headers=headers)
                self.assertEqual(response.status, 403)
                self.assertEqual(self.site.read(self.site.config), before)
        self.assertReachesDumper("/catalog/cat/1", "cat[1]=1")

        allowed = [
            ("its own Origin", {"Origin": own}, "a.log"),
            ("its own Referer", {"Referer": own + admin_site.TOOL + "?Action=General"}, "b.log"),
            ("neither header", {}, "c.log"),
        ]
        for name, headers, log in allowed:
            with self.subTest(name):
                log = self.server.path(log)
                response = self.site.tool("?Action=DoGeneral", form(LogFile=log), headers=headers)
                self.assertPage(response, "CFG file saved!")
                self.assertIn("(string)Log=%s\n" % log, self.site.read(self.site.config))

    def test_form_handlers_need_a_post(self):
        # An image or a link elsewhere could otherwise clear the registry value.
        registry = self.site.read(self.site.registry_value)
        catalog = urllib.parse.quote(self.site.rule_name("catalog"))
        for query in ("?Action=DoConfig", "?Act%69on=%44oConfig", "?Action=DoConfig&x=%zz",
                      "?Action=DoRemoveURL&URLList=" + catalog):
            with self.subTest(query):
                self.assertEqual(self.site.tool(query).status, 403)
        self.assertEqual(self.site.read(self.site.registry_value), registry)
        self.assertReachesDumper("/catalog/cat/1", "cat[1]=1")
        for query in ("?Action=General", "?Action=AddURL", "?Action=RemoveURL"):
            with self.subTest(query):
                self.assertEqual(self.site.tool(query).status, 200)

    def assertReachesDumper(self, path, *texts):
        # A process looks at the configuration at most every 10 ms.
        time.sleep(0.03)
        response = self.server.request(path)
        self.assertEqual(response.status, 200, "%s: %s" % (path, response.text[:300]))
        for text in texts:
            self.assertIn(text, response.text)

    def test_added_rule_rewrites_next_request(self):
        self.assertEqual(self.server.request("/shop/docs/a.txt").status, 404)
        added = self.site.tool("?Action=DoAddURL&OldURL=", form(
            URL="127.0.0.1/shop", PORT=str(self.site.port), Script="/cgi-bin/dumper?from=tool",
            Scheme="3", Exact="0"))
        name = self.site.rule_name("shop")
        self.assertPage(added, "Options for scheme 3:", 'src="scheme3.gif"',
                        'name="URL" value="%s"' % name)
        self.assertPage(self.site.tool("?Action=DoSchemeOptions", form(URL=name, VarName="item")),
                        "Configuration update successful!")
        self.assertIn("{ %s:" % name, self.site.read(self.site.config))
        self.assertReachesDumper("/shop/docs/a.txt", "from[1]=tool", "item[1]=docs/a.txt")


if __name__ == "__main__":
    ARGUMENTS, argv = harness.parse_arguments(admin_site.ARGUMENT_NAMES)
    unittest.main(argv=argv, verbosity=2)
