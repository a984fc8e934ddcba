// The page half of the bridge benchmark. The page makes the calls and checks their answers; the
// native harness times them as they arrive, so the page only announces each phase to it on the
// "bench" scheme, which no bridge code handles.
'use strict';

const kHarness = 'bench://localhost/';
const kInFlight = 16;
const kVersion = '1.0.0';
const kRawSize = 1024 * 1024;

const query = new URLSearchParams(location.search);
const counts = {
  small: { warmup: 1000, seq: Number(query.get('calls') || 2000), inFlightFactor: 2 },
  raw: { warmup: 5, seq: Number(query.get('rawCalls') || 200), inFlightFactor: 1 },
};
// Each measured phase is split into rounds, the bridge and the bare handler taking turns.
const kRounds = 4;

async function harness(path, body) {
  const response = await fetch(kHarness + path, { method: 'POST', body: body || '' });
  if (!response.ok) throw new Error(path + ' answered ' + response.status);
}

function check(condition, what) {
  if (!condition) throw new Error(what);
}

async function sequential(calls, call) {
  for (let i = 0; i < calls; i += 1) await call();
}

async function inFlight(calls, call) {
  let started = 0;
  async function lane() {
    while (started < calls) {
      started += 1;
      await call();
    }
  }
  await Promise.all(Array.from({ length: kInFlight }, lane));
}

// Warm-up, then one call after another, then several calls at once. `sides` are the bridge's
// and the bare handler's [channel, call] pairs; they alternate in rounds (ABBA), so a change in
// the machine's load falls on both.
async function measure(test, count, sides) {
  async function phase(side, mode, calls, run) {
    const [channel, call] = side;
    await harness('mark', JSON.stringify({ test, mode, channel, calls }));
    await run(calls, call);
  }
  for (const side of sides) await phase(side, 'warmup', count.warmup, sequential);
  const plan = [
    ['seq', count.seq, sequential],
    ['flight', count.seq * count.inFlightFactor, inFlight],
  ];
  for (const [mode, calls, run] of plan) {
    for (let round = 0; round < kRounds; round += 1) {
      const order = round % 2 === 0 ? sides : [...sides].reverse();
      for (const side of order) await phase(side, mode, Math.ceil(calls / kRounds), run);
    }
  }
}

// Many sequential bridge calls in one document: the thousand after the first thousand and the
// last thousand are measured, each a phase of its own; the calls before and between them run
// under phases that no table shows.
const kLongBlock = 1000;

async function longRun(total) {
  check(total >= 4 * kLongBlock, 'a long run needs at least ' + 4 * kLongBlock + ' calls');
  const channel = 'scheme-bridge';
  async function block(mode, calls) {
    await harness('mark', JSON.stringify({ test: 'scheme-long', mode, channel, calls }));
    await sequential(calls, bridgeVersion);
  }
  await block('before', kLongBlock);
  await block('at-1000', kLongBlock);
  await block('between', total - 3 * kLongBlock);
  await block('at-end', kLongBlock);
}

// The bridge's calls, through the page API object as an application makes them.
async function bridgeVersion() {
  const version = await window.__NATIVE_INTERNALS__.invoke('plugin:app|version');
  check(version === kVersion, 'app|version answered ' + JSON.stringify(version));
}

async function bridgeBytes() {
  const bytes = await window.__NATIVE_INTERNALS__.invoke('plugin:bench|bytes');
  check(bytes.byteLength === kRawSize, 'bench|bytes answered ' + bytes.byteLength + ' bytes');
}

// The bare calls: the same request the bridge's transport sends, read straight back.
let nextBareId = 1;

function bareFetch(path) {
  const id = nextBareId;
  nextBareId += 2;
  return fetch(kHarness + path, {
    method: 'POST',
    body: '{}',
    headers: {
      'Content-Type': 'application/json',
      'Native-Callback': String(id),
      'Native-Error': String(id + 1),
      'Native-Invoke-Key': 'bare-handler-key-0123',
    },
  });
}

async function bareVersion() {
  const version = await (await bareFetch('version')).json();
  check(version === kVersion, 'the bare version answered ' + JSON.stringify(version));
}

// What the page contract asks of every bridge call on top of its transport: two one-shot
// callbacks registered as properties of `window`, each deleting the other. `send(callback,
// error, reject)` starts the call; the answer comes through the property named by one of the two
// ids, and `reject` takes a failure of the transport itself.
function withWindowCallbacks(send) {
  const transformCallback = window.__NATIVE_INTERNALS__.transformCallback;
  return new Promise((resolve, reject) => {
    const callback = transformCallback((value) => {
      delete window['_' + error];
      resolve(value);
    }, true);
    const error = transformCallback((value) => {
      delete window['_' + callback];
      reject(value);
    }, true);
    send(callback, error, reject);
  });
}

// The bare call with the window callbacks on top.
async function bareCallbacksVersion() {
  const version = await withWindowCallbacks((callback, error, reject) => {
    bareFetch('version').then((response) => {
      const id = response.headers.get('Native-Response') === 'ok' ? callback : error;
      return response.json().then((value) => window['_' + id](value));
    }, reject);
  });
  check(version === kVersion, 'the bare version with callbacks answered ' + JSON.stringify(version));
}

async function bareBytes() {
  const bytes = await (await bareFetch('bytes')).arrayBuffer();
  check(bytes.byteLength === kRawSize, 'the bare bytes answered ' + bytes.byteLength + ' bytes');
}

// Posted to the message handler; the harness answers with window.__bareAnswer(id, value).
const bareWaiting = new Map();
window.__bareAnswer = (id, value) => {
  const resolve = bareWaiting.get(id);
  bareWaiting.delete(id);
  resolve(value);
};

function postBare(id) {
  window.ipc.postMessage('bare:' + id + ' ' + JSON.stringify({ cmd: 'plugin:app|version', payload: {} }));
}

async function bareMessageVersion() {
  const id = nextBareId;
  nextBareId += 2;
  const answer = new Promise((resolve) => bareWaiting.set(id, resolve));
  postBare(id);
  const version = await answer;
  check(version === kVersion, 'the bare message answered ' + JSON.stringify(version));
}

// The bare posted call with the window callbacks on top.
async function bareMessageCallbacksVersion() {
  const version = await withWindowCallbacks((callback) => {
    const id = nextBareId;
    nextBareId += 2;
    bareWaiting.set(id, (value) => window['_' + callback](value));
    postBare(id);
  });
  check(version === kVersion, 'the bare message with callbacks answered ' + JSON.stringify(version));
}

// Runs the page's part once the document has loaded; a failure ends the run with its reason.
function benchmark(steps) {
  window.addEventListener('load', () => {
    setTimeout(async () => {
      try {
        await steps();
      } catch (reason) {
        await harness('fail', String((reason && reason.stack) || reason));
      }
    }, 100);
  });
}
