#!/usr/bin/python3
"""The page in headless Chromium, opened from file://: first in a browser
whose WebAssembly refuses the converter, which is told why; then converts
the example game's two turns (chosen in the wrong order), choosing another
report while the galaxy size is asked, and compares the ZIP of the batch,
the downloaded map and the reports with examples/expected/; lists the
galaxy's planets and points at one; loads a map downloaded twice, one with
bytes after its last record and ones whose names a browser changed; refuses
a file that is not a report and one that is not a map, and the names the
command line refuses before the galaxy size, before it; feeds a report whose
names are markup to check that none of it runs; looks at narrow and wide
windows. Then converts large generated reports, reports that stop midway and
reports named like their game's files both in the page and with the
command-line program, and compares the console texts, the reports and the
maps byte for byte; times the largest report against the program on one
core, and the drawing of 1000 planets and 20,000 groups. Screenshots are
left in the build directory.

Then, each in a browser whose data is cleared: a map chosen with a report
of its game, as `--all` takes it; a whole turn from the keyboard alone, with
the tab order, the focus marks and the picture's cursor; axe-core's WCAG 2.1
A and AA rules on the first visit, with the prompt open and after a
conversion; three games in a batch, each game's picture after a reload, and
the undo of the batch; taps and two fingers on an emulated phone; the
picture inside windows from 360x640 to 2560x1440, with screenshots.

Usage: test_page.py <page.html> <repository> <build directory> <turnconv> [<axe.min.js>]
"""
import base64
import glob
import mailbox
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile
from email.message import EmailMessage

from selenium import webdriver
from selenium.common.exceptions import NoAlertPresentException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

PAGE, ROOT, BUILD, TURNCONV = (os.path.abspath(a) for a in sys.argv[1:5])
AXE = os.path.abspath(sys.argv[5]) if len(sys.argv) > 5 else None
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


def queued(driver):
    return sorted(driver.execute_script(
        "return Array.from(document.querySelectorAll('#queue tbody tr'))"
        ".map((r) => r.cells[2].textContent);"))


def choose(driver, paths):
    driver.find_element(By.ID, "report-files").send_keys("\n".join(paths))


def convert(driver, paths, galaxy_size=None, bad_reply=None, while_asked=None, chosen=True):
    """Chooses the reports (unless they wait in the queue already), converts
    them, answers the galaxy-size prompt; `while_asked` runs while it is open."""
    before = conversions(driver)
    if chosen:
        choose(driver, paths)
    wanted = sorted(os.path.basename(p) for p in paths)
    wait_for(driver, lambda: queued(driver) == wanted, "the reports are taken")
    driver.find_element(By.ID, "convert").click()
    if galaxy_size is not None:
        wait_for(driver, lambda: driver.find_element(By.ID, "prompt").is_displayed(),
                 "the galaxy size is asked for")
        if while_asked:
            while_asked()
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
        console: r.querySelector('pre') ? r.querySelector('pre').textContent : '',
        renamed: r.querySelector('.renamed') ? r.querySelector('.renamed').textContent : '',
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


def download_map(driver, game, directory, landing=None):
    """Downloads a kept map by its button; `landing` is the name the file is
    to land under (the game's map file name unless told)."""
    driver.execute_script(
        "Array.from(document.querySelectorAll('#maps button'))"
        ".find((b) => b.textContent === 'Download ' + arguments[0] + '.map').click();", game)
    return wait_for_files(directory, [landing or game + ".map"])


def download_zip(driver, directory):
    """The batch's ZIP from "Download all": its entries' names and bytes."""
    before = set(os.listdir(directory))
    driver.find_element(By.ID, "download-all").click()
    end = time.time() + 30
    while time.time() < end:
        new = [n for n in set(os.listdir(directory)) - before if n.endswith(".zip")]
        if new and not any(n.endswith(".crdownload") for n in os.listdir(directory)):
            time.sleep(0.2)
            with zipfile.ZipFile(os.path.join(directory, new[0])) as z:
                return new[0], {i.filename: z.read(i) for i in z.infolist()}, \
                    len([n for n in set(os.listdir(directory)) - before])
        time.sleep(0.1)
    return None, {}, 0


def load_map(driver, path):
    driver.find_element(By.ID, "map-file").send_keys(path)


def map_message(driver):
    return driver.find_element(By.ID, "map-message").text


def no_horizontal_scroll(driver):
    return driver.execute_script(
        "return document.documentElement.scrollWidth <= window.innerWidth && "
        "Array.from(document.querySelectorAll('label.button, button:not([hidden])'))"
        ".filter((b) => b.offsetParent).every((b) => b.getBoundingClientRect().right <= window.innerWidth);")


def planet_rows(driver):
    """The rows of the picture's planet list: number, name, what, x, y."""
    driver.execute_script("document.getElementById('planet-list').open = true;")
    wait_for(driver, lambda: driver.execute_script(
        "return document.querySelectorAll('#planet-list tbody tr').length") > 0, "the planets are listed")
    return driver.execute_script(
        "return Array.from(document.querySelectorAll('#planet-list tbody tr'))"
        ".map((r) => Array.from(r.cells).map((c) => c.textContent));")


def point_at(driver, x, y, size):
    """Moves the pointer to the report's place (x, y) in the picture; gives
    the text beside the pointer and how far from the pointer it begins."""
    canvas = driver.find_element(By.ID, "picture")
    view = [float(v) for v in canvas.get_attribute("data-view").split()]
    box = driver.execute_script("const b = arguments[0].getBoundingClientRect();"
                                "return [b.width, b.height];", canvas)
    scale = (box[0] - 2 * view[3]) / view[2]
    half = size // 2
    px = view[3] + (x + half - view[0]) * scale
    py = view[3] + (half - y - view[1]) * scale
    ActionChains(driver).move_to_element_with_offset(
        canvas, int(round(px - box[0] / 2)), int(round(py - box[1] / 2))).perform()
    tip = driver.find_element(By.ID, "tip")
    if not tip.is_displayed():
        return "", None
    away = driver.execute_script(
        "const t = arguments[0].getBoundingClientRect(), c = arguments[1].getBoundingClientRect();"
        "return Math.hypot(t.left - c.left - arguments[2], t.top - c.top - arguments[3]);",
        tip, canvas, px, py)
    return tip.text, away


def zoom_until_numbers(driver, clicks=14):
    """Zooms in (around the planet pointed at) until the numbers show."""
    for i in range(clicks):
        if driver.find_element(By.ID, "caption").get_attribute("data-labels") == "shown":
            return i
        driver.find_element(By.ID, "zoom-in").click()
    return None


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


def cli(directory, args, reply=""):
    """One run of the command-line program in `directory`: console text (line
    ends as the page shows them) and exit status."""
    run = subprocess.run([TURNCONV] + args, cwd=directory, input=reply.encode(),
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    return run.stdout.decode("latin-1").replace("\r\n", "\n"), run.returncode


def example_variant(scratch, name, replacements, turn="turn1.rep"):
    """An example report with some of its words replaced, written to scratch."""
    data = open(os.path.join(EXAMPLES, turn), "rb").read()
    for old, new in replacements:
        assert old in data
        data = data.replace(old, new)
    path = os.path.join(scratch, name)
    open(path, "wb").write(data)
    return path, data


def prompt_shown(driver):
    return driver.find_element(By.ID, "prompt").is_displayed()


def convert_refused(driver, path):
    """Chooses one report, presses Convert and waits until the batch ends
    (or a prompt shows); gives the conversion count before it and its
    result."""
    before = conversions(driver)
    choose(driver, [path])
    wait_for(driver, lambda: queued(driver) == [os.path.basename(path)], "the report is taken")
    driver.find_element(By.ID, "convert").click()
    wait_for(driver, lambda: conversions(driver) > before or prompt_shown(driver), "the batch ends")
    return before, results(driver)[0]


def refuse_before_prompt(driver, scratch, galaxy_size):
    """What the command line refuses before it asks for the galaxy size is
    refused in the page before it asks too, in the page's words; a race name
    that gives no target name gets a field for one."""
    for game, label in [(b"Kes/trel", "a game name with /"), (b"Kes\\trel", "a game name with \\"),
                        (b"Kes\x07trel", "a game name with a control character")]:
        path, data = example_variant(scratch, "badgame.rep", [(b"Kestrel4", game)])
        cli_dir = os.path.join(scratch, "badgame-%d" % len(os.listdir(scratch)))
        os.makedirs(cli_dir)
        shutil.copy(path, cli_dir)
        console, status = cli(cli_dir, ["badgame.rep"])
        before, r = convert_refused(driver, path)
        check(not prompt_shown(driver) and conversions(driver) > before and "refused" in r["kind"] and
              "no map file can be named" in r["outcome"] and r["console"] == console and status != 0 and
              "Please specify galaxy size" not in console and
              stored_map(driver, game.decode("latin-1")) is None,
              "%s is refused before the galaxy size is asked, as on the command line: %s" %
              (label, r["outcome"]))
    # A damaged (quoted) report of a new game.
    data = b"".join(b"> " + l for l in open(os.path.join(EXAMPLES, "turn1.rep"), "rb")
                    .read().replace(b"Kestrel4", b"Quoted").splitlines(True))
    path = os.path.join(scratch, "quoted.rep")
    open(path, "wb").write(data)
    _, r = convert_refused(driver, path)
    check(not prompt_shown(driver) and "refused" in r["kind"] and "looks damaged" in r["outcome"] and
          "--force" not in r["outcome"] and "Convert anyway" in r["outcome"],
          "a quoted report is refused before the galaxy size: " + r["outcome"])
    # A folded report of a new game: Convert anyway converts it as --force does.
    data = open(os.path.join(EXAMPLES, "turn2.rep"), "rb").read().replace(b"Kestrel4", b"Folded")
    at = data.index(b"25.28", data.index(b"Bribel "))
    path = os.path.join(scratch, "folded.rep")
    open(path, "wb").write(data[:at] + b"\r\n" + data[at:])
    _, r = convert_refused(driver, path)
    check(not prompt_shown(driver) and "refused" in r["kind"] and "looks damaged at line" in r["outcome"] and
          len(driver.find_elements(By.CSS_SELECTOR, "#results button.anyway")) == 1,
          "a folded report is refused with a Convert anyway button: " + r["outcome"])
    cli_dir = os.path.join(scratch, "folded-cli")
    os.makedirs(cli_dir)
    shutil.copy(path, cli_dir)
    console, status = cli(cli_dir, ["--force", "folded.rep"], galaxy_size + "\r\n")
    before = conversions(driver)
    driver.find_element(By.CSS_SELECTOR, "#results button.anyway").click()
    wait_for(driver, lambda: prompt_shown(driver), "the galaxy size is asked")
    driver.find_element(By.ID, "galaxy-size").send_keys(galaxy_size + Keys.ENTER)
    wait_for(driver, lambda: conversions(driver) > before, "the conversion ends")
    r = results(driver)[0]
    page = os.path.join(scratch, "quoted-page")
    download_to(driver, page)
    names, there = download_results(driver, page)
    check(status == 0 and "converted" in r["kind"] and r["console"] == console and there,
          "Convert anyway converts it as `turnconv --force folded.rep` does: " + r["outcome"])
    same_as_command_line(page, cli_dir, names, "converted anyway")

    # The race's first five characters cannot name a file: a target name is asked first.
    path, data = example_variant(scratch, "slash.rep", [(b"Kestrel4", b"Slashgame"), (b"Velth", b"V/lth")])
    cli_dir = os.path.join(scratch, "slash-cli")
    os.makedirs(cli_dir)
    shutil.copy(path, cli_dir)
    refused, _ = cli(cli_dir, ["slash.rep"])
    console, status = cli(cli_dir, ["slash.rep", "vlth023.rep"], galaxy_size + "\r\n")
    before = conversions(driver)
    choose(driver, [path])
    wait_for(driver, lambda: queued(driver) == ["slash.rep"], "the report is taken")
    driver.find_element(By.ID, "convert").click()
    wait_for(driver, lambda: driver.find_element(By.ID, "target-ask").is_displayed(),
             "a target name is asked for")
    check(not prompt_shown(driver) and "Please specify galaxy size" not in refused and
          "cannot name the target report" in refused and
          "V/lth" in driver.find_element(By.ID, "target-why").text,
          "the race name V/lth gets a target-name field before the galaxy size is asked")
    field = driver.find_element(By.ID, "target-name")
    for bad in ["a/b.rep", "slash.rep", "Slashgame.map"]:
        field.clear()
        field.send_keys(bad)
        driver.find_element(By.ID, "target-go").click()
        check(driver.find_element(By.ID, "target-ask").is_displayed() and
              driver.find_element(By.ID, "target-message").text != "",
              "the target name %s is asked for again: %s" %
              (bad, driver.find_element(By.ID, "target-message").text))
    field.clear()
    field.send_keys("vlth023.rep")
    driver.find_element(By.ID, "target-go").click()
    wait_for(driver, lambda: prompt_shown(driver), "then the galaxy size is asked")
    driver.find_element(By.ID, "galaxy-size").send_keys(galaxy_size)
    driver.find_element(By.ID, "size-go").click()
    wait_for(driver, lambda: conversions(driver) > before, "the conversion ends")
    r = results(driver)[0]
    page = os.path.join(scratch, "slash-page")
    download_to(driver, page)
    names, there = download_results(driver, page)
    check(status == 0 and "converted" in r["kind"] and r["files"] == ["vlth023.rep"] and
          r["console"] == console, "with the target name given it converts as `turnconv slash.rep "
          "vlth023.rep` does: " + r["outcome"])
    same_as_command_line(page, cli_dir, names, "a target name given")


def one_name_two_games(driver, scratch, galaxy_size):
    """Two games of one race and turn in one batch: the second game's report
    gets a name of its own, as with --all, and the page says so; the ZIP
    holds both under the command line's names."""
    first, _ = example_variant(scratch, "amber23.rep", [(b"Kestrel4", b"Amber")])
    second, _ = example_variant(scratch, "birch23.rep", [(b"Kestrel4", b"Birch")])
    cli_dir = os.path.join(scratch, "twogames-cli")
    os.makedirs(cli_dir)
    for path in [first, second]:
        shutil.copy(path, cli_dir)
    run = subprocess.run([TURNCONV, "--all", "amber23.rep", "birch23.rep"], cwd=cli_dir,
                         input=(galaxy_size + "\r\n" + galaxy_size + "\r\n").encode(),
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    before = conversions(driver)
    choose(driver, [first, second])
    wait_for(driver, lambda: queued(driver) == ["amber23.rep", "birch23.rep"], "the reports are taken")
    driver.find_element(By.ID, "convert").click()
    games = []
    for game in ["Amber", "Birch"]:
        wait_for(driver, lambda: prompt_shown(driver) and
                 driver.find_element(By.ID, "prompt-game").text.split()[2] not in games,
                 "the galaxy size of the next game is asked")
        games.append(driver.find_element(By.ID, "prompt-game").text.split()[2])
        driver.find_element(By.ID, "galaxy-size").send_keys(galaxy_size)
        driver.find_element(By.ID, "size-go").click()
    wait_for(driver, lambda: conversions(driver) > before, "the batch ends")
    done = results(driver)
    check(games == ["Amber", "Birch"], "the prompt names the game it asks for: " + ", ".join(games))
    check([r["files"] for r in done] == [["Velth023.rep"], ["Velth023-Birch.rep"]] and
          "Velth023-Birch.rep" in done[1]["renamed"],
          "the second game's report gets a name of its own, and the page says so: " + done[1]["renamed"])
    page = os.path.join(scratch, "twogames-page")
    download_to(driver, page)
    name, entries, count = download_zip(driver, page)
    want = {n: open(os.path.join(cli_dir, n), "rb").read()
            for n in ["Velth023.rep", "Velth023-Birch.rep", "Amber.map", "Birch.map"]}
    check(run.returncode == 0 and count == 1 and sorted(entries) == sorted(want) and
          all(masked(entries[n], n) == masked(want[n], n) for n in want),
          "one ZIP (%s) holds both reports and both maps as --all leaves them: %s" %
          (name, ", ".join(sorted(entries))))


def maps_that_come_back(driver, scratch, downloads):
    """A map downloaded twice comes back into its game; a game whose name
    starts with a dot gets a map file name that the page maps back; a map
    whose name a browser changed is asked for its game."""
    # The browser's own download folder, where the first download of the
    # map went: the second lands beside it under another name.
    driver.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "default"})
    twice = downloads
    check(os.path.exists(os.path.join(twice, "Kestrel4.map")) and
          download_map(driver, "Kestrel4", twice, "Kestrel4 (1).map"),
          "the map downloaded twice lands as Kestrel4.map and Kestrel4 (1).map (%s)" %
          ", ".join(sorted(n for n in os.listdir(twice) if n.endswith(".map"))))
    kept = stored_map(driver, "Kestrel4")
    load_map(driver, os.path.join(twice, "Kestrel4 (1).map"))
    wait_for(driver, lambda: driver.find_element(By.ID, "map-ask").is_displayed(), "its game is asked")
    proposal = driver.find_element(By.ID, "map-game").get_attribute("value")
    driver.find_element(By.ID, "map-go").click()
    # The same bytes as the kept map: nothing to ask.
    wait_for(driver, lambda: "is kept" in map_message(driver), "the map is kept")
    check(proposal == "Kestrel4" and not alert_present(driver) and
          stored_map(driver, "Kestrel4") == kept and stored_planets(driver, "Kestrel4") == 154,
          "Kestrel4 (1).map is loaded back into Kestrel4 without a question, its bytes being the "
          "kept ones (proposed: %s): %s" % (proposal, map_message(driver)))

    # A game whose name starts with a dot.
    path, _ = example_variant(scratch, "dot23.rep", [(b"Kestrel4", b".hidden")])
    convert(driver, [path], "160")
    check("converted" in results(driver)[0]["kind"], "the game .hidden is converted")
    dots = os.path.join(downloads, "dots")
    download_to(driver, dots)
    check(download_map(driver, "=2Ehidden", dots), "the map of .hidden downloads as =2Ehidden.map")
    kept = stored_map(driver, ".hidden")
    shutil.copy(os.path.join(dots, "=2Ehidden.map"), os.path.join(dots, "hidden.map"))
    for name, asked, proposed in [("=2Ehidden.map", False, None), ("hidden.map", True, ".hidden")]:
        driver.execute_script("document.getElementById('map-message').textContent = '';")
        load_map(driver, os.path.join(dots, name))
        wait_for(driver, lambda: "is kept" in map_message(driver) or
                 driver.find_element(By.ID, "map-ask").is_displayed(), "the map is taken")
        got_asked = driver.find_element(By.ID, "map-ask").is_displayed()
        proposal = None
        if got_asked:
            proposal = driver.find_element(By.ID, "map-game").get_attribute("value")
            driver.find_element(By.ID, "map-go").click()
        wait_for(driver, lambda: "is kept" in map_message(driver), "the map is kept")
        check(got_asked == asked and proposal == proposed and stored_map(driver, ".hidden") == kept,
              "%s goes back to the game .hidden (%s)" %
              (name, "asked, proposed " + str(proposal) if got_asked else "not asked"))

    # A map that ends in part of a record is read as the command line reads it.
    partial = os.path.join(scratch, "partial", "Kestrel4.map")
    os.makedirs(os.path.dirname(partial))
    whole = open(os.path.join(EXAMPLES, "expected", "turn1", "Kestrel4.map"), "rb").read()
    open(partial, "wb").write(whole + b"\x00" * 7)
    load_map(driver, partial)
    wait_for(driver, lambda: alert_present(driver), "replacing a kept map asks first")
    driver.switch_to.alert.accept()
    wait_for(driver, lambda: "is kept" in map_message(driver), "the loaded map is kept")
    check("7 byte(s)" in map_message(driver) and stored_planets(driver, "Kestrel4") == len(whole) // 24 - 1,
          "a map with 7 bytes after its last record is kept: " + map_message(driver))


def narrow_and_wide(driver, label):
    """No horizontal scroll from 360 px to 1400 px; narrow, the reports come
    before the picture."""
    shots = []
    for width in [360, 1400]:
        driver.set_window_size(width, 1000)
        time.sleep(0.3)
        inner = driver.execute_script("return window.innerWidth")
        above = driver.execute_script(
            "return document.getElementById('reports-section').getBoundingClientRect().bottom <="
            " document.getElementById('galaxy-section').getBoundingClientRect().top + 1")
        check(no_horizontal_scroll(driver) and (width > 900 or above),
              "%s: a %d px window (%d px inside) has no horizontal scroll%s" %
              (label, width, inner, ", the reports above the picture" if width <= 900 else ""))
        if width == 360:
            shot = os.path.join(BUILD, "page-narrow.png")
            driver.save_screenshot(shot)
            shots.append(shot)
    driver.set_window_size(1400, 1100)
    return shots


def median(values):
    values = sorted(values)
    return values[len(values) // 2]


def timing(driver, scratch):
    """The largest generated report, converted with its map kept: the whole
    flow in the page (its own timing, Convert to drawn picture) against the
    program on one core."""
    data = generated_report("Speed", 42, 1000, 60, 80000, 400, 4)
    path = os.path.join(scratch, "speed.rep")
    open(path, "wb").write(data)
    cli_dir = os.path.join(scratch, "speed-cli")
    os.makedirs(cli_dir)
    shutil.copy(path, cli_dir)
    cli(cli_dir, ["speed.rep"], "400\r\n")
    native = []
    pin = ["taskset", "-c", "0"] if shutil.which("taskset") else []
    for _ in range(7):
        started = time.perf_counter()
        subprocess.run(pin + [TURNCONV, "speed.rep"], cwd=cli_dir, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, check=True)
        native.append((time.perf_counter() - started) * 1000)
    convert(driver, [path], "400")
    flows, calls = [], []
    for _ in range(5):
        convert(driver, [path])
        flows.append(float(driver.execute_script("return document.body.dataset.flowMs")))
        calls.append(float(re.search(r"in ([0-9]+) ms", results(driver)[0]["outcome"]).group(1)))
    n, f, c = median(native), median(flows), median(calls)
    print("        timing, %d bytes, median of %d native and %d page runs:" % (len(data), len(native), len(flows)))
    print("          native, one core (%s)  %7.1f ms" % (" ".join(pin) or "no taskset", n))
    print("          page, conversion call    %7.1f ms  %.2fx" % (c, c / n))
    print("          page, Convert to picture %7.1f ms  %.2fx" % (f, f / n))
    check("converted" in results(driver)[0]["kind"] and "converted in" in
          driver.find_element(By.ID, "status").text,
          "the page shows its own timing: " + driver.find_element(By.ID, "status").text)


def crowded_picture(driver, scratch):
    """1000 planets and 20,000 of your groups in space: the rings start
    hidden, and how long drawing them takes is printed; screenshots of the whole
    galaxy and of it zoomed until the numbers show."""
    data = generated_report("Crowd", 42, 1000, 60, 20000, 400, 7)
    lines = data.split(b"\r\n")
    start = next(i for i, l in enumerate(lines)
                 if l.startswith(b"G   #   T        D") and lines[i - 2] == b"Your Groups") + 1
    end = lines.index(b"", start)
    rows = lines[start:end]
    crowd = []
    for i in range(20000):
        words = rows[i % len(rows)].split(b"  ")
        words[0] = str(i + 1).encode()
        words[-1] = b"%d.%02d" % (1 + i % 29, i % 100)
        crowd.append(b"  ".join(words))
    data = b"\r\n".join(lines[:start] + crowd + lines[end:])
    path = os.path.join(scratch, "crowd.rep")
    open(path, "wb").write(data)
    convert(driver, [path], "400")
    r = results(driver)[0]
    legend = driver.find_element(By.ID, "legend").text
    check("converted" in r["kind"], "the crowded game converts: " + r["outcome"])
    groups = int(re.search(r"destination: ([0-9]+)", legend).group(1))
    check(groups == 20000 and not driver.find_element(By.ID, "show-groups").is_selected(),
          "20,000 groups in space: their rings start hidden (legend: %s)" % legend.replace("\n", "; "))
    took = driver.execute_script(
        "const t = performance.now(); document.getElementById('show-groups').click();"
        # Reading a pixel back waits until the drawing is done.
        "document.getElementById('picture').getContext('2d').getImageData(0, 0, 1, 1);"
        "return performance.now() - t;")
    # The target is 100 ms on a quiet machine; a shared one can take twice
    # that on a bad minute, so the check only catches a drawing that has
    # grown out of hand, and the time itself is printed.
    print("        1000 planets and 20,000 rings drawn in %.0f ms (target: below 100 ms)" % took)
    check(took < 1000, "1000 planets and 20,000 rings are drawn in %.0f ms, far below a second" % took)
    driver.execute_script("document.getElementById('show-groups').click();")
    shots = [os.path.join(BUILD, "page-1000-planets.png")]
    driver.find_element(By.ID, "galaxy-section").screenshot(shots[0])
    rows = planet_rows(driver)
    own = next(row for row in rows if row[2] == "yours")
    text, away = point_at(driver, float(own[3]), float(own[4]), 400)
    check(text.startswith("#%s %s (yours) at %s, %s" % tuple(own[:2] + own[3:5])) and away is not None and away < 40,
          "the name shows beside the pointer (%s px away): %s" % (away and round(away), text))
    clicks = zoom_until_numbers(driver)
    shots.append(os.path.join(BUILD, "page-numbers.png"))
    driver.find_element(By.ID, "galaxy-section").screenshot(shots[1])
    check(clicks is not None, "zoomed in %s times, the planet numbers show" % clicks)
    return shots


def browser_without_the_converter(driver):
    """A browser whose WebAssembly refuses the converter (one without
    128-bit vectors) gets a word on the status line, not a page that loads
    for ever."""
    script = driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": (
        "WebAssembly.instantiate = () => Promise.reject(new WebAssembly.CompileError("
        "'invalid value type'));")})
    try:
        driver.get("file://" + PAGE)
        status = driver.find_element(By.ID, "status")
        wait_for(driver, lambda: "cannot run the converter" in status.text, "the refusal is told")
        check("128-bit vectors" in status.text and
              driver.execute_script("return document.body.dataset.ready") is None,
              "a browser that refuses the converter is told why: " + status.text)
    finally:
        driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument",
                               {"identifier": script["identifier"]})


def fresh_browser(driver):
    """The page as in a browser whose data was cleared."""
    driver.execute_script("localStorage.clear();")
    driver.refresh()
    wait_for(driver, lambda: driver.execute_script("return document.body.dataset.ready") == "yes",
             "the page loads again")


def expected(turn, name):
    return open(os.path.join(EXAMPLES, "expected", turn, name), "rb").read()


def map_with_its_report(driver, scratch):
    """A fresh browser, Kestrel4.map and turn2.rep chosen together, and a
    converted report among them: the map numbers turn 2 as `--all` does with
    the map in the folder, and the converted report is passed over in the
    command line's words. Then the batch is undone."""
    fresh_browser(driver)
    turn2 = os.path.join(EXAMPLES, "turn2.rep")
    chosen = os.path.join(scratch, "chosen")
    os.makedirs(chosen)
    shutil.copy(os.path.join(EXAMPLES, "expected", "turn1", "Kestrel4.map"), chosen)
    shutil.copy(os.path.join(EXAMPLES, "expected", "turn1", "Velth023.rep"), chosen)
    cli_dir = os.path.join(scratch, "chosen-cli")
    shutil.copytree(chosen, cli_dir)
    shutil.copy(turn2, cli_dir)
    console, status = cli(cli_dir, ["--all", "Kestrel4.map", "turn2.rep", "Velth023.rep"])
    paths = [os.path.join(chosen, "Kestrel4.map"), turn2, os.path.join(chosen, "Velth023.rep")]
    before = conversions(driver)
    choose(driver, paths)
    wait_for(driver, lambda: queued(driver) == sorted(os.path.basename(p) for p in paths),
             "the map and the reports are taken")
    driver.find_element(By.ID, "convert").click()
    wait_for(driver, lambda: conversions(driver) > before or prompt_shown(driver), "the batch ends")
    asked = prompt_shown(driver)
    done = {r["source"]: r for r in results(driver)}
    passed = next(l for l in console.split("\n") if l.startswith("Passed over Velth023.rep"))
    check(not asked and status == 0 and "is kept" in done["Kestrel4.map"]["outcome"] and
          "taken" in done["Kestrel4.map"]["kind"] and "converted" in done["turn2.rep"]["kind"],
          "in a fresh browser, Kestrel4.map chosen with turn2.rep is its map, no galaxy size "
          "asked: " + done["Kestrel4.map"]["outcome"])
    check(done["Velth023.rep"]["outcome"] == passed + ".",
          "a converted report chosen with them is passed over as by the command line: " +
          done["Velth023.rep"]["outcome"])
    page = os.path.join(scratch, "chosen-page")
    download_to(driver, page)
    names, there = download_results(driver, page)
    check(there and names == ["Velth024.rep"] and download_map(driver, "Kestrel4", page),
          "turn 2's report and map are downloaded")
    same_as_command_line(page, cli_dir, names + ["Kestrel4.map"], "--all Kestrel4.map turn2.rep")
    check(stored_planets(driver, "Kestrel4") == 154 and
          driver.find_element(By.ID, "galaxy-title").text.startswith("Galaxy of Kestrel4, turn 24"),
          "the game keeps its 154 planets and turn 24 is drawn")
    # Undone: the browser is back to no map at all, as before the batch.
    undo = driver.find_element(By.ID, "undo")
    label = undo.text
    undo.click()
    check("Kestrel4" in label and stored_map(driver, "Kestrel4") is None and not undo.is_enabled() and
          "no map" in driver.find_element(By.ID, "undo-message").text,
          "%s: %s" % (label, driver.find_element(By.ID, "undo-message").text))

    # A map whose name is no game's, chosen with a report: its game is asked
    # for in the batch, the browser's " (1)" left out of the proposal.
    renamed = os.path.join(chosen, "Kestrel4 (1).map")
    shutil.copy(os.path.join(chosen, "Kestrel4.map"), renamed)
    before = conversions(driver)
    choose(driver, [renamed, turn2])
    wait_for(driver, lambda: len(queued(driver)) == 2, "the map and the report are taken")
    driver.find_element(By.ID, "convert").click()
    wait_for(driver, lambda: driver.find_element(By.ID, "map-ask").is_displayed(), "its game is asked")
    proposal = driver.find_element(By.ID, "map-game").get_attribute("value")
    driver.find_element(By.ID, "map-game").send_keys(Keys.ENTER)
    wait_for(driver, lambda: conversions(driver) > before or prompt_shown(driver), "the batch ends")
    check(proposal == "Kestrel4" and not prompt_shown(driver) and stored_planets(driver, "Kestrel4") == 154,
          "Kestrel4 (1).map chosen with turn2.rep is asked for its game (proposed: %s), then numbers "
          "turn 2" % proposal)
    # Turn 1's map again, now that turn 2's is kept: replacing it asks first.
    kept = stored_map(driver, "Kestrel4")
    before = conversions(driver)
    choose(driver, [os.path.join(chosen, "Kestrel4.map")])
    wait_for(driver, lambda: queued(driver) == ["Kestrel4.map"], "the map is taken")
    driver.find_element(By.ID, "convert").click()
    wait_for(driver, lambda: alert_present(driver), "replacing the kept map asks first")
    question = driver.switch_to.alert.text
    driver.switch_to.alert.dismiss()
    wait_for(driver, lambda: conversions(driver) > before, "the batch ends")
    check("Replace the map of the game Kestrel4" in question and stored_map(driver, "Kestrel4") == kept and
          "stays as it was" in results(driver)[0]["outcome"],
          "a map with other bytes than the kept one asks first, and a no keeps the kept one: " + question)


def mailbox_of_turns(driver, scratch, galaxy_size):
    """A fresh browser and a mailbox that brought turns 23 and 24 (saved by
    Python's mailbox module, each report in a quoted-printable body, with a
    message of chat between them): its two reports convert in turn order as
    `turnconv --all` converts the mailbox."""
    fresh_browser(driver)
    box_dir = os.path.join(scratch, "mailbox")
    os.makedirs(box_dir)
    box_path = os.path.join(box_dir, "trevalor.mbox")
    box = mailbox.mbox(box_path)
    for turn in ("turn1.rep", "turn2.rep"):
        m = EmailMessage()
        m["Subject"] = "Nebrix " + turn
        m.set_content(open(os.path.join(EXAMPLES, turn), "rb").read().decode("latin-1"),
                      charset="iso-8859-1", cte="quoted-printable")
        box.add(m)
        chat = EmailMessage()
        chat["Subject"] = "Re: the border"
        chat.set_content("From the border we see their fleets.\n")
        box.add(chat)
    box.flush()
    box.close()
    cli_dir = os.path.join(scratch, "mailbox-cli")
    os.makedirs(cli_dir)
    shutil.copy(box_path, cli_dir)
    cli(cli_dir, ["--all", "trevalor.mbox"], galaxy_size + "\n")
    before = conversions(driver)
    choose(driver, [box_path])
    wait_for(driver, lambda: len(queued(driver)) == 2, "the mailbox's two reports are taken")
    driver.find_element(By.ID, "convert").click()
    wait_for(driver, lambda: prompt_shown(driver), "the galaxy size is asked for")
    driver.find_element(By.ID, "galaxy-size").send_keys(galaxy_size)
    driver.find_element(By.ID, "size-go").click()
    wait_for(driver, lambda: conversions(driver) > before, "the conversions end")
    done = results(driver)
    check([r["source"] for r in done] ==
          ['trevalor.mbox, message 1 ("Nebrix turn1.rep")',
           'trevalor.mbox, message 3 ("Nebrix turn2.rep")'] and
          all("converted" in r["kind"] for r in done),
          "a mailbox's two reports convert in turn order: " +
          "; ".join(r["source"] + ": " + r["outcome"] for r in done))
    page = os.path.join(scratch, "mailbox-page")
    download_to(driver, page)
    names, there = download_results(driver, page)
    check(there and sorted(names) == ["Velth023.rep", "Velth024.rep"] and
          download_map(driver, "Kestrel4", page), "the mailbox's converted reports and map are downloaded")
    same_as_command_line(page, cli_dir, names + ["Kestrel4.map"], "--all trevalor.mbox")


def axe_violations(driver, state):
    """axe-core's WCAG 2.1 A and AA rules over the page as it is."""
    if AXE is None or not os.path.exists(AXE):
        check(False, "axe-core is there to check the page %s (%s)" % (state, AXE))
        return
    if not driver.execute_script("return typeof window.axe === 'object'"):
        driver.execute_script(open(AXE, encoding="utf-8").read())
    found = driver.execute_async_script("""
      const done = arguments[arguments.length - 1];
      axe.run(document, {runOnly: {type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa']}})
        .then((r) => done(r.violations.map((v) => v.id + ': ' + v.help + ' (' +
                                           v.nodes.map((n) => n.target.join(' ')).join(', ') + ')')),
              (e) => done(['axe failed: ' + e]));""")
    check(not found, "axe-core finds no WCAG 2.1 A or AA violation %s%s" %
          (state, "".join("\n          " + v for v in found)))


def focused(driver):
    return driver.execute_script("""
      const e = document.activeElement, s = getComputedStyle(e);
      return {id: e.id, tag: e.tagName, text: e.textContent.trim().slice(0, 40),
              mark: s.outlineStyle !== 'none' && parseFloat(s.outlineWidth) >= 2};""")


def press(driver, *keys):
    ActionChains(driver).send_keys(*keys).perform()


def tab_to(driver, element_id, most=60):
    """Presses Tab until the element has the keyboard; gives the elements
    passed on the way (None when it was never reached)."""
    passed = []
    for _ in range(most):
        press(driver, Keys.TAB)
        f = focused(driver)
        passed.append(f)
        if f["id"] == element_id:
            return passed
    return None


def tab_order(driver):
    """Tab from the page's start all the way round: every control visible
    and enabled is reached, in the order of the document, each with a
    focus mark."""
    driver.execute_script("document.activeElement.blur(); window.scrollTo(0, 0);")
    reached = []
    unmarked = []
    for _ in range(80):
        press(driver, Keys.TAB)
        element = driver.execute_script("return document.activeElement")
        if element in reached or element.tag_name == "body":
            break
        reached.append(element)
        f = focused(driver)
        if not f["mark"]:
            unmarked.append(f["id"] or f["text"])
    in_order = driver.execute_script(
        "const l = arguments[0]; return l.every((e, i) => i === 0 ||"
        " (l[i - 1].compareDocumentPosition(e) & Node.DOCUMENT_POSITION_FOLLOWING));", reached)
    missed = driver.execute_script("""
      const reached = new Set(arguments[0]);
      return Array.from(document.querySelectorAll(
          'button, a[href], input, select, summary, [tabindex="0"]'))
        .filter((e) => !e.disabled && e.offsetParent !== null && e.type !== 'file' && !reached.has(e))
        .map((e) => e.id || e.textContent.trim().slice(0, 30));""", reached)
    check(len(reached) > 8 and in_order and not missed and not unmarked,
          "Tab reaches every control (%d), in the document's order, each with a focus mark%s%s" %
          (len(reached), "; missed: " + ", ".join(missed) if missed else "",
           "; without a mark: " + ", ".join(unmarked) if unmarked else ""))


def cursor_to(driver, x, y, size):
    """Moves the picture's keyboard cursor onto the report's place (x, y)
    with the arrow keys (the big steps, then the small ones with Shift)."""
    state = driver.execute_script("""
      const c = document.getElementById('picture');
      const v = c.dataset.view.split(' ').map(Number);
      return [v, c.getBoundingClientRect().width];""")
    view, width = state
    scale = (width - 2 * view[3]) / view[2]
    half = size // 2
    # The cursor starts in the middle of the view.
    dx = (x + half - (view[0] + view[2] / 2)) * scale
    dy = (half - y - (view[1] + view[2] / 2)) * scale
    keys = []
    for delta, minus, plus in [(dx, Keys.ARROW_LEFT, Keys.ARROW_RIGHT), (dy, Keys.ARROW_UP, Keys.ARROW_DOWN)]:
        key = plus if delta > 0 else minus
        big, rest = divmod(abs(delta), 24)
        keys += [key] * int(big)
        keys += [(Keys.SHIFT, key)] * int(round(rest / 4))
    for k in keys:
        if isinstance(k, tuple):
            ActionChains(driver).key_down(Keys.SHIFT).send_keys(k[1]).key_up(Keys.SHIFT).perform()
        else:
            press(driver, k)
    return driver.find_element(By.ID, "cursor-text").text


def keyboard_only(driver, scratch, galaxy_size):
    """A whole turn without a mouse: Tab to the file button, Enter, the
    reports given to the chooser, Tab to Convert, the galaxy size typed,
    Space on Download all; then the picture from the keyboard. No mouse or
    touch event at all reaches the page. axe-core on the first visit, with
    the prompt open and after the conversion."""
    fresh_browser(driver)
    axe_violations(driver, "on the first visit")
    tab_order(driver)
    driver.execute_script("""
      window.mouseEvents = [];
      for (const type of ['mousedown', 'mouseup', 'mousemove', 'pointerdown', 'pointermove', 'wheel',
                          'touchstart'])
        document.addEventListener(type, (e) => window.mouseEvents.push(e.type), true);
      window.choosers = 0;
      document.getElementById('report-files').addEventListener('click', () => window.choosers++);
      document.activeElement.blur();""")
    # The browser's own file chooser is no part of the page: WebDriver gives
    # the files to the input it opened.
    driver.execute_cdp_cmd("Page.setInterceptFileChooserDialog", {"enabled": True})
    before = conversions(driver)
    check(tab_to(driver, "choose-reports") is not None, "Tab reaches Choose reports")
    press(driver, Keys.ENTER)
    opened = driver.execute_script("return window.choosers")
    driver.execute_cdp_cmd("Page.setInterceptFileChooserDialog", {"enabled": False})
    turns = sorted(glob.glob(os.path.join(EXAMPLES, "turn*.rep")))
    choose(driver, turns)
    wait_for(driver, lambda: queued(driver) == ["turn1.rep", "turn2.rep"], "the reports are taken")
    check(opened == 1 and tab_to(driver, "convert") is not None, "Enter on Choose reports opens the "
          "file chooser (%d), and Tab goes on to Convert" % opened)
    press(driver, Keys.ENTER)
    wait_for(driver, lambda: prompt_shown(driver), "the galaxy size is asked")
    check(focused(driver)["id"] == "galaxy-size" and
          "Waiting for the galaxy size" in driver.find_element(By.ID, "status").text and
          driver.find_element(By.ID, "status").get_attribute("role") == "status",
          "the galaxy-size field has the keyboard, and the live status line says what it waits for")
    axe_violations(driver, "with the galaxy-size prompt open")
    press(driver, galaxy_size, Keys.ENTER)
    wait_for(driver, lambda: conversions(driver) > before, "the conversions end")
    done = results(driver)
    check(all("converted" in r["kind"] for r in done) and len(done) == 2 and
          "Done: 2 of 2" in driver.find_element(By.ID, "status").text,
          "both turns convert, and the status line says so")
    axe_violations(driver, "after a conversion")
    page = os.path.join(scratch, "keyboard")
    download_to(driver, page)
    check(tab_to(driver, "download-all") is not None, "Tab reaches Download all")
    before_zip = set(os.listdir(page))
    press(driver, " ")
    end = time.time() + 30
    entries = {}
    while time.time() < end and not entries:
        new = [n for n in set(os.listdir(page)) - before_zip if n.endswith(".zip")]
        if new and not any(n.endswith(".crdownload") for n in os.listdir(page)):
            time.sleep(0.2)
            with zipfile.ZipFile(os.path.join(page, new[0])) as z:
                entries = {i.filename: z.read(i) for i in z.infolist()}
        time.sleep(0.1)
    want = {"Velth023.rep": expected("turn1", "Velth023.rep"), "Velth024.rep": expected("turn2", "Velth024.rep"),
            "Kestrel4.map": expected("turn2", "Kestrel4.map")}
    check(sorted(entries) == sorted(want) and all(masked(entries[n], n) == masked(want[n], n) for n in want),
          "Space on Download all gives the ZIP of the expected files: " + ", ".join(sorted(entries)))

    # The picture: the cursor onto your planet names it; + zooms; 0 shows the whole galaxy.
    check(tab_to(driver, "picture-box") is not None, "Tab reaches the picture")
    rows = driver.execute_script(
        "return Array.from(document.querySelectorAll('#planet-list tbody tr'))"
        ".map((r) => Array.from(r.cells).map((c) => c.textContent));")
    if not rows:
        driver.execute_script("document.getElementById('planet-list').open = true;")
        rows = planet_rows(driver)
    own = next(r for r in rows if r[2] == "yours")
    said = cursor_to(driver, float(own[3]), float(own[4]), int(galaxy_size))
    check(said.startswith("Cursor on #%s %s (yours)" % (own[0], own[1])) and
          driver.find_element(By.ID, "tip").is_displayed(),
          "the arrow keys bring the cursor onto planet #%s, which is named: %s" % (own[0], said))
    width = lambda: float(driver.find_element(By.ID, "picture").get_attribute("data-view").split()[2])
    whole = width()
    press(driver, "+")
    zoomed = width()
    press(driver, "0")
    check(zoomed == whole / 2 and width() == whole, "+ zooms in (%g of %g), 0 shows the whole galaxy" %
          (zoomed, whole))
    events = driver.execute_script("return window.mouseEvents")
    check(not events, "no mouse or touch event reached the page: %s" % (", ".join(sorted(set(events))) or "none"))


def three_games(driver, scratch, galaxy_size):
    """Three games in one batch (each its first turn), then each its second:
    every game's picture can be drawn, they come back after a reload, and
    the undo puts every map of the second batch back byte for byte."""
    fresh_browser(driver)
    games = ["Larch", "Maple", "Rowan"]
    for turn in ["turn1.rep", "turn2.rep"]:
        paths = [example_variant(scratch, "%s-%s" % (g.lower(), turn), [(b"Kestrel4", g.encode())],
                                 turn)[0] for g in games]
        before = conversions(driver)
        choose(driver, paths)
        wait_for(driver, lambda: len(queued(driver)) == 3, "the reports are taken")
        driver.find_element(By.ID, "convert").click()
        for _ in games if turn == "turn1.rep" else []:
            wait_for(driver, lambda: prompt_shown(driver), "a galaxy size is asked")
            field = driver.find_element(By.ID, "galaxy-size")
            field.send_keys(galaxy_size + Keys.ENTER)
            wait_for(driver, lambda: not prompt_shown(driver) or field.get_attribute("value") == "",
                     "the answer is taken")
        wait_for(driver, lambda: conversions(driver) > before, "the batch ends")
        check(all("converted" in r["kind"] for r in results(driver)), "three games' %s convert" % turn)
        if turn == "turn1.rep":
            after_first = {g: stored_map(driver, g) for g in games}
    choice = driver.find_elements(By.CSS_SELECTOR, "#picture-game option")
    check([o.get_attribute("value") for o in choice] == games and
          driver.find_element(By.ID, "galaxy-title").text.startswith("Galaxy of Rowan, turn 24"),
          "beside the picture, a choice of the three games; the last one is drawn")

    def drawn(game):
        driver.execute_script(
            "const s = document.getElementById('picture-game'); s.value = arguments[0];"
            "s.dispatchEvent(new Event('change'));", game)
        return (driver.find_element(By.ID, "galaxy-title").text,
                driver.find_element(By.ID, "legend").text.replace("\n", "; "),
                driver.execute_script("return document.getElementById('picture').toDataURL().length"))
    before_reload = {g: drawn(g) for g in games}
    check(all(before_reload[g][0].startswith("Galaxy of %s, turn 24" % g) for g in games),
          "each game's picture can be drawn: " + "; ".join(before_reload[g][0] for g in games))
    kept = {g: len(driver.execute_script("return localStorage.getItem('turnconv.picture:' + arguments[0])", g))
            for g in games}
    driver.refresh()
    wait_for(driver, lambda: driver.execute_script("return document.body.dataset.ready") == "yes",
             "the page loads again")
    title = driver.find_element(By.ID, "galaxy-title").text
    after_reload = {g: drawn(g) for g in games}
    check(title.startswith("Galaxy of Rowan") and after_reload == before_reload,
          "after a reload the picture drawn last is back (%s), and each game's is drawn as before "
          "(%s characters kept a game)" % (title, ", ".join("%d" % kept[g] for g in games)))
    undo = driver.find_element(By.ID, "undo")
    label = undo.text
    undo.click()
    check(all(stored_map(driver, g) == after_first[g] for g in games) and
          all(g in label for g in games) and
          driver.find_element(By.ID, "galaxy-title").text.startswith("Galaxy of Rowan, turn 23") and
          drawn("Maple")[0].startswith("Galaxy of Maple, turn 23"),
          "%s: every map of the batch is back byte for byte, and its picture: %s" %
          (label, driver.find_element(By.ID, "undo-message").text))
    return games


def touch(driver, kind, points):
    driver.execute_cdp_cmd("Input.dispatchTouchEvent", {
        "type": kind, "touchPoints": [{"x": x, "y": y, "id": i} for i, (x, y) in enumerate(points)]})


def touch_on_phone(driver, scratch):
    """An emulated phone: a tap on a planet names it until the next tap,
    two fingers zoom, one finger moves the picture; the caption speaks of
    taps and fingers."""
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": 360, "height": 740, "deviceScaleFactor": 2, "mobile": True})
    driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
    try:
        driver.refresh()
        wait_for(driver, lambda: driver.execute_script("return document.body.dataset.ready") == "yes",
                 "the page loads on the phone")
        driver.execute_script("document.getElementById('picture-box').scrollIntoView();")
        time.sleep(0.3)
        caption = driver.find_element(By.ID, "caption")
        check(caption.get_attribute("data-gestures") == "touch" and "Tap a planet" in caption.text and
              "two fingers" in caption.text, "on the phone the caption names taps and fingers: " +
              caption.text)
        rows = planet_rows(driver)
        own = next(r for r in rows if r[2] == "yours")
        driver.execute_script("document.getElementById('planet-list').open = false;"
                              "document.getElementById('picture-box').scrollIntoView();")
        time.sleep(0.2)

        def place(x, y):
            return driver.execute_script("""
              const c = document.getElementById('picture'), b = c.getBoundingClientRect();
              const v = c.dataset.view.split(' ').map(Number), size = arguments[2];
              const scale = (b.width - 2 * v[3]) / v[2], half = Math.trunc(size / 2);
              return [b.left + v[3] + (arguments[0] + half - v[0]) * scale,
                      b.top + v[3] + (half - arguments[1] - v[1]) * scale];""", x, y,
                int(driver.execute_script("return JSON.parse(localStorage.getItem("
                                          "'turnconv.picture:' + localStorage.getItem('turnconv.shown'))).size")))
        px, py = place(float(own[3]), float(own[4]))
        touch(driver, "touchStart", [(px, py)])
        touch(driver, "touchEnd", [])
        time.sleep(0.5)
        tip = driver.find_element(By.ID, "tip")
        check(tip.is_displayed() and tip.text.startswith("#%s %s (yours)" % (own[0], own[1])),
              "a tap on planet #%s shows it, and it stays: %s" % (own[0], tip.text if tip.is_displayed() else ""))
        view = lambda: [float(v) for v in driver.find_element(By.ID, "picture").get_attribute("data-view").split()]
        box = driver.execute_script("const b = document.getElementById('picture').getBoundingClientRect();"
                                    "return [b.left + b.width / 2, b.top + b.height / 2];")
        before = view()
        touch(driver, "touchStart", [(box[0] - 20, box[1]), (box[0] + 20, box[1])])
        for step in range(1, 6):
            touch(driver, "touchMove", [(box[0] - 20 - 4 * step, box[1]), (box[0] + 20 + 4 * step, box[1])])
        touch(driver, "touchEnd", [])
        pinched = view()
        touch(driver, "touchStart", [(box[0], box[1])])
        for step in range(1, 6):
            touch(driver, "touchMove", [(box[0] + 12 * step, box[1])])
        touch(driver, "touchEnd", [])
        moved = view()
        check(abs(pinched[2] - before[2] / 2) < before[2] * 0.05 and moved[0] < pinched[0] and
              moved[2] == pinched[2],
              "two fingers parting to twice their distance zoom in twice (%g of %g wide), one "
              "finger moves the picture (x %g to %g)" % (pinched[2], before[2], pinched[0], moved[0]))
        # A tap where no planet is hides the name.
        planets = [(float(r[3]), float(r[4])) for r in rows]
        screen = [place(x, y) for x, y in planets]
        b = driver.execute_script("const b = document.getElementById('picture').getBoundingClientRect();"
                                  "return [b.left, b.top, b.width];")
        empty = max(((b[0] + b[2] * (i + 0.5) / 20, b[1] + b[2] * (j + 0.5) / 20)
                     for i in range(20) for j in range(20)),
                    key=lambda p: min((p[0] - q[0]) ** 2 + (p[1] - q[1]) ** 2 for q in screen))
        touch(driver, "touchStart", [empty])
        touch(driver, "touchEnd", [])
        check(not tip.is_displayed(), "a tap where no planet is hides the name")
        driver.save_screenshot(os.path.join(BUILD, "page-phone-touch.png"))
    finally:
        driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": False})
        driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})


def picture_fits(driver):
    """From 360x640 to 2560x1440 the picture, the legend above it and the
    caption's start fit the window: from the page's top where the picture
    is beside the reports, once scrolled to it where it is below them; no
    table breaks a word. Screenshots of three of them."""
    shots = []
    # The caption names the gestures of this browser's pointer again.
    driver.refresh()
    wait_for(driver, lambda: driver.execute_script("return document.body.dataset.ready") == "yes",
             "the page loads again")
    for width, height in [(360, 640), (1024, 768), (1400, 900), (2560, 1440)]:
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                               {"width": width, "height": height, "deviceScaleFactor": 1,
                                "mobile": width < 500})
        time.sleep(0.4)
        # Wide, the picture is beside the reports: all of it in the window
        # from the page's top. Narrow, it is below them: scrolled to.
        fits = driver.execute_script("""
          if (arguments[0]) window.scrollTo(0, 0);
          else document.getElementById('galaxy-section').scrollIntoView();
          const top = document.getElementById('galaxy-title').getBoundingClientRect().top;
          const legend = document.getElementById('legend').getBoundingClientRect();
          const box = document.getElementById('picture-box').getBoundingClientRect();
          return [top, legend.top, box.height, box.bottom, window.innerHeight, box.width];""", width > 900)
        broken = driver.execute_script("""
          const broken = [];
          for (const cell of document.querySelectorAll('#maps td, #maps th, #queue td, #queue th')) {
            for (const node of cell.childNodes) {
              if (node.nodeType !== Node.TEXT_NODE) continue;
              const words = node.textContent.split(' ');
              let at = 0;
              for (const word of words) {
                const r = document.createRange();
                r.setStart(node, at); r.setEnd(node, at + word.length);
                if (word && r.getClientRects().length > 1) broken.push(word);
                at += word.length + 1;
              }
            }
          }
          return broken;""")
        check(fits[0] >= 0 and fits[1] >= 0 and fits[3] <= fits[4] and fits[2] <= fits[4] and
              fits[5] >= 150 and not broken,
              "at %dx%d the title, the legend and the whole %dx%d picture are in the window "
              "(its bottom at %d of %d); no table breaks a word%s" %
              (width, height, fits[5], fits[2], fits[3], fits[4],
               ": " + ", ".join(broken) if broken else ""))
        if (width, height) != (1400, 900):
            shot = os.path.join(BUILD, "page-%dx%d.png" % (width, height))
            driver.save_screenshot(shot)
            shots.append(shot)
    driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
    return shots


def main():
    scratch = tempfile.mkdtemp(prefix="turnconv-page-")
    downloads = os.path.join(scratch, "downloads")
    os.makedirs(downloads)
    driver = start_browser(downloads, os.path.join(scratch, "profile"))
    started = time.time()
    shots = []
    try:
        browser_without_the_converter(driver)
        started = time.time()
        driver.get("file://" + PAGE)
        wait_for(driver, lambda: driver.execute_script("return document.body.dataset.ready") == "yes",
                 "the page loads its converter")
        check(True, "the page loads from file:// (%.1f s)" % (time.time() - started))

        # The example game, its turns chosen in the wrong order; another
        # report chosen while the galaxy size is asked waits for the next batch.
        galaxy_size = open(os.path.join(EXAMPLES, "galaxy-size.txt")).read().strip()
        turns = sorted(glob.glob(os.path.join(EXAMPLES, "turn*.rep")))
        notes = os.path.join(scratch, "notes.rep")
        open(notes, "wb").write(b"Shopping list\r\nmilk\r\n")
        meanwhile = {}

        def while_asked():
            choose(driver, [notes])
            wait_for(driver, lambda: queued(driver) == ["notes.rep"], "the report chosen meanwhile is queued")
            meanwhile["convert"] = driver.find_element(By.ID, "convert").is_enabled()
            meanwhile["caption"] = driver.find_element(By.ID, "queue-caption").text
            meanwhile["game"] = driver.find_element(By.ID, "prompt-game").text
        convert(driver, list(reversed(turns)), galaxy_size, bad_reply="about 160", while_asked=while_asked)
        check(not meanwhile["convert"] and "Next batch" in meanwhile["caption"] and
              "Kestrel4" in meanwhile["game"],
              "while the galaxy size of Kestrel4 is asked, a report chosen waits for the next batch "
              "and Convert is off: " + meanwhile["game"])
        done = results(driver)
        check([r["source"] for r in done] == [os.path.basename(t) for t in turns],
              "the reports are converted in turn order, the one chosen meanwhile not among them")
        for r, turn in zip(done, ["turn1", "turn2"]):
            check("converted" in r["kind"], turn + " is converted: " + r["outcome"])
            expected_console = open(os.path.join(EXAMPLES, "expected", turn, "console.txt"),
                                    "rb").read().decode("latin-1").replace("\r\n", "\n")
            check(r["console"] == expected_console, turn + ": the console text is the command line's")
        check(queued(driver) == ["notes.rep"] and driver.find_element(By.ID, "convert").is_enabled(),
              "after the batch, the report chosen meanwhile waits and Convert is on")

        names = [f for r in done for f in r["files"]]
        zip_name, entries, count = download_zip(driver, downloads)
        check(count == 1 and sorted(entries) == sorted(names + ["Kestrel4.map"]),
              "download all gives one ZIP, %s: %s" % (zip_name, ", ".join(sorted(entries))))
        check(download_map(driver, "Kestrel4", downloads), "the map file is downloaded")
        for name, turn in [(n, t) for n, t in zip(names, ["turn1", "turn2"])] + [("Kestrel4.map", "turn2")]:
            want = open(os.path.join(EXAMPLES, "expected", turn, name), "rb").read()
            got = [("in the ZIP", entries.get(name))]
            if name.endswith(".map"):
                got.append(("downloaded", open(os.path.join(downloads, name), "rb").read()))
            for where, data in got:
                same = data is not None and masked(data, name) == masked(want, name)
                check(same, "%s %s is byte for byte the expected one" % (name, where))
                if not same and data is not None:
                    open(os.path.join(BUILD, "page-" + name), "wb").write(data)

        planets = os.path.getsize(os.path.join(EXAMPLES, "expected", "turn2", "Kestrel4.map")) // 24 - 1
        rows = planet_rows(driver)
        check(sorted(int(r[0]) for r in rows) == list(range(1, planets + 1)),
              "the picture lists each of the %d planets" % planets)
        own = next(r for r in rows if r[2] == "yours")
        text, away = point_at(driver, float(own[3]), float(own[4]), int(galaxy_size))
        check(re.match(r"#%s \S+ \(yours\) at -?[0-9]+\.[0-9]{2}, -?[0-9]+\.[0-9]{2}" % own[0], text)
              is not None and away < 40,
              "pointing at a planet shows its number and name beside the pointer: " + text)
        shot = os.path.join(BUILD, "page-example-game.png")
        driver.save_screenshot(shot)
        shots.append(shot)
        shots += narrow_and_wide(driver, "the converted example game")

        # The batch that waited: a file that is not a report, stop 3, the map untouched.
        map_before = stored_map(driver, "Kestrel4")
        convert(driver, [notes], chosen=False)
        r = results(driver)[0]
        check("stopped" in r["kind"] and "code 3" in r["outcome"] and
              "Normal report header not found" in r["console"] and not r["files"],
              "a file that is not a report is refused: " + r["outcome"])
        check(stored_map(driver, "Kestrel4") == map_before, "the refused report leaves the map alone")

        maps_that_come_back(driver, scratch, downloads)
        # The map loaded last (turn 23's, with bytes after its last record)
        # is kept across a reload of the page: turn 24 alone then numbers its
        # planets as after turn 23.
        driver.refresh()
        wait_for(driver, lambda: driver.execute_script("return document.body.dataset.ready") == "yes",
                 "the page loads again")
        again = os.path.join(downloads, "again")
        download_to(driver, again)
        convert(driver, [turns[1]])
        driver.find_element(By.CSS_SELECTOR, "#results a").click()
        check(wait_for_files(again, ["Velth024.rep"]) and
              masked(open(os.path.join(again, "Velth024.rep"), "rb").read(), ".rep") ==
              masked(open(os.path.join(EXAMPLES, "expected", "turn2", "Velth024.rep"), "rb").read(),
                     ".rep"),
              "turn 24 alone, after loading the map of turn 23 and a reload, is the expected one")
        map_before = stored_map(driver, "Kestrel4")

        # A file that is not a map is refused before anything is kept.
        bogus = os.path.join(scratch, "Bogus.map")
        open(bogus, "wb").write(b"not a map file at all, 35 bytes...")
        load_map(driver, bogus)
        wait_for(driver, lambda: "not a map" in map_message(driver), "a file that is not a map is refused")
        check(stored_map(driver, "Bogus") is None, "nothing is kept of a file that is not a map")

        refuse_before_prompt(driver, scratch, galaxy_size)
        one_name_two_games(driver, scratch, galaxy_size)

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
        rows = planet_rows(driver)
        texts = [" ".join(row) for row in rows]
        check(any("<svg/onload=alert(1)>" in t for t in texts) and
              any("<svg/onload=alert(2)>" in t for t in texts),
              "the crafted planet and race names show as their characters")
        crafted_row = next(row for row in rows if row[1] == "<svg/onload=alert(1)>")
        text, _ = point_at(driver, float(crafted_row[3]), float(crafted_row[4]), int(galaxy_size))
        check("<svg/onload=alert(1)>" in text, "and beside the pointer: " + text)
        check(driver.execute_script(
            "return document.querySelectorAll('i, img, [onload], [onerror], #picture svg').length") == 0,
              "no element was made from the crafted names")
        check(driver.find_element(By.ID, "galaxy-title").text.startswith("Galaxy of <i>Kestrel<i>"),
              "the crafted game name shows as its characters")
        check(any(b.text == "Download =3Ci=3EKestrel=3Ci=3E.map" for b in
                  driver.find_elements(By.CSS_SELECTOR, "#maps button")),
              "the crafted game's map downloads under a name every browser keeps")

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
        started_big = time.time()
        shots += crowded_picture(driver, scratch)
        timing(driver, scratch)
        # After a reload the picture drawn last is back; the crowded game's
        # is kept without its 20,000 rings, and says so.
        driver.refresh()
        wait_for(driver, lambda: driver.execute_script("return document.body.dataset.ready") == "yes",
                 "the page loads again")
        last = driver.find_element(By.ID, "galaxy-title").text
        driver.execute_script("const s = document.getElementById('picture-game'); s.value = 'Crowd';"
                              "s.dispatchEvent(new Event('change'));")
        caption = driver.find_element(By.ID, "caption").text
        kept = {g: len(driver.execute_script("return localStorage.getItem('turnconv.picture:' + arguments[0])", g))
                for g in ["Speed", "Crowd"]}
        check(last.startswith("Galaxy of Speed, turn 42") and
              "rings of its 20000 groups in space are not kept" in caption and
              max(kept.values()) < 320000 and
              "destination: 20000" in driver.find_element(By.ID, "legend").text,
              "after a reload the largest report's picture is back, and the crowded game's without "
              "its rings (%s characters kept)" % ", ".join("%s %d" % i for i in sorted(kept.items())))
        print("        the crowded picture and the timing: %.1f s" % (time.time() - started_big))

        # In a browser whose data is cleared each time: the map chosen with
        # the reports, the keyboard alone, three games, touch, the window.
        started_new = time.time()
        map_with_its_report(driver, scratch)
        mailbox_of_turns(driver, scratch, galaxy_size)
        keyboard_only(driver, scratch, galaxy_size)
        three_games(driver, scratch, galaxy_size)
        touch_on_phone(driver, scratch)
        shots += picture_fits(driver)
        print("        the map with its report, the keyboard, three games, touch, the window: %.1f s" %
              (time.time() - started_new))

        # Nothing was fetched and the policy blocked nothing.
        check(driver.execute_script("return performance.getEntriesByType('resource').length") == 0,
              "the page fetched nothing")
        log = driver.get_log("browser")
        complaints = [e["message"] for e in log if e["level"] in ("SEVERE", "WARNING")]
        for c in complaints:
            print("        browser: " + c[:300])
        check(not complaints, "the browser logged no error or policy violation")
        for shot in shots:
            print("        screenshot: " + shot)
    finally:
        driver.quit()
        shutil.rmtree(scratch, ignore_errors=True)
    print("page test: %d failure(s), %.1f s" % (len(failures), time.time() - started))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
