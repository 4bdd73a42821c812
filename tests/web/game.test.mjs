// The game in a real headless Chromium, played as a player plays it: keys and clicks through
// DevTools, the canvas's pixels read back by the end-to-end suite's own reader and checked
// against its rules model (morvax_web_frames), the scores in the browser's storage.
//   node tests/web/game.test.mjs     (scripts/web.sh --test builds what it needs and runs it)
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn, execFileSync } from "node:child_process";
import { mkdtempSync, writeFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { Browser } from "./DevTools.mjs";

const root = fileURLToPath(new URL("../..", import.meta.url));
const site = process.env.MORVAX_WEB_BUILD ?? join(root, "build-web");
const frameTool = process.env.MORVAX_WEB_FRAMES ??
  join(root, "build", "tests", "web", "morvax_web_frames");
const scratch = mkdtempSync(join(tmpdir(), "morvax-web-test-"));
const kGameWidth = 321;

let server;
let origin;
let browser;
let page;
let freshTitle;  // the title screen of a profile with no scores yet

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

before(async () => {
  server = spawn(process.execPath, [join(root, "web", "serve.mjs"), site, "0"],
    { stdio: ["ignore", "ignore", "inherit", "ipc"] });
  const { port } = await new Promise((resolve) => server.once("message", resolve));
  origin = `http://127.0.0.1:${port}/`;
  browser = await Browser.launch();
  page = await browser.newPage();
});

after(async () => {
  await browser?.close();
  server?.kill();
  rmSync(scratch, { recursive: true, force: true });
});

async function load(target) {
  await target.navigate(origin);
  await target.waitFor("window.morvaxFirstFrame !== undefined", 15000, "the first frame");
}

// The canvas as the game drew it: pixels, size and scale.
async function grab(target = page) {
  const shot = await target.canvasPixels();
  return { ...shot, scale: Math.max(1, Math.round(shot.width / kGameWidth)) };
}

let frameCount = 0;
function save(frame) {
  const path = join(scratch, `frame${frameCount++}.rgba`);
  writeFileSync(path, frame.bytes);
  return path;
}

function parseReading(text) {
  const reading = { playable: [], picture: "" };
  const lines = text.split("\n");
  for (let i = 0; i < lines.length; i++) {
    const [name, ...rest] = lines[i].split(" ");
    if (name === "picture") {
      reading.picture = lines.slice(i + 1).join("\n");
      break;
    }
    if (name === "playable")
      reading.playable.push(rest.map(Number));
    else if (name === "cursor")
      reading.cursor = rest.map(Number);
    else if (name === "why")
      reading.why = rest.join(" ");
    else if (name)
      reading[name] = Number(rest[0]);
  }
  return reading;
}

function readFrame(frame) {
  const text = execFileSync(frameTool, ["read", save(frame), String(frame.width),
    String(frame.height), String(frame.scale)], { encoding: "utf8" });
  return parseReading(text);
}

async function read(target = page) {
  const frame = await grab(target);
  return { frame, ...readFrame(frame) };
}

// Polls the canvas until check(reading) holds.
async function readUntil(check, what, timeoutMs = 5000, target = page) {
  const end = Date.now() + timeoutMs;
  let reading;
  for (;;) {
    reading = await read(target);
    if (check(reading))
      return reading;
    if (Date.now() > end)
      assert.fail(`timed out waiting for ${what}; last reading: ${JSON.stringify(
        { ...reading, frame: undefined })}; console: ${target.console.join(" | ")}`);
    await sleep(30);
  }
}

const kModifiers = { alt: 1, ctrl: 2, meta: 4, shift: 8 };
const kKeys = {
  Enter: { code: "Enter", keyCode: 13, text: "\r" },
  " ": { code: "Space", keyCode: 32, text: " " },
  Escape: { code: "Escape", keyCode: 27 },
  ArrowLeft: { code: "ArrowLeft", keyCode: 37 },
  ArrowUp: { code: "ArrowUp", keyCode: 38 },
  ArrowRight: { code: "ArrowRight", keyCode: 39 },
  ArrowDown: { code: "ArrowDown", keyCode: 40 },
};

// A key press and release as the keyboard sends them; with: "ctrl", "alt", ...
async function press(key, withKeys = [], target = page) {
  const modifiers = withKeys.reduce((sum, name) => sum | kModifiers[name], 0);
  const known = kKeys[key];
  const code = known?.code ?? `Key${key.toUpperCase()}`;
  const keyCode = known?.keyCode ?? key.toUpperCase().charCodeAt(0);
  const text = modifiers & (kModifiers.ctrl | kModifiers.alt | kModifiers.meta) ? undefined
    : (known ? known.text : key);
  await target.send("Input.dispatchKeyEvent", { type: text ? "keyDown" : "rawKeyDown", key,
    code, windowsVirtualKeyCode: keyCode, modifiers, text });
  await target.send("Input.dispatchKeyEvent", { type: "keyUp", key, code,
    windowsVirtualKeyCode: keyCode, modifiers });
}

// A click on the game's pixel (x, y), through the page's own layout of the canvas.
async function click(x, y, target = page) {
  const at = await target.evaluate(`(() => {
    const canvas = document.getElementById("morvax");
    const rect = canvas.getBoundingClientRect();
    const perPixel = rect.width / ${kGameWidth};
    return [rect.left + (${x} + 0.5) * perPixel, rect.top + (${y} + 0.5) * perPixel];
  })()`);
  const [clientX, clientY] = at;
  await target.send("Input.dispatchMouseEvent", { type: "mouseMoved", x: clientX, y: clientY });
  await target.send("Input.dispatchMouseEvent", { type: "mousePressed", x: clientX, y: clientY,
    button: "left", buttons: 1, clickCount: 1 });
  await target.send("Input.dispatchMouseEvent", { type: "mouseReleased", x: clientX,
    y: clientY, button: "left", buttons: 0, clickCount: 1 });
}

const cellCentre = (x, y) => [x * 20 + 10, 20 + y * 20 + 10];

// Whether the frame after shows what the rules make of the frame before after a move at (x, y).
function assertPlayed(before, afterFrame, x, y) {
  let text;
  try {
    text = execFileSync(frameTool, ["play", save(before), String(before.width),
      String(before.height), String(before.scale), String(x), String(y), save(afterFrame)],
    { encoding: "utf8" });
  } catch (error) {
    assert.fail(`the move at (${x}, ${y}) is not what the rules say:\n${error.stdout}`);
  }
  assert.match(text, /^match \d+/);
}

async function playedMove(x, y, doMove) {
  const before = await read();
  assert.equal(before.board, 1, `no board to play on: ${before.why}`);
  await doMove();
  const after = await readUntil((r) => r.board === 1 && r.picture !== before.picture,
    `the move at (${x}, ${y}) to show`);
  assertPlayed(before.frame, after.frame, x, y);
  return after;
}

// The two best-score lines of the title screen (below the last round's score).
function bestLines(frame) {
  const rowBytes = frame.width * 4;
  return frame.bytes.subarray(232 * frame.scale * rowBytes, 292 * frame.scale * rowBytes);
}

const storedScores = (target = page) => target.evaluate(`(() => {
  try {
    return new TextDecoder().decode(Module.FS.readFile("/morvax/Scores.txt"));
  } catch (error) {
    return null;
  }
})()`);

test("the page opens on the title screen and records when it drew its first frame", async () => {
  await load(page);
  const reading = await readUntil((r) => r.title === 1, "the title screen");
  assert.equal(reading.board, 0);
  freshTitle = reading.frame;
  const first = await page.evaluate("window.morvaxFirstFrame");
  assert.ok(first > 0, "the page records its first frame");
});

// A PNG's width and height, from its header chunk.
function pngSize(bytes) {
  const signature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  if (bytes.length < 24 || !bytes.subarray(0, 8).equals(signature) ||
      bytes.toString("latin1", 12, 16) !== "IHDR")
    return null;
  return `${bytes.readUInt32BE(16)}x${bytes.readUInt32BE(20)}`;
}

test("the page names its language and its canvas, and its icons and licences answer", async () => {
  const other = await browser.newPage();
  await load(other);
  assert.equal(await other.evaluate("document.documentElement.lang"), "en");
  assert.match(await other.evaluate(
    "document.getElementById('morvax').getAttribute('aria-label') || ''"), /Morvax/);

  const icons = await other.evaluate(`[...document.querySelectorAll("link[rel=icon]")]
    .map((link) => [link.href, link.sizes.value])`);
  assert.ok(icons.length > 0, "the page names no icon");
  for (const [href, sizes] of icons) {
    const response = await fetch(href);
    assert.equal(response.status, 200, href);
    assert.equal(response.headers.get("content-type"), "image/png", href);
    assert.equal(pngSize(Buffer.from(await response.arrayBuffer())), sizes, href);
  }

  // Each licence the page carries: its link's words and what the file it leads to says.
  const links = await other.evaluate(`[...document.querySelectorAll("#notices a")]
    .map((a) => [a.textContent, a.href])`);
  const licences = [
    [/Morvax/, /MIT License[\s\S]*The Morvax developers[\s\S]*Permission is hereby granted/],
    [/FreeType/, /The FreeType Project LICENSE/],
    [/DejaVu/, /DejaVu fonts[\s\S]*Bitstream Vera/],
  ];
  for (const [words, text] of licences) {
    const link = links.find(([name]) => words.test(name));
    assert.ok(link, `no link for ${words} among ${JSON.stringify(links)}`);
    const response = await fetch(link[1]);
    assert.equal(response.status, 200, link[1]);
    assert.match(response.headers.get("content-type"), /^text\/plain/, link[1]);
    assert.match(await response.text(), text, link[1]);
  }
  // The credit FreeType's licence asks for, with the year of the version compiled in.
  assert.match(await other.evaluate("document.getElementById('notices').innerText"),
    /Portions of this software are copyright © \d{4} The FreeType\s+Project \(www\.freetype\.org\)/);
});

test("Ctrl+P starts a puzzle round, and a click plays by the rules", async () => {
  await press("p", ["ctrl"]);
  const round = await readUntil((r) => r.board === 1, "a puzzle round");
  assert.equal(round.blocks, 16 * 14, "a puzzle round deals a full board");
  assert.ok(round.playable.length > 0);
  const [x, y] = round.playable.reduce((best, cell) => (cell[2] > best[2] ? cell : best));
  await playedMove(x, y, () => click(...cellCentre(x, y)));
});

test("arrow keys move the cursor and Space plays at it", async () => {
  const start = await read();
  const [cx, cy] = start.cursor;
  // The playable cell nearest to the cursor.
  const [tx, ty] = start.playable.reduce((best, cell) =>
    (Math.abs(cell[0] - cx) + Math.abs(cell[1] - cy) <
      Math.abs(best[0] - cx) + Math.abs(best[1] - cy) ? cell : best));
  for (let x = cx; x !== tx; x += Math.sign(tx - cx))
    await press(tx > cx ? "ArrowRight" : "ArrowLeft");
  for (let y = cy; y !== ty; y += Math.sign(ty - cy))
    await press(ty > cy ? "ArrowDown" : "ArrowUp");
  await readUntil((r) => r.cursor && r.cursor[0] === tx && r.cursor[1] === ty,
    `the cursor at (${tx}, ${ty})`);
  await playedMove(tx, ty, () => press(" "));
});

// How many canvas bytes differ from the window's whole picture as the page keeps it (the
// picture moves hand over only their changed parts of): null while the page keeps none.
const staleBytes = (target = page) => target.evaluate(`(() => {
  const canvas = document.getElementById("morvax");
  const kept = canvas.kitImage;
  if (!kept || kept.data.buffer !== Module.HEAPU8.buffer || kept.width !== canvas.width ||
      kept.height !== canvas.height)
    return null;
  const shown = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
  let differ = 0;
  for (let i = 0; i < shown.length; i++)
    differ += shown[i] !== kept.data[i] ? 1 : 0;
  return differ;
})()`);

test("moves hand the canvas only what changed, and it still shows the window's whole picture", async () => {
  for (let move = 0; move < 3; move++) {
    const before = await read();
    if (before.playable.length === 0)
      break;
    const [x, y] = before.playable[before.playable.length - 1];
    // One move by a click, the others by the keys, which also repaint the cursor's cells.
    if (move === 0) {
      await playedMove(x, y, () => click(...cellCentre(x, y)));
    } else {
      const [cx, cy] = before.cursor;
      for (let step = cx; step !== x; step += Math.sign(x - cx))
        await press(x > cx ? "ArrowRight" : "ArrowLeft");
      for (let step = cy; step !== y; step += Math.sign(y - cy))
        await press(y > cy ? "ArrowDown" : "ArrowUp");
      await readUntil((r) => r.cursor && r.cursor[0] === x && r.cursor[1] === y,
        `the cursor at (${x}, ${y})`);
      await playedMove(x, y, () => press(" "));
    }
    assert.equal(await staleBytes(), 0, `after move ${move + 1} the canvas differs from the window's picture`);
  }
});

test("the screen shows the canvas's picture after moves, not an older frame", async () => {
  const rect = await page.evaluate(`(() => {
    const r = document.getElementById("morvax").getBoundingClientRect();
    return { x: r.left, y: r.top, width: r.width, height: r.height };
  })()`);
  const frame = await grab();
  assert.equal(rect.width, frame.width, "the canvas is shown at one screen pixel a canvas pixel");
  const shot = await page.send("Page.captureScreenshot",
    { format: "png", clip: { ...rect, scale: 1 } });
  const shown = execFileSync("convert", ["png:-", "-depth", "8", "rgba:-"],
    { input: Buffer.from(shot.data, "base64"), maxBuffer: 64 << 20 });
  assert.equal(shown.length, frame.bytes.length);
  let differ = 0;
  for (let i = 0; i < shown.length; i++)
    differ += shown[i] !== frame.bytes[i] ? 1 : 0;
  assert.equal(differ, 0, "bytes of the screen differ from the canvas");
});

test("the menus and the About alert are drawn by the kit and leave the window as it was", async () => {
  const before = await grab();
  // The Help menu's title, right of Game's in the menu bar.
  await click(70, 10);
  await readUntil((r) => !r.frame.bytes.equals(before.bytes), "the Help menu to open");
  await press("Escape");
  await readUntil((r) => r.frame.bytes.equals(before.bytes), "the menu to close");

  await press("h", ["alt"]);
  const alert = await readUntil((r) => !r.frame.bytes.equals(before.bytes), "the About alert");
  // The alert lies over the middle of the window, clear of the menu bar.
  const { width, height, bytes } = alert.frame;
  const offset = ((height >> 1) * width + (width >> 1)) * 4;
  const menuRow = (4 * alert.frame.scale * width) * 4;
  assert.notDeepEqual(bytes.subarray(offset, offset + 4), before.bytes.subarray(offset, offset + 4));
  assert.deepEqual(bytes.subarray(0, menuRow), before.bytes.subarray(0, menuRow));
  // Keys go to the alert while it is open: Enter presses its button.
  await press("Enter");
  await readUntil((r) => r.frame.bytes.equals(before.bytes), "the alert to close");
});

test("an action round receives blocks from the feed", async () => {
  // A new round is offered once the running one has ended.
  await press("e", ["ctrl"]);
  await readUntil((r) => r.title === 1, "the title screen after the puzzle round");
  await press("a", ["ctrl"]);
  const start = await readUntil((r) => r.board === 1 && r.fed >= 0, "an action round");
  await readUntil((r) => r.board === 1 && r.fed > start.fed, "blocks from the feed", 8000);
  await press("e", ["ctrl"]);
  await readUntil((r) => r.title === 1, "the title screen after the round");
});

test("a best score is kept in the browser's storage and survives a reload", async () => {
  await press("p", ["ctrl"]);
  const round = await readUntil((r) => r.board === 1, "a puzzle round");
  const [x, y] = round.playable[0];
  await playedMove(x, y, () => click(...cellCentre(x, y)));
  await press("e", ["ctrl"]);
  const title = await readUntil((r) => r.title === 1, "the title screen with the score");
  const stored = await storedScores();
  assert.match(stored ?? "", /^[1-9]\d* \d+\n?$/, `the pair "P A", got ${JSON.stringify(stored)}`);
  await page.waitFor("Module.morvaxStorageSynced()", 5000, "the storage to be written");

  assert.ok(!bestLines(title.frame).equals(bestLines(freshTitle)),
    "the title screen shows a new best score");

  await load(page);
  const again = await readUntil((r) => r.title === 1, "the title screen after the reload");
  assert.equal(await storedScores(), stored);
  assert.ok(bestLines(again.frame).equals(bestLines(title.frame)),
    "the title screen shows the same best scores after the reload");
});

test("Quit (Alt+Q, which the browser leaves alone) ends the game, and the page starts it again", async () => {
  await press("q", ["alt"]);
  await page.waitFor("window.morvaxEnded === true", 5000, "the game to end");
  const text = await page.evaluate("document.body.innerText");
  assert.match(text, /Morvax has ended/);
  assert.match(text, /Play again/);
  const button = await page.evaluate(`(() => {
    const rect = document.getElementById("again").getBoundingClientRect();
    return [rect.left + rect.width / 2, rect.top + rect.height / 2];
  })()`);
  const loaded = new Promise((resolve) => {
    const listener = (message) => {
      if (message.sessionId === page.sessionId && message.method === "Page.loadEventFired") {
        browser.listeners.splice(browser.listeners.indexOf(listener), 1);
        resolve();
      }
    };
    browser.listeners.push(listener);
  });
  await page.send("Input.dispatchMouseEvent", { type: "mousePressed", x: button[0],
    y: button[1], button: "left", buttons: 1, clickCount: 1 });
  await page.send("Input.dispatchMouseEvent", { type: "mouseReleased", x: button[0],
    y: button[1], button: "left", buttons: 0, clickCount: 1 });
  await loaded;
  await page.waitFor("window.morvaxFirstFrame !== undefined", 15000, "the game to start again");
  await readUntil((r) => r.title === 1, "the title screen again");
});

test("at a device-pixel ratio of 2 the game draws at the screen's pixels, and clicks find their cells", async () => {
  const other = await browser.newPage();
  await other.send("Emulation.setDeviceMetricsOverride",
    { width: 800, height: 700, deviceScaleFactor: 2, mobile: false });
  await load(other);
  const title = await readUntil((r) => r.title === 1, "the title screen", 5000, other);
  assert.ok(title.frame.scale >= 2, `drawn at ${title.frame.scale} canvas pixels a pixel`);
  assert.equal(title.frame.width, kGameWidth * title.frame.scale);
  // One canvas pixel per device pixel: sharp, not enlarged by the browser.
  const cssWidth = await other.evaluate("document.getElementById('morvax').getBoundingClientRect().width");
  assert.equal(cssWidth * 2, title.frame.width);
  await press("p", ["ctrl"], other);
  const round = await readUntil((r) => r.board === 1, "a puzzle round", 5000, other);
  const [x, y] = round.playable[round.playable.length - 1];
  await click(...cellCentre(x, y), other);
  const after = await readUntil((r) => r.board === 1 && r.picture !== round.picture,
    "the move to show", 5000, other);
  assertPlayed(round.frame, after.frame, x, y);
});

test("a page opened from a file says how to serve it instead", async () => {
  const other = await browser.newPage();
  await other.navigate("file://" + join(site, "index.html"));
  const text = await other.evaluate("document.body.innerText");
  assert.match(text, /opened from a file/);
  assert.match(text, /scripts\/web\.sh --serve/);
  assert.equal(await other.evaluate("getComputedStyle(document.getElementById('morvax')).display"), "none");
});

test("a stored score file that is a folder, has no contents or no mode is mended quietly", async () => {
  // Written straight into the page's store, as a damaged or older profile could hold them.
  const records = {
    folder: "{ timestamp: new Date(), mode: 16877 }",
    "null contents": "{ timestamp: new Date(), mode: 33188, contents: null }",
    "mode 0": "{ timestamp: new Date(), mode: 0, contents: new Uint8Array([49, 32, 50]) }",
  };
  const other = await browser.newPage();
  await load(other);
  for (const [name, record] of Object.entries(records)) {
    await other.evaluate(`new Promise((resolve, reject) => {
      const request = indexedDB.open("/morvax", 21);
      request.onerror = () => reject(request.error);
      request.onsuccess = () => {
        const db = request.result;
        const transaction = db.transaction(["FILE_DATA"], "readwrite");
        transaction.objectStore("FILE_DATA").put(${record}, "/morvax/Scores.txt");
        transaction.oncomplete = () => { db.close(); resolve(true); };
        transaction.onerror = () => reject(transaction.error);
      };
    })`);
    await load(other);
    const title = await readUntil((r) => r.title === 1, `the title screen (${name})`, 5000, other);
    const quiet = async (when) => assert.doesNotMatch(await other.evaluate("document.body.innerText"),
      /refused|last for this visit|no storage/, `no message about the storage ${when} (${name})`);
    await quiet("on loading");
    await press("p", ["ctrl"], other);
    const round = await readUntil((r) => r.board === 1, `a puzzle round (${name})`, 5000, other);
    const [x, y] = round.playable[0];
    await click(...cellCentre(x, y), other);
    await readUntil((r) => r.board === 1 && r.picture !== round.picture, `the move (${name})`,
      5000, other);
    await press("e", ["ctrl"], other);
    const best = await readUntil((r) => r.title === 1, `the title with the score (${name})`, 5000,
      other);
    assert.ok(!bestLines(best.frame).equals(bestLines(title.frame)), `a new best (${name})`);
    const stored = await storedScores(other);
    assert.match(stored ?? "", /^[1-9]\d* \d+\n?$/, `the pair stored (${name})`);
    await other.waitFor("Module.morvaxStorageSynced()", 5000, "the storage to be written");
    await quiet("after the best");

    await load(other);
    const again = await readUntil((r) => r.title === 1, `the title after the reload (${name})`,
      5000, other);
    assert.equal(await storedScores(other), stored);
    assert.ok(bestLines(again.frame).equals(bestLines(best.frame)),
      `the best survives the reload (${name})`);
    await quiet("after the reload");
  }
});

test("storage refused: the page says so and the game still plays", async () => {
  const other = await browser.newPage();
  await other.send("Page.addScriptToEvaluateOnNewDocument", { source: `
    IDBFactory.prototype.open = function() {
      throw new DOMException("refused for the test", "SecurityError");
    };` });
  await load(other);
  await readUntil((r) => r.title === 1, "the title screen", 5000, other);
  const text = await other.evaluate("document.body.innerText");
  assert.match(text, /scores last for this visit/);
  await press("p", ["ctrl"], other);
  await readUntil((r) => r.board === 1, "a puzzle round without storage", 5000, other);
});

test("WebAssembly turned off: the page says what to do", async () => {
  // V8 without its compilers, as hardened browser modes run it, has no WebAssembly.
  const plain = await Browser.launch(["--js-flags=--jitless"]);
  try {
    const other = await plain.newPage();
    await other.navigate(origin);
    const text = await other.evaluate("document.body.innerText");
    assert.match(text, /needs WebAssembly/);
  } finally {
    await plain.close();
  }
});
