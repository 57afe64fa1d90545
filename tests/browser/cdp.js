// A headless Chromium driven over the DevTools protocol on a pipe (file descriptors 3 and 4 of
// the browser), with nothing but node's own modules.
"use strict";
const { spawn } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");

class Browser {
  // Starts `binary` with a fresh profile; its own messages go to `logFile`.
  static async launch(binary, logFile) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), "fort2pli-chromium-"));
    const args = [
      "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync",
      "--disable-dev-shm-usage", "--window-size=1280,900", `--user-data-dir=${profile}`,
      "--remote-debugging-pipe", "about:blank",
    ];
    // The sandbox needs user namespaces that root may not use; only root goes without it.
    if (process.getuid() === 0) args.unshift("--no-sandbox");
    const log = fs.openSync(logFile, "w");
    const child = spawn(binary, args, { stdio: ["ignore", log, log, "pipe", "pipe"] });
    const browser = new Browser(child, profile);
    await browser.send("Target.setDiscoverTargets", { discover: true });
    return browser;
  }

  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    this.exited = false;
    let buffered = "";
    child.stdio[4].on("data", (chunk) => {
      buffered += chunk.toString("utf8");
      for (let end; (end = buffered.indexOf("\0")) >= 0;) {
        const message = JSON.parse(buffered.slice(0, end));
        buffered = buffered.slice(end + 1);
        this.receive(message);
      }
    });
    child.on("exit", (code, signal) => {
      this.exited = true;
      for (const { reject } of this.pending.values())
        reject(new Error(`chromium exited (${signal || code}) before it answered`));
      this.pending.clear();
    });
  }

  receive(message) {
    if (message.id !== undefined) {
      const waiting = this.pending.get(message.id);
      if (!waiting) return;
      this.pending.delete(message.id);
      if (message.error) waiting.reject(new Error(`${waiting.method}: ${message.error.message}`));
      else waiting.resolve(message.result);
      return;
    }
    for (const listener of this.listeners) listener(message);
  }

  send(method, params = {}, sessionId = undefined) {
    if (this.exited) return Promise.reject(new Error("chromium is not running"));
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, method });
      this.child.stdio[3].write(JSON.stringify(message) + "\0");
    });
  }

  on(listener) {
    this.listeners.push(listener);
  }

  // A new tab, attached: its commands go through the returned Page.
  async newPage() {
    const { targetId } = await this.send("Target.createTarget", { url: "about:blank" });
    const { sessionId } = await this.send("Target.attachToTarget", { targetId, flatten: true });
    return new Page(this, sessionId);
  }

  async close() {
    if (!this.exited) {
      const gone = new Promise((resolve) => this.child.once("exit", resolve));
      this.send("Browser.close").catch(() => {});
      const timer = setTimeout(() => this.child.kill("SIGKILL"), 5000);
      await gone;
      clearTimeout(timer);
    }
    fs.rmSync(this.profile, { recursive: true, force: true });
  }
}

class Page {
  constructor(browser, sessionId) {
    this.browser = browser;
    this.sessionId = sessionId;
    this.requests = [];  // every URL the page asked for, its own included
    this.exceptions = [];  // what the page's scripts threw and nobody caught
    this.waiters = [];
    browser.on((message) => {
      if (message.sessionId !== sessionId) return;
      if (message.method === "Network.requestWillBeSent") this.requests.push(message.params.request.url);
      if (message.method === "Runtime.exceptionThrown") {
        const d = message.params.exceptionDetails;
        this.exceptions.push(d.exception ? d.exception.description : d.text);
      }
      this.waiters = this.waiters.filter((w) => !(w.method === message.method && (w.resolve(message.params), true)));
    });
  }

  send(method, params = {}) {
    return this.browser.send(method, params, this.sessionId);
  }

  next(method) {
    return new Promise((resolve) => this.waiters.push({ method, resolve }));
  }

  async open(url, { script = true, media = "" } = {}) {
    await this.send("Page.enable");
    await this.send("Network.enable");
    await this.send("Runtime.enable");
    await this.send("Emulation.setScriptExecutionDisabled", { value: !script });
    await this.send("Emulation.setEmulatedMedia", { media });
    this.requests = [];
    this.exceptions = [];
    const loaded = this.next("Page.loadEventFired");
    const started = Date.now();
    const { errorText } = await this.send("Page.navigate", { url });
    if (errorText) throw new Error(`cannot open ${url}: ${errorText}`);
    await loaded;
    return Date.now() - started;
  }

  // The value of `expression` evaluated in the page (a promise is awaited).
  async eval(expression) {
    const { result, exceptionDetails } = await this.send("Runtime.evaluate", {
      expression, returnByValue: true, awaitPromise: true,
    });
    if (exceptionDetails) {
      const text = exceptionDetails.exception ? exceptionDetails.exception.description : exceptionDetails.text;
      throw new Error(`in the page: ${text}\n  evaluating: ${expression.slice(0, 200)}`);
    }
    return result.value;
  }

  // Moves the mouse over, or clicks, the centre of the element `selector` names, as a person
  // would: it is scrolled into view first (unless `scroll` is false), and the events come from
  // the browser's input.
  async mouse(selector, click = false, scroll = true) {
    const box = await this.eval(`(function () {
      const e = document.querySelector(${JSON.stringify(selector)});
      if (!e) return null;
      if (${scroll}) e.scrollIntoView({ block: "center" });
      const r = e.getBoundingClientRect();
      return { x: r.left + Math.min(r.width / 2, 40), y: r.top + r.height / 2 };
    })()`);
    if (!box) throw new Error(`no element ${selector} on the page`);
    await this.send("Input.dispatchMouseEvent", { type: "mouseMoved", x: box.x, y: box.y });
    if (click) {
      await this.send("Input.dispatchMouseEvent", { type: "mousePressed", x: box.x, y: box.y, button: "left", clickCount: 1 });
      await this.send("Input.dispatchMouseEvent", { type: "mouseReleased", x: box.x, y: box.y, button: "left", clickCount: 1 });
    }
  }

  async screenshot(file) {
    const { data } = await this.send("Page.captureScreenshot", { format: "png" });
    fs.writeFileSync(file, Buffer.from(data, "base64"));
  }
}

module.exports = { Browser };
