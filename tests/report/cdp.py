#!/usr/bin/env python3
"""One headless Chromium for many screenshots, through its DevTools protocol.

Starting Chromium costs seconds; drawing a page into a screenshot, a fraction
of one. The browser test starts one browser, takes every screenshot from it
and stops it:
  cdp.py start DIR              starts Chromium with its profile in DIR, no
                                network, updates, scroll bars or sandbox (we
                                may be root); returns once it listens
  cdp.py shot DIR PAGE PNG W,H  draws the file PAGE (an absolute path) in a
                                new tab of W x H pixels into PNG (with
                                CDP_MEDIA=print, in the print styles)
  cdp.py eval DIR PAGE EXPR OUT loads the file PAGE, evaluates the script
                                expression EXPR in it and writes its value,
                                a string, to OUT (with CDP_MEDIA=print, in
                                the print styles; CDP_SIZE=W,H the tab's
                                size, else 1280,1000)
  cdp.py print DIR PAGE PDF [PNG W,H]
                                prints PAGE to PDF as the browser's print
                                does (its page size from the page's @page
                                rule); with PNG, also draws it with the
                                print styles, W x H pixels, into PNG
  cdp.py stop DIR               ends the browser and waits for it
Each call is bounded in time (BROWSER_WAIT and SHOT_WAIT seconds) and fails
with one line on standard error. The protocol's WebSocket is spoken here
with the standard library alone: text frames out, masked; frames in,
unmasked, of any length, fragmented or not.
"""
import base64
import json
import os
import signal
import socket
import struct
import subprocess
import sys
import time

BROWSER_WAIT = 60  # seconds for Chromium to start listening
SHOT_WAIT = 120    # seconds for one page to load and be drawn

FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
         "--disable-background-networking", "--disable-component-update", "--disable-sync",
         "--hide-scrollbars", "--remote-debugging-port=0", "--remote-debugging-address=127.0.0.1"]


def fail(text):
    print(f"cdp: {text}", file=sys.stderr)
    sys.exit(1)


class Socket:
    """A WebSocket client on 127.0.0.1, enough for the DevTools protocol."""

    def __init__(self, port, path, deadline):
        self.deadline = deadline
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=self.left())
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall((f"GET {path} HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nUpgrade: websocket\r\n"
                           f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\n"
                           "Sec-WebSocket-Version: 13\r\n\r\n").encode())
        head = b""
        while b"\r\n\r\n" not in head:
            head += self.read(1)
        if b" 101 " not in head.split(b"\r\n", 1)[0]:
            fail(f"the browser refused the connection: {head.splitlines()[0]!r}")
        self.next_id = 0

    def left(self):
        remaining = self.deadline - time.monotonic()
        if remaining <= 0:
            fail("the browser did not answer in time")
        return remaining

    def read(self, count):
        data = b""
        while len(data) < count:
            self.sock.settimeout(self.left())
            chunk = self.sock.recv(count - len(data))
            if not chunk:
                fail("the browser closed the connection")
            data += chunk
        return data

    def send(self, text):
        payload = text.encode()
        size = len(payload)
        head = bytes([0x81])  # a final text frame
        if size < 126:
            head += bytes([0x80 | size])
        elif size < 65536:
            head += bytes([0x80 | 126]) + struct.pack(">H", size)
        else:
            head += bytes([0x80 | 127]) + struct.pack(">Q", size)
        mask = os.urandom(4)
        self.sock.sendall(head + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(payload)))

    def receive(self):
        """The next whole text message."""
        message = b""
        while True:
            first, second = self.read(2)
            size = second & 0x7F
            if size == 126:
                size = struct.unpack(">H", self.read(2))[0]
            elif size == 127:
                size = struct.unpack(">Q", self.read(8))[0]
            payload = self.read(size)
            opcode = first & 0x0F
            if opcode == 8:
                fail("the browser closed the connection")
            if opcode in (0, 1, 2):
                message += payload
                if first & 0x80:
                    return json.loads(message)

    def call(self, method, params=None, session=None, until=None):
        """Sends a command and returns its result; with `until`, also waits
        for that event of the session (it may come before the result)."""
        self.next_id += 1
        ask = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            ask["sessionId"] = session
        self.send(json.dumps(ask))
        result, seen = None, until is None
        while result is None or not seen:
            message = self.receive()
            if message.get("id") == self.next_id:
                if "error" in message:
                    fail(f"{method}: {message['error'].get('message')}")
                result = message["result"]
            elif until and message.get("method") == until and message.get("sessionId") == session:
                seen = True
        return result


def endpoint(folder):
    """The port and path the browser of `folder` listens on."""
    with open(os.path.join(folder, "profile", "DevToolsActivePort")) as f:
        port, path = f.read().split()[:2]
    return int(port), path


def start(folder):
    os.makedirs(folder, exist_ok=True)
    log = open(os.path.join(folder, "chromium.log"), "w")
    browser = subprocess.Popen(["chromium", *FLAGS, f"--user-data-dir={folder}/profile", "about:blank"],
                               stdin=subprocess.DEVNULL, stdout=log, stderr=log, start_new_session=True)
    with open(os.path.join(folder, "pid"), "w") as f:
        f.write(str(browser.pid))
    deadline = time.monotonic() + BROWSER_WAIT
    while time.monotonic() < deadline:
        if browser.poll() is not None:
            fail(f"chromium ended at once, status {browser.returncode}: see {folder}/chromium.log")
        try:
            endpoint(folder)
            return
        except (OSError, ValueError):
            time.sleep(0.1)
    fail(f"chromium did not listen within {BROWSER_WAIT} s")


def shot(folder, page, png, size):
    width, height = (int(n) for n in size.split(","))
    ws, target, session = open_page(folder, page, width, height)
    data = ws.call("Page.captureScreenshot", {"format": "png", "optimizeForSpeed": True}, session=session)["data"]
    ws.call("Target.closeTarget", {"targetId": target})
    with open(png, "wb") as f:
        f.write(base64.b64decode(data))


def open_page(folder, page, width=1280, height=1000):
    """A new tab of the browser of `folder` with the file `page` loaded."""
    port, path = endpoint(folder)
    ws = Socket(port, path, time.monotonic() + SHOT_WAIT)
    target = ws.call("Target.createTarget", {"url": "about:blank"})["targetId"]
    session = ws.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
    ws.call("Page.enable", session=session)
    ws.call("Emulation.setDeviceMetricsOverride",
            {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False}, session=session)
    if os.environ.get("CDP_MEDIA"):  # "print": the page as its print styles draw it
        ws.call("Emulation.setEmulatedMedia", {"media": os.environ["CDP_MEDIA"]}, session=session)
    ws.call("Page.navigate", {"url": "file://" + page}, session=session, until="Page.loadEventFired")
    return ws, target, session


def evaluate(folder, page, expression, out):
    width, height = (int(n) for n in os.environ.get("CDP_SIZE", "1280,1000").split(","))
    ws, target, session = open_page(folder, page, width, height)
    result = ws.call("Runtime.evaluate", {"expression": expression, "returnByValue": True}, session=session)
    ws.call("Target.closeTarget", {"targetId": target})
    if "exceptionDetails" in result:
        fail(f"the script failed: {result['exceptionDetails'].get('text')} "
             f"{result['exceptionDetails'].get('exception', {}).get('description', '')}")
    value = result["result"].get("value")
    if not isinstance(value, str):
        fail(f"the expression gave {result['result'].get('type')}, not a string")
    with open(out, "w", encoding="utf-8") as f:
        f.write(value)


def print_page(folder, page, pdf, png=None, size=None):
    width, height = (int(n) for n in size.split(",")) if size else (1280, 1000)
    ws, target, session = open_page(folder, page, width, height)
    data = ws.call("Page.printToPDF", {"preferCSSPageSize": True}, session=session)["data"]
    with open(pdf, "wb") as f:
        f.write(base64.b64decode(data))
    if png:
        ws.call("Emulation.setEmulatedMedia", {"media": "print"}, session=session)
        data = ws.call("Page.captureScreenshot", {"format": "png", "captureBeyondViewport": False},
                       session=session)["data"]
        with open(png, "wb") as f:
            f.write(base64.b64decode(data))
    ws.call("Target.closeTarget", {"targetId": target})


def stop(folder):
    try:
        with open(os.path.join(folder, "pid")) as f:
            pid = int(f.read())
    except (OSError, ValueError):
        return
    try:
        os.killpg(pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    for _ in range(100):  # up to 10 s, then no more asking
        try:
            os.kill(pid, 0)
        except ProcessLookupError:
            return
        time.sleep(0.1)
    try:
        os.killpg(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


if __name__ == "__main__":
    verb, args = (sys.argv[1], sys.argv[2:]) if len(sys.argv) > 1 else ("", [])
    if verb == "start" and len(args) == 1:
        start(args[0])
    elif verb == "shot" and len(args) == 4:
        shot(*args)
    elif verb == "eval" and len(args) == 4:
        evaluate(*args)
    elif verb == "print" and len(args) in (3, 5):
        print_page(*args)
    elif verb == "stop" and len(args) == 1:
        stop(args[0])
    else:
        fail("usage: cdp.py start DIR | shot DIR PAGE PNG WIDTH,HEIGHT | eval DIR PAGE EXPR OUT | "
             "print DIR PAGE PDF [PNG WIDTH,HEIGHT] | stop DIR")
