#!/usr/bin/env python3
"""The browser build in a real browser: Debian's headless Chromium (WebGL on SwiftShader) loads
the page from `velotunnel-tools serve CONTENT --web WEBDIR` on loopback and drives the game
through the page's automation bridge with the same commands as `velotunnel --script`.

Checks, in one browser profile: the page boots to the song menu; it is installable (the
browser's own check, the manifest, its icons) and its service worker keeps the build's files;
the menu, with the promotion on top and without, looks like the desktop build's (the canvas
screenshot against `velotunnel --render`'s own, same size, same commands, same servers); ADD A
SONG opens the device's file picker, an MP3 picked there is analysed in the page with the
progress card, a dropped WAV is added, a text file and an empty file refused (no copy kept),
and the picked song plays;
a saved value and the player's song survive a reload; the output latency shown is the browser's; level 1
(its song made short for the test, see short_level) bought with gold
downloads from the content server and the bot plays it to the end screen; a killed and restarted
browser still has the progress and opens level 1 from its own storage without downloading it
again; a finger's drag steers the car as far as the same mouse drag; another tab in front
silences the song and pauses the run at once, and the pause panel is there on coming back; over
plain http from another machine's address the page says it needs HTTPS; a 2x phone screen with a
notch reaches the game as canvas size and safe area; a phone held sideways is asked to turn, a
desktop window keeps its dark sides; a new build's service worker replaces the old one's cache;
with the server gone the page starts from its cache, plays what it stored and reports the
connection error for a song it never downloaded.

Exit status 0 when every check passed, 1 when one failed, 77 (skipped) when something it needs
is missing here: the browser build (scripts/web makes it), Chromium, python3-websockets,
python3-pil or LAME. The reason is printed either way.

    tests/web/browser_test.py --build build [--web build-web] [--keep DIR]
"""

import argparse
import asyncio
import gzip
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import webdriver  # noqa: E402

SKIP = 77
SIZE = (540, 960)  # the desktop build's default screen, so both screenshots are one size

MENU = "GameMenuManager.lstInfoLevel[0].ButtonPlay"


def skip(reason):
    print("SKIP: " + reason, flush=True)
    sys.exit(SKIP)


class Checks:
    def __init__(self):
        self.passed = 0
        self.failed = 0
        self.t0 = time.monotonic()

    def check(self, ok, what, detail=""):
        stamp = "%5.1fs" % (time.monotonic() - self.t0)
        if ok:
            self.passed += 1
            print("ok   %s  %s" % (stamp, what), flush=True)
        else:
            self.failed += 1
            print("FAIL %s  %s%s" % (stamp, what, (": " + str(detail)) if detail else ""),
                  flush=True)
        return ok


# ---- the layout comparison --------------------------------------------------------------------

def compare_layout(web_png, desktop_png, diff_png):
    """How alike two screenshots of one screen are, robust to small rendering differences
    (anti-aliasing, font hinting, a frame or two of animation): both are scaled to 90x160
    grey, and compared by the mean difference, the correlation of 18x32 cells and where the
    bright regions (buttons, titles, glowing cards) sit."""
    from PIL import Image, ImageChops

    a = Image.open(web_png).convert("RGB")
    b = Image.open(desktop_png).convert("RGB")
    facts = {"web_size": a.size, "desktop_size": b.size}
    small = (90, 160)
    ga = a.resize(small, Image.BOX).convert("L")
    gb = b.resize(small, Image.BOX).convert("L")
    ImageChops.difference(a.resize(b.size, Image.BILINEAR), b).save(diff_png)
    pa, pb = list(ga.getdata()), list(gb.getdata())
    facts["mean_diff"] = sum(abs(x - y) for x, y in zip(pa, pb)) / len(pa) / 255.0

    cells = (18, 32)
    ca = list(ga.resize(cells, Image.BOX).getdata())
    cb = list(gb.resize(cells, Image.BOX).getdata())
    ma, mb = sum(ca) / len(ca), sum(cb) / len(cb)
    cov = sum((x - ma) * (y - mb) for x, y in zip(ca, cb))
    va = sum((x - ma) ** 2 for x in ca) ** 0.5
    vb = sum((y - mb) ** 2 for y in cb) ** 0.5
    facts["correlation"] = cov / (va * vb) if va > 0 and vb > 0 else 0.0

    # The bright regions: cells in the top fifth of each picture's own brightness.
    def bright(c):
        cut = sorted(c)[int(len(c) * 0.8)]
        return {i for i, v in enumerate(c) if v >= cut and v > 24}
    ba, bb = bright(ca), bright(cb)
    facts["bright_overlap"] = len(ba & bb) / max(1, len(ba | bb))

    # Where the light is: the brightness-weighted centre, in fractions of the picture.
    def centre(c):
        total = sum(c) or 1
        x = sum(v * (i % cells[0]) for i, v in enumerate(c)) / total / (cells[0] - 1)
        y = sum(v * (i // cells[0]) for i, v in enumerate(c)) / total / (cells[1] - 1)
        return x, y
    (xa, ya), (xb, yb) = centre(ca), centre(cb)
    facts["centre_shift"] = max(abs(xa - xb), abs(ya - yb))
    ok = (facts["mean_diff"] < 0.08 and facts["correlation"] > 0.85 and
          facts["bright_overlap"] > 0.6 and facts["centre_shift"] < 0.03)
    return ok, facts


SCREENS = ["promo", "menu"]
# The same commands on both: the song menu with the cross-promotion on top, then without it.
SHOTS = [
    ["until Loader.imgLoaderMenu inactive timeout 60",
     "until AdsSystem.PanelActive active timeout 60", "seconds 1"],
    ["click AdsSystem.ButtonX", "until AdsSystem.PanelActive inactive timeout 10", "seconds 1"],
]


def desktop_screenshots(build, assets, out_pngs, work, server_url):
    """The desktop build's screens, drawn off-screen at the same size with the same commands, the
    same assets and the same servers (the page takes its content and promotion from its own
    origin)."""
    exe = os.path.join(build, "app", "velotunnel")
    if not os.path.exists(exe):
        return False, "no desktop build at " + exe
    script = os.path.join(work, "desktop_menu.txt")
    with open(script, "w") as f:
        for lines, png in zip(SHOTS, out_pngs):
            f.write("\n".join(lines) + "\nscreenshot %s\n" % png)
        f.write("quit\n")
    env = dict(os.environ, ALSOFT_DRIVERS="null")
    r = subprocess.run([exe, "--render", "--ads", "offline", "--screen", "%dx%d" % SIZE,
                        "--assets", assets, "--content-url", server_url,
                        "--promo-url", server_url,
                        "--data-dir", os.path.join(work, "desktop_data"), "--script", script],
                       env=env, capture_output=True, text=True, timeout=120)
    if r.returncode != 0 or not all(os.path.exists(p) for p in out_pngs):
        return False, "velotunnel --render exited %d: %s" % (r.returncode, r.stderr[-800:])
    return True, ""


# ---- the short level 1 ------------------------------------------------------------------------

# Level 1's song as the bot plays it here, in seconds: long enough for the steering and the hidden
# page, which come within about 20 s of its start, and short enough that the bot's run to the end
# screen is not most of the test (the demo's own song is 86 s).
SHORT_SONG_SECONDS = 40


def repack(web, name, data, expect):
    """Puts `data` in place of the file `name` packed into the page's velotunnel.data, padded with
    spaces to the packed file's length so the file table (in velotunnel.js) still holds. The
    packed bytes must be `expect` first: a table read wrong fails here, not as a strange game."""
    with open(os.path.join(web, "velotunnel.js")) as f:
        table = re.search(r'\{"filename":"%s","start":(\d+),"end":(\d+)' % re.escape(name),
                          f.read())
    if not table:
        raise RuntimeError("%s is not in the page's file table" % name)
    start, end = int(table.group(1)), int(table.group(2))
    if len(data) > end - start:
        raise RuntimeError("the new %s is longer than the packed one" % name)
    with open(os.path.join(web, "velotunnel.data"), "r+b") as f:
        f.seek(start)
        if f.read(end - start) != expect:
            raise RuntimeError("the page's file table does not point at %s" % name)
        f.seek(start)
        f.write(data + b" " * (end - start - len(data)))


def short_level(args, work, web):
    """Level 1 with a short song, made as the build makes the demo's (synthesis, chart, level
    file) and put everywhere the game reads it: the level file in a copy of the content folder,
    its length and ball size in the catalog of a copy of the assets (for the desktop build) and
    of the page's packed assets. Returns the content and the assets folders."""
    def tool(*argv):
        r = subprocess.run([args.tools, *argv], capture_output=True, text=True, timeout=120)
        if r.returncode != 0:
            raise RuntimeError("velotunnel-tools %s: %s" % (argv[0], r.stderr[-800:]))
    song = os.path.join(work, "short_song.ogg")
    chart = os.path.join(work, "short_chart.json")
    content = os.path.join(work, "content")
    assets = os.path.join(work, "assets")
    shutil.copytree(args.content, content)
    shutil.copytree(os.path.join(args.build, "assets"), assets)
    tool("synth", "--demo", "1", "--seconds", str(SHORT_SONG_SECONDS), "--quiet", "-o", song)
    tool("chart", song, "-o", chart, "--quiet")
    tool("pack", "--id", "1", "--song", song, "--chart", chart, "-o",
         os.path.join(content, "datalevel_1"))
    with open(chart) as f:
        made = json.load(f)
    catalog_path = os.path.join(assets, "catalog.json")
    with open(catalog_path, "rb") as f:
        built = f.read()
    catalog = json.loads(built)
    catalog["Level"][1].update(timesong=made["timesong"], sizeball=made["sizeball"])
    text = json.dumps(catalog, ensure_ascii=False, separators=(",", ":")).encode()
    with open(catalog_path, "wb") as f:
        f.write(text)
    repack(web, "/assets/catalog.json", text, built)
    return content, assets


# ---- the browser session ----------------------------------------------------------------------

async def drag(browser, kind, x, y, dx, steps=4):
    """A real drag from (x, y) by dx CSS pixels, finger or mouse, a few frames per step."""
    async def touch(type_, px):
        await browser.page("Input.dispatchTouchEvent", type=type_,
                           touchPoints=[] if type_ == "touchEnd" else [{"x": px, "y": y}])

    async def mouse(type_, px):
        await browser.page("Input.dispatchMouseEvent", type=type_, x=px, y=y, button="left",
                           buttons=0 if type_ == "mouseReleased" else 1, clickCount=1)
    send = touch if kind == "touch" else mouse
    names = (("touchStart", "touchMove", "touchEnd") if kind == "touch" else
             ("mousePressed", "mouseMoved", "mouseReleased"))
    if kind == "mouse":  # a mouse is where it was last: it goes to the start first
        await browser.page("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y, buttons=0)
        await browser.send("frames 2")
    await send(names[0], x)
    await browser.send("frames 2")
    for i in range(1, steps + 1):
        await send(names[1], x + dx * i / steps)
        await browser.send("frames 2")
    await send(names[2], x + dx)
    await browser.send("frames 2")


async def to_menu(browser):
    """The song menu after a start, the promotion (shown at every start) closed."""
    for line in SHOTS[0][:2] + SHOTS[1][:2]:
        await browser.send(line)


def sound_states(browser, session=None):
    """The states of the page's audio contexts ("running", "suspended")."""
    return browser.evaluate(
        "(typeof AL === 'undefined' || !AL.contexts) ? [] : Object.values(AL.contexts)"
        ".filter(function(c){ return c && c.audioCtx; })"
        ".map(function(c){ return c.audioCtx.state; })", session=session)


async def caches_now(browser):
    """The page's caches by name, each with the paths it keeps."""
    return await browser.evaluate(
        "(async function(){ var out = {}; for (var name of await caches.keys()) {"
        " var keys = await (await caches.open(name)).keys();"
        " out[name] = keys.map(function(r){ return new URL(r.url).pathname; }); }"
        " return out; })()")


async def wait_for(browser, expression, timeout=30, session=None):
    """Polls a JS expression until it is truthy; its last value."""
    deadline = time.monotonic() + timeout
    while True:
        value = await browser.evaluate(expression, session=session)
        if value or time.monotonic() > deadline:
            return value
        await asyncio.sleep(0.1)


# A name that is not this machine's, mapped to loopback: a page served from it over plain http is
# what a phone on the network sees, a page that is not a secure context.
LAN_NAME = "phone.test"


def compressed_copies(web):
    """Whether each gzip (and, with Debian's brotli there, brotli) copy the build leaves beside
    the page's big files for nginx decompresses to the file itself: {name: ok}."""
    out = {}
    brotli = shutil.which("brotli")
    for name in ("velotunnel.wasm", "velotunnel.data", "velotunnel.js", "sw.js"):
        with open(os.path.join(web, name), "rb") as f:
            raw = f.read()
        gz = os.path.join(web, name + ".gz")
        ok = os.path.exists(gz)
        if ok:
            with open(gz, "rb") as f:
                ok = gzip.decompress(f.read()) == raw
        br = os.path.join(web, name + ".br")
        if ok and brotli:
            ok = os.path.exists(br) and subprocess.run(
                [brotli, "-d", "-c", br], capture_output=True, timeout=60).stdout == raw
        out[name] = ok
    return out


def own_songs(build, work):
    """A real MP3 (LAME's, with a title and an artist in its tags) and a real WAV, songs of the
    project's own synthesizer long enough to chart."""
    tools = os.path.join(build, "tools", "velotunnel-tools")
    wav, source, mp3 = (os.path.join(work, n) for n in ("dropped.wav", "source.wav",
                                                          "picked song.mp3"))
    for demo, path in ((5, wav), (3, source)):
        subprocess.run([tools, "synth", "--demo", str(demo), "--seconds", "24", "-o", path,
                        "--quiet"], check=True)
    subprocess.run(["lame", "--quiet", "--tt", "Night Drive", "--ta", "The Testers", source, mp3],
                   check=True)
    return mp3, wav


async def file_chooser(browser, timeout=10):
    deadline = time.monotonic() + timeout
    while not browser.file_choosers and time.monotonic() < deadline:
        await asyncio.sleep(0.05)
    return browser.file_choosers.pop(0) if browser.file_choosers else None


async def drop_files(browser, paths, extra_text_name):
    """Drops files on the canvas as a person would drag them there: real files (through a file
    input the test adds), one small text file and an empty "MP3"."""
    await browser.evaluate("(function(){ var i = document.createElement('input');"
                           " i.type = 'file'; i.multiple = true; i.id = 'test-drop';"
                           " document.body.appendChild(i); return true; })()")
    doc = await browser.page("DOM.getDocument")
    node = await browser.page("DOM.querySelector", nodeId=doc["root"]["nodeId"],
                              selector="#test-drop")
    await browser.page("DOM.setFileInputFiles", files=paths, nodeId=node["nodeId"])
    await browser.evaluate(
        "(function(){ var i = document.getElementById('test-drop'); var d = new DataTransfer();"
        " for (var f of i.files) d.items.add(f);"
        " d.items.add(new File(['a shopping list, not music'], %s, {type: 'text/plain'}));"
        " d.items.add(new File([], 'empty.mp3', {type: 'audio/mpeg'}));"
        " document.getElementById('canvas').dispatchEvent(new DragEvent('drop',"
        " {dataTransfer: d, bubbles: true, cancelable: true})); i.remove(); return true; })()"
        % json.dumps(extra_text_name))


async def run(args, work, checks):
    if not shutil.which("lame"):
        skip("LAME is not installed (scripts/setup web installs it)")
    copies = compressed_copies(args.web)
    checks.check(all(copies.values()), "the build's compressed copies are the files themselves",
                 copies)
    # The page is served from a copy, so a new build can be made of it (see the update below).
    web = os.path.join(work, "web")
    shutil.copytree(args.web, web, ignore=shutil.ignore_patterns(
        "CMakeFiles", "*.ninja*", "system-headers", "*.gz", "*.br"))
    content, assets = short_level(args, work, web)
    server = webdriver.Server(args.tools, content, web, os.path.join(work, "serve.log"))
    profile = os.path.join(work, "profile")
    url = server.url + "?automation=1&ads=offline&autoplay=1"
    flags = ["--host-resolver-rules=MAP %s 127.0.0.1" % LAN_NAME]
    browser = webdriver.Browser(profile, *SIZE, log_path=os.path.join(work, "chromium.log"),
                                flags=flags)
    try:
        try:
            await browser.start()
        except webdriver.Unavailable as e:
            skip("the browser cannot start here: %s" % e)
        print("page %s, profile %s" % (url, profile), flush=True)

        # Boot to the menu.
        await browser.goto(url)
        isolated = await browser.evaluate("self.crossOriginIsolated === true")
        checks.check(isolated, "the page is cross-origin isolated (SharedArrayBuffer for threads)")
        t = time.monotonic()
        await browser.wait_ready(timeout=90)
        await browser.send("until %s active timeout 60" % MENU)
        await browser.send(SHOTS[0][0])
        name = await browser.value("text GameMenuManager.lstInfoLevel[0].txtName", "text")
        checks.check(bool(name), "boots to the song menu (%.1f s), first card %r" % (
            time.monotonic() - t, name))
        checks.check(await browser.value("pref KEY_LEVEL0", "value") == 1 and
                     await browser.value("pref KEY_LEVEL1", "value") == 0,
                     "first-open state: level 0 unlocked, level 1 locked")
        box = await browser.evaluate(
            "(function(){ var c = document.getElementById('canvas');"
            " return [c.width, c.height, c.clientWidth, c.clientHeight]; })()")
        checks.check(box[0] * 16 == box[1] * 9 and box[0] == box[2],
                     "portrait 9:16 canvas with a backing store of its CSS size", box)

        # Installable: the browser's own check, once the service worker runs. The manifest asks
        # for the whole screen upright, with icons the size they say; the worker keeps the
        # build's files in a cache named after the build.
        await browser.evaluate("navigator.serviceWorker.ready.then(function(){ return true; })")
        errors = (await browser.page("Page.getInstallabilityErrors"))["installabilityErrors"]
        checks.check(errors == [], "Chrome's installability check passes", errors)
        manifest = await browser.page("Page.getAppManifest")
        data = json.loads(manifest.get("data") or "{}")
        icons = await browser.evaluate(
            "Promise.all(%s.map(function(i){ return fetch(i.src).then(function(r){"
            " return r.blob(); }).then(createImageBitmap).then(function(b){"
            " return [i.sizes, i.purpose, b.width + 'x' + b.height]; }); }))"
            % json.dumps(data.get("icons", [])))
        checks.check(data.get("display") == "fullscreen" and
                     data.get("orientation") == "portrait" and not manifest.get("errors") and
                     all(size == real for size, _, real in icons) and
                     {"192x192", "512x512"} <= {size for size, _, _ in icons} and
                     "maskable" in [purpose for _, purpose, _ in icons],
                     "the manifest: fullscreen, portrait, icons of 192, 512 and a maskable one",
                     (manifest.get("errors"), icons))
        kept = await wait_for(browser, "caches.keys().then(function(k){ return k.filter("
                              "function(n){ return n.indexOf('velotunnel-page-') === 0; }); })")
        page_cache = (await caches_now(browser)).get(kept[0] if kept else "", [])
        checks.check(len(kept) == 1 and {"/", "/velotunnel.js", "/velotunnel.wasm",
                                         "/velotunnel.data", "/manifest.webmanifest"} <=
                     set(page_cache), "the service worker keeps the page, code and data",
                     (kept, page_cache))

        # The menu, with the promotion on top and without, against the desktop build's.
        desk = [os.path.join(work, "%s_desktop.png" % n) for n in SCREENS]
        made, why = desktop_screenshots(args.build, assets, desk, work, server.url)
        checks.check(made, "the desktop build's own screenshots", why)
        for name, lines, desk_png in zip(SCREENS, SHOTS, desk):
            for line in lines:
                await browser.send(line)
            web_png = await browser.canvas_png(os.path.join(work, "%s_web.png" % name))
            if made:
                same, facts = compare_layout(web_png, desk_png,
                                             os.path.join(work, "%s_diff.png" % name))
                checks.check(same, "the %s's layout matches the desktop build's" % name, facts)
                print("     %s: %s" % (name, ", ".join(
                    "%s %s" % (k, round(v, 3) if isinstance(v, float) else v)
                    for k, v in facts.items())), flush=True)

        # The player's own songs. ADD A SONG opens the device's file picker; the MP3 picked there
        # is analysed off the main thread under the progress card and becomes a card of MY SONGS.
        # A WAV and a text file dropped on the page follow: the WAV is added, the text file
        # refused with the desktop's message. The MP3 then plays.
        with open(os.path.join(args.build, "assets", "catalog.json")) as f:
            mine = len(json.load(f)["Level"])  # the first own song's level id
        card = "GameMenuManager.lstInfoLevel[%d]" % mine
        mp3, wav = own_songs(args.build, work)
        await browser.send("click GameMenuManager.ButtonMenuTop(4)")
        await browser.send("until MySongsMenu.AddPanel active timeout 5")
        await browser.canvas_png(os.path.join(work, "mysongs_add.png"))
        await browser.page("Page.setInterceptFileChooserDialog", enabled=True)
        await browser.send("click MySongsMenu.ButtonAddSong_Click", gesture=True)
        chooser = await file_chooser(browser)
        checks.check(chooser is not None, "ADD A SONG opens the device's file picker")
        t = time.monotonic()
        if chooser:
            await browser.page("DOM.setFileInputFiles", files=[mp3],
                               backendNodeId=chooser["backendNodeId"])
        await browser.page("Page.setInterceptFileChooserDialog", enabled=False)
        await browser.send("until MySongsMenu.ProgressCard active timeout 10")
        await browser.send("frames 6")
        analysing = await browser.value("text MySongsMenu.txtProgress", "text")
        await browser.canvas_png(os.path.join(work, "mysongs_progress.png"))
        await browser.send("until %s active timeout 60" % card)
        added = time.monotonic() - t
        outcome = await browser.value("text MySongsMenu.txtProgress", "text")
        title = await browser.value("text MySongsMenu.txtProgressName", "text")
        artist = await browser.value("text %s.SINGER" % card, "text")
        await browser.send("seconds 1")
        await browser.canvas_png(os.path.join(work, "mysongs_added.png"))
        checks.check(analysing.startswith("Analysing") and outcome == "Added to MY SONGS" and
                     (title, artist) == ("Night Drive", "The Testers"),
                     "the picked MP3 is analysed in the page and added under its tags (%.1f s)"
                     % added, (analysing, outcome, title, artist))
        await drop_files(browser, [wav], "notes.txt")
        await browser.send("until GameMenuManager.lstInfoLevel[%d] active timeout 60" % (mine + 1))
        # Files dropped together are taken in turn: the card shows the last one's outcome, the
        # log every refusal.
        refused = "notes.txt is not an audio file (Ogg, MP3, FLAC or WAV)"
        empty = "empty.mp3 is not an audio file (Ogg, MP3, FLAC or WAV)"
        await browser.send("until MySongsMenu.txtProgress text=%s timeout 30" % empty)
        logged = "\n".join(await browser.value("log", "log"))
        # The page's copies of the files are let go once the game is done with them.
        left = await browser.evaluate("FS.readdir('/tmp/picked').filter(function(n){"
                                      " return n !== '.' && n !== '..'; })")
        checks.check(left == [] and refused in logged and empty in logged,
                     "a dropped WAV is added, a text file and an empty one refused as on the "
                     "desktop (%r), and no copy of them is kept" % refused, (left, logged[-400:]))
        await browser.send("click %s.Button_Play_Click" % card)
        await browser.send("until PauseMenu.ButtonPause active timeout 30")
        at = 0.0
        for _ in range(30):  # the run starts after its count-in
            await browser.send("seconds 0.5")
            at = await browser.value("get MusicManager.aSource time", "value")
            if at > 2.0:
                break
        playing = await browser.value("get MusicManager.aSource playing", "value")
        checks.check(playing and at > 2.0, "the picked song plays in the page", (playing, at))
        # The reload below takes the page back to the menu from the run.

        # A saved value survives a reload (IndexedDB, flushed on every save).
        await browser.send("setpref KEY_MONEY_GOLD 500")
        await browser.saves_settled()
        await browser.reload()
        await browser.wait_ready(timeout=60)
        await to_menu(browser)
        gold = await browser.value("pref KEY_MONEY_GOLD", "value")
        checks.check(gold == 500, "the gold saved before a reload is still there", gold)
        await browser.send("click GameMenuManager.ButtonMenuTop(4)")
        await browser.send("frames 2")
        kept = await browser.value("text %s.txtName" % card, "text")
        checks.check(kept == title, "the player's song is still in MY SONGS after a reload", kept)
        await browser.send("click GameMenuManager.ButtonMenuTop(0)")
        await browser.send("frames 2")

        # The output latency the timing screen allows for is the browser's own figure.
        for line in ("click SettingManager.ShowPopup_Click", "seconds 0.3",
                     "click SettingManager.ButtonTiming", "seconds 0.3"):
            await browser.send(line)
        shown = await browser.value("text TimingCalibration.txtLatency", "text")
        reported = await browser.evaluate(
            "Object.values(AL.contexts).filter(function(c){ return c && c.audioCtx; })"
            ".map(function(c){ return Math.round(1000 * ((c.audioCtx.baseLatency || 0) +"
            " (c.audioCtx.outputLatency || 0))); })[0]")
        checks.check(bool(reported) and shown.startswith("Output latency %d ms" % reported),
                     "the output latency is the browser's (%s ms)" % reported, shown)
        for line in ("click TimingCalibration.Close", "seconds 0.3",
                     "click SettingManager.HidePopup_Click", "seconds 0.3"):
            await browser.send(line)

        # Level 1 bought with gold: downloaded from the content server, then the bot plays it.
        before = server.requests("/datalevel_1")
        await browser.send("click GameMenuManager.lstInfoLevel[1].Button_Gold_Click")
        await browser.send("until Loader.cgSceneLoad active timeout 20")
        await browser.send("frames 5")
        first = await browser.value("text Loader.txtLoading", "text")
        await browser.send("until Loader.txtLoading text=Complete! timeout 60")
        fetched = server.requests("/datalevel_1") - before
        checks.check(fetched == 1 and (first.startswith("Downloading") or
                                       first.startswith("Complete")),
                     "level 1 downloads from the content server (%r, %d request)" % (
                         first, fetched))
        t = time.monotonic()
        end = await browser.send("until SceneFinish.ButtonNoThank_Click active timeout 300",
                                 timeout=280)
        score = await browser.value("text GamePlayManager.txtScore_OG", "text")
        checks.check("<sprite=" in score, "the bot plays level 1 to the end screen "
                     "(%.0f s), score %r" % (time.monotonic() - t, score), end)
        level1 = await browser.value("pref KEY_LEVEL1", "value")
        gold = await browser.value("pref KEY_MONEY_GOLD", "value")
        checks.check(level1 == 1 and gold < 500, "level 1 unlocked, its price paid", (level1, gold))

        # The browser killed outright (a crashed or killed tab): nothing that was saved is lost,
        # and the cached level opens without a second download.
        await browser.saves_settled()
        os.killpg(browser.proc.pid, 9)
        browser.proc.wait()
        await browser.close()
        browser = webdriver.Browser(profile, *SIZE, log_path=os.path.join(work, "chromium.log"),
                                    flags=flags)
        await browser.start()
        await browser.goto(url.replace("&autoplay=1", ""))  # the player steers from here on
        await browser.wait_ready(timeout=90)
        await to_menu(browser)
        after = (await browser.value("pref KEY_LEVEL1", "value"),
                 await browser.value("pref KEY_MONEY_GOLD", "value"))
        checks.check(after == (level1, gold), "progress survives killing the browser", after)
        before = server.requests("/datalevel_1")
        await browser.send("click GameMenuManager.lstInfoLevel[1].Button_Play_Click")
        await browser.send("until Loader.txtLoading text=Complete! timeout 60")
        checks.check(server.requests("/datalevel_1") == before,
                     "level 1 opens from the browser's storage, not downloaded again")

        # Steering by a finger and by the mouse: the same drag moves the car the same way.
        await browser.send("seconds 1")
        await browser.send("click PlayerController.ButtonStart_Click")
        await browser.send("seconds 3")  # the car steers once the run is under way
        await browser.page("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=1)
        moved = {}
        for kind in ("touch", "mouse"):
            x0 = (await browser.value("get PlayerController position", "value"))[0]
            await drag(browser, kind, 270, 800, 40)
            await browser.send("frames 20")
            x1 = (await browser.value("get PlayerController position", "value"))[0]
            moved[kind] = x1 - x0
            await drag(browser, kind, 270, 800, -40)  # and back to where it was
            await browser.send("frames 20")
        await browser.page("Emulation.setTouchEmulationEnabled", enabled=False)
        checks.check(abs(moved["mouse"]) > 0.1 and
                     abs(moved["touch"] - moved["mouse"]) < 0.1 * abs(moved["mouse"]),
                     "a finger steers like the mouse", moved)

        # Out of sight: another tab in front hides the page. Its sound stops at once and the run
        # pauses in a frame of its own; the page draws nothing while hidden, and the driver's
        # first question on coming back (no frame stepped in between) finds the pause panel up
        # and the song stopped. The other tab is the page on a network name over plain http.
        playing = await browser.value("get MusicManager.aSource playing", "value")
        panel = await browser.value("active PauseMenu.PanelPause", "active")
        lan = server.url.replace("127.0.0.1", LAN_NAME)
        tab, tab_session = await browser.open_tab(lan + "?ads=offline")
        hidden = await wait_for(browser, "document.visibilityState === 'hidden'")
        silent = await sound_states(browser)
        says = await wait_for(browser, "(function(){ var o = document.getElementById('overlay');"
                              " return o && o.classList.contains('failed') &&"
                              " document.getElementById('status').textContent; })()",
                              session=tab_session)
        await browser.close_tab(tab)
        shown = await wait_for(browser, "document.visibilityState === 'visible'")
        paused = await browser.value("active PauseMenu.PanelPause", "active")
        still = await browser.value("get MusicManager.aSource playing", "value")
        checks.check(playing and not panel and hidden and silent and
                     all(s == "suspended" for s in silent),
                     "a hidden page's sound stops at once", (playing, panel, hidden, silent))
        checks.check(shown and paused and not still,
                     "back in sight: the run paused while hidden, the song stopped",
                     (shown, paused, still))
        await browser.send("frames 2")
        checks.check(all(s == "running" for s in await sound_states(browser)),
                     "back in sight the sound runs again (for the pause panel's buttons)")
        checks.check(bool(says) and "needs HTTPS" in says,
                     "over plain http from a network address the page says it needs HTTPS", says)

        # A phone's screen: twice as many device pixels, a notch and a home bar. The page hands
        # the game its canvas in device pixels and the insets that reach into it.
        await browser.evaluate(
            "(function(){ window.__vtCalls = [];"
            " var size = Module.vtCanvasResized, safe = Module.vtSetSafeArea;"
            " Module.vtCanvasResized = function(w, h) { __vtCalls.push(['size', w, h]);"
            "   return size(w, h); };"
            " Module.vtSetSafeArea = function(t, r, b, l) { __vtCalls.push(['safe', t, r, b, l]);"
            "   return safe(t, r, b, l); }; })()")
        try:
            await browser.page("Emulation.setSafeAreaInsetsOverride",
                               insets={"top": 40, "right": 0, "bottom": 20, "left": 0})
            insets = True
        except webdriver.DriverError as e:
            print("     (this Chromium cannot emulate safe-area insets: %s)" % e, flush=True)
            insets = False
        await browser.page("Emulation.setDeviceMetricsOverride", width=450, height=800,
                           deviceScaleFactor=2, mobile=True)
        await browser.send("frames 30")
        for _ in range(50):  # the page lays itself out on its next animation frame
            calls = await browser.evaluate("__vtCalls")
            if len(calls) >= 2:
                break
            await asyncio.sleep(0.1)
        checks.check(["size", 900, 1600] in calls, "a 2x phone screen: the canvas is 900x1600 "
                     "device pixels", calls)
        if insets:
            checks.check(["safe", 80, 0, 40, 0] in calls,
                         "the notch and the home bar reach the game as its safe area", calls)
        await browser.send("frames 30")
        phone = await browser.canvas_png(os.path.join(work, "phone_web.png"))
        from PIL import Image
        img = Image.open(phone).convert("L")
        checks.check(img.size == (900, 1600) and max(img.getdata()) > 128,
                     "the game still draws after the change", img.size)

        # A phone held sideways (a touch screen, a short side of 360) is asked to turn; a desktop
        # window of the same shape keeps the portrait game in the middle with dark sides.
        turned = "getComputedStyle(document.getElementById('turn')).display !== 'none'"
        await browser.page("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        await browser.page("Emulation.setDeviceMetricsOverride", width=800, height=360,
                           deviceScaleFactor=2, mobile=True)
        phone_turn = await wait_for(browser, turned, timeout=5)
        await browser.page("Emulation.setTouchEmulationEnabled", enabled=False)
        await browser.page("Emulation.setDeviceMetricsOverride", width=1280, height=720,
                           deviceScaleFactor=1, mobile=False)
        desk_box = await wait_for(browser, "(function(){ var c = document.getElementById('canvas');"
                                  " return c.clientWidth === 405 && [c.offsetLeft, c.clientWidth,"
                                  " c.clientHeight]; })()", timeout=5)
        desk_turn = await browser.evaluate(turned)
        checks.check(phone_turn and not desk_turn and desk_box == [437, 405, 720],
                     "a phone held sideways is asked to turn; a desktop keeps the pillarbox",
                     (phone_turn, desk_turn, desk_box))
        await browser.page("Emulation.setDeviceMetricsOverride", width=SIZE[0], height=SIZE[1],
                           deviceScaleFactor=1, mobile=False)

        # A new build (its worker's version changes): the browser installs it, and once it
        # takes over only its cache and the levels' are left. Level 1 was kept when it came.
        sw = os.path.join(web, "sw.js")
        with open(sw) as f:
            text = f.read()
        with open(sw, "w") as f:
            f.write(re.sub(r"const VERSION = '[^']*';", "const VERSION = 'next-build';", text))
        await browser.evaluate("navigator.serviceWorker.getRegistration().then(function(r){"
                               " return r.update(); }).then(function(){ return true; })")
        await wait_for(browser, "caches.keys().then(function(k){ return k.indexOf("
                       "'velotunnel-page-next-build') >= 0 && k.length === 2; })")
        now = await caches_now(browser)
        checks.check(sorted(now) == ["velotunnel-levels-1", "velotunnel-page-next-build"] and
                     "/datalevel_1" in now["velotunnel-levels-1"] and
                     "/velotunnel.wasm" in now["velotunnel-page-next-build"],
                     "a new build's worker replaces the old cache; downloaded levels stay",
                     {k: len(v) for k, v in now.items()})

        # Offline: the server is gone. The page starts from the worker's cache to the menu, a
        # song it never downloaded fails as a lost connection does, and the bought level plays.
        server.stop()
        await browser.reload()
        await browser.wait_ready(timeout=90)
        await browser.send(SHOTS[0][0])
        await browser.send("seconds 1")
        if await browser.value("active AdsSystem.PanelActive", "active"):
            await browser.send("click AdsSystem.ButtonX")
        name = await browser.value("text GameMenuManager.lstInfoLevel[0].txtName", "text")
        checks.check(bool(name), "offline, the page starts to the song menu", name)
        await browser.send("setpref KEY_MONEY_GOLD 5000")
        await browser.send("click GameMenuManager.lstInfoLevel[2].Button_Gold_Click")
        try:
            await browser.send("until Loader.txtTips text=CONNECTION ERROR! timeout 30")
            error = ""
        except webdriver.DriverError as e:
            error = str(e) or "no connection error"
        checks.check(not error, "offline, a song never downloaded fails with the connection "
                     "error", error)
        await browser.send("click AssetBundler.ButtonBackMenu")
        await browser.send(SHOTS[0][0])
        await browser.send("until %s active timeout 30" % MENU)
        await browser.send("seconds 1")
        if await browser.value("active DataManager.puRate.Popup", "active"):  # a return counts
            await browser.send("click DataManager.puRate.HidePopup_Click")
            await browser.send("seconds 0.5")
        await browser.send("click GameMenuManager.lstInfoLevel[1].Button_Play_Click")
        await browser.send("until Loader.txtLoading text=Complete! timeout 60")
        await browser.send("seconds 1")
        await browser.send("click PlayerController.ButtonStart_Click")
        playing = False
        for _ in range(20):  # the song comes in a moment after the start
            await browser.send("seconds 0.5")
            playing = await browser.value("get MusicManager.aSource playing", "value")
            if playing:
                break
        checks.check(playing, "offline, the bought level plays")
        if browser.exceptions:
            print("     page exceptions: %s" % browser.exceptions[:5], flush=True)
    finally:
        await browser.close()
        server.stop()


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    source = os.path.dirname(os.path.dirname(here))
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--build", default=os.environ.get("VT_BUILD_DIR", os.path.join(source, "build")),
                   help="the native build (tools, content, desktop game)")
    p.add_argument("--web", default=os.environ.get("BUILD_WEB_DIR",
                                                   os.path.join(source, "build-web")),
                   help="the browser build (scripts/web)")
    p.add_argument("--keep", help="keep the screenshots and logs in this folder")
    args = p.parse_args()
    args.tools = os.path.join(args.build, "tools", "velotunnel-tools")
    args.content = os.path.join(args.build, "content")

    if not os.path.exists(os.path.join(args.web, "index.html")):
        skip("no browser build in %s (scripts/web makes it)" % args.web)
    for f in ("velotunnel.js", "velotunnel.wasm"):
        if not os.path.exists(os.path.join(args.web, f)):
            skip("the browser build in %s has no %s (scripts/web makes it)" % (args.web, f))
    if not os.path.exists(args.tools) or not os.path.exists(os.path.join(args.content,
                                                                         "datalevel_1")):
        skip("no velotunnel-tools or built content in %s" % args.build)
    if webdriver.websockets is None:
        skip("python3-websockets is not installed (scripts/setup installs it)")
    try:
        import PIL  # noqa: F401
    except ImportError:
        skip("python3-pil is not installed (scripts/setup installs it)")

    work = args.keep or tempfile.mkdtemp(prefix="vt_browser_")
    os.makedirs(work, exist_ok=True)
    checks = Checks()
    try:
        asyncio.run(asyncio.wait_for(run(args, work, checks), timeout=840))
    except SystemExit:
        raise
    except BaseException as e:
        checks.check(False, "the browser session", "%s: %s" % (type(e).__name__, e))
        traceback.print_exc()
    print("%d passed, %d failed" % (checks.passed, checks.failed), flush=True)
    if checks.failed:
        print("screenshots and logs: %s" % work, flush=True)
    elif not args.keep:
        shutil.rmtree(work, ignore_errors=True)
    sys.exit(1 if checks.failed else 0)


if __name__ == "__main__":
    main()
