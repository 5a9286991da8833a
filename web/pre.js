// The page's side of the game (runs inside the generated script, before the game starts):
// the command line from the page's address, the saved data in IndexedDB, the automation bridge,
// the audio unlock, the canvas and safe-area hand-over and the player's own song files. See web/shell.html for the page.
(function () {
  const params = new URLSearchParams(typeof location !== 'undefined' ? location.search : '');
  const dataDir = '/data';
  // The page is served from one origin with its content: songs download from beside it.
  const contentUrl = location.origin + '/';
  const args = ['--data-dir', dataDir + '/velotunnel', '--assets', '/assets', '--content-url',
                contentUrl, '--promo-url', contentUrl];
  if (params.get('automation') === '1') args.push('--script', 'page');
  // A few of the desktop options, for tests and for trying things: nothing else is taken.
  for (const name of ['ads', 'seed', 'audio-lock']) {
    const v = params.get(name);
    if (v !== null && /^[A-Za-z0-9_.,-]{1,32}$/.test(v)) args.push('--' + name, v);
  }
  // The bot plays the runs (tests, demos).
  if (params.get('autoplay') === '1') args.push('--autoplay');
  Module.arguments = (Module.arguments || []).concat(args);

  let readyResolve;
  Module.vtReady = new Promise((resolve) => { readyResolve = resolve; });
  // The game's own loading screen is on the canvas (the launcher before it draws nothing): the
  // page's loading screen stays over the canvas until then.
  let shownResolve;
  Module.vtShown = new Promise((resolve) => { shownResolve = resolve; });
  Module.vtPageShown = () => shownResolve();
  let started = false;
  Module.vtPageReady = () => {
    started = true;
    readyResolve();
    if (Module.vtPendingSize) Module.vtCanvasResized(...Module.vtPendingSize);
    if (Module.vtPendingSafe) Module.vtSetSafeArea(...Module.vtPendingSafe);
  };

  // Saved data: IndexedDB under the data folder, loaded before the game starts, copied back
  // after every save (one copy at a time; another follows if more changed meanwhile).
  let persisting = false, again = false;
  Module.vtPersist = () => {
    if (persisting) { again = true; return; }
    persisting = true;
    FS.syncfs(false, (err) => {
      persisting = false;
      if (err) console.error('velotunnel: saving to the browser failed: ' + err);
      if (again) { again = false; Module.vtPersist(); }
    });
  };
  Module.vtPersistIdle = () => !persisting && !again;
  Module.preRun = [].concat(Module.preRun || [], () => {
    FS.mkdir(dataDir);
    FS.mount(IDBFS, {}, dataDir);
    addRunDependency('vt-saved-data');
    FS.syncfs(true, (err) => {
      if (err) console.error('velotunnel: the saved data could not be read: ' + err);
      removeRunDependency('vt-saved-data');
    });
  });

  // Automation: one command line at a time, answered with the driver's JSON lines.
  const waiting = [];
  Module.vtBridgeReply = (text) => {
    const done = waiting.shift();
    if (done) done(text.split('\n').filter((l) => l.length > 0));
  };
  Module.vtBridge = {
    send(line) {
      return Module.vtReady.then(() => new Promise((resolve) => {
        waiting.push(resolve);
        Module.ccall('vt_bridge_push', null, ['string'], [String(line)]);
      }));
    },
  };

  // Browsers start sound only after a gesture on the page.
  const audioContexts = () => {
    if (typeof AL === 'undefined' || !AL.contexts) return [];
    return Object.values(AL.contexts).filter((c) => c && c.audioCtx).map((c) => c.audioCtx);
  };
  let hidden = false;
  Module.vtUnlockAudio = () => {
    if (hidden) return;  // a key or a touch that reaches a page being hidden starts nothing
    try {
      for (const a of audioContexts()) if (a.state !== 'running') a.resume().catch(() => {});
    } catch (e) {
      console.error('velotunnel: the sound could not be started: ' + e);
    }
  };

  // Out of sight (another tab or app, the screen off, the page left for another): the sound
  // stops at once, as a browser would otherwise play the song on in the background, and the
  // game pauses a run in a frame of its own (a hidden page gets no display frames). Back in
  // sight, the sound runs again under the pause panel.
  const setHidden = (now) => {
    if (now === hidden) return;
    hidden = now;
    try {
      for (const a of audioContexts()) {
        // Without a gesture on the page so far, a resume waits for one (vtUnlockAudio).
        if (now && a.state === 'running') a.suspend().catch(() => {});
        else if (!now && a.state === 'suspended') a.resume().catch(() => {});
      }
    } catch (e) {
      console.error('velotunnel: the sound could not be ' + (now ? 'stopped: ' : 'restarted: ') + e);
    }
    if (started) Module.ccall('vt_page_hidden', null, ['number'], [now ? 1 : 0]);
  };
  // (This script runs in the game's worker threads too, which have no document.)
  if (typeof document !== 'undefined') {
    document.addEventListener('visibilitychange',
                              () => setHidden(document.visibilityState === 'hidden'));
    window.addEventListener('pagehide', () => setHidden(true));
    // Back from the browser's back-forward cache: the page is in sight again.
    window.addEventListener('pageshow', (e) => { if (e.persisted) setHidden(false); });
  }

  // The player's own songs: picked with the device's file picker (the game's ADD A SONG) or
  // dropped on the page. Each file's bytes go into the page's memory, not the saved data (the
  // game keeps the song it makes of them), and the game takes it as a file dropped on its window.
  let picked = 0;
  Module.vtAddFiles = async (files) => {
    for (const file of files) {
      try {
        const bytes = new Uint8Array(await file.arrayBuffer());
        // A folder per file keeps its own name, which the game shows.
        const dir = '/tmp/picked/' + (++picked);
        FS.mkdirTree(dir);
        const path = dir + '/' + (file.name.replace(/[\/\\]/g, '_') || 'song');
        FS.writeFile(path, bytes);
        Module.ccall('vt_file_dropped', null, ['string'], [path]);
      } catch (e) {
        console.error('velotunnel: ' + file.name + ' could not be read: ' + e);
      }
    }
  };
  // The game is done with one (its song is stored, or it was refused): its copy goes.
  Module.vtReleaseFile = (path) => {
    if (!path.startsWith('/tmp/picked/')) return;
    try {
      FS.unlink(path);
      FS.rmdir(path.substring(0, path.lastIndexOf('/')));
    } catch (e) {
      // Already gone: nothing to free.
    }
  };
  Module.vtPickFiles = (accept) => {
    const input = document.createElement('input');
    input.type = 'file';
    input.accept = accept;
    input.multiple = true;
    input.style.display = 'none';
    input.addEventListener('change', () => {
      Module.vtAddFiles(Array.from(input.files || []));
      input.remove();
    });
    document.body.appendChild(input);
    input.click();
  };
  if (typeof document !== 'undefined') {
    const carriesFiles = (e) => e.dataTransfer && Array.from(e.dataTransfer.types).includes('Files');
    document.addEventListener('dragover', (e) => {
      if (!carriesFiles(e)) return;
      e.preventDefault();
      e.dataTransfer.dropEffect = 'copy';
    });
    document.addEventListener('drop', (e) => {
      if (!carriesFiles(e)) return;
      e.preventDefault();
      if (started) Module.vtAddFiles(Array.from(e.dataTransfer.files));
    });
  }

  // Given in backing pixels; the game's window is sized in CSS pixels and draws at the
  // device's pixel ratio, as a high-density desktop window does.
  Module.vtCanvasResized = (w, h) => {
    if (!started) { Module.vtPendingSize = [w, h]; return; }
    const r = window.devicePixelRatio || 1;
    Module.ccall('vt_canvas_resized', null, ['number', 'number'],
                 [Math.max(1, Math.round(w / r)), Math.max(1, Math.round(h / r))]);
  };
  Module.vtSetSafeArea = (top, right, bottom, left) => {
    if (!started) { Module.vtPendingSafe = [top, right, bottom, left]; return; }
    Module.ccall('vt_set_safe_area', null, ['number', 'number', 'number', 'number'],
                 [top | 0, right | 0, bottom | 0, left | 0]);
  };
})();
