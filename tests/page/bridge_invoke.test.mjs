// Page callbacks and invoke: ids, one-shot callbacks, settling, and calls made before the
// transport exists.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { createPage, kCombinedScripts, nativeResponse, readScript, settle, waitFor, wrapAsFunction } from './helpers/page.mjs';

function pageWithBridge(options) {
  const page = createPage(options);
  page.loadBridge();
  return page;
}

describe('transformCallback', () => {
  test('registers a non-writable, configurable window property named after the random id', () => {
    const page = pageWithBridge({ randomValues: [4242] });
    const id = page.window.__NATIVE_INTERNALS__.transformCallback(() => 'x', false);
    assert.equal(id, 4242);
    const descriptor = Object.getOwnPropertyDescriptor(page.window, '_4242');
    assert.equal(descriptor.writable, false);
    assert.equal(descriptor.configurable, true);
  });

  test('a one-shot callback deletes itself before it runs and returns the callback value', () => {
    const page = pageWithBridge();
    const seen = [];
    const id = page.window.__NATIVE_INTERNALS__.transformCallback((value) => {
      seen.push({ value, stillThere: `_${id}` in page.window });
      return value * 2;
    }, true);
    assert.equal(page.window[`_${id}`](21), 42);
    assert.deepEqual(seen, [{ value: 21, stillThere: false }]);
    assert.ok(!(`_${id}` in page.window));
  });

  test('a lasting callback survives calls; a missing callback returns nothing', () => {
    const page = pageWithBridge();
    const { transformCallback } = page.window.__NATIVE_INTERNALS__;
    let calls = 0;
    const lasting = transformCallback(() => (calls += 1), false);
    page.window[`_${lasting}`]();
    page.window[`_${lasting}`]();
    assert.equal(calls, 2);
    const empty = transformCallback(undefined, true);
    assert.equal(page.window[`_${empty}`]('ignored'), undefined);
  });

  test('an id already in use is drawn again instead of replacing the pending callback', () => {
    const page = pageWithBridge({ randomValues: [7, 7, 8] });
    const { transformCallback } = page.window.__NATIVE_INTERNALS__;
    const first = transformCallback(() => 'first', false);
    const second = transformCallback(() => 'second', false);
    assert.deepEqual([first, second], [7, 8]);
    assert.equal(page.window._7(), 'first');
  });
});

describe('invoke', () => {
  test('success resolves and removes both callbacks; failure rejects and removes both', async () => {
    const page = pageWithBridge();
    const { invoke } = page.window.__NATIVE_INTERNALS__;
    const outcomes = [
      { status: 'ok', body: '"1.0.0"', settle: (promise) => promise },
      { status: 'error', body: '"refused"', settle: (promise) => promise.then(() => assert.fail('resolved'), (e) => e) },
    ];
    for (const outcome of outcomes) {
      const before = page.requests.length;
      const promise = invoke('plugin:app|version');
      const request = page.requests[before];
      const ids = ['native-callback', 'native-error'].map((name) => request.init.headers.get(name));
      request.resolve(nativeResponse({ status: outcome.status, body: outcome.body }));
      assert.equal(await outcome.settle(promise), JSON.parse(outcome.body));
      for (const id of ids) assert.ok(!(`_${id}` in page.window), `callback _${id} left behind`);
    }
  });

  test('calls made before the transport exists are sent in order once it appears', async () => {
    const page = createPage();
    ['page/bootstrap.js', 'page/bridge_invoke.js', 'page/metadata.js'].forEach(page.load);
    const { invoke } = page.window.__NATIVE_INTERNALS__;
    const answers = ['first', 'second'].map((name) => invoke(`plugin:test|${name}`));
    await new Promise((resolve) => setTimeout(resolve, 60));
    assert.equal(page.requests.length, 0, 'nothing can be sent without the transport');

    page.run(wrapAsFunction(kCombinedScripts.map((path) => readScript(path)).join('\n')));
    const third = invoke('plugin:test|third');
    await waitFor(() => page.requests.length === 3, 'the queued calls');
    assert.deepEqual(page.commands(), ['plugin:test|first', 'plugin:test|second', 'plugin:test|third']);

    page.requests.forEach((request, i) => request.resolve(nativeResponse({ body: String(i) })));
    assert.deepEqual(await Promise.all([...answers, third]), [0, 1, 2]);
  });

  test('a call made while earlier ones are queued waits behind them', async () => {
    const page = createPage();
    ['page/bootstrap.js', 'page/bridge_invoke.js', 'page/metadata.js'].forEach(page.load);
    const internals = page.window.__NATIVE_INTERNALS__;
    internals.invoke('plugin:test|queued');
    const sent = [];
    Object.defineProperty(internals, 'ipc', { value: (message) => sent.push(message.cmd), configurable: true });
    internals.invoke('plugin:test|later');
    await waitFor(() => sent.length === 2, 'the replay');
    assert.deepEqual(sent, ['plugin:test|queued', 'plugin:test|later']);
    await settle();
  });
});
