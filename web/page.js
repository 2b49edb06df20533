// The page around the converter: reports in, converted a batch at a time
// game by game in turn order, the maps kept in the browser, the galaxy
// drawn. Every text that comes from a report or a map file reaches the page
// through textContent, an attribute setter or the canvas, never as markup.
(function () {
  'use strict';

  const MAP_KEY = 'turnconv.map:';  // + game name; the map file's bytes in base64
  const PICTURE_KEY = 'turnconv.picture:';  // + game name; the game's last picture, JSON
  const UNDO_KEY = 'turnconv.undo';  // the kept maps as they were before the last batch
  const SHOWN_KEY = 'turnconv.shown';  // the game whose picture was drawn last
  // Characters of one kept picture at most: a galaxy's planets always fit;
  // the rings of tens of thousands of groups in space are left out.
  const PICTURE_MOST = 320000;
  const SVG_NS = 'http://www.w3.org/2000/svg';
  const RECORD = 24;  // bytes of one map record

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
  const now = () => performance.now();

  // Bytes and texts. The converter works on bytes; a byte string is shown
  // one character per byte.
  const bytesToText = (bytes) => {
    let s = '';
    for (let i = 0; i < bytes.length; i += 8192)
      s += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
    return s;
  };
  const textToBytes = (text) => {
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i) & 255;
    return bytes;
  };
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
  const sameBytes = (a, b) => {
    if (!a || !b || a.length !== b.length) return false;
    for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
    return true;
  };
  // What a chosen file is taken as, by the end of its name; every other
  // file is read as a report.
  const CHOSEN_KINDS = [
    [/\.map$/i, 'map'],
  ];
  const kindOfChosen = (name) => {
    // (No destructuring in for-of: the page's minifier drops it.)
    for (const entry of CHOSEN_KINDS) if (entry[0].test(name)) return entry[1];
    return 'report';
  };

  // The rule the converter has for a name taken from a report.
  const usableName = (text) => !/[\/\\\u0000-\u001f]/.test(text);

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
  // The converter's JSON is ASCII (it writes every other byte as \u00XX),
  // which the UTF-8 decoder reads as it is, and at once.
  const ascii = new TextDecoder();
  const heapJson = (pointer, size) => {
    let end = pointer;
    if (size !== undefined) end += size;
    else while (HEAPU8[end] !== 0) end++;
    return JSON.parse(ascii.decode(HEAPU8.subarray(pointer, end)));
  };

  // The files of the last run, which stay in the converter's memory until
  // the next run: each is copied out when its bytes are first asked for,
  // and all of them before the next run and once the batch is drawn. A
  // converted report is megabytes that the picture need not wait for.
  let leftInMemory = [];
  function fileInMemory(name, pointer, size) {
    let bytes = null;
    const file = { name, get bytes() { return bytes || (bytes = heapBytes(pointer, size)); } };
    leftInMemory.push(file);
    return file;
  }
  function copyFilesOut() {
    for (const file of leftInMemory) void file.bytes;
    leftInMemory = [];
  }

  // A game's map file as downloaded. Browsers change some file names (a
  // leading dot dropped, '/' ':' '*' '?' '"' '<' '>' '|' '~' and control
  // characters replaced, device names of Windows renamed), so those bytes
  // are written as =HH (two hex digits); letters, digits, '-', '_' and a
  // '.' that is not the first stay as they are. Loading reads it back.
  function mapFileName(game) {
    let out = '';
    for (let i = 0; i < game.length; i++) {
      const c = game[i];
      const plain = /[A-Za-z0-9_-]/.test(c) || (c === '.' && i > 0);
      out += plain ? c : '=' + game.charCodeAt(i).toString(16).toUpperCase().padStart(2, '0');
    }
    if (/^(con|prn|aux|nul|com[1-9]|lpt[1-9])(\.|$)/i.test(out))
      out = '=' + out.charCodeAt(0).toString(16).toUpperCase() + out.slice(1);
    return out + '.map';
  }
  // The game of a map file name the page gave, or null for any other name.
  function gameOfMapFile(fileName) {
    const m = /^((?:[A-Za-z0-9_.-]|=[0-9A-F]{2})+)\.map$/.exec(fileName);
    if (!m) return null;
    const game = m[1].replace(/=([0-9A-F]{2})/g, (_, h) => String.fromCharCode(parseInt(h, 16)));
    return mapFileName(game) === fileName ? game : null;
  }

  // The maps kept in the browser, each read from the storage once.
  const mapCache = new Map();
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
      if (!mapCache.has(game)) {
        const text = localStorage.getItem(MAP_KEY + game);
        mapCache.set(game, text === null ? null : fromBase64(text));
      }
      return mapCache.get(game);
    },
    put(game, bytes) {
      localStorage.setItem(MAP_KEY + game, toBase64(bytes));
      mapCache.set(game, bytes);
    },
    forget(game) {
      localStorage.removeItem(MAP_KEY + game);
      mapCache.delete(game);
    },
  };
  // Another tab of the page may change the kept maps.
  window.addEventListener('storage', () => {
    mapCache.clear();
    undoRead = undefined;
    showMaps();
    showUndo();
  });

  // The last picture of each game, kept beside its map: the planets with
  // their places, and the rings of the groups in space while they fit.
  const KIND_CODES = ['own', 'race', 'uninhabited', 'unidentified', 'unseen'];
  const pictures = {
    games() {
      const games = [];
      for (let i = 0; i < localStorage.length; i++) {
        const key = localStorage.key(i);
        if (key.startsWith(PICTURE_KEY)) games.push(key.slice(PICTURE_KEY.length));
      }
      return games.sort();
    },
    text(game) { return localStorage.getItem(PICTURE_KEY + game); },
    get(game) {
      const text = this.text(game);
      let kept = null;
      try {
        kept = text === null ? null : JSON.parse(text);
      } catch (e) {
        return null;  // not the page's own: drawn again by the game's next report
      }
      if (kept === null || !Array.isArray(kept.planets)) return null;
      return {
        game: kept.game, race: kept.race, turn: kept.turn, size: kept.size, stop: -1,
        planets: kept.planets.map((p) => ({ n: p[0], x: p[1], y: p[2], kind: KIND_CODES[p[3]],
                                            name: p[4], owner: p[5] })),
        groups: kept.groups.map((g) => ({ toNumber: g[0], distance: g[1] })),
        groupsLeftOut: kept.groupsLeftOut || 0,
      };
    },
    // Gives false when the browser's storage has no room for it.
    put(galaxy) {
      const planets = galaxy.planets.map((p) => [p.n, p.x, p.y, KIND_CODES.indexOf(p.kind),
                                                 p.name, p.owner]);
      const kept = { game: galaxy.game, race: galaxy.race, turn: galaxy.turn, size: galaxy.size,
                     planets, groups: galaxy.groups.map((g) => [g.toNumber, g.distance]) };
      let text = JSON.stringify(kept);
      if (text.length > PICTURE_MOST) {
        kept.groups = [];
        kept.groupsLeftOut = galaxy.groups.length;
        text = JSON.stringify(kept);
      }
      return this.putText(galaxy.game, text);
    },
    putText(game, text) {
      try {
        if (text === null) localStorage.removeItem(PICTURE_KEY + game);
        else localStorage.setItem(PICTURE_KEY + game, text);
        return true;
      } catch (e) {
        return false;
      }
    },
  };

  // The maps (and pictures) of the games a batch changes, as they were
  // before it: one record, for the last batch only, like the command
  // line's <game>.map.bak.
  function beforeChange(undo, game) {
    if (undo.has(game)) return;
    const map = maps.get(game);
    undo.set(game, { game, map: map === null ? null : toBase64(map), picture: pictures.text(game) });
  }
  function keepUndo(undo) {
    if (undo.size === 0) return;
    undoRead = undefined;
    try {
      localStorage.setItem(UNDO_KEY, JSON.stringify(Array.from(undo.values())));
    } catch (e) {
      // Without room the pictures are left out: the maps are what counts.
      try {
        localStorage.setItem(UNDO_KEY, JSON.stringify(Array.from(undo.values(),
          (u) => ({ game: u.game, map: u.map }))));
      } catch (e2) {
        localStorage.removeItem(UNDO_KEY);
      }
    }
    showUndo();
  }
  // The record, read once: it holds the pictures as they were, hundreds
  // of kilobytes that the undo button's label needs none of.
  let undoRead;
  function lastUndo() {
    if (undoRead !== undefined) return undoRead;
    const text = localStorage.getItem(UNDO_KEY);
    try {
      const undo = text === null ? null : JSON.parse(text);
      undoRead = Array.isArray(undo) && undo.length ? undo : null;
    } catch (e) {
      undoRead = null;
    }
    return undoRead;
  }
  function showUndo() {
    const undo = lastUndo();
    $('undo').disabled = running || undo === null;
    $('undo').textContent = undo === null ? 'Undo the last batch'
      : 'Undo the last batch: the map' + (undo.length > 1 ? 's' : '') + ' of ' +
        undo.map((u) => u.game).join(', ') + ' as before it';
  }
  function undoLastBatch() {
    const undo = lastUndo();
    if (undo === null || running) return;
    const said = [];
    for (const u of undo) {
      if (u.map === null) {
        maps.forget(u.game);
        said.push(u.game + ' (it had no map: forgotten)');
      } else {
        maps.put(u.game, fromBase64(u.map));
        said.push(u.game + ' (' + planetsOfMap(maps.get(u.game)) + ' planets)');
      }
      if (u.picture !== undefined) pictures.putText(u.game, u.picture);
    }
    localStorage.removeItem(UNDO_KEY);
    undoRead = undefined;
    $('undo-message').textContent = 'Back as before the last batch: the map' +
      (undo.length > 1 ? 's' : '') + ' of ' + said.join(', ') + '.';
    showMaps();
    showUndo();
    const drawn = shown ? shown.galaxy.game : null;
    showPictureChoice(drawn);
    // The picture drawn is the one put back, when the batch changed its game.
    if (drawn !== null && undo.some((u) => u.game === drawn) && pictures.get(drawn) !== null)
      showKeptPicture(drawn);
  }
  const planetsOfMap = (bytes) => Math.max(0, Math.floor(bytes.length / RECORD) - 1);

  function download(name, bytes, type) {
    const url = URL.createObjectURL(new Blob([bytes], { type: type || 'application/octet-stream' }));
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  // Each kept map's galaxy size, read once for its bytes: the table is
  // shown again after every batch, with every game's row.
  const galaxySizes = new WeakMap();
  function galaxySizeOfMap(bytes) {
    if (!galaxySizes.has(bytes)) galaxySizes.set(bytes, withBytes([bytes], _PageMapGalaxySize));
    return galaxySizes.get(bytes);
  }

  function showMaps() {
    const body = $('maps').tBodies[0];
    body.replaceChildren();
    for (const game of maps.games()) {
      const bytes = maps.get(game);
      const row = body.insertRow();
      row.insertCell().textContent = game;
      row.insertCell().textContent = String(galaxySizeOfMap(bytes));
      row.insertCell().textContent = String(planetsOfMap(bytes));
      const buttons = row.insertCell();
      const save = element('button', 'Download ' + mapFileName(game));
      save.type = 'button';
      save.addEventListener('click', () => download(mapFileName(game), maps.get(game)));
      const forget = element('button', 'Forget');
      forget.type = 'button';
      forget.addEventListener('click', () => {
        if (confirm('Forget the map of the game ' + game + '? Its planet numbers are lost ' +
                    'unless you have downloaded its .map file.')) {
          maps.forget(game);
          pictures.putText(game, null);
          showMaps();
          showPictureChoice(shown && shown.galaxy.game !== game ? shown.galaxy.game : null);
        }
      });
      buttons.append(save, ' ', forget);
    }
  }

  // Games the page knows: a kept map, or a report chosen or converted.
  const reportGames = new Set();
  const knownGame = (game) => maps.get(game) !== null || reportGames.has(game);

  // Keeps `bytes` as the map of `game` (its earlier map noted in `undo`),
  // after asking when they would replace a kept map of other bytes; gives
  // whether they are kept and the words for it.
  function keepMap(game, bytes, fileName, undo) {
    const kept = maps.get(game);
    const from = fileName !== mapFileName(game) ? ' (from ' + fileName + ')' : '';
    const rest = bytes.length % RECORD;
    const words = 'The map of the game ' + game + ' is kept: ' + planetsOfMap(bytes) + ' planets' +
      (rest ? '; the ' + rest + ' byte(s) after its last whole record are left out when it is ' +
              'read, as the command line does' : '') + from;
    if (sameBytes(kept, bytes)) return { kept: true, text: words + ', the same as before.' };
    if (kept !== null &&
        !confirm('Replace the map of the game ' + game + ' kept in this browser (' +
                 planetsOfMap(kept) + ' planets) with ' + fileName + ' (' + planetsOfMap(bytes) +
                 ' planets)?'))
      return { kept: false, text: 'The map of the game ' + game + ' stays as it was.' };
    beforeChange(undo, game);
    maps.put(game, bytes);
    return { kept: true, text: words + '.' };
  }

  // Why a chosen .map file cannot be a game's map, or null.
  function mapProblem(fileName, bytes) {
    if (!/\.map$/i.test(fileName) || fileName.length <= 4)
      return fileName + ' is not a map file: its name must be <game>.map.';
    if (withBytes([bytes], _PageMapGalaxySize) === 0)
      return fileName + ' is not a map file (24-byte records, the galaxy size first, at most ' +
             '1000 planets).';
    return null;
  }

  // The name of the game a map file most likely is of, when its name is no
  // known game's: without the " (1)" a browser adds to a file downloaded
  // again, and with the leading dot a browser drops when such a game is known.
  function proposedGame(fileName) {
    const stem = fileName.replace(/\.map$/i, '').replace(/ ?\(\d+\)$/, '');
    const game = gameOfMapFile(stem + '.map');
    const name = game !== null ? game : stem;
    if (!knownGame(name) && knownGame('.' + name)) return '.' + name;
    return name;
  }

  // The game a map file is of: the one its name gives, when that game is
  // known here; else the player names it. Null when the player declines.
  function gameOfChosenMap(fileName) {
    const game = gameOfMapFile(fileName);
    if (game !== null && knownGame(game)) return Promise.resolve(game);
    $('map-why').textContent = 'The file ' + fileName + ' is no map of a game known here ' +
      '(a browser renames a file downloaded twice or one whose name begins with a dot). ' +
      'Which game is it of?';
    $('map-game').value = proposedGame(fileName);
    $('map-ask-message').textContent = '';
    return ask('map-ask', 'map-game', (name) => {
      if (name !== '' && !/\s/.test(name) && usableName(name)) return true;
      $('map-ask-message').textContent = 'A game name is one word without "/", "\\" or ' +
                                         'control characters.';
      return false;
    });
  }

  // A map chosen with "Load a .map file": a change of its own, which the
  // undo button puts back as it does a batch.
  async function loadMapFile(file) {
    const message = $('map-message');
    const bytes = new Uint8Array(await file.arrayBuffer());
    const problem = mapProblem(file.name, bytes);
    if (problem) {
      message.textContent = problem + ' Nothing was kept.';
      return;
    }
    if (!$('map-ask').hidden) {
      // One question at a time: a batch may be asking of another map.
      message.textContent = 'First answer which game the map asked of below is of; then load ' +
                            file.name + ' again.';
      return;
    }
    message.textContent = '';
    const game = await gameOfChosenMap(file.name);
    if (game === null) {
      message.textContent = 'Nothing was kept of ' + file.name + '.';
      return;
    }
    const undo = new Map();
    message.textContent = keepMap(game, bytes, file.name, undo).text;
    keepUndo(undo);
    showMaps();
  }

  // The reports chosen for the next batch. One batch runs at a time: what
  // is chosen while one runs, or waits for an answer, waits for the next.
  let queue = [];
  let running = false;
  let outputs = [];  // { name, bytes } of the last batch: its reports and maps

  const turnOrder = (a, b) => {
    // A file without a header line goes first: it stops at once either way.
    if (!a.header.found || !b.header.found) return (a.header.found ? 1 : 0) - (b.header.found ? 1 : 0);
    // Game by game, as the command line's --all goes (names as bytes), each in turn order.
    if (a.header.game !== b.header.game) return a.header.game < b.header.game ? -1 : 1;
    return a.header.turn - b.header.turn;
  };

  function showQueue() {
    const body = $('queue').tBodies[0];
    body.replaceChildren();
    for (const r of queue) {
      const row = body.insertRow();
      const game = r.kind === 'map' ? gameOfMapFile(r.name) : null;
      row.insertCell().textContent = r.header.found ? String(r.header.turn) : r.kind === 'map' ? 'map' : '-';
      row.insertCell().textContent = r.header.found ? r.header.game : r.kind === 'map'
        ? (game !== null ? game : '?') : r.kind === 'other' ? '(' + r.what + ')' : '(no header)';
      row.insertCell().textContent = r.shown || r.name;
    }
    $('queue').hidden = queue.length === 0;
    $('queue-caption').textContent = running
      ? 'Next batch: converted after this one, when you press Convert again.' : 'To convert:';
    $('convert').disabled = running || queue.length === 0;
  }

  // What a file without a header is, in the command line's words; null for
  // a file that is none of the game's kinds (the conversion says more of it).
  function whatFileIs(name, bytes) {
    const at = withBytes([utf8.encode(name), bytes], _PageWhatFileIs);
    const what = bytesToText(HEAPU8.subarray(at, at + _PageWhatSize()));
    return what === '' ? null : what;
  }

  async function chooseReports(files) {
    const chosen = [];
    for (const file of files) {
      const bytes = new Uint8Array(await file.arrayBuffer());
      // Each report of the file, as --all reads it: a saved mail message,
      // a mailbox or two reports one after the other hold several.
      const found = withBytes([utf8.encode(file.name), bytes],
                              (...args) => heapJson(_PageReadReports(...args)));
      for (const header of found) {
        const entry = { name: file.name, bytes, header, kind: 'report', part: header.part,
                        shown: header.label ? file.name + ', ' + header.label : file.name };
        if (header.found) {
          reportGames.add(header.game);
        } else if (kindOfChosen(file.name) === 'map') {
          entry.kind = 'map';
        } else if ((entry.what = whatFileIs(file.name, bytes)) !== null) {
          entry.kind = 'other';
        }
        chosen.push(entry);
      }
    }
    addToQueue(chosen);
    if (!running) $('status').textContent = queue.length + ' file(s) to convert.';
  }

  // While a batch runs a choice adds to the next one; else it is the next one.
  function addToQueue(chosen) {
    const all = (running ? queue : []).concat(chosen);
    queue = all.map((r, i) => ({ r, i })).sort((a, b) => turnOrder(a.r, b.r) || a.i - b.i)
               .map((x) => x.r);
    showQueue();
  }

  // Waits for the player in one of the boxes that ask; the time spent
  // waiting is no part of the page's own timing.
  let waited = 0;
  function ask(box, field, check) {
    const since = now();
    return new Promise((resolve) => {
      $(box).hidden = false;
      const input = $(field);
      input.focus();
      const buttons = Array.from($(box).querySelectorAll('button'));
      const done = (value) => {
        buttons.forEach((b) => b.removeEventListener('click', click));
        input.removeEventListener('keydown', enter);
        $(box).hidden = true;
        waited += now() - since;
        resolve(value);
      };
      const click = (e) => {
        if (e.target === buttons[1]) { done(null); return; }
        const value = input.value;
        if (check(value)) done(value);
      };
      const enter = (e) => { if (e.key === 'Enter') click({ target: buttons[0] }); };
      buttons.forEach((b) => b.addEventListener('click', click));
      input.addEventListener('keydown', enter);
    });
  }

  // A galaxy size the prompt takes (a whole number from 0 to 32767), as typed.
  function askGalaxySize(report) {
    $('prompt-game').textContent = 'The game ' + report.header.game + ' has no map in this ' +
      'browser yet: its galaxy size is asked for its first report here, ' + report.name +
      ' (turn ' + report.header.turn + ').';
    $('size-message').textContent = '';
    $('galaxy-size').value = '';
    return ask('prompt', 'galaxy-size', (reply) => {
      if (withBytes([utf8.encode(reply)], _PageGalaxySizeOfReply) >= 0) return true;
      $('size-message').textContent = 'Type a whole number from 0 to 32767.';
      return false;
    });
  }

  // A target name for a report whose own cannot be used; null leaves it out.
  function askTargetName(report, why, taken) {
    $('target-why').textContent = report.name + ' (' + report.header.game + ', turn ' +
                                  report.header.turn + '): ' + why;
    $('target-message').textContent = '';
    $('target-name').value = '';
    return ask('target-ask', 'target-name', (name) => {
      const problem = targetProblem(report, name, taken);
      $('target-message').textContent = problem || '';
      return !problem;
    });
  }

  // The names of a game's files, as the converter names them.
  const gameFileNames = new Map();
  function namesOfGame(game) {
    if (!gameFileNames.has(game)) {
      gameFileNames.set(game, withBytes([textToBytes(game)],
                                        (p, n) => heapJson(_PageGameFileNames(p, n))));
    }
    return gameFileNames.get(game);
  }
  const mapOf = (game) => namesOfGame(game).map;
  const gameFiles = (game) => { const n = namesOfGame(game); return [n.map, n.backup, n.lock]; };

  // Why a target name cannot be used for a report in this batch, or null.
  function targetProblem(report, name, taken) {
    if (name === '') return 'Type a file name.';
    if (!usableName(name)) return 'A file name here holds no "/", "\\" or control character.';
    if (name === report.name) return 'That is the report\'s own file name.';
    if (gameFiles(report.header.game).includes(name))
      return 'That is a name of the game\'s map file, its backup or its lock.';
    if (taken.has(name)) return 'Another report of this batch is converted to ' + name + '.';
    return null;
  }

  // The converter's refusal in words that fit the page.
  function pageWords(line) {
    let m;
    if ((m = /^The game name "(.*)" in the report header cannot name the map file/.exec(line)))
      return 'the game name "' + m[1] + '" holds "/", "\\" or a control character, so no ' +
             'map file can be named after it; no report of this game can be converted.';
    if ((m = /^The report .* (looks damaged at line .*?)\. Save the report again/.exec(line)))
      return 'the report ' + m[1] + '. Save it again from the mail as a file, or ask the ' +
             'game for it again, and choose it again; or convert it as it is with Convert ' +
             'anyway. Nothing was converted.';
    if ((m = /^The source report .* is (the .*?); give the report another name/.exec(line)))
      return 'the file\'s name is that of ' + m[1] + '; rename the report file and choose it ' +
             'again. Nothing was converted.';
    return line;
  }

  function outcomeOf(status, galaxy, consoleText, took) {
    if (galaxy.stop >= 0) {
      const reason = STOP_REASONS[galaxy.stop];
      return { kind: 'stopped',
               text: 'Stopped with code ' + galaxy.stop + (reason ? ': ' + reason : '') + '.' };
    }
    if (status === 0) return { kind: 'converted', text: 'Converted in ' + Math.round(took) + ' ms.' };
    const lines = consoleText.trim().split('\n');
    const last = lines[lines.length - 1];
    // A damaged report: the command line's --force is the page's Convert anyway.
    const anyway = / looks damaged at line .*; to convert it as it is, add --force\.$/.test(last);
    return { kind: 'refused', text: 'Not converted: ' + pageWords(last), anyway };
  }

  // One run of the converter on a report, with the game's kept map when
  // `withMap`; gives what it said and left.
  function runConverter(report, target, reply, withMap) {
    const game = report.header.found ? report.header.game : null;
    copyFilesOut();
    _PageClearFiles();
    const reportName = utf8.encode(report.name);
    withBytes([reportName, report.bytes], _PagePutFile);
    // A report named like its game's map file: the kept map must not take
    // its place, and the run refuses it as the command line does.
    const namedLikeMap = game !== null && bytesToText(reportName) === mapOf(game);
    let mapBefore = null;
    if (game !== null && !namedLikeMap && withMap) {
      mapBefore = maps.get(game);
      if (mapBefore !== null) withBytes([textToBytes(mapOf(game)), mapBefore], _PagePutFile);
    }
    const status = withBytes([reportName, utf8.encode(target || ''), utf8.encode(reply)],
                             (...args) => _PageConvert(...args, report.force ? 1 : 0,
                                                       report.part === undefined ? -1 : report.part));
    const consoleAt = _PageConsole();
    const consoleText = bytesToText(HEAPU8.subarray(consoleAt, consoleAt + _PageConsoleSize()))
                          .replace(/\r\n/g, '\n');
    const galaxy = heapJson(_PageGalaxy(), _PageGalaxySize());
    // Its positions and distances, kept apart as doubles.
    const numbers = HEAPF64.subarray(_PageGalaxyNumbers() >> 3);
    let k = 0;
    for (const p of galaxy.planets) { p.x = numbers[k++]; p.y = numbers[k++]; }
    for (const g of galaxy.groups) g.distance = numbers[k++];
    let map = null;
    const produced = [];
    for (let i = 0; i < _PageFileCount(); i++) {
      const nameBytes = heapBytes(_PageFileName(i), _PageFileNameSize(i));
      const name = fileNameOf(nameBytes);
      const raw = bytesToText(nameBytes);
      if (game !== null && !namedLikeMap && raw === mapOf(game)) {
        map = heapBytes(_PageFileBytes(i), _PageFileSize(i));
      } else if (name !== report.name && !(game !== null && raw.startsWith(mapOf(game)))) {
        // (The map's backup and lock stay behind: the page keeps the map itself.)
        produced.push(fileInMemory(name, _PageFileBytes(i), _PageFileSize(i)));
      }
    }
    return { status, consoleText, galaxy, map, mapBefore, produced };
  }

  function resultBox(report) {
    const box = element('div', undefined, 'result');
    box.append(element('div', report.shown || report.name, 'source'));
    box.append(element('div', 'Waiting.', 'outcome waiting'));
    $('results').append(box);
    return box;
  }

  function showResult(box, outcome, consoleText, produced, renamed, anyway) {
    const out = box.querySelector('.outcome');
    out.textContent = outcome.text;
    out.className = 'outcome ' + outcome.kind;
    if (renamed) box.append(element('div', renamed, 'renamed'));
    if (consoleText !== null) {
      // The console of a converted report is long and seldom read: folded,
      // so that it costs the page no drawing until it is opened.
      const details = element('details');
      details.open = outcome.kind !== 'converted';
      details.append(element('summary', 'Console text'), element('pre', consoleText, 'console'));
      box.append(details);
    }
    const files = element('div', undefined, 'files');
    for (const file of produced) {
      const link = element('a', (outcome.kind === 'converted' ? 'Download ' : 'Download the part written of ') + file.name);
      link.href = '#';
      link.dataset.file = file.name;
      link.addEventListener('click', (e) => { e.preventDefault(); download(file.name, file.bytes); });
      // Space as well as Enter, as on the page's buttons.
      link.addEventListener('keydown', (e) => {
        if (e.key === ' ') { e.preventDefault(); download(file.name, file.bytes); }
      });
      files.append(link);
    }
    box.append(files);
    if (outcome.anyway && anyway) {
      const button = element('button', 'Convert anyway');
      button.type = 'button';
      button.className = 'anyway';
      button.addEventListener('click', () => { button.disabled = true; anyway(); });
      box.append(button);
    }
  }

  function refuse(box, text) {
    showResult(box, { kind: 'refused', text: 'Not converted: ' + text }, null, []);
  }

  async function convertBatch() {
    if (running || queue.length === 0) return;
    const started = now();
    waited = 0;
    running = true;
    const batch = queue;
    queue = [];
    showQueue();
    showUndo();
    $('download-all').disabled = true;
    $('results').replaceChildren();
    $('undo-message').textContent = '';
    outputs = [];
    const boxes = new Map(batch.map((r) => [r, resultBox(r)]));
    $('status').textContent = 'Checking ' + batch.length + ' file(s)...';
    // The boxes shown first, when there are several: a frame drawn first
    // costs a few milliseconds, more than the one box would be seen.
    if (batch.length > 1) await new Promise((resolve) => setTimeout(resolve, 0));

    // The maps chosen with the reports first, each taken as its game's map
    // before the game's reports convert, as the command line finds a map
    // in the reports' folder; the other files that are no reports passed
    // over with the command line's words.
    const undo = new Map();  // each changed game's map as it was before the batch
    for (const entry of batch) {
      const box = boxes.get(entry);
      if (entry.kind === 'other') {
        showResult(box, { kind: 'passed', text: 'Passed over ' + entry.name + ': ' + entry.what + '.' },
                   null, []);
      } else if (entry.kind === 'map') {
        const problem = mapProblem(entry.name, entry.bytes);
        if (problem) {
          showResult(box, { kind: 'refused', text: 'Not taken: ' + problem }, null, []);
          continue;
        }
        $('status').textContent = 'Taking ' + entry.name + ' as a map.';
        const game = await gameOfChosenMap(entry.name);
        const kept = game === null ? { kept: false, text: 'No game was named for it.' }
                                   : keepMap(game, entry.bytes, entry.name, undo);
        showResult(box, { kind: kept.kept ? 'taken' : 'refused',
                          text: (kept.kept ? '' : 'Not taken: ') + kept.text }, null, []);
      }
    }
    const reports = batch.filter((r) => r.kind === 'report');
    const convertedReports = new Set();
    // Convert anyway: the damaged report again as it is, with the later
    // turns of its game that this batch left.
    const anywayFor = (report) => () => {
      const h = report.header;
      const later = reports.filter((r) => r.header.found && r.header.game === h.game &&
                                          r.header.turn > h.turn && !convertedReports.has(r));
      const forced = [Object.assign({}, report, { force: true })].concat(later);
      if (running) {
        addToQueue(forced);
        return;
      }
      // Now, before the files chosen meanwhile, which wait for the next batch.
      const waiting = queue;
      queue = forced;
      convertBatch();
      addToQueue(waiting);
    };

    // Everything the command line refuses before it asks for a galaxy size
    // is refused here before any size is asked: first the names.
    const left = new Set();  // games that stop here: their later turns are not converted
    const plan = [];
    const taken = new Set();
    for (const report of reports) {
      const box = boxes.get(report);
      const h = report.header;
      if (!h.found) { plan.push({ report, box }); continue; }
      const twin = plan.find((p) => p.report.header.found && p.report.header.game === h.game &&
                                    p.report.header.turn === h.turn);
      if (twin) {
        if (sameBytes(twin.report.bytes, report.bytes)) {
          showResult(box, { kind: 'waiting', text: 'Passed over: the same as ' + twin.report.name + '.' },
                     null, []);
          continue;
        }
        left.add(h.game);
        for (const p of plan.concat([{ report, box }]))
          if (p.report.header.found && p.report.header.game === h.game)
            refuse(p.box, twin.report.name + ' and ' + report.name + ' are two different reports ' +
                   'of ' + h.game + ' turn ' + h.turn + '; keep the right one and choose again. ' +
                   'No report of this game was converted.');
        continue;
      }
      plan.push({ report, box });
    }
    for (const p of plan) {
      const h = p.report.header;
      if (!h.found || left.has(h.game)) continue;
      let target = h.target;
      let renamed = null;
      let why = null;
      if (target === '') {
        why = 'the race name "' + h.race + '" cannot give the target name: its first five ' +
              'characters hold "/", "\\" or a control character.';
      } else if (target === p.report.name || gameFiles(h.game).includes(target)) {
        why = 'its converted report would have the name ' + target + ', ' +
              (target === p.report.name ? 'the report\'s own file name.' : 'a name of the game\'s map files.');
      } else if (taken.has(target)) {
        // Two games of one race and turn: the second gets a name with its
        // game in it, as the command line's --all gives it.
        const own = target.slice(0, -4) + '-' + h.game + '.rep';
        if (usableName(h.game) && !taken.has(own) && own !== p.report.name) {
          renamed = 'Another report of this batch is converted to ' + target + ', so this one ' +
                    'is ' + own + '.';
          target = own;
        } else {
          why = 'another report of this batch is converted to ' + target + '.';
        }
      }
      if (why) {
        $('status').textContent = 'Waiting for a target name for ' + p.report.name + '.';
        target = await askTargetName(p.report, why, taken);
        if (target === null) {
          refuse(p.box, 'no target name was given; the later turns of ' + h.game +
                 ' are left as they are.');
          left.add(h.game);
          continue;
        }
      }
      p.target = target;
      p.given = target !== h.target || renamed !== null;
      p.renamed = renamed;
      taken.add(target);
    }
    // Then the checks of the report itself, for the first report of a game
    // with no map yet (the one the galaxy size is asked for): the converter
    // runs up to its galaxy-size prompt, which gets no answer.
    const checked = new Set();
    for (const p of plan) {
      const h = p.report.header;
      if (!h.found || left.has(h.game) || checked.has(h.game) || maps.get(h.game) !== null ||
          p.target === undefined) continue;
      checked.add(h.game);
      const dry = runConverter(p.report, p.given ? p.target : '', '', false);
      if (dry.galaxy.stop === 0) continue;  // up to the prompt: nothing refused
      showResult(p.box, outcomeOf(dry.status, dry.galaxy, dry.consoleText, 0), dry.consoleText, [],
                 null, anywayFor(p.report));
      left.add(h.game);
      p.done = true;
    }

    let lastGalaxy = null;
    const lastOfGame = new Map();  // each game's last galaxy, to keep as its picture
    let converted = 0;
    for (const p of plan) {
      const report = p.report;
      const h = report.header;
      const game = h.found ? h.game : null;
      if (p.done) continue;
      if (game !== null && left.has(game)) {
        if (p.target !== undefined || p.box.querySelector('.outcome.waiting'))
          refuse(p.box, 'an earlier turn of ' + game + ' did not convert, so this one is left ' +
                        'as it is.');
        continue;
      }
      if (game !== null && p.target === undefined) continue;
      let reply = '';
      if (game !== null && maps.get(game) === null && !gameFiles(game).includes(report.name)) {
        $('status').textContent = 'Waiting for the galaxy size of ' + game + '.';
        reply = (await askGalaxySize(report)) + '\n';
      }
      $('status').textContent = 'Converting ' + report.name + '...';
      const begun = now();
      const run = runConverter(report, p.given ? p.target : '', reply, true);
      const took = now() - begun;
      if (run.map !== null && !sameBytes(run.map, run.mapBefore)) {
        beforeChange(undo, game);
        maps.put(game, run.map);
      }
      const outcome = outcomeOf(run.status, run.galaxy, run.consoleText, took);
      showResult(p.box, outcome, run.consoleText, run.produced, p.renamed, anywayFor(report));
      if (outcome.kind === 'converted') {
        outputs.push(...run.produced);
        convertedReports.add(report);
        converted++;
      } else if (game !== null) {
        left.add(game);
      }
      if (run.galaxy.size > 0) {
        lastGalaxy = run.galaxy;
        lastOfGame.set(game, run.galaxy);
      }
    }
    // The maps of the batch's games go with its reports.
    for (const game of new Set(plan.filter((p) => p.report.header.found)
                                   .map((p) => p.report.header.game))) {
      const bytes = maps.get(game);
      if (bytes !== null && usableName(game)) outputs.push({ name: mapOf(game), bytes });
    }
    showMaps();
    let drawn = 0;
    if (lastGalaxy) {
      const begun = now();
      showGalaxy(lastGalaxy);
      drawn = now() - begun;
    }
    const took = now() - started - waited;
    // Kept after the picture is drawn: the player sees it first.
    const notKept = [];
    for (const game of lastOfGame.keys())
      if (game !== null && !pictures.put(lastOfGame.get(game))) notKept.push(game);
    if (lastGalaxy) localStorage.setItem(SHOWN_KEY, lastGalaxy.game);
    showPictureChoice(lastGalaxy ? lastGalaxy.game : shown && shown.galaxy.game);
    keepUndo(undo);
    running = false;
    showQueue();
    showUndo();
    $('download-all').disabled = converted === 0;
    const notConverted = reports.length - converted;
    $('status').textContent = 'Done: ' + converted + ' of ' + reports.length +
      ' report(s) converted in ' + Math.round(took) + ' ms' +
      (lastGalaxy ? ' (the galaxy drawn in ' + Math.round(drawn) + ' ms)' : '') +
      (notConverted ? '; ' + notConverted + ' not converted, see below' : '') + '.' +
      (notKept.length ? ' The browser\'s storage has no room for the picture of ' +
                        notKept.join(', ') + '.' : '') +
      (queue.length ? ' ' + queue.length + ' file(s) wait for the next batch.' : '');
    document.body.dataset.flowMs = took.toFixed(1);
    document.body.dataset.conversions = String(Number(document.body.dataset.conversions || 0) + 1);
    setTimeout(copyFilesOut, 0);
  }

  // One ZIP of the batch's reports and maps, under the command line's names.
  function zipName() {
    const games = Array.from(new Set(outputs.filter((f) => f.name.endsWith('.map'))
                                            .map((f) => f.name.slice(0, -4))));
    return (games.length === 1 ? mapFileName(games[0]).slice(0, -4) : 'reports') + '.zip';
  }
  function downloadAll() {
    const files = {};
    const stamp = new Date();
    for (const file of outputs) files[file.name] = [file.bytes, { mtime: stamp }];
    download(zipName(), fflate.zipSync(files, { level: 6 }), 'application/zip');
  }

  // The galaxy picture, on a canvas: the galaxy's square with a margin so
  // that marks at its border are whole, a coordinate grid, the planets by
  // kind, the rings of groups in space, numbers when they fit.
  const KINDS = [
    ['own', 'yours'], ['race', 'another race\'s'],
    ['uninhabited', 'uninhabited'], ['unidentified', 'unidentified'],
    ['unseen', 'in the map, not in this report'],
  ];
  const KIND_NAME = Object.fromEntries(KINDS);
  const RINGS_SHOWN_UP_TO = 200;
  const MARGIN = 14;  // CSS pixels around the galaxy's square
  const style = {
    own: { r: 5.5, fill: '#5cff7a', stroke: '#ffffff', width: 1.6 },
    race: { r: 3.4, fill: '#ff7a45' },
    uninhabited: { r: 3.4, stroke: '#8fb3ff', width: 1.4 },
    unidentified: { r: 3.2, stroke: '#c9c9da', width: 1.4 },
    unseen: { r: 2.2, fill: '#8c95aa' },
  };
  const DRAW_ORDER = ['unseen', 'unidentified', 'uninhabited', 'race', 'own'];

  let shown = null;  // { galaxy, view: { x, y, w } in galaxy units, index }

  // A mark's path, added to the current one.
  function addMark(ctx, kind, x, y) {
    const r = style[kind].r;
    if (kind === 'race') {
      ctx.rect(x - r, y - r, 2 * r, 2 * r);
    } else if (kind === 'unidentified') {
      ctx.moveTo(x - r, y - r); ctx.lineTo(x + r, y + r);
      ctx.moveTo(x - r, y + r); ctx.lineTo(x + r, y - r);
    } else {
      ctx.moveTo(x + r, y);
      ctx.arc(x, y, r, 0, 2 * Math.PI);
    }
  }
  // Rings of groups in space around the mark at (x, y) on the canvas: a
  // ring of the distance each has left to go.
  function addRings(ctx, x, y, groups, scale) {
    for (const g of groups) {
      const r = g.distance * scale;
      ctx.moveTo(x + r, y);
      ctx.arc(x, y, r, 0, 2 * Math.PI);
    }
  }

  function paintMarks(ctx, kind) {
    const s = style[kind];
    if (s.fill) { ctx.fillStyle = s.fill; ctx.fill(); }
    if (s.stroke) { ctx.strokeStyle = s.stroke; ctx.lineWidth = s.width; ctx.stroke(); }
  }

  const two = (v) => { const t = v.toFixed(2); return t === '-0.00' ? '0.00' : t; };

  function showLegend(galaxy) {
    const legend = $('legend');
    legend.replaceChildren();
    const counts = {};
    for (const p of galaxy ? galaxy.planets : []) counts[p.kind] = (counts[p.kind] || 0) + 1;
    const entries = KINDS.map((k) => [k[0], k[1]]);
    entries.push(['group', 'your group in space: a ring of the distance it has left, around its destination']);
    for (const entry of entries) {
      const kind = entry[0];
      const item = element('span');
      const svg = document.createElementNS(SVG_NS, 'svg');
      svg.setAttribute('width', '16');
      svg.setAttribute('height', '16');
      svg.setAttribute('viewBox', '0 0 16 16');
      const m = document.createElementNS(SVG_NS, kind === 'race' ? 'rect' : kind === 'unidentified' ? 'path' : 'circle');
      if (kind === 'unidentified') {
        m.setAttribute('d', 'M4.5 4.5L11.5 11.5M4.5 11.5L11.5 4.5');
      } else if (kind === 'race') {
        m.setAttribute('x', '4.5'); m.setAttribute('y', '4.5');
        m.setAttribute('width', '7'); m.setAttribute('height', '7');
      } else {
        m.setAttribute('cx', '8'); m.setAttribute('cy', '8');
        m.setAttribute('r', kind === 'group' ? '6' : kind === 'own' ? '5' : kind === 'unseen' ? '2.5' : '4');
      }
      m.setAttribute('class', 'l-' + kind);
      svg.append(m);
      const count = kind === 'group' ? (galaxy ? galaxy.groups.length + (galaxy.groupsLeftOut || 0) : null)
                                     : (galaxy ? counts[kind] || 0 : null);
      item.append(svg, ' ' + entry[1] + (count === null ? '' : ': ' + count));
      item.dataset.kind = kind;
      legend.append(item);
    }
  }

  // The picture's size as last laid out, told by its resize observer: read
  // from the layout instead, it would have the browser lay out the page
  // that the batch has just changed, before the picture is drawn.
  let pictureSize = null;
  function fitCanvas(canvas) {
    const box = pictureSize || canvas.getBoundingClientRect();
    const ratio = window.devicePixelRatio || 1;
    const w = Math.max(1, Math.round(box.width * ratio));
    const h = Math.max(1, Math.round(box.height * ratio));
    if (canvas.width !== w || canvas.height !== h) { canvas.width = w; canvas.height = h; }
    const ctx = canvas.getContext('2d');
    ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
    return { ctx, width: box.width, height: box.height };
  }

  // Galaxy units to CSS pixels of the picture.
  function transform(view, width) {
    const scale = (width - 2 * MARGIN) / view.w;
    return { scale, x: (gx) => MARGIN + (gx - view.x) * scale, y: (gy) => MARGIN + (gy - view.y) * scale };
  }

  function niceStep(units) {
    const p = Math.pow(10, Math.floor(Math.log10(units)));
    for (const m of [1, 2, 5, 10]) if (m * p >= units) return m * p;
    return 10 * p;
  }

  function showGalaxy(galaxy) {
    const half = Math.trunc(galaxy.size / 2);
    // Places in the picture's frame: x to the right, y downwards, from 0.
    const places = galaxy.planets.map((p) => ({ p, gx: p.x + half, gy: half - p.y }));
    const byNumber = new Map(places.map((q) => [q.p.n, q]));
    const incoming = new Map();
    for (const g of galaxy.groups) {
      if (!(g.distance > 0) || !byNumber.has(g.toNumber)) continue;
      if (!incoming.has(g.toNumber)) incoming.set(g.toNumber, []);
      incoming.get(g.toNumber).push(g);
    }
    shown = { galaxy, places, byNumber, incoming, view: { x: 0, y: 0, w: galaxy.size }, hot: null,
              focus: null, pinned: false, cursor: null };
    $('cursor-text').textContent = '';
    $('show-groups').checked = galaxy.groups.length <= RINGS_SHOWN_UP_TO;
    $('galaxy-title').textContent = 'Galaxy of ' + galaxy.game + ', turn ' + galaxy.turn +
                                    ' (' + galaxy.race + ')';
    showLegend(galaxy);
    // An open list of the planets is filled after the picture is drawn.
    $('planet-list').querySelector('tbody').replaceChildren();
    if ($('planet-list').open) setTimeout(fillPlanetList, 0);
    drawGalaxy();
  }

  function fillPlanetList() {
    const body = $('planet-list').querySelector('tbody');
    body.replaceChildren();
    if (!shown) return;
    const rows = document.createDocumentFragment();
    for (const p of shown.galaxy.planets) {
      const row = document.createElement('tr');
      row.dataset.number = String(p.n);
      row.dataset.kind = p.kind;
      for (const text of [String(p.n), p.name, p.kind === 'race' ? p.owner + '\'s' : KIND_NAME[p.kind],
                          two(p.x), two(p.y)])
        row.append(element('td', text));
      rows.append(row);
    }
    body.append(rows);
  }

  // Label places beside a mark: right, left, above, below.
  const LABEL_FONT = '11px system-ui, sans-serif';
  function placeLabels(ctx, marks) {
    // Every label must find a place clear of the other labels and marks,
    // else none is drawn: numbers show once zoomed in far enough.
    const cell = 24;
    const grid = new Map();
    const key = (i, j) => i * 65536 + j;
    const boxes = [];
    const add = (b) => {
      boxes.push(b);
      for (let i = Math.floor(b.x0 / cell); i <= Math.floor(b.x1 / cell); i++)
        for (let j = Math.floor(b.y0 / cell); j <= Math.floor(b.y1 / cell); j++) {
          const k = key(i, j);
          if (!grid.has(k)) grid.set(k, []);
          grid.get(k).push(b);
        }
    };
    const clear = (b) => {
      for (let i = Math.floor(b.x0 / cell); i <= Math.floor(b.x1 / cell); i++)
        for (let j = Math.floor(b.y0 / cell); j <= Math.floor(b.y1 / cell); j++)
          for (const o of grid.get(key(i, j)) || [])
            if (o.x0 < b.x1 && b.x0 < o.x1 && o.y0 < b.y1 && b.y0 < o.y1) return false;
      return true;
    };
    for (const m of marks) {
      const r = style[m.kind].r + 1;
      add({ x0: m.x - r, y0: m.y - r, x1: m.x + r, y1: m.y + r });
    }
    ctx.font = LABEL_FONT;
    const labels = [];
    for (const m of marks) {
      const text = String(m.p.n);
      const w = ctx.measureText(text).width + 2;
      const h = 12;
      const r = style[m.kind].r + 1;
      let placed = null;
      for (const c of [[m.x + r, m.y - h / 2], [m.x - r - w, m.y - h / 2],
                       [m.x - w / 2, m.y - r - h], [m.x - w / 2, m.y + r]]) {
        const b = { x0: c[0], y0: c[1], x1: c[0] + w, y1: c[1] + h };
        if (clear(b)) { placed = b; break; }
      }
      if (!placed) return null;
      add(placed);
      labels.push({ text, x: placed.x0 + 1, y: placed.y0 + h - 2 });
    }
    return labels;
  }

  function drawGalaxy() {
    const canvas = $('picture');
    if (!shown) return;
    const { ctx, width, height } = fitCanvas(canvas);
    const view = shown.view;
    const size = shown.galaxy.size;
    const half = Math.trunc(size / 2);
    const t = transform(view, width);
    ctx.clearRect(0, 0, width, height);
    // The grid, in the report's coordinates (0 at the galaxy's middle).
    const step = niceStep(64 / t.scale);
    ctx.lineWidth = 1;
    ctx.strokeStyle = 'rgba(120, 140, 180, 0.22)';
    ctx.fillStyle = 'rgba(180, 195, 225, 0.85)';
    ctx.font = '10px system-ui, sans-serif';
    ctx.beginPath();
    const lo = (v) => Math.ceil((v - half) / step) * step;
    for (let c = lo(Math.max(0, view.x)); c + half <= Math.min(size, view.x + view.w); c += step) {
      const x = Math.round(t.x(c + half)) + 0.5;
      ctx.moveTo(x, t.y(Math.max(0, view.y))); ctx.lineTo(x, t.y(Math.min(size, view.y + view.w)));
    }
    for (let c = lo(Math.max(0, view.y)); c + half <= Math.min(size, view.y + view.w); c += step) {
      const y = Math.round(t.y(c + half)) + 0.5;
      ctx.moveTo(t.x(Math.max(0, view.x)), y); ctx.lineTo(t.x(Math.min(size, view.x + view.w)), y);
    }
    ctx.stroke();
    // The galaxy's border.
    ctx.strokeStyle = '#4a5a80';
    ctx.strokeRect(t.x(0), t.y(0), size * t.scale, size * t.scale);
    // Rings of the groups in space: faint, so that the planets stay readable.
    if ($('show-groups').checked && shown.galaxy.groups.length) {
      ctx.beginPath();
      for (const list of shown.incoming.values()) {
        const q = shown.byNumber.get(list[0].toNumber);
        addRings(ctx, t.x(q.gx), t.y(q.gy), list, t.scale);
      }
      ctx.strokeStyle = 'rgba(255, 216, 77, 0.16)';
      ctx.lineWidth = 1;
      ctx.stroke();
    }
    // The planets in view, by kind, yours last and on top.
    const pad = 8 / t.scale;
    const marks = [];
    for (const q of shown.places)
      if (q.gx >= view.x - pad && q.gx <= view.x + view.w + pad &&
          q.gy >= view.y - pad && q.gy <= view.y + view.w + pad)
        marks.push({ p: q.p, kind: q.p.kind, x: t.x(q.gx), y: t.y(q.gy) });
    for (const kind of DRAW_ORDER) {
      ctx.beginPath();
      for (const m of marks) if (m.kind === kind) addMark(ctx, kind, m.x, m.y);
      paintMarks(ctx, kind);
    }
    // Numbers beside the marks when every one of them fits.
    const order = { own: 0, race: 1, uninhabited: 2, unidentified: 3, unseen: 4 };
    marks.sort((a, b) => order[a.kind] - order[b.kind]);
    const labels = marks.length <= 600 ? placeLabels(ctx, marks) : null;
    if (labels) {
      ctx.font = LABEL_FONT;
      ctx.fillStyle = '#e6ecf8';
      ctx.strokeStyle = 'rgba(13, 19, 34, 0.85)';
      ctx.lineWidth = 3;
      for (const l of labels) { ctx.strokeText(l.text, l.x, l.y); ctx.fillText(l.text, l.x, l.y); }
    }
    // The axis labels last, each on a dark patch: marks of a dense galaxy
    // would cover them.
    ctx.font = '10px system-ui, sans-serif';
    const axisLabel = (text, at, y) => {
      const w = ctx.measureText(text).width;
      const x = Math.min(at, width - w - 2);  // the last one whole at the right edge
      ctx.fillStyle = 'rgba(13, 19, 34, 0.8)';
      ctx.fillRect(x - 1, y, w + 2, 11);
      ctx.fillStyle = 'rgba(200, 212, 236, 0.95)';
      ctx.fillText(text, x, y + 1);
    };
    ctx.textBaseline = 'top';
    for (let c = lo(Math.max(0, view.x)); c + half <= Math.min(size, view.x + view.w); c += step)
      axisLabel(String(Number(c.toPrecision(12))), t.x(c + half) + 2, 1);
    for (let c = lo(Math.max(0, view.y)); c + half <= Math.min(size, view.y + view.w); c += step)
      if (t.y(c + half) > 14) axisLabel(String(Number((-c).toPrecision(12))), 1, t.y(c + half) - 12);
    ctx.textBaseline = 'alphabetic';
    // The overlay first, while the layout measured above still holds: the
    // caption's new text would have it measured again.
    drawHot();
    canvas.dataset.view = [view.x, view.y, view.w, MARGIN].join(' ');
    const counts = shown.galaxy.planets.length + ' planets, galaxy size ' + size;
    const leftOut = shown.galaxy.groupsLeftOut;
    $('caption').textContent = counts + (view.w < size ? ' (zoomed in)' : '') + '. ' +
      (labels ? 'Planet numbers shown. ' : 'Zoom in for the planet numbers. ') +
      (leftOut ? 'The rings of its ' + leftOut + ' groups in space are not kept in this ' +
                 'browser; convert the report again to see them. ' : '') + gestureWords();
    $('caption').dataset.gestures = touchFirst() ? 'touch' : 'mouse';
    $('caption').dataset.labels = labels ? 'shown' : 'hidden';
  }

  // Which gestures the caption names: those of the pointer used last, or
  // before any, of the device's main pointer.
  let lastPointer = null;
  const touchFirst = () => lastPointer !== null ? lastPointer !== 'mouse'
                                                : matchMedia('(pointer: coarse)').matches;
  const gestureWords = () => (touchFirst()
    ? 'Tap a planet for its number and name, tap again elsewhere to hide them; two fingers ' +
      'zoom, one finger moves the picture.'
    : 'Point at a planet for its name; the wheel or + and \u2212 zoom, dragging moves, a ' +
      'double click shows the whole galaxy.') +
    ' From the keyboard, on the picture: the arrow keys move a cursor, + and \u2212 zoom, 0 ' +
    'shows the whole galaxy.';

  // What is said of a planet beside the pointer and to a screen reader.
  function planetWords(q) {
    const p = q.p;
    const groups = shown.incoming.get(p.n) || [];
    const what = p.kind === 'race' ? p.owner + '\'s' : KIND_NAME[p.kind];
    return '#' + p.n + (p.name ? ' ' + p.name : '') + ' (' + what + ') at ' + two(p.x) + ', ' +
           two(p.y) + (groups.length ? '; ' + groups.length + ' of your groups flying to it' : '');
  }

  // The planet pointed at: outlined, its incoming groups' rings bright,
  // its name beside the pointer; the keyboard's cursor while the picture
  // has the keyboard.
  function drawHot(pointer) {
    const canvas = $('overlay');
    const { ctx, width, height } = fitCanvas(canvas);
    ctx.clearRect(0, 0, width, height);
    const tip = $('tip');
    if (!shown) { tip.hidden = true; return; }
    const t = transform(shown.view, width);
    if (shown.cursor && $('picture-box').matches(':focus-visible')) {
      const cx = t.x(shown.cursor.gx);
      const cy = t.y(shown.cursor.gy);
      ctx.beginPath();
      ctx.moveTo(cx - 12, cy); ctx.lineTo(cx - 4, cy); ctx.moveTo(cx + 4, cy); ctx.lineTo(cx + 12, cy);
      ctx.moveTo(cx, cy - 12); ctx.lineTo(cx, cy - 4); ctx.moveTo(cx, cy + 4); ctx.lineTo(cx, cy + 12);
      ctx.strokeStyle = '#7fd4ff';
      ctx.lineWidth = 2;
      ctx.stroke();
    }
    if (!shown.hot) { tip.hidden = true; return; }
    const q = shown.hot;
    const x = t.x(q.gx);
    const y = t.y(q.gy);
    const groups = shown.incoming.get(q.p.n) || [];
    ctx.beginPath();
    addRings(ctx, x, y, groups, t.scale);
    ctx.strokeStyle = 'rgba(255, 216, 77, 0.95)';
    ctx.lineWidth = 1.5;
    ctx.stroke();
    ctx.beginPath();
    ctx.arc(x, y, style[q.p.kind].r + 4, 0, 2 * Math.PI);
    ctx.strokeStyle = '#ffffff';
    ctx.lineWidth = 2;
    ctx.stroke();
    tip.textContent = planetWords(q);
    tip.hidden = false;
    const px = pointer ? pointer[0] : x;
    const py = pointer ? pointer[1] : y;
    const tw = tip.offsetWidth;
    tip.style.left = Math.max(0, px + 14 + tw > width ? px - 14 - tw : px + 14) + 'px';
    tip.style.top = Math.max(0, Math.min(height - tip.offsetHeight, py + 12)) + 'px';
  }

  // The side of the picture: the section's width, or less, so that the
  // title, the legend, the tools, the picture and the caption's first lines
  // fit the window. (Not the whole caption: its length changes as the
  // picture zooms, and the picture would change its size under the hand.)
  const BELOW_PICTURE = 48;
  function fitPicture() {
    const box = $('picture-box');
    const section = $('galaxy-section');
    const look = getComputedStyle(section);
    const width = section.clientWidth - parseFloat(look.paddingLeft) - parseFloat(look.paddingRight);
    const top = section.getBoundingClientRect().top;
    const above = box.getBoundingClientRect().top - top;
    // Where the section begins near the page's top (beside the reports),
    // the page's heading above it fits too: all of it is seen at once.
    const page = top + window.scrollY;
    const heading = page < window.innerHeight / 4 ? page : 0;
    const side = Math.floor(Math.max(120, Math.min(width, window.innerHeight - heading - above -
                                                          BELOW_PICTURE)));
    if (box.style.width !== side + 'px') box.style.width = side + 'px';
  }

  function zoomable() {
    const box = $('picture-box');
    const local = (e) => {
      const b = box.getBoundingClientRect();
      return [e.clientX - b.left, e.clientY - b.top, b.width];
    };
    const width = () => box.getBoundingClientRect().width;
    const clamp = (v) => {
      const size = shown.galaxy.size;
      const w = Math.min(size, Math.max(size / 256, v.w));
      return { x: Math.min(size - w, Math.max(0, v.x)), y: Math.min(size - w, Math.max(0, v.y)), w };
    };
    // Zooms by `factor` keeping the galaxy's point under (px, py) in place.
    const zoom = (factor, px, py, w) => {
      if (!shown) return;
      const v = shown.view;
      const t = transform(v, w);
      const gx = v.x + (px - MARGIN) / t.scale;
      const gy = v.y + (py - MARGIN) / t.scale;
      const k = factor;
      shown.view = clamp({ x: gx - (gx - v.x) * k, y: gy - (gy - v.y) * k, w: v.w * factor });
      drawGalaxy();
    };
    // The nearest planet within `reach` pixels of (x, y) in the picture.
    const nearest = (x, y, reach) => {
      const t = transform(shown.view, width());
      let best = null;
      let bestDistance = reach * reach;
      for (const q of shown.places) {
        const dx = t.x(q.gx) - x;
        const dy = t.y(q.gy) - y;
        const d = dx * dx + dy * dy;
        if (d < bestDistance) { bestDistance = d; best = q; }
      }
      return best;
    };
    box.addEventListener('wheel', (e) => {
      if (!shown) return;
      e.preventDefault();
      const l = local(e);
      zoom(e.deltaY < 0 ? 0.8 : 1.25, l[0], l[1], l[2]);
    }, { passive: false });
    const middle = (factor) => {
      const w = width();
      // Around the keyboard's cursor, or the planet pointed at last, so
      // that + goes on towards it.
      const at = shown && (document.activeElement === box && shown.cursor ? shown.cursor
                                                                          : shown.hot || shown.focus);
      if (at) {
        const t = transform(shown.view, w);
        zoom(factor, t.x(at.gx), t.y(at.gy), w);
      } else {
        zoom(factor, w / 2, w / 2, w);
      }
    };
    $('zoom-in').addEventListener('click', () => middle(0.5));
    $('zoom-out').addEventListener('click', () => middle(2));
    const whole = () => { if (shown) { shown.view = clamp({ x: 0, y: 0, w: shown.galaxy.size }); drawGalaxy(); } };
    $('zoom-whole').addEventListener('click', whole);
    box.addEventListener('dblclick', whole);

    // The keyboard: a cursor in the picture, the planet under it named.
    const say = () => {
      const t = transform(shown.view, width());
      const c = shown.cursor;
      shown.hot = nearest(t.x(c.gx), t.y(c.gy), 12);
      const half = Math.trunc(shown.galaxy.size / 2);
      $('cursor-text').textContent = shown.hot ? 'Cursor on ' + planetWords(shown.hot) + '.'
        : 'Cursor at ' + two(c.gx - half) + ', ' + two(half - c.gy) + ': no planet.';
      drawHot();
    };
    // (Focus from a tap or a click is no keyboard's: the cursor waits for one.)
    const byKeyboard = () => box.matches(':focus-visible');
    box.addEventListener('focus', () => {
      if (!shown || !byKeyboard()) return;
      const v = shown.view;
      const c = shown.cursor;
      if (!c || c.gx < v.x || c.gx > v.x + v.w || c.gy < v.y || c.gy > v.y + v.w)
        shown.cursor = { gx: v.x + v.w / 2, gy: v.y + v.w / 2 };
      say();
    });
    box.addEventListener('blur', () => drawHot());
    box.addEventListener('keydown', (e) => {
      if (!shown || e.altKey || e.ctrlKey || e.metaKey) return;
      if (!shown.cursor) shown.cursor = { gx: shown.view.x + shown.view.w / 2, gy: shown.view.y + shown.view.w / 2 };
      const steps = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };
      if (e.key in steps) {
        const t = transform(shown.view, width());
        const d = (e.shiftKey ? 4 : 24) / t.scale;
        const size = shown.galaxy.size;
        const c = shown.cursor;
        c.gx = Math.min(size, Math.max(0, c.gx + steps[e.key][0] * d));
        c.gy = Math.min(size, Math.max(0, c.gy + steps[e.key][1] * d));
        // The picture moves with a cursor that would leave it.
        const v = shown.view;
        const nx = c.gx < v.x ? c.gx : c.gx > v.x + v.w ? c.gx - v.w : v.x;
        const ny = c.gy < v.y ? c.gy : c.gy > v.y + v.w ? c.gy - v.w : v.y;
        if (nx !== v.x || ny !== v.y) {
          shown.view = clamp({ x: nx, y: ny, w: v.w });
          drawGalaxy();
        }
      } else if (e.key === '+' || e.key === '=') {
        middle(0.5);
      } else if (e.key === '-' || e.key === '_' || e.key === '\u2212') {
        middle(2);
      } else if (e.key === '0' || e.key === 'Home') {
        whole();
      } else {
        return;
      }
      e.preventDefault();
      say();
    });

    // Mouse, pen and touch: one pointer down moves the picture once it has
    // gone a few pixels, else it is a tap; two zoom as they part or close.
    const down = new Map();  // pointer id -> its place in the picture
    let gesture = null;
    const firstTwo = () => Array.from(down.values()).slice(0, 2);
    const pinchOf = () => {
      const [a, b] = firstTwo();
      return { distance: Math.max(1, Math.hypot(a[0] - b[0], a[1] - b[1])),
               middle: [(a[0] + b[0]) / 2, (a[1] + b[1]) / 2] };
    };
    box.addEventListener('pointerdown', (e) => {
      if (!shown || (e.pointerType === 'mouse' && e.button !== 0)) return;
      if (lastPointer !== e.pointerType) { lastPointer = e.pointerType; drawGalaxy(); }
      box.setPointerCapture(e.pointerId);
      down.set(e.pointerId, local(e));
      if (down.size === 1) {
        gesture = { kind: 'drag', at: local(e), view: shown.view, moved: false };
      } else if (down.size === 2) {
        gesture = Object.assign({ kind: 'pinch', view: shown.view }, pinchOf());
      }
    });
    box.addEventListener('pointermove', (e) => {
      if (!shown) return;
      const l = local(e);
      if (down.has(e.pointerId)) down.set(e.pointerId, l);
      if (gesture && gesture.kind === 'pinch' && down.size >= 2) {
        const now2 = pinchOf();
        const v = gesture.view;
        const t = transform(v, l[2]);
        // The galaxy's point under the fingers' first middle stays under their middle.
        const gx = v.x + (gesture.middle[0] - MARGIN) / t.scale;
        const gy = v.y + (gesture.middle[1] - MARGIN) / t.scale;
        const w = clamp({ x: 0, y: 0, w: v.w * gesture.distance / now2.distance }).w;
        const scale = (l[2] - 2 * MARGIN) / w;
        shown.view = clamp({ x: gx - (now2.middle[0] - MARGIN) / scale,
                             y: gy - (now2.middle[1] - MARGIN) / scale, w });
        gesture.moved = true;
        drawGalaxy();
        return;
      }
      if (gesture && gesture.kind === 'drag' && down.has(e.pointerId)) {
        const far = Math.abs(l[0] - gesture.at[0]) + Math.abs(l[1] - gesture.at[1]);
        if (gesture.moved || far > (e.pointerType === 'mouse' ? 2 : 10)) {
          gesture.moved = true;
          const t = transform(gesture.view, l[2]);
          shown.view = clamp({ x: gesture.view.x - (l[0] - gesture.at[0]) / t.scale,
                               y: gesture.view.y - (l[1] - gesture.at[1]) / t.scale,
                               w: gesture.view.w });
          drawGalaxy();
        }
        return;
      }
      if (e.pointerType !== 'mouse') return;
      // Hovering with the mouse.
      shown.pinned = false;
      const best = nearest(l[0], l[1], 10);
      if (best !== shown.hot || best) {
        shown.hot = best;
        drawHot([l[0], l[1]]);
      }
    });
    const up = (e) => {
      if (!down.has(e.pointerId)) return;
      const g = gesture;
      const l = down.get(e.pointerId);
      down.delete(e.pointerId);
      if (down.size === 0) {
        gesture = null;
        // A tap shows the planet under it until the next tap.
        if (g && g.kind === 'drag' && !g.moved && e.type === 'pointerup' && e.pointerType !== 'mouse') {
          shown.hot = nearest(l[0], l[1], 22);
          shown.pinned = shown.hot !== null;
          drawHot(l);
        }
      } else if (g && g.kind === 'pinch') {
        // One finger left: it moves the picture from here.
        const at = Array.from(down.values())[0];
        gesture = { kind: 'drag', at, view: shown.view, moved: true };
      }
    };
    box.addEventListener('pointerup', up);
    box.addEventListener('pointercancel', up);
    box.addEventListener('pointerleave', (e) => {
      if (e.pointerType === 'mouse' && shown && shown.hot && !gesture && !shown.pinned) {
        shown.focus = shown.hot;
        shown.hot = null;
        drawHot();
      }
    });
    new ResizeObserver((entries) => {
      const r = entries[entries.length - 1].contentRect;
      pictureSize = { width: r.width, height: r.height };
      drawGalaxy();
    }).observe(box);
    // The picture's side follows the window and what is above it.
    new ResizeObserver(fitPicture).observe($('galaxy-section'));
    window.addEventListener('resize', fitPicture);
  }

  // The choice of game beside the picture: every game whose picture is kept.
  function showPictureChoice(current) {
    const games = pictures.games();
    const select = $('picture-game');
    select.replaceChildren(...games.map((game) => {
      const option = element('option', game);
      option.value = game;
      return option;
    }));
    $('picture-choice').hidden = games.length === 0;
    if (current !== null && current !== undefined && games.includes(current)) select.value = current;
  }
  function showKeptPicture(game) {
    const galaxy = pictures.get(game);
    if (galaxy === null) return;
    localStorage.setItem(SHOWN_KEY, game);
    showGalaxy(galaxy);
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
    $('convert').addEventListener('click', () => convertBatch());
    $('download-all').addEventListener('click', downloadAll);
    $('map-file').addEventListener('change', (e) => {
      if (e.target.files.length) loadMapFile(e.target.files[0]);
      e.target.value = '';
    });
    // The file choosers are opened by buttons, which the keyboard reaches.
    $('choose-reports').addEventListener('click', () => $('report-files').click());
    $('load-map').addEventListener('click', () => $('map-file').click());
    $('undo').addEventListener('click', undoLastBatch);
    $('picture-game').addEventListener('change', () => showKeptPicture($('picture-game').value));
    $('show-groups').addEventListener('change', () => drawGalaxy());
    $('planet-list').addEventListener('toggle', () => { if ($('planet-list').open) fillPlanetList(); });
    zoomable();
    showLegend(null);
    showMaps();
    showUndo();
    // The picture drawn last comes back.
    const games = pictures.games();
    const last = localStorage.getItem(SHOWN_KEY);
    showPictureChoice(games.includes(last) ? last : games[0]);
    if (games.length) showKeptPicture(games.includes(last) ? last : games[0]);
    fitPicture();
    $('status').textContent = 'Ready: choose the reports of a game.';
    document.body.dataset.ready = 'yes';
  }

  Module.onRuntimeInitialized = start;
})();
