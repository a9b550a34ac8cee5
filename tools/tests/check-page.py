#!/usr/bin/python3
"""Opens a page of tornello-play --page in headless Chromium, driven through
its DevTools protocol, and checks what an author relies on: it loads with no
console error and no request beyond itself; every clip decodes, as long as
the page says; each join's buttons play their clip (the loop button looped);
the tag lines of each section are copied to the clipboard by their button;
the waveforms are drawn, heard and ideal each in its colour.

usage: check-page.py REPORT.json
  REPORT.json: the tool's --json report of the run that wrote the page
  (its "page" names the page): the page must show its joins with their
  verdicts, and its loops' or suggestion's tag lines in the report's order.
"""
import base64
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import urllib.request
import zlib

import websocket

HEARD = (0xD9, 0x48, 0x0F)
IDEAL = (0x74, 0xA9, 0xE8)
failures = []


def fail(message):
    failures.append(message)
    print("FAILED: " + message)


class Browser:
    """Chromium headless with a DevTools connection to its browser and to
    one page."""

    def __init__(self):
        self.profile = tempfile.mkdtemp(prefix="page-check-")
        self.process = subprocess.Popen(
            ["chromium", "--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             "--disable-default-apps", "--autoplay-policy=no-user-gesture-required",
             "--remote-debugging-port=0", "--user-data-dir=" + self.profile,
             "--window-size=1200,900", "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.time() + 30
        while not (os.path.exists(port_file) and len(open(port_file).read().split()) == 2):
            if time.time() > deadline or self.process.poll() is not None:
                raise RuntimeError("chromium did not open its DevTools port")
            time.sleep(0.1)
        port, browser_path = open(port_file).read().split()
        self.browser = websocket.create_connection("ws://127.0.0.1:%s%s" % (port, browser_path),
                                                   timeout=30)
        with urllib.request.urlopen("http://127.0.0.1:%s/json/list" % port) as answer:
            page = next(t for t in json.load(answer) if t["type"] == "page")
        self.page = websocket.create_connection(page["webSocketDebuggerUrl"], timeout=30)
        self.next_id = 0
        self.events = []

    def call(self, method, params=None, socket=None):
        socket = socket or self.page
        self.next_id += 1
        socket.send(json.dumps({"id": self.next_id, "method": method, "params": params or {}}))
        while True:
            message = json.loads(socket.recv())
            if message.get("id") == self.next_id:
                if "error" in message:
                    raise RuntimeError("%s: %s" % (method, message["error"]))
                return message["result"]
            if "method" in message:
                self.events.append(message)

    def evaluate(self, expression, gesture=False):
        result = self.call("Runtime.evaluate", {"expression": expression, "awaitPromise": True,
                                                "returnByValue": True, "userGesture": gesture})
        if "exceptionDetails" in result:
            raise RuntimeError("page script failed: %s" % result["exceptionDetails"])
        return result["result"].get("value")

    def wait_for_event(self, method, seconds=30):
        deadline = time.time() + seconds
        while time.time() < deadline:
            if any(e["method"] == method for e in self.events):
                return
            self.page.settimeout(max(0.1, deadline - time.time()))
            try:
                message = json.loads(self.page.recv())
            except websocket.WebSocketTimeoutException:
                break
            if "method" in message:
                self.events.append(message)
        raise RuntimeError("no %s within %s s" % (method, seconds))

    def click(self, selector_js):
        """Clicks the centre of the element that `selector_js` evaluates to,
        as a mouse would."""
        box = self.evaluate("(() => { const e = %s; e.scrollIntoView({block: 'center'});"
                            " const r = e.getBoundingClientRect();"
                            " return [r.x + r.width / 2, r.y + r.height / 2]; })()" % selector_js)
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", {"type": kind, "x": box[0], "y": box[1],
                                                   "button": "left", "clickCount": 1})

    def close(self):
        self.process.terminate()
        self.process.wait(10)
        shutil.rmtree(self.profile, ignore_errors=True)


def png_pixels(data):
    """The RGB(A) rows of an 8-bit PNG, as Chromium writes screenshots."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    at, idat, width, height, channels = 8, b"", 0, 0, 0
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6)
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw, stride, rows, previous = zlib.decompress(idat), width * channels, [], bytearray(width * channels)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - channels] if x >= channels else 0
            up, corner = previous[x], previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + left) & 255
            elif kind == 2:
                line[x] = (line[x] + up) & 255
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[x] = (line[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append([tuple(line[x:x + 3]) for x in range(0, stride, channels)])
        previous = line
    return rows


def near(pixel, colour):
    return all(abs(a - b) <= 40 for a, b in zip(pixel, colour))


def check_clips(browser):
    clips = browser.evaluate("""(async () => {
      const out = [];
      for (const audio of document.querySelectorAll('#clips audio')) {
        if (audio.readyState < 1) await new Promise((ok, no) => {
          audio.addEventListener('loadedmetadata', ok, {once: true});
          audio.addEventListener('error', () => no(new Error(audio.id + ' does not load')), {once: true});
        });
        // Decoded from the page's own bytes: the page may fetch nothing.
        const text = atob(audio.src.slice(audio.src.indexOf(',') + 1));
        const bytes = new Uint8Array(text.length).map((_, i) => text.charCodeAt(i)).buffer;
        const decoded = await new OfflineAudioContext(1, 1, 44100).decodeAudioData(bytes);
        out.push({id: audio.id, said: Number(audio.dataset.seconds), element: audio.duration,
                  decoded: decoded.duration, rate: decoded.sampleRate});
      }
      return out;
    })()""")
    if not clips:
        fail("the page holds no clip")
    for clip in clips:
        for key in ("element", "decoded"):
            if abs(clip[key] - clip["said"]) > 0.001:
                fail("%s: the browser gives it %.4f s (%s), the page says %.4f s"
                     % (clip["id"], clip[key], key, clip["said"]))
    print("clips: %d decode, as long as the page says" % len(clips))


def check_buttons(browser, verdicts):
    shown = browser.evaluate("[...document.querySelectorAll('.join .verdict')]"
                             ".map(p => p.textContent.split(': ')[0].split(', ')[1])")
    if sorted(shown) != verdicts:
        fail("the page shows joins %s, the report %s" % (sorted(shown), verdicts))
    found = len(shown)
    for j in range(found):
        for b in range(3):
            button = "document.querySelectorAll('.join')[%d].querySelectorAll('.buttons button')[%d]" % (j, b)
            clip = browser.evaluate("(b => b.dataset.play || b.dataset.loop)(%s)" % button)
            looped = browser.evaluate("!!%s.dataset.loop" % button)
            browser.click(button)
            state = browser.evaluate("""new Promise(done => setTimeout(() => {
              const a = document.getElementById('%s');
              done({paused: a.paused, time: a.currentTime, loop: a.loop,
                    others: [...document.querySelectorAll('#clips audio')]
                              .filter(o => o !== a && !o.paused).length});
            }, 400))""" % clip)
            if state["paused"] or state["time"] <= 0 or state["others"] or state["loop"] != looped:
                fail("join %d, button %d: %s is not played as asked (%s)" % (j + 1, b + 1, clip, state))
        browser.click("document.querySelectorAll('.join')[%d].querySelectorAll('.buttons button')[2]" % j)
        if browser.evaluate("[...document.querySelectorAll('#clips audio')].some(a => !a.paused)"):
            fail("join %d: a second press of its loop button does not stop it" % (j + 1))
    print("buttons: the three of each of %d joins play their clip" % found)


def check_tags(browser, expected):
    unlinked = browser.evaluate("[...document.querySelectorAll('nav a')]"
                                ".filter(a => !document.querySelector(a.getAttribute('href'))).length")
    if unlinked:
        fail("%d entries of the page's contents lead nowhere" % unlinked)
    sections = browser.evaluate("[...document.querySelectorAll('.tags pre')].map(p => p.textContent)")
    if sections != expected:
        fail("tag lines shown %s, expected %s" % (sections, expected))
    for i, lines in enumerate(expected[:len(sections)]):
        browser.evaluate("navigator.clipboard.writeText('')", gesture=True)
        browser.click("document.querySelectorAll('.tags button')[%d]" % i)
        copied = browser.evaluate("new Promise(d => setTimeout(() => d(navigator.clipboard.readText()), 200))",
                                  gesture=True)
        if copied != lines:
            fail("the copy button of section %d copied %r, not %r" % (i + 1, copied, lines))
        visible = browser.evaluate("document.querySelectorAll('.tags')[%d].closest('section')"
                                   ".getBoundingClientRect().height > 0" % i)
        if not visible:
            fail("section %d with tags is not shown" % (i + 1))
    print("tags: %d sections, each copied by its button" % len(sections))


def check_plots(browser):
    count = browser.evaluate("document.querySelectorAll('canvas.wave').length")
    if count == 0:
        fail("no waveform on the page")
    for i in range(count):
        box = browser.evaluate("(() => { const c = document.querySelectorAll('canvas.wave')[%d];"
                               " c.scrollIntoView({block: 'center'}); const r = c.getBoundingClientRect();"
                               " return {x: r.x + scrollX + 2, y: r.y + scrollY + 2, width: r.width - 4,"
                               " height: r.height - 4, scale: 1}; })()" % i)
        shot = browser.call("Page.captureScreenshot", {"format": "png", "clip": box,
                                                       "captureBeyondViewport": True})
        rows = png_pixels(base64.b64decode(shot["data"]))
        pixels = [p for row in rows for p in row]
        heard = sum(near(p, HEARD) for p in pixels)
        ideal = sum(near(p, IDEAL) for p in pixels)
        if heard < 50 or ideal < 50:
            fail("waveform %d: %d heard and %d ideal pixels drawn" % (i + 1, heard, ideal))
    print("waveforms: %d drawn, heard and ideal each in its colour" % count)


def expected_from(report):
    """The page's joins' verdicts, and the tag lines of its sections, as the
    report gives them."""
    verdicts, tags = [], []
    for candidate in (report.get("loopSearch") or {}).get("candidates", []):
        verdicts.append(candidate["loopJoin"]["verdict"])
        tags.append("LOOPSTART=%d\nLOOPLENGTH=%d" % (candidate["start"], candidate["length"]))
    suggestion = report.get("suggestion")
    if suggestion:
        verdicts += [suggestion["currentJoin"]["verdict"], suggestion["suggestedJoin"]["verdict"]]
        tags.append("LOOPSTART=%d\nLOOPLENGTH=%d" % (suggestion["loopStart"], suggestion["suggestedLength"]))
    verdicts += [join["score"]["verdict"] for join in report.get("joins") or []]
    return sorted(verdicts), tags


def main():
    with open(sys.argv[1]) as file:
        report = json.load(file)
    verdicts, expected_tags = expected_from(report)
    page_url = "file://" + os.path.abspath(report["page"])

    browser = Browser()
    try:
        browser.call("Browser.grantPermissions", {"permissions": ["clipboardReadWrite",
                                                                  "clipboardSanitizedWrite"]},
                     socket=browser.browser)
        for domain in ("Page", "Runtime", "Log", "Network"):
            browser.call(domain + ".enable")
        browser.call("Emulation.setFocusEmulationEnabled", {"enabled": True})
        browser.call("Page.navigate", {"url": page_url})
        browser.wait_for_event("Page.loadEventFired")
        check_clips(browser)
        check_buttons(browser, verdicts)
        check_tags(browser, expected_tags)
        check_plots(browser)
        # Whatever the page did meanwhile, in the console or on the network.
        browser.evaluate("new Promise(d => setTimeout(d, 200))")
        for event in browser.events:
            method, params = event["method"], event.get("params", {})
            if method == "Runtime.exceptionThrown":
                fail("the page threw: %s" % params["exceptionDetails"].get("text"))
            elif method == "Runtime.consoleAPICalled" and params["type"] in ("error", "warning", "assert"):
                fail("console %s: %s" % (params["type"], params["args"]))
            elif method == "Log.entryAdded" and params["entry"]["level"] in ("error", "warning"):
                fail("log %s: %s" % (params["entry"]["level"], params["entry"]["text"]))
            elif method == "Network.requestWillBeSent":
                url = params["request"]["url"]
                if url != page_url and not url.startswith("data:"):
                    fail("the page asked for %s" % url)
    finally:
        browser.close()
    if failures:
        sys.exit(1)
    print("page checked: %s" % report["page"])


if __name__ == "__main__":
    main()
