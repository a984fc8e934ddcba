// The transport: payload serialization, the ipc scheme request, reading answers, and the switch to
// the message handler when the scheme is blocked.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { createPage, kInvokeKey, nativeResponse, plain, settle } from './helpers/page.mjs';

function bridgePage() {
  const page = createPage();
  page.loadBridge();
  return page;
}

function bytesOf(body) {
  const view = ArrayBuffer.isView(body) ? body : new Uint8Array(body);
  return Array.from(new Uint8Array(view.buffer, view.byteOffset, view.byteLength));
}

// Sends one call whose payload is built in the page from `expression`; returns its request.
function send(page, expression, options) {
  page.window.__NATIVE_INTERNALS__.invoke('plugin:test|run', page.run(`(${expression})`), options).catch(() => {});
  return page.requests[page.requests.length - 1];
}

describe('payload serialization', () => {
  const rawCases = [
    ['Uint8Array', 'new Uint8Array([1, 2, 255])', [1, 2, 255]],
    ['ArrayBuffer', 'new Uint8Array([9, 8]).buffer', [9, 8]],
    ['Uint16Array', 'new Uint16Array([258])', [2, 1]],
    ['view on part of a buffer', 'new DataView(new Uint8Array([1, 2, 3, 4]).buffer, 1, 2)', [2, 3]],
    ['array of byte values', '[1, 2, 255]', [1, 2, 255]],
  ];
  for (const [name, expression, bytes] of rawCases) {
    test(`${name} travels raw as application/octet-stream`, () => {
      const request = send(bridgePage(), expression);
      assert.equal(request.init.headers.get('content-type'), 'application/octet-stream');
      assert.deepEqual(bytesOf(request.init.body), bytes);
    });
  }

  test('bytes made in another frame are still bytes', () => {
    const page = bridgePage();
    page.window.__NATIVE_INTERNALS__.invoke('plugin:test|run', new Uint8Array([5, 6]));
    const request = page.requests[0];
    assert.equal(request.init.headers.get('content-type'), 'application/octet-stream');
    assert.deepEqual(bytesOf(request.init.body), [5, 6]);
  });

  const jsonCases = [
    ['no payload', 'undefined', {}],
    ['a Uint8Array member', '{ data: new Uint8Array([1, 2]) }', { data: [1, 2] }],
    ['an ArrayBuffer member', '{ data: new Uint8Array([3]).buffer }', { data: [3] }],
    ['a Map', '{ m: new Map([["a", 1], ["b", new Map([["c", 2]])]]) }', { m: { a: 1, b: { c: 2 } } }],
    [
      'an object with __NATIVE_TO_IPC_KEY__',
      '{ size: { width: 1, __NATIVE_TO_IPC_KEY__() { return { Logical: { width: 3 } }; } } }',
      { size: { Logical: { width: 3 } } },
    ],
    ['a channel-like object', '{ handler: { __NATIVE_CHANNEL_MARKER__: true, id: 77 } }', { handler: '__CHANNEL__:77' }],
    ['a marker without a numeric id', '{ h: { __NATIVE_CHANNEL_MARKER__: true, id: "77" } }', { h: { __NATIVE_CHANNEL_MARKER__: true, id: '77' } }],
    ['a channel', '{ onEvent: new window.__NATIVE_INTERNALS__.Channel() }', null],
    ['a flat object of primitives', '{ a: 1, b: "x", c: null, d: true, skip() {} }', { a: 1, b: 'x', c: null, d: true }],
    ['a Map as the whole payload', 'new Map([["a", 1]])', { a: 1 }],
    ['a payload with __NATIVE_TO_IPC_KEY__ itself', '{ x: 1, __NATIVE_TO_IPC_KEY__() { return { y: 2 }; } }', { y: 2 }],
  ];
  for (const [name, expression, expected] of jsonCases) {
    test(`${name} is sent as JSON`, () => {
      const page = bridgePage();
      const request = send(page, expression);
      assert.equal(request.init.headers.get('content-type'), 'application/json');
      const body = JSON.parse(request.init.body);
      if (expected) {
        assert.deepEqual(body, expected);
      } else {
        assert.match(body.onEvent, /^__CHANNEL__:\d+$/);
        assert.equal(typeof page.window[`_${body.onEvent.split(':')[1]}`], 'function');
      }
    });
  }

  test('no payload sends exactly "{}"', () => {
    const page = bridgePage();
    page.window.__NATIVE_INTERNALS__.invoke('plugin:app|version');
    assert.equal(page.requests[0].init.body, '{}');
  });
});

describe('the ipc scheme request', () => {
  test('posts to the percent-encoded command with the callback ids and the invoke key', () => {
    const page = bridgePage();
    page.window.__NATIVE_INTERNALS__.invoke('plugin:a b|c/d', {});
    const { url, init } = page.requests[0];
    assert.equal(url, 'ipc://localhost/plugin%3Aa%20b%7Cc%2Fd');
    assert.equal(init.method, 'POST');
    assert.equal(init.headers.get('native-invoke-key'), kInvokeKey);
    for (const name of ['native-callback', 'native-error']) {
      const id = init.headers.get(name);
      assert.match(id, /^\d+$/);
      assert.equal(typeof page.window[`_${id}`], 'function', `${name} names a registered callback`);
    }
    assert.notEqual(init.headers.get('native-callback'), init.headers.get('native-error'));
  });

  test('options.headers are added and replace defaults whatever their case', () => {
    const page = bridgePage();
    page.window.__NATIVE_INTERNALS__.invoke('plugin:test|run', {}, {
      headers: { 'content-type': 'text/plain', 'Native-Channel-Id': '12' },
    });
    const { headers } = page.requests[0].init;
    assert.equal(headers.get('content-type'), 'text/plain');
    assert.equal(headers.get('native-channel-id'), '12');
  });

  test('an invalid header rejects the call and does not switch transports', async () => {
    const page = bridgePage();
    const { invoke } = page.window.__NATIVE_INTERNALS__;
    await assert.rejects(invoke('plugin:test|run', {}, { headers: { 'bad name': 'x' } }));
    assert.equal(page.requests.length, 0);
    invoke('plugin:test|run');
    assert.equal(page.requests.length, 1, 'the next call still uses the scheme');
    assert.equal(page.posted.length, 0);
  });

  test('a payload that cannot be serialized rejects the call', async () => {
    const page = bridgePage();
    const circular = page.run('(() => { const o = {}; o.self = o; return o; })()');
    await assert.rejects(page.window.__NATIVE_INTERNALS__.invoke('plugin:test|run', circular), { name: 'TypeError' });
    assert.equal(page.requests.length, 0);
  });
});

describe('reading the answer', () => {
  const bytes = new Uint8Array([0, 7, 255]);
  const cases = [
    ['ok JSON', { status: 'ok', body: '{"a":[1,2]}' }, { resolved: { a: [1, 2] } }],
    ['error JSON', { status: 'error', body: '"not allowed"' }, { rejected: 'not allowed' }],
    ['no Native-Response header', { status: null, body: '"x"' }, { rejected: 'x' }],
    ['another Native-Response value', { status: 'OK', body: '1' }, { rejected: 1 }],
    ['text', { contentType: 'text/plain', body: 'missing Origin header', status: 'error' }, { rejected: 'missing Origin header' }],
    ['JSON with parameters', { contentType: 'application/json; charset=utf-8', body: '[true]' }, { resolved: [true] }],
    ['several content types', { contentType: 'text/plain, application/json', body: '[1]' }, { resolved: '[1]' }],
    ['raw bytes', { contentType: 'application/octet-stream', body: bytes }, { bytes: [0, 7, 255] }],
    ['no content type', { contentType: null, body: bytes }, { bytes: [0, 7, 255] }],
  ];
  for (const [name, response, expected] of cases) {
    test(name, async () => {
      const page = bridgePage();
      const promise = page.window.__NATIVE_INTERNALS__.invoke('plugin:test|run');
      page.requests[0].resolve(nativeResponse(response));
      const outcome = await promise.then((value) => ({ value }), (reason) => ({ reason }));
      if ('resolved' in expected) assert.deepEqual(plain(outcome), { value: expected.resolved });
      if ('rejected' in expected) assert.deepEqual(plain(outcome), { reason: expected.rejected });
      if ('bytes' in expected) {
        assert.equal(Object.prototype.toString.call(outcome.value), '[object ArrayBuffer]');
        assert.deepEqual(bytesOf(outcome.value), expected.bytes);
      }
    });
  }

  test('a body that is not valid JSON rejects instead of leaving the call pending', async () => {
    const page = bridgePage();
    const promise = page.window.__NATIVE_INTERNALS__.invoke('plugin:test|run');
    page.requests[0].resolve(nativeResponse({ body: '{broken' }));
    await assert.rejects(promise, { name: 'SyntaxError' });
  });

  test('a call the native side dropped stays pending and the page keeps the scheme', async () => {
    const page = bridgePage();
    const { invoke } = page.window.__NATIVE_INTERNALS__;
    let settled = false;
    invoke('plugin:test|run').then(
      () => (settled = true),
      () => (settled = true),
    );
    // A wrong invoke key: the request ends with 204 and nothing else.
    page.requests[0].resolve(new Response(null, { status: 204 }));
    await settle();
    assert.equal(settled, false);
    assert.equal(page.posted.length, 0, 'not re-sent over the message handler');
    assert.equal(page.warnings().length, 0);
    invoke('plugin:test|next');
    assert.equal(page.requests.length, 2, 'the next call still uses the scheme');
  });

  test('an answer whose callback is gone only warns, naming the id', async () => {
    const page = bridgePage();
    page.window.__NATIVE_INTERNALS__.invoke('plugin:test|run');
    const { headers } = page.requests[0].init;
    const id = headers.get('native-callback');
    // A reload drops every callback of the page.
    for (const name of ['native-callback', 'native-error']) delete page.window[`_${headers.get(name)}`];
    page.requests[0].resolve(nativeResponse({ body: '1' }));
    await settle();
    assert.equal(page.warnings().length, 1);
    assert.match(String(page.warnings()[0].args[0]), new RegExp(`_${id}\\b`));
  });
});

describe('falling back to the message handler', () => {
  function blockedPage() {
    const page = bridgePage();
    const first = page.window.__NATIVE_INTERNALS__.invoke('plugin:test|first', { n: 1 }, { headers: { a: 'b' } });
    page.requests[0].reject(new TypeError('Load failed'));
    return { page, first };
  }

  test('a failed scheme request warns once and re-sends the call as a posted message', async () => {
    const { page, first } = blockedPage();
    await settle();
    assert.equal(page.warnings().length, 1);
    assert.equal(page.posted.length, 1);
    const message = JSON.parse(page.posted[0]);
    const headers = page.requests[0].init.headers;
    assert.deepEqual(message, {
      cmd: 'plugin:test|first',
      callback: Number(headers.get('native-callback')),
      error: Number(headers.get('native-error')),
      options: { headers: { a: 'b' }, customProtocolIpcBlocked: true },
      payload: { n: 1 },
      document: page.window.__NATIVE_INTERNALS__.documentToken,
      __NATIVE_INVOKE_KEY__: kInvokeKey,
    });
    assert.equal(typeof message.document, 'number');
    page.callBack(message.callback, 'done');
    assert.equal(await first, 'done');
  });

  test('every later call goes straight to the message handler', async () => {
    const { page } = blockedPage();
    await settle();
    const { invoke } = page.window.__NATIVE_INTERNALS__;
    invoke('plugin:test|second');
    invoke('plugin:test|bytes', page.run('new Uint16Array([258, 3])'));
    assert.equal(page.requests.length, 1, 'no further scheme requests');
    const [second, bytes] = page.posted.slice(1).map((text) => JSON.parse(text));
    assert.equal(second.cmd, 'plugin:test|second');
    assert.deepEqual(second.payload, {});
    assert.equal(second.options.customProtocolIpcBlocked, true);
    assert.deepEqual(bytes.payload, [2, 1, 3, 0]);
  });

  test("a posted call's answer is delivered only in the document that sent it", async () => {
    const { page, first } = blockedPage();
    await settle();
    const message = JSON.parse(page.posted[0]);
    let settled = false;
    first.then(
      () => (settled = true),
      () => (settled = true),
    );
    // The script the native side evaluates to answer a posted call.
    const answer = (document, id, value) =>
      page.run(`window.__NATIVE_INTERNALS__?.deliverAnswer?.(${document}, ${id}, ${JSON.stringify(value)});`);
    answer((message.document + 1) >>> 0, message.callback, 'for the next document');
    await settle();
    assert.equal(settled, false);
    answer(message.document, message.callback, 'done');
    assert.equal(await first, 'done');
    // Both callbacks are gone once one has run: a second answer only warns, naming its id.
    answer(message.document, message.error, 'late');
    const warnings = page.warnings();
    assert.equal(warnings.length, 2, 'the switch to messages, then the late answer');
    assert.match(String(warnings[1].args[0]), new RegExp(`_${message.error}\\b`));
  });

  test('calls in flight when the scheme fails warn only once', async () => {
    const page = bridgePage();
    const { invoke } = page.window.__NATIVE_INTERNALS__;
    invoke('plugin:test|a');
    invoke('plugin:test|b');
    page.requests.forEach((request) => request.reject(new TypeError('Load failed')));
    await settle();
    assert.equal(page.warnings().length, 1);
    assert.deepEqual(page.posted.map((text) => JSON.parse(text).cmd), ['plugin:test|a', 'plugin:test|b']);
  });

  test('without a message handler the call is rejected instead of left pending', async () => {
    const page = createPage({ messageHandler: false });
    page.loadBridge();
    const call = page.window.__NATIVE_INTERNALS__.invoke('plugin:test|first');
    page.requests[0].reject(new TypeError('Load failed'));
    await assert.rejects(call, { name: 'TypeError' });
  });
});
