// Shared by the load pages: reports to the test server, and the page's callback slots on
// `window` (the bridge keeps one "_<id>" function there, not enumerable, for every call still
// waiting).
const api = window.__NATIVE__;
const invoke = api.core.invoke;

function report(name, value) {
  return fetch('/report?' + name + '=' + encodeURIComponent(JSON.stringify(value)));
}

function callbackSlots() {
  return Object.getOwnPropertyNames(window).filter((key) => /^_\d+$/.test(key));
}

// Resolves with the promise's value, or with { pending: true } after `ms`.
function within(ms, promise) {
  return Promise.race([promise, new Promise((resolve) => setTimeout(() => resolve({ pending: true }), ms))]);
}

// `count` calls of path join at once, each asked for its own number; resolves with how many
// settled, how many answered with another call's number, and the slots left on `window`.
async function concurrentJoins(count) {
  const before = callbackSlots().length;
  const settled = new Array(count).fill(0);
  let misrouted = 0;
  let failed = 0;
  const calls = [];
  for (let i = 0; i < count; i++) {
    calls.push(invoke('plugin:path|join', { paths: ['/load', String(i)] }).then(
      (path) => { settled[i]++; if (path !== '/load/' + i) misrouted++; },
      () => { settled[i]++; failed++; }));
  }
  const all = await within(60000, Promise.all(calls));
  return {
    pending: Boolean(all && all.pending),
    settledOnce: settled.filter((n) => n === 1).length,
    misrouted,
    failed,
    slotsLeft: callbackSlots().length - before,
  };
}

// `count` calls sent and left in flight: their callback slots are kept for the next document,
// which watches them.
function callsLeftInFlight(count) {
  const before = new Set(callbackSlots());
  for (let i = 0; i < count; i++) {
    invoke('plugin:path|join', { paths: ['/in-flight', String(i)] }).catch(() => {});
  }
  return callbackSlots().filter((key) => !before.has(key));
}

// Watches the old document's callback slots in this one: any answer the native side still
// delivers reads its slot. Resolves with how many reads were seen after `ms`.
function watchSlots(slots, ms) {
  let reads = 0;
  for (const key of slots) {
    Object.defineProperty(window, key, {
      configurable: true,
      get() { reads++; return () => {}; },
    });
  }
  return new Promise((resolve) => setTimeout(() => resolve(reads), ms));
}

// The first document leaves 1,000 calls in flight and reloads; the second watches their callback
// slots for 3 s, reports what it saw as `name`, then runs `next`.
function reloadWithCallsInFlight(name, next) {
  const kept = sessionStorage.getItem(name);
  if (kept === null) {
    sessionStorage.setItem(name, JSON.stringify(callsLeftInFlight(1000)));
    location.reload();
    return;
  }
  const slots = JSON.parse(kept);
  watchSlots(slots, 3000).then(async (reads) => {
    await report(name, { inFlight: slots.length, reads, afterwards: await invoke('plugin:app|version') });
    next();
  });
}
