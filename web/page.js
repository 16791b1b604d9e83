// The page that plays a game published with `miravel-pack web`: it fetches
// the game's archive (game.tar) and the font with a progress bar, keeps the
// saves in IndexedDB, scales the canvas to the window, starts sound on the
// first click, shows the engine's errors, and runs the engine (miravel.js).
//
// Headless, for tests and automation, with the same options as the program:
//   index.html?headless&events=events.txt&max-ms=120000&dump&screenshot&audio&report=/result
// events names a file in the game folder; dump, screenshot and the mixed
// sound (audio, a WAV file) are kept in the page (window.miravelResult, with
// the run's time in runMs) and, with report, posted there as JSON. A
// headless run starts with no saves and keeps none, unless `saves` is given:
// then it keeps them in IndexedDB as a player's page does.
"use strict";

(function () {
  const $ = (id) => document.getElementById(id);
  const params = new URLSearchParams(location.search);
  const headless = params.has("headless");
  const errors = $("errors");
  const status = $("status");

  function showError(text) {
    errors.hidden = false;
    errors.textContent += text + "\n";
  }
  // The program's end comes as onExit, or, when it ends from a wait the
  // browser resumed (its runtime then kept alive), as an uncaught ExitStatus:
  // the end, not an error.
  let programEnded = () => {};
  window.addEventListener("error", (e) => {
    if (e.error && e.error.name === "ExitStatus") {
      e.preventDefault();
      programEnded(e.error.status);
      return;
    }
    showError(String(e.message || e));
  });
  window.addEventListener("unhandledrejection", (e) => showError(String(e.reason)));

  // --- tar archives (ustar: the game, and the exported saves) -----------------
  function* untar(bytes) {
    const text = (a, b) => new TextDecoder().decode(bytes.subarray(a, b)).replace(/\0.*$/s, "");
    for (let at = 0; at + 512 <= bytes.length; ) {
      if (bytes[at] === 0) break;
      const name = text(at + 345, at + 500) ? text(at + 345, at + 500) + "/" + text(at, at + 100) : text(at, at + 100);
      const size = parseInt(text(at + 124, at + 136).trim() || "0", 8);
      const type = String.fromCharCode(bytes[at + 156] || 48);
      const data = bytes.subarray(at + 512, at + 512 + size);
      yield { name, type, data };
      at += 512 + Math.ceil(size / 512) * 512;
    }
  }
  // A name inside the folder: relative, without "." or ".." parts.
  function safeName(name) {
    const parts = name.split("/").filter((p) => p !== "");
    if (!parts.length || name.startsWith("/") || parts.some((p) => p === "." || p === "..")) return null;
    return parts.join("/");
  }
  function tar(files) {
    const blocks = [];
    const enc = new TextEncoder();
    for (const { name, data } of files) {
      const h = new Uint8Array(512);
      const put = (s, at, len) => h.set(enc.encode(s).subarray(0, len), at);
      put(name, 0, 100);
      put("0000644\0", 100, 8);
      put("0000000\0", 108, 8);
      put("0000000\0", 116, 8);
      put(data.length.toString(8).padStart(11, "0") + "\0", 124, 12);
      put(Math.floor(Date.now() / 1000).toString(8).padStart(11, "0") + "\0", 136, 12);
      put("        ", 148, 8);
      h[156] = 48;
      put("ustar\0" + "00", 257, 8);
      let sum = 0;
      for (const b of h) sum += b;
      put(sum.toString(8).padStart(6, "0") + "\0 ", 148, 8);
      blocks.push(h, data, new Uint8Array((512 - (data.length % 512)) % 512));
    }
    blocks.push(new Uint8Array(1024));
    return new Blob(blocks, { type: "application/x-tar" });
  }

  // --- fetching with progress ---------------------------------------------------
  const loaded = {}, totals = {};
  function progress() {
    let got = 0, all = 0;
    for (const k in totals) { got += loaded[k] || 0; all += totals[k]; }
    $("progress").value = all ? got / all : 0;
    $("loading-text").textContent = "読み込み中… " + Math.round(got / 1024) + " / " + Math.round(all / 1024) + " KB";
  }
  async function fetchBytes(url, expected) {
    const response = await fetch(url);
    if (!response.ok) throw new Error(url + ": " + response.status + " " + response.statusText);
    totals[url] = Number(response.headers.get("Content-Length")) || expected || 0;
    const reader = response.body.getReader();
    const chunks = [];
    let size = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      chunks.push(value);
      size += value.length;
      loaded[url] = size;
      progress();
    }
    const bytes = new Uint8Array(size);
    let at = 0;
    for (const c of chunks) { bytes.set(c, at); at += c.length; }
    return bytes;
  }

  // --- the file system ------------------------------------------------------------
  function makeFolders(FS, path) {
    let at = "";
    for (const p of path.split("/").filter(Boolean)) {
      at += "/" + p;
      try { FS.mkdir(at); } catch (e) { /* there already */ }
    }
  }
  function walk(FS, folder, base, out) {
    for (const name of FS.readdir(folder)) {
      if (name === "." || name === "..") continue;
      const path = folder + "/" + name, rel = base ? base + "/" + name : name;
      const st = FS.stat(path);
      if (FS.isDir(st.mode)) walk(FS, path, rel, out);
      else out.push({ name: rel, data: FS.readFile(path) });
    }
    return out;
  }

  let saveFolder = null, syncing = false, waiting = null;
  // Writes the save folder to IndexedDB (the engine writes into memory);
  // `done` runs once what is in memory now is stored. A call during a sync
  // makes one more sync after it, for every caller that came meanwhile.
  function syncSaves(done) {
    if (!saveFolder) return done && done();
    if (syncing) {
      waiting = waiting || [];
      if (done) waiting.push(done);
      return;
    }
    syncing = true;
    Module.FS.syncfs(false, (err) => {
      syncing = false;
      if (err) showError("セーブデータを保存できません: " + err);
      if (done) done();
      if (waiting) {
        const callers = waiting;
        waiting = null;
        syncSaves(() => callers.forEach((f) => f()));
      }
    });
  }

  // --- the canvas: the picture scaled to the window, its aspect kept -------------
  const canvas = $("canvas");
  function fit() {
    const stage = $("stage");
    const w = canvas.width, h = canvas.height;
    if (!w || !h || document.fullscreenElement) return;
    const k = Math.min(stage.clientWidth / w, stage.clientHeight / h);
    canvas.style.width = Math.floor(w * k) + "px";
    canvas.style.height = Math.floor(h * k) + "px";
  }
  new ResizeObserver(fit).observe($("stage"));
  new MutationObserver(fit).observe(canvas, { attributes: true, attributeFilter: ["width", "height"] });

  // The browser's input method types into a hidden text input laid over the
  // engine's edit field while one shows; its text goes to the engine as the
  // window's text events. Keys that only serve the input method (composing,
  // confirming) stay away from the engine.
  const ime = document.createElement("input");
  ime.setAttribute("aria-label", "文字入力");
  ime.style.cssText = "position: absolute; opacity: 0; border: 0; padding: 0; pointer-events: none;";
  document.body.appendChild(ime);
  let imeOn = false;
  const typed = (text, composing) => Module.ccall("miravel_web_text", null, ["string", "number"], [text, composing]);
  function textInput(on, x, y, w, h) {
    if (!on) {
      if (imeOn) { imeOn = false; ime.blur(); canvas.focus(); }
      return;
    }
    const r = canvas.getBoundingClientRect(), k = r.width / canvas.width;
    Object.assign(ime.style, { left: r.left + x * k + "px", top: r.top + y * k + "px",
                               width: Math.max(1, w * k) + "px", height: Math.max(1, h * k) + "px" });
    if (!imeOn) { imeOn = true; ime.value = ""; ime.focus(); }
  }
  ime.addEventListener("compositionupdate", (e) => typed(e.data || "", 1));
  ime.addEventListener("compositionend", (e) => {
    typed("", 1);
    if (e.data) typed(e.data, 0);
    ime.value = "";
  });
  ime.addEventListener("input", (e) => {
    if (e.isComposing) return;
    if (e.inputType === "insertText" && e.data) typed(e.data, 0);
    ime.value = "";
  });
  ime.addEventListener("keypress", (e) => e.stopPropagation());
  ime.addEventListener("keydown", (e) => { if (e.isComposing || e.keyCode === 229) e.stopPropagation(); });

  // Browsers start sound only after the player's first click or key.
  function resumeSound() {
    const ctx = Module.SDL2 && Module.SDL2.audioContext;
    if (ctx && ctx.state !== "running") ctx.resume();
    $("sound").hidden = true;
  }
  for (const ev of ["pointerdown", "keydown"]) window.addEventListener(ev, resumeSound, { capture: true });

  // --- start ----------------------------------------------------------------------
  async function start() {
    const game = await (await fetch("game.json")).json();
    document.title = game.title || game.id;
    const id = safeName(game.id) || "game";
    const gameFolder = "/games/" + id;
    // The General MIDI soundfont comes with a game that plays MIDI.
    const soundFontName = game.soundfont && safeName(game.soundfont);
    const [archive, font, soundFont] = await Promise.all([fetchBytes(game.archive, game.bytes), fetchBytes("ipag.ttf"),
                                                          soundFontName ? fetchBytes(soundFontName) : null]);
    const fontsConf = await (await fetch("fonts.conf")).text();

    const args = [];
    let dumpPath = null, shotPath = null, audioPath = null, startedAt = 0;
    const keepSaves = !headless || params.has("saves");
    if (headless) {
      args.push("--headless");
      const events = params.get("events");
      if (events) {
        const name = safeName(events);
        if (!name) throw new Error("events: a file of the game folder is needed, not " + events);
        args.push("--events", gameFolder + "/" + name);
      }
      const maxMs = params.get("max-ms");
      if (maxMs !== null) args.push("--max-ms", maxMs);
      if (params.has("dump")) args.push("--dump", (dumpPath = "/out/dump.json"));
      if (params.has("screenshot")) args.push("--screenshot", (shotPath = "/out/screenshot.png"));
      if (params.has("audio")) args.push("--audio-out", (audioPath = "/out/audio.wav"));
    }
    args.push(gameFolder);

    window.Module = {
      canvas,
      miravelTextInput: textInput,
      arguments: args,
      print: (text) => console.log(text),
      printErr: (text) => {
        console.warn(text);
        status.textContent = text;
      },
      preRun: [() => {
        const FS = Module.FS;
        // The font where the desktop has it, found through fontconfig.
        makeFolders(FS, "/usr/share/fonts/opentype/ipafont-gothic");
        FS.writeFile("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", font);
        // The soundfont where the desktop has it.
        if (soundFont) {
          makeFolders(FS, "/usr/share/sounds/sf2");
          FS.writeFile("/usr/share/sounds/sf2/TimGM6mb.sf2", soundFont);
        }
        makeFolders(FS, "/etc/fonts");
        FS.writeFile("/etc/fonts/fonts.conf", fontsConf);
        makeFolders(FS, "/out");
        // The game, read-only: the engine then keeps its saves and settings
        // in the data folder, which lives in IndexedDB.
        makeFolders(FS, gameFolder);
        const folders = new Set();
        for (const entry of untar(archive)) {
          const name = safeName(entry.name);
          if (!name) continue;
          const path = gameFolder + "/" + name;
          if (entry.type === "5") { makeFolders(FS, path); folders.add(path); continue; }
          if (entry.type !== "0") continue;
          makeFolders(FS, path.slice(0, path.lastIndexOf("/")));
          FS.writeFile(path, entry.data);
        }
        const lock = (path) => {
          for (const name of FS.readdir(path)) {
            if (name === "." || name === "..") continue;
            const sub = path + "/" + name;
            if (FS.isDir(FS.stat(sub).mode)) lock(sub);
            else FS.chmod(sub, 0o444);
          }
          FS.chmod(path, 0o555);
        };
        lock(gameFolder);
        const data = "/save/" + id;
        makeFolders(FS, data);
        Module.ENV.XDG_DATA_HOME = data;
        Module.ENV.XDG_CONFIG_HOME = data + "/config";
        Module.ENV.XDG_RUNTIME_DIR = "/tmp";
        Module.ENV.HOME = data;
        if (keepSaves) {
          FS.mount(Module.IDBFS, {}, data);
          saveFolder = data + "/miravel/" + id;
          Module.addRunDependency("saves");
          FS.syncfs(true, (err) => {
            if (err) showError("セーブデータを読めません: " + err);
            makeFolders(FS, saveFolder);
            Module.removeRunDependency("saves");
          });
        }
      }],
      onRuntimeInitialized: () => {
        startedAt = performance.now();
        $("loading").hidden = true;
        if (!headless) {
          $("sound").hidden = false;
          canvas.focus();
          setInterval(() => syncSaves(), 2000);
        }
      },
      onExit: (code) => finish(code),
      onAbort: (what) => showError("エンジンが止まりました: " + what),
    };

    let finished = false;
    function finish(code) {
      if (finished) return;
      finished = true;
      status.textContent = "終了しました（" + code + "）";
      const runMs = performance.now() - startedAt;
      // The result once the saves are stored: a reload then finds them.
      syncSaves(() => { if (headless) report(code, runMs); });
    }
    function report(code, runMs) {
      const FS = Module.FS;
      const read = (path) => { try { return FS.readFile(path); } catch (e) { return null; } };
      const base64 = (bytes) => {
        if (!bytes) return null;
        let s = "";
        for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        return btoa(s);
      };
      const dump = dumpPath && read(dumpPath);
      window.miravelResult = { exit: code, dump: dump ? new TextDecoder().decode(dump) : null,
                               screenshot: base64(shotPath && read(shotPath)), audio: base64(audioPath && read(audioPath)),
                               runMs };
      const report = params.get("report");
      // Only to this page's own server.
      if (report && new URL(report, location.href).origin === location.origin)
        fetch(report, { method: "POST", headers: { "Content-Type": "application/json" },
                        body: JSON.stringify(window.miravelResult) });
    }

    programEnded = finish;
    window.addEventListener("pagehide", () => syncSaves());
    document.addEventListener("visibilitychange", () => { if (document.hidden) syncSaves(); });

    $("export").onclick = () => {
      if (!saveFolder) return;
      syncSaves();
      const files = walk(Module.FS, "/save/" + id, "", []);
      const a = document.createElement("a");
      a.href = URL.createObjectURL(tar(files));
      a.download = id + "-saves.tar";
      a.click();
      setTimeout(() => URL.revokeObjectURL(a.href), 10000);
    };
    $("import").onchange = async (ev) => {
      const file = ev.target.files[0];
      if (!file || !saveFolder) return;
      const FS = Module.FS, base = "/save/" + id;
      let count = 0;
      for (const entry of untar(new Uint8Array(await file.arrayBuffer()))) {
        const name = safeName(entry.name);
        if (!name || entry.type !== "0") continue;
        const path = base + "/" + name;
        makeFolders(FS, path.slice(0, path.lastIndexOf("/")));
        FS.writeFile(path, entry.data);
        ++count;
      }
      if (!count) { showError(file.name + ": セーブデータが入っていません"); return; }
      // The engine reads its saves at start: the page starts again.
      syncSaves(() => location.reload());
    };
    $("export").hidden = $("import").parentElement.hidden = headless;

    const script = document.createElement("script");
    script.src = "miravel.js";
    script.onerror = () => showError("miravel.js を読み込めません");
    document.body.appendChild(script);
  }

  start().catch((e) => showError("ゲームを始められません: " + (e && e.message ? e.message : e)));
})();
