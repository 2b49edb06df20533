// The page around the converter: reports in, converted in turn order, the
// maps kept in the browser, the galaxy drawn. Every text that comes from a
// report or a map file reaches the page through textContent or an attribute
// setter, never as markup.
(function () {
  'use strict';

  const MAP_KEY = 'turnconv.map:';  // + game name; the map file's bytes in base64
  const SVG_NS = 'http://www.w3.org/2000/svg';

  // Why each stop code ends a run, in the player's words.
  const STOP_REASONS = {
    0: 'no galaxy size was given, so no map file was made',
    1: 'no report was named',
    2: 'the report could not be read',
    3: 'the file is not a turn report: it has no header line "Nebrix ... Turn ..."',
    4: 'the run was ended on purpose',
    41: 'a planet name that no planet of the map has',
    42: 'the bombings section has no column line',
    72: 'the ships-in-production section has no column line',
    99: 'the intelligence section has no column line',
    100: 'the report has no complete text map',
    103: 'the player status section or its column line is missing',
    104: 'a ship designs table has no column line',
    106: 'the incoming groups section has no column line',
    107: 'a planets or routing table has no column line',
    108: 'a groups table has no column line',
    201: 'the map would hold more than 1000 planets',
    214: 'a race\'s groups table has no column line',
  };

  const $ = (id) => document.getElementById(id);
  const element = (tag, text, className) => {
    const e = document.createElement(tag);
    if (text !== undefined) e.textContent = text;
    if (className) e.className = className;
    return e;
  };

  // Bytes and texts. The converter works on bytes; a byte string is shown
  // one character per byte.
  const bytesToText = (bytes) => {
    let s = '';
    for (let i = 0; i < bytes.length; i += 8192)
      s += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
    return s;
  };
  const textToBytes = (text) => Uint8Array.from(text, (c) => c.charCodeAt(0) & 255);
  const toBase64 = (bytes) => btoa(bytesToText(bytes));
  const fromBase64 = (text) => textToBytes(atob(text));
  const utf8 = new TextEncoder();
  // A file name for the download: UTF-8 when it is, else one character per byte.
  const fileNameOf = (bytes) => {
    try {
      return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
    } catch (e) {
      return bytesToText(bytes);
    }
  };
  const sameBytes = (a, b) => a && b && a.length === b.length && a.every((v, i) => v === b[i]);

  // Calls into the converter with byte arguments.
  function withBytes(list, call) {
    const pointers = list.map((bytes) => {
      const p = _malloc(bytes.length + 1);
      HEAPU8.set(bytes, p);
      return p;
    });
    try {
      return call(...pointers.flatMap((p, i) => [p, list[i].length]));
    } finally {
      pointers.forEach((p) => _free(p));
    }
  }
  const heapBytes = (pointer, size) => HEAPU8.slice(pointer, pointer + size);
  const heapJson = (pointer) => {
    let end = pointer;
    while (HEAPU8[end] !== 0) end++;
    return JSON.parse(bytesToText(HEAPU8.subarray(pointer, end)));
  };

  // The maps kept in the browser.
  const maps = {
    games() {
      const games = [];
      for (let i = 0; i < localStorage.length; i++) {
        const key = localStorage.key(i);
        if (key.startsWith(MAP_KEY)) games.push(key.slice(MAP_KEY.length));
      }
      return games.sort();
    },
    get(game) {
      const text = localStorage.getItem(MAP_KEY + game);
      return text === null ? null : fromBase64(text);
    },
    put(game, bytes) { localStorage.setItem(MAP_KEY + game, toBase64(bytes)); },
    forget(game) { localStorage.removeItem(MAP_KEY + game); },
  };

  function download(name, bytes) {
    const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  function showMaps() {
    const body = $('maps').tBodies[0];
    body.replaceChildren();
    for (const game of maps.games()) {
      const bytes = maps.get(game);
      const row = body.insertRow();
      row.insertCell().textContent = game;
      row.insertCell().textContent = String(withBytes([bytes], _PageMapGalaxySize));
      row.insertCell().textContent = String(Math.max(0, bytes.length / 24 - 1));
      const buttons = row.insertCell();
      const save = element('button', 'Download ' + game + '.map');
      save.type = 'button';
      save.addEventListener('click', () => download(game + '.map', maps.get(game)));
      const forget = element('button', 'Forget');
      forget.type = 'button';
      forget.addEventListener('click', () => {
        if (confirm('Forget the map of the game ' + game + '? Its planet numbers are lost ' +
                    'unless you have downloaded its .map file.')) {
          maps.forget(game);
          showMaps();
        }
      });
      buttons.append(save, ' ', forget);
    }
  }

  async function loadMapFile(file) {
    const message = $('map-message');
    const bytes = new Uint8Array(await file.arrayBuffer());
    const game = file.name.replace(/\.map$/i, '');
    if (!/\.map$/i.test(file.name) || game === '') {
      message.textContent = file.name + ' is not a map file: its name must be <game>.map. Nothing was kept.';
      return;
    }
    if (withBytes([bytes], _PageMapGalaxySize) === 0) {
      message.textContent = file.name + ' is not a map file (24-byte records, the galaxy ' +
                            'size first, at most 1000 planets). Nothing was kept.';
      return;
    }
    if (maps.get(game) !== null &&
        !confirm('Replace the map of the game ' + game + ' kept in this browser?')) return;
    maps.put(game, bytes);
    message.textContent = 'The map of the game ' + game + ' is kept: ' +
                          (bytes.length / 24 - 1) + ' planets.';
    showMaps();
  }

  // The reports chosen, in turn order.
  let queue = [];
  let outputs = [];  // { name, bytes } of every converted report

  async function chooseReports(files) {
    const chosen = [];
    for (const file of files) {
      const bytes = new Uint8Array(await file.arrayBuffer());
      const header = withBytes([bytes], (p, n) => heapJson(_PageReadHeader(p, n)));
      chosen.push({ name: file.name, bytes, header });
    }
    // A file without a header line goes first: it stops at once either way.
    const turn = (r) => (r.header.found ? r.header.turn : -32769);
    queue = chosen.map((r, i) => ({ r, i }))
                  .sort((a, b) => turn(a.r) - turn(b.r) || a.i - b.i).map((x) => x.r);
    const body = $('queue').tBodies[0];
    body.replaceChildren();
    for (const r of queue) {
      const row = body.insertRow();
      row.insertCell().textContent = r.header.found ? String(r.header.turn) : '-';
      row.insertCell().textContent = r.header.found ? r.header.game : '(no header)';
      row.insertCell().textContent = r.name;
    }
    $('queue').hidden = queue.length === 0;
    $('convert').disabled = queue.length === 0;
    $('status').textContent = queue.length + ' report(s) to convert.';
  }

  // Waits for a galaxy size that the prompt takes (a whole number from 0
  // to 32767); gives the reply as typed.
  function askGalaxySize(game) {
    return new Promise((resolve) => {
      $('prompt').hidden = false;
      $('prompt-game').textContent = 'The game ' + game + ' has no map in this browser yet.';
      $('size-message').textContent = '';
      const field = $('galaxy-size');
      field.value = '';
      field.focus();
      const go = () => {
        const reply = field.value;
        if (withBytes([utf8.encode(reply)], _PageGalaxySizeOfReply) < 0) {
          $('size-message').textContent = 'Type a whole number from 0 to 32767.';
          return;
        }
        $('size-go').removeEventListener('click', go);
        field.removeEventListener('keydown', enter);
        $('prompt').hidden = true;
        resolve(reply);
      };
      const enter = (e) => { if (e.key === 'Enter') go(); };
      $('size-go').addEventListener('click', go);
      field.addEventListener('keydown', enter);
    });
  }

  function outcomeOf(status, galaxy, consoleText) {
    if (galaxy.stop >= 0) {
      const reason = STOP_REASONS[galaxy.stop];
      return { kind: 'stopped',
               text: 'Stopped with code ' + galaxy.stop + (reason ? ': ' + reason : '') + '.' };
    }
    if (status === 0) return { kind: 'converted', text: 'Converted.' };
    const lines = consoleText.trim().split('\n');
    return { kind: 'refused', text: 'Not converted: ' + lines[lines.length - 1] };
  }

  async function convertAll() {
    $('convert').disabled = true;
    $('results').replaceChildren();
    outputs = [];
    let lastGalaxy = null;
    for (const report of queue) {
      const game = report.header.found ? report.header.game : null;
      _PageClearFiles();
      const reportName = utf8.encode(report.name);
      withBytes([reportName, report.bytes], _PagePutFile);
      let reply = '';
      let mapBefore = null;
      // A report named like its game's map file: the kept map must not take
      // its place, and the run refuses it as the command line does.
      const namedLikeMap = game !== null && bytesToText(reportName) === game + '.map';
      if (game !== null && !namedLikeMap) {
        mapBefore = maps.get(game);
        if (mapBefore !== null) {
          withBytes([textToBytes(game + '.map'), mapBefore], _PagePutFile);
        } else if (mapBefore === null) {
          $('status').textContent = 'Waiting for the galaxy size of ' + game + '.';
          reply = (await askGalaxySize(game)) + '\n';
        }
      }
      $('status').textContent = 'Converting ' + report.name + '...';
      const status = withBytes([reportName, utf8.encode(reply)], _PageConvert);
      const consoleText = bytesToText(heapBytes(_PageConsole(), _PageConsoleSize()))
                            .replace(/\r\n/g, '\n');
      const galaxy = heapJson(_PageGalaxy());
      const produced = [];
      for (let i = 0; i < _PageFileCount(); i++) {
        const nameBytes = heapBytes(_PageFileName(i), _PageFileNameSize(i));
        const bytes = heapBytes(_PageFileBytes(i), _PageFileSize(i));
        const name = fileNameOf(nameBytes);
        if (game !== null && !namedLikeMap && bytesToText(nameBytes) === game + '.map') {
          // The map as the run left it: kept for the game's next report.
          if (!sameBytes(bytes, mapBefore)) maps.put(game, bytes);
        } else if (name !== report.name &&
                   !(game !== null && bytesToText(nameBytes).startsWith(game + '.map'))) {
          // (The map's backup and lock stay behind: the page keeps the map itself.)
          produced.push({ name, bytes });
        }
      }
      const outcome = outcomeOf(status, galaxy, consoleText);
      showResult(report, outcome, consoleText, produced);
      if (outcome.kind === 'converted') outputs.push(...produced);
      if (galaxy.size > 0) lastGalaxy = galaxy;
      showMaps();
    }
    if (lastGalaxy) drawGalaxy(lastGalaxy);
    $('download-all').disabled = outputs.length === 0;
    $('convert').disabled = false;
    $('status').textContent = 'Done: ' + outputs.length + ' of ' + queue.length +
                              ' report(s) converted.';
    document.body.dataset.conversions = String(Number(document.body.dataset.conversions || 0) + 1);
  }

  function showResult(report, outcome, consoleText, produced) {
    const box = element('div', undefined, 'result');
    box.append(element('div', report.name, 'source'));
    box.append(element('div', outcome.text, 'outcome ' + outcome.kind));
    box.append(element('pre', consoleText, 'console'));
    const files = element('div', undefined, 'files');
    for (const file of produced) {
      const link = element('a', (outcome.kind === 'converted' ? 'Download ' : 'Download the part written of ') + file.name);
      link.href = '#';
      link.dataset.file = file.name;
      link.addEventListener('click', (e) => { e.preventDefault(); download(file.name, file.bytes); });
      files.append(link);
    }
    box.append(files);
    $('results').append(box);
  }

  // The galaxy picture: a square of the galaxy's size, the planets at
  // their positions moved to the corner frame (y growing downwards).
  const KINDS = [
    ['own', 'yours'], ['race', 'another race\'s'],
    ['uninhabited', 'uninhabited'], ['unidentified', 'unidentified'],
    ['unseen', 'in the map, not in this report'],
    ['group', 'your group in space: the ring of the distance it has left, around its destination'],
  ];

  function mark(kind, x, y, r) {
    let m;
    if (kind === 'race') {
      m = document.createElementNS(SVG_NS, 'rect');
      m.setAttribute('x', x - r);
      m.setAttribute('y', y - r);
      m.setAttribute('width', 2 * r);
      m.setAttribute('height', 2 * r);
    } else if (kind === 'unidentified') {
      m = document.createElementNS(SVG_NS, 'path');
      const d = r * 0.9;
      m.setAttribute('d', `M${x - d} ${y - d}L${x + d} ${y + d}M${x - d} ${y + d}L${x + d} ${y - d}`);
    } else {
      m = document.createElementNS(SVG_NS, 'circle');
      m.setAttribute('cx', x);
      m.setAttribute('cy', y);
      m.setAttribute('r', kind === 'unseen' ? r * 0.55 : r);
    }
    m.setAttribute('class', kind);
    return m;
  }

  function showLegend() {
    const legend = $('legend');
    legend.replaceChildren();
    // (No destructuring here: emscripten's minifier drops it in loops.)
    for (const entry of KINDS) {
      const kind = entry[0];
      const text = entry[1];
      const item = element('span');
      const svg = document.createElementNS(SVG_NS, 'svg');
      svg.setAttribute('width', '16');
      svg.setAttribute('height', '16');
      svg.setAttribute('viewBox', '0 0 16 16');
      svg.setAttribute('class', 'marks');
      const m = kind === 'group' ? mark('group', 8, 8, 6) : mark(kind, 8, 8, 4.5);
      if (kind === 'group') m.setAttribute('class', 'group legend-ring');
      svg.append(m);
      item.append(svg, ' ' + text);
      legend.append(item);
    }
  }

  // The galaxy drawn, and the square of it in view (zoomed with the wheel,
  // moved by dragging).
  let shown = null;

  function drawGalaxy(galaxy, view) {
    const svg = $('picture');
    const size = galaxy.size;
    const half = Math.trunc(size / 2);
    view = view || { x: 0, y: 0, w: size };
    shown = { galaxy, view };
    svg.replaceChildren();
    svg.setAttribute('viewBox', `${view.x} ${view.y} ${view.w} ${view.w}`);
    $('galaxy-title').textContent = 'Galaxy of ' + galaxy.game + ', turn ' + galaxy.turn +
                                    ' (' + galaxy.race + ')';
    // Marks keep their size on the screen whatever the galaxy's size and
    // the zoom.
    const pixels = svg.getBoundingClientRect().width || 600;
    const unit = view.w / pixels;
    const r = 3.2 * unit;
    const frame = document.createElementNS(SVG_NS, 'rect');
    frame.setAttribute('class', 'frame');
    frame.setAttribute('x', 0);
    frame.setAttribute('y', 0);
    frame.setAttribute('width', size);
    frame.setAttribute('height', size);
    frame.setAttribute('vector-effect', 'non-scaling-stroke');
    svg.append(frame);
    svg.classList.toggle('many', galaxy.groups.length > 60);
    const byNumber = new Map(galaxy.planets.map((p) => [p.n, p]));
    const at = (p) => [p.x + half, half - p.y];
    for (const g of galaxy.groups) {
      const target = byNumber.get(g.toNumber);
      if (!target || !(g.distance > 0)) continue;
      const place = at(target);
      const x = place[0];
      const y = place[1];
      const ring = document.createElementNS(SVG_NS, 'circle');
      ring.setAttribute('class', 'group');
      ring.setAttribute('cx', x);
      ring.setAttribute('cy', y);
      ring.setAttribute('r', g.distance);
      ring.setAttribute('vector-effect', 'non-scaling-stroke');
      const title = document.createElementNS(SVG_NS, 'title');
      title.textContent = 'Group ' + g.group + ' flying to #' + g.toNumber + ' ' + g.to +
                          ', ' + g.distance + ' to go';
      ring.append(title);
      svg.append(ring);
    }
    const order = { unseen: 0, unidentified: 1, uninhabited: 2, race: 3, own: 4 };
    const planets = galaxy.planets.slice().sort((a, b) => order[a.kind] - order[b.kind]);
    const hover = $('hover');
    for (const p of planets) {
      const place = at(p);
      const x = place[0];
      const y = place[1];
      const m = mark(p.kind, x, y, r);
      m.setAttribute('class', p.kind + ' planet');
      m.setAttribute('data-number', String(p.n));
      m.setAttribute('vector-effect', 'non-scaling-stroke');
      let text = '#' + p.n + (p.name ? ' ' + p.name : '');
      const what = p.kind === 'race' ? p.owner + '\'s' : KINDS.find((k) => k[0] === p.kind)[1];
      text += ' (' + what + ') at ' + p.x + ', ' + p.y;
      const title = document.createElementNS(SVG_NS, 'title');
      title.textContent = text;
      m.append(title);
      m.addEventListener('mouseenter', () => { hover.textContent = text; });
      svg.append(m);
    }
    const counts = {};
    for (const p of galaxy.planets) counts[p.kind] = (counts[p.kind] || 0) + 1;
    hover.textContent = galaxy.planets.length + ' planets: ' +
      KINDS.filter((k) => counts[k[0]]).map((k) => k[1] + ' ' + counts[k[0]]).join(', ') +
      (galaxy.groups.length ? '; ' + galaxy.groups.length + ' of your groups in space' : '') +
      '. Point at a planet for its number and name; the wheel zooms, dragging moves, ' +
      'a double click shows the whole galaxy.';
  }

  function zoomable() {
    const svg = $('picture');
    const place = (e) => {  // the pointer's place in the picture, 0 to 1
      const box = svg.getBoundingClientRect();
      return [(e.clientX - box.left) / box.width, (e.clientY - box.top) / box.height];
    };
    svg.addEventListener('wheel', (e) => {
      if (!shown) return;
      e.preventDefault();
      const v = shown.view;
      const size = shown.galaxy.size;
      const w = Math.min(size, Math.max(size / 64, v.w * (e.deltaY < 0 ? 0.8 : 1.25)));
      const f = place(e);
      drawGalaxy(shown.galaxy, { x: v.x + f[0] * (v.w - w), y: v.y + f[1] * (v.w - w), w });
    }, { passive: false });
    let drag = null;
    svg.addEventListener('mousedown', (e) => {
      if (shown) drag = { at: place(e), view: shown.view };
    });
    window.addEventListener('mouseup', () => { drag = null; });
    svg.addEventListener('mousemove', (e) => {
      if (!drag || !(e.buttons & 1)) return;
      const f = place(e);
      const v = drag.view;
      const moved = { x: v.x - (f[0] - drag.at[0]) * v.w, y: v.y - (f[1] - drag.at[1]) * v.w, w: v.w };
      if (Math.abs(moved.x - shown.view.x) + Math.abs(moved.y - shown.view.y) > v.w / 400)
        drawGalaxy(shown.galaxy, moved);
    });
    svg.addEventListener('dblclick', () => { if (shown) drawGalaxy(shown.galaxy); });
  }

  function start() {
    $('report-files').addEventListener('change', (e) => {
      chooseReports(Array.from(e.target.files));
      e.target.value = '';  // so that choosing the same file again is seen
    });
    const drop = $('drop');
    drop.addEventListener('dragover', (e) => { e.preventDefault(); drop.classList.add('over'); });
    drop.addEventListener('dragleave', () => drop.classList.remove('over'));
    drop.addEventListener('drop', (e) => {
      e.preventDefault();
      drop.classList.remove('over');
      chooseReports(Array.from(e.dataTransfer.files));
    });
    $('convert').addEventListener('click', () => convertAll());
    $('download-all').addEventListener('click', () => {
      outputs.forEach((file, i) => setTimeout(() => download(file.name, file.bytes), i * 300));
    });
    $('map-file').addEventListener('change', (e) => {
      if (e.target.files.length) loadMapFile(e.target.files[0]);
      e.target.value = '';
    });
    $('show-groups').addEventListener('change', (e) => {
      $('picture').classList.toggle('no-groups', !e.target.checked);
    });
    zoomable();
    showLegend();
    showMaps();
    $('status').textContent = 'Ready: choose the reports of a game.';
    document.body.dataset.ready = 'yes';
  }

  Module.onRuntimeInitialized = start;
})();
