// A DevTools client over --remote-debugging-pipe, in Node's standard library alone: starts a
// headless Chromium that reaches for nothing outside, and talks to one page of it.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

export function chromiumPath() {
  return process.env.MORVAX_CHROMIUM ?? "/usr/bin/chromium";
}

export class Browser {
  // extraFlags: e.g. ["--js-flags=--jitless"] for a browser without WebAssembly.
  static async launch(extraFlags = []) {
    const profile = mkdtempSync(join(tmpdir(), "morvax-chromium-"));
    const flags = [
      "--headless=new", "--remote-debugging-pipe", "--no-first-run",
      "--no-default-browser-check", "--disable-background-networking",
      "--disable-component-update", "--disable-sync", "--disable-quic",
      "--disable-gpu", "--disable-extensions", "--disable-default-apps",
      "--metrics-recording-only", "--password-store=basic", "--use-mock-keychain",
      "--disable-features=Translate,MediaRouter,OptimizationHints",
      "--disable-renderer-backgrounding", "--disable-background-timer-throttling",
      "--disable-backgrounding-occluded-windows", "--window-size=800,700",
      `--user-data-dir=${profile}`, ...extraFlags, "about:blank",
    ];
    if (process.getuid && process.getuid() === 0)
      flags.unshift("--no-sandbox");
    const child = spawn(chromiumPath(), flags,
      { stdio: ["ignore", "ignore", "pipe", "pipe", "pipe"] });
    const browser = new Browser(child, profile);
    await browser._ready;
    return browser;
  }

  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    this.stderr = "";
    let buffer = Buffer.alloc(0);
    child.stdio[4].on("data", (chunk) => {
      buffer = Buffer.concat([buffer, chunk]);
      let end;
      while ((end = buffer.indexOf(0)) >= 0) {
        const message = JSON.parse(buffer.subarray(0, end).toString("utf8"));
        buffer = buffer.subarray(end + 1);
        this._receive(message);
      }
    });
    child.stderr.on("data", (chunk) => { this.stderr = (this.stderr + chunk).slice(-8000); });
    this.exited = new Promise((resolve) => child.on("exit", resolve));
    this._ready = this.send("Browser.getVersion");
  }

  _receive(message) {
    if (message.id !== undefined) {
      const waiter = this.pending.get(message.id);
      if (!waiter)
        return;
      this.pending.delete(message.id);
      if (message.error)
        waiter.reject(new Error(`${waiter.method}: ${message.error.message}`));
      else
        waiter.resolve(message.result);
      return;
    }
    for (const listener of this.listeners)
      listener(message);
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId)
      message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, method });
      this.child.stdio[3].write(JSON.stringify(message) + "\0");
    });
  }

  async newPage() {
    const { targetId } = await this.send("Target.createTarget", { url: "about:blank" });
    const { sessionId } = await this.send("Target.attachToTarget", { targetId, flatten: true });
    const page = new Page(this, sessionId, targetId);
    await page.send("Page.enable");
    await page.send("Runtime.enable");
    return page;
  }

  async close() {
    try {
      await Promise.race([this.send("Browser.close"),
        new Promise((resolve) => setTimeout(resolve, 2000))]);
    } catch (error) {
      // Already gone.
    }
    const timer = setTimeout(() => this.child.kill("SIGKILL"), 3000);
    await this.exited;
    clearTimeout(timer);
    rmSync(this.profile, { recursive: true, force: true });
  }
}

export class Page {
  constructor(browser, sessionId, targetId) {
    this.browser = browser;
    this.sessionId = sessionId;
    this.targetId = targetId;
    this.console = [];
    browser.listeners.push((message) => {
      if (message.sessionId !== sessionId)
        return;
      if (message.method === "Runtime.consoleAPICalled")
        this.console.push(message.params.args.map((a) => a.value ?? a.description).join(" "));
      if (message.method === "Runtime.exceptionThrown")
        this.console.push("exception: " + JSON.stringify(message.params.exceptionDetails));
    });
  }

  send(method, params = {}) {
    return this.browser.send(method, params, this.sessionId);
  }

  async navigate(url) {
    const loaded = new Promise((resolve) => {
      const listener = (message) => {
        if (message.sessionId === this.sessionId && message.method === "Page.loadEventFired") {
          this.browser.listeners.splice(this.browser.listeners.indexOf(listener), 1);
          resolve();
        }
      };
      this.browser.listeners.push(listener);
    });
    await this.send("Page.navigate", { url });
    await loaded;
    // The blank page a new tab starts with may have sent its own load event first.
    await this.waitFor(`location.href === ${JSON.stringify(url)} && document.readyState === "complete"`,
      10000, `${url} to load`);
  }

  async evaluate(expression) {
    const result = await this.send("Runtime.evaluate",
      { expression, awaitPromise: true, returnByValue: true });
    if (result.exceptionDetails)
      throw new Error(`evaluate ${expression}: ${JSON.stringify(result.exceptionDetails)}`);
    return result.result.value;
  }

  // The pixels of the canvas with that id, as its 2D context holds them (RGBA bytes).
  async canvasPixels(id = "morvax") {
    const shot = await this.evaluate(`(() => {
      const canvas = document.getElementById(${JSON.stringify(id)});
      const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
      let text = "";
      for (let i = 0; i < data.length; i += 0x8000)
        text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
      return { width: canvas.width, height: canvas.height, data: btoa(text) };
    })()`);
    return { width: shot.width, height: shot.height, bytes: Buffer.from(shot.data, "base64") };
  }

  // Polls until expression is truthy; returns its value.
  async waitFor(expression, timeoutMs = 10000, what = expression) {
    const end = Date.now() + timeoutMs;
    for (;;) {
      const value = await this.evaluate(expression);
      if (value)
        return value;
      if (Date.now() > end)
        throw new Error(`timed out waiting for ${what}; console: ${this.console.join(" | ")}`);
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
  }
}
