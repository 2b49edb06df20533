#!/usr/bin/python3
"""The page in headless Chromium, opened from file://: converts the example
game's two turns (chosen in the wrong order) and compares the downloaded
reports and map with examples/expected/, counts the galaxy's marks, refuses a
file that is not a report and one that is not a map, and feeds a report whose
names are markup to check that none of it runs. Then converts large generated
reports, reports that stop midway and reports named like their game's files
both in the page and with the command-line program, and compares the console
texts, the reports and the maps byte for byte.

Usage: test_page.py <page.html> <repository> <build directory> <turnconv>
"""
import base64
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.common.exceptions import NoAlertPresentException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

PAGE, ROOT, BUILD, TURNCONV = (os.path.abspath(a) for a in sys.argv[1:5])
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


def stored_planets(driver, game):
    """How many planets the kept map of `game` holds (None without one)."""
    text = stored_map(driver, game)
    return None if text is None else len(base64.b64decode(text)) // 24 - 1


def generated_report(game, turn, planets, races, groups, size, seed):
    """A report of bench/make_report.py, its header naming `game` and `turn`."""
    data = subprocess.run([sys.executable, os.path.join(ROOT, "bench", "make_report.py"),
                           "--planets", str(planets), "--races", str(races), "--groups",
                           str(groups), "--size", str(size), "--seed", str(seed)],
                          check=True, stdout=subprocess.PIPE).stdout
    header = b"Nebrix Trevalor Bench Turn 42 "
    assert data.startswith(header)
    return b"Nebrix Trevalor %s Turn %d " % (game.encode(), turn) + data[len(header):]


def command_line_game(directory, reports, galaxy_size):
    """Converts (name, bytes) reports in turn with the command-line program in
    `directory`, the galaxy size typed when asked; gives each run's console
    text (line ends as the page shows them) and exit status."""
    os.makedirs(directory)
    runs = []
    for name, data in reports:
        open(os.path.join(directory, name), "wb").write(data)
        run = subprocess.run([TURNCONV, name], cwd=directory, input=(galaxy_size + "\r\n").encode(),
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        runs.append((run.stdout.decode("latin-1").replace("\r\n", "\n"), run.returncode))
    return runs


def first_difference(a, b):
    for i, (x, y) in enumerate(zip(a.split(b"\n"), b.split(b"\n"))):
        if x != y:
            return "line %d: page %r, command line %r" % (i + 1, x[:90], y[:90])
    return "lengths %d and %d" % (len(a), len(b))


def same_as_command_line(page_dir, cli_dir, names, what):
    """Each downloaded file against the command line's, the random numbers of
    groups in space masked; a differing one is kept in the build directory."""
    for name in names:
        got, want = os.path.join(page_dir, name), os.path.join(cli_dir, name)
        if not (os.path.exists(got) and os.path.exists(want)):
            check(False, "%s: %s is there both from the page and from the command line" % (what, name))
            continue
        a, b = masked(open(got, "rb").read(), name), masked(open(want, "rb").read(), name)
        check(a == b, "%s: %s (%d bytes) is the command line's byte for byte%s" %
              (what, name, len(b), "" if a == b else ": " + first_difference(a, b)))
        if a != b:
            shutil.copy(got, os.path.join(BUILD, "page-" + name))


def download_to(driver, directory):
    os.makedirs(directory)
    driver.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": directory})


def download_map(driver, game, directory):
    driver.execute_script(
        "Array.from(document.querySelectorAll('#maps button'))"
        ".find((b) => b.textContent === 'Download ' + arguments[0] + '.map').click();", game)
    return wait_for_files(directory, [game + ".map"])


def download_results(driver, directory):
    """Every file the last conversion offers, one link after the other."""
    names = driver.execute_script("""
      const links = Array.from(document.querySelectorAll('#results a'));
      links.forEach((a, i) => setTimeout(() => a.click(), i * 300));
      return links.map((a) => a.dataset.file);""")
    return names, wait_for_files(directory, names)


def compare_generated(driver, scratch):
    """A 1000-planet game: the first turn asks for the galaxy size, the next
    (the benchmark's report, where the page once wrote one drive value other
    than the command line) numbers its planets from the map. The page's
    reports and map against the command line's."""
    first = generated_report("Bench", 41, 1000, 62, 2000, 400, 5)  # the same planets
    later = generated_report("Bench", 42, 1000, 62, 20000, 400, 5)
    reports = [("bench41.rep", first), ("bench42.rep", later)]
    cli = os.path.join(scratch, "generated-cli")
    runs = command_line_game(cli, reports, "400")
    for name, data in reports:
        open(os.path.join(scratch, name), "wb").write(data)
    started = time.time()
    convert(driver, [os.path.join(scratch, n) for n, _ in reversed(reports)], "400")
    took = time.time() - started
    done = results(driver)
    check([r["source"] for r in done] == [n for n, _ in reports] and
          all("converted" in r["kind"] for r in done),
          "the generated turns 41 and 42 are converted in turn order (%.1f s in the page)" % took)
    for r, (console, status) in zip(done, runs):
        check(status == 0 and r["console"] == console,
              r["source"] + ": the console text is the command line's")
    page = os.path.join(scratch, "generated-page")
    download_to(driver, page)
    names, there = download_results(driver, page)
    check(there and download_map(driver, "Bench", page), "the generated game's files are downloaded")
    same_as_command_line(page, cli, names + ["Bench.map"], "generated game")
    check(driver.execute_script("return _PageThreadAttempts()") == 0,
          "no thread was started for the large reports either")


def compare_stopped(driver, scratch):
    """Reports that stop midway (their production table has no column line,
    after the planets were merged): one of a game with a kept map, whose
    planets it adds, and the first of a new game. The kept map, the part of
    the report written and the console text as the command line leaves them;
    the map's backup and lock are not offered."""
    def cut(game, turn, seed):
        data = generated_report(game, turn, 60, 4, 200, 100, seed)
        column = b"\r\nN            P          C        U\r\n"
        assert column in data
        return data.replace(column, b"\r\n")

    for game, reports in [("Cutoff", [("cut6.rep", generated_report("Cutoff", 6, 60, 4, 200, 100, 11)),
                                      ("cut7.rep", cut("Cutoff", 7, 12))]),
                          ("Freshcut", [("fresh7.rep", cut("Freshcut", 7, 12))])]:
        cli = os.path.join(scratch, game + "-cli")
        runs = command_line_game(cli, reports, "100")
        page = os.path.join(scratch, game + "-page")
        download_to(driver, page)
        for (name, data), (console, _) in zip(reports, runs):
            path = os.path.join(scratch, name)
            open(path, "wb").write(data)
            planets_before = stored_planets(driver, game)
            convert(driver, [path], "100" if planets_before is None else None)
        r = results(driver)[0]
        check("stopped" in r["kind"] and "code 72" in r["outcome"] and r["console"] == console,
              "%s stops midway as on the command line: %s" % (name, r["outcome"]))
        check(r["files"] == ["Zorgo007.rep"],
              "%s: the part written is offered, the map's backup and lock are not (%s)" %
              (name, ", ".join(r["files"])))
        names, there = download_results(driver, page)
        check(there and download_map(driver, game, page), name + ": its files are downloaded")
        same_as_command_line(page, cli, names + [game + ".map"], "stopped " + name)
        print("        %s: the kept map holds %d planets (%s before); the command line left %s" %
              (game, stored_planets(driver, game), planets_before or "no map",
               ", ".join(sorted(os.listdir(cli)))))


def refuse_named_like_game_files(driver, scratch):
    """A report named like its game's map, the map's backup or its lock is
    refused as on the command line, and the kept map stays as it was."""
    report = generated_report("Cutoff", 8, 60, 4, 200, 100, 11)
    for name in ["Cutoff.map", "Cutoff.map.bak", "Cutoff.map.lock"]:
        cli = os.path.join(scratch, "named-" + name)
        os.makedirs(cli)
        shutil.copy(os.path.join(scratch, "Cutoff-cli", "Cutoff.map"), cli)
        open(os.path.join(cli, name), "wb").write(report)
        run = subprocess.run([TURNCONV, name], cwd=cli, stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        console = run.stdout.decode("latin-1").replace("\r\n", "\n")
        kept = stored_map(driver, "Cutoff")
        path = os.path.join(scratch, "named", name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        open(path, "wb").write(report)
        convert(driver, [path])
        r = results(driver)[0]
        check(run.returncode != 0 and "refused" in r["kind"] and r["console"] == console and
              not r["files"] and stored_map(driver, "Cutoff") == kept,
              "a report named %s is refused as on the command line, the kept map untouched: %s" %
              (name, r["outcome"]))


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

        # Large generated reports, reports stopped midway and reports named
        # like the game's files, against the command line.
        started_cli = time.time()
        compare_generated(driver, scratch)
        compare_stopped(driver, scratch)
        refuse_named_like_game_files(driver, scratch)
        print("        against the command line: %.1f s" % (time.time() - started_cli))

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
