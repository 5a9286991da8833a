"""The browser build under a real browser, for the browser test and the web benchmark.

Starts `velotunnel-tools serve CONTENT --web WEBDIR` on a free loopback port and Debian's headless
Chromium (SwiftShader for WebGL), and speaks Chrome's DevTools protocol over its websocket
(Target, Page and Runtime domains) to load the page and drive the game through the page's
automation bridge, `Module.vtBridge.send(line)`: the same commands as `velotunnel --script`.

Uses Debian's python3-websockets; nothing here downloads anything.
"""

import asyncio
import base64
import json
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time

try:
    import websockets
except ImportError:  # the caller says how to get it
    websockets = None


class Unavailable(Exception):
    """Something the browser run needs is not here (a skip, not a failure)."""


class DriverError(Exception):
    """The game or the page answered with an error."""


def _leave_with_parent():
    """In the child before exec: its own process group, and killed when the test or benchmark
    that started it dies (a CTest timeout, Ctrl-C), so no browser or server outlives it."""
    os.setsid()
    try:
        import ctypes
        ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG
    except (OSError, AttributeError):
        pass


def find_chromium():
    for name in (os.environ.get("VT_CHROMIUM", ""), "chromium", "chromium-browser",
                 "google-chrome"):
        if name:
            path = shutil.which(name)
            if path:
                return path
    return None


class Server:
    """velotunnel-tools serve on 127.0.0.1, port chosen by the system."""

    def __init__(self, tools, content, web, log_path):
        self.log_path = log_path
        self._log = open(log_path, "w")
        self.proc = subprocess.Popen(
            [tools, "serve", "--dir", content, "--web", web, "--port", "0"],
            stdout=subprocess.PIPE, stderr=self._log, text=True, preexec_fn=_leave_with_parent)
        line = ""
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline:
            line = self.proc.stdout.readline()
            if line or self.proc.poll() is not None:
                break
        m = re.search(r"http://127\.0\.0\.1:\d+/", line)
        if not m:
            self.stop()
            raise RuntimeError("the server did not start: %r (log %s)" % (line, log_path))
        self.url = m.group(0)

    def log(self):
        with open(self.log_path) as f:
            return f.read()

    def requests(self, path):
        """How many GETs of PATH the server answered with 200."""
        return len(re.findall(r'"GET %s(\?[^ ]*)? HTTP/1\.1" 200' % re.escape(path), self.log()))

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self._log.close()


class Browser:
    """One headless Chromium process on a given profile folder, and one page in it."""

    FLAGS = [
        "--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
        "--no-first-run", "--no-default-browser-check", "--disable-background-networking",
        "--disable-component-update", "--disable-sync", "--disable-quic",
        "--autoplay-policy=no-user-gesture-required", "--disable-features=Translate",
        "--password-store=basic", "--use-mock-keychain",
        # A hidden page must keep its frames coming: headless has no window to be hidden, but
        # keep the timers of a page in the background from being slowed all the same.
        "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
        "--disable-backgrounding-occluded-windows",
    ]

    def __init__(self, profile, width=540, height=960, log_path=None, flags=()):
        self.profile = profile
        self.extra_flags = list(flags)
        self.width, self.height = width, height
        self.log_path = log_path
        self.proc = None
        self.ws = None
        self.session = None
        self.target = None
        self._next_id = 0
        self._pending = {}
        self._reader = None
        self.console = []  # (type, text) of the page's console, in order
        self.exceptions = []
        self._load_events = 0
        self.file_choosers = []  # Page.fileChooserOpened while interception is on

    async def start(self, timeout=30):
        if websockets is None:
            raise Unavailable("python3-websockets is not installed (scripts/setup installs it)")
        exe = find_chromium()
        if not exe:
            raise Unavailable("no chromium on PATH (scripts/setup installs Debian's chromium; "
                              "VT_CHROMIUM names another)")
        os.makedirs(self.profile, exist_ok=True)
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        if os.path.exists(port_file):
            os.remove(port_file)
        args = [exe] + self.FLAGS + self.extra_flags + [
            "--remote-debugging-port=0", "--user-data-dir=" + self.profile,
            "--window-size=%d,%d" % (self.width, self.height), "about:blank"]
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            args.insert(1, "--no-sandbox")  # Chromium refuses to start its sandbox as root
        log = open(self.log_path, "a") if self.log_path else subprocess.DEVNULL
        self.proc = subprocess.Popen(args, stdout=log, stderr=log, stdin=subprocess.DEVNULL,
                                     preexec_fn=_leave_with_parent)
        deadline = time.monotonic() + timeout
        lines = []
        while time.monotonic() < deadline:
            if self.proc.poll() is not None:
                raise Unavailable("chromium exited at start with status %d%s" % (
                    self.proc.returncode, self._log_tail()))
            try:
                with open(port_file) as f:
                    lines = f.read().split("\n")
                if len(lines) >= 2 and lines[1].startswith("/devtools/"):
                    break
            except FileNotFoundError:
                pass
            await asyncio.sleep(0.05)
        else:
            await self.close()
            raise Unavailable("chromium did not open its DevTools port in %d s%s" % (
                timeout, self._log_tail()))
        url = "ws://127.0.0.1:%s%s" % (lines[0].strip(), lines[1].strip())
        self.ws = await websockets.connect(url, max_size=256 * 1024 * 1024, ping_interval=None)
        self._reader = asyncio.ensure_future(self._read())
        targets = await self.call("Target.getTargets")
        pages = [t for t in targets["targetInfos"] if t["type"] == "page"]
        if pages:
            target = pages[0]["targetId"]
        else:
            target = (await self.call("Target.createTarget", url="about:blank"))["targetId"]
        self.target = target
        self.session = (await self.call("Target.attachToTarget", targetId=target,
                                        flatten=True))["sessionId"]
        await self.page("Page.enable")
        await self.page("Runtime.enable")
        await self.page("Emulation.setDeviceMetricsOverride", width=self.width,
                        height=self.height, deviceScaleFactor=1, mobile=False)

    def _log_tail(self):
        if not self.log_path or not os.path.exists(self.log_path):
            return ""
        with open(self.log_path, errors="replace") as f:
            tail = f.read()[-1500:]
        return "; its log ends:\n" + tail if tail else ""

    async def _read(self):
        try:
            async for raw in self.ws:
                msg = json.loads(raw)
                if "id" in msg:
                    fut = self._pending.pop(msg["id"], None)
                    if fut and not fut.done():
                        fut.set_result(msg)
                    continue
                method = msg.get("method", "")
                params = msg.get("params", {})
                if method == "Runtime.consoleAPICalled":
                    text = " ".join(str(a.get("value", a.get("description", "")))
                                    for a in params.get("args", []))
                    self.console.append((params.get("type", "log"), text))
                elif method == "Runtime.exceptionThrown":
                    d = params.get("exceptionDetails", {})
                    self.exceptions.append(d.get("exception", {}).get("description", d.get("text")))
                elif method == "Page.loadEventFired":
                    self._load_events += 1
                elif method == "Page.fileChooserOpened":
                    self.file_choosers.append(params)
        except Exception:
            pass
        for fut in self._pending.values():
            if not fut.done():
                fut.set_exception(DriverError("the browser closed the DevTools connection"))

    async def call(self, method, session=None, timeout=60, **params):
        self._next_id += 1
        mid = self._next_id
        msg = {"id": mid, "method": method, "params": params}
        if session:
            msg["sessionId"] = session
        fut = asyncio.get_event_loop().create_future()
        self._pending[mid] = fut
        await self.ws.send(json.dumps(msg))
        reply = await asyncio.wait_for(fut, timeout)
        if "error" in reply:
            raise DriverError("%s: %s" % (method, reply["error"].get("message")))
        return reply.get("result", {})

    async def page(self, method, timeout=60, **params):
        return await self.call(method, session=self.session, timeout=timeout, **params)

    async def evaluate(self, expression, timeout=60, session=None, gesture=False):
        """The value of a JS expression (promises awaited), or DriverError with its exception;
        in the page, or in another tab's SESSION (open_tab). GESTURE: run as if the person had
        just touched the page (what a file picker needs)."""
        r = await self.call("Runtime.evaluate", session=session or self.session,
                            timeout=timeout + 5, expression=expression, awaitPromise=True,
                            returnByValue=True, userGesture=gesture)
        if "exceptionDetails" in r:
            d = r["exceptionDetails"]
            raise DriverError(d.get("exception", {}).get("description", d.get("text", "?")))
        return r.get("result", {}).get("value")

    async def open_tab(self, url):
        """A second tab in front of the page (which the browser then hides): (target, session)."""
        target = (await self.call("Target.createTarget", url=url))["targetId"]
        session = (await self.call("Target.attachToTarget", targetId=target,
                                   flatten=True))["sessionId"]
        return target, session

    async def close_tab(self, target):
        """Closes a tab from open_tab; the page is in front and in sight again."""
        await self.call("Target.closeTarget", targetId=target)
        await self.call("Target.activateTarget", targetId=self.target)

    async def goto(self, url, timeout=30):
        before = self._load_events
        await self.page("Page.navigate", url=url)
        await self._wait_load(before, timeout)

    async def reload(self, timeout=30):
        before = self._load_events
        await self.page("Page.reload", ignoreCache=False)
        await self._wait_load(before, timeout)

    async def _wait_load(self, before, timeout):
        deadline = time.monotonic() + timeout
        while self._load_events == before:
            if time.monotonic() > deadline:
                raise DriverError("the page did not load in %d s" % timeout)
            await asyncio.sleep(0.05)

    async def wait_ready(self, timeout=60):
        """Waits for the game's first frame (Module.vtReady); the page's own error otherwise."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            state = await self.evaluate(
                "(function(){ var o = document.getElementById('overlay');"
                " if (o && o.classList.contains('failed'))"
                "   return 'failed: ' + document.getElementById('status').textContent;"
                " return (typeof Module === 'object' && Module.vtReady) ? 'bridge' : 'loading'; })()")
            if state.startswith("failed"):
                raise DriverError("the page says: " + state[8:])
            if state == "bridge":
                left = max(1, deadline - time.monotonic())
                await self.evaluate("Promise.race([Module.vtReady, new Promise(function(_, no)"
                                    " { setTimeout(function(){ no(new Error('no first frame in"
                                    " time')); }, %d); })]).then(function(){ return true; })"
                                    % int(left * 1000), timeout=left + 5)
                return
            if self.exceptions:
                raise DriverError("the page threw: " + str(self.exceptions[-1]))
            await asyncio.sleep(0.1)
        raise DriverError("the game did not start in %d s" % timeout)

    async def send(self, line, timeout=240, gesture=False):
        """Runs one driver command; its JSON answers, parsed. An {"error": ...} raises."""
        lines = await self.evaluate("Module.vtBridge.send(%s)" % json.dumps(line), timeout=timeout,
                                    gesture=gesture)
        out = []
        for text in lines or []:
            try:
                obj = json.loads(text)
            except ValueError:
                obj = {"line": text}
            if isinstance(obj, dict) and "error" in obj:
                raise DriverError("%s -> %s" % (line, obj["error"]))
            out.append(obj)
        return out

    async def value(self, line, key, timeout=240):
        answers = await self.send(line, timeout)
        for a in answers:
            if isinstance(a, dict) and key in a:
                return a[key]
        raise DriverError("%s: no %r in %r" % (line, key, answers))

    async def saves_settled(self, timeout=5):
        """Waits while the page is still copying saved data into IndexedDB: a save is only
        kept by the browser once that copy is done."""
        await self.evaluate(
            "(async function(){ for (var i = 0; i < %d; ++i) {"
            " if (!Module.vtPersistIdle || Module.vtPersistIdle()) return;"
            " await new Promise(function(r){ setTimeout(r, 50); }); } })()" % (timeout * 20),
            timeout=timeout + 5)

    async def canvas_png(self, path):
        """A screenshot of the canvas alone (its on-screen box), as PNG."""
        box = await self.evaluate(
            "(function(){ var r = document.getElementById('canvas').getBoundingClientRect();"
            " return [r.left, r.top, r.width, r.height]; })()")
        shot = await self.page("Page.captureScreenshot", format="png", fromSurface=True,
                               clip={"x": box[0], "y": box[1], "width": box[2],
                                     "height": box[3], "scale": 1})
        with open(path, "wb") as f:
            f.write(base64.b64decode(shot["data"]))
        return path

    async def close(self):
        if self._reader:
            self._reader.cancel()
        if self.ws:
            try:
                await self.call("Browser.close", timeout=5)
            except Exception:
                pass
            try:
                await self.ws.close()
            except Exception:
                pass
        if self.proc and self.proc.poll() is None:
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(self.proc.pid, signal.SIGKILL)
                self.proc.wait()
        self.ws = None
        self._reader = None


def temp_folder(prefix):
    return tempfile.mkdtemp(prefix=prefix)
