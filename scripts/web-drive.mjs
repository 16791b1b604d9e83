// Plays a published web folder in headless Chromium through its debugging
// protocol, as a player would: clicks and keys at picture coordinates, and
// screenshots of the page. For looking at the web build and timing it; the
// test (scripts/test-web) needs none of this.
//
//   node --experimental-websocket scripts/web-drive.mjs DEBUG_PORT URL STEPS.json OUTDIR
//
// STEPS is a list of ["wait", ms] | ["click", x, y] | ["rclick", x, y] |
// ["move", x, y] | ["key", "F11"] | ["shot", "name"] | ["eval", "js", "name"] |
// ["reload"] (the page again, once it has loaded) | ["ime", "text"] (the input
// method composing) | ["insert", "text"] (text the input method commits) |
// ["click-element", "#id"] | ["downloads", "DIR"] (where downloads go) |
// ["upload", "#id", "FILE"] (a file chosen in a file input)
// (x, y picture pixels; "eval" writes its value to OUTDIR/name.json).
import { writeFileSync } from "node:fs";

const [port, url, stepsFile, outDir] = process.argv.slice(2);
const steps = JSON.parse((await import("node:fs")).readFileSync(stepsFile, "utf8"));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

let target = null;
for (let i = 0; i < 100 && !target; ++i) {
  try {
    const list = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json();
    target = list.find((t) => t.type === "page");
  } catch (e) { /* not up yet */ }
  if (!target) await sleep(100);
}
if (!target) throw new Error("no page to drive");
const ws = new WebSocket(target.webSocketDebuggerUrl);
await new Promise((r, j) => { ws.onopen = r; ws.onerror = j; });
let next = 1;
const waiting = new Map();
ws.onmessage = (m) => {
  const msg = JSON.parse(m.data);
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
    throw new Error("unknown step " + verb);
  }
}
ws.close();
