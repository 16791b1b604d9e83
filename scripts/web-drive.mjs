// Plays a published web folder in headless Chromium through its debugging
// protocol, as a player would: clicks and keys at picture coordinates, and
// screenshots of the page. For looking at the web build and timing it, and
// for the test of saves across reloads (scripts/test-web).
//
//   node scripts/web-drive.mjs DEBUG_PORT URL STEPS.json OUTDIR
//
// STEPS is a list of ["wait", ms] | ["click", x, y] | ["rclick", x, y] |
// ["move", x, y] | ["key", "F11"] | ["shot", "name"] | ["eval", "js", "name"] |
// ["reload"] (the page again, once it has loaded) | ["ime", "text"] (the input
// method composing) | ["insert", "text"] (text the input method commits) |
// ["click-element", "#id"] | ["downloads", "DIR"] (where downloads go) |
// ["upload", "#id", "FILE"] (a file chosen in a file input) |
// ["navigate", "?query"] (the page with another query, which later reloads keep) |
// ["result", "name", ms] (waits that long at most for a headless run's
// window.miravelResult, forgets it, and writes it to OUTDIR/name.json) |
// ["clear-storage"] (the site's IndexedDB) | ["wait-file", "PATH", ms] (a download)
// (x, y picture pixels; "eval" writes its value to OUTDIR/name.json).
// A step that fails ends the program with status 1.
import { randomBytes } from "node:crypto";
import { existsSync, writeFileSync } from "node:fs";
import net from "node:net";

const [port, startUrl, stepsFile, outDir] = process.argv.slice(2);
let url = startUrl;
const steps = JSON.parse((await import("node:fs")).readFileSync(stepsFile, "utf8"));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// The page's console and its uncaught errors, the last ones kept to tell
// why a step failed.
const consoleLines = [];
function fail(message) {
  console.error("web-drive: " + message + (consoleLines.length ? "\nthe page's console:\n  " + consoleLines.join("\n  ") : ""));
  process.exit(1);
}

// The debugging protocol's WebSocket, the client's side of it: text
// messages, pings answered (Debian's node 18 has no WebSocket of its own).
function connect(address) {
  const u = new URL(address);
  return new Promise((resolve, reject) => {
    const socket = net.connect(Number(u.port), u.hostname);
    const api = { onmessage: () => {}, send: (text) => frame(1, Buffer.from(text)), close: () => socket.end() };
    let buf = Buffer.alloc(0), open = false, parts = [];
    function frame(op, payload) {
      const n = payload.length, mask = randomBytes(4);
      const head = Buffer.alloc(n < 126 ? 2 : n < 65536 ? 4 : 10);
      head[0] = 0x80 | op;
      head[1] = 0x80 | (n < 126 ? n : n < 65536 ? 126 : 127);
      if (n >= 126 && n < 65536) head.writeUInt16BE(n, 2);
      else if (n >= 65536) head.writeBigUInt64BE(BigInt(n), 2);
      const body = Buffer.from(payload);
      for (let i = 0; i < n; ++i) body[i] ^= mask[i & 3];
      socket.write(Buffer.concat([head, mask, body]));
    }
    socket.on("error", reject);
    socket.on("connect", () => socket.write(`GET ${u.pathname}${u.search} HTTP/1.1\r\nHost: ${u.host}\r\n` +
      "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n" +
      `Sec-WebSocket-Key: ${randomBytes(16).toString("base64")}\r\n\r\n`));
    socket.on("data", (data) => {
      buf = Buffer.concat([buf, data]);
      if (!open) {
        const end = buf.indexOf("\r\n\r\n");
        if (end < 0) return;
        const head = buf.subarray(0, end).toString();
        if (!head.startsWith("HTTP/1.1 101")) return reject(new Error("no WebSocket: " + head.split("\r\n")[0]));
        buf = buf.subarray(end + 4);
        open = true;
        resolve(api);
      }
      for (;;) {
        if (buf.length < 2) return;
        let n = buf[1] & 0x7f, at = 2;
        if (n === 126) { if (buf.length < 4) return; n = buf.readUInt16BE(2); at = 4; }
        else if (n === 127) { if (buf.length < 10) return; n = Number(buf.readBigUInt64BE(2)); at = 10; }
        if (buf.length < at + n) return;
        const op = buf[0] & 0x0f, fin = buf[0] & 0x80, payload = buf.subarray(at, at + n);
        buf = buf.subarray(at + n);
        if (op === 0 || op === 1) {
          parts.push(payload);
          if (fin) {
            const text = Buffer.concat(parts).toString();
            parts = [];
            api.onmessage({ data: text });
          }
        } else if (op === 9) frame(10, payload);
      }
    });
  });
}

let target = null;
for (let i = 0; i < 100 && !target; ++i) {
  try {
    const list = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json();
    target = list.find((t) => t.type === "page");
  } catch (e) { /* not up yet */ }
  if (!target) await sleep(100);
}
if (!target) fail("no page to drive");
const ws = await connect(target.webSocketDebuggerUrl);
let next = 1;
const waiting = new Map();
ws.onmessage = (m) => {
  const msg = JSON.parse(m.data);
  if (msg.method === "Runtime.consoleAPICalled" || msg.method === "Runtime.exceptionThrown") {
    const p = msg.params;
    consoleLines.push(p.args ? p.args.map((a) => a.value ?? a.description).join(" ")
                             : p.exceptionDetails.exception?.description ?? p.exceptionDetails.text);
    if (consoleLines.length > 20) consoleLines.shift();
  }
  if (msg.id && waiting.has(msg.id)) {
    waiting.get(msg.id)(msg);
    waiting.delete(msg.id);
  }
};
function send(method, params = {}) {
  const id = next++;
  ws.send(JSON.stringify({ id, method, params }));
  return new Promise((r) => waiting.set(id, r));
}
async function evaluate(expression) {
  const r = await send("Runtime.evaluate", { expression, returnByValue: true, awaitPromise: true });
  return r.result && r.result.result ? r.result.result.value : undefined;
}
// Page coordinates of a picture pixel: the canvas is scaled by the page and
// holds the menu bar's rows above the picture (a 640 x 480 one).
async function toPage(x, y) {
  const [left, top, sx, sy, menu] = await evaluate(`(() => { const c = document.getElementById("canvas");
    const r = c.getBoundingClientRect(); return [r.left, r.top, r.width / c.width, r.height / c.height,
    c.height - 480]; })()`);
  return [left + x * sx, top + (y + menu) * sy];
}
async function mouse(type, x, y, button = "none", clickCount = 0) {
  await send("Input.dispatchMouseEvent", { type, x, y, button, clickCount });
}

async function load() {
  await send("Page.navigate", { url });
  await sleep(500);
  for (let i = 0; i < 600; ++i) {
    if (await evaluate(`document.getElementById("loading") && document.getElementById("loading").hidden`)) break;
    await sleep(100);
  }
}
await send("Page.enable");
await send("Runtime.enable");
// When the page first draws into a canvas (window.miravelFirstDraw, ms from
// the start of the navigation), for timing the start-up.
await send("Page.addScriptToEvaluateOnNewDocument", { source: `(() => {
  const seen = () => { if (window.miravelFirstDraw === undefined) window.miravelFirstDraw = performance.now(); };
  for (const [type, names] of [[CanvasRenderingContext2D, ["putImageData", "drawImage"]],
                               [WebGLRenderingContext, ["drawArrays", "drawElements"]],
                               [WebGL2RenderingContext, ["drawArrays", "drawElements"]]])
    for (const name of names) {
      const original = type.prototype[name];
      type.prototype[name] = function (...args) { seen(); return original.apply(this, args); };
    }
})();` });
await load();
for (const step of steps) {
  const [verb, a, b] = step;
  if (verb === "wait") await sleep(a);
  else if (verb === "reload") await load();
  else if (verb === "navigate") {
    url = new URL(a, startUrl).href;
    await load();
  } else if (verb === "result") {
    let result;
    for (let waited = 0; waited < b && !result; waited += 100) {
      result = await evaluate(`(() => { const r = window.miravelResult; delete window.miravelResult; return r; })()`);
      if (!result) await sleep(100);
    }
    if (!result) fail(`no result from the page after ${b} ms (${await evaluate(`document.getElementById("errors").textContent`)})`);
    writeFileSync(`${outDir}/${a}.json`, JSON.stringify(result));
  } else if (verb === "clear-storage") {
    await send("Storage.clearDataForOrigin", { origin: new URL(url).origin, storageTypes: "indexeddb" });
  } else if (verb === "wait-file") {
    for (let waited = 0; !existsSync(a); waited += 100) {
      if (waited >= b) fail(`no file ${a} after ${b} ms`);
      await sleep(100);
    }
  }
  else if (verb === "ime") await send("Input.imeSetComposition", { text: a, selectionStart: a.length, selectionEnd: a.length });
  else if (verb === "insert") await send("Input.insertText", { text: a });
  else if (verb === "click-element") await evaluate(`document.querySelector(${JSON.stringify(a)}).click()`);
  else if (verb === "downloads") await send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: a });
  else if (verb === "upload") {
    const doc = await send("DOM.getDocument");
    const found = await send("DOM.querySelector", { nodeId: doc.result.root.nodeId, selector: a });
    await send("DOM.setFileInputFiles", { nodeId: found.result.nodeId, files: [b] });
  }
  else if (verb === "move") { const [x, y] = await toPage(a, b); await mouse("mouseMoved", x, y); }
  else if (verb === "click" || verb === "rclick") {
    const [x, y] = await toPage(a, b);
    const button = verb === "click" ? "left" : "right";
    await mouse("mouseMoved", x, y);
    await mouse("mousePressed", x, y, button, 1);
    await sleep(30);
    await mouse("mouseReleased", x, y, button, 1);
  } else if (verb === "key") {
    const keys = { F11: [122, "F11"], Escape: [27, "Escape"], Return: [13, "Enter"] };
    const [code, key] = keys[a];
    await send("Input.dispatchKeyEvent", { type: "rawKeyDown", windowsVirtualKeyCode: code, key, code: key });
    await sleep(30);
    await send("Input.dispatchKeyEvent", { type: "keyUp", windowsVirtualKeyCode: code, key, code: key });
  } else if (verb === "shot") {
    const r = await send("Page.captureScreenshot", { format: "png" });
    writeFileSync(`${outDir}/${a}.png`, Buffer.from(r.result.data, "base64"));
  } else if (verb === "eval") {
    writeFileSync(`${outDir}/${b}.json`, JSON.stringify(await evaluate(a)));
  } else {
    fail("unknown step " + verb);
  }
}
ws.close();
