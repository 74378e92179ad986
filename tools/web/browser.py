"""Headless Chromium driven through the DevTools protocol over a pipe (--remote-debugging-pipe:
JSON messages ended by a NUL byte on file descriptors 3 and 4), with no client library: open a
page at a window size, click, throttle the network, take a screenshot. A Site serves the page's
folder to it and collects the report the page posts back (?test=1).

    with Browser(profile_folder, width, height) as browser:
        page = browser.open(url)
        browser.click(page, "#start")
"""

import base64
import json
import os
import shutil
import signal
import subprocess
import threading
import time

import serve


def chromium():
    path = os.environ.get("CHROMIUM") or shutil.which("chromium") or shutil.which("chromium-browser")
    if not path:
        raise SystemExit("no chromium on PATH (set CHROMIUM)")
    return path


class Browser:
    def __init__(self, profile, width=1366, height=768):
        self.width, self.height = width, height
        to_browser_read, self._to_browser = os.pipe()
        self._from_browser, from_browser_write = os.pipe()

        def descriptors():
            os.dup2(to_browser_read, 3)
            os.dup2(from_browser_write, 4)

        arguments = [chromium(), "--headless", "--disable-gpu", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--disable-quic", "--remote-debugging-pipe",
                     f"--window-size={width},{height}", f"--user-data-dir={profile}",
                     "about:blank"]
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            arguments.insert(1, "--no-sandbox")  # Chromium refuses to start as root otherwise
        # In a process group of its own, so that its helper processes end with it.
        self.process = subprocess.Popen(arguments, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, preexec_fn=descriptors,
                                        pass_fds=(3, 4), start_new_session=True)
        os.close(to_browser_read)
        os.close(from_browser_write)
        self._next_id = 0
        self._answers = {}
        self._events = []
        self._lock = threading.Condition()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        pending = b""
        while True:
            chunk = os.read(self._from_browser, 65536)
            if not chunk:
                break
            pending += chunk
            *messages, pending = pending.split(b"\0")
            with self._lock:
                for message in messages:
                    data = json.loads(message)
                    if "id" in data:
                        self._answers[data["id"]] = data
                    else:
                        self._events.append(data)
                self._lock.notify_all()

    def call(self, method, params=None, session=None, timeout=30):
        """Sends one command and returns its result; raises on an error answer."""
        with self._lock:
            self._next_id += 1
            ident = self._next_id
        message = {"id": ident, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self._to_browser, json.dumps(message).encode() + b"\0")
        with self._lock:
            if not self._lock.wait_for(lambda: ident in self._answers, timeout):
                raise TimeoutError(f"{method}: no answer from the browser")
            answer = self._answers.pop(ident)
        if "error" in answer:
            raise RuntimeError(f"{method}: {answer['error']}")
        return answer.get("result", {})

    def open(self, url, network=None, service_workers=True):
        """A new page (its session id) at `url`; `network`, as (bits per second, latency in
        seconds), throttles its link; without `service_workers` none answers its requests."""
        target = self.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = self.call("Target.attachToTarget", {"targetId": target, "flatten": True})[
            "sessionId"]
        self.call("Emulation.setDeviceMetricsOverride",
                  {"width": self.width, "height": self.height, "deviceScaleFactor": 1,
                   "mobile": False}, session)
        if network or not service_workers:
            self.call("Network.enable", {}, session)
        if not service_workers:
            self.call("Network.setBypassServiceWorker", {"bypass": True}, session)
        if network:
            bits, latency = network
            self.call("Network.emulateNetworkConditions",
                      {"offline": False, "latency": latency * 1000,
                       "downloadThroughput": bits / 8, "uploadThroughput": bits / 8}, session)
        self.call("Page.navigate", {"url": url}, session)
        return session

    def evaluate(self, session, expression):
        result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": True}, session)
        return result.get("result", {}).get("value")

    def wait_for(self, session, expression, timeout=30):
        """Waits until `expression` is true in the page; returns whether it became so."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                if self.evaluate(session, expression):
                    return True
            except RuntimeError:
                pass  # between two documents (the page reloads itself once)
            time.sleep(0.05)
        return False

    def click(self, session, selector, timeout=30):
        """A person's click (a gesture, for sound) at the middle of the visible `selector`."""
        visible = (f"(() => {{ const e = document.querySelector({json.dumps(selector)}); "
                   f"return e && !e.closest('[hidden]') && "
                   f"(r => [r.left + r.width / 2, r.top + r.height / 2])(e.getBoundingClientRect()); }})()")
        if not self.wait_for(session, visible, timeout):
            raise TimeoutError(f"{selector} never shown")
        x, y = self.evaluate(session, visible)
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y,
                                                   "button": "left", "clickCount": 1}, session)

    def screenshot(self, session, path):
        data = self.call("Page.captureScreenshot", {"format": "png"}, session)["data"]
        with open(path, "wb") as file:
            file.write(base64.b64decode(data))

    def close(self):
        try:
            os.killpg(self.process.pid, signal.SIGTERM)
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()
        except ProcessLookupError:
            pass
        os.close(self._to_browser)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class Site:
    """The page's folder served twice: with and without the isolation headers."""

    def __init__(self, folder, timeout=120):
        self.timeout = timeout
        self.results = []
        self.done = threading.Event()
        self.servers = {}
        for headers in (True, False):
            handler = type("Handler", (serve.PageHandler,),
                           {"isolation_headers": headers, "quiet": True,
                            "on_result": staticmethod(self._on_result)})
            server = serve.make_server(folder, 0, handler)
            threading.Thread(target=server.serve_forever, daemon=True).start()
            self.servers[headers] = server

    def _on_result(self, body):
        self.results.append(json.loads(body))
        self.done.set()

    def visit(self, query, profile, headers=False, window=(1366, 768), click=True, stop_at=None,
              service_workers=True, network=None, screenshot=None):
        """Opens the page at `query` (clicking its start overlay, and its stop button `stop_at`
        seconds after the first picture), its link throttled as `network` says (see open); with
        `screenshot`, as (path, seconds), a screenshot that many seconds after the click; returns
        its report, or None after the time-out."""
        self.results.clear()
        self.done.clear()
        port = self.servers[headers].server_address[1]
        with Browser(profile, *window) as chromium:
            test = "" if query.startswith("test=") else "test=1&"
            page = chromium.open(f"http://127.0.0.1:{port}/?{test}{query}", network,
                                 service_workers)
            if click:
                chromium.click(page, "#start")
            if screenshot:
                path, seconds = screenshot
                time.sleep(seconds)
                chromium.screenshot(page, path)
            if stop_at is not None:
                chromium.wait_for(page, "!document.getElementById('canvas').hidden",
                                  self.timeout)
                time.sleep(stop_at)
                chromium.click(page, "#stop")
            self.done.wait(self.timeout)
        return self.results[0] if self.results else None

    def fullscreen_layout(self, profile, window):
        """The layout once the fullscreen button was clicked on the menu."""
        port = self.servers[True].server_address[1]
        with Browser(profile, *window) as chromium:
            page = chromium.open(f"http://127.0.0.1:{port}/")
            # Once the page's script has given the button its work.
            chromium.wait_for(page, "self.demoPage !== undefined", self.timeout)
            chromium.click(page, "#fullscreen")
            if not chromium.wait_for(page, "document.fullscreenElement !== null"):
                return None
            return {"layout": chromium.evaluate(page, "demoPage.layout()")}

    def close(self):
        for server in self.servers.values():
            server.shutdown()
