#!/usr/bin/python3
"""The page in headless Chromium, opened from file://: converts the example
game's two turns (chosen in the wrong order) and compares the downloaded
reports and map with examples/expected/, counts the galaxy's marks, refuses a
file that is not a report and one that is not a map, and feeds a report whose
names are markup to check that none of it runs.

Usage: test_page.py <page.html> <repository> <build directory>
"""
import glob
import os
import re
import shutil
import sys
import tempfile
import time

from selenium import webdriver
from selenium.common.exceptions import NoAlertPresentException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

PAGE, ROOT, BUILD = (os.path.abspath(a) for a in sys.argv[1:4])
EXAMPLES = os.path.join(ROOT, "examples")
failures = []


def check(condition, what):
    print(("ok      " if condition else "FAILED  ") + what)
    if not condition:
        failures.append(what)


def masked(data, name):
    """The number drawn at random for each group in space, masked."""
    if not name.endswith(".rep"):
        return data
    lines = data.split(b"\n")
    return b"\n".join(re.sub(rb"#[0-9]+", b"#N", l) if re.search(rb"In_Space\r?$", l) else l
                      for l in lines)


def start_browser(download_dir, profile_dir):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for flag in ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--disable-dev-shm-usage",
                 "--window-size=1400,1100", "--user-data-dir=" + profile_dir]:
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.add_experimental_option("prefs", {
        "download.default_directory": download_dir,
        "download.prompt_for_download": False,
        "profile.default_content_setting_values.automatic_downloads": 1,
    })
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def wait_for(driver, condition, what, seconds=60):
    try:
        WebDriverWait(driver, seconds).until(lambda d: condition())
    except Exception:
        check(False, what + " (timed out)")
        raise


def wait_for_files(directory, names, seconds=30):
    end = time.time() + seconds
    while time.time() < end:
        present = set(os.listdir(directory))
        if all(n in present for n in names) and not any(p.endswith(".crdownload") for p in present):
            return True
        time.sleep(0.1)
    return False


def alert_present(driver):
    try:
        driver.switch_to.alert
        return True
    except NoAlertPresentException:
        return False


def conversions(driver):
    return int(driver.execute_script("return Number(document.body.dataset.conversions || 0)"))


def convert(driver, paths, galaxy_size=None, bad_reply=None):
    """Chooses the reports, converts them, answers the galaxy-size prompt."""
    before = conversions(driver)
    driver.find_element(By.ID, "report-files").send_keys("\n".join(paths))
    wanted = sorted(os.path.basename(p) for p in paths)
    wait_for(driver, lambda: sorted(driver.execute_script(
        "return Array.from(document.querySelectorAll('#queue tbody tr'))"
        ".map((r) => r.cells[2].textContent);")) == wanted, "the reports are taken")
    driver.find_element(By.ID, "convert").click()
    if galaxy_size is not None:
        wait_for(driver, lambda: driver.find_element(By.ID, "prompt").is_displayed(),
                 "the galaxy size is asked for")
        field = driver.find_element(By.ID, "galaxy-size")
        if bad_reply is not None:
            field.send_keys(bad_reply)
            driver.find_element(By.ID, "size-go").click()
            check(driver.find_element(By.ID, "prompt").is_displayed() and
                  driver.find_element(By.ID, "size-message").text != "",
                  "a galaxy size that is not a whole number is asked for again")
            field.clear()
        field.send_keys(galaxy_size)
        driver.find_element(By.ID, "size-go").click()
    wait_for(driver, lambda: conversions(driver) > before, "the conversions end")


def results(driver):
    return driver.execute_script("""
      return Array.from(document.querySelectorAll('#results .result')).map((r) => ({
        source: r.querySelector('.source').textContent,
        outcome: r.querySelector('.outcome').textContent,
        kind: r.querySelector('.outcome').className,
        console: r.querySelector('pre').textContent,
        files: Array.from(r.querySelectorAll('a')).map((a) => a.dataset.file)}));""")


def stored_map(driver, game):
    return driver.execute_script(
        "return localStorage.getItem('turnconv.map:' + arguments[0]);", game)


def main():
    scratch = tempfile.mkdtemp(prefix="turnconv-page-")
    downloads = os.path.join(scratch, "downloads")
    os.makedirs(downloads)
    driver = start_browser(downloads, os.path.join(scratch, "profile"))
    started = time.time()
    try:
        driver.get("file://" + PAGE)
        wait_for(driver, lambda: driver.execute_script("return document.body.dataset.ready") == "yes",
                 "the page loads its converter")
        check(True, "the page loads from file:// (%.1f s)" % (time.time() - started))

        # The example game, its turns chosen in the wrong order.
        galaxy_size = open(os.path.join(EXAMPLES, "galaxy-size.txt")).read().strip()
        turns = sorted(glob.glob(os.path.join(EXAMPLES, "turn*.rep")))
        convert(driver, list(reversed(turns)), galaxy_size, bad_reply="about 160")
        done = results(driver)
        check([r["source"] for r in done] == [os.path.basename(t) for t in turns],
              "the reports are converted in turn order")
        for r, turn in zip(done, ["turn1", "turn2"]):
            check("converted" in r["kind"], turn + " is converted: " + r["outcome"])
            expected_console = open(os.path.join(EXAMPLES, "expected", turn, "console.txt"),
                                    "rb").read().decode("latin-1").replace("\r\n", "\n")
            check(r["console"] == expected_console, turn + ": the console text is the command line's")

        driver.find_element(By.ID, "download-all").click()
        names = [f for r in done for f in r["files"]]
        check(wait_for_files(downloads, names), "download all gives " + ", ".join(names))
        driver.execute_script(
            "Array.from(document.querySelectorAll('#maps button'))"
            ".find((b) => b.textContent === 'Download Kestrel4.map').click();")
        check(wait_for_files(downloads, ["Kestrel4.map"]), "the map file is downloaded")
        for name, turn in [(n, t) for n, t in zip(names, ["turn1", "turn2"])] + [("Kestrel4.map", "turn2")]:
            got = os.path.join(downloads, name)
            want = os.path.join(EXAMPLES, "expected", turn, name)
            same = (os.path.exists(got) and os.path.exists(want) and
                    masked(open(got, "rb").read(), name) == masked(open(want, "rb").read(), name))
            check(same, name + " is byte for byte the expected one")
            if not same and os.path.exists(got):
                shutil.copy(got, os.path.join(BUILD, "page-" + name))

        planets = os.path.getsize(os.path.join(EXAMPLES, "expected", "turn2", "Kestrel4.map")) // 24 - 1
        marks = driver.execute_script(
            "return Array.from(document.querySelectorAll('#picture .planet'))"
            ".map((m) => Number(m.getAttribute('data-number'))).sort((a, b) => a - b);")
        check(marks == list(range(1, planets + 1)), "one mark for each of the %d planets" % planets)
        own = driver.find_element(By.CSS_SELECTOR, "#picture .own.planet")
        ActionChains(driver).move_to_element(own).perform()
        hover = driver.find_element(By.ID, "hover").text
        check(re.match(r"#[0-9]+ \S+ \(yours\) at ", hover) is not None,
              "pointing at a planet shows its number and name: " + hover)
        check(driver.execute_script("return _PageThreadAttempts()") == 0, "no thread was started")
        shot = os.path.join(BUILD, "page-example-game.png")
        driver.save_screenshot(shot)
        print("        screenshot: " + shot)

        # A map made elsewhere, loaded, is kept across a reload of the page:
        # turn 24 alone then numbers its planets as after turn 23.
        driver.find_element(By.ID, "map-file").send_keys(
            os.path.join(EXAMPLES, "expected", "turn1", "Kestrel4.map"))
        wait_for(driver, lambda: alert_present(driver), "replacing a kept map asks first")
        driver.switch_to.alert.accept()
        wait_for(driver, lambda: "is kept" in driver.find_element(By.ID, "map-message").text,
                 "the loaded map is kept")
        driver.refresh()
        wait_for(driver, lambda: driver.execute_script("return document.body.dataset.ready") == "yes",
                 "the page loads again")
        again = os.path.join(downloads, "again")
        os.makedirs(again)
        driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                               {"behavior": "allow", "downloadPath": again})
        convert(driver, [turns[1]])
        driver.find_element(By.CSS_SELECTOR, "#results a").click()
        check(wait_for_files(again, ["Velth024.rep"]) and
              masked(open(os.path.join(again, "Velth024.rep"), "rb").read(), ".rep") ==
              masked(open(os.path.join(EXAMPLES, "expected", "turn2", "Velth024.rep"), "rb").read(),
                     ".rep"),
              "turn 24 alone, after loading the map of turn 23 and a reload, is the expected one")

        # A file that is not a report: stop 3, the map untouched.
        map_before = stored_map(driver, "Kestrel4")
        notes = os.path.join(scratch, "notes.rep")
        open(notes, "wb").write(b"Shopping list\r\nmilk\r\n")
        convert(driver, [notes])
        r = results(driver)[0]
        check("stopped" in r["kind"] and "code 3" in r["outcome"] and
              "Normal report header not found" in r["console"] and not r["files"],
              "a file that is not a report is refused: " + r["outcome"])
        check(stored_map(driver, "Kestrel4") == map_before, "the refused report leaves the map alone")

        # A file that is not a map is refused before anything is kept.
        bogus = os.path.join(scratch, "Bogus.map")
        open(bogus, "wb").write(b"not a map file at all, 35 bytes...")
        driver.find_element(By.ID, "map-file").send_keys(bogus)
        wait_for(driver, lambda: "not a map" in driver.find_element(By.ID, "map-message").text,
                 "a file that is not a map is refused")
        check(stored_map(driver, "Bogus") is None, "nothing is kept of a file that is not a map")

        # Names that are markup stay text.
        crafted = open(turns[0], "rb").read()
        crafted = crafted.replace(b"Kestrel4", b"<i>Kestrel<i>")
        crafted = crafted.replace(b"Ithfenhen", b"<svg/onload=alert(1)>")
        crafted = crafted.replace(b"Quarrl", b"<svg/onload=alert(2)>")
        crafted_path = os.path.join(scratch, "crafted.rep")
        open(crafted_path, "wb").write(crafted)
        # A galaxy size of 0 stops with the instructions and keeps no map.
        convert(driver, [crafted_path], "0")
        r = results(driver)[0]
        check("code 0" in r["outcome"] and "delete file <gamename>.map" in r["console"] and
              stored_map(driver, "<i>Kestrel<i>") is None,
              "a galaxy size of 0 stops with code 0 and keeps no map")
        convert(driver, [crafted_path], galaxy_size)
        r = results(driver)[0]
        check("converted" in r["kind"], "the crafted report is converted: " + r["outcome"])
        try:
            driver.switch_to.alert
            check(False, "no script of the crafted report ran (an alert opened)")
        except NoAlertPresentException:
            check(True, "no script of the crafted report ran")
        check(driver.execute_script(
            "return document.querySelectorAll('i, img, [onload], [onerror], #picture svg').length") == 0,
              "no element was made from the crafted names")
        titles = driver.execute_script(
            "return Array.from(document.querySelectorAll('#picture title')).map((t) => t.textContent);")
        check(any("<svg/onload=alert(1)>" in t for t in titles) and
              any("<svg/onload=alert(2)>" in t for t in titles),
              "the crafted planet and race names show as their characters")
        check(driver.find_element(By.ID, "galaxy-title").text.startswith("Galaxy of <i>Kestrel<i>"),
              "the crafted game name shows as its characters")

        # Forgetting a map asks first.
        def forget(answer):
            driver.execute_script(
                "Array.from(document.querySelectorAll('#maps tr'))"
                ".find((r) => r.cells[0].textContent === arguments[0])"
                ".querySelector('button:last-child').click();", "<i>Kestrel<i>")
            alert = driver.switch_to.alert
            asked = "<i>Kestrel<i>" in alert.text
            alert.accept() if answer else alert.dismiss()
            return asked
        check(forget(False) and stored_map(driver, "<i>Kestrel<i>") is not None,
              "forgetting a map asks first, and a no keeps it")
        check(forget(True) and stored_map(driver, "<i>Kestrel<i>") is None,
              "a yes forgets it")
        check(stored_map(driver, "Kestrel4") == map_before, "the other game's map stays")

        # Nothing was fetched and the policy blocked nothing.
        check(driver.execute_script("return performance.getEntriesByType('resource').length") == 0,
              "the page fetched nothing")
        log = driver.get_log("browser")
        complaints = [e["message"] for e in log if e["level"] in ("SEVERE", "WARNING")]
        for c in complaints:
            print("        browser: " + c[:300])
        check(not complaints, "the browser logged no error or policy violation")
    finally:
        driver.quit()
        shutil.rmtree(scratch, ignore_errors=True)
    print("page test: %d failure(s), %.1f s" % (len(failures), time.time() - started))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
