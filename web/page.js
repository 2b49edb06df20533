// The page around the converter: reports in, converted a batch at a time
// game by game in turn order, the maps kept in the browser, the galaxy
// drawn. Every text that comes from a report or a map file reaches the page
// through textContent, an attribute setter or the canvas, never as markup.
(function () {
  'use strict';

  const MAP_KEY = 'turnconv.map:';  // + game name; the map file's bytes in base64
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
  window.addEventListener('storage', () => { mapCache.clear(); showMaps(); });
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

  function showMaps() {
    const body = $('maps').tBodies[0];
    body.replaceChildren();
    for (const game of maps.games()) {
      const bytes = maps.get(game);
      const row = body.insertRow();
      row.insertCell().textContent = game;
      row.insertCell().textContent = String(withBytes([bytes], _PageMapGalaxySize));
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
          showMaps();
        }
      });
      buttons.append(save, ' ', forget);
    }
  }

  // Games the page knows: a kept map, or a report chosen or converted.
  const reportGames = new Set();
  const knownGame = (game) => maps.get(game) !== null || reportGames.has(game);

  function keepMap(game, bytes, fileName) {
    const message = $('map-message');
    if (maps.get(game) !== null &&
        !confirm('Replace the map of the game ' + game + ' kept in this browser?')) {
      message.textContent = 'The map of the game ' + game + ' stays as it was.';
      return;
    }
    maps.put(game, bytes);
    const rest = bytes.length % RECORD;
    message.textContent = 'The map of the game ' + game + ' is kept: ' + planetsOfMap(bytes) +
      ' planets' + (rest ? '; the ' + rest + ' byte(s) after its last whole record are ' +
                    'left out when it is read, as the command line does' : '') +
      (fileName !== mapFileName(game) ? ' (from ' + fileName + ')' : '') + '.';
    showMaps();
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

  let mapAsk = null;  // the map waiting for its game to be named

  async function loadMapFile(file) {
    const message = $('map-message');
    const bytes = new Uint8Array(await file.arrayBuffer());
    if (!/\.map$/i.test(file.name) || file.name.length <= 4) {
      message.textContent = file.name + ' is not a map file: its name must be <game>.map. Nothing was kept.';
      return;
    }
    if (withBytes([bytes], _PageMapGalaxySize) === 0) {
      message.textContent = file.name + ' is not a map file (24-byte records, the galaxy ' +
                            'size first, at most 1000 planets). Nothing was kept.';
      return;
    }
    const game = gameOfMapFile(file.name);
    if (game !== null && knownGame(game)) {
      keepMap(game, bytes, file.name);
      return;
    }
    mapAsk = { bytes, fileName: file.name };
    message.textContent = '';
    $('map-why').textContent = 'The file ' + file.name + ' is no map of a game known here ' +
      '(a browser renames a file downloaded twice or one whose name begins with a dot). ' +
      'Which game is it of?';
    $('map-game').value = proposedGame(file.name);
    $('map-ask-message').textContent = '';
    $('map-ask').hidden = false;
    $('map-game').focus();
  }

  function answerMapAsk(keep) {
    if (!mapAsk) return;
    if (!keep) {
      $('map-message').textContent = 'Nothing was kept of ' + mapAsk.fileName + '.';
    } else {
      const game = $('map-game').value;
      if (game === '' || /\s/.test(game) || !usableName(game)) {
        $('map-ask-message').textContent = 'A game name is one word without "/", "\\" or ' +
                                           'control characters.';
        return;
      }
      keepMap(game, mapAsk.bytes, mapAsk.fileName);
    }
    mapAsk = null;
    $('map-ask').hidden = true;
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
      row.insertCell().textContent = r.header.found ? String(r.header.turn) : '-';
      row.insertCell().textContent = r.header.found ? r.header.game : '(no header)';
      row.insertCell().textContent = r.name;
    }
    $('queue').hidden = queue.length === 0;
    $('queue-caption').textContent = running
      ? 'Next batch: converted after this one, when you press Convert again.' : 'To convert:';
    $('convert').disabled = running || queue.length === 0;
  }

  async function chooseReports(files) {
    const chosen = [];
    for (const file of files) {
      const bytes = new Uint8Array(await file.arrayBuffer());
      const header = withBytes([bytes], (p, n) => heapJson(_PageReadHeader(p, n)));
      if (header.found) reportGames.add(header.game);
      chosen.push({ name: file.name, bytes, header });
    }
    // While a batch runs the choice adds to the next one; else it is the next one.
    const all = (running ? queue : []).concat(chosen);
    queue = all.map((r, i) => ({ r, i })).sort((a, b) => turnOrder(a.r, b.r) || a.i - b.i)
               .map((x) => x.r);
    showQueue();
    if (!running) $('status').textContent = queue.length + ' report(s) to convert.';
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

  const gameFiles = (game) => [game + '.map', game + '.map.bak', game + '.map.lock'];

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
             'game for it again, and choose it again. Nothing was converted.';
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
    return { kind: 'refused', text: 'Not converted: ' + pageWords(lines[lines.length - 1]) };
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
    const namedLikeMap = game !== null && bytesToText(reportName) === game + '.map';
    let mapBefore = null;
    if (game !== null && !namedLikeMap && withMap) {
      mapBefore = maps.get(game);
      if (mapBefore !== null) withBytes([textToBytes(game + '.map'), mapBefore], _PagePutFile);
    }
    const status = withBytes([reportName, utf8.encode(target || ''), utf8.encode(reply)],
                             _PageConvert);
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
      if (game !== null && !namedLikeMap && raw === game + '.map') {
        map = heapBytes(_PageFileBytes(i), _PageFileSize(i));
      } else if (name !== report.name && !(game !== null && raw.startsWith(game + '.map'))) {
        // (The map's backup and lock stay behind: the page keeps the map itself.)
        produced.push(fileInMemory(name, _PageFileBytes(i), _PageFileSize(i)));
      }
    }
    return { status, consoleText, galaxy, map, mapBefore, produced };
  }

  function resultBox(report) {
    const box = element('div', undefined, 'result');
    box.append(element('div', report.name, 'source'));
    box.append(element('div', 'Waiting.', 'outcome waiting'));
    $('results').append(box);
    return box;
  }

  function showResult(box, outcome, consoleText, produced, renamed) {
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
      files.append(link);
    }
    box.append(files);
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
    $('download-all').disabled = true;
    $('results').replaceChildren();
    outputs = [];
    const boxes = new Map(batch.map((r) => [r, resultBox(r)]));
    $('status').textContent = 'Checking ' + batch.length + ' report(s)...';
    await new Promise((resolve) => setTimeout(resolve, 0));  // the boxes shown first

    // Everything the command line refuses before it asks for a galaxy size
    // is refused here before any size is asked: first the names.
    const left = new Set();  // games that stop here: their later turns are not converted
    const plan = [];
    const taken = new Set();
    for (let i = 0; i < batch.length; i++) {
      const report = batch[i];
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
      showResult(p.box, outcomeOf(dry.status, dry.galaxy, dry.consoleText, 0), dry.consoleText, []);
      left.add(h.game);
      p.done = true;
    }

    let lastGalaxy = null;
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
      if (run.map !== null && !sameBytes(run.map, run.mapBefore)) maps.put(game, run.map);
      const outcome = outcomeOf(run.status, run.galaxy, run.consoleText, took);
      showResult(p.box, outcome, run.consoleText, run.produced, p.renamed);
      if (outcome.kind === 'converted') {
        outputs.push(...run.produced);
        converted++;
      } else if (game !== null) {
        left.add(game);
      }
      if (run.galaxy.size > 0) lastGalaxy = run.galaxy;
    }
    // The maps of the batch's games go with its reports.
    for (const game of new Set(plan.filter((p) => p.report.header.found)
                                   .map((p) => p.report.header.game))) {
      const bytes = maps.get(game);
      if (bytes !== null && usableName(game)) outputs.push({ name: game + '.map', bytes });
    }
    showMaps();
    let drawn = 0;
    if (lastGalaxy) {
      const begun = now();
      showGalaxy(lastGalaxy);
      drawn = now() - begun;
    }
    const took = now() - started - waited;
    running = false;
    showQueue();
    $('download-all').disabled = converted === 0;
    $('status').textContent = 'Done: ' + converted + ' of ' + batch.length +
      ' report(s) converted in ' + Math.round(took) + ' ms' +
      (lastGalaxy ? ' (the galaxy drawn in ' + Math.round(drawn) + ' ms)' : '') + '.' +
      (queue.length ? ' ' + queue.length + ' report(s) wait for the next batch.' : '');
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
      const count = kind === 'group' ? (galaxy ? galaxy.groups.length : null) : (galaxy ? counts[kind] || 0 : null);
      item.append(svg, ' ' + entry[1] + (count === null ? '' : ': ' + count));
      item.dataset.kind = kind;
      legend.append(item);
    }
  }

  function fitCanvas(canvas) {
    const box = canvas.getBoundingClientRect();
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
    shown = { galaxy, places, byNumber, incoming, view: { x: 0, y: 0, w: galaxy.size }, hot: null, focus: null };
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
    ctx.textBaseline = 'top';
    for (let c = lo(Math.max(0, view.x)); c + half <= Math.min(size, view.x + view.w); c += step)
      ctx.fillText(String(Number(c.toPrecision(12))), t.x(c + half) + 2, 1);
    ctx.textBaseline = 'alphabetic';
    for (let c = lo(Math.max(0, view.y)); c + half <= Math.min(size, view.y + view.w); c += step)
      if (t.y(c + half) > 14) ctx.fillText(String(Number((-c).toPrecision(12))), 1, t.y(c + half) - 2);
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
    // The overlay first, while the layout measured above still holds: the
    // caption's new text would have it measured again.
    drawHot();
    canvas.dataset.view = [view.x, view.y, view.w, MARGIN].join(' ');
    const counts = shown.galaxy.planets.length + ' planets, galaxy size ' + size;
    $('caption').textContent = counts + (view.w < size ? ' (zoomed in)' : '') + '. ' +
      (labels ? 'Planet numbers shown. ' : 'Zoom in for the planet numbers. ') +
      'Point at a planet for its name; the wheel or + and \u2212 zoom, dragging moves, ' +
      'a double click shows the whole galaxy.';
    $('caption').dataset.labels = labels ? 'shown' : 'hidden';
  }

  // The planet pointed at: outlined, its incoming groups' rings bright,
  // its name beside the pointer.
  function drawHot(pointer) {
    const canvas = $('overlay');
    const { ctx, width, height } = fitCanvas(canvas);
    ctx.clearRect(0, 0, width, height);
    const tip = $('tip');
    if (!shown || !shown.hot) { tip.hidden = true; return; }
    const t = transform(shown.view, width);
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
    const p = q.p;
    const what = p.kind === 'race' ? p.owner + '\'s' : KIND_NAME[p.kind];
    tip.textContent = '#' + p.n + (p.name ? ' ' + p.name : '') + ' (' + what + ') at ' +
                      two(p.x) + ', ' + two(p.y) +
                      (groups.length ? '; ' + groups.length + ' of your groups flying to it' : '');
    tip.hidden = false;
    const px = pointer ? pointer[0] : x;
    const py = pointer ? pointer[1] : y;
    const tw = tip.offsetWidth;
    tip.style.left = Math.max(0, px + 14 + tw > width ? px - 14 - tw : px + 14) + 'px';
    tip.style.top = Math.max(0, Math.min(height - tip.offsetHeight, py + 12)) + 'px';
  }

  function zoomable() {
    const box = $('picture-box');
    const local = (e) => {
      const b = box.getBoundingClientRect();
      return [e.clientX - b.left, e.clientY - b.top, b.width];
    };
    const clamp = (v) => {
      const size = shown.galaxy.size;
      const w = Math.min(size, Math.max(size / 256, v.w));
      return { x: Math.min(size - w, Math.max(0, v.x)), y: Math.min(size - w, Math.max(0, v.y)), w };
    };
    // Zooms by `factor` keeping the galaxy's point under (px, py) in place.
    const zoom = (factor, px, py, width) => {
      if (!shown) return;
      const v = shown.view;
      const t = transform(v, width);
      const gx = v.x + (px - MARGIN) / t.scale;
      const gy = v.y + (py - MARGIN) / t.scale;
      const w = v.w * factor;
      const k = w / v.w;
      shown.view = clamp({ x: gx - (gx - v.x) * k, y: gy - (gy - v.y) * k, w });
      drawGalaxy();
    };
    box.addEventListener('wheel', (e) => {
      if (!shown) return;
      e.preventDefault();
      const l = local(e);
      zoom(e.deltaY < 0 ? 0.8 : 1.25, l[0], l[1], l[2]);
    }, { passive: false });
    const middle = (factor) => {
      const w = box.getBoundingClientRect().width;
      // Around the planet pointed at last, so that + goes on towards it.
      const hot = shown && (shown.hot || shown.focus);
      if (hot) {
        const t = transform(shown.view, w);
        zoom(factor, t.x(hot.gx), t.y(hot.gy), w);
      } else {
        zoom(factor, w / 2, w / 2, w);
      }
    };
    $('zoom-in').addEventListener('click', () => middle(0.5));
    $('zoom-out').addEventListener('click', () => middle(2));
    const whole = () => { if (shown) { shown.view = clamp({ x: 0, y: 0, w: shown.galaxy.size }); drawGalaxy(); } };
    $('zoom-whole').addEventListener('click', whole);
    box.addEventListener('dblclick', whole);
    let drag = null;
    box.addEventListener('pointerdown', (e) => {
      if (!shown) return;
      drag = { at: local(e), view: shown.view };
      box.setPointerCapture(e.pointerId);
    });
    box.addEventListener('pointerup', () => { drag = null; });
    box.addEventListener('pointermove', (e) => {
      if (!shown) return;
      const l = local(e);
      if (drag && (e.buttons & 1)) {
        const t = transform(drag.view, l[2]);
        const dx = (l[0] - drag.at[0]) / t.scale;
        const dy = (l[1] - drag.at[1]) / t.scale;
        if (Math.abs(l[0] - drag.at[0]) + Math.abs(l[1] - drag.at[1]) > 2) {
          shown.view = clamp({ x: drag.view.x - dx, y: drag.view.y - dy, w: drag.view.w });
          drawGalaxy();
        }
        return;
      }
      // The nearest planet within a few pixels of the pointer.
      const t = transform(shown.view, l[2]);
      let best = null;
      let bestDistance = 10 * 10;
      for (const q of shown.places) {
        const dx = t.x(q.gx) - l[0];
        const dy = t.y(q.gy) - l[1];
        const d = dx * dx + dy * dy;
        if (d < bestDistance) { bestDistance = d; best = q; }
      }
      if (best !== shown.hot || best) {
        shown.hot = best;
        drawHot([l[0], l[1]]);
      }
    });
    box.addEventListener('pointerleave', () => {
      if (shown && shown.hot && !drag) { shown.focus = shown.hot; shown.hot = null; drawHot(); }
    });
    new ResizeObserver(() => drawGalaxy()).observe(box);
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
    $('map-go').addEventListener('click', () => answerMapAsk(true));
    $('map-cancel').addEventListener('click', () => answerMapAsk(false));
    $('map-game').addEventListener('keydown', (e) => { if (e.key === 'Enter') answerMapAsk(true); });
    $('show-groups').addEventListener('change', () => drawGalaxy());
    $('planet-list').addEventListener('toggle', () => { if ($('planet-list').open) fillPlanetList(); });
    zoomable();
    showLegend(null);
    showMaps();
    $('status').textContent = 'Ready: choose the reports of a game.';
    document.body.dataset.ready = 'yes';
  }

  Module.onRuntimeInitialized = start;
})();
