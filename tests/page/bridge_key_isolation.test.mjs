// The invoke key against a hostile page: one that, once the bridge scripts have run, replaces
// every built-in the bridge could use on the way to the native side and puts getters and setters
// on Object.prototype, each reporting what passes through it. The page must never get the key,
// over either transport, while its calls still work.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { createPage, kInvokeKey, nativeResponse, settle } from './helpers/page.mjs';

// Whether a value holds the text: a string containing it, or an object, array, Map or Headers
// with such a value somewhere inside (own data members only: no getter is run).
function holds(value, text, seen = new Set()) {
  if (typeof value === 'string') return value.includes(text);
  if (value === null || (typeof value !== 'object' && typeof value !== 'function')) return false;
  if (seen.has(value)) return false;
  seen.add(value);
  if (value instanceof Headers) {
    try {
      return [...Headers.prototype.entries.call(value)].some((entry) => holds(entry, text, seen));
    } catch {
      // A Headers prototype rather than a Headers object: its members are read below.
    }
  }
  if (value instanceof Map) return [...value].some((entry) => holds(entry, text, seen));
  if (ArrayBuffer.isView(value)) return false;
  return Reflect.ownKeys(value).some((key) => {
    const descriptor = Reflect.getOwnPropertyDescriptor(value, key);
    return (typeof key === 'string' && key.includes(text)) || ('value' in descriptor && holds(descriptor.value, text, seen));
  });
}

// Names a getter or setter on Object.prototype would catch: the fetch init members, the bridge's
// headers and message members, and what serializers and promise resolution look up.
const kTrappedNames = [
  'body', 'cache', 'credentials', 'duplex', 'headers', 'integrity', 'keepalive', 'method', 'mode',
  'priority', 'redirect', 'referrer', 'referrerPolicy', 'signal', 'window',
  'Content-Type', 'content-type', 'Native-Callback', 'native-callback', 'Native-Error', 'native-error',
  'Native-Invoke-Key', 'native-invoke-key', '__NATIVE_INVOKE_KEY__', 'cmd', 'callback', 'error',
  'payload', 'options', 'customProtocolIpcBlocked', 'document', 'toJSON', '__NATIVE_TO_IPC_KEY__',
  '__NATIVE_CHANNEL_MARKER__', 'then', 'id',
];

// The page's attack, run after the bridge scripts. Every hook hands what it sees to
// window.__report(where, this, args) and then behaves as the original did.
const kAttack = `(() => {
  // The attack's own copies, so that its hooks never run one another.
  const report = window.__report;
  const apply = Reflect.apply;
  const construct = Reflect.construct;
  const define = Object.defineProperty;
  const str = String;
  const hook = (holder, name, where) => {
    const original = holder[name];
    if (typeof original !== 'function') return;
    define(holder, name, {
      configurable: true,
      writable: true,
      value: function (...args) {
        report(where + '.' + str(name), this, args);
        return new.target ? construct(original, args, new.target) : apply(original, this, args);
      },
    });
  };
  const hookAll = (holder, names, where) => names.forEach((name) => hook(holder, name, where));
  hookAll(JSON, ['stringify', 'parse'], 'JSON');
  hookAll(Object, ['assign', 'create', 'defineProperty', 'defineProperties', 'keys', 'values', 'entries',
    'fromEntries', 'getOwnPropertyNames', 'freeze'], 'Object');
  hookAll(Reflect, ['apply', 'construct', 'get', 'set', 'ownKeys'], 'Reflect');
  hookAll(Function.prototype, ['call', 'apply', 'bind'], 'Function.prototype');
  hookAll(Object.prototype, ['toString', 'hasOwnProperty', 'valueOf', 'toLocaleString', 'isPrototypeOf',
    'propertyIsEnumerable'], 'Object.prototype');
  hookAll(Array.prototype, ['push', 'slice', 'map', 'forEach', 'join', 'concat', 'splice', 'indexOf',
    'includes'], 'Array.prototype');
  hookAll(Array, ['from', 'isArray'], 'Array');
  hookAll(String.prototype, ['slice', 'concat', 'toLowerCase', 'toUpperCase', 'split', 'trim', 'replace',
    'indexOf', 'startsWith', 'includes'], 'String.prototype');
  hookAll(Promise.prototype, ['then', 'catch', 'finally'], 'Promise.prototype');
  hookAll(Uint8Array, ['from'], 'Uint8Array');
  hookAll(ArrayBuffer, ['isView'], 'ArrayBuffer');
  hookAll(window, ['fetch', 'encodeURIComponent', 'String', 'Number'], 'window');
  hookAll(window.Headers.prototype, ['set', 'append', 'get', 'has', 'forEach', 'entries', 'keys',
    'values', Symbol.iterator], 'Headers.prototype');
  hookAll(console, ['log', 'debug', 'info', 'warn', 'error'], 'console');
  const PageHeaders = window.Headers;
  window.Headers = class extends PageHeaders {
    constructor(...args) {
      report('new Headers', undefined, args);
      super(...args);
    }
  };
  define(window, 'ipc', { configurable: true, value: { postMessage: (text) => report('window.ipc', undefined, [text]) } });
  for (const name of ${JSON.stringify(kTrappedNames)}.concat([Symbol.iterator, Symbol.toStringTag, Symbol.toPrimitive])) {
    define(Object.prototype, name, {
      configurable: true,
      get() {
        report('get ' + str(name), this, []);
        return undefined;
      },
      set(value) {
        report('set ' + str(name), this, [value]);
        define(this, name, { value, writable: true, enumerable: true, configurable: true });
      },
    });
  }
})();`;

// A page with the bridge, attacked; `seen` lists every hook that got the text it looks for.
function attackedPage(lookFor = kInvokeKey) {
  const page = createPage();
  page.loadBridge();
  const seen = [];
  let reports = 0;
  page.window.__report = (where, self, args) => {
    reports += 1;
    if (holds(self, lookFor) || holds(args, lookFor)) seen.push(where);
  };
  page.run(kAttack, 'attack.js');
  return { page, seen, reports: () => reports };
}

describe('a page that replaces built-ins and traps Object.prototype', () => {
  test('its hooks see what passes through them', () => {
    const { page, seen, reports } = attackedPage('canary-5150');
    page.run(`JSON.stringify({ a: 'canary-5150' }); ({}).headers; new Headers({ x: 'canary-5150' });`);
    assert.ok(reports() > 0);
    assert.ok(seen.includes('JSON.stringify'), String(seen));
    assert.ok(seen.includes('new Headers'), String(seen));
  });

  test('never sees the key over the scheme, and its calls still work', async () => {
    const { page, seen } = attackedPage();
    const results = page.run(`(() => {
      const { invoke, Channel } = window.__NATIVE_INTERNALS__;
      return [
        invoke('plugin:test|plain', { x: 1 }),
        invoke('plugin:test|headers', { y: new Map([['k', 1]]) }, { headers: { 'X-Extra': '1', 'content-type': 'application/json' } }),
        invoke('plugin:test|bytes', new Uint8Array([1, 2])),
        invoke('plugin:test|channel', { onEvent: new Channel(() => {}) }),
      ];
    })()`);
    assert.equal(page.requests.length, 4);
    for (const request of page.requests) {
      assert.equal(request.init.headers.get('native-invoke-key'), kInvokeKey, 'the native side still gets it');
      request.resolve(nativeResponse({ body: '"done"' }));
    }
    assert.deepEqual(await Promise.all(results), ['done', 'done', 'done', 'done']);
    assert.deepEqual(seen, []);
  });

  test('never sees the key over the message handler either', async () => {
    const { page, seen } = attackedPage();
    const posted = page.posted;
    const first = page.run(`window.__NATIVE_INTERNALS__.invoke('plugin:test|first', { n: 1 }, { headers: { a: 'b' } })`);
    page.requests[0].reject(new TypeError('Load failed'));
    await settle();
    page.run(`window.__NATIVE_INTERNALS__.invoke('plugin:test|second', new Uint16Array([258]))`);
    page.run(`window.__NATIVE_INTERNALS__.invoke('plugin:test|third', { m: new Map([['k', [1, 2]]]) })`);
    assert.deepEqual(seen, []);
    assert.equal(posted.length, 3, "the web view's own handler got every call");
    for (const text of posted) assert.equal(JSON.parse(text).__NATIVE_INVOKE_KEY__, kInvokeKey);
    page.callBack(JSON.parse(posted[0]).callback, 'done');
    assert.equal(await first, 'done');
  });
});
