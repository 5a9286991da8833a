#!/usr/bin/env python3
"""Figures of the browser build, with the desktop build measured in the same run:

  - frames of a run played by the bot at 540 x 960, driven by the same commands: the page in
    Debian's headless Chromium with WebGL on SwiftShader (paced by the page's display frames),
    against the desktop game in a window under Xvfb on Mesa's llvmpipe (paced by its display
    too), from the game's --frame-log; and what a frame costs: the CPU time per frame of all
    the browser's processes against the desktop drawing the same run off-screen back to back;
  - page ready: from the navigation to the song menu with its Play button active, with a cold
    cache (a fresh browser profile) over a loopback server, and the part of it before the game's
    first frame (download, compile, start);
  - the download: the page, script, worker, wasm and data as served and gzip-compressed;
  - the page as deployed: Debian's nginx with deploy/nginx-web.conf over HTTPS (a certificate
    made for the run, trusted by the browser through its key's hash), its cold menu-ready time,
    and Lighthouse's mobile performance score and total blocking time there and with the
    built-in server (the run of the median score of three: the score moves from run to run),
    when Lighthouse is installed (`npm ci` in bench/web: the npm registry's lighthouse, pinned
    in package.json); how often the page said "Blocking on the main thread";
  - a player's own song: a four-minute MP3 (a demo song of our synthesizer looped, encoded by
    LAME) from the moment it is picked in the page's file picker to its card in MY SONGS (the
    song decoded by the browser, analysed, charted, encoded and stored), then from Play to the
    loaded run; and the desktop game, headless, from the drop of the same file to its card.

Targets: the page's frame time within 1.3x the desktop's, under 15 MB compressed, the menu
interactive in under 4 s cold over loopback, Lighthouse's mobile performance 80 or more through
nginx, the four-minute MP3 playable within 10 s of being picked. Without a display it runs
itself under xvfb-run.

    bench/web/web_bench.py [--build build] [--web build-web] [--frames 600] [--repeat 3]
                           [--lighthouse-runs 3] [--own-song-only]
"""

import argparse
import asyncio
import gzip
import json
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(SOURCE, "tests", "web"))
import webdriver  # noqa: E402

SIZE = (540, 960)
MENU_READY = ["until Loader.imgLoaderMenu inactive timeout 60",
              "until GameMenuManager.lstInfoLevel[0].ButtonPlay active timeout 60"]
START_RUN = ["click GameMenuManager.lstInfoLevel[0].Button_Play_Click", "seconds 8"]


def mb(n):
    return n / 1e6


def download_sizes(server_url, web):
    """Bytes of each file as the server sends them, and gzip -9 of each."""
    rows = []
    names = ["index.html", "velotunnel.js", "velotunnel.worker.js", "velotunnel.wasm",
             "velotunnel.data"]
    for name in names:
        if not os.path.exists(os.path.join(web, name)):
            continue
        with urllib.request.urlopen(server_url + name, timeout=30) as r:
            body = r.read()
            served = int(r.headers.get("Content-Length", len(body)))
        rows.append((name, served, len(gzip.compress(body, 9))))
    return rows


def group_cpu_seconds(pgid):
    """CPU time (user + system) of every process in a process group: the browser's renderer,
    GPU process (SwiftShader draws there) and the rest."""
    tick = os.sysconf("SC_CLK_TCK")
    total = 0
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[2]) == pgid:  # fields from the state on: state ppid pgrp ...
            total += int(fields[11]) + int(fields[12])
    return total / tick


def desktop_run(build, frames, work, window):
    """The desktop game through the same commands: (ms per frame over the last FRAMES frames
    from its frame log, CPU seconds of the whole process)."""
    exe = os.path.join(build, "app", "velotunnel")
    log = os.path.join(work, "frames.txt")
    script = os.path.join(work, "desktop.txt")
    with open(script, "w") as f:
        f.write("\n".join(MENU_READY + START_RUN + ["frames %d" % frames, "quit"]) + "\n")
    data = os.path.join(work, "desktop_data")
    shutil.rmtree(data, ignore_errors=True)
    cmd = [exe, "--autoplay", "--ads", "offline", "--screen", "%dx%d" % SIZE, "--assets",
           os.path.join(build, "assets"), "--data-dir", data, "--frame-log", log,
           "--script", script]
    if not window:
        cmd.insert(1, "--render")
    proc = subprocess.Popen(cmd, env=dict(os.environ, ALSOFT_DRIVERS="null"),
                            stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    if status != 0:
        raise RuntimeError("%s exited with status %d" % (exe, status))
    with open(log) as f:
        ns = [int(line.split()[0]) for line in f if not line.startswith("#")]
    last = ns[-(frames + 1):]
    return (last[-1] - last[0]) / 1e6 / (len(last) - 1), usage.ru_utime + usage.ru_stime


def desktop_boot_seconds(build, work):
    """Game seconds from the start to the menu (Play active, the loading screen gone), from the
    last line of the frame log of a run that stops there."""
    log = os.path.join(work, "boot_frames.txt")
    script = os.path.join(work, "boot.txt")
    with open(script, "w") as f:
        f.write("\n".join(MENU_READY + ["quit"]) + "\n")
    data = os.path.join(work, "boot_data")
    shutil.rmtree(data, ignore_errors=True)
    subprocess.run([os.path.join(build, "app", "velotunnel"), "--headless", "--ads", "offline",
                    "--assets", os.path.join(build, "assets"), "--data-dir", data,
                    "--frame-log", log, "--script", script],
                   env=dict(os.environ, ALSOFT_DRIVERS="null"), check=True, timeout=120,
                   stdout=subprocess.DEVNULL)
    with open(log) as f:
        return float([line for line in f if not line.startswith("#")][-1].split()[1])


def desktop_figures(build, frames, work, window):
    """Wall ms per frame in a window (paced by the display, as the page is), and off-screen
    with the frames back to back: wall ms and CPU ms per frame mid-run, the CPU of a run with
    FRAMES more frames less that of one without them, so the boot and the menu cancel out.
    (A paced window's CPU figure would count the pacing's own wait.)"""
    window_ms = desktop_run(build, frames, work, True)[0] if window else None
    # The boot to the menu, in the game's own time (its loading screen has a pace of its own).
    menu_s = desktop_boot_seconds(build, work)
    _, short_cpu = desktop_run(build, 60, work, False)
    render_ms, cpu = desktop_run(build, frames + 60, work, False)
    return window_ms, render_ms, (cpu - short_cpu) * 1000 / frames, menu_s


async def web_figures(server, frames, work, runs):
    """Page ready times (each with a fresh profile) and the frame time of a run."""
    readies = []
    frame_ms = cpu_ms = raf_hz = None
    sent = 0
    log_start = len(server.log())
    for i in range(runs):
        profile = os.path.join(work, "profile_%d" % i)
        browser = webdriver.Browser(profile, *SIZE, log_path=os.path.join(work, "chromium.log"))
        await browser.start()
        try:
            # The moment of the game's first frame, in the page's own clock (0 = navigation).
            await browser.page("Page.addScriptToEvaluateOnNewDocument", source=(
                "(function w(){ if (window.Module && Module.vtReady) Module.vtReady.then("
                "function(){ window.__vtFirstFrame = performance.now(); });"
                " else setTimeout(w, 2); })();"))
            await browser.goto(server.url + "?automation=1&ads=offline&autoplay=1", timeout=60)
            await browser.wait_ready(timeout=120)
            first = await browser.evaluate("Module.vtReady.then(function(){"
                                           " return window.__vtFirstFrame || performance.now(); })")
            for line in MENU_READY:
                await browser.send(line)
            menu = await browser.evaluate("performance.now()")
            readies.append((first / 1000.0, menu / 1000.0))
            if i == 0:  # what the server really sent for one cold load, repeats included
                sent = sum(int(m) for m in re.findall(r'" 200 (\d+)', server.log()[log_start:]))
            if i == runs - 1:
                for line in START_RUN:
                    await browser.send(line)
                # The frames of the run through the bridge, and how often the page itself
                # drew, in three stretches (software rendering shares the machine's cores).
                frame_ms, cpu_ms, raf_hz = [], [], []
                for _ in range(3):
                    cpu0 = group_cpu_seconds(browser.proc.pid)
                    ms, hz = await browser.evaluate(
                        "(async function(){ var n = 0, on = true;"
                        " (function tick(){ if (on) { ++n; requestAnimationFrame(tick); } })();"
                        " var t = performance.now(); await Module.vtBridge.send('frames %d');"
                        " var dt = performance.now() - t; on = false;"
                        " return [dt / %d, n * 1000 / dt]; })()" % (frames, frames), timeout=900)
                    cpu_ms.append((group_cpu_seconds(browser.proc.pid) - cpu0) * 1000 / frames)
                    frame_ms.append(ms)
                    raf_hz.append(hz)
        finally:
            await browser.close()
    return readies, frame_ms, cpu_ms, raf_hz, sent


def four_minute_mp3(build, work):
    """A demo song looped to 240 s, as an MP3 by LAME (the song's tags on it)."""
    import wave
    tools = os.path.join(build, "tools", "velotunnel-tools")
    one, whole = os.path.join(work, "one.wav"), os.path.join(work, "four.wav")
    subprocess.run([tools, "synth", "--demo", "3", "-o", one, "--quiet"], check=True)
    with wave.open(one, "rb") as w:
        params, frames = w.getparams(), w.readframes(w.getnframes())
    want = 240 * params.framerate * params.nchannels * params.sampwidth
    with wave.open(whole, "wb") as w:
        w.setparams(params)
        w.writeframes((frames * (want // len(frames) + 1))[:want])
    mp3 = os.path.join(work, "Four Minutes.mp3")
    subprocess.run(["lame", "--quiet", "-b", "192", "--tt", "Four Minutes", "--ta", "Bench",
                    whole, mp3], check=True)
    return mp3


def desktop_own_song(build, mp3, work):
    """The desktop game, headless, driven line by line: seconds from the drop of MP3 to its card
    in the list (headless frames keep to real time while a song is analysed), and what the
    progress card said."""
    data = os.path.join(work, "own_song_data")
    shutil.rmtree(data, ignore_errors=True)
    with open(os.path.join(build, "assets", "catalog.json")) as f:
        card = "GameMenuManager.lstInfoLevel[%d]" % len(json.load(f)["Level"])
    proc = subprocess.Popen([os.path.join(build, "app", "velotunnel"), "--headless", "--ads",
                             "offline", "--assets", os.path.join(build, "assets"), "--data-dir",
                             data, "--script", "-"], stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, text=True,
                            env=dict(os.environ, ALSOFT_DRIVERS="null"))

    def ask(*lines):
        for line in lines:
            proc.stdin.write(line + "\n")
        proc.stdin.write("text MySongsMenu.txtProgress\n")
        proc.stdin.flush()
        return json.loads(proc.stdout.readline())

    try:
        ask("until Loader.imgLoaderMenu inactive timeout 60")
        t = time.monotonic()
        answer = ask("drop " + mp3, "until %s active timeout 120" % card)
        added = time.monotonic() - t
    finally:
        proc.stdin.write("quit\n")
        proc.stdin.close()
        proc.wait(timeout=60)
    return added, answer.get("text")


async def web_own_song(server, build, mp3, work):
    """The page, fresh profile: seconds from the file handed to ADD A SONG's picker to its card,
    and from Play to the run's song loaded; the progress card's last words."""
    with open(os.path.join(build, "assets", "catalog.json")) as f:
        card = "GameMenuManager.lstInfoLevel[%d]" % len(json.load(f)["Level"])
    browser = webdriver.Browser(os.path.join(work, "profile_own_song"), *SIZE,
                                log_path=os.path.join(work, "chromium.log"))
    await browser.start()
    try:
        await browser.goto(server.url + "?automation=1&ads=offline&autoplay=1", timeout=60)
        await browser.wait_ready(timeout=120)
        # The cross-promotion opens over the menu at every start; it is closed first.
        for line in MENU_READY + ["until AdsSystem.PanelActive active timeout 60",
                                  "click AdsSystem.ButtonX",
                                  "until AdsSystem.PanelActive inactive timeout 10",
                                  "click GameMenuManager.ButtonMenuTop(4)", "frames 2"]:
            await browser.send(line)
        await browser.page("Page.setInterceptFileChooserDialog", enabled=True)
        await browser.send("click MySongsMenu.ButtonAddSong_Click", gesture=True)
        deadline = time.monotonic() + 10
        while not browser.file_choosers and time.monotonic() < deadline:
            await asyncio.sleep(0.02)
        if not browser.file_choosers:
            raise RuntimeError("ADD A SONG opened no file picker")
        t = time.monotonic()
        await browser.page("DOM.setFileInputFiles", files=[mp3],
                           backendNodeId=browser.file_choosers[0]["backendNodeId"])
        await browser.send("until %s active timeout 120" % card, timeout=150)
        added = time.monotonic() - t
        said = await browser.value("text MySongsMenu.txtProgress", "text")
        await browser.send("seconds 1")  # the new card settles into the list
        t = time.monotonic()
        await browser.send("click %s.Button_Play_Click" % card)
        await browser.send("until PauseMenu.ButtonPause active timeout 60")
        loaded = time.monotonic() - t
        return added, loaded, said
    finally:
        await browser.close()


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Nginx:
    """Debian's nginx with deploy/nginx-web.conf on two loopback ports, plain http and HTTPS, with
    a certificate for 127.0.0.1 made here; `spki` is its key's hash, for the browser's trust."""

    def __init__(self, web, content, work):
        self.dir = os.path.join(work, "nginx")
        os.makedirs(self.dir, exist_ok=True)
        os.chmod(work, 0o755)
        os.chmod(self.dir, 0o755)
        cert, key = os.path.join(self.dir, "cert.pem"), os.path.join(self.dir, "key.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                        "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                        "-keyout", key, "-out", cert], check=True, capture_output=True)
        os.chmod(key, 0o644)
        pub = subprocess.run(["openssl", "x509", "-in", cert, "-pubkey", "-noout"], check=True,
                             capture_output=True).stdout
        der = subprocess.run(["openssl", "pkey", "-pubin", "-outform", "der"], input=pub,
                             check=True, capture_output=True).stdout
        import base64
        import hashlib
        self.spki = base64.b64encode(hashlib.sha256(der).digest()).decode()
        self.port, self.tls_port = free_port(), free_port()
        with open(os.path.join(SOURCE, "deploy", "nginx-web.conf")) as f:
            site = f.read()
        module = "/usr/lib/nginx/modules/ngx_http_brotli_static_module.so"
        self.brotli = os.path.exists(module)
        marked = {
            "# VELOTUNNEL-TLS-LISTEN": "listen 127.0.0.1:%d ssl http2;" % self.tls_port,
            "# VELOTUNNEL-LISTEN": "listen 127.0.0.1:%d;" % self.port,
            "# VELOTUNNEL-CERT": "ssl_certificate %s;" % cert,
            "# VELOTUNNEL-KEY": "ssl_certificate_key %s;" % key,
            "# VELOTUNNEL-WEB": "root %s;" % os.path.abspath(web),
            "# VELOTUNNEL-ROOT": "root %s;" % os.path.abspath(content),
        }
        lines = []
        for line in site.split("\n"):
            if "# VELOTUNNEL-BROTLI" in line and not self.brotli:
                continue
            for marker, value in marked.items():
                if marker in line:
                    line = "    " + value
                    break
            lines.append(line)
        run = os.path.join(self.dir, "run")
        os.makedirs(run, exist_ok=True)
        with open(os.path.join(self.dir, "site.conf"), "w") as f:
            f.write("\n".join(lines))
        conf = os.path.join(self.dir, "nginx.conf")
        with open(conf, "w") as f:
            f.write(("load_module %s;\n" % module if self.brotli else "") +
                    "daemon off;\nworker_processes 2;\npid %s/nginx.pid;\n"
                    "error_log %s/error.log;\nevents { worker_connections 256; }\n"
                    "http { include /etc/nginx/mime.types; default_type application/octet-stream;"
                    " access_log %s/access.log; client_body_temp_path %s/body;"
                    " proxy_temp_path %s/proxy; fastcgi_temp_path %s/fastcgi;"
                    " uwsgi_temp_path %s/uwsgi; scgi_temp_path %s/scgi; include %s; }\n"
                    % ((run,) * 8 + (os.path.join(self.dir, "site.conf"),)))
        self.proc = subprocess.Popen(["nginx", "-e", os.path.join(run, "error.log"), "-p", run,
                                      "-c", conf], stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL,
                                     preexec_fn=webdriver._leave_with_parent)
        self.url = "https://127.0.0.1:%d/" % self.tls_port
        for _ in range(100):
            try:
                socket.create_connection(("127.0.0.1", self.tls_port), timeout=1).close()
                return
            except OSError:
                time.sleep(0.05)
        raise RuntimeError("nginx did not start: see %s/error.log" % run)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(10)


def lighthouse(url, work, name, flags=()):
    """Lighthouse's mobile performance (0-100), total blocking time (ms) and largest paint (s);
    None without Lighthouse, and Lighthouse's own reason (a string) when a run gave no figures
    (it now and then loses a trace on a busy machine)."""
    exe = os.path.join(HERE, "node_modules", ".bin", "lighthouse")
    chromium = webdriver.find_chromium()
    if not os.path.exists(exe) or not chromium:
        return None
    out = os.path.join(work, "lighthouse_%s.json" % name)
    chrome = ["--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader"]
    if os.geteuid() == 0:
        chrome.append("--no-sandbox")
    subprocess.run([exe, url, "--only-categories=performance", "--output=json",
                    "--output-path=" + out, "--quiet",
                    "--chrome-flags=" + " ".join(chrome + list(flags))],
                   env=dict(os.environ, CHROME_PATH=chromium), timeout=300,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    r = {}
    try:
        with open(out) as f:
            r = json.load(f)
        audits = r["audits"]
        return (100 * (r["categories"]["performance"]["score"] or 0),
                audits["total-blocking-time"]["numericValue"],
                audits["largest-contentful-paint"]["numericValue"] / 1000)
    except (OSError, ValueError, KeyError, TypeError):
        r = r if isinstance(r, dict) else {}
        why = (r.get("runtimeError") or {}).get("message") or next(
            (a.get("errorMessage") for a in (r.get("audits") or {}).values()
             if isinstance(a, dict) and a.get("errorMessage")), None)
        return str(why or "no report")


def lighthouse_runs(url, work, name, runs, flags=()):
    """Lighthouse RUNS times on a fresh profile each: the run of the median score, every score,
    and the reasons of the runs that gave none; None without Lighthouse."""
    got, failed = [], []
    for i in range(runs):
        one = lighthouse(url, work, "%s_%d" % (name, i), flags)
        if one is None:
            return None
        (failed if isinstance(one, str) else got).append(one)
    got.sort()
    return (got[len(got) // 2] if got else None), [g[0] for g in got], failed


async def deployed_ready(url, work, flags):
    """From the navigation to the menu with Play active, cold (a fresh profile), and how often
    the page printed "Blocking on the main thread"."""
    browser = webdriver.Browser(os.path.join(work, "profile_deployed"), *SIZE,
                                log_path=os.path.join(work, "chromium.log"), flags=flags)
    await browser.start()
    try:
        await browser.goto(url + "?automation=1&ads=offline", timeout=60)
        await browser.wait_ready(timeout=120)
        for line in MENU_READY:
            await browser.send(line)
        menu = await browser.evaluate("performance.now()") / 1000.0
        blocking = sum("Blocking on the main thread" in text for _, text in browser.console)
        return menu, blocking
    finally:
        await browser.close()


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--build", default=os.path.join(SOURCE, "build"))
    p.add_argument("--web", default=os.environ.get("BUILD_WEB_DIR",
                                                   os.path.join(SOURCE, "build-web")))
    p.add_argument("--frames", type=int, default=600)
    p.add_argument("--repeat", type=int, default=3, help="cold page loads")
    p.add_argument("--lighthouse-runs", type=int, default=3,
                   help="Lighthouse runs per server (its score moves from run to run)")
    p.add_argument("--own-song-only", action="store_true",
                   help="only the player's own song, picked in the page and dropped on the desktop")
    args = p.parse_args()
    if not os.path.exists(os.path.join(args.web, "velotunnel.wasm")):
        sys.exit("no browser build in %s (scripts/web makes it)" % args.web)
    # The desktop build in a window (under Xvfb when there is no display), paced to the display
    # like the page; only off-screen when no X server can be had.
    window = bool(os.environ.get("DISPLAY"))
    if not window and shutil.which("xvfb-run") and not os.environ.get("VT_BENCH_IN_XVFB"):
        os.environ["VT_BENCH_IN_XVFB"] = "1"
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24",
                               sys.executable] + sys.argv)
    tools = os.path.join(args.build, "tools", "velotunnel-tools")
    work = tempfile.mkdtemp(prefix="vt_web_bench_")
    server = webdriver.Server(tools, os.path.join(args.build, "content"), args.web,
                              os.path.join(work, "serve.log"))
    try:
        print("browser build %s, served at %s" % (args.web, server.url))
        mp3 = four_minute_mp3(args.build, work)
        desk_added, desk_said = desktop_own_song(args.build, mp3, work)
        web_added, web_loaded, web_said = asyncio.run(web_own_song(server, args.build, mp3, work))
        print("\na player's own song: a four-minute MP3 (%.1f MB, 192 kbit/s)" % mb(
            os.path.getsize(mp3)))
        print("  desktop, headless: dropped to its card %6.2f s   (%r)" % (desk_added, desk_said))
        print("  page, Chromium:    picked to its card  %6.2f s   (%r); Play to the run %.2f s "
              "(the loading screen's fades included)" % (web_added, web_said, web_loaded))
        print("  page: playable %.2f s after the pick (target: within 10 s: %s), %.2fx the "
              "desktop's" % (web_added, "met" if web_added <= 10 else "NOT met",
                             web_added / desk_added if desk_added > 0 else float("nan")))
        if args.own_song_only:
            return
        rows = download_sizes(server.url, args.web)
        print("\ndownload                     served       gzip -9")
        for name, served, gz in rows:
            print("  %-24s %8.2f MB   %8.2f MB" % (name, mb(served), mb(gz)))
        total_served = sum(r[1] for r in rows)
        total_gz = sum(r[2] for r in rows)
        print("  %-24s %8.2f MB   %8.2f MB   (target: under 15 MB compressed: %s)" % (
            "total", mb(total_served), mb(total_gz), "met" if total_gz < 15e6 else "NOT met"))

        win_ms, desk_ms, desk_cpu, boot_s = desktop_figures(args.build, args.frames, work,
                                                            window)
        readies, web_all, cpu_all, hz_all, sent = asyncio.run(
            web_figures(server, args.frames, work, max(1, args.repeat)))
        median = lambda v: sorted(v)[len(v) // 2]  # noqa: E731
        web_ms, web_cpu, raf_hz = median(web_all), median(cpu_all), median(hz_all)
        print("\nframes of a run (the bot, 540x960, %d frames mid-run)" % args.frames)
        print("                                           wall ms/frame     fps   CPU ms/frame")
        if win_ms:
            print("  desktop in a window (paced), llvmpipe      %8.2f  %6.1f" % (
                win_ms, 1000 / win_ms))
        print("  desktop off-screen (back to back), llvmpipe %7.2f  %6.1f   %8.2f" % (
            desk_ms, 1000 / desk_ms, desk_cpu))
        print("  page (paced), Chromium + SwiftShader       %8.2f  %6.1f   %8.2f   "
              "(all the browser's processes)" % (web_ms, 1000 / web_ms, web_cpu))
        ref = win_ms or desk_ms
        print("  page / desktop: %.2fx the %s frame time (target 1.3x: %s); %.2fx the CPU "
              "per frame of the back-to-back desktop" % (
                  web_ms / ref, "paced" if win_ms else "off-screen",
                  "met" if web_ms <= 1.3 * ref else "NOT met",
                  web_cpu / desk_cpu if desk_cpu > 0 else float("nan")))
        print("  the page (median of three stretches: %s ms/frame) drew %.0f times a second "
              "meanwhile (requestAnimationFrame); load average %.1f on %d cores" % (
                  ", ".join("%.1f" % v for v in web_all), raf_hz, os.getloadavg()[0],
                  os.cpu_count()))

        print("\nthe server sent %.2f MB for the first cold load (every answer, the promotion's "
              "too)" % mb(sent))
        print("\npage ready from a cold cache (fresh profile, loopback), %d loads" % len(readies))
        for first, menu in readies:
            print("  first frame %5.2f s   menu interactive %5.2f s" % (first, menu))
        best = sorted(m for _, m in readies)[len(readies) // 2]
        print("  median menu interactive %.2f s (target: under 4 s: %s)" % (
            best, "met" if best < 4 else "NOT met"))
        print("  the desktop build's own boot to the same menu takes %.2f s of game time (its "
              "loading screen)" % boot_s)

        nginx = Nginx(args.web, os.path.join(args.build, "content"), work)
        try:
            trust = ["--ignore-certificate-errors-spki-list=" + nginx.spki]
            menu, blocking = asyncio.run(deployed_ready(nginx.url, work, trust))
            print("\nthe page deployed: Debian's nginx, deploy/nginx-web.conf, HTTPS%s" % (
                ", gzip and brotli copies" if nginx.brotli else ", gzip copies"))
            print("  menu interactive %.2f s cold (target: under 4 s: %s); the page said "
                  "\"Blocking on the main thread\" %d time(s)" % (
                      menu, "met" if menu < 4 else "NOT met", blocking))
            runs = max(1, args.lighthouse_runs)
            scores = [("built-in server",
                       lighthouse_runs(server.url + "?ads=offline", work, "serve", runs)),
                      ("nginx, HTTPS",
                       lighthouse_runs(nginx.url + "?ads=offline", work, "nginx", runs, trust))]
            if scores[0][1] is None:
                print("  Lighthouse: not installed (npm ci in bench/web)")
            elif runs > 1:
                print("  Lighthouse: the run of the median score of %d, each on a fresh profile"
                      % runs)
            for name, result in scores:
                if not result:
                    continue
                got, all_scores, failed = result
                if got:
                    print("  Lighthouse mobile performance, %-16s %3.0f   total blocking time "
                          "%5.0f ms   largest paint %5.1f s%s%s" % (
                              name + ":", got[0], got[1], got[2],
                              "   (target 80: %s)" % ("met" if got[0] >= 80 else "NOT met")
                              if name.startswith("nginx") else "",
                              "   (scores %s)" % ", ".join("%.0f" % v for v in all_scores)
                              if len(all_scores) > 1 else ""))
                for why in failed:
                    print("  Lighthouse, %s: a run gave no figures (%s)" % (name, why))
        finally:
            nginx.stop()
    finally:
        server.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
