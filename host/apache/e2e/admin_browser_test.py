"""The administration tool in headless Chromium, as a person uses it behind
Apache's password: every menu page, a scheme 3 rule added with its picture
and variable name, the filter rewriting by it, the rule edited and removed,
and the general options switching the filter off."""

import contextlib
import os
import re
import shutil
import sys
import tempfile
import time
import unittest
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import admin_site  # noqa: E402
import harness  # noqa: E402

try:
    from selenium import webdriver
    from selenium.common.exceptions import StaleElementReferenceException, WebDriverException
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import Select, WebDriverWait
except ImportError:
    sys.exit("python3-selenium is missing (Debian packages chromium, chromium-driver, python3-selenium)")

ARGUMENTS = None
CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
WAIT = 20


def start_browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for argument in ("--headless=new", "--disable-gpu", "--disable-background-networking",
                     "--disable-component-update", "--disable-sync", "--no-first-run",
                     "--window-size=1200,900", "--user-data-dir=" + profile):
        options.add_argument(argument)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    return webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)


def gone(element):
    """True once element left the document. Caught in the middle of a page load,
    chromedriver may say so with a plain error rather than a stale reference."""
    try:
        element.is_enabled()
        return False
    except WebDriverException as error:
        if isinstance(error, StaleElementReferenceException) or "does not belong to the document" in str(error):
            return True
        raise


class AdminBrowserTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.site = admin_site.AdminSite(ARGUMENTS)
        cls.server = cls.site.server
        cls.profile = tempfile.mkdtemp(prefix="velkora-chromium-")
        try:
            cls.browser = start_browser(cls.profile)
        except Exception:
            cls.server.finish()
            shutil.rmtree(cls.profile, ignore_errors=True)
            raise
        # Credentials in the address log in; the tool's links are relative, so
        # they keep them.
        cls.login = "http://%s:%s@127.0.0.1:%d%s" % (
            admin_site.USER, urllib.parse.quote(cls.site.password, safe=""), cls.site.port,
            admin_site.TOOL)

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        shutil.rmtree(cls.profile, ignore_errors=True)
        cls.server.finish()

    def setUp(self):
        self.catalog = self.site.rule_name("catalog")
        self.site.write_config([harness.rule(self.catalog, 1, "/cgi-bin/dumper")])
        self.open(self.login)

    @contextlib.contextmanager
    def step(self, name):
        """On a failure, keeps a screenshot of the page in the state folder."""
        try:
            yield
        except (AssertionError, WebDriverException):
            shot = self.server.path("screenshots", "%s-%s.png" % (self._testMethodName, name))
            os.makedirs(os.path.dirname(shot), exist_ok=True)
            try:
                self.browser.save_screenshot(shot)
                print("\nscreenshot of the failed step: %s" % shot, file=sys.stderr)
            except WebDriverException as error:
                print("\nno screenshot: %s" % error, file=sys.stderr)
            self.server.keep_state = True
            raise

    # Each action that loads a page waits for the old one to go.
    def open(self, address):
        self.browser.get(address)
        self.wait_for(lambda browser: browser.find_element(By.TAG_NAME, "body"))

    def leave_page_by(self, action):
        old = self.browser.find_element(By.TAG_NAME, "html")
        action()
        self.wait_for(lambda browser: gone(old))
        self.wait_for(lambda browser: browser.execute_script("return document.readyState") == "complete")

    def wait_for(self, condition):
        return WebDriverWait(self.browser, WAIT).until(condition)

    def menu(self, entry):
        self.leave_page_by(self.browser.find_element(By.LINK_TEXT, entry).click)

    def press(self, value):
        button = self.browser.find_element(By.CSS_SELECTOR, 'input[type="submit"][value="%s"]' % value)
        self.leave_page_by(button.click)

    def field(self, name):
        return self.browser.find_element(By.NAME, name)

    def fill(self, name, text):
        field = self.field(name)
        field.clear()
        field.send_keys(text)

    def content(self):
        return self.browser.find_element(By.CSS_SELECTOR, 'td[bgcolor="#F0F0F0"][width="100%"]').text

    def assertShows(self, *texts):
        content = self.content()
        for text in texts:
            self.assertIn(text, content)

    def assertPictureLoaded(self, name):
        picture = self.browser.find_element(By.CSS_SELECTOR, 'img[src="%s"]' % name)
        self.wait_for(lambda browser: browser.execute_script("return arguments[0].complete", picture))
        self.assertGreater(self.browser.execute_script("return arguments[0].naturalWidth", picture), 0)

    def rules_listed(self):
        return [option.get_attribute("value") for option in Select(self.field("URLList")).options]

    def assertRewrites(self, path, *texts):
        # A process looks at the configuration at most every 10 ms.
        time.sleep(0.03)
        response = self.server.request(path)
        self.assertEqual(response.status, 200, "%s: %s" % (path, response.text[:300]))
        for text in texts:
            self.assertIn(text, response.text)

    def test_menu_pages(self):
        with self.step("start"):
            self.assertShows("This is main administration tool")
            panel = re.sub(r"\s+", " ", self.browser.find_element(By.CSS_SELECTOR, "table.inset").text)
            self.assertIn("Login information", panel)
            self.assertIn("User admin", panel)
            self.assertIn("Authentication type Basic", panel)
            self.assertEqual(self.field("Config").get_attribute("value"), self.site.config)
            self.assertPictureLoaded("Orlimar-logo.gif")
        with self.step("general"):
            self.menu("General options")
            self.assertShows("General options:", "Disable filter", "Match URLs exactly.")
            self.assertFalse(self.field("Disable").is_selected())
            self.assertEqual(self.field("LogFile").get_attribute("value"), self.site.log)
        with self.step("add"):
            self.menu("Add URL to parse")
            self.assertShows("URL options:", "Parsing scheme:", "Use default policy")
            self.assertEqual(self.field("URL").get_attribute("value"), "")
            self.assertEqual(self.field("PORT").get_attribute("value"), "80")
            self.assertTrue(self.browser.find_element(
                By.CSS_SELECTOR, 'input[name="Scheme"][value="1"]').is_selected())
        with self.step("remove"):
            self.menu("Remove URL")
            self.assertShows("List of URLs handled by the filter:")
            self.assertEqual(self.rules_listed(), [self.catalog])
            self.assertEqual(Select(self.field("URLList")).first_selected_option.get_attribute("value"),
                             self.catalog)
        with self.step("registry"):
            self.menu("Registry configuration")
            self.assertShows("This is main administration tool")

    def test_rule_added_edited_and_removed(self):
        name = self.site.rule_name("shop")
        with self.step("add"):
            self.menu("Add URL to parse")
            self.fill("URL", "127.0.0.1/shop")
            self.fill("PORT", str(self.site.port))
            self.fill("Script", "/cgi-bin/dumper")
            self.browser.find_element(By.CSS_SELECTOR, 'input[name="Scheme"][value="3"]').click()
            self.press(">>")
            self.assertShows("Options for scheme 3:", "Variable name:")
            self.assertPictureLoaded("scheme3.gif")
            self.assertEqual(self.field("VarName").get_attribute("value"), "")
            self.fill("VarName", "item")
            self.press("Submit")
            self.assertShows("Configuration update successful!")
        with self.step("rewrite"):
            self.open(self.site.base + "/shop/docs/a.txt")
            page = self.browser.find_element(By.TAG_NAME, "body").text
            self.assertIn("item[1]=docs/a.txt", page)

        with self.step("edit"):
            self.open(self.login)
            self.menu("Remove URL")
            Select(self.field("URLList")).select_by_value(name)
            self.press("Edit")
            self.assertShows("URL options:")
            self.assertEqual(self.field("URL").get_attribute("value"), "127.0.0.1/shop")
            self.assertEqual(self.field("PORT").get_attribute("value"), str(self.site.port))
            self.assertEqual(self.field("Script").get_attribute("value"), "/cgi-bin/dumper")
            self.assertTrue(self.browser.find_element(
                By.CSS_SELECTOR, 'input[name="Scheme"][value="3"]').is_selected())
            self.fill("Script", "/cgi-bin/dumper?edited=yes")
            self.press(">>")
            self.assertShows("Options for scheme 3:")
            self.assertEqual(self.field("VarName").get_attribute("value"), "item")
            self.press("Submit")
            self.assertShows("Configuration update successful!")
            self.assertRewrites("/shop/x", "edited[1]=yes", "item[1]=x")
            self.assertEqual(self.site.read(self.site.config).count("{ %s:" % name), 1)

        with self.step("remove"):
            self.menu("Remove URL")
            self.assertEqual(self.rules_listed(), [self.catalog, name])
            Select(self.field("URLList")).select_by_value(name)
            self.press("Remove")
            self.assertShows("URL removed from filter handling list!")
            self.menu("Remove URL")
            self.assertEqual(self.rules_listed(), [self.catalog])
            self.assertEqual(self.server.request("/shop/x").status, 404)
            self.assertRewrites("/catalog/cat/1", "cat[1]=1")

    def test_general_options(self):
        other_log = self.server.path("other.log")
        with self.step("disable"):
            self.assertRewrites("/catalog/cat/1", "cat[1]=1")
            self.menu("General options")
            self.field("Disable").click()
            self.fill("LogFile", other_log)
            self.press("Submit")
            self.assertShows("CFG file saved!")
            self.menu("General options")
            self.assertTrue(self.field("Disable").is_selected())
            self.assertEqual(self.field("LogFile").get_attribute("value"), other_log)
            self.assertEqual(self.server.request("/catalog/cat/1").status, 404)
        with self.step("enable"):
            self.field("Disable").click()
            self.press("Submit")
            self.assertShows("CFG file saved!")
            self.assertRewrites("/catalog/cat/2", "cat[1]=2")
            with open(other_log) as log:
                self.assertIn("Generated URL '/cgi-bin/dumper?cat=2'", log.read())


if __name__ == "__main__":
    ARGUMENTS, argv = harness.parse_arguments(admin_site.ARGUMENT_NAMES)
    unittest.main(argv=argv, verbosity=2)
